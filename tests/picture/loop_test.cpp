/*
 * Drives an interactive input loop with scripted events and checks what each read gives back, as a
 * status number and a text. A test queues events and the hits they are to find, calls read(), and
 * then looks at the answer, the button and learn state, the display's instructions or the recorded
 * waits. One read() may take many events, since it goes on until something yields an answer or the
 * script is empty. Queue, hits, prompt and counters carry over from one read to the next within a
 * test, so the order in which events are queued and prompts are set matters.
 */
#include "tests/picture/fixture.h"

#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <sstream>

using testing::ElementsAre;

namespace {

using picturetest::InteractiveTest;
using picturetest::kTerminal;

// Scripted input: each wait takes the next event; with none left it answers
// that nothing came. A hit is looked up by the event's x.
class Script final : public ylda::InputSource {
public:
    // The echo and its point are kept for each wait, so that a test can check after read() which
    // rubber line, rectangle or drag was asked for.
    void waiting(ylda::Echo echo, float x, float y) override { echoes.push_back({echo, x, y}); }
    void busy() override { ++busies; }
    ylda::InputEvent wait(std::span<const int>) override
    {
        // Counted before the queue is looked at, so a wait that finds nothing counts too: one
        // event followed by an empty queue makes 2 waits over two reads.
        ++waits;
        if (events.empty())
            return {};
        ylda::InputEvent e = events.front();
        events.pop_front();
        return e;
    }
    // The answer is whatever the test put into inside, whatever the coordinates are; of the
    // outline only its number of points is kept.
    std::vector<std::array<int, 3>> hits_inside(std::span<const float> x, std::span<const float>) override
    {
        outline = static_cast<int>(x.size());
        return inside;
    }
    std::vector<std::array<int, 3>> hits(const ylda::InputEvent& e) override
    {
        ++hit_calls;
        // The key is x cut to a whole number, so 0.5 and 0 both find targets[0]. Points in one
        // test that must hit different things have to differ in their whole part.
        const auto at = targets.find(static_cast<int>(e.x));
        return at == targets.end() ? std::vector<std::array<int, 3>>{} : at->second;
    }

    void type(std::string_view text)
    {
        // The cast keeps bytes above 127 positive: 0xDC arrives as 220 and not as a negative
        // number where char is signed.
        for (const char c : text)
            events.push_back(character(static_cast<unsigned char>(c)));
    }
    // A typed key is an event of kind 2 whose value is the character's code; 13 is Enter, 8 the
    // backspace and 3 Ctrl+C.
    static ylda::InputEvent character(int value)
    {
        ylda::InputEvent e;
        e.position = 1;
        e.tool = 211;
        e.kind = 2;
        e.value = value;
        e.window = 2;
        return e;
    }
    // A left or right click (press and release) at target x in window w.
    void click(int x, int w, int button = 1)
    {
        ylda::InputEvent e;
        e.position = 1;
        e.tool = 211;
        e.kind = 1;
        e.value = button;
        e.state = 1;
        e.x = static_cast<float>(x);
        e.window = w;
        events.push_back(e);
        // The same event is queued again with state 0 as the release, so a click costs the loop
        // two waits.
        e.state = 0;
        events.push_back(e);
    }
    // Queues an event that carries only a kind, for window 1. In these tests kind 13 ends the
    // input, 11 is a resize, and 12, 3 and 5 must leave the loop waiting.
    void window_event(int kind)
    {
        ylda::InputEvent e;
        e.position = 1;
        e.tool = 211;
        e.kind = kind;
        e.window = 1;
        events.push_back(e);
    }

    // A press, moves and the release of the left button in the picture.
    void drag(std::vector<std::array<float, 2>> points)
    {
        // Takes the first point unasked, so points must not be empty.
        ylda::InputEvent e = picture_event(1, points.front());
        e.state = 1;
        events.push_back(e);
        // The last point gets both a move and the release. Three points therefore make five
        // events: a press, two moves after it, a repeat of the last point as release is the fifth
        // only when counted with the press, moves and release together.
        for (std::size_t i = 1; i < points.size(); ++i)
            events.push_back(picture_event(5, points[i]));
        e = picture_event(1, points.back());
        events.push_back(e);
    }
    static ylda::InputEvent picture_event(int kind, std::array<float, 2> at)
    {
        ylda::InputEvent e;
        e.position = 1;
        e.tool = 211;
        e.kind = kind;
        // Only a button event (kind 1) names the left button; a move (kind 5) carries 0.
        e.value = kind == 1 ? 1 : 0;
        e.x = at[0];
        e.y = at[1];
        e.window = 3;
        return e;
    }

