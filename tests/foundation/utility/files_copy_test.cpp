/*
 * Checks how CPYFIL copies a text file to a unit that is already open for output. Each test writes
 * an input file, opens OUT.LIS on unit 12, lets CPYFIL read through unit 13, and closes unit 12
 * before it compares the lines. The expected lines come from card().
 */
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "tests/foundation/utility/files_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string card(const std::string& text)
{
    // A leading blank and 80 characters make 81; resize pads a shorter text with blanks.
    std::string line = " " + text;
    line.resize(81, ' ');
    return line;
}

}  // namespace

TEST_F(FilesTest, CpyfilCopiesEachLineAsABlankAndEightyCharacters)
{
    spit(path("QUBRIX.MSG"), "Notice: read me\r\n\n" + std::string(90, 'z') + "\n");
    int iostat = -5;
    jurvak::OPNSEQ(12, prefix_, "OUT", ".LIS", "NEW", "FORMATTED", iostat);
    ASSERT_EQ(iostat, 0);
    jurvak::CPYFIL(12, 13, prefix_, "QUBRIX", ".MSG");
    EXPECT_FALSE(platform::unit_is_open(13)) << "the input unit is closed again";
    // A missing input file adds no line: the output below holds just the three cards of the first
    // copy.
    jurvak::CPYFIL(12, 13, prefix_, "MISSING", ".MSG");
    jurvak::CLSSEQ(12, iostat);
    EXPECT_EQ(lines_of(path("OUT.LIS")),
              (std::vector<std::string>{card("Notice: read me"), card(""), card(std::string(80, 'z'))}));
}

TEST_F(FilesTest, CpyfilTurnsLinesToUpperCaseWhenTheInstallationSaysUpper)
{
    spit(path("config.cfg"), "LETTER-CASE UPPER\n");
    spit(path("N.MSG"), "Mixed Case 1\n");
    ::setenv("TARNO_CONFIG", path("config.cfg").c_str(), 1);
    jurvak::reset_configuration_for_tests();  // the identifiers are read again, from this file
    int iostat = -5;
    jurvak::OPNSEQ(12, prefix_, "OUT", ".LIS", "NEW", "FORMATTED", iostat);
    jurvak::CPYFIL(12, 13, prefix_, "N", ".MSG");
    jurvak::CLSSEQ(12, iostat);
    ::unsetenv("TARNO_CONFIG");
    // The variable is gone by now, so this reset keeps the upper case setting from reaching later
    // tests.
    jurvak::reset_configuration_for_tests();
    EXPECT_EQ(lines_of(path("OUT.LIS")), (std::vector<std::string>{card("MIXED CASE 1")}));
}

TEST_F(FilesTest, CpyfilStopsAtAReadFailureInsteadOfTryingAgain)
{
    spit(path("R.MSG"), "one\ntwo\n");
    int iostat = -5;
    jurvak::OPNSEQ(12, prefix_, "OUT", ".LIS", "NEW", "FORMATTED", iostat);
    // The failure is set only after the output file is open, so that it meets the reading of
    // R.MSG. No line may reach the output, and the input unit still has to be closed.
    platform::fail_system_call(platform::SystemCall::Read, EIO);
    jurvak::CPYFIL(12, 13, prefix_, "R", ".MSG");
    EXPECT_FALSE(platform::unit_is_open(13));
    jurvak::CLSSEQ(12, iostat);
    EXPECT_TRUE(lines_of(path("OUT.LIS")).empty());
}
