/*
 * Checks a table of routines that are registered under a name and called through it, plus the text
 * helpers for blank-padded strings. The registry tests register with REGRTN or REGVRS, call by
 * name through the CALNM forms, GETVRS or GetVersionItem, and often read a shared status through
 * CALSTA. The next call by name overwrites that status, so it has to be read before then.
 */
#include "foundation/callout/rosnak.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

namespace {

class RegistryTest : public testing::Test {
protected:
    // The tests count on an empty registry at their start: two of them expect their first version
    // routine to be VERSION_0.
    support::ResetGuard<support::reset_foundation> resets_;

    static int status()
    {
        // A value that no test expects, so a CALSTA that stored nothing would show up. Code 1
        // reads the status; code 2, used further down, sets it.
        int value = -7;
        rosnak::CALSTA(1, value);
        return value;
    }
};

}  // namespace

TEST_F(RegistryTest, FindsANameInAnyLetterCaseAndReplacesOnSecondRegistration)
{
    int calls_first = 0;
    int calls_second = 0;
    int st = -1;
    rosnak::REGRTN(rosnak::Routine0([&] { ++calls_first; }), "YLDA-REDRAW  ", st);
    EXPECT_EQ(st, 0);
    rosnak::CALNM0("ylda-redraw");
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(calls_first, 1);

    rosnak::REGRTN(rosnak::Routine0([&] { ++calls_second; }), "Ylda-Redraw", st);
    EXPECT_EQ(st, 0);
    rosnak::CALNM0("YLDA-REDRAW");
    EXPECT_EQ(calls_first, 1);
    EXPECT_EQ(calls_second, 1);

    rosnak::REGRTN(rosnak::Routine0([] {}), "   ", st);
    EXPECT_EQ(st, 1);
}

TEST_F(RegistryTest, OnlyTheFirst95CharactersCountWhenLetterCaseDiffers)
{
    // Names of 96 characters: 95 letters a and one more.
    std::string registered(96, 'a');
    registered.back() = 'x';
    std::string same_stem(96, 'A');
    same_stem.back() = 'Y';
    std::string other_stem(96, 'A');
    // Index 94 is the 95th character, the last one that counts, so this name misses, while a
    // difference at index 95 is ignored.
    other_stem[94] = 'B';
    int called = 0;
    int st = -1;
    rosnak::REGRTN(rosnak::Routine0([&] { ++called; }), registered, st);
    rosnak::CALNM0(same_stem);
    EXPECT_EQ(status(), 0);
    rosnak::CALNM0(other_stem);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(called, 1);
}

TEST_F(RegistryTest, TextArgumentsAreTheCallersOwn)
{
    int st = -1;
    rosnak::REGRTN(rosnak::Routine1([](std::string& text) { text += " MENU"; }), "HELP MENU SUPPORT", st);
    std::string text = "HELP";
    rosnak::CALNM1("help menu support", text);
    EXPECT_EQ(text, "HELP MENU");
    EXPECT_EQ(status(), 0);

    rosnak::REGRTN(rosnak::Routine3([](std::string& t, int& a, int& b) {
                       t = "X";
                       a = 1;
                       b = 2;
                   }),
                   "THREE", st);
    int a = 0;
    int b = 0;
    rosnak::CALNM3("three", text, a, b);
    EXPECT_EQ(text + std::to_string(a) + std::to_string(b), "X12");
}

TEST_F(RegistryTest, AnUnknownNameOrAnotherCallFormCallsNothing)
{
    int called = 0;
    int st = -1;
    rosnak::REGRTN(rosnak::Routine0([&] { ++called; }), "ZERO", st);
    std::string text = "keep";
    int argument = 5;
    rosnak::CALNM2("YLDA-PRINT", text, argument);
    EXPECT_EQ(status(), 1);
    rosnak::CALNM0("ZERO");
    EXPECT_EQ(status(), 0);
    rosnak::CALNM1("ZERO", text);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(text, "keep");

    // For an unknown name this form blanks the texts at their present length, so "abc" becomes
    // three blanks. The two-argument call above left text as it was.
    std::string t1 = "abc", t2, t3 = "x", t4, t5, t6;
    rosnak::CALNM6("NOBODY", t1, t2, t3, t4, t5, t6);
    EXPECT_EQ(t1, "   ");
    EXPECT_EQ(t3, " ");
    EXPECT_EQ(status(), 1);

    int set = 42;
    rosnak::CALSTA(2, set);
    EXPECT_EQ(status(), 42);
}

