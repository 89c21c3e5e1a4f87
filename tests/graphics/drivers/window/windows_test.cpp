// Device windows: numbers and their errors, opening with options, release
// with its children, clearing, show, move, resize, reparent and cursors.

#include "tests/graphics/drivers/window/fixture.h"

namespace {

// Drives the device windows through numbered operations and checks the status, the window table,
// the Qt widgets and the logged drawing calls. Opening a window takes its place and title from
// options set beforehand and makes it the current one, which begin() then picks for drawing.
// Reading the status also resets it, so each check starts from zero. Most tests start with window
// 1 open; a second fixture leaves that to the test and covers the hooks to application windows and
// to the input side.
class WindowsTest : public wintest::WindowDriverTest {
protected:
    void SetUp() override
    {
        WindowDriverTest::SetUp();
        ASSERT_EQ(open_small(), 0);
    }

    // A window of 101 x 51 pixels at (10, 10) from its parent's top left.
    int open_window(int n, int kind, int parent, std::vector<std::string> texts = {})
    {
        // The third to sixth words are left, right, bottom and top: 111 - 10 = 101 pixels wide and
        // 51 - 0 = 51 high.
        options({0, 0, 10, 111, 0, 51, 1}, std::move(texts));
        return window_op(0, n, {kind, parent});
    }
};

TEST_F(WindowsTest, BadNumbersAndMissingWindowsAreStatusesAndChangeNothing)
{
    struct Case {
        const char* what;
        int op;
        int n;
        std::vector<std::int32_t> operands;
        int status;
    };
    // Numbers outside 1 to 30 give 1051, but a parent out of range gives 1071, the same as a
    // closed one. The cases run on one window table, so each refused operation must leave it as it
    // was for the next.
    const std::vector<Case> cases = {
        {"number 31", 3, 31, {}, 1051},
        {"number 0", 3, 0, {}, 1051},
        {"open an open window", 0, 1, {1, 0}, 1011},
        {"child of a closed window", 0, 5, {2, 9}, 1071},
        {"child of window 31", 0, 5, {2, 31}, 1071},
        {"clear a closed window", 2, 4, {}, 1001},
        {"release window 1", 1, 1, {}, 1021},
        {"reparent a top-level window", 9, 1, {2, 0}, 1041},
        {"a kind that does not exist", 0, 6, {7, 0}, 1001},
    };
    for (const Case& c : cases) {
        window_op(c.op, c.n, c.operands);
        EXPECT_EQ(status(), c.status) << c.what;
        EXPECT_EQ(status(), 0) << c.what << ": the status is read once";
    }
    // 5 and 6 are the numbers named in the refused opens; window 1 has to outlive its refused
    // release.
    EXPECT_EQ(kirowin::window_widget(5), nullptr);
    EXPECT_EQ(kirowin::window_widget(6), nullptr);
    EXPECT_NE(kirowin::window_widget(1), nullptr);
}

TEST_F(WindowsTest, AllThirtyWindowsCanBeOpenedAndAnEmptyTitleGetsTheNumber)
{
    for (int n = 2; n <= 30; ++n)
        ASSERT_EQ(open_window(n, 1, 0), 0);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(kirowin::window_widget(7)->windowTitle().toStdString(), "KIRO-F 07");
    EXPECT_EQ(kirowin::window_widget(30)->windowTitle().toStdString(), "KIRO-F 30");
    EXPECT_EQ(kirowin::current_window(), 30);

    // Frees the numbers, since opening window 2 while it is open would give 1011. Window 1 goes
    // too and is opened again.
    kirowin::reset_for_tests();
    ASSERT_EQ(open_small(), 0);
    open_window(2, 1, 0, {"Side view"});
    EXPECT_EQ(kirowin::window_widget(2)->windowTitle().toStdString(), "Side view");
    EXPECT_EQ(kirowin::window_widget(2)->size(), QSize(101, 51));
}

TEST_F(WindowsTest, AChildSitsInItsParentAndDrawsInItsOwnUnit)
{
    ASSERT_EQ(open_window(2, 2, 1), 0);
    QWidget* child = kirowin::window_widget(2);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentWidget(), kirowin::window_widget(1));
    // Heights count up from the parent's last row, 100, so a top edge at 51 lands on row 49.
    EXPECT_EQ(child->geometry(), QRect(10, 100 - 51, 101, 51));
    begin();  // window 2 is current
    move(0.0f, 0.5f);
    draw(1.0f, 0.5f);
    end();
    // The unit is the child's smaller side less one, 50 pixels, so x 1.0 becomes 50 and y 0.5
    // becomes 25. In window 1 the unit would be 100.
    EXPECT_EQ(calls("polyline").back(), "polyline 1 1 0: 0,25 50,25");
    EXPECT_EQ(pixel(20, 25, 2), kWhite);
    EXPECT_EQ(pixel(20, 25, 1), kBlack);
}

