#include "tests/picture/fixture.h"

#include "foundation/callout/rosnak.h"
#include "foundation/utility/jurvak.h"

#include <gmock/gmock.h>

#include <map>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using picturetest::InteractiveTest;
using picturetest::kTerminal;

std::string padded(std::string_view text, std::size_t width)
{
    std::string out(text);
    out.resize(width, ' ');
    return out;
}

class HandOverTest : public InteractiveTest {
protected:
    void TearDown() override
    {
        zantip::set_picture_hand_over(nullptr);
        InteractiveTest::TearDown();
    }
};

TEST_F(HandOverTest, SwitchingOnOpensTheWindowForInputAndOffOnlyStopsInput)
{
    switch_on();
    int flag = 0;
    ylda::PWISTA(flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ylda::window_open(), 1);
    EXPECT_THAT(ylda::input_tools(), ElementsAre(211, -1, -1));
    EXPECT_THAT(ylda::window_geometry(), ElementsAre(10, 125, 20, 100));
    EXPECT_EQ(ylda::device_slot(1).state, 3);
    EXPECT_EQ(ylda::highest_subwindow(), 7);

    // Off, in every order with on and the text position a display writes:
    // the window stays open with its sub-windows, no kernel error.
    for (const int option : {0, 0, 1, 0, 1, 1}) {
        SCOPED_TRACE(option);
        ylda::PWISWT(option);
        ylda::PWISTA(flag);
        EXPECT_EQ(flag, option);
        EXPECT_EQ(ylda::device_slot(1).state, 3);
        EXPECT_EQ(ylda::highest_subwindow(), 7);
        std::array<float, 2> at{-1.0F, 0.0F};
        ylda::TXTPOS(at, 20);
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(HandOverTest, ADisplayWithoutInputLeavesInteractionOffWithAMessage)
{
    switch_on(1);  // the dummy display: nothing to wait on
    int flag = 1;
    ylda::PWISTA(flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ylda::window_open(), 0);
    EXPECT_TRUE(logged("The display gives no graphic input: picking is off"));

    // The hooks then leave the block alone and the reader reads its unit.
    const std::vector<std::string> words{"DISPLAY"};
    ylda::PWIALT(kTerminal, words, 1, "", -1, 0, 1);
    EXPECT_EQ(ylda::hand_over_block().alternatives_active, 0);
    EXPECT_EQ(ylda::hand_over_block().count, 0);
    std::string line;
    int status = 9;
    ylda::PWILIN(kTerminal, line, status);
    EXPECT_EQ(status, 0);
}

TEST_F(HandOverTest, TheHooksFillTheBlockOnlyForTheTerminalWhileTheWindowIsOpen)
{
    const std::vector<std::string> two{"INTERACTIVE-INPUT", "DO-NEXT-FROM-FILE"};
    // Before the window is open nothing is handed over.
    ylda::PWIALT(kTerminal, two, 2, "", 2, 0, 0);
    EXPECT_EQ(ylda::hand_over_block().alternatives_active, 0);

    switch_on();
    const ylda::HandOverBlock& b = ylda::hand_over_block();
    ylda::PWIALT(kTerminal + 1, two, 2, "", 2, 0, 0);  // a command file's reader
    EXPECT_EQ(b.alternatives_active, 0);

    ylda::PWIALT(kTerminal, two, 2, "YES", 2, 1, 1);
    EXPECT_EQ(b.alternatives_active, 1);
    EXPECT_EQ(b.value_prompt, 0);
    EXPECT_EQ(b.heading_flag, 1);
    EXPECT_EQ(b.sort_flag, 1);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.slots[0], 2);
    EXPECT_EQ(b.alternatives[1], padded("DO-NEXT-FROM-FILE", 30));
    EXPECT_EQ(b.heading, padded("YES", 100));

    // Alternatives one by one: a positive default waits for PWIDEF; the
    // 101st alternative and the 11th value kind are dropped.
    ylda::PWIBGN(kTerminal, "", 4, 0, 1);
    EXPECT_EQ(b.slots[0], 0);
    ylda::PWICLR();
    for (int i = 1; i <= ylda::kMaxAlternatives + 1; ++i)
        ylda::PWIADD("A" + std::to_string(i), i == 3 ? 1 : 0);
    ylda::PWIDEF(4);
    for (int i = 1; i <= ylda::kMaxValueKinds + 1; ++i)
        ylda::PWIKND("Kind" + std::to_string(i));
    EXPECT_EQ(b.count, ylda::kMaxAlternatives);
    EXPECT_EQ(b.alternatives[99], padded("A100", 30));
    EXPECT_EQ(b.slots[3], 1);
    EXPECT_EQ(b.slots[0], 4);
    EXPECT_EQ(b.kind_count, ylda::kMaxValueKinds);
    EXPECT_EQ(b.kinds[9], padded("Kind10", 30));

    // A value prompt ends the alternatives; the heading flag stays.
    ylda::PWIVAL(kTerminal, "?", -1, "Integer");
    EXPECT_EQ(b.value_prompt, 1);
    EXPECT_EQ(b.alternatives_active, 0);
    EXPECT_EQ(b.slots[0], -1);
    EXPECT_EQ(b.kind_text, padded("Integer", 100));
    EXPECT_EQ(b.default_text, padded("?", 100));
    ylda::PWIADD("LATE", 0);  // no alternatives prompt is open
    EXPECT_EQ(b.count, ylda::kMaxAlternatives);

    // More alternatives than the Select list holds are cut to its size.
    const std::vector<std::string> many(150, "X");
    ylda::PWIALT(kTerminal, many, 150, "", -1, 0, 1);
    EXPECT_EQ(b.count, ylda::kMaxAlternatives);
}

TEST_F(HandOverTest, ThePromptIsTrimmedAndFollowedByItsSuffixWithinFiftyCharacters)
{
    struct Case {
        std::string prompt;
        std::string suffix;
        std::string expected;
    };
    const std::string fifty(50, 'P');
    const std::string forty_nine(49, 'Q');
    const std::vector<Case> cases{
        // clang-format off
        {"Node number   ", "?", "Node number?"},
        {"#", " ", "# "},
        {fifty, "?", fifty},
        {forty_nine, "?", forty_nine + "?"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        ylda::PWIPRM(c.prompt, c.suffix, "DISPLAY CURRENT");
        EXPECT_EQ(ylda::hand_over_block().prompt, padded(c.expected, 50));
        EXPECT_EQ(ylda::hand_over_block().line, padded("DISPLAY CURRENT", 72));
    }
}

TEST_F(HandOverTest, TheCommandInputReachesTheHooksThroughTheRegisteredAdapter)
{
    zantip::set_picture_hand_over(&ylda::hand_over());
    switch_on();
    int flag = 0;
    zantip::picture().PWISTA(flag);
    EXPECT_EQ(flag, 1);
    zantip::picture().PWIPRM("Give name", "?", "");
    EXPECT_EQ(ylda::hand_over_block().prompt, padded("Give name?", 50));
    zantip::picture().PWIFLG(1, flag = 7);
    int back = 0;
    zantip::picture().PWIFLG(2, back);
    EXPECT_EQ(back, 7);
    zantip::picture().PWISWT(0);
    zantip::picture().PWISTA(flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(HandOverTest, WindowSizeGivesTheHeightClampedToFortyToHundred)
{
    struct Case {
        int size;
        std::array<int, 4> geometry;  // left, right, bottom, top
    };
    const Case cases[] = {
        // clang-format off
        {30, {2, 58, 30, 70}},
        {40, {2, 58, 30, 70}},
        {70, {4, 101, 15, 85}},
        {100, {5, 144, 0, 100}},
        {250, {5, 144, 0, 100}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        fresh_picture();
        display.install(72);
        jurvak::reset_qualifiers_for_tests();
        jurvak::SetArgInt("WINDOW-SIZE", c.size);
        switch_on();
        EXPECT_THAT(ylda::window_geometry(), ElementsAreArray(c.geometry));
    }
}

TEST_F(HandOverTest, SwitchingOffHidesThePickCategoriesAndOnReopensTheWindowWithThem)
{
    switch_on();
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::DEFPCK(170, "SET", 11, 2);
    ylda::PCKSWT(10, 1);
    ASSERT_EQ(ylda::category_count(), 2);
    ylda::PWISWT(0);
    EXPECT_EQ(ylda::category_count(), 0);
    ylda::PWISWT(0);  // a second switching off keeps what the first hid
    ylda::PWISWT(1);  // the window, still open, is drawn again
    EXPECT_EQ(ylda::device_slot(1).state, 3);
    EXPECT_EQ(ylda::highest_subwindow(), 7);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(ylda::category_count(), 2);
    EXPECT_EQ(ylda::pick_category(1).pickable, 1);
    EXPECT_EQ(ylda::pick_category(2).name, padded("SET", 20));
    ylda::PWISWT(1);  // on while on keeps the table
    EXPECT_EQ(ylda::category_count(), 2);
}

TEST_F(HandOverTest, StandardButtonsFollowTheRedrawRoutineRegistration)
{
    int redraws = 0;
    ylda::PWVBTN([&] { ++redraws; });
    rosnak::CALNM0("YLDA-REDRAW");
    EXPECT_EQ(redraws, 1);

    std::vector<std::string> labels;
    std::vector<int> codes;
    std::vector<int> kinds;
    for (const ylda::Button& b : ylda::buttons()) {
        labels.push_back(b.label);
        codes.push_back(b.code);
        kinds.push_back(b.kind);
    }
    EXPECT_THAT(labels, ElementsAre("PAN     ", "ROTATE  ", "X-AXIS  ", "Y-AXIS  ", "Z-AXIS  ", "DEFAULT ", "ZOOM IN ",
                                    "ZOOM FR ", "REFRESH ", "LEARN   ", ";       ", "..      ", "//      "));
    EXPECT_THAT(codes, ElementsAre(4074, 4087, 4079, 4078, 4077, 4076, 4089, 4090, 4092, 4086, 4093, 4093, 4093));
    EXPECT_THAT(kinds, ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2));
    EXPECT_EQ(ylda::view_section_end(), 9);
    EXPECT_EQ(ylda::application_start(), 13);
    EXPECT_THAT(ylda::button_lines(), ElementsAre(padded(";", 80), padded("..", 80), padded("", 80)));
    EXPECT_EQ(ylda::buttons()[12].first_line, 3);

    // From now on command buttons are the application's.
    const std::string lines[] = {"DISPLAY", "CURRENT"};
    ylda::PWBCMD("Current", lines, 2);
    EXPECT_EQ(ylda::buttons().back().kind, 3);
    EXPECT_EQ(ylda::buttons().back().first_line, 4);
    EXPECT_EQ(ylda::buttons().back().lines, 2);
}

// A graphics window of the given size in pixels, with device windows that
// take the sizes they are given: each answers its own description.
class LayoutTest : public HandOverTest {
protected:
    void open(int width, int height)
    {
        sizes_.clear();
        sizes_[1] = {width, height};
        display.on_instruction = [this](kiro::DriverBlock& block) {
            if (block.opcode() != 2)
                return;
            const int n = static_cast<int>(block.count());
            if (block.sub_code() == 8)  // resize
                sizes_[n] = {block.int_word(2), block.int_word(3)};
            else if (block.sub_code() == 3)  // select
                describe(n);
        };
        describe(1);
        switch_on();
    }

    static std::vector<std::array<int, 4>> layout()
    {
        std::vector<std::array<int, 4>> out;
        for (int n = 2; n <= 7; ++n)
            out.push_back(ylda::subwindow_sides(n));
        return out;
    }

private:
    // Units of 1024 pixels, so the sizes come back exactly; a window unit
    // is 250 mm.
    void describe(int n)
    {
        const std::array<int, 2> size = sizes_[n];
        constexpr float kUnit = 1024.0F;
        display.reals = {static_cast<float>(size[0]) / kUnit,
                         static_cast<float>(size[1]) / kUnit,
                         1.0F,
                         0.25F,
                         1.0F / kUnit,
                         1.0F,
                         1.0F / kUnit};
    }

    std::map<int, std::array<int, 2>> sizes_;
};

TEST_F(LayoutTest, TheSubWindowsFillTheWindowAroundASquarePicture)
{
    using Sides = std::array<int, 4>;
    struct Case {
        int width;
        int height;
        std::vector<Sides> expected;  // sub-windows 2 to 7: left, right, bottom, top
    };
    const Case cases[] = {
        // 2.048 pixels per millimetre step: the prompt line 20 high, the
        // panel 61 wide in two halves of 30 and 31.
        {1024,
         512,
         {{0, 1024, 0, 20}, {0, 492, 20, 512}, {492, 553, 20, 512}, {553, 1024, 20, 512}, {0, 30, 0, 492}, {30, 61, 0, 492}}},
        // 1.875 per step: 18.75 and 56.25 are cut.
        {800,
         600,
         {{0, 800, 0, 18}, {0, 582, 18, 600}, {582, 638, 18, 600}, {638, 800, 18, 600}, {0, 28, 0, 582}, {28, 56, 0, 582}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        fresh_picture();
        display.install(72);
        ylda::PWIUNI(kTerminal);
        open(c.width, c.height);
        EXPECT_THAT(layout(), ElementsAreArray(c.expected));
        ylda::PWDSIZ();  // laid out again (a resize) it stays the same
        EXPECT_THAT(layout(), ElementsAreArray(c.expected));
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(LayoutTest, ADefinitionThatCannotBePlacedStopsTheProgram)
{
    struct Case {
        const char* name;
        int n;
        ylda::SubWindow w;
    };
    const Case cases[] = {
        // clang-format off
        {"parent in another group", 8, {4, 2, 1, 1, 21, 1, 1, 1, 100, 100, 0, 0}},
        {"no size", 8, {1, 2, 1, 4, 21, 1, 2, 2, 0, 0, 0, 0}},
        {"unknown rule", 8, {1, 2, 1, 4, 21, 1, 4, 1, 0, 100, 0, 0}},
        {"number out of range", 10, {1, 0, 1, 1, 21, 1, 1, 1, 100, 100, 0, 0}},
        // clang-format on
    };
    open(1024, 512);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(ylda::PWDDEF(c.n, c.w), jurvak::ExitRequested);
        after_stop();
    }
}

// --- Pick lists -------------------------------------------------------------

using PickListTest = HandOverTest;

TEST_F(PickListTest, NamesAreKeptInCharacterOrderAndCountedOnce)
{
    ylda::NEWLST("SET", 8, 170);
    for (std::string_view name : {"ZETA", "ALPHA", "beta", "ALPHA", "AL"})
        ylda::ADDLST("SET", name, static_cast<int>(name.size()));
    ylda::ADDLST("SET", "LONGERNAME", 10);  // the first eight characters
    ylda::ADDLST("NOLIST", "X", 1);         // a list nobody made
    ASSERT_EQ(ylda::pick_list_count(), 1);
    ylda::PickListView list = ylda::pick_list(1);
    EXPECT_EQ(list.name, "SET     ");
    EXPECT_EQ(list.key, 170);
    EXPECT_EQ(list.state, 1);
    EXPECT_EQ(list.count, 5);
    EXPECT_THAT(list.names, ElementsAre("AL      ", "ALPHA   ", "LONGERNA", "ZETA    ", "beta    "));

    ylda::DELLST("SET", "ALPHA", 5);
    ylda::DELLST("SET", "GAMMA", 5);  // not in the list
    EXPECT_EQ(ylda::pick_list(1).count, 4);

    ylda::CLRLST("SET");
    for (std::string_view name : {"C", "B", "A"})
        ylda::ADDLST("SET", name, 1);
    EXPECT_EQ(ylda::pick_list(1).count, 3);
}

TEST_F(PickListTest, AListOfTheSameNameIsReusedAndAThirdIsRefused)
{
    ylda::NEWLST("SET", 8, 170);
    ylda::ADDLST("SET", "S1", 2);
    ylda::NEWLST("SET", 8, 170);  // the pick interface switched on again
    ASSERT_EQ(ylda::pick_list_count(), 1);
    EXPECT_EQ(ylda::pick_list(1).count, 0);
    ylda::NEWLST("GROUP", 8, 20);
    ylda::NEWLST("THIRD", 8, 30);
    EXPECT_EQ(ylda::pick_list_count(), ylda::kMaxPickLists);
    EXPECT_EQ(ylda::pick_list(2).name, "GROUP   ");
    ylda::ADDLST("THIRD", "X", 1);  // changes nothing
    EXPECT_EQ(ylda::pick_list(1).count + ylda::pick_list(2).count, 0);
}

TEST_F(PickListTest, PickSwitchesActOnlyOnKnownCategoriesWhileInteractionIsOn)
{
    ylda::PCKSWT(10, 1);  // interaction off: nothing to switch
    switch_on();
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::DEFPCK(170, "SET", 11, 2);
    ylda::PCKSWT(170, 1);
    ylda::PCKSWT(99, 1);  // no such category
    EXPECT_EQ(ylda::pick_category(1).pickable, 0);
    EXPECT_EQ(ylda::pick_category(2).pickable, 1);
    ylda::DEFPCK(170, "SETS", 12, 2);  // defined again: not pickable, same place
    EXPECT_EQ(ylda::pick_category(2).pickable, 0);
    EXPECT_EQ(ylda::pick_category(2).key, 170);
    EXPECT_EQ(ylda::pick_category(2).colour, 12);
    EXPECT_EQ(ylda::pick_category(3).key, 0);  // outside 1..n: no category
    std::string text = "unchanged";
    const int hit[3] = {100, ylda::kNoCategory, 1};
    ylda::PCKTXD(hit, text);
    EXPECT_EQ(text, "");
}

}  // namespace
