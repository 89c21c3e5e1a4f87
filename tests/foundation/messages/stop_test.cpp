/*
 * Checks how a stop ends the program: a report goes to the window and unit 6, and to the command
 * log when journalling is on, the windup saves the files, the error box comes up, and the run
 * exits with code 1. The fixture turns the exit into an exception, so run_stop can return the code
 * and the captured text. Hooks that fail on purpose raise a second stop at a chosen point, to show
 * that a stop inside a stop ends the run without another save.
 */
#include "messages_fixture.h"

#include <string>

namespace {

// What unit 6 gets after the report of a stop. Several tests compare the whole log, so each blank
// counts.
const std::string kWalkback = "        \n"
                              "        \n"
                              " %PROGRAM WALKBACK BY JURVAK:WALK:\n"
                              " _________________________________\n"
                              "        \n"
                              " %NOT IMPLEMENTED\n";

class StopTest : public MessagesTest {
protected:
    static int run_stop(const std::function<void()>& stop, std::string& log) { return run_capturing(stop, log); }
    static std::string message_window() { return platform::FindTextWindow(platform::TextWindowKind::message)->text; }
};

TEST_F(StopTest, SyserrWritesItsReportSavesOnceShowsTheBoxAndExitsWithOne)
{
    // Lets the report into the command log too, which then gets four lines: the star line, two
    // buffer lines and the closing blank one.
    zantip::MSGJOU(1, -1);
    zantip::MSGPUT("FIRST LINE");
    zantip::MSGPUT("SECOND");
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::SYSERR("PEKWRD"); }, log), 1);

    const std::string star_line = "***** SYSTEM ERROR IN ROUTINE: PEKWRD *****";
    EXPECT_EQ(log, star_line + "\n      FIRST LINE\n      SECOND\n \n" + kWalkback);
    const zantip::Recorded& r = zantip::recorded();
    // The closing line is one blank on unit 6 but an empty line in the window.
    EXPECT_EQ(message_window(), star_line + "\r\n      FIRST LINE\r\n      SECOND\r\n\r\n");
    ASSERT_EQ(r.command_log.size(), 4u);
    EXPECT_EQ(r.command_log[0], std::make_pair(2, star_line));
    EXPECT_EQ(boxes(), std::vector<std::string>{"box Error: " + star_line});
    EXPECT_EQ(r.windups, 1);
}

TEST_F(StopTest, SyserrWithJournalOffAndEmptyBufferWritesStarLineAndBlankOnly)
{
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::SYSERR("X"); }, log), 1);
    EXPECT_EQ(log, "***** SYSTEM ERROR IN ROUTINE: X *****\n \n" + kWalkback);
    EXPECT_TRUE(zantip::recorded().command_log.empty());
}

TEST_F(StopTest, SaveComesBeforeTheBox)
{
    // A count no save would find here, so the 0 below also proves that the hook ran.
    std::size_t boxes_at_save = 99;
    zantip::set_windup_hook([&] { boxes_at_save = boxes().size(); });
    std::string log;
    run_stop([] { zantip::SYSERR("X"); }, log);
    EXPECT_EQ(boxes_at_save, 0u);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(StopTest, StopDuringTheWindupNeverSavesAgain)
{
    int saves = 0;
    // The second stop still writes its own report, but finds the windup running and ends there;
    // entering the save again would recurse without end.
    zantip::set_windup_hook([&] {
        ++saves;
        zantip::SYSERR("SAVFIL");  // the save itself fails
    });
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::SYSERR("FIRST"); }, log), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_NE(log.find("***** SYSTEM ERROR IN ROUTINE: SAVFIL *****\n \n"
                       " ***** ERROR WHEN SAVING FILES\n"
                       "       PROGRAM TERMINATED BY \"QUBRIX:WINDUP\"\n" +
                       kWalkback),
              std::string::npos)
        << log;
}

TEST_F(StopTest, FatalIllegalUseDuringTheWindupKeepsTheFlagAndEndsOnce)
{
    int saves = 0;
    // A fatal misuse normally clears the windup flag for a fresh save. Inside the windup the flag
    // must stay set, or the save would start again and the count would pass 1.
    zantip::set_windup_hook([&] {
        ++saves;
        zantip::MSGLVL("SIDEWAYS", 1);  // fatal misuse inside the save
    });
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::SYSERR("FIRST"); }, log), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_NE(log.find(" ***** ERROR WHEN SAVING FILES\n"), std::string::npos) << log;
}