TEST_F(WindowsTest, ReleasingAWindowReleasesItsChildrenAndFallsBackToWindowOne)
{
    ASSERT_EQ(open_window(2, 1, 0), 0);
    ASSERT_EQ(open_window(3, 2, 2), 0);
    ASSERT_EQ(open_window(4, 2, 3), 0);
    // Window 3 hangs on 2 and 4 on 3, while 5 hangs on window 1 and so must survive the release of
    // 2.
    ASSERT_EQ(open_window(5, 2, 1), 0);
    // Makes the grandchild current, so that releasing window 2 also takes away the current window.
    window_op(3, 4);
    EXPECT_EQ(kirowin::current_window(), 4);
    window_op(1, 2);
    EXPECT_EQ(status(), 0);
    const kiro::DriverBlock& block = kiro::DRVBLK();
    // The block lists the children released along with window 2, ended by a zero.
    EXPECT_EQ(block.int_word(2), 3);
    EXPECT_EQ(block.int_word(3), 4);
    EXPECT_EQ(block.int_word(4), 0);
    for (const int n : {2, 3, 4})
        EXPECT_EQ(kirowin::window_kind(n), 0) << n;
    EXPECT_EQ(kirowin::window_kind(5), 2);
    EXPECT_EQ(kirowin::current_window(), 1);
    // A released number can be opened again.
    EXPECT_EQ(open_window(3, 1, 0), 0);
    EXPECT_EQ(status(), 0);
}

TEST_F(WindowsTest, TwoClearsWithoutDrawingClearOnce)
{
    begin();
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    end();
    ASSERT_EQ(pixel(50, 50), kWhite);
    log.clear();
    // Two clear requests by different routes with nothing drawn between them; only one may reach
    // the device.
    code.sub(8, 4, 0);
    window_op(2, 1);
    code.value(13, 0);
    EXPECT_EQ(calls("clear"), std::vector<std::string>{"clear 1"});
    EXPECT_EQ(pixel(50, 50), kBlack);
    // begin() alone is enough for the next clear to count again; no line is drawn before it.
    begin();  // drawing again
    code.sub(8, 4, 0);
    EXPECT_EQ(calls("clear").size(), 2u);
}

