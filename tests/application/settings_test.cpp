/*
 * Checks the numbered integer, real and text settings through their get and put routines. The
 * first tests sweep the numbers each routine accepts and the report it gives on a refused one; the
 * later ones cover default values, text lengths and the reader used by lower layers. The settings
 * are shared state, so a test writes or calls DEFSET first and then reads back. Whatever DEFSET is
 * to pick up, such as version items or a graphics side, is registered before it is called.
 */
#include "application_fixture.h"

#include "application/graphics.h"
#include "tests/support/forwarding_graphics.h"

#include <set>
#include <string>

namespace {

class SettingsTest : public ApplicationTest {};

// The numbers each routine takes, as the settings tables list them.
std::set<int> range(int first, int last, std::set<int> gaps = {})
{
    std::set<int> numbers;
    // Both ends are included: range(201, 221, {205, 206, 207, 208}) gives 17 numbers, 21 less the
    // four gaps.
    for (int n = first; n <= last; ++n)
        if (!gaps.contains(n))
            numbers.insert(n);
    return numbers;
}

std::set<int> join(std::initializer_list<std::set<int>> parts)
{
    // Being a set, the result holds a number once even if the parts overlap.
    std::set<int> all;
    for (const std::set<int>& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

TEST_F(SettingsTest, EachRoutineTakesExactlyItsNumbersAndStopsNamingItselfOnAnyOther)
{
    const std::set<int> integers = range(101, 159, {112, 116, 121, 122, 123, 124, 135, 136});
    // A subset of the readable integers: 109, for example, can be read but not put.
    const std::set<int> changeable_integers = join({{108, 110, 111}, range(137, 159)});
    const std::set<int> reals = range(201, 221, {205, 206, 207, 208});
    const std::set<int> texts = join({range(1, 37, {11, 21, 22, 23, 24, 27, 29, 30}), {91, 92}});
    // Of the readable texts, 3, 18 and 19 are missing here, so PUTC must refuse them.
    const std::set<int> changeable_texts = join(
        {{1, 2}, range(4, 10), range(12, 17), {20, 25, 26, 28}, range(31, 37), {91, 92}});
    struct Case {
        const char* routine;
        const char* kind;
        // Held by reference, so the sets above must outlive the table.
        const std::set<int>& accepted;
        int first;
        int last;
        std::function<void(int)> call;
    };
    std::string text;
    int value = 0;
    float real = 0;
    // The sweeps run past both ends of the accepted numbers, and for texts start at -2 to take in
    // zero and negative numbers.
    const Case cases[] = {
        {"GETI", "LINT", integers, 0, 300, [&](int n) { application::GETI(n, value); }},
        {"PUTI", "LINT", changeable_integers, 0, 300, [&](int n) { application::PUTI(n, 7); }},
        {"GETR", "LREA", reals, 100, 300, [&](int n) { application::GETR(n, real); }},
        {"PUTR", "LREA", reals, 100, 300, [&](int n) { application::PUTR(n, 0.5F); }},
        {"GETC", "LSTR", texts, -2, 120, [&](int n) { application::GETC(n, text, 8); }},
        {"PUTC", "LSTR", changeable_texts, -2, 120, [&](int n) { application::PUTC(n, "X"); }},
    };
    for (const Case& c : cases) {
        for (int n = c.first; n <= c.last; ++n) {
            SCOPED_TRACE(testing::Message() << c.routine << " " << n);
            // An accepted number is called directly, outside stop_report; only the refused ones
            // are expected to stop.
            if (c.accepted.contains(n)) {
                c.call(n);
                continue;
            }
            const std::string log = stop_report([&] { c.call(n); });
            EXPECT_NE(log.find(std::string("SYSTEM ERROR IN ROUTINE: ") + c.routine), std::string::npos) << log;
            EXPECT_NE(log.find(std::string("ILLEGAL VALUE OF ") + c.kind), std::string::npos) << log;
        }
    }
}

TEST_F(SettingsTest, RefusalNamesTheKindAndTheNumberInMessageOne)
{
    // 109 is valid for GETI, so this shows that a read-only number is refused in the same way as
    // an unknown one. The number stands right-justified in eleven places after the equals sign.
    const std::string log = stop_report([] { application::PUTI(109, 0); });
    EXPECT_NE(log.find("***** SYSTEM ERROR IN ROUTINE: PUTI *****\n"
                       "      ILLEGAL VALUE OF LINT   =        109\n"),
              std::string::npos)
        << log;
}

TEST_F(SettingsTest, DefaultsIncludeTheVersionItemsAndTheDisplayDefault)
{
    // Registered ahead of DEFSET; the name, version and date given here are expected below as
    // texts 1, 25 and 26.
    rosnak::REGVRS([](std::string& name, std::string& description, std::string& version, std::string& information,
                      std::string& remark, std::string& date) {
        name = "QUBRIX";
        description = "Preprocessor for Assembly of Super Elements";
        version = "7.4-03";
        information = " ";
        remark = " ";
        date = "18-JAN-2011";
    });
    application::DEFSET();

    struct IntegerCase {
        int number;
        int value;
    };
    // clang-format off
    for (const IntegerCase c : {IntegerCase{101, 5}, {108, 12}, {109, -1}, {110, 1}, {111, 13}, {118, 10000000},
                                {130, 8}, {133, 16384}, {134, 70401}, {140, 131}, {153, -33}, {159, 1}}) {
        // clang-format on
        int value = 0;
        application::GETI(c.number, value);
        EXPECT_EQ(value, c.value) << c.number;
    }
    struct RealCase {
        int number;
        float value;
    };
    for (const RealCase c : {RealCase{201, 0.1F}, {202, 0.001F}, {213, 7.5F}, {220, 5.0F}, {221, 2.0F}}) {
        float value = 0;
        application::GETR(c.number, value);
        EXPECT_FLOAT_EQ(value, c.value) << c.number;
    }
    struct TextCase {
        int number;
        const char* value;
    };
    // clang-format off
    for (const TextCase c : {TextCase{1, "QUBRIX"}, {3, "TARNO:"}, {4, ""}, {7, "T"}, {12, "FORMATTED"},
                             {13, ".LIS"}, {18, "****"}, {25, "7.4-03"}, {26, "18-JAN-2011"}, {37, ".PLO"},
                             {91, "TARNO"}, {92, "RT5821"}}) {
        // clang-format on
        std::string text;
        application::GETC(c.number, text, 11);
        // The expected value is padded with eleven blanks and cut to eleven, as GETC should return
        // it: "T" gains ten blanks, while the date fills the length exactly.
        EXPECT_EQ(text, (std::string(c.value) + std::string(11, ' ')).substr(0, 11)) << c.number;
    }
}

TEST_F(SettingsTest, TextsAreCutToTheSettingAndPaddedOrCutToTheCaller)
{
    // The old content must disappear: the result takes its length from the last argument, not from
    // the string passed in.
    std::string text = "old";
    application::GETC(1, text, 10);
    EXPECT_EQ(text, "QUBRIX    ");
    application::GETC(1, text, 4);
    EXPECT_EQ(text, "QUBR");
    application::GETC(1, text, 0);
    EXPECT_EQ(text, "");

    application::PUTC(1, "ABCDEFGHIJ");  // PROGRAM-NAME holds 6
    application::GETC(1, text, 10);
    EXPECT_EQ(text, "ABCDEF    ");
    application::PUTC(28, "GENERAL");  // one character
    application::GETC(28, text, 3);
    EXPECT_EQ(text, "G  ");
    // Reading back 300 characters, more than the setting holds, shows that the cut was made on
    // storing: 260 letters, then 40 blanks.
    const std::string long_name(300, 'N');
    application::PUTC(8, long_name);  // 260 characters
    application::GETC(8, text, 300);
    EXPECT_EQ(text, std::string(260, 'N') + std::string(40, ' '));
}

TEST_F(SettingsTest, DefaultsRestoreEverythingButThePlotFileSwitch)
{
    // Values are changed first so that a restore can be seen: 137 goes from 50 back to 24, while
    // 155 keeps its 1.
    application::PUTI(155, 1);
    application::PUTI(137, 50);
    application::PUTR(201, 0.5F);
    application::PUTC(8, "OTHER");
    application::DEFSET();
    int value = 0;
    application::GETI(155, value);
    EXPECT_EQ(value, 1);
    application::GETI(137, value);
    EXPECT_EQ(value, 24);
    float real = 0;
    application::GETR(201, real);
    EXPECT_FLOAT_EQ(real, 0.1F);
    std::string text;
    application::GETC(8, text, 6);
    EXPECT_EQ(text, "QUBRIX");
}

TEST_F(SettingsTest, LowerLayersReadTheRealSettingsOnceTheDefaultsAreSet)
{
    // 0.25 differs from the default 0.1, so the lower layer's reader must return the current
    // value.
    application::PUTR(201, 0.25F);
    float value = 0;
    zantip::GETR(201, value);
    EXPECT_FLOAT_EQ(value, 0.25F);
    // 205 is one of the gaps in the reals, and the refusal comes through the lower layer's GETR as
    // well.
    const std::string log = stop_report([&] { zantip::GETR(205, value); });
    EXPECT_NE(log.find("ILLEGAL VALUE OF LREA   =        205"), std::string::npos) << log;
    EXPECT_NE(log.find("SYSTEM ERROR IN ROUTINE: GETR"), std::string::npos) << log;
}

TEST_F(SettingsTest, DisplayDeviceFollowsTheRegisteredGraphicsSide)
{
    // A graphics side whose display default is the graphics window.
    struct Window : support::ForwardingGraphics {
        void DEVLST(std::string_view, std::span<std::string> names, std::span<int> numbers, int, int& count,
                    int& status) override
        {
            names[0] = "WINDOWS";
            numbers[0] = 72;
            count = 1;
            status = 0;
        }
        float GSYSIZ(int) override { return 0; }
        int IGDEV() override { return 72; }
        void CLRDLD() override { ++cleared; }
        int cleared = 0;
    } window;
    // Must come before DEFSET, which takes the default of setting 110 from the registered side: 72
    // here, against 1 in the defaults test above.
    application::set_graphics_side(&window);
    application::DEFSET();
    int value = 0;
    application::GETI(110, value);
    EXPECT_EQ(value, 72);
    EXPECT_EQ(window.cleared, 1);
    // The window is a local object, so it is unregistered before it goes out of scope. The checks
    // above are EXPECTs, which let a failing test still reach this line.
    application::set_graphics_side(nullptr);
}

}  // namespace