    struct Wait {
        ylda::Echo echo;
        float x, y;
    };
    std::vector<Wait> echoes;
    int busies = 0;
    std::deque<ylda::InputEvent> events;
    // Keyed by the whole part of an event's x. The third number of a hit counts from 1: for a
    // button it is its place in ylda::buttons(), for the nodes of draw_nodes() it is n, so {100,
    // 1, 2} stands for the node numbered 20.
    std::map<int, std::vector<std::array<int, 3>>> targets;
    std::vector<std::array<int, 3>> inside;
    int waits = 0;
    int hit_calls = 0;
    int outline = 0;
};

class LoopTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the script is put in before any read. The prompt with
        // an empty third argument is the one at which a new command starts; tests that answer
        // further questions of a command set another prompt with that command's text.
        InteractiveTest::SetUp();
        switch_on();
        ylda::PWVBTN([this] { ++redraws; });
        ylda::set_input_source(&script);
        ylda::PWIPRM("#", " ", "");
    }
    void TearDown() override
    {
        // The source is a member of this fixture, so it is taken out before the fixture goes away;
        // otherwise a pointer to a destroyed object would be left behind.
        ylda::set_input_source(nullptr);
        InteractiveTest::TearDown();
    }

    static std::pair<int, std::string> read() { return picturetest::read_window_line(); }

    // Gives the button's number counted from 1, as the hits use it, or 0 when there is none.
    // Labels are padded with blanks, hence the comparison by prefix; the first match wins, so
    // "MESH" would also find "MESH1".
    int button(std::string_view label) const
    {
        const std::vector<ylda::Button>& b = ylda::buttons();
        for (std::size_t i = 0; i < b.size(); ++i)
            if (b[i].label.starts_with(label))
                return static_cast<int>(i) + 1;
        return 0;
    }

    Script script;
    int redraws = 0;
};

using Answer = std::pair<int, std::string>;

// Three nodes drawn as one pickable group in segment 100.
void draw_nodes()
{
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::PCKSWT(10, 1);
    ylda::BGNSEG(10, 1, 1, 8, 3);
    // Node n gets the number 10 * n, so an answer of 20 shows that the object's number was
    // returned and not its place 2. Each name is closed before the next one is opened.
    for (int n = 1; n <= 3; ++n) {
        const int number[1] = {10 * n};
        ylda::PBNAMN(10, n, number, 1);
        kiro::LINE(0.1F, 0.1F, 0);
        ylda::PENAMN();
    }
    ylda::ENDSEG();
}

// Builds a button event in the picture (window 3) with no press state set. The second point is the
// opposite corner of a rectangle: the rectangle tests pass (0, 0) and (50, 50). Tests also turn
// the result into a pointer move by setting kind to 5.
ylda::InputEvent released_in_picture(int button, float x, float y, float x2, float y2)
{
    ylda::InputEvent e;
    e.position = 1;
    e.tool = 211;
    e.kind = 1;
    e.value = button;
    e.x = x;
    e.y = y;
    e.x2 = x2;
    e.y2 = y2;
    e.window = 3;
    return e;
}

TEST_F(LoopTest, TypedLinesAreEditedAndSentWithEnter)
{
    // The keys of one read and the answer they must give. In the first case the 8 takes back the
    // b, so a, b, 8, c and Enter give "ac".
    struct Case {
        std::vector<int> keys;
        Answer answer;
    };
    const Case cases[] = {
        // clang-format off
        {{'a', 'b', 8, 'c', 13}, {1, "ac"}},
        {{13, 'x', 13}, {1, "x"}},              // Enter on an empty line waits on
        {{3}, {1, ".."}},                       // Ctrl+C ends the command
        {{'a', 3, 'b', 13}, {1, "b"}},          // during typing it discards the typing
        {{'a', 9, 'b', 10, 127, 'c', 13}, {1, "a c"}},  // tab a blank, line feed nothing
        {{'a', 0xDC, 13}, {1, "a\xDC"}},        // eight-bit characters pass unchanged
        {{'a', 'b'}, {0, ""}},                  // no more input: the reader reads its unit
        // clang-format on
    };
    for (const Case& c : cases) {
        for (const int k : c.keys)
            script.events.push_back(Script::character(k));
        EXPECT_EQ(read(), c.answer);
        // Keys that a failing case left unread must not become the start of the next case.
        script.events.clear();
    }
}

TEST_F(LoopTest, ALineLongerThanTheBufferKeepsItsFirstCharactersAndSaysSo)
{
    // Three characters too many and then Enter: the three are dropped, but Enter must still end
    // the full line.
    std::string text(ylda::kMaxTyped + 3, 'x');
    text.push_back('\r');
    script.type(text);
    EXPECT_EQ(read(), Answer(1, std::string(ylda::kMaxTyped, 'x')));
    EXPECT_TRUE(logged("The input line is full"));
}

TEST_F(LoopTest, ClosingTheWindowEndsInputAndNoInputNeverHangs)
{
    script.window_event(13);
    EXPECT_EQ(read(), Answer(-1, ""));
    EXPECT_EQ(read(), Answer(0, ""));  // a device that answers nothing
    // One wait took the closing event and one found the queue empty, so the second read gave up
    // after a single try.
    EXPECT_EQ(script.waits, 2);
}

TEST_F(LoopTest, WindowEventsAndIgnoredKeysLeaveTheLoopWaiting)
{
    script.window_event(12);
    script.window_event(3);
    script.window_event(5);
    // No target is set for 999, so the lookup gives an empty list and the click must pass without
    // an answer.
    script.click(999, 6);  // a hit on nothing
    script.type("ok\r");
    EXPECT_EQ(read(), Answer(1, "ok"));
}

