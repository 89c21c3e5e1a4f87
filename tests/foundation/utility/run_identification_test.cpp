/*
 * Exercises what a run tells about itself: the header block LOGHDR lays out, the arguments SHOWST
 * hands to the status program, and the batch answer ISBTCH keeps. The tests drive process-wide
 * state, so each one configures, registers or parses first and makes the call under test
 * afterwards. Reset hooks between steps show which answers are found again and which are kept.
 */
#include "foundation/utility/jurvak.h"

#include "tests/foundation/utility/run_services_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using support::ScopedEnv;
using support::write_file;
using support::write_script;

TEST_F(RunServicesTest, LoghdrBuildsFourUpperCaseLinesInFixedColumns)
{
    jurvak::set_time_for_tests(support::local_time(2026, 3, 5, 14, 30, 0));
    configure("INSTALLATION acme-structures-division\n");
    // One line more than the header fills, preset to x, so a surplus line left untouched would
    // show; lines[4] must come back blank.
    std::vector<std::string> lines(5, std::string(80, 'x'));
    jurvak::LOGHDR("QUBRIX", "3.2-01    ", "15-JAN-2026", 5, lines);
    jurvak::reset_dates_for_tests();

    EXPECT_EQ(lines[0].substr(0, 72), "        DATE:     05-MAR-2026         TIME:         14:30:00            ");
    EXPECT_EQ(lines[1].substr(0, 72), "        PROGRAM:  TARNO QUBRIX        VERSION:      3.2-01 15-JAN-2026  ");
    // The 24-character installation is cut to 16, "ACME-STRUCTURES-", which leaves four blanks up
    // to column 72.
    EXPECT_EQ(lines[2].substr(38, 34), "INSTALLATION: ACME-STRUCTURES-    ");
    EXPECT_EQ(lines[2].substr(8, 10), "COMPUTER: ");
    EXPECT_EQ(lines[3].substr(8, 10), "USER:     ");
    EXPECT_EQ(lines[4], std::string(80, ' '));
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 80u);

    // Too few lines, or lines too short: all blank.
    std::vector<std::string> three(3, std::string(72, 'x'));
    jurvak::LOGHDR("QUBRIX", "1", "2", 3, three);
    EXPECT_EQ(three, std::vector<std::string>(3, std::string(72, ' ')));
    // 71 is one short of the 72 columns needed, so even four lines are blanked.
    std::vector<std::string> short_lines(4, std::string(71, 'x'));
    jurvak::LOGHDR("QUBRIX", "1", "2", 4, short_lines);
    EXPECT_EQ(short_lines, std::vector<std::string>(4, std::string(71, ' ')));
}

TEST_F(RunServicesTest, ShowstPassesProgramAndCutVersion)
{
    const std::string bin = dir_ / "bin";
    std::filesystem::create_directories(bin);
    const std::string out = dir_ / "args";
    // The script writes under another name and then renames, so the polling loop can't read a
    // half-written file.
    write_script(bin + "/status", "echo \"$@\" > " + out + ".tmp; mv " + out + ".tmp " + out + "\n");
    write_file(dir_ / "tarno.ini", "[Tarno]\nTARNO_HOME=" + dir_.path().string() + "\n");
    support::ScopedCwd cwd(dir_.path());

    struct Case {
        const char* version;
        const char* program;
        const char* argument;
    };
    // "V7.4-01 beta" loses its leading letter and the text after the blank. "D1.0" passes no
    // version at all, and "Tarno Manager" passes no arguments, so echo writes a bare newline.
    const Case cases[] = {
        {"V7.4-01 beta", "QUBRIX", "/program=QUBRIX/version=7.4-01"},
        {"D1.0", "QUBRIX", "/program=QUBRIX"},
        {"2.0", "Tarno Manager", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        rosnak::reset_for_tests();
        const std::string version = c.version;
        const std::string program = c.program;
        rosnak::REGVRS([version, program](std::string& name, std::string& description, std::string& ver,
                                          std::string& information, std::string& remark, std::string& date) {
            name = program;
            description = " ";
            ver = version;
            information = remark = date = " ";
        });
        // Without this the wait below would end at once on the previous case's output.
        std::filesystem::remove(out);
        int status = -1;
        jurvak::SHOWST(status);
        EXPECT_EQ(status, 0);
        // SHOWST can return before the script has written, hence up to 500 waits of 10 ms, about 5
        // seconds.
        for (int wait = 0; wait < 500 && !std::filesystem::exists(out); ++wait)
            usleep(10000);
        EXPECT_EQ(support::read_file(out), std::string(c.argument) + "\n");
    }

    std::filesystem::remove(bin + "/status");
    int status = -1;
    jurvak::SHOWST(status);
    EXPECT_EQ(status, 1);
}

TEST_F(RunServicesTest, IsbtchAsksRunModeOnceInAnyLetterCase)
{
    jurvak::reset_qualifiers_for_tests();
    const std::string batch[] = {"qubrix", "/RUN-MODE=batch"};
    jurvak::ParseArgs("QUBRIX", batch);
    EXPECT_EQ(jurvak::ISBTCH(), 1);
    jurvak::reset_qualifiers_for_tests();
    EXPECT_EQ(jurvak::ISBTCH(), 1);  // kept from the first call

    // Clearing the qualifiers alone did not change the answer; this reset is what makes ISBTCH ask
    // again.
    jurvak::reset_run_log_for_tests();
    const std::string windowed[] = {"qubrix", "/RUN-MODE=INTERACTIVE"};
    jurvak::ParseArgs("QUBRIX", windowed);
    EXPECT_EQ(jurvak::ISBTCH(), 0);
    jurvak::reset_qualifiers_for_tests();
}
