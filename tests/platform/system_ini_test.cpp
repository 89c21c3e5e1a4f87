/*
 * Checks how INI values are looked up and how an INI file is located. The reading tests write
 * small files and query them by section and key, where a missing file, section or key comes back
 * as nullopt and an empty value as an empty string. The finding tests build private directories,
 * point the working directory or the environment at them, and add files from the lowest priority
 * to the highest. The scoped helpers have to outlive the calls that depend on them.
 */
#include "platform/system.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

using support::ScopedCwd;
using support::ScopedEnv;
using support::TempDir;
using support::write_file;

TEST(IniReadTest, MatchesSectionsAndKeysIgnoringCaseAndTidiesTheValue)
{
    TempDir dir;
    // Several lines are decoys for one key: Home appears before any section, in another section,
    // in a comment and again in capitals, and the first real match must win. Half has an opening
    // quote with no closing one, so its quote stays part of the value.
    write_file(dir / "a.ini", "Home=outside any section\r\n"
                              "; comment\r\n"
                              "[Other]\r\n"
                              "home=wrong section\r\n"
                              "  [ General ]  \r\n"
                              "  ; Home=commented out\r\n"
                              "  Home  =  /opt/tarno  \r\n"
                              "HOME=second is ignored\r\n"
                              "Quoted = \" two words \"\r\n"
                              "Single='x'\r\n"
                              "Half=\"x\r\n"
                              "Empty=\r\n"
                              "[general]\n"
                              "Late=from a repeated section\n");
    struct Case {
        std::string section, key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"General", "Home", "/opt/tarno"},
        {"GENERAL", "home", "/opt/tarno"},
        {"General", "Quoted", " two words "},
        {"General", "Single", "x"},
        {"General", "Half", "\"x"},
        {"General", "Empty", ""},
        {"General", "Late", "from a repeated section"},
        {"Other", "Home", "wrong section"},
        {"General", "Missing", std::nullopt},
        {"Nowhere", "Home", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + "/" + c.key);
        EXPECT_EQ(platform::ini_read(dir / "a.ini", c.section, c.key), c.value);
    }
    EXPECT_EQ(platform::ini_read(dir / "missing.ini", "General", "Home"), std::nullopt);
}

TEST(IniReadTest, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine)
{
    TempDir dir;
    write_file(dir / "marked.ini", "\xEF\xBB\xBF[General]\r\nHome=/opt/tarno\r\n");
    EXPECT_EQ(platform::ini_read(dir / "marked.ini", "General", "Home"), "/opt/tarno");
    // Only at the start of the file: elsewhere the bytes are text.
    write_file(dir / "late.ini", "[General]\n\xEF\xBB\xBFHome=x\n");
    EXPECT_EQ(platform::ini_read(dir / "late.ini", "General", "Home"), std::nullopt);
}

TEST(IniFindTest, SearchesCurrentDirectoryThenConfigHomeThenEtc)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "work");
    std::filesystem::create_directories(dir.path() / "config");
    ScopedCwd cwd(dir.path() / "work");
    // Set before the first search, so that a configuration directory of the real user can't
    // answer.
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());

    EXPECT_EQ(platform::ini_find("qubrix-test-none.ini"), std::nullopt);
    write_file(dir / "config/q.ini", "");
    EXPECT_EQ(platform::ini_find("q.ini"), dir / "config/q.ini");
    write_file(dir / "work/q.ini", "");
    // The hit in the current directory comes back as the bare name, not joined to a path.
    EXPECT_EQ(platform::ini_find("q.ini"), "q.ini");
    // A name with a directory is taken as it stands.
    EXPECT_EQ(platform::ini_find(dir / "config/q.ini"), dir / "config/q.ini");
    EXPECT_EQ(platform::ini_find(dir / "config/none.ini"), std::nullopt);
    // A directory of that name is no INI file.
    std::filesystem::create_directories(dir.path() / "work/d.ini");
    EXPECT_EQ(platform::ini_find("d.ini"), std::nullopt);
}

TEST(IniFindTest, DefaultsTheConfigHomeToDotConfigUnderHome)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "home/.config");
    ScopedCwd cwd(dir.path());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    // With no configuration directory given, the search has to derive it from HOME, which points
    // into the temporary directory.
    ScopedEnv home("HOME", (dir / "home").c_str());
    write_file(dir / "home/.config/h.ini", "");
    EXPECT_EQ(platform::ini_find("h.ini"), dir / "home/.config/h.ini");
}
