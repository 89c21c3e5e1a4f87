/*
 * Checks the services that answer from the configuration, the environment and the stored program
 * name: memory size, installation text, program lookup and module identity. The fixture points
 * TARNO_CONFIG at a file in a temporary directory, and configure() rewrites that file and drops
 * the configuration already read. Outputs are preset to -1 or to other text, so a call that leaves
 * them alone is caught.
 */
#include "foundation/utility/jurvak.h"

#include "tests/foundation/utility/run_services_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using support::ScopedEnv;
using support::write_file;
using support::write_script;

TEST_F(RunServicesTest, PrgnamKeepsOnlyANonBlankName)
{
    // PUT stores the name without its trailing blanks, and the later PUT of blanks must not wipe
    // it.
    std::string name = "QUBRIX    ";
    jurvak::PRGNAM("PUT", name);
    name = "   ";
    jurvak::PRGNAM("put", name);
    std::string kept = "xxx";
    jurvak::PRGNAM("GET", kept);
    EXPECT_EQ(kept, "QUBRIX");
}

TEST_F(RunServicesTest, GmsizePrefersTheComputerThenTheEarliestIdentifier)
{
    std::string program = "QUBRIX";
    jurvak::PRGNAM("PUT", program);
    std::string here = computer();
    ASSERT_FALSE(here.empty());
    // The lowered spelling goes into one configuration below and the spelling from computer() into
    // another, so a host entry has to match in either.
    std::string lower = here;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string config;
        const char* area;
        int size;
    };
    // The search goes from MSIZE-program-area to MSIZE-program to MSIZE, and a host=size entry for
    // this computer beats the plain number on its line. In the first case OTHERHOST=5000 is
    // another machine's, so 2000 stands. In the seventh, the 0 under MSIZE-QUBRIX doesn't end the
    // search, and the host entry under MSIZE gives 64.
    const Case cases[] = {
        {"program beats general", "MSIZE 1000\nMSIZE-QUBRIX 2000 OTHERHOST=5000\n", "BUFFER", 2000},
        {"computer beats general", "MSIZE 1000\nMSIZE-QUBRIX 2000 " + lower + "=3000\n", "BUFFER", 3000},
        {"area beats program", "MSIZE-QUBRIX 2000\nMSIZE-QUBRIX-WORK 700\n", "WORK", 700},
        {"other area falls through", "MSIZE-QUBRIX 2000\nMSIZE-QUBRIX-WORK 700\n", "OPTIMIZE", 2000},
        {"blank area skips the first", "MSIZE 1000\n", " ", 1000},
        {"not a number counts as none", "MSIZE 12.5\n", "BUFFER", 0},
        {"computer size of a later identifier after a general one", "MSIZE-QUBRIX 0\nMSIZE " + here + "=64\n", "BUFFER",
         64},
        {"nothing configured", "", "BUFFER", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(c.config);
        int size = -1;
        jurvak::GMSIZE(c.area, size);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(RunServicesTest, GinstlAddsTheComputerNameToTheInstallation)
{
    std::string installation, processor, os;
    int letter_case = -1;
    jurvak::GINSTL(installation, processor, os, letter_case);
    // With no installation configured the text starts with a comma and a blank, then the computer
    // name.
    EXPECT_EQ(installation, ", " + computer());
    EXPECT_EQ(letter_case, 0);
    EXPECT_FALSE(processor.empty());
    EXPECT_TRUE(os.starts_with("Linux "));

    // The reset comes before the new configuration so that GINSTL finds its texts afresh.
    reset();
    configure("INSTALLATION ACME\nLETTER-CASE UPPER\n");
    jurvak::GINSTL(installation, processor, os, letter_case);
    EXPECT_EQ(installation, "ACME " + computer());
    EXPECT_EQ(letter_case, 1);

    // A name that leaves no room keeps the installation alone.
    reset();
    const std::string long_name(49, 'N');
    configure("INSTALLATION " + long_name + "\n");
    jurvak::GINSTL(installation, processor, os, letter_case);
    EXPECT_EQ(installation, long_name);
}

TEST_F(RunServicesTest, FndexeFindsRunsAndReportsTheExitCode)
{
    struct Case {
        const char* what;
        const char* body;
        int run;
        int status;
        int exit_code;
    };
    // With run 0 the program is executed and its exit code handed back, so "exit 3" gives
    // kProgramFailed and 3. With run 1 it is only located: the exit code is 0 although the body
    // says 9.
    const Case cases[] = {
        {"runs and succeeds", "exit 0\n", 0, jurvak::kProgramFound, 0},
        {"runs and fails", "exit 3\n", 0, jurvak::kProgramFailed, 3},
        {"found without running", "exit 9\n", 1, jurvak::kProgramFound, 0},
    };
    const std::string path = dir_ / "pelkan-test";
    ScopedEnv env("TARNO_PELKAN", path.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script leaves the file "ran" behind as proof that it was executed, and the next line
        // removes the one from the case before.
        write_script(path, std::string("touch ") + (dir_ / "ran") + "\n" + c.body);
        std::filesystem::remove(dir_ / "ran");
        // The argument goes in as a blank-padded name and comes out as the path found, so it is
        // set again for each case.
        std::string program = "PELKAN    ";
        int status = -1, exit_code = -1;
        jurvak::FNDEXE(c.run, program, status, exit_code);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(exit_code, c.exit_code);
        EXPECT_EQ(program, path);
        EXPECT_EQ(std::filesystem::exists(dir_ / "ran"), c.run == 0);
    }

    // A path holding shell metacharacters is the file it names, nothing else.
    const std::string odd = dir_ / "odd;touch injected";
    write_script(odd, "exit 0\n");
    ScopedEnv odd_env("TARNO_ODD", odd.c_str());
    {
        // If a shell split the name at the semicolon, "touch injected" would create its file in
        // the current directory; entering dir_ puts it where the check looks.
        support::ScopedCwd cwd(dir_.path());
        std::string program = "ODD";
        int status = -1, exit_code = -1;
        jurvak::FNDEXE(0, program, status, exit_code);
        EXPECT_EQ(status, jurvak::kProgramFound);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "injected"));
    }

    // An executable whose interpreter is missing cannot be started.
    write_file(path, "#!/nonexistent/interpreter\n");
    // The execute permission lets the lookup accept the file, so the failure comes from starting
    // it and not from finding it.
    chmod(path.c_str(), 0755);
    {
        std::string program = "PELKAN";
        int status = -1, exit_code = -1;
        jurvak::FNDEXE(0, program, status, exit_code);
        EXPECT_EQ(status, jurvak::kProgramNotStarted);
    }

    std::string missing = "NOSUCHPROGRAM";
    int status = -1, exit_code = -1;
    jurvak::FNDEXE(0, missing, status, exit_code);
    EXPECT_EQ(status, jurvak::kProgramNotFound);
    // A name that isn't found is blanked over its own length, here 13 characters.
    EXPECT_EQ(missing, std::string(13, ' '));
}

TEST_F(RunServicesTest, UtlvrsNamesTheModule)
{
    std::string name, description, version, information, remark, date;
    jurvak::UTLVRS(name, description, version, information, remark, date);
    EXPECT_EQ(name + "|" + description + "|" + version + "|" + date, "JURVAK|Utility module|8.2-02| 3-NOV-2010");
}
