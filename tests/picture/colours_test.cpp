#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

namespace {

using picturetest::PictureTest;
using testing::ElementsAre;

class ColoursTest : public PictureTest {
protected:
    // The display open and current, with a segment begun so that drawing reaches it.
    void open_display(int colours)
    {
        display.integers[17] = colours;
        start(72);
        ASSERT_EQ(ylda::INIDEV(), 0);
        kiro::BGNPIC(1);
        display.clear();
    }

    // The colour index the device gets for colour c.
    int drawn_index(int c)
    {
        display.clear();
        ylda::SETCOL(c);
        kiro::LINE(0.1F, 0.1F, 0);
        kiro::LINE(0.2F, 0.2F, 1);
        int index = -1;
        for (const std::string& i : display.instructions())
            if (i.starts_with("11.0 "))
                index = std::stoi(i.substr(5));
        return index;
    }

    // The legend of a load display, two rows used, drawn as a plot draws it
    // in the drawing area given (slot 1's box).
    void plot_load_legend(const std::array<float, 4>& area)
    {
        ylda::INILEG(1);
        const std::vector<std::string> names{"No loads", "1 load"};
        const std::vector<int> codes{0, 1};
        ylda::SETLEG(names, codes, 2);
        int colour = 0;
        int second = 0;
        ylda::GCLLEG(0, 0, colour, second);
        ylda::GCLLEG(1, 0, colour, second);
        ylda::SLTSET(area, 1);
        ylda::set_plot_flag(1);
        display.clear();
        ylda::DRWLEG("LC 1", 1);
        ylda::set_plot_flag(0);
    }

