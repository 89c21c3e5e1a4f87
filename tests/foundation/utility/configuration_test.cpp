/*
 * Checks how named settings are read from a text file, how one word is picked out of a line, and
 * how keys are stored and fetched in memory. ConfigurationTest points TARNO_CONFIG at a file in
 * its own temporary directory; configure() writes it, and get() or LETCAS() then looks things up.
 * The module keeps what it has read, so a reset has to follow a change of the file or the
 * environment. The word and key tests need no file.
 */
#include "foundation/utility/jurvak.h"

#include "tests/support/files.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <vector>

using support::ScopedEnv;
using support::TempDir;
using support::write_file;

namespace {

// Member order matters: dir_ is made before config_, whose value is a path inside it. Both outlive
// the destructor's body, so the last reset runs while they still exist.
class ConfigurationTest : public testing::Test {
protected:
    ConfigurationTest() : config_("TARNO_CONFIG", (dir_ / "tarno.cfg").c_str()) { support::reset_foundation(); }
    ~ConfigurationTest() override { support::reset_foundation(); }

    void configure(const std::string& text)
    {
        write_file(dir_ / "tarno.cfg", text);
        jurvak::reset_configuration_for_tests();
    }

    // IDGET with room for `maximum` values; the number found goes first.
    static std::vector<std::string> get(const std::string& identifier, int maximum)
    {
        // Slots start as "old", so one that IDGET leaves unwritten shows in the comparison; a slot
        // without a value is expected to hold ",".
        std::vector<std::string> values(static_cast<std::size_t>(maximum), "old");
        int found = -1;
        jurvak::IDGET("GET", identifier, values, maximum, found);
        values.insert(values.begin(), std::to_string(found));
        return values;
    }

    TempDir dir_;
    ScopedEnv config_;
};

}  // namespace

