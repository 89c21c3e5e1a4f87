// The input tools behind the kernel's input routines, with the scripted
// event source: locators with their echoes and options, the hit tool and a
// real hit search, the input window list, sampling, the window tools, and
// the abort key during a wait.

#include "tests/graphics/drivers/window/fixture.h"
#include "tests/graphics/drivers/window/scripted.h"
#include "tests/graphics/kernel/fixture.h"

#include <gmock/gmock.h>

#include <array>
#include <vector>

namespace {

using namespace wintest;
using testing::ElementsAre;

// Collects what one wait leaves behind. In these tests fired is 1 for an event, 0 when nothing
// came and -1 when no tool in the request can serve. The arrays start at zero, so values not
// filled in compare as zero.
struct Event {
    int fired = 0;  // INWAIT's answer
    std::array<int, 4> ints{};
    std::array<float, 4> reals{};
    int window = 0;  // READWI
};

// Drives the kernel's input routines down to the real driver, with scripted events in place of a
// display. A test sets tool options, queues batches of events, then waits, reads or samples; it
// checks the values returned, the errors collected by the kernel fixture and the driver's call
// log.
class ToolsTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        wintest::application();
        kirowin::reset_for_tests();
        platform::install_shell(std::make_unique<WindowedShell>());
        kiro::set_driver(kCode, kirowin::DRV072);
        // Window 1: 201 x 101 pixels, unit 100: pixel (x, y) is (x / 100, (100 - y) / 100).
        std::vector<int> ints = {0, 0, 0, 201, 0, 101, 1};
        // The count passed to DEVOPT is 20, so the short list is filled with zeros to that length.
        // The options must be given before NITDEV, whose open uses them.
        ints.resize(20, 0);
        kiro::DEVOPT(ints, 20, {}, 0, {}, 0);
        kiro::NITDEV(kCode);
        ASSERT_EQ(kiro::current_device_code(), kCode);
        // Script and log are attached only after the open, so the calls made while opening are not
        // in the log.
        kirowin::set_event_source(&script);
        kirowin::set_call_log(&calls);
    }
    void TearDown() override
    {
        // The driver holds a pointer to a member of this fixture, so it is taken away before the
        // fixture goes.
        kirowin::set_event_source(nullptr);
        kirowin::reset_for_tests();
        platform::reset_shell_for_tests();
        KernelTest::TearDown();
    }

    // Takes the counts from the lists themselves, so the numbers given to the kernel match the
    // data.
    static void option(int tool, std::vector<int> ints, std::vector<float> reals = {})
    {
        kiro::WRITOL(tool, ints, static_cast<int>(ints.size()), reals, static_cast<int>(reals.size()));
    }

    static Event wait(int tool)
    {
        Event e;
        // The tool list ends with -1. The window is read after the wait in every case, also when
        // nothing fired.
        const int tools[] = {tool, -1};
        e.fired = kiro::INWAIT(-1.0f, tools, e.ints, 4, e.reals, 4);
        kiro::READWI(e.window);
        return e;
    }

    // A second window, 101 x 51 pixels (unit 50), at the right.
    static void open_second()
    {
        // The edges 250 to 351 and 0 to 51 give the size, and the unit is 50: pixel (50, 0) of
        // this window is (1, 1). Window 1 is selected again at the end, so the tests go on from
        // there.
        std::vector<int> ints = {0, 0, 250, 351, 0, 51, 1};
        ints.resize(20, 0);
        kiro::DEVOPT(ints, 20, {}, 0, {}, 0);
        ASSERT_EQ(kiro::NITDWI(2, 1, 0), 0);
        kiro::SELDWI(1);
    }

    // Releases device window n, as the picture module's window release does.
    static void release_window(int n)
    {
        // The instruction is written straight into the driver's block and sent as a buffer of one
        // word, without a kernel call in between.
        kiro::DriverBlock& block = kiro::DRVBLK();
        block.words[0] = kiro::instruction(2, 1, static_cast<std::uint32_t>(n));
        block.word_count = 1;
        kirowin::DRV072(kiro::DRVBUF);
    }

    // Each pump or wait takes one batch from the front. Events that must be met by separate waits
    // of the driver therefore need separate batches.
    ScriptedEvents script;
    std::vector<std::string> calls;
};

