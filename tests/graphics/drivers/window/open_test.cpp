// Opening the device: the window system it needs, the answers to the
// kernel, window 1, the description and the colour table.

#include "tests/graphics/drivers/window/fixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using wintest::WindowDriverTest;

// The shell is installed before the open because the open itself finds that there is no window
// system: it answers 233 and makes no widget. The later begin, move, draw and end run against a
// device that never opened, and the empty polyline log shows that they are dropped rather than
// drawn.
TEST_F(WindowDriverTest, WithoutAWindowSystemTheOpenFailsWithError23)
{
    platform::install_shell(std::make_unique<platform::RecordingShell>());  // no window system
    EXPECT_EQ(code.open(wintest::kCode), 233);
    EXPECT_EQ(kirowin::window_widget(1), nullptr);
    // Nothing is drawn and nothing breaks afterwards.
    begin();
    move(0.1f, 0.1f);
    draw(0.9f, 0.9f);
    end();
    EXPECT_TRUE(calls("polyline").empty());
}

TEST_F(WindowDriverTest, TheOpenAnswersAndMakesWindowOneWithItsDefaults)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    options({});
    ASSERT_EQ(code.open(wintest::kCode), 0);
    code.control(16, '@', {0, 0, wintest::kCode * 256 + 2});
    EXPECT_EQ(block.param(4), 4);
    EXPECT_EQ(block.param(5), 417);
    EXPECT_EQ(block.param(6), 35);

    QWidget* widget = kirowin::window_widget(1);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isWindow());
    EXPECT_EQ(widget->windowTitle().toStdString(), "KIRO-F 01");
    EXPECT_EQ(kirowin::current_window(), 1);
    // A top-level window without edges: 40 % to 120 % of the screen's smaller
    // side across, 0 to 60 % up, from the screen's bottom.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The percentages are taken of the highest pixel number, not of the pixel count, and each one
    // is cut to a whole pixel on its own. On an 800 x 600 screen side is 599, the left edge 239,
    // the right edge 718, so the width is 479 and the height 359.
    const int side = std::min(screen.width(), screen.height()) - 1;
    EXPECT_EQ(widget->width(), 120 * side / 100 - 40 * side / 100);
    EXPECT_EQ(widget->height(), 60 * side / 100);
    EXPECT_EQ(widget->geometry().x(), 40 * side / 100);
    // Qt counts y downward from the top, so the upper edge is the last row less the height: 600 -
    // 1 - 359 = 240 in the same example.
    EXPECT_EQ(widget->geometry().y(), screen.height() - 1 - 60 * side / 100);
}

TEST_F(WindowDriverTest, TheDescriptionAnswersTheWindowsUnitAndTheFixedValues)
{
    ASSERT_EQ(open_small(), 0);
    // The four words ask for 27 integers from position 1 and 6 reals from position 81, so all
    // positions checked below lie in the two ranges asked for.
    code.control(4, 'A', {27, 1, 6, 81});
    const kiro::DriverBlock& block = kiro::DRVBLK();
    const std::vector<std::pair<int, int>> integers = {{2, 1},  {13, 33},   {16, 2},  {17, 0},  {18, 255},
                                                       {19, 2}, {24, 4095}, {26, 30}, {27, 235}};
    for (const auto& [position, value] : integers)
        EXPECT_EQ(block.int_word(position), value) << "integer " << position;
    EXPECT_FLOAT_EQ(block.real_word(81), 2.0f);  // largest x 200 / unit 100
    EXPECT_FLOAT_EQ(block.real_word(82), 1.0f);
    EXPECT_FLOAT_EQ(block.real_word(83), 10000.0f);
    EXPECT_GT(block.real_word(84), 0.0f);
    EXPECT_FLOAT_EQ(block.real_word(85), 1.0f / 100.1f);
    EXPECT_FLOAT_EQ(block.real_word(86), 0.1f);
}

TEST_F(WindowDriverTest, TheColourSchemeChoosesTheBackgroundAndTheDefaultColoursAreSet)
{
    struct Case {
        int scheme;
        QColor background;
        QColor foreground;
    };
    for (const Case& c :
         {Case{0, kBlack, kWhite}, Case{1, kWhite, kBlack}, Case{2, kWhite, kBlack}, Case{3, kBlack, kWhite}}) {
        // Every scheme starts from a reset driver, so a window or colour left by the scheme before
        // cannot satisfy the checks. The call log is attached again after each reset.
        kirowin::reset_for_tests();
        kirowin::set_call_log(&log);
        ASSERT_EQ(open_small(c.scheme), 0);
        // Read before anything is drawn, so this is the colour the open itself gave the window.
        EXPECT_EQ(pixel(5, 5), c.background) << "scheme " << c.scheme;
        begin();
        // Of these indices only 1 changes with the scheme; the others keep one colour in all four,
        // including the negative index -3.
        const std::vector<std::pair<int, QColor>> colours = {{1, c.foreground}, {2, kRed},
                                                             {4, kBlue},        {9, QColor(35, 107, 142)},
                                                             {19, kWhite},      {-3, QColor(192, 192, 192)}};
        for (std::size_t k = 0; k < colours.size(); ++k) {
            // One line for each colour, 10 pixels apart: k = 3 gives y = 0.4, which is row 40 at
            // unit 100. Column 50 lies between the ends at 10 and 90.
            const float y = 0.1f + 0.1f * static_cast<float>(k);
            colour(colours[k].first);
            move(0.1f, y);
            draw(0.9f, y);
        }
        end();
        for (std::size_t k = 0; k < colours.size(); ++k)
            EXPECT_EQ(pixel(50, 10 + 10 * static_cast<int>(k)), colours[k].second)
                << "scheme " << c.scheme << " colour " << colours[k].first;
    }
}

TEST_F(WindowDriverTest, ColourDefinitionsReplaceEntriesUpToTheHighestIndex)
{
    ASSERT_EQ(open_small(), 0);
    begin();
    // The first word is the starting index and the rest are triples of red, green and blue, so 30
    // becomes (10, 20, 30) and 31 becomes (40, 50, 60).
    code.ints(11, 1, {30, 10, 20, 30, 40, 50, 60});
    colour(31);
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    colour(300);  // above the highest index: the foreground
    move(0.1f, 0.3f);
    draw(0.9f, 0.3f);
    end();
    EXPECT_EQ(pixel(50, 50), QColor(40, 50, 60));
    EXPECT_EQ(pixel(50, 30), kWhite);
}

TEST_F(WindowDriverTest, ReopeningTheDeviceStartsAfreshWithOneWindow)
{
    ASSERT_EQ(open_small(), 0);
    options({0, 0, 0, 201, 0, 101, 1});
    ASSERT_EQ(window_op(0, 2, {1, 0}), 0);
    ASSERT_NE(kirowin::window_widget(2), nullptr);
    // The second open comes without a close in between. It must drop window 2 by itself and still
    // leave a window 1.
    ASSERT_EQ(open_small(), 0);
    EXPECT_EQ(kirowin::window_widget(2), nullptr);
    EXPECT_NE(kirowin::window_widget(1), nullptr);
}

}  // namespace