TEST_F(ConfigurationTest, IdentifiersGiveTheirValuesWordByWord)
{
    configure("MSIZE 1000\r\n"
              "MSIZE-QUBRIX-BUFFER  4000000   QUBRIX=8000000\n"
              "INSTALLATION Acme\tStructural   Works\n"
              "EMPTY\n"
              "   one   two\n"
              "  three\n"
              " CONTINUED not-an-identifier\n"
              "INSTALLATION Second line is ignored\n"
              "LETTER-CASE upper\n");
    using V = std::vector<std::string>;
    struct Case {
        std::string identifier;
        int maximum;
        V result;
    };
    // A line that begins with a blank continues the identifier above it, so EMPTY gets one, two,
    // three, CONTINUED and not-an-identifier: 5 found, with "," in the sixth slot. MSIZE-QUBRIX
    // finds nothing, since an identifier has to match whole.
    const Case cases[] = {
        {"INSTALLATION", 5, V{"3", "Acme", "Structural", "Works", ",", ","}},
        {"INSTALLATION   ", 2, V{"2", "Acme", "Structural"}},
        {"MSIZE", 2, V{"1", "1000", ","}},
        {"MSIZE-QUBRIX-BUFFER", 3, V{"2", "4000000", "QUBRIX=8000000", ","}},
        {"MSIZE-QUBRIX", 1, V{"0", ","}},
        {"EMPTY", 6, V{"5", "one", "two", "three", "CONTINUED", "not-an-identifier", ","}},
        {"CONTINUED", 1, V{"0", ","}},
        {"installation", 1, V{"0", ","}},
        {"", 1, V{"0", ","}},
        {"INSTALLATION", 0, V{"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(get(c.identifier, c.maximum), c.result);
    }
    EXPECT_EQ(jurvak::LETCAS(), 0);
}

TEST_F(ConfigurationTest, LinesAreCutAt70CharactersAndUpperCaseNeedsTheExactWord)
{
    // LONG and its blank take 5 columns, the x's 60 and the next blank 1; 4 columns remain up to
    // column 70, which hold "beyo".
    configure("LETTER-CASE UPPER\nLONG " + std::string(60, 'x') + " beyond-column-70\n");
    EXPECT_EQ(jurvak::LETCAS(), 1);
    EXPECT_EQ(get("LONG", 3), (std::vector<std::string>{"2", std::string(60, 'x'), "beyo", ","}));
}

TEST_F(ConfigurationTest, NoConfigurationFileMeansNoIdentifiers)
{
    std::filesystem::remove(dir_ / "tarno.cfg");
    jurvak::reset_configuration_for_tests();
    EXPECT_EQ(get("INSTALLATION", 2), (std::vector<std::string>{"0", ",", ","}));
    EXPECT_EQ(jurvak::LETCAS(), 0);
}

TEST_F(ConfigurationTest, TheFileDefaultsToTarnoCfgInTheHomeDirectory)
{
    ScopedEnv unset("TARNO_CONFIG", nullptr);
    ScopedEnv config_home("XDG_CONFIG_HOME", (dir_ / "xdg").c_str());
    std::filesystem::create_directories(dir_.path() / "xdg");
    std::filesystem::create_directories(dir_.path() / "home");
    write_file(dir_ / "xdg/tarno.ini", "[Tarno]\nTARNO_HOME=" + (dir_ / "home") + "\n");
    write_file(dir_ / "home/tarno.cfg", "INSTALLATION Home\n");
    support::ScopedCwd cwd(dir_.path() / "home");
    jurvak::reset_configuration_for_tests();
    EXPECT_EQ(get("INSTALLATION", 1), (std::vector<std::string>{"1", "Home"}));
}

TEST(LinwrdTest, FindsWordNPlusOneOrLeavesTheValue)
{
    struct Case {
        std::string line;
        int n;
        std::string value;
    };
    // Word 0 is the identifier, and a leading blank makes it empty, so "A" is word 1 of "  A  BB".
    // With 69 x's, column 70 is blank and "tail" lies past it, giving an empty word; 70 x's leave
    // no blank to end the first word, and the value stays.
    const Case cases[] = {
        {"ID A BB", 1, "A"},
        {"ID A BB", 2, "BB"},
        {"ID A BB", 3, ""},
        {"ID", 1, ""},
        {"  A  BB", 1, "A"},
        {"  A  BB", 2, "BB"},
        {std::string(70, 'x'), 1, "unchanged"},
        {std::string(69, 'x').append(" tail"), 1, ""},
        {"ID A", 0, "ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " / " + std::to_string(c.n));
        std::string value = "unchanged";
        jurvak::LINWRD("GET", c.line, c.n, value);
        EXPECT_EQ(value, c.value);
    }
}

TEST(KeystoTest, PutsAndGetsUpTo100KeysAndDropsTheRest)
{
    jurvak::reset_configuration_for_tests();
    std::string value = "7";
    jurvak::KEYSTO("PUT", "HCPY-DEVICE", value);
    value = "8  ";
    jurvak::KEYSTO("PUT", "HCPY-DEVICE   ", value);
    std::string got = "x";
    jurvak::KEYSTO("GET", "HCPY-DEVICE", got);
    EXPECT_EQ(got, "8");
    jurvak::KEYSTO("get", "HCPY-DEVICE", got);
    EXPECT_EQ(got, "8");  // operations are upper case only

    // HCPY-DEVICE holds one place, so these 99 keys fill the table to 100. A new key is then
    // dropped, but a key already there can still be replaced.
    for (int i = 0; i < 99; ++i) {
        value = "v" + std::to_string(i);
        jurvak::KEYSTO("PUT", "KEY" + std::to_string(i), value);
    }
    value = "dropped";
    jurvak::KEYSTO("PUT", "ONE-TOO-MANY", value);
    jurvak::KEYSTO("GET", "ONE-TOO-MANY", got);
    EXPECT_EQ(got, "");
    value = "replaced";
    jurvak::KEYSTO("PUT", "KEY98", value);
    jurvak::KEYSTO("GET", "KEY98", got);
    EXPECT_EQ(got, "replaced");

    // Keys and values count 90 characters.
    jurvak::reset_configuration_for_tests();
    value = std::string(95, 'v');
    jurvak::KEYSTO("PUT", std::string(90, 'k').append("ignored"), value);
    jurvak::KEYSTO("GET", std::string(90, 'k'), got);
    EXPECT_EQ(got, std::string(90, 'v'));
    // No fixture cleans up after this test, so it empties the table itself.
    jurvak::reset_configuration_for_tests();
}