TEST_F(StopTest, StopRaisedWhileTheReportIsWrittenEndsAtOnce)
{
    int calls = 0;
    // Without journalling the report would not reach the hook. The stop raised there leaves no
    // report on unit 6 and no save, just the walkback.
    zantip::MSGJOU(1, -1);
    zantip::set_command_log_hook([&](int, std::string_view) {
        ++calls;
        zantip::SYSERR("WRTLOG");  // the command log cannot be written
    });
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::SYSERR("FIRST"); }, log), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(zantip::recorded().windups, 0);
    EXPECT_EQ(log, kWalkback);
}

TEST_F(StopTest, IllegalUseIsNonFatalOnlyAfterNoAbort)
{
    zantip::MSGPUT("KEPT LINE");
    std::string log;
    EXPECT_EQ(run_stop(
                  [] {
                      // This call writes nothing and makes the next report non-fatal. It works
                      // once: the MSGILL after MSGCLR stops the run.
                      zantip::MSGILL("NO ABORT", " ", 0);
                      zantip::MSGILL("MSGDSU", "ILLEGAL VALUE OF LSTARU. USING:", 4);
                  },
                  log),
              -1);
    EXPECT_EQ(log, "***** ILLEGAL USE OF \"ZANTIP\" MODULE *****\n"
                   "      SUBROUTINE: MSGDSU\n"
                   "      ILLEGAL VALUE OF LSTARU. USING:        4\n"
                   "      CONTENTS OF MESSAGE BUFFER:\n"
                   "      KEPT LINE\n"
                   " \n");
    EXPECT_EQ(zantip::recorded().windups, 0);

    zantip::MSGCLR();
    jurvak::SWNDUP();  // left over: a fatal report clears it for a fresh save
    EXPECT_EQ(run_stop([] { zantip::MSGILL("FINDLC", "$$ FIELD MAY NOT END WITH . E F G", 12); }, log), 1);
    EXPECT_EQ(log, "***** ILLEGAL USE OF \"ZANTIP\" MODULE *****\n"
                   "      SUBROUTINE: FINDLC\n"
                   "      $$ FIELD MAY NOT END WITH . E F G       12\n"
                   "      MESSAGE BUFFER IS EMPTY.\n"
                   " \n" +
                       kWalkback);
    EXPECT_EQ(zantip::recorded().windups, 1);
}

TEST_F(StopTest, UseBeforeSetUpIsFatal)
{
    // Takes back the ZANTIP call made in SetUp.
    zantip::reset_for_tests();
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::MSGPUT("TOO EARLY"); }, log), 1);
    EXPECT_NE(log.find("      ZANTIP HAS NOT BEEN INITIALISED        0\n"), std::string::npos);
}

TEST_F(StopTest, PrintModuleMisuseIsAlwaysFatal)
{
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::PRTILL("INIPAG", "PAGE SIZE LESS THAN HEADING SIZE", 3); }, log), 1);
    EXPECT_EQ(log,
              "***** ILLEGAL USE OF \"TREVIN\" MODULE *****\n"
              "      SUBROUTINE: INIPAG\n"
              "     PAGE SIZE LESS THAN HEADING SIZE            3\n" +  // the value in 12 columns
                  kWalkback);
    EXPECT_EQ(zantip::recorded().windups, 1);
}

}  // namespace

TEST_F(StopTest, MemoryStopNamesTheCommandDropsHalfBuiltLinesSavesOnceAndExitsWithOne)
{
    zantip::keep_memory_reserve(1 << 20);
    // This unfinished line must not show up in the report, unlike the buffer lines that SYSERR
    // prints.
    zantip::MSGPUT("HALF A MESSAGE OF THE ROUTINE THAT RAN OUT");
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::stop_for_memory("DISPLAY"); }, log), 1);
    EXPECT_EQ(log, "***** OUT OF MEMORY IN COMMAND: DISPLAY *****\n"
                   "      MEMORY RAN OUT IN THE COMMAND DISPLAY: IT IS TAKEN BACK\n \n" +
                       kWalkback);
    EXPECT_EQ(zantip::recorded().windups, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"box Error: ***** OUT OF MEMORY IN COMMAND: DISPLAY *****"});
}

TEST_F(StopTest, MemoryStopOutsideACommandAndInsideTheWindupEndsOnce)
{
    int saves = 0;
    // The stop for READ is saving when memory runs out again: the log gets the second report and
    // the failed-save line, and the save is not repeated.
    zantip::set_windup_hook([&] {
        ++saves;
        zantip::stop_for_memory("");  // the save itself ran out
    });
    std::string log;
    EXPECT_EQ(run_stop([] { zantip::stop_for_memory("READ"); }, log), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_NE(log.find("***** OUT OF MEMORY *****\n      MEMORY RAN OUT: THE RUN IS STOPPED\n \n"
                       " ***** ERROR WHEN SAVING FILES\n"),
              std::string::npos)
        << log;
}