TEST_F(ToolsTest, LocatorEventsAsTheKernelReadsThem)
{
    // Blanks in the three upper bytes leave the lowest free for the value: 'A' gives 0x20202041,
    // button 2 gives 0x20202002.
    constexpr std::int32_t kBlanks = 0x20202000;
    struct Case {
        const char* what;
        int tool;
        std::vector<std::vector<int>> options;  // each a list of option words for the tool
        std::vector<float> position;            // reals of the last option
        std::vector<kirowin::WindowEvent> events;
        // In these cases the first word is the button or key, the second the kind of event (1
        // button, 2 character, 3 function key, 5 move), the third the modifiers, and the fourth is
        // 1 for a reported press.
        std::array<int, 4> ints;
        // The first pair is where the event happened, the second the anchor of a rubber band. A
        // release at pixel (120, 80) gives (1.2, 0.2), and a press at (20, 30) gives the anchor
        // (0.2, 0.7). With option 17 the anchor is the position set by the option instead. Without
        // a band both pairs are equal.
        std::array<float, 4> reals;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a click ends on the release", 211, {{5}}, {}, {press(1, 10, 20), release(1, 50, 60)},
         {1, 1, 0, 0}, {0.5f, 0.4f, 0.5f, 0.4f}},
        {"the character A", 211, {{5}}, {}, {key(1, Qt::Key_A, "A", 1)}, {'A', 2, 1, 0}, {}},
        {"the character A for tool 201: A and three blanks", 201, {{5}}, {}, {key(1, Qt::Key_A, "A")},
         {'A' + kBlanks, 2, 0, 0}, {}},
        {"the right button for tool 201", 201, {{5}}, {}, {press(1, 0, 100, 2), release(1, 0, 100, 2)},
         {2 + kBlanks, 1, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"rubber rectangle: the anchor is the press", 211, {{8}}, {},
         {press(1, 20, 30), mouse_move(1, 90, 70, 1), release(1, 120, 80)}, {1, 1, 0, 0},
         {1.2f, 0.2f, 0.2f, 0.7f}},
        {"rubber line from the locator's position", 211, {{17}}, {0.25f, 0.75f},
         {press(1, 20, 30), release(1, 120, 80)}, {1, 1, 0, 0}, {1.2f, 0.2f, 0.25f, 0.75f}},
        {"the rubber band ignores keys until the release", 211, {{8}}, {},
         {press(1, 20, 30), key(1, Qt::Key_X, "x"), release(1, 40, 30)}, {1, 1, 0, 0},
         {0.4f, 0.7f, 0.2f, 0.7f}},
        {"moves reported", 211, {{5}, {31, 1}}, {}, {mouse_move(1, 100, 50)}, {0, 5, 0, 0},
         {1.0f, 0.5f, 1.0f, 0.5f}},
        {"moves not reported", 211, {{31, 1}, {31, 0}, {5}}, {}, {mouse_move(1, 100, 50), key(1, Qt::Key_Q, "q")},
         {'q', 2, 0, 0}, {1.0f, 0.5f, 1.0f, 0.5f}},
        {"presses reported", 211, {{5}, {11, 1}}, {}, {press(1, 100, 0)}, {1, 1, 0, 1}, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"presses not reported", 211, {{11, 1}, {11, 0}, {5}}, {}, {press(1, 100, 0), release(1, 0, 0)},
         {1, 1, 0, 0}, {0.0f, 1.0f, 0.0f, 1.0f}},
        {"a function key", 211, {{5}}, {}, {key(1, Qt::Key_F3)}, {3, 3, 0, 0}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The position goes only with the last option; those before it are sent without reals.
        for (std::size_t k = 0; k < c.options.size(); ++k)
            option(c.tool, c.options[k], k + 1 == c.options.size() ? c.position : std::vector<float>{});
        script.add(c.events);
        const Event e = wait(c.tool);
        EXPECT_EQ(e.fired, 1);
        EXPECT_EQ(e.ints, c.ints);
        // Reals that are all zero mark a case whose position is not compared, such as the keys.
        if (c.reals != std::array<float, 4>{}) {
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(e.reals[k], c.reals[k], 1e-6) << k;
        }
        EXPECT_EQ(e.window, 1);
        // The driver and its options live on through the loop, so the reports of moves and presses
        // are switched off and option 5 is set again before the next case. The script is empty by
        // now, so the pump that follows brings no new events.
        option(211, {31, 0});
        option(211, {11, 0});
        option(211, {5});
        int x = 0, y = 0, w = 0, held = 0;
        kirowin::PumpMessages(x, y, w, 1, held);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsTest, TheEventWindowIsTheListedWindowOrTheWindowOfAWindowEvent)
{
    open_second();
    kiro::INPDWI(0, 1);  // every open window
    // Both events arrive in one batch, yet each wait returns one of them: the second wait finds
    // the release still kept from the first.
    script.add({key(1, Qt::Key_A, "a"), release(2, 50, 0)});
    EXPECT_EQ(wait(211).window, 1);
    Event e = wait(211);
    EXPECT_EQ(e.window, 2);
    EXPECT_FLOAT_EQ(e.reals[0], 1.0f) << "in the units of window 2";
    EXPECT_FLOAT_EQ(e.reals[1], 1.0f);

    // Takes window 1 off the list, which leaves window 2. The key typed in window 1 is then passed
    // over, and the wait returns the one from window 2.
    kiro::INPDWI(1, 0);  // window 2 alone
    script.add({key(1, Qt::Key_A, "a"), key(2, Qt::Key_B, "b")});
    EXPECT_EQ(wait(211).ints[0], 'b') << "window 1 no longer listened to";

    option(911, {1});
    // Window 1 is not on the list at this point, but its close event is still reported.
    script.add({event(Type::close, 1)});
    e = wait(211);
    EXPECT_EQ(e.ints, (std::array<int, 4>{1, 13, 0, 0}));
    EXPECT_EQ(e.window, 1) << "a window event names its window";
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsTest, AnEmptyInputWindowListAnswersNothingAtOnce)
{
    // An empty list must be told apart from a wrong request: the wait answers 0 without an error
    // and without asking the event source, so the scripted key stays queued.
    kiro::INPDWI(0, 0);
    script.add({key(1, Qt::Key_A, "a")});
    EXPECT_EQ(wait(211).fired, 0) << "nothing came";
    EXPECT_EQ(wait(3).fired, 0);
    EXPECT_TRUE(errors.empty()) << "no tool-not-active error";
    EXPECT_EQ(script.batches.size(), 1u) << "nothing was waited for";

    // A listed window that is released leaves the list.
    open_second();
    kiro::INPDWI(2, 1);
    // Window 2 was the only one listed, so its release empties the list again and the next wait
    // returns at once.
    release_window(2);
    EXPECT_EQ(wait(211).fired, 0);
    kiro::INPDWI(1, 1);
    // This is the key queued at the start of the test. It is delivered only now, when a window is
    // listed again.
    EXPECT_EQ(wait(211).ints[0], 'a');

    // Tools a request does not serve: the kernel's no tool active.
    lower_to = 1;
    // Here the tool is at fault and not the window list, so the answer is -1 and error 403 instead
    // of a quiet 0.
    EXPECT_EQ(wait(401).fired, -1);
    EXPECT_THAT(codes(), ElementsAre(403));
}

TEST_F(ToolsTest, TheHitToolsDataAndOptions)
{
    // 3 mm in window units: the screen's millimetres per pixel times the unit.
    script.add({press(1, 50, 0), release(1, 50, 10)});
    Event e = wait(3);
    ASSERT_EQ(e.fired, 1);
    // Four times -1 tells the kernel to do the search with the position and the two apertures in
    // the reals. The release at pixel (50, 10) gives (0.5, 0.9).
    EXPECT_EQ(e.ints, (std::array<int, 4>{-1, -1, -1, -1})) << "the kernel searches itself";
    EXPECT_EQ(e.window, 1);
    EXPECT_FLOAT_EQ(e.reals[0], 0.5f);
    EXPECT_FLOAT_EQ(e.reals[1], 0.9f);
    const float aperture = e.reals[2];
    EXPECT_GT(aperture, 0.0f);
    EXPECT_FLOAT_EQ(e.reals[3], aperture);

    std::array<int, 4> ints{};
    std::array<float, 4> reals{};
    // Reading the same tool after the wait gives the event itself, button 1 and kind 1, in place
    // of the four -1.
    kiro::REATOL(3, ints, 4, reals, 4);
    EXPECT_EQ(ints, (std::array<int, 4>{1, 1, 0, 0})) << "read again: the event";

    struct Case {
        const char* what;
        std::vector<std::vector<int>> options;
        std::vector<float> reals;   // of the last option
        std::array<float, 4> data;  // 0: the default aperture
    };
    const float x[] = {0.1f, 0.9f, 0.5f};
    const float y[] = {0.1f, 0.1f, 0.9f};
    // The rows build on each other and must stay in this order. The apertures 0.125 and 0.25 set
    // early on come back in the later box searches, and the position (0.75, 0.25) returns once the
    // fixed one is switched off. Polygon and group searches replace only the third real.
    const std::vector<Case> cases = {
        {"option 5 with one real", {{5}}, {0.125f}, {0.5f, 0.9f, 0.125f, 0.125f}},
        {"option 5 with two", {{5}}, {0.125f, 0.25f}, {0.5f, 0.9f, 0.125f, 0.25f}},
        {"the position", {{6}}, {0.75f, 0.25f}, {0.75f, 0.25f, 0.125f, 0.25f}},
        {"no polygon: box search", {{9, 1}}, {}, {0.75f, 0.25f, 0.125f, 0.25f}},
        {"polygon with elements inside", {{-3, 0, 1, 3}, {9, 1}}, {}, {0.75f, 0.25f, -20.5f, 0.25f}},
        {"the echo off, the search stays", {{9, 0}}, {}, {0.75f, 0.25f, -20.5f, 0.25f}},
        {"named groups", {{10}}, {}, {0.75f, 0.25f, -30.5f, 0.25f}},
        {"fixed in window 1", {{31, 1, 1}}, {0.5f, 0.5f}, {0.5f, 0.5f, -30.5f, 0.25f}},
        {"box search again", {{4}}, {}, {0.5f, 0.5f, 0.125f, 0.25f}},
        {"not fixed", {{31, 0}}, {}, {0.75f, 0.25f, 0.125f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t k = 0; k < c.options.size(); ++k) {
            const std::vector<float> r = k + 1 == c.options.size() ? c.reals : std::vector<float>{};
            // A list beginning with -3 is a mark of this table and not a tool option: it hands the
            // triangle above to HITPOL, and its other words are not used.
            if (c.options[k][0] == -3) {
                kiro::HITPOL(x, y, 3);
                continue;
            }
            option(3, c.options[k], r);
        }
        // With a count of 0 for the integers only the reals are read.
        kiro::REATOL(3, ints, 0, reals, 4);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(reals[k], c.data[k]) << k;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsTest, AClickFindsTheSegmentUnderTheMouse)
{
    int id = 0;
    kiro::ALOBUF(20000, 0, 0, id);
    // The picture is retained, so its line is there for the hit search after the drawing is over.
    // Picture 7 and name 12 are the two numbers expected in the path.
    kiro::RETAIN(1);
    kiro::BGNPIC(7);
    kiro::BGNNAM(12);
    kiro::LINE(0.1f, 0.5f, 0);
    kiro::LINE(0.9f, 0.5f, 1);
    kiro::ENDNAM();
    kiro::ENDPIC();
    kiro::LPSPIC(7, 1);
    // An aperture of 0.03 is wide enough for the first mouse position, 0.01 from the line at y =
    // 0.5, and far too small for the second, 0.4 away.
    option(3, {5}, {0.03f});

    std::array<int, 10> path{};
    int count = -1;
    script.add({mouse_move(1, 50, 51)});  // (0.5, 0.49)
    kiro::SMPHIT(3, 10, path, count);
    EXPECT_THAT(std::vector<int>(path.begin(), path.begin() + count), ElementsAre(7, 12));
    script.add({mouse_move(1, 50, 10)});
    kiro::SMPHIT(3, 10, path, count);
    EXPECT_EQ(count, 0) << "nothing near (0.5, 0.9)";

    // Fixed at the line in window 1: the mouse elsewhere does not matter.
    option(3, {31, 1, 1}, {0.3f, 0.5f});
    // The mouse is at (1.9, 0.95), far from the line, but the search uses the fixed point (0.3,
    // 0.5), which lies on it.
    script.add({mouse_move(1, 190, 5)});
    kiro::SMPHIT(3, 10, path, count);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsTest, SamplingTakesTheMouseOfAListedWindow)
{
    open_second();
    script.add({press(1, 100, 25)});
    float x = -1.0f;
    float y = -1.0f;
    kiro::SMPLOC(211, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.75f);
    int held = -1;
    // No new batch is queued here: the button state comes from the press already taken in by the
    // locator sample.
    kiro::SMPBUT(401, held);
    EXPECT_EQ(held, 1) << "the left button is held";
    kiro::SMPBUT(402, held);
    EXPECT_EQ(held, 0);
    std::array<int, 2> ints{};
    kiro::REATOL(401, ints, 2, {}, 0);
    EXPECT_EQ(ints, (std::array<int, 2>{0, 1})) << "not sampled: not held";

    // The mouse over window 2, which is not listed: no window, (0, 0).
    script.add({mouse_move(2, 10, 10, 1)});
    // Both coordinates held other values from the first sample, so the zeros show that they were
    // written and not left alone.
    kiro::SMPLOC(211, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    int w = -1;
    kiro::READWI(w);
    EXPECT_EQ(w, 0);
    std::array<int, 4> hit{};
    std::array<float, 4> reals{};
    option(3, {-2});
    // With no input window the hit tool answers zeros, not the four -1 that ask the kernel to
    // search.
    kiro::REATOL(3, hit, 4, reals, 0);
    EXPECT_EQ(hit, (std::array<int, 4>{0, 0, 0, 0})) << "no input window";
    EXPECT_TRUE(errors.empty());

    // Sampled as a tool that cannot be: refused, and sample mode ends.
    lower_to = 1;
    // Tool 211 is put into sample mode, but the next read is of tool 812, which cannot be sampled
    // and gives error 41. The same read repeated adds no error, which shows that the refusal ended
    // the mode.
    option(211, {-2});
    option(801, {1});
    kiro::REATOL(812, ints, 2, {}, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], 41);
    kiro::REATOL(812, ints, 2, {}, 0);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ToolsTest, WindowToolsAndTheirRefusals)
{
    open_second();
    lower_to = 1;
    // The window is named through tool 801 and its data are read through tool 812. The integers
    // are edges, so their differences are one less than the size: 100 and 50 for 101 x 51 pixels.
    // Divided by unit 50 they give the reals 2 and 1.
    option(801, {2});
    std::array<int, 4> ints{};
    std::array<float, 4> reals{};
    kiro::REATOL(812, ints, 4, reals, 4);
    EXPECT_EQ(ints[1] - ints[0], 100);
    EXPECT_EQ(ints[3] - ints[2], 50);
    EXPECT_FLOAT_EQ(reals[0], 2.0f);
    EXPECT_FLOAT_EQ(reals[1], 1.0f);
    EXPECT_FLOAT_EQ(reals[2], 10000.0f);
    EXPECT_GT(reals[3], 0.0f);
    option(902, {2, 1});  // as after drawing: the size is known
    kiro::REATOL(811, ints, 2, {}, 0);
    EXPECT_EQ(ints[0], 2);
    EXPECT_EQ(ints[1], 0);
    // The widget is resized directly, with no scripted resize event, and the next read must still
    // report the change in its second word.
    kirowin::window_widget(2)->resize(150, 60);
    kiro::REATOL(811, ints, 2, {}, 0);
    EXPECT_EQ(ints[1], 1) << "its size changed";
    EXPECT_TRUE(errors.empty());

    option(901, {2, 5});
    option(4, {});
    // The log also holds other calls, so only the presence of these two is checked.
    EXPECT_THAT(calls, testing::IsSupersetOf({"cursor 2 5", "bell"}));

    struct Refusal {
        int tool;
        std::vector<int> words;
        int error;
    };
    // Error 105 is for a window number outside the range, such as 31, -5, 0 or 40; 100 is for a
    // number in range whose window is not open; 41 is for a tool that cannot be used this way. In
    // the row for tool 3 the 31 is the option and 40 the window.
    for (const Refusal& r :
         {Refusal{802, {31, 1}, 105}, Refusal{802, {-5, 1}, 105}, Refusal{802, {5, 1}, 100}, Refusal{901, {0, 1}, 105},
          Refusal{901, {6, 1}, 100}, Refusal{902, {31, 1}, 105}, Refusal{913, {1}, 41}, Refusal{3, {31, 1, 40}, 105}}) {
        SCOPED_TRACE(r.tool);
        errors.clear();
        option(r.tool, r.words);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0][0], r.error);
    }
    for (const auto& [inquired, error] : {std::pair{0, 105}, std::pair{9, 100}}) {
        // The errors are cleared each time, so the single error found belongs to this inquiry,
        // whether it came from naming the window or from reading it.
        errors.clear();
        option(801, {inquired});
        kiro::REATOL(812, ints, 4, reals, 4);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0][0], error) << inquired;
    }
    errors.clear();
    kiro::REATOL(2, ints, 1, {}, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], 41) << "a tool the driver does not serve";
}

TEST_F(ToolsTest, TheAbortKeyDuringAWaitAsksAndTheWaitGoesOn)
{
    auto* shell = new WindowedShell;
    // Ownership passes to the platform, while the raw pointer is kept to look at the shell
    // afterwards. It stays valid until the shell is replaced or reset in TearDown.
    platform::install_shell(std::unique_ptr<platform::ShellUi>(shell));
    shell->answers = {true};
    script.add({key(1, Qt::Key_Escape, "\x1b", 1)});
    // The click is in a batch of its own, so it is reached only if the wait goes on after the
    // first batch brought nothing but the abort key.
    script.add({press(1, 10, 10), release(1, 10, 10)});
    const Event e = wait(211);
    EXPECT_EQ(e.ints, (std::array<int, 4>{1, 1, 0, 0})) << "the abort key is no event";
    // The yes given in the dialogue is remembered as an abort request; it does not break off the
    // wait.
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    EXPECT_THAT(shell->events, ElementsAre("ask Abort command: Enter YES to abort command, NO to continue"));
}

}  // namespace
