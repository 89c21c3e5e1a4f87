/*
 * Drives the message buffer: MSGPUT adds a line whose `$` runs are fields, MSGINT, MSGTXT and
 * MSGREA fill the next field in order, MSGAPT and its like append, and then MSGUSE issues the
 * message or MSGGET takes its lines out. A value that finds no field is appended instead. Misuse
 * is reported on unit 6, which run_capturing collects along with the exit code, -1 when nothing
 * stopped. The state belongs to the module, so the order of calls inside a test matters.
 */
#include "messages_fixture.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class BufferTest : public MessagesTest {};

// A field is as wide as its whole run, marks included; numbers stand at its right end, texts at
// its left. A mark in front belongs to the field too: 3 in `F$$` gives two blanks and a 3. A value
// that does not fit turns the full width into stars, as 123456 does in five columns.
TEST_F(BufferTest, IntegerAndTextFieldsFillInOrder)
{
    struct Case {
        std::string templ;
        std::function<void()> fill;
        std::string result;
    };
    // clang-format off
    const Case cases[] = {
        // A mark right after a `$` run ends it as a real field: the period goes.
        {"READING PASS $$.", [] { zantip::MSGINT(1); }, "READING PASS   1"},
        {"than maximum : $$$$$$$$. ", [] { zantip::MSGINT(250); }, "than maximum :       250"},
        {"N=$$$$$", [] { zantip::MSGINT(12); }, "N=   12"},
        {"N=$$$$$", [] { zantip::MSGINT(123456); }, "N=*****"},
        {"N=$$$$$", [] { zantip::MSGIN4(-1234); }, "N=-1234"},
        {"A $$$ B", [] { zantip::MSGTXT("XY"); }, "A XY  B"},
        {"A $$$ B", [] { zantip::MSGTXT("LONG"); }, "A *** B"},
        {"$$ AND $$$", [] { zantip::MSGTXT("AB"); zantip::MSGINT(7); }, "AB AND   7"},
        {"PRICE F$$ SIZE .$", [] { zantip::MSGINT(3); zantip::MSGINT(4); }, "PRICE   3 SIZE  4"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        zantip::MSGPUT(c.templ);
        c.fill();
        EXPECT_EQ(take_lines(), Lines{c.result});
        zantip::MSGCLR();
    }
}

TEST_F(BufferTest, FieldsRunAcrossLineEnds)
{
    // 78 characters leave two columns on the first line, so its `$$` and the next line's `$$$`
    // make one field of five, and 12345 is cut into 12 and 345.
    const std::string xs(78, 'x');
    zantip::MSGPUT(xs + "$$");
    zantip::MSGPUT("$$$ END");
    zantip::MSGINT(12345);
    const Lines lines = take_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], xs + "12");
    EXPECT_EQ(lines[1], "345 END");
}

TEST_F(BufferTest, ValueWithNoFieldLeftIsAppendedAfterAReport)
{
    std::string log;
    // The report is not fatal: MSGINT(6) goes on to append its value after one blank, and the
    // MSGTXT behind it still runs.
    run_capturing(
        [] {
            zantip::MSGPUT("COUNT $$");
            zantip::MSGINT(5);
            zantip::MSGINT(6);  // no field left
            zantip::MSGTXT("MORE");
        },
        log);
    EXPECT_EQ(take_lines(), Lines{"COUNT  5 6 MORE"});
    EXPECT_NE(log.find("      SUBROUTINE: FINDLC\n      $$ FIELD NOT FOUND, J=     1921\n"), std::string::npos) << log;
}

TEST_F(BufferTest, FieldEndingInASecondMarkStops)
{
    std::string log;
    EXPECT_EQ(run_capturing(
                  [] {
                      // One mark after the run makes a real field; a second one breaks the syntax,
                      // and exit code 1 shows that this is fatal.
                      zantip::MSGPUT("PASS $$..");
                      zantip::MSGINT(1);
                  },
                  log),
              1);
    EXPECT_NE(log.find("$$ FIELD MAY NOT END WITH . E F G"), std::string::npos);
}

TEST_F(BufferTest, StaleFieldsOfAnEarlierMessageNeverTakeAValue)
{
    zantip::MSGPUT("FIRST");
    zantip::MSGPUT("SECOND $$$");  // never filled
    // Issuing the message empties the buffer, unfilled field included. The next MSGINT must append
    // its 7 and not write where the old `$$$` stood.
    zantip::MSGUSE(0);
    std::string log;
    run_capturing(
        [] {
            zantip::MSGPUT("NO FIELD");
            zantip::MSGINT(7);
        },
        log);
    EXPECT_EQ(take_lines(), Lines{"NO FIELD 7"});
}