    static std::vector<int> table(std::initializer_list<int> colours)
    {
        std::vector<int> out;
        for (int c : colours)
            out.push_back(ylda::colour_index(c));
        return out;
    }
};

TEST_F(ColoursTest, TheTableFollowsTheColourKind)
{
    struct Case {
        int kind;
        std::vector<int> indexes;  // colours 1, 2, 18, 19, 20, 21, 24
    };
    const Case cases[] = {
        // clang-format off
        {1, {-1, -1, -1, 1, -1, 0, -1}},
        {2, {18, 19, 35, 1, 36, 0, 41}},
        {3, {18, 19, 35, 1, 36, 0, 41}},
        {4, {1, 1, 1, 1, 1, 0, 1}},
        {5, {0, 0, 0, 0, 0, 1, 0}},
        {7, {4, 4, 14, 1, 15, 0, -1}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ylda::ICLTAB(0, c.kind);
        EXPECT_EQ(table({1, 2, 18, 19, 20, 21, 24}), c.indexes);
    }
    ylda::ICLTAB(0, 4);
    ylda::ICLTAB(0, 6);  // the dummy: fore- and background exchanged
    EXPECT_EQ(table({19, 21}), (std::vector<int>{0, 1}));
    EXPECT_THROW(ylda::ICLTAB(0, 9), jurvak::ExitRequested);
}

TEST_F(ColoursTest, ADeviceWithAFreeTableAllocatesOnFirstUseUntilItIsFull)
{
    open_display(8);
    ylda::ICLTAB(0, 1);
    // Seven new colours take 2 to 8 in the order of first use.
    const int order[] = {4, 16, 7, 1, 10, 13, 23};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(drawn_index(order[k]), k + 2) << order[k];
    EXPECT_EQ(drawn_index(16), 3);  // allocated: kept
    // Full: a shade of the same hue stands in, else the last index; neither is recorded.
    EXPECT_EQ(drawn_index(5), 2);
    EXPECT_EQ(drawn_index(22), 8);
    EXPECT_EQ(table({5, 22}), (std::vector<int>{-1, -1}));
    EXPECT_EQ(drawn_index(21), 0);
}

TEST_F(ColoursTest, TheLegendShowsTheUsedEntriesInTheirColours)
{
    open_display(16);  // kind 3: colour c draws with index 17 + c
    ylda::INILEG(1);
    const std::vector<std::string> names{"BEAM", "PLATE", "SOLID"};
    const std::vector<int> codes{4, 7, 9};
    ylda::SETLEG(names, codes, 3);
    int colour = 0;
    int second = 0;
    ylda::GCLLEG(9, 0, colour, second);
    EXPECT_EQ(colour, 11);
    ylda::GCLLEG(4, 1, colour, second);
    EXPECT_EQ(colour, 11);  // mode 1 leaves the first output
    EXPECT_EQ(second, 5);

    display.clear();
    ylda::DRWLEG("TYPES", 1);
    std::vector<int> fills;  // the colour index before each filled square
    int index = -1;
    std::vector<std::vector<float>> squares;
    bool in_fill = false;
    for (const std::string& i : display.instructions()) {
        if (i.starts_with("11.0 "))
            index = std::stoi(i.substr(5));
        if (i == "8.11 1") {
            fills.push_back(index);
            in_fill = true;
            squares.emplace_back();
        } else if (i == "8.11 0") {
            in_fill = false;
        } else if (in_fill && i.starts_with("5.")) {
            std::istringstream in(i.substr(4));
            float x = 0, y = 0;
            in >> x >> y;
            squares.back().push_back(x);
            squares.back().push_back(y);
        }
    }
    EXPECT_THAT(fills, ElementsAre(17 + 5, 17 + 11));
    // The rows sit inside the picture area, one above the other, with a size
    // taken from the device although graphic interaction is off.
    ASSERT_EQ(squares.size(), 2U);
    for (const auto& sq : squares) {
        const auto [xmin, xmax] = std::minmax({sq[0], sq[2], sq[4], sq[6]});
        const auto [ymin, ymax] = std::minmax({sq[1], sq[3], sq[5], sq[7]});
        EXPECT_NEAR(xmax - xmin, 1.0F / 35.0F, 1e-5);
        EXPECT_NEAR(ymax - ymin, 1.0F / 35.0F, 1e-5);
        EXPECT_GT(xmin, 0.0F);
        EXPECT_LT(xmax, 1.4F);
    }
    EXPECT_GT(squares[0][1], squares[1][1]);
}

// A legend asked for in the pieces of a split picture is drawn once, after
// them, with the rows every piece coloured; one left by a picture that ended
// early is not drawn on the next.
TEST_F(ColoursTest, ALegendOfAPictureInPiecesIsDrawnOnceWithEveryPiecesRows)
{
    open_display(16);
    auto fills = [this] {
        const std::vector<std::string> drawn = display.instructions();
        return std::count(drawn.begin(), drawn.end(), std::string("8.11 1"));
    };
    auto piece = [](int code) {
        ylda::INILEG(1);
        const std::vector<std::string> names{"No loads", "1 load", "2 loads"};
        const std::vector<int> codes{0, 1, 2};
        ylda::SETLEG(names, codes, 3);
        int colour = 0;
        int second = 0;
        ylda::GCLLEG(code, 0, colour, second);
        ylda::DRWLEG("LC 1", 1);
    };
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    ylda::NXTPCE(0, 1, end);  // split: the first quarter
    piece(0);
    ylda::NXTPCE(0, 0, end);  // the second quarter
    piece(2);
    EXPECT_EQ(fills(), 0);  // nothing drawn inside the pieces
    while (end == 0)
        ylda::NXTPCE(0, 0, end);
    ylda::draw_held_legends();
    EXPECT_EQ(fills(), 2);  // rows "No loads" and "2 loads", once
    display.clear();
    ylda::draw_held_legends();
    EXPECT_EQ(fills(), 0);

    ylda::NXTPCE(1, 0, end);
    ylda::NXTPCE(0, 1, end);
    piece(1);
    ylda::NXTPCE(1, 0, end);  // a new picture begins
    ylda::draw_held_legends();
    EXPECT_EQ(fills(), 0);
}

// On a plot the legend stands inside the drawing area the plot gave slot
// 1, never above the page.
TEST_F(ColoursTest, APlotsLegendStaysInsideItsDrawingArea)
{
    open_display(16);
    const std::array<float, 4> area{0.05F, 0.95F, 0.3F, 0.9F};
    plot_load_legend(area);
    int points = 0;
    for (const kirotest::PenPoint& p : kirotest::pen_points(display.instructions())) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y);
        EXPECT_GT(p.x, area[0]);
        EXPECT_LT(p.x, area[1]);
        EXPECT_GT(p.y, area[2]);
        EXPECT_LT(p.y, area[3]);
        ++points;
    }
    EXPECT_GT(points, 8);
}