TEST_F(LoopTest, AResizeWhileALineOrAButtonNameIsTypedIsNotLost)
{
    struct Case {
        const char* what;
        bool learn;
    };
    // Typed as a line, a, resize, b and Enter answer "ab". While a button is being named the same
    // keys make the name, and a further "c" is needed to end the read.
    for (const Case c : {Case{"typing a line", false}, Case{"naming a learned button", true}}) {
        SCOPED_TRACE(c.what);
        script.targets[1] = {{6, 4086, button("LEARN")}};
        if (c.learn)
            script.click(1, 6);
        script.type("a");
        script.window_event(11);
        script.type("b\r");
        if (c.learn)
            script.type("c\r");
        // Only the instructions of the coming read are to be counted.
        display.clear();
        EXPECT_EQ(read(), Answer(1, c.learn ? "c" : "ab"));
        // The graphics window was cleared for its new layout.
        const std::vector<std::string> out = display.instructions();
        EXPECT_EQ(std::count(out.begin(), out.end(), "8.4 0"), 1);
        if (c.learn) {
            // Names are kept padded with blanks to eight characters.
            EXPECT_EQ(ylda::learn_state().name, "ab      ");
        }
    }
}

TEST_F(LoopTest, ACommandButtonReplaysItsLinesOverTheNextCalls)
{
    const std::string lines[] = {"CREATE", "NODE", "1 2 3"};
    ylda::PWBCMD("MESH", lines, 3);
    script.targets[1] = {{7, 4093, button("MESH")}};
    script.click(1, 7);
    EXPECT_EQ(read(), Answer(1, "CREATE"));
    EXPECT_EQ(read(), Answer(1, "NODE"));
    EXPECT_EQ(read(), Answer(1, "1 2 3"));
    // The press and the release of the one click are the only waits so far.
    EXPECT_EQ(script.waits, 2);  // the replayed lines wait for nothing
    EXPECT_EQ(read(), Answer(0, ""));
}

TEST_F(LoopTest, ViewButtonsActInTheLoopAndRedrawBeforeTheNextWait)
{
    script.targets[1] = {{6, 4079, 3}};
    script.targets[2] = {{6, 4092, 9}};
    script.click(1, 6);
    script.click(2, 6);
    script.type("x\r");
    EXPECT_EQ(read(), Answer(1, "x"));
    // One redraw for each of the two view buttons, both within the single read that ends with the
    // typed line.
    EXPECT_EQ(redraws, 2);
    std::array<float, 3> eye{};
    ylda::GEYDIR(1, eye);
    EXPECT_GT(eye[0], 0.0F);
    EXPECT_FLOAT_EQ(eye[1], 0.0F);
}

TEST_F(LoopTest, ASelectListEntryAnswersWithItsText)
{
    const std::vector<std::string> alternatives{"NODE", "ELEMENT"};
    ylda::PWIALT(kTerminal, alternatives, 2, "What", -1, 0, 0);
    script.targets[1] = {{4, 4094, 1}};
    script.click(1, 5);
    const Answer a = read();
    EXPECT_EQ(a.first, 1);
    const std::string entry = ylda::select_entry(1);
    // Cuts the padding. For an entry of blanks only, find_last_not_of gives npos, which wraps to 0
    // when 1 is added, and the expected text would be empty; the check below rules that out.
    EXPECT_EQ(a.second, entry.substr(0, entry.find_last_not_of(' ') + 1));
    EXPECT_FALSE(a.second.empty());
}

TEST_F(LoopTest, LearnRecordsEachAnswerAsALineOfANewButton)
{
    const int learn = button("LEARN");
    ASSERT_GT(learn, 0);
    script.targets[1] = {{6, 4086, learn}};
    script.click(1, 6);
    // Eight characters less three backspaces leave "MESH1" as the name. The click, the name and
    // the first answer are all taken by the one read below.
    script.type("MESH1XYZ\x08\x08\x08\r");
    script.type("CREATE\r");
    EXPECT_EQ(read(), Answer(1, "CREATE"));
    EXPECT_EQ(ylda::learn_state().recording, 1);
    EXPECT_LT(ylda::buttons()[static_cast<std::size_t>(learn - 1)].kind, 0);  // drawn pressed

    // The third argument is the command so far, so the next answer belongs to CREATE and is added
    // to its learn line.
    ylda::PWIPRM("Node", " ", "CREATE");
    script.type("NODE\r");
    EXPECT_EQ(read(), Answer(1, "NODE"));
    // The "//" button's empty answer takes a default: it keeps its line.
    script.targets[2] = {{6, 4093, button("//")}};
    script.click(2, 6);
    EXPECT_EQ(read().first, 1);

    // An empty command text again: LIST starts a learn line of its own.
    ylda::PWIPRM("#", " ", "");
    script.type("LIST\r");
    EXPECT_EQ(read(), Answer(1, "LIST"));
    // The learn lines: each command's answers on one line.
    const auto padded = [](std::string text) {
        text.resize(80, ' ');
        return text;
    };
    EXPECT_THAT(ylda::learn_state().lines, ElementsAre(padded("CREATE NODE"), padded("LIST")));
    // The second click on LEARN ends the recording, and the button is made within the read that
    // returns "x".
    script.click(1, 6);
    script.type("x\r");
    EXPECT_EQ(read(), Answer(1, "x"));  // after the end: not recorded

    const int made = button("MESH1");
    ASSERT_GT(made, 0);
    const ylda::Button b = ylda::buttons()[static_cast<std::size_t>(made - 1)];
    EXPECT_EQ(b.label, "MESH1   ");
    // CREATE, NODE, the empty answer and LIST: the button has one line for each answer, while the
    // learn lines above hold one for each command.
    ASSERT_EQ(b.lines, 4);
    // first_line counts from 1, so 1 is taken off before it is used as an index.
    const auto line = [&b](int k) { return ylda::button_lines()[static_cast<std::size_t>(b.first_line - 1 + k)]; };
    EXPECT_EQ(line(0), "CREATE" + std::string(74, ' '));
    EXPECT_EQ(line(1), "NODE" + std::string(76, ' '));
    EXPECT_EQ(line(2), std::string(80, ' '));
    EXPECT_EQ(line(3), "LIST" + std::string(76, ' '));
    EXPECT_EQ(ylda::learn_state().recording, 0);
    EXPECT_GT(ylda::buttons()[static_cast<std::size_t>(learn - 1)].kind, 0);
}