TEST_F(BufferTest, DollarsInAppendedTextAreNotFields)
{
    std::string log;
    EXPECT_EQ(run_capturing(
                  [] {
                      zantip::MSGPUT("FILE");
                      // The text holds `$$..`, which would stop the run if it were taken for a
                      // field, so the -1 below proves that the search passes over appended text
                      // and goes on to `SIZE $$$`.
                      zantip::MSGAPT(1, "a$b..$$..dat");
                      zantip::MSGPUT("SIZE $$$");
                      zantip::MSGINT(3);
                  },
                  log),
              -1);
    EXPECT_EQ(take_lines(), (Lines{"FILE a$b..$$..dat", "SIZE   3"}));
}

// A first piece has 78 characters and ` &`. A middle piece loses two more columns to its leading
// `& ` and has 76, so 240 characters split as 78 + 76 + 76 + 10.
TEST_F(BufferTest, LongTextsSplitWithContinuationMarks)
{
    std::string text81;
    for (int i = 0; i < 81; ++i)
        text81 += static_cast<char>('a' + i % 26);
    zantip::MSGPUT(text81);
    const Lines split81 = take_lines();
    ASSERT_EQ(split81.size(), 2u);
    EXPECT_EQ(split81[0], text81.substr(0, 78) + " &");
    EXPECT_EQ(split81[1], "& " + text81.substr(78));

    zantip::MSGPUT(std::string(80, 'e'));
    EXPECT_EQ(take_lines(), Lines{std::string(80, 'e')});

    std::string text240;
    for (int i = 0; i < 240; ++i)
        text240 += static_cast<char>('A' + i % 26);
    zantip::MSGPUT(text240);
    const Lines lines = take_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], text240.substr(0, 78) + " &");
    EXPECT_EQ(lines[1], "& " + text240.substr(78, 76) + " &");
    EXPECT_EQ(lines[2], "& " + text240.substr(154, 76) + " &");
    EXPECT_EQ(lines[3], "& " + text240.substr(230));
}

TEST_F(BufferTest, TwentyFifthLineReportsEmptiesAndStartsAgain)
{
    for (int i = 1; i <= 24; ++i)
        zantip::MSGPUT("LINE " + std::to_string(i));
    std::string log;
    // With 24 lines the buffer is full. The next MSGPUT reports the old lines, throws them away
    // and stores its own as the first.
    run_capturing([] { zantip::MSGPUT("LINE 25"); }, log);
    EXPECT_EQ(take_lines(), Lines{"LINE 25"});
    EXPECT_NE(log.find("CLEARING BUFFER: TOO MANY LINES IN BUFFER:       24\n"
                       "      CONTENTS OF MESSAGE BUFFER:\n      LINE 1\n"),
              std::string::npos)
        << log;
}

TEST_F(BufferTest, AppendedTextWrapsAtTheLastBlankBeforeTheStarColumnLimit)
{
    // NSTARS 5: the last usable column is 73.
    const std::string xs(60, 'x');
    // The 60 x and ` ONE TWO` end in column 68; ` THREE` would end in column 74, one too far, so
    // the line breaks there and drops the blank. The first argument of an append is the number of
    // blanks before the value.
    zantip::MSGPUT(xs);
    zantip::MSGAPT(1, "ONE TWO THREE FOUR");
    zantip::MSGAPI(2, -42);
    const Lines lines = take_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], xs + " ONE TWO");
    EXPECT_EQ(lines[1], "THREE FOUR  -42");

    zantip::MSGAPT(3, "START");  // an empty buffer starts a blank line
    zantip::MSGAPT(1, "   ");    // nothing to append
    EXPECT_EQ(take_lines(), Lines{"   START"});
}

