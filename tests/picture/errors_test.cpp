/*
 * Checks how the picture module's error hook treats a kernel error: saved silently, printed to the
 * log, or ending the program. Records go straight to GERHOK, or through SIGERR once the fixture
 * has registered the hook. Results are read back from GSVERR, the severity in the record, the log
 * lines and the shell's boxes. A stop appears as a thrown ExitRequested, and after_stop must
 * follow before the same test can log or stop again.
 */
#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

namespace {

using picturetest::PictureTest;
using ErrorHookTest = PictureTest;

int count_of(const std::vector<std::string>& lines, std::string_view text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Severity sits at index 3, the element the hook rewrites and the table test reads back as r[3].
kiro::ErrorRecord record(int error, int severity) { return {error, 106, 1, severity, 5, 0, kiro::kVersion}; }

TEST_F(ErrorHookTest, SavedPrintedAndFatalErrors)
{
    struct Case {
        int error;
        int severity;
        int saved;           // GSVERR afterwards
        int severity_after;  // -1: the program stops
        bool printed;
    };
    // Saved errors come back with severity 1 and print nothing: 23 goes in with 3 and returns 1.
    // Yet 93 with severity 4 is both saved and fatal. Printed errors leave 0 in GSVERR and keep
    // their severity.
    const Case cases[] = {
        {23, 3, 23, 1, false}, {91, 2, 91, 1, false}, {96, 1, 96, 1, false}, {93, 4, 93, -1, false},
        {45, 2, 0, 2, true},   {46, 3, 0, -1, true},  {250, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error * 10 + c.severity);
        ylda::RSTERR();
        kiro::ErrorRecord r = record(c.error, c.severity);
        // The log grows across cases, so only lines past this count belong to the current one.
        const std::size_t before = log_lines().size();
        if (c.severity_after < 0) {
            // A plain EXPECT_THROW could not check the exit code.
            try {
                ylda::GERHOK(r);
                ADD_FAILURE() << "the hook returned";
            } catch (const jurvak::ExitRequested& exit) {
                EXPECT_EQ(exit.code, 1);
            }
        } else {
            ylda::GERHOK(r);
            EXPECT_EQ(r[3], c.severity_after);
        }
        int saved = -1;
        ylda::GSVERR(saved);
        EXPECT_EQ(saved, c.saved);
        const std::vector<std::string> lines = log_lines();
        const bool printed = count_of({lines.begin() + static_cast<long>(before), lines.end()}, "KIRO ERROR") > 0;
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(boxes().size(), c.severity_after < 0 ? 1U : 0U);
        // Boxes are counted per case, so a fatal case's box must not carry over.
        shell->events.clear();
        if (c.severity_after < 0)
            after_stop();
    }
}

TEST_F(ErrorHookTest, NumbersUpTo200ArePrintedOnceAndHigherOnesEveryTime)
{
    for (int k = 0; k < 2; ++k) {
        kiro::ErrorRecord low = record(45, 2);
        ylda::GERHOK(low);
        kiro::ErrorRecord high = record(250, 1);
        ylda::GERHOK(high);
    }
    const std::vector<std::string> lines = log_lines();
    // Error 45 prints once and 250 twice, over two rounds: 1 + 2 = 3.
    EXPECT_EQ(count_of(lines, "KIRO ERROR"), 3);
}

TEST_F(ErrorHookTest, TheSavedErrorStaysUntilReset)
{
    kiro::ErrorRecord first = record(91, 3);
    ylda::GERHOK(first);
    kiro::ErrorRecord later = record(92, 2);
    ylda::GERHOK(later);
    int saved = 0;
    ylda::GSVERR(saved);
    // The second read shows that reading does not clear the saved number.
    ylda::GSVERR(saved);
    EXPECT_EQ(saved, 92);
    ylda::RSTERR();
    ylda::GSVERR(saved);
    EXPECT_EQ(saved, 0);
}

TEST_F(ErrorHookTest, AFatalErrorEndsAnOpenPlotFileBeforeTheStop)
{
    start(90);
    ASSERT_EQ(ylda::INIDEV(), 0);
    // Drops what start-up recorded, so the log holds only what the stop sends.
    hardcopy.clear();
    int value = 7;
    EXPECT_THROW(kiro::SIGERR(504, value), jurvak::ExitRequested);
    const std::vector<std::string> log = hardcopy.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "close");
    EXPECT_EQ(zantip::recorded().windups, 1);
    ASSERT_EQ(boxes().size(), 1U);
    EXPECT_NE(boxes()[0].find("KIRO error, see .MSG file"), std::string::npos);
}

TEST_F(ErrorHookTest, AFatalErrorSavesBeforeItsBoxWaits)
{
    // A box may wait for a user who is not there: the model is saved first.
    std::size_t boxes_at_windup = 99;
    // The initial 99 makes the check fail if the hook never runs.
    zantip::set_windup_hook([&] { boxes_at_windup = boxes().size(); });
    kiro::ErrorRecord fatal = record(46, 3);
    EXPECT_THROW(ylda::GERHOK(fatal), jurvak::ExitRequested);
    EXPECT_EQ(boxes_at_windup, 0U);
    EXPECT_EQ(boxes().size(), 1U);
}

TEST_F(ErrorHookTest, PictureMessages)
{
    ylda::PICMSG(-2007);
    zantip::MSGUSE(2);
    EXPECT_TRUE(logged("THE VIEWING TRANSFORMATIONS OR THE NUMBER OF"));
    EXPECT_TRUE(logged("AND SCALE AS THE DISPLAYED MODEL."));
    const std::size_t before = log_lines().size();
    ylda::PICMSG(-1008);
    ylda::PICMSG(-3008);
    zantip::MSGUSE(2);
    EXPECT_EQ(log_lines().size(), before);
    for (int illegal : {-1014, 0, -3010, 5}) {
        SCOPED_TRACE(illegal);
        EXPECT_THROW(ylda::PICMSG(illegal), jurvak::ExitRequested);
        EXPECT_TRUE(logged("ILLEGAL MESSAGE NUMBER"));
        // For 0 and 5 only the label is checked, without the number.
        EXPECT_TRUE(logged("MSGNUM = " + std::string(illegal == -1014 ? " -1014" : illegal == -3010 ? " -3010" : "")));
        after_stop();
    }
}

}  // namespace