TEST_F(LoopTest, ALearnedButtonGivesBackEachAnswerAsItWasRead)
{
    // LABEL skips the rest of its line after each label: the END typed
    // after "LABEL NODE-SYMBOLS ALL-NODES" must come back as a read of its
    // own, not as more of the first line.
    script.targets[1] = {{6, 4086, button("LEARN")}};
    script.click(1, 6);
    script.type("L1\r");
    script.type("LABEL NODE-SYMBOLS ALL-NODES\r");
    EXPECT_EQ(read(), Answer(1, "LABEL NODE-SYMBOLS ALL-NODES"));
    ylda::PWIPRM("LABEL", " ", "LABEL NODE-SYMBOLS ALL-NODES");
    script.type("END\r");
    EXPECT_EQ(read(), Answer(1, "END"));
    ylda::PWIPRM("#", " ", "");
    script.click(1, 6);  // LEARN again: the button is appended
    // The click is only queued here, so the button does not exist yet. Its number is worked out
    // beforehand, because the next read both makes the button and takes the click on it.
    const int learned = static_cast<int>(ylda::buttons().size()) + 1;
    script.targets[2] = {{7, 4093, learned}};
    script.click(2, 7);
    // One read ends the recording, appends the button, takes the click on it and returns its first
    // line.
    EXPECT_EQ(read(), Answer(1, "LABEL NODE-SYMBOLS ALL-NODES"));
    EXPECT_EQ(button("L1"), learned);
    EXPECT_EQ(read(), Answer(1, "END"));
    script.type("EXIT\r");
    EXPECT_EQ(read(), Answer(1, "EXIT"));  // the button is done
}

TEST_F(LoopTest, ALearnedAnswerLongerThanALineIsCut)
{
    script.targets[1] = {{6, 4086, button("LEARN")}};
    script.click(1, 6);
    script.type("W\r");
    script.type(std::string(90, 'a') + "\r");
    // Only the recording matters here; what the read returns for 90 characters is left unchecked.
    read();
    script.type("b\r");
    read();
    const std::vector<std::string> lines = ylda::learn_state().lines;
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], std::string(80, 'a'));
    // The ten characters cut from the first answer do not run on into the next line.
    EXPECT_EQ(lines[1], "b" + std::string(79, ' '));
}

TEST_F(LoopTest, LearnAtOnceAgainOrCancelledMakesNoButton)
{
    const std::size_t count = ylda::buttons().size();
    script.targets[1] = {{6, 4086, button("LEARN")}};
    script.click(1, 6);
    script.type("A\r");
    // The sequence ends before it has an answer, so there is nothing to make a button of.
    script.click(1, 6);  // at once again
    script.click(1, 6);
    script.type("B\x03");  // Ctrl+C cancels the naming
    script.type("x\r");
    // All of the above happens in this one read, and "x" comes back as a plain answer because
    // nothing is being recorded.
    EXPECT_EQ(read(), Answer(1, "x"));
    EXPECT_EQ(ylda::buttons().size(), count);
    EXPECT_EQ(ylda::learn_state().recording, 0);

    // A right click starts the name again; a name past 8 characters is cut.
    script.click(1, 6);
    script.type("AB");
    // The right click discards "AB"; of the nine characters typed after it the first eight stay,
    // "CDEFGHIJ".
    script.click(1, 2, 2);
    script.type("CDEFGHIJK\r");
    script.type("y\r");
    EXPECT_EQ(read(), Answer(1, "y"));
    EXPECT_EQ(ylda::learn_state().name, "CDEFGHIJ");
}

TEST_F(LoopTest, EventsTheNamingDialogueIgnoresLeaveItsLineAsDrawn)
{
    // The prompt line's drawings during a naming dialogue, with and without
    // pointer moves in between.
    std::vector<long> drawings;
    for (const int moves : {0, 3}) {
        script.targets[1] = {{6, 4086, button("LEARN")}};
        script.click(1, 6);
        script.type("N");
        for (int m = 0; m < moves; ++m) {
            // Button 0, and below kind 5, make this a pointer move. The x values 0, 10 and 20 lie
            // far enough apart to count as real moves in the picture.
            ylda::InputEvent e = released_in_picture(0, static_cast<float>(10 * m), 0.0F, 0.0F, 0.0F);
            e.kind = 5;
            script.events.push_back(e);
        }
        // Cancelling leaves no recording and no button behind, so both rounds start alike.
        script.type("\x03");  // cancelled
        script.type("x\r");
        display.clear();
        EXPECT_EQ(read(), Answer(1, "x"));
        const std::vector<std::string> out = display.instructions();
        drawings.push_back(std::count(out.begin(), out.end(), "2.2 2"));
    }
    // The two rounds are compared with each other, so the test does not depend on how often one
    // dialogue draws the line.
    EXPECT_EQ(drawings[1], drawings[0]);
}