TEST_F(BufferTest, IssuedLinesCarryRightAlignedStarsAndBoxesOnlyForErrors)
{
    // Severities -1 and 99 fall back to this default level 2. The journal setting below lets the
    // rows of levels 3 and 4 into the command log and keeps levels 1 and 2 out.
    zantip::MSGDSU(2);
    zantip::MSGJOU(1, 3);
    struct Case {
        int isev;
        std::string first;  // the issued first line
        bool box;
        bool journalled;
    };
    const Case cases[] = {
        {104, " **** TEXT", true, true},     // level 4, class 102
        {101, "    * TEXT", false, false},   // class 101: no box
        {7, " **** TEXT", false, true},      // clamped to MSTARU
        {-100, "      TEXT", false, false},  // plain, never journalled
        {-1, "   ** TEXT", false, false},    // default level
        {99, "   ** TEXT", false, false},    // default level 2 is a warning: no box
        {3, "  *** TEXT", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isev);
        shell->events.clear();
        platform::FindTextWindow(platform::TextWindowKind::message)->text.clear();
        zantip::reset_recorded_for_tests();
        zantip::MSGPUT("TEXT");
        zantip::MSGPUT("SECOND");
        zantip::MSGUSE(c.isev);
        // Stars are right-aligned in the five columns of NSTARS, followed by a blank; later lines
        // get six blanks, so the texts line up.
        EXPECT_EQ(window_lines(), (Lines{c.first, "      SECOND"}));
        EXPECT_EQ(boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes()[0], "box Error: " + c.first);
        }
        EXPECT_EQ(zantip::recorded().command_log.size(), c.journalled ? 2u : 0u);
    }
}

TEST_F(BufferTest, IllegalSeverityIsReportedAndUsesTheDefaultLevel)
{
    zantip::MSGDSU(1);
    zantip::MSGPUT("TEXT");
    std::string log;
    run_capturing([] { zantip::MSGUSE(-5); }, log);
    EXPECT_NE(log.find("ILLEGAL VALUE OF ISEV=       -5"), std::string::npos);
    EXPECT_EQ(window_lines(), Lines{"    * TEXT"});
}

TEST_F(BufferTest, LevelsSwitchOffAndOnInNestedFashion)
{
    auto issue = [](int level) {  // true when the message was shown
        const std::size_t before = window_lines().size();
        zantip::MSGPUT("L" + std::to_string(level));
        zantip::MSGUSE(level);
        return window_lines().size() > before;
    };
    // Each OFF counts: after two for level 2, levels 0 to 2 are silent, and the first ON only
    // takes the count down to one.
    zantip::MSGLVL("OFF", 2);
    zantip::MSGLVL("OFF", 2);
    EXPECT_FALSE(issue(0));
    EXPECT_FALSE(issue(2));
    EXPECT_TRUE(issue(3));
    zantip::MSGLVL("ON", 2);
    EXPECT_FALSE(issue(1));  // a second OFF needs a second ON
    // Trailing blanks of an option do not matter, but its case does, as `off` below is fatal.
    zantip::MSGLVL("ON  ", 2);
    EXPECT_TRUE(issue(1));
    zantip::MSGLVL("OFF", 4);
    zantip::MSGLVL("RESET", 0);
    EXPECT_TRUE(issue(4));

    std::string log;
    EXPECT_EQ(run_capturing([] { zantip::MSGLVL("ON", 1); }, log), -1);
    EXPECT_NE(log.find("ILLEGAL \"ON: CALL. LEVEL=        1"), std::string::npos);
    EXPECT_EQ(run_capturing([] { zantip::MSGLVL("OFF", 9); }, log), -1);  // clamped to 4
    EXPECT_NE(log.find("ILLEGAL VALUE OF LEVEL. USING:        4"), std::string::npos);
    EXPECT_FALSE(issue(4));
    EXPECT_EQ(run_capturing([] { zantip::MSGLVL("off", 1); }, log), 1);
    // The message is a text of 79 characters, written at its full length.
    const std::string option_message = "ILLEGAL VALUE OF OPTION = off";
    EXPECT_NE(log.find("\n      " + option_message + std::string(79 - option_message.size(), ' ') + "        1\n"),
              std::string::npos)
        << log;
}