TEST_F(RegistryTest, VersionRoutinesAreNumberedInOrderAndReadByItem)
{
    // Eleven routines take the numbers 0 to 10, so a two-digit number is looked up as well;
    // CALVRS, registered next, becomes 11.
    for (int i = 0; i < 11; ++i)
        rosnak::REGVRS([i](std::string& name, std::string& description, std::string& version, std::string&,
                           std::string&, std::string& date) {
            name = "MOD" + std::to_string(i);
            description = "description " + std::string(300, 'd');
            version = "1." + std::to_string(i);
            date = " 3-NOV-2010   ";
        });
    rosnak::REGVRS(rosnak::CALVRS);

    std::string value;
    rosnak::GETVRS("VERSION_10", "Version", value);
    EXPECT_EQ(value, "1.10");
    rosnak::GETVRS("version_0", "P", value);
    EXPECT_EQ(value, "MOD0");
    rosnak::GETVRS("VERSION_3", "Date", value);
    EXPECT_EQ(value, " 3-NOV-2010");
    // The description has 12 + 300 = 312 characters and comes back cut to 255.
    rosnak::GETVRS("VERSION_3", "S", value);
    EXPECT_EQ(value.size(), 255u);  // the description's field width
    // An unknown item yields an error text, whereas an unregistered number such as VERSION_12
    // yields an empty text and status 1.
    rosnak::GETVRS("VERSION_3", "Xyz", value);
    EXPECT_EQ(value, "Error in GETVRS");
    rosnak::GETVRS("VERSION_11", "P", value);
    EXPECT_EQ(value, "ROSNAK");
    rosnak::GETVRS("VERSION_11", "I", value);
    EXPECT_EQ(value, "");
    rosnak::GETVRS("VERSION_12", "P", value);
    EXPECT_EQ(value, "");
    EXPECT_EQ(status(), 1);
}

TEST_F(RegistryTest, GetVersionItemIsAbsentForAnUnknownNameOrAbsentArgument)
{
    rosnak::REGVRS(rosnak::CALVRS);
    EXPECT_EQ(rosnak::GetVersionItem("Version_0", "Date"), "10-FEB-2004");
    EXPECT_EQ(rosnak::GetVersionItem("Version_0", "Information"), "");
    EXPECT_EQ(rosnak::GetVersionItem("Version_1", "Date"), std::nullopt);
    EXPECT_EQ(rosnak::GetVersionItem(std::nullopt, "Date"), std::nullopt);
    EXPECT_EQ(rosnak::GetVersionItem("Version_0", std::nullopt), std::nullopt);
}

TEST(TextConversionTest, CutsTrailingBlanksAndFillsFixedTexts)
{
    using namespace std::string_literals;
    EXPECT_EQ(rosnak::TextToCStr("ABC   "), "ABC");
    // A NUL among the trailing blanks is cut with them; leading and inner blanks stay.
    EXPECT_EQ(rosnak::TextToCStr("  A B \0 "s), "  A B");
    EXPECT_EQ(rosnak::TextToCStr("    "), " ");
    EXPECT_EQ(rosnak::TextToCStr(""), "");

    std::string text(20, 'x');
    // The target keeps its 20 characters: longer input is cut and reported as 1, shorter or absent
    // input is filled up with blanks and gives 0.
    EXPECT_EQ(rosnak::CStrToText(std::string(30, 'q'), text), 1);
    EXPECT_EQ(text, std::string(20, 'q'));
    EXPECT_EQ(rosnak::CStrToText("ab", text), 0);
    EXPECT_EQ(text, "ab" + std::string(18, ' '));
    EXPECT_EQ(rosnak::CStrToText(std::nullopt, text), 0);
    EXPECT_EQ(text, std::string(20, ' '));
}