// A command's answers go on past column 80 on a line of their own; the
// first command that would need a line past the twentieth is not kept in
// part: its answers are dropped, the recording ends at once, and the button
// is made of the commands before it.
TEST_F(LoopTest, TheCommandThatWouldPassTheLearnLinesIsDroppedWhole)
{
    const int learn = button("LEARN");
    script.targets[1] = {{6, 4086, learn}};
    script.click(1, 6);
    script.type("LONG\r");
    const std::string wide(76, 'w');
    // Plays one command: its first answer is read at the command prompt, which opens a new learn
    // line, and the others at a prompt that names that first answer. Each read must return its
    // answer whether or not it is still recorded.
    const auto command = [&](const std::vector<std::string>& answers) {
        ylda::PWIPRM("#", " ", "");
        for (const std::string& a : answers) {
            script.type(a + "\r");
            EXPECT_EQ(read(), Answer(1, a));
            ylda::PWIPRM("VALUE", " ", answers.front());
        }
    };
    command({"c1", "x", "y"});
    // "WIDE" and a blank take 5 characters; with the 76 of wide that makes 81, one more than a
    // line holds, so the answer moves to the next line.
    command({"WIDE", wide});  // continued on the next line
    for (int i = 4; i <= 19; ++i)
        command({"c" + std::to_string(i)});
    // One line for c1, two for WIDE and sixteen for c4 to c19, which leaves a single line free.
    ASSERT_EQ(ylda::learn_state().lines.size(), 19U);
    EXPECT_EQ(ylda::learn_state().lines[0].substr(0, 7), "c1 x y ");
    EXPECT_EQ(ylda::learn_state().lines[1].substr(0, 5), "WIDE ");
    EXPECT_EQ(ylda::learn_state().lines[2].substr(0, 77), wide + " ");
    EXPECT_FALSE(logged("The learned sequence is full"));

    // PLOT takes line 20, its second answer would take a 21st.
    command({"PLOT YES", wide, wide, "after"});
    // "PLOT YES" and a blank take 9 characters, so the 76 of wide do not fit behind them and need
    // a line more. The message names the command by its first word only.
    EXPECT_TRUE(logged("The learned sequence is full: PLOT was not recorded"));
    EXPECT_EQ(ylda::learn_state().recording, 0);
    EXPECT_GT(ylda::buttons()[static_cast<std::size_t>(learn - 1)].kind, 0);  // drawn normal again
    const int made = button("LONG");
    ASSERT_GT(made, 0);
    const ylda::Button b = ylda::buttons()[static_cast<std::size_t>(made - 1)];
    // One line an answer: the 3 of c1, the 2 of WIDE, c4 to c19.
    ASSERT_EQ(b.lines, 3 + 2 + 16);
    const auto line = [&b](int k) {
        return std::string(wimpel::trimmed(ylda::button_lines()[static_cast<std::size_t>(b.first_line - 1 + k)]));
    };
    EXPECT_EQ(line(0), "c1");
    EXPECT_EQ(line(4), wide);
    EXPECT_EQ(line(b.lines - 1), "c19");
}

TEST_F(LoopTest, ALearnedSequenceThatFillsTheTableExactlyEndsWithoutAMessage)
{
    script.targets[1] = {{6, 4086, button("LEARN")}};
    script.click(1, 6);
    script.type("FULL\r");
    // The prompt from SetUp() stays in force, so each answer counts as a command and takes one
    // learn line.
    for (int i = 1; i <= ylda::kLearnLines; ++i) {
        script.type("c" + std::to_string(i) + "\r");
        EXPECT_EQ(read().first, 1);
    }
    // The next command prompt has no line left, but LEARN ends the sequence
    // before any answer is dropped.
    script.click(1, 6);
    script.type("x\r");
    EXPECT_EQ(read(), Answer(1, "x"));
    EXPECT_FALSE(logged("The learned sequence is full"));
    const int made = button("FULL");
    ASSERT_GT(made, 0);
    EXPECT_EQ(ylda::buttons()[static_cast<std::size_t>(made - 1)].lines, ylda::kLearnLines);
}

TEST_F(LoopTest, ALearnedButtonPastTheButtonTableIsRefusedWithAMessage)
{
    const int learn = button("LEARN");
    const std::string lines[] = {"X"};
    // Fills the table up to its last place. The buttons are added behind the existing ones, so the
    // number of LEARN found above still holds. The loop needs each call to add a button in order
    // to end.
    while (ylda::buttons().size() < static_cast<std::size_t>(ylda::kMaxButtons))
        ylda::PWBCMD("FILL", lines, 1);
    script.targets[1] = {{6, 4086, learn}};
    script.click(1, 6);
    script.type("FULL\r");
    script.type("a\r");
    EXPECT_EQ(read(), Answer(1, "a"));
    script.click(1, 6);
    script.type("b\r");
    // Ending the sequence without room for the button must not stop the read from going on to the
    // next answer.
    EXPECT_EQ(read(), Answer(1, "b"));
    EXPECT_TRUE(logged("No room for another button"));
    EXPECT_EQ(ylda::buttons().size(), static_cast<std::size_t>(ylda::kMaxButtons));
    EXPECT_EQ(button("FULL"), 0);
    EXPECT_GT(ylda::buttons()[static_cast<std::size_t>(learn - 1)].kind, 0);  // drawn normal again
}

