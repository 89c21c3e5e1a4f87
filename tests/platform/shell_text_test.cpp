/*
 * Tests the shell's helpers for text and layout, which take their input as arguments and need no
 * installed form. They cover ending a line for a window, adding to a window's text within a limit,
 * cutting text into lines and pages for printing, and working out captions, fonts and rectangles.
 * Most cases have sizes chosen so that the cut or the coordinate can be worked out by hand, and a
 * seeded random run checks the rules that must hold for other lengths.
 */
#include "platform/shell.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

using namespace std::string_literals;

namespace {

// The width leaves out the CR LF, so the result is two characters longer than asked.
std::string line_of(char fill, std::size_t width) { return std::string(width, fill) + "\r\n"; }

}  // namespace

TEST(WindowLineTest, CutsTrailingWhiteSpaceAndNulsThenEndsInCrLf)
{
    struct Case {
        std::string text;
        std::string line;
    };
    // The second case mixes tabs, blanks and NULs, so cutting must go on through all of them in
    // any order, while the blank inside the text stays. Text with nothing left still gives an
    // empty line.
    const Case cases[] = {
        {"HELLO   ", "HELLO\r\n"}, {"A B\t \0\0 "s, "A B\r\n"}, {"  lead", "  lead\r\n"}, {"", "\r\n"},
        {"\0\0"s, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::window_line(c.text), c.line);
    }
}

TEST(AppendTextTest, DropsTheOlderHalfUpToTheLineEndAtTheMiddle)
{
    // 29900 characters in 299 lines of 100, then a 200-character line.
    std::string text;
    for (int i = 0; i < 299; ++i)
        text += line_of(static_cast<char>('A' + i % 26), 98);
    ASSERT_EQ(text.size(), 29900u);
    const std::string added = line_of('z', 198);
    std::string window = text;
    // 29,900 and 200 exceed the limit by 100, yet about half the window goes, so trimming is not
    // needed again for each new line.
    platform::append_text(window, added, 30000);
    // The middle (14950) lies in line 149 (from 0); lines up to and including it go.
    EXPECT_EQ(window, text.substr(15000) + added);
}

TEST(AppendTextTest, ATextOfTheLimitOrMoreReplacesTheWindowText)
{
    std::string window = "old\r\n";
    // Exactly the limit: already at this size nothing of the old text is kept.
    const std::string big(30000, 'x');
    platform::append_text(window, big, 30000);
    EXPECT_EQ(window, big);

    std::string empty;
    platform::append_text(empty, "first", 30000);
    EXPECT_EQ(empty, "first");
}

TEST(AppendTextTest, GivesEveryBareLineFeedACarriageReturn)
{
    std::string window = "a\r\n";
    // The limit of 0 does not cut anything here. The leading line feed gets its own carriage
    // return although the window already ends in one pair, and the pair after b is not doubled.
    platform::append_text(window, "\nb\r\nc\n", 0);
    EXPECT_EQ(window, "a\r\n\r\nb\r\nc\r\n");
}

TEST(AppendTextTest, MakesRoomWithoutALineFeedOrForALongText)
{
    // No line feed after the middle: characters up to the middle go.
    std::string window = "ab\r\n" + std::string(96, 'x');
    // The window holds 100 characters with its one line feed at index 3, before the middle. The
    // cut falls at 50, which takes the first 4 characters and 46 of the x, leaving 50 and the 10
    // new ones.
    platform::append_text(window, std::string(10, 'n'), 100);
    EXPECT_EQ(window, std::string(96, 'x').substr(46) + std::string(10, 'n'));

    // A new text longer than half the limit: enough old lines go to make it fit
    // and the new text is kept whole.
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += line_of('o', 8);
    const std::string added = line_of('n', 78);
    // Half is not enough here: with 80 characters to add, at least 80 of the old 100 must go.
    // Position 80 starts the ninth line, which goes as a whole, so one line stays and the result
    // is 90 long.
    platform::append_text(lines, added, 100);
    EXPECT_LE(lines.size(), 100u);
    EXPECT_EQ(lines, line_of('o', 8) + added);
}

TEST(AppendTextTest, RandomLinesStayWithinTheLimitAndEndWithTheNewest)
{
    // The fixed seed gives the same run of numbers each time, so a failure can be repeated.
    std::mt19937 random(18);
    std::uniform_int_distribution<int> width(0, 300);
    std::string window;
    const std::size_t limit = 2000;
    for (int i = 0; i < support::iterations(100) * 20; ++i) {
        const std::string added = std::string(static_cast<std::size_t>(width(random)), static_cast<char>('a' + i % 26)) +
                                  "\n";
        platform::append_text(window, added, limit);
        ASSERT_LE(window.size(), limit);
        // The text goes in with a bare line feed and must come out with a carriage return before
        // it, one character longer.
        const std::string expected = added.substr(0, added.size() - 1) + "\r\n";
        ASSERT_EQ(window.substr(window.size() - expected.size()), expected);
        // The whole window is scanned, not just its end: a cut between CR and LF would leave a
        // line feed at index 0, which the k > 0 test catches.
        for (std::size_t k = 0; k < window.size(); ++k) {
            if (window[k] == '\n') {
                ASSERT_TRUE(k > 0 && window[k - 1] == '\r');
            }
        }
    }
}

