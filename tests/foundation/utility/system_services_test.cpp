/*
 * Tests the calls that deal with the surrounding system: INI lookup of the home directory, finding
 * and starting sibling programs, shell commands, identity texts and clocks. Finding a program
 * builds on the home directory, and its result is passed on to SpawnProgram, so the tests follow
 * that same path. Small scripts act as the programs and leave files behind as evidence of what ran
 * and with which arguments.
 */
#include "foundation/utility/jurvak.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using support::read_file;
using support::ScopedCwd;
using support::ScopedEnv;
using support::TempDir;
using support::write_file;
using support::write_script;

namespace {

// A working directory and an empty config home of the test's own, so that
// only the INI files a test writes are found.
class SystemServicesTest : public testing::Test {
protected:
    // The comma expression creates the work directory before ScopedCwd enters it. Members are
    // initialised in the order they are declared, so dir_ must stay declared before the two that
    // use it. The config directory is only named here; a test that needs it creates it.
    SystemServicesTest()
        : work_((std::filesystem::create_directories(dir_.path() / "work"), dir_.path() / "work")),
          config_("XDG_CONFIG_HOME", (dir_ / "config").c_str())
    {
    }
    std::string path(const std::string& name) const { return dir_ / name; }

    TempDir dir_;
    ScopedCwd work_;
    ScopedEnv config_;
};

}  // namespace