TEST_F(LoopTest, ARectangleReturnsItsObjectsOnePerReadBetweenTheCommandsTexts)
{
    draw_nodes();
    // The hits come in the order 2, 1, 3 but are answered as 10, 20, 30. The last one, with 3999
    // as its second number, must give no answer.
    script.inside = {{100, 1, 2}, {100, 1, 1}, {100, 1, 3}, {100, 3999, 4}};
    struct Case {
        std::string before, after;
        std::vector<std::string> reads;
    };
    const Case cases[] = {
        {"(", ")", {"(        10", "20", "30", ")"}},
        {"", "", {"10", "20", "30", "y"}},  // no closing text: the loop waits on
    };
    for (const Case& c : cases) {
        ylda::PCKTXT(1, c.before, c.after);
        script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 50.0F, 50.0F));
        std::vector<std::string> got;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            // With no closing text the fourth read has nothing left to return and waits, so it
            // needs a typed line to end.
            if (c.reads[i] == "y")
                script.type("y\r");
            std::string line = read().second;
            // Numbers come back with leading blanks, which the expected texts leave out. The
            // blanks behind an opening "(" are not leading ones and stay.
            got.push_back(line.erase(0, line.find_first_not_of(' ')));
        }
        EXPECT_EQ(got, c.reads);
    }
}

// A display that keeps segments and highlights them, as the graphics window does.
class HighlightingLoopTest : public LoopTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp(), so that the display already has these properties when
        // switch_on() is called there.
        display.kind = kiro::kKindEngine;
        display.a = kiro::kCapHighlight;
        LoopTest::SetUp();
    }
    int highlights() const
    {
        const std::vector<std::string> out = display.instructions();
        return static_cast<int>(
            std::count_if(out.begin(), out.end(), [](const std::string& i) { return i.starts_with("13.4 1 "); }));
    }
};

TEST_F(HighlightingLoopTest, EachGroupHighlightsItsObjectsAgain)
{
    draw_nodes();
    script.inside = {{100, 1, 1}, {100, 1, 2}};
    ylda::PCKTXT(1, "(", ")");
    std::vector<int> counts;
    for (int round = 0; round < 2; ++round) {
        // Each round counts its own highlights only.
        display.clear();
        script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 50.0F, 50.0F));
        EXPECT_EQ(read().second, "(        10");
        EXPECT_EQ(read().second, "20");
        EXPECT_EQ(read().second, ")");
        counts.push_back(highlights());
    }
    // Without this check two rounds that highlight nothing would count as equal.
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[1], counts[0]);  // the picture may have been drawn anew in between
}

TEST_F(LoopTest, AShiftPolygonOfThreeVerticesOrMoreIsClosedAndCollects)
{
    draw_nodes();
    script.inside = {{100, 1, 2}};
    ylda::PCKTXT(1, "(", ")");
    struct Case {
        int vertices;
        int outline;  // 0: no outline, the loop waits on
    };
    // Three vertices arrive as an outline of 4 points, since the first is repeated to close it.
    // Two make no outline, and the typed "n" is then the answer.
    for (const Case c : {Case{3, 4}, Case{2, 0}}) {
        script.outline = 0;
        for (int v = 0; v < c.vertices; ++v) {
            ylda::InputEvent e = released_in_picture(1, static_cast<float>(v), static_cast<float>(v * v), 0, 0);
            // Shift is held for all vertices but the last: for three vertices the modifiers are 1,
            // 1, 0, and the release without Shift ends the polygon.
            e.modifiers = v + 1 < c.vertices ? 1 : 0;
            script.events.push_back(e);
        }
        if (c.outline == 0)
            script.type("n\r");
        script.echoes.clear();
        const Answer a = read();
        EXPECT_EQ(script.outline, c.outline);
        // Each vertex waits with a rubber line from the vertex before.
        std::vector<std::array<float, 2>> lines;
        for (const Script::Wait& w : script.echoes)
            if (w.echo == ylda::Echo::line)
                lines.push_back({w.x, w.y});
        // The first vertex has none before it to draw from, so three vertices give two rubber
        // lines, starting at (0, 0) and (1, 1).
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.vertices - 1));
        for (std::size_t v = 0; v < lines.size(); ++v)
            EXPECT_EQ(lines[v], (std::array<float, 2>{static_cast<float>(v), static_cast<float>(v * v)}));
        EXPECT_EQ(a.second, c.outline != 0 ? "(        20" : "n");
        read();  // the closing text
    }
}

TEST_F(LoopTest, RightClicksStepThroughTheObjectsUnderThePointerAndALeftClickTakesIt)
{
    draw_nodes();
    script.targets[0] = {{100, 1, 3}, {100, 1, 1}, {100, 3999, 9}, {100, 1, 2}};
    script.events.push_back(released_in_picture(2, 0.0F, 0.0F, 0.0F, 0.0F));
    script.events.push_back(released_in_picture(2, 0.0F, 0.0F, 0.0F, 0.0F));
    script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 0.0F, 0.0F));
    // The steps go by object number and not by the order of the hits: 1 is reached first and 2
    // second, so the left click answers 20. The hit with 3999 is passed over.
    EXPECT_EQ(read(), Answer(1, "20"));
}