TEST(HardcopyLinesTest, CutsAtCarriageReturnsAndSkipsTheLineFeedAfter)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line end at the very end adds no empty line, text without one still counts as a line, a
    // lone CR ends a line, and two pairs in a row give an empty line between.
    const std::vector<Case> cases = {
        {"", {}},
        {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
        {"one\r\ntwo", {"one", "two"}},
        {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::hardcopy_lines(c.text), c.lines);
    }
    const std::vector<std::string> five = {"1", "2", "3", "4", "5"};
    // Five lines at two to a page make pages of 2, 2 and 1.
    const auto pages = platform::hardcopy_pages(five, 2);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2], std::vector<std::string>{"5"});
}

TEST(BoxStyleTest, KnownCodesHaveTheirCaptionsAndOnlyErrorBeeps)
{
    struct Case {
        int code;
        std::string caption;
        platform::BoxIcon icon;
        bool beep;
    };
    // The last row is an unknown code: it shares the error icon but neither the caption nor the
    // beep, so the beep cannot be derived from the icon.
    const Case cases[] = {
        {100, "Information", platform::BoxIcon::information, false},
        {101, "Warning", platform::BoxIcon::exclamation, false},
        {102, "Error", platform::BoxIcon::error, true},
        {110, "Help", platform::BoxIcon::question, false},
        {5, "", platform::BoxIcon::error, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const platform::BoxStyle style = platform::box_style(c.code);
        EXPECT_EQ(style.caption, c.caption);
        EXPECT_EQ(style.icon, c.icon);
        EXPECT_EQ(style.beep, c.beep);
    }
}

TEST(WindowGeometryTest, MainWindowTextFramesAndFonts)
{
    EXPECT_EQ(platform::main_window_title("QUBRIX"), "QUBRIX: System window");
    const platform::Rect desktop{0, 0, 1280, 1024};
    EXPECT_EQ(platform::main_window_rect(true, desktop), (platform::Rect{0, 0, 500, 100}));
    // The top equals the bottom of the desktop, so this window lies just below the visible area.
    EXPECT_EQ(platform::main_window_rect(false, desktop), (platform::Rect{0, 1024, 100, 1524}));

    // Of these three cases just the one with both the larger height and 120 gets 7; lowering
    // either gives 8.
    EXPECT_EQ(platform::edit_font_points(1200, 120, 120), 7);
    EXPECT_EQ(platform::edit_font_points(1200, 96, 96), 8);
    EXPECT_EQ(platform::edit_font_points(1024, 120, 120), 8);
    EXPECT_EQ(platform::button_font_points(1025), 9);
    EXPECT_EQ(platform::button_font_points(768), 8);

    const std::vector<platform::Size> frames = {{600, 100}, {600, 250}};
    const auto places = platform::stack_text_windows({0, 0, 1024, 768}, frames);
    EXPECT_EQ(places[0], (platform::Rect{0, 668, 600, 768}));
    // Its bottom is 768 - 250 = 518 and its top 518 - 250 = 268: the step up from the desktop's
    // bottom uses the frame's own height, not the 100 of the frame below.
    EXPECT_EQ(places[1], (platform::Rect{0, 268, 600, 518}));
}

TEST(WindowGeometryTest, ButtonsSitInARowBelowTheEditAreaWhileFourLinesRemain)
{
    const std::vector<platform::TextButton> buttons = {
        {" Clear ", "", platform::ButtonAction::clear},
        {" Stop ", "", platform::ButtonAction::stop},
    };
    // 14 px lines, buttons 12 px lines and 6 px characters: row 20 high.
    const platform::FrameLayout layout = platform::layout_text_frame({400, 200}, 14, 6, 12, buttons);
    // The 20 px row with 4 px above and below takes 28 of the 200.
    EXPECT_EQ(layout.edit, (platform::Rect{0, 0, 400, 172}));
    ASSERT_EQ(layout.buttons.size(), 2u);
    // Seven characters of 6 px and 10 px extra make 52, so it spans 4 to 56; after a gap of 4 the
    // next has 6 * 6 + 10 = 46 and spans 60 to 106.
    EXPECT_EQ(layout.buttons[0], (platform::Rect{4, 176, 56, 196}));
    EXPECT_EQ(layout.buttons[1], (platform::Rect{60, 176, 106, 196}));

    // 80 - 28 leaves 52 px, less than four lines of 14 (56), so the buttons are left out and the
    // edit area gets the full height.
    const platform::FrameLayout cramped = platform::layout_text_frame({400, 80}, 14, 6, 12, buttons);
    EXPECT_TRUE(cramped.buttons.empty());
    EXPECT_EQ(cramped.edit, (platform::Rect{0, 0, 400, 80}));
}