TEST_F(WindowsTest, MoveAndResizeInPercentOrPixelsAndFromAnyCorner)
{
    ASSERT_EQ(open_window(2, 2, 1), 0);  // parent 201 x 101: smaller side 100
    QWidget* child = kirowin::window_widget(2);
    // One percent is one pixel here, because percentages are taken of the parent's smaller side of
    // 100.
    window_op(8, 2, {40, 20, 0});  // percent
    EXPECT_EQ(child->size(), QSize(40, 20));
    window_op(8, 2, {60, 30, 1});  // pixels
    EXPECT_EQ(child->size(), QSize(60, 30));
    // The operands are x, y, the unit (0 percent, 1 pixels) and the corner that the distances are
    // measured from.
    window_op(7, 2, {5, 6, 1, 4});  // top left, pixels
    EXPECT_EQ(child->pos(), QPoint(5, 6));
    window_op(7, 2, {5, 6, 1, 1});  // y from the parent's bottom
    // 100 is the parent's last row and 29 the child's height less one: the child's top is at 65
    // and its last row at 94, 6 above the parent's.
    EXPECT_EQ(child->pos(), QPoint(5, 100 - 6 - 29));
    window_op(7, 2, {5, 6, 1, 2});  // and x from its right
    EXPECT_EQ(child->pos(), QPoint(200 - 5 - 59, 100 - 6 - 29));
    window_op(7, 2, {10, 10, 0, 4});  // percent
    EXPECT_EQ(child->pos(), QPoint(10, 10));
    EXPECT_EQ(status(), 0);

    // The picture follows the new size.
    window_op(8, 2, {80, 40, 1});
    window_op(3, 2);
    begin();
    move(0.0f, 0.0f);
    draw(2.0f, 0.0f);
    end();
    // The smaller side is now 40, so the unit is 39 pixels and x 2.0 becomes 78.
    EXPECT_EQ(calls("polyline").back(), "polyline 1 1 0: 0,0 78,0");
    EXPECT_EQ(pixel(70, 0, 2), kWhite);
}

TEST_F(WindowsTest, AnAdoptedOutsideWindowIsDrawnIntoButNotMoved)
{
    QWidget outside;
    outside.resize(120, 80);
    kirowin::set_outside_windows([&](int handle) { return handle == 77 ? &outside : nullptr; });
    options({0, 2});
    // For kind 4 the second operand is not a parent but the handle that the lookup above turns
    // into a widget.
    ASSERT_EQ(window_op(0, 3, {4, 77}), 0);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(kirowin::window_widget(3), &outside);
    EXPECT_EQ(pixel(5, 5, 3), kRed) << "the background option";
    window_op(7, 3, {1, 1, 1, 4});
    EXPECT_EQ(status(), 1061);
    window_op(8, 3, {1, 1, 1});
    EXPECT_EQ(status(), 1061);
    window_op(0, 4, {4, 78});
    EXPECT_EQ(status(), 1001) << "an outside window nobody knows";
    // Release may only forget the widget: it is a local of this test and is destroyed by its own
    // scope.
    window_op(1, 3);
    EXPECT_EQ(kirowin::window_kind(3), 0);
    // The lookup refers to the local widget, so it must not stay installed after the test.
    kirowin::set_outside_windows({});
}

TEST_F(WindowsTest, ReparentingChangesOnlyTheTable)
{
    ASSERT_EQ(open_window(2, 2, 1), 0);
    // Window 5 is not open, so it cannot become a parent and window 2 stays under window 1.
    window_op(9, 2, {5, 0});
    EXPECT_EQ(status(), 1031);
    ASSERT_EQ(open_window(3, 1, 0), 0);
    window_op(9, 2, {3, 0});
    EXPECT_EQ(status(), 0);
    // Released with its new parent: the table says so.
    window_op(1, 3);
    // Under its old parent, window 1, it would still be open.
    EXPECT_EQ(kirowin::window_kind(2), 0);
}

TEST_F(WindowsTest, ShowHideAndTheCursorShapes)
{
    ASSERT_EQ(open_window(2, 2, 1), 0);
    QWidget* child = kirowin::window_widget(2);
    window_op(4, 2, {0});
    // isHidden() tells the child's own state, whereas isVisible() would also depend on its parent
    // being shown.
    EXPECT_TRUE(child->isHidden());
    window_op(4, 2, {1});
    EXPECT_FALSE(child->isHidden());

    kirowin::SetWindowCursor(2, 8);
    EXPECT_EQ(child->cursor().shape(), Qt::IBeamCursor);
    kirowin::SetWindowCursor(2, -1);  // not the arrow: the arrow
    EXPECT_EQ(child->cursor().shape(), Qt::ArrowCursor);
    log.clear();
    kirowin::SetWindowCursor(2, -1);  // the arrow: unset
    EXPECT_EQ(calls("cursor"), std::vector<std::string>{"cursor 2 unset"});
    // A shape of 17 and a window number of 31 are both ignored, so the log still holds only the
    // unset.
    kirowin::SetWindowCursor(2, 17);
    kirowin::SetWindowCursor(31, 1);
    EXPECT_EQ(calls("cursor").size(), 1u);
}

}  // namespace