TEST_F(LoopTest, AClickPicksOnlyObjectsOfCategoriesWhoseNamesAreShown)
{
    draw_nodes();
    script.targets[0] = {{100, 1, 1}};
    script.targets[1] = {{6, 4081, 1}};  // the NODE line of the Select section
    // The first click on this line hides the names of NODE, so the click in the picture picks
    // nothing. The second click further down shows them again, and the same pick answers 10.
    script.click(1, 6);
    script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 0.0F, 0.0F));
    script.type("n\r");
    EXPECT_EQ(read(), Answer(1, "n"));
    script.click(1, 6);
    script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 0.0F, 0.0F));
    EXPECT_EQ(read(), Answer(1, "10"));
}

TEST_F(LoopTest, TheStepReachedByRightClicksHoldsAcrossReadsUntilThePointerMoves)
{
    draw_nodes();
    script.targets[0] = {{100, 1, 3}, {100, 1, 1}, {100, 1, 2}};
    script.events.push_back(released_in_picture(2, 0.0F, 0.0F, 0.0F, 0.0F));
    script.events.push_back(released_in_picture(2, 0.0F, 0.0F, 0.0F, 0.0F));
    script.type("a\r");
    EXPECT_EQ(read(), Answer(1, "a"));
    script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 0.0F, 0.0F));
    EXPECT_EQ(read(), Answer(1, "20"));
    // Taking the object does not reset the step either, so a second left click gives 20 again.
    script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 0.0F, 0.0F));
    EXPECT_EQ(read(), Answer(1, "20"));
    // The move goes to 0.5, which still finds targets[0]. The hits are the same as before, so the
    // change to 10 comes from the move alone.
    ylda::InputEvent moved = released_in_picture(0, 0.5F, 0.5F, 0.0F, 0.0F);
    moved.kind = 5;
    script.events.push_back(moved);
    script.events.push_back(released_in_picture(1, 0.0F, 0.0F, 0.0F, 0.0F));
    EXPECT_EQ(read(), Answer(1, "10"));
}

TEST_F(LoopTest, ARightClickWritesTheObjectsNameAtThePointerInThePicture)
{
    draw_nodes();
    script.targets[0] = {{100, 1, 2}};
    script.events.push_back(released_in_picture(2, 0.0F, 0.25F, 0.0F, 0.0F));
    script.type("q\r");
    display.clear();
    EXPECT_EQ(read(), Answer(1, "q"));
    // Segment 1 begun in the picture (device window 3), its first stroke
    // where the pointer was.
    int window = 0;
    bool begun = false;
    std::vector<std::array<float, 2>> starts;
    for (const std::string& i : display.instructions()) {
        // Reads the numbers behind the instruction's first word. Without a blank, find gives npos
        // and the 1 added wraps it to 0, so the whole text is taken and substr does not throw.
        std::istringstream in(i.substr(i.find(' ') + 1));
        if (i.starts_with("2.3 ")) {
            in >> window;
            begun = false;
        } else if (i == "10 1") {
            // Segment 1 is also begun in other windows, so it counts only when the window chosen
            // last is 3.
            begun = window == 3;
        } else if (begun && i.starts_with("5.1 ")) {
            std::array<float, 2> at{};
            in >> at[0] >> at[1];
            starts.push_back(at);
            // Only the first stroke after the segment is begun tells where the name starts.
            begun = false;
        }
    }
    ASSERT_EQ(starts.size(), 1U);
    EXPECT_NEAR(starts[0][0], 0.0F, 0.02F);
    EXPECT_NEAR(starts[0][1], 0.25F, 0.02F);
}

TEST_F(LoopTest, OnlyMovesOfMoreThanFivePixelsInThePictureLookUpTheNamesUnderThePointer)
{
    draw_nodes();
    script.targets[0] = {{100, 1, 1}, {100, 1, 2}};
    struct Move {
        float x, y;
        int window;
    };
    // (3, 4) and (0, 5) are exactly 5 away from (0, 0) and not more, so they look up nothing. (6,
    // 0) is 6 away and does. (30, 30) lies in another window, and (12, 0) is again 6 away from the
    // last lookup.
    const Move moves[] = {{0, 0, 3}, {3, 4, 3}, {0, 5, 3}, {6, 0, 3}, {30, 30, 6}, {12, 0, 3}};
    for (const Move& m : moves) {
        ylda::InputEvent e = released_in_picture(0, m.x, m.y, 0, 0);
        e.kind = 5;
        e.window = m.window;
        script.events.push_back(e);
    }
    script.type("z\r");
    EXPECT_EQ(read(), Answer(1, "z"));
    EXPECT_EQ(script.hit_calls, 3);  // (0, 0), (6, 0) and (12, 0)
    EXPECT_TRUE(errors.empty());
}

TEST_F(LoopTest, TheNamesUnderThePointerFillTheirEightyCharacters)
{
    // 27 nodes numbered 10 to 36: their names and the blanks between them
    // take exactly 80 characters.
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::BGNSEG(10, 1, 1, 8, 3);
    // 27 numbers of two digits and 26 blanks make 54 + 26 = 80 characters.
    for (int n = 1; n <= 27; ++n) {
        const int number[1] = {9 + n};
        ylda::PBNAMN(10, n, number, 1);
        kiro::LINE(0.1F, 0.1F, 0);
        ylda::PENAMN();
        script.targets[0].push_back({100, 1, n});
    }
    ylda::ENDSEG();
    ylda::InputEvent e = released_in_picture(0, 0.0F, 0.0F, 0.0F, 0.0F);
    e.kind = 5;
    script.events.push_back(e);
    script.type("z\r");
    display.clear();
    EXPECT_EQ(read(), Answer(1, "z"));
    // The strokes written into segment 1 of the prompt line: each of the 54
    // digits starts at least one.
    int window = 0;
    bool hover = false;
    int strokes = 0;
    for (const std::string& i : display.instructions()) {
        if (i.starts_with("2.3 ")) {
            window = std::stoi(i.substr(4));
            hover = false;
        } else if (i == "10 1") {
            // Segment 1 counts here only in window 2, the prompt line; names written in the
            // picture are left out.
            hover = window == 2;
        } else if (hover && i.starts_with("5.1 ")) {
            ++strokes;
        }
    }
    EXPECT_GE(strokes, 54);
}