TEST_F(SystemServicesTest, HomeDirectoryComesFromVelmoranIniThenTarnoIni)
{
    EXPECT_EQ(jurvak::GetHomeDir(), std::nullopt);

    // Lower-case section and key, blanks around the equals sign and CRLF line ends must all be
    // accepted.
    write_file(path("work/tarno.ini"), "[tarno]\r\ntarno_home = /opt/tarno\r\n");
    EXPECT_EQ(jurvak::GetHomeDir(), "/opt/tarno");

    struct Case {
        std::string velmoran;
        std::string home;
    };
    // Only a real value under [General] wins. The word "notfound", an empty value and a key in
    // another section all fall through to /opt/tarno from tarno.ini.
    const Case cases[] = {
        {"[General]\nVELMORAN_HOME=/opt/velmoran\n", "/opt/velmoran"},
        {"[General]\nVELMORAN_HOME=notfound\n", "/opt/tarno"},
        {"[General]\nVELMORAN_HOME=\n", "/opt/tarno"},
        {"[Other]\nVELMORAN_HOME=/elsewhere\n", "/opt/tarno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velmoran);
        write_file(path("work/velmoran.ini"), c.velmoran);
        EXPECT_EQ(jurvak::GetHomeDir(), c.home);
    }
    // The last case's file is still in place, and it has the key only under [Other].
    EXPECT_EQ(jurvak::GetIniValue("General", "VELMORAN_HOME", "velmoran.ini"), std::nullopt);

    // The first INI file found is the one read: a key it lacks is not looked
    // for in the config home.
    std::filesystem::create_directories(path("config"));
    write_file(path("config/tarno.ini"), "[Tarno]\nTARNO_HOME=/from/config\n");
    EXPECT_EQ(jurvak::GetHomeDir(), "/opt/tarno");
    // A tarno.ini without the key still hides the one in the config directory, so there is no home
    // until the next step removes it.
    write_file(path("work/tarno.ini"), "[Tarno]\n");
    EXPECT_EQ(jurvak::GetHomeDir(), std::nullopt);
    std::filesystem::remove(path("work/tarno.ini"));
    EXPECT_EQ(jurvak::GetHomeDir(), "/from/config");
}

TEST_F(SystemServicesTest, SiblingProgramIsFoundInTheEnvironmentThenUnderHomeBin)
{
    std::filesystem::create_directories(path("home/bin"));
    write_file(path("work/tarno.ini"), "[Tarno]\nTARNO_HOME=" + path("home") + "\n");
    // Both spellings are cleared first, since a value inherited from the environment would be
    // preferred to the home directory.
    ScopedEnv exact("TARNO_Pelkan", nullptr);
    ScopedEnv upper("TARNO_PELKAN", nullptr);

    EXPECT_EQ(jurvak::FindSiblingExe(1, "Pelkan"), std::nullopt);
    // The file is looked for in lower case, and the .exe form serves only until the plain name
    // exists.
    write_script(path("home/bin/pelkan.exe"), "exit 0\n");
    EXPECT_EQ(jurvak::FindSiblingExe(1, "Pelkan"), path("home/bin/pelkan.exe"));
    write_script(path("home/bin/pelkan"), "exit 0\n");
    EXPECT_EQ(jurvak::FindSiblingExe(1, "Pelkan"), path("home/bin/pelkan"));

    // A variable naming a missing or non-executable file is passed over.
    setenv("TARNO_PELKAN", path("missing").c_str(), 1);
    EXPECT_EQ(jurvak::FindSiblingExe(1, "Pelkan"), path("home/bin/pelkan"));
    write_file(path("plain"), "exit 0\n");
    setenv("TARNO_PELKAN", path("plain").c_str(), 1);
    EXPECT_EQ(jurvak::FindSiblingExe(1, "Pelkan"), path("home/bin/pelkan"));

    write_script(path("mine"), "exit 0\n");
    setenv("TARNO_PELKAN", path("mine").c_str(), 1);
    EXPECT_EQ(jurvak::FindSiblingExe(1, "Pelkan"), path("mine"));
    // A first argument of 0 skips the environment, so the valid variable is ignored.
    EXPECT_EQ(jurvak::FindSiblingExe(0, "Pelkan"), path("home/bin/pelkan"));
    write_script(path("exact"), "exit 0\n");
    // The variable spelled exactly like the program name is preferred to the upper-case one, which
    // still names a runnable file.
    setenv("TARNO_Pelkan", path("exact").c_str(), 1);
    EXPECT_EQ(jurvak::FindSiblingExe(1, "Pelkan"), path("exact"));
}

TEST_F(SystemServicesTest, WithoutAHomeDirectoryTheSiblingIsLookedForHere)
{
    ScopedEnv variable("TARNO_STATUS", nullptr);
    EXPECT_EQ(jurvak::FindSiblingExe(1, "STATUS"), std::nullopt);
    write_script(path("work/status.exe"), "exit 0\n");
    EXPECT_EQ(jurvak::FindSiblingExe(1, "STATUS"), "status.exe");
    // The name found is relative, so starting it must work from the current directory.
    EXPECT_EQ(jurvak::SpawnProgram(*jurvak::FindSiblingExe(1, "STATUS"), std::nullopt, 0), 0);
}

TEST_F(SystemServicesTest, APathFromTheEnvironmentIsRunAsTheFileItNamesAndNothingElse)
{
    const std::string odd = path("odd $(touch pwned1);touch pwned2 `touch pwned3` & x");
    // The script prints a bar after every argument, which makes the splitting visible, and exits
    // with 5 to show that its own code comes back.
    write_script(odd, "printf '%s|' \"$@\" > \"$(dirname \"$0\")/ran\"\nexit 5\n");
    ScopedEnv variable("TARNO_SUBMOD", odd.c_str());

    const std::optional<std::string> found = jurvak::FindSiblingExe(1, "SUBMOD");
    ASSERT_EQ(found, odd);
    // The argument text is split at blanks, double quotes keep two words together, and $HOME stays
    // literal because no shell expands it.
    EXPECT_EQ(jurvak::SpawnProgram(found, "PELKANEL.MOD \"two words\" $HOME", 0), 5);
    EXPECT_EQ(read_file(path("ran")), "PELKANEL.MOD|two words|$HOME|");
    // A command hidden in the name could have written to either directory, so both are checked.
    for (const char* name : {"pwned1", "pwned2", "pwned3"}) {
        EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
        EXPECT_FALSE(std::filesystem::exists(path(std::string("work/") + name))) << name;
    }
}

TEST_F(SystemServicesTest, SpawningReportsWhatCouldNotBeStarted)
{
    EXPECT_EQ(jurvak::SpawnProgram(std::nullopt, "x", 0), -1);
    EXPECT_EQ(jurvak::SpawnProgram(path("missing"), std::nullopt, 0), -1);
    // A program that can't be started gives -1 even when the caller does not wait for it.
    EXPECT_EQ(jurvak::SpawnProgram(path("missing"), std::nullopt, 1), -1);
    write_script(path("slow"), "sleep 0.1; touch \"$1\"\n");
    // With a last argument of 1 the call returns 0 once the program is started. The script sleeps
    // before touching the file, so the loop below waits up to about 5 seconds for it.
    EXPECT_EQ(jurvak::SpawnProgram(path("slow"), path("done"), 1), 0);
    for (int i = 0; i < 500 && !std::filesystem::exists(path("done")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(path("done")));
}

TEST(RunSystemCommandTest, RunsThroughTheShellAndRefusesAnAbsentCommand)
{
    EXPECT_EQ(jurvak::RunSystemCommand("exit 9"), 9);
    testing::internal::CaptureStdout();
    EXPECT_EQ(jurvak::RunSystemCommand(std::nullopt), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Attempt to pass NULL string to system!\n");
}

TEST(IdentificationTextsTest, KeepTheirFormAndTheRoomGiven)
{
    jurvak::reset_system_for_tests();
    std::string text;
    jurvak::OSVTXT(text);
    EXPECT_EQ(text.rfind("Linux ", 0), 0u);
    EXPECT_NE(text.find(" ["), std::string::npos);
    jurvak::CPUTYP(text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);

    // The count goes in as the room available and comes out as the length used: 80 may give at
    // most 49, and a room of 2 cuts "Linux ..." to "Li".
    int count = 80;
    jurvak::ComputerNameText(text, count);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 49);
    EXPECT_EQ(static_cast<int>(text.size()), count);
    count = 2;
    jurvak::OsVersionText(text, count);
    EXPECT_EQ(text, "Li");
    EXPECT_EQ(count, 2);
    count = 255;
    {
        ScopedEnv user("USER", "someone");
        jurvak::UserNameText(text, count);
    }
    // Asks only for a name that isn't empty, not for the one set in USER.
    EXPECT_GE(count, 1);
}

TEST(ClocksTest, WallClockCountsHundredthsFromTheFirstCall)
{
    // The reset makes the next WALLCS the first call, which sets the origin and returns 0.
    jurvak::reset_system_for_tests();
    int start = 0;
    jurvak::WALLCS(start);
    EXPECT_EQ(start, 0);
    // The argument carries an earlier reading in and the time since then out. Whole seconds
    // counted in hundredths give multiples of 100.
    int elapsed = start;
    jurvak::WALLCS(elapsed);
    EXPECT_GE(elapsed, 0);
    EXPECT_EQ(elapsed % 100, 0);  // one-second resolution

    int cpu = 0;
    jurvak::CPUCS(cpu);
    int later = cpu;
    jurvak::CPUCS(later);
    EXPECT_GE(later, 0);
    // CPUCS subtracts the value passed in: if the earlier reading was 12, passing 5 must give at
    // least 7.
    int value = 5;
    jurvak::CPUCS(value);
    EXPECT_GE(value, cpu - 5);
}