namespace {

// Opens no window in SetUp, because the first test must set its options before window 1 is opened.
class WindowSeamsTest : public wintest::WindowDriverTest {};

TEST_F(WindowSeamsTest, WindowOneIsAChildOfTheApplicationWindowWhenAsked)
{
    QWidget main_window;
    main_window.resize(300, 200);
    kirowin::set_outside_windows([&](int handle) { return handle == 41 ? &main_window : nullptr; });
    std::vector<int> ints(16, 0);
    ints[13] = 41;  // the application window's handle
    ints[15] = 1;   // window 1 as its child
    options(ints);
    ASSERT_EQ(code.open(wintest::kCode), 0);
    EXPECT_EQ(kirowin::window_kind(1), 3);
    ASSERT_NE(kirowin::window_widget(1), nullptr);
    EXPECT_EQ(kirowin::window_widget(1)->parentWidget(), &main_window);
    // The child placement in the application window: 20 % to 80 % across,
    // 25 % to 75 % up, of its smaller side (199).
    EXPECT_EQ(kirowin::window_widget(1)->geometry(), QRect(39, 199 - 149, 159 - 39, 149 - 49));

    // An application window nobody knows: window 1 is made top-level.
    kirowin::set_outside_windows({});
    ASSERT_EQ(code.open(wintest::kCode), 0);
    ASSERT_NE(kirowin::window_widget(1), nullptr);
    EXPECT_TRUE(kirowin::window_widget(1)->isWindow());
}

TEST_F(WindowSeamsTest, InputControlsGoToTheInputSide)
{
    ASSERT_EQ(open_small(), 0);
    kiro::DriverBlock& block = kiro::DRVBLK();
    kirowin::set_input_side(nullptr);
    block.set_int(1, 513);  // the locator 201
    code.control(5, 'F', {0, 1, 7});
    EXPECT_EQ(block.param(3), 0) << "no input side: not served";

    // Control letters and released window numbers go into one string, so the final check also
    // covers their order. Setting parameter 3 to 1 marks the request as served.
    struct Recorder : kirowin::InputSide {
        std::string seen;
        void control(kiro::DriverBlock& b) override
        {
            seen += b.letter();
            b.set_param(3, 1);
        }
        void released(int window) override { seen += std::to_string(window); }
    } input;
    kirowin::set_input_side(&input);
    code.control(5, 'F');
    EXPECT_EQ(block.param(3), 1);
    code.control(5, 'H');
    code.control(5, 'I');
    options({0, 0, 0, 201, 0, 101, 1});
    window_op(0, 2, {1, 0});
    window_op(0, 3, {2, 2});
    window_op(1, 2);
    // The release of window 2 is reported for the window itself and then for its child 3.
    EXPECT_EQ(input.seen, "FHI23");
    // The recorder is a local registered by address, so it must be taken out before the test ends.
    kirowin::set_input_side(nullptr);
}

TEST_F(WindowSeamsTest, DrawingAfterTheDrawingWindowWasReleasedGoesNowhere)
{
    ASSERT_EQ(open_small(), 0);
    options({0, 0, 0, 201, 0, 101, 1});
    window_op(0, 2, {1, 0});
    begin();  // window 2
    // Window 1 becomes current here, but the drawing already begun is not redirected to it; that
    // takes another begin().
    window_op(1, 2);
    move(0.1f, 0.1f);
    draw(0.9f, 0.9f);
    flush();
    EXPECT_EQ(calls("polyline").size(), 1u) << "noted, drawn on no window";
    begin();  // window 1 again
    move(0.1f, 0.1f);
    draw(0.9f, 0.9f);
    flush();
    // The diagonal passes through (0.5, 0.5), which is pixel (50, 50) at 100 pixels to the unit.
    EXPECT_EQ(pixel(50, 50), kWhite);
}

}  // namespace