TEST_F(LoopTest, TheMainWaitEchoesARectangleWhileAGroupIsAskedForAndTheReturnLeavesTheToolsBusy)
{
    script.type("a\r");
    read();
    ASSERT_FALSE(script.echoes.empty());
    // The first wait of a read is the main one, and no group is asked for yet.
    EXPECT_EQ(script.echoes.front().echo, ylda::Echo::plain);
    EXPECT_EQ(script.busies, 1);
    ylda::PCKTXT(1, "(", ")");
    script.echoes.clear();
    script.type("b\r");
    read();
    EXPECT_EQ(script.echoes.front().echo, ylda::Echo::rectangle);
    EXPECT_EQ(script.busies, 2);
}

// The first three rows of viewing matrix 1.
std::array<float, 9> rotation_of_view()
{
    const ylda::Matrix& v = ylda::viewing_matrix(1);
    std::array<float, 9> r{};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            r[static_cast<std::size_t>(j * 3 + i)] = v[static_cast<std::size_t>(j * 4 + i)];
    return r;
}

TEST_F(LoopTest, RotateTurnsTheViewByTheDragAt440DegreesPerUnit)
{
    const std::array<float, 9> before = rotation_of_view();
    script.targets[1] = {{6, 4087, button("ROTATE")}};
    script.click(1, 6);
    // A drag to the right by 0.1 turns about the screen's y axis by 44
    // degrees; one upward by 0.05 then about its x axis by -22.
    script.drag({{0.5F, 0.5F}, {0.6F, 0.5F}, {0.6F, 0.55F}});
    script.type("x\r");
    EXPECT_EQ(read(), Answer(1, "x"));
    // The two moves of the drag share one redraw.
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(std::any_of(script.echoes.begin(), script.echoes.end(),
                            [](const Script::Wait& w) { return w.echo == ylda::Echo::drag; }));
    // Multiplies the rotation onto the matrix from the left, so the turn is about the screen's
    // axes and not the model's. The order of the two calls below therefore matters: first the y
    // axis, then the x axis.
    auto turned = [](const std::array<float, 9>& m, int axis, float degrees) {
        ylda::Rotation r{};
        ylda::ROTMAT(axis, degrees, r);
        std::array<float, 9> out{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    out[static_cast<std::size_t>(j * 3 + i)] += r[static_cast<std::size_t>(k * 3 + i)] *
                                                                m[static_cast<std::size_t>(j * 3 + k)];
        return out;
    };
    const std::array<float, 9> expected = turned(turned(before, 2, 44.0F), 1, -22.0F);
    const std::array<float, 9> after = rotation_of_view();
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_NEAR(after[k], expected[k], 1e-4) << k;
}

TEST_F(LoopTest, RotateEndsWithoutTurningWhenTheFirstClickIsOutsideThePicture)
{
    const std::array<float, 9> before = rotation_of_view();
    script.targets[1] = {{6, 4087, button("ROTATE")}};
    script.click(1, 6);
    // A press outside the picture ends the rotation; its release on ROTATE
    // starts another, which a click in the Select list ends.
    script.click(1, 6);
    script.click(3, 5);
    script.type("x\r");
    EXPECT_EQ(read(), Answer(1, "x"));
    // Compared exactly: a rotation that ends without a drag must not change the matrix even by
    // rounding.
    EXPECT_EQ(rotation_of_view(), before);
    // One redraw for each of the two rotations that were ended.
    EXPECT_EQ(redraws, 2);
}

TEST_F(LoopTest, PanMovesThePictureOfTheViewportUnderThePointer)
{
    ylda::STVFLG(1, 1, 1);
    std::array<float, 4> r{};
    ylda::SLTBOX(1, r);
    // The drag starts in the middle of the viewport's box, so the pointer is surely over viewport
    // 1.
    const float cx = (r[0] + r[1]) / 2.0F;
    const float cy = (r[2] + r[3]) / 2.0F;
    // A copy, because the function's result is held by reference after the drag and the two are to
    // be compared.
    const ylda::Matrix before = ylda::transformation(1);
    script.targets[1] = {{6, 4074, button("PAN")}};
    script.click(1, 6);
    script.drag({{cx, cy}, {cx + 0.05F, cy + 0.02F}, {cx + 0.1F, cy - 0.01F}});
    script.type("x\r");
    EXPECT_EQ(read(), Answer(1, "x"));
    const ylda::Matrix& after = ylda::transformation(1);
    // The shift is the way from the press to the last point, 0.1 and -0.01. The point in between,
    // 0.02 up, must leave no trace.
    EXPECT_NEAR(after[12] - before[12], 0.1F, 1e-5);
    EXPECT_NEAR(after[13] - before[13], -0.01F, 1e-5);
    EXPECT_EQ(redraws, 1);
}

}  // namespace