TEST_F(BufferTest, IssuingAnEmptyBufferOutputsNothing)
{
    zantip::MSGUSE(104);
    EXPECT_TRUE(window_lines().empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(BufferTest, SetUpClampsItsArgumentsAndSaysSo)
{
    // Both arguments are passed by reference and come back corrected: 12 is cut to 10, and the
    // star column of 3 is widened to 10 so that ten stars fit.
    int nstars = 3;
    int mstaru = 12;
    std::string log;
    run_capturing([&] { zantip::ZANTIP(6, nstars, mstaru); }, log);
    EXPECT_EQ(mstaru, 10);
    EXPECT_EQ(nstars, 10);
    EXPECT_NE(log.find("MSTARU TOO LARGE. MAX VALUE USED:       10"), std::string::npos);
    EXPECT_NE(log.find("NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:       10"), std::string::npos);
    run_capturing([] { zantip::MSGSEV(2, 2); }, log);
    EXPECT_NE(log.find("CALL IGNORED: IWAR MUST BE < IERR. IERR:        2"), std::string::npos);
}

TEST_F(BufferTest, LogUnitGetsEachLineFeedPieceAsALine)
{
    std::string log;
    run_capturing(
        [] {
            // A line feed ends a piece, so the one after B opens no further line, while the empty
            // piece between C and D and an all-blank text come out as a single blank.
            zantip::MSGFIL("A\nB\n");
            zantip::MSGFIL("C\n\nD");
            zantip::MSGFIL("   ");
        },
        log);
    EXPECT_EQ(log, "A\nB\nC\n \nD\n \n");
}

TEST_F(BufferTest, LinesTakenOutMoveUpAndTheFieldSearchFollows)
{
    zantip::MSGPUT("ONE");
    zantip::MSGPUT("TWO $$");
    std::string line;
    int length = 0;
    zantip::MSGGET(line, length);
    EXPECT_EQ(line, "ONE");
    EXPECT_EQ(length, 3);
    // Taking ONE out moved this line up. The search has to follow it, or the 9 would miss `$$`.
    zantip::MSGINT(9);
    EXPECT_EQ(take_lines(), Lines{"TWO  9"});
    zantip::MSGGET(line, length);
    EXPECT_EQ(length, -1);
}

class NoLogUnitTest : public MessagesTest {
protected:
    // SetUp calls this virtual after construction, so the 0 reaches ZANTIP and unit 6 stays
    // unused.
    int log_unit() const override { return 0; }
};

TEST_F(NoLogUnitTest, MessagesGoToTheWindowOnly)
{
    std::string log;
    run_capturing(
        [] {
            zantip::MSGPUT("HELLO");
            zantip::MSGUSE(0);
        },
        log);
    EXPECT_EQ(log, "");
    EXPECT_EQ(window_lines(), Lines{"      HELLO"});
}

}  // namespace

namespace {

TEST_F(BufferTest, IoStatusLineHoldsTheCodesTextAndNoFields)
{
    std::string expected;
    jurvak::IOSTXT(29, expected, 80);
    expected.erase(expected.find_last_not_of(' ') + 1);
    zantip::MSGPUT("OPEN FAILED");
    zantip::MSGOPR(29);
    EXPECT_EQ(take_lines(), (Lines{"OPEN FAILED", expected}));
}

}  // namespace

namespace {

// The width of a real field counts all of its characters, and its decimals are the `$` behind the
// mark: `$$$$$$$E$$$$` is 12 wide with 4 decimals. Unlike the plain Fortran forms, a value shown
// as zero loses its minus.
TEST_F(BufferTest, RealFieldsTakeTheirEditForm)
{
    struct Case {
        std::string templ;
        float value;
        std::string result;
    };
    const Case cases[] = {
        {"PI=$$$.$$", 3.14159F, "PI=  3.14"},
        {"X=$$$$$$$E$$$$", 123.456F, "X=  1.2346E+02"},
        {"G=$$$$$$G$$$ END", 2.5F, "G=  2.50     END"},
        {"G=$$$$$$G$$$", 12345.0F, "G= 0.123E+05"},
        {"I=$$$$$", 2.0F, "I=*****"},  // a real never goes into an integer field
        {"F=$$.$$", 12345.0F, "F=*****"},
        // A value that shows as zero shows no sign; one that does not keeps it.
        {"C=$$$.$$$$", -4.371139e-08F, "C=  0.0000"},
        {"C=$$$.$$$$", -0.0F, "C=  0.0000"},
        {"C=$$$.$$$$", -0.00007F, "C= -0.0001"},
        {"E=$$$$$$$$E$$$$", -1.0e-30F, "E=  -1.0000E-30"},
        {"G=$$$$$$G$$$", -0.0F, "G=  0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        zantip::MSGPUT(c.templ);
        zantip::MSGREA(c.value);
        EXPECT_EQ(take_lines(), Lines{c.result});
    }
}

TEST_F(BufferTest, RealsAreAppendedInThePrettyForm)
{
    zantip::MSGPUT("TOLERANCE");
    // Six digits are allowed: 99999.9 uses them all and stays plain, while one million has seven
    // and takes the exponent form.
    zantip::MSGAPR(1, 1000000.0F, "Pretty", 6);
    zantip::MSGAPR(2, 99999.9F, "Pretty", 6);
    EXPECT_EQ(take_lines(), Lines{"TOLERANCE 1.0E+06  99999.9"});

    std::string log;
    run_capturing(
        [] {
            zantip::MSGPUT("NO FIELD");
            zantip::MSGREA(2.5F);
        },
        log);
    EXPECT_EQ(take_lines(), Lines{"NO FIELD 2.5"});
}

}  // namespace