// A plot's legend is measured on paper: its rows and its letters have the
// same millimetres on a portrait page, a landscape plotter and the neutral
// plot file, whose picture area is a roll 45 times as long as it is wide.
TEST_F(ColoursTest, APlotsLegendHasTheSameMillimetresOnEveryDevice)
{
    struct Case {
        const char* device;
        std::vector<float> reals;  // picture area width and height, -, metres per window unit
    };
    const Case cases[] = {
        {"portrait page", {1.0F, 1.425F, 1.0F, 0.196F}},
        {"landscape plotter", {1.424F, 1.0F, 1.0F, 0.19125F}},
        {"neutral plot file", {45.0F, 1.0F, 10000.0F, 0.8F}},
    };
    std::vector<float> heights;  // of the title's letters, metres
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        fresh_picture();
        display.reals = c.reals;
        display.install(72);
        open_display(16);
        const float unit = c.reals[3];  // metres
        plot_load_legend({0.05F, 0.05F + 0.18F / unit, 0.3F, 0.3F + 0.18F / unit});

        // The squares are 8 mm; the title's letters stand above the first.
        std::vector<std::vector<float>> squares;  // the corners' y of each
        bool in_fill = false;
        for (const std::string& i : display.instructions()) {
            if (i == "8.11 1")
                squares.emplace_back();
            if (i == "8.11 1" || i == "8.11 0") {
                in_fill = i == "8.11 1";
            } else if (in_fill && i.starts_with("5.")) {
                std::istringstream in(i.substr(4));
                float x = 0, y = 0;
                in >> x >> y;
                squares.back().push_back(y);
            }
        }
        ASSERT_EQ(squares.size(), 2U);
        const auto [low, high] = std::minmax_element(squares[0].begin(), squares[0].end());
        EXPECT_NEAR((*high - *low) * unit, 0.008F, 1.0E-5F);
        const float first_top = *high;
        float text_low = 1.0E9F;
        float text_high = -1.0E9F;
        for (const kirotest::PenPoint& p : kirotest::pen_points(display.instructions())) {
            if (p.line && p.y > first_top + 1.0E-6F) {
                text_low = std::min(text_low, p.y);
                text_high = std::max(text_high, p.y);
            }
        }
        ASSERT_LT(text_low, text_high) << "no title drawn";
        heights.push_back((text_high - text_low) * unit);
    }
    // Letters about 3 mm high (a 6 mm cell), alike on every device.
    ASSERT_EQ(heights.size(), 3U);
    for (const float h : heights) {
        EXPECT_NEAR(h, heights[0], 1.0E-5F);
        EXPECT_GT(h, 0.0025F);
    }
}

// A table of one pen (a plot in grey) draws every colour black, but the
// legend's classes, their squares and what is coloured by them, take greys
// of their own; a colour table keeps the legend's colours.
TEST_F(ColoursTest, AGreyTableGivesTheLegendsClassesGreysOfTheirOwn)
{
    struct Case {
        int kind;
        bool greys;
    };
    for (const Case c : {Case{4, true}, Case{3, false}}) {
        SCOPED_TRACE(c.kind);
        ylda::ICLTAB(0, c.kind);
        ylda::INILEG(1);
        std::vector<int> indexes;
        for (int code = 0; code < 15; ++code) {
            int colour = 0;
            int second = 0;
            ylda::GCLLEG(code, 0, colour, second);
            EXPECT_EQ(colour, second);
            indexes.push_back(ylda::colour_index(second));
        }
        std::vector<int> distinct = indexes;
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 15) << "classes drawn alike";
        EXPECT_EQ(indexes[0], c.greys ? 18 : 17 + 5);
        if (c.greys) {
            EXPECT_EQ(table({1, 5, 18, 19, 24}), (std::vector<int>{1, 1, 1, 1, 1})) << "the structure's colours";
        }
    }
}

TEST_F(ColoursTest, NewCodesJoinTheLegendWithAColourUpToItsSize)
{
    ylda::INILEG(1);
    std::vector<int> colours;
    for (int code = 100; code < 133; ++code) {
        int colour = -1;
        int second = -1;
        ylda::GCLLEG(code, 0, colour, second);
        colours.push_back(colour);
    }
    // Positions 1-15 have their own defaults; 16-31 repeat them; 32 is the
    // foreground; a 33rd code is not added.
    EXPECT_EQ(colours[0], 5);
    EXPECT_EQ(colours[14], 3);
    EXPECT_EQ(colours[15], 5);
    EXPECT_EQ(colours[29], 3);
    EXPECT_EQ(colours[30], 5);
    EXPECT_EQ(colours[31], 19);
    EXPECT_EQ(colours[32], -1);
    for (int c : std::vector<int>(colours.begin(), colours.begin() + 32))
        EXPECT_TRUE(c >= 1 && c <= ylda::kColours) << c;

    ylda::INILEG(0);  // off: nothing is added or answered
    int colour = -1;
    int second = -1;
    ylda::GCLLEG(100, 0, colour, second);
    EXPECT_EQ(colour, -1);
}

TEST_F(ColoursTest, AnAtSignInAUsersTextIsACharacter)
{
    open_display(16);
    const std::string end{static_cast<char>(ylda::kEscape), '.'};
    float whole = 0.0F;
    float first = 0.0F;
    int lines = 0;
    kiro::DATCXC(ylda::user_text("Plate @. support") + end, whole, lines);
    kiro::DATCXC(ylda::user_text("Plate ") + end, first, lines);
    EXPECT_GT(whole, 2.0F * first);
    EXPECT_EQ(ylda::user_text(std::string("a") + static_cast<char>(ylda::kEscape) + "N"), "a N");
}

}  // namespace
