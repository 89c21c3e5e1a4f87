/*
 * Checks how the select list, the button panel and the pick lists are built and answered. The
 * first tests call pure functions on hand-made blocks or plain numbers, so they need no window.
 * The PanelTest cases go through state kept inside ylda instead: buttons must follow PWVBTN, and
 * drawing must follow switch_on. Numbers given to and returned by ylda mostly count from 1, while
 * the vectors read here count from 0, which explains the small offsets in the checks.
 */
#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

#include <array>

using testing::ElementsAre;

namespace {

using picturetest::InteractiveTest;
using picturetest::kTerminal;

std::string padded(std::string_view text, std::size_t width = 30)
{
    std::string out(text);
    out.resize(width, ' ');
    return out;
}

// The default index counts from 1 in the order given, 0 means the heading and -1 means no default.
// It shares the slots array with the dimming marks: slots[0] holds the default, and slots[i] set
// to 1 dims alternative i.
ylda::HandOverBlock alternatives(std::vector<std::string> texts, int default_index, int sort)
{
    ylda::HandOverBlock b;
    b.alternatives_active = 1;
    b.sort_flag = sort;
    b.count = static_cast<int>(texts.size());
    b.slots[0] = default_index;
    for (std::size_t i = 0; i < texts.size(); ++i)
        b.alternatives[i] = padded(texts[i]);
    return b;
}

// A flag of 0 offers the default text for picking, even a blank one; with -1 the text is not shown
// at all.
ylda::HandOverBlock value_prompt(std::string_view kind, std::string_view default_text, int flag)
{
    ylda::HandOverBlock b;
    b.value_prompt = 1;
    b.kind_text = padded(kind, 100);
    b.default_text = padded(default_text, 100);
    b.slots[0] = flag;
    return b;
}

// Each line as "shown|style|answer", the answer trimmed, "-" when not pickable.
std::vector<std::string> lines_of(const ylda::SelectList& list)
{
    std::vector<std::string> out;
    for (const ylda::SelectLine& l : list.lines) {
        // For an all-blank answer find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // everything is erased. A pickable blank thus ends in an empty field and stays distinct
        // from "-".
        std::string answer = l.answer;
        answer.erase(answer.find_last_not_of(' ') + 1);
        out.push_back(l.shown.substr(0, l.shown.find_last_not_of(' ') + 1) + "|" + std::to_string(l.style) + "|" +
                      (l.pickable ? answer : "-"));
    }
    return out;
}

TEST(SelectList, AlternativesAreOrderedWithTheClosingWordsLast)
{
    // EXIT comes first here and must end last, so the closing words follow an order of their own,
    // not the one given.
    const std::vector<std::string> given{"EXIT", "ALPHA", "END", "BETA", "#", "DELETE"};
    EXPECT_THAT(lines_of(ylda::select_list(alternatives(given, -1, 1))),
                ElementsAre("ALPHA|2|ALPHA", "BETA|2|BETA", "END|2|END", "#|2|#", "DELETE|2|DELETE", "EXIT|2|EXIT"));
    // Unsorted, they keep the order given.
    EXPECT_THAT(lines_of(ylda::select_list(alternatives({"EXIT", "ALPHA"}, -1, 0))),
                ElementsAre("EXIT|2|EXIT", "ALPHA|2|ALPHA"));
}

TEST(SelectList, DefaultsDimmedAlternativesValueKindsAndTheAreaBelow)
{
    struct Case {
        const char* name;
        ylda::HandOverBlock block;
        std::vector<std::string> lines;
        int below;
        std::string below_answer;
    };
    // Default and dimming refer to the order given, not the sorted one: number 2 is SETS, which
    // ends up third in the list, and number 3 is ALL, which ends up first.
    ylda::HandOverBlock dimmed = alternatives({"NODES", "SETS", "ALL"}, 2, 1);
    dimmed.slots[3] = 1;  // ALL may not be picked
    // Default 0 selects the heading itself, so it gets style 11 and the area below answers
    // ALL-NODES.
    ylda::HandOverBlock heading = alternatives({"A", "B"}, 0, 1);
    heading.heading_flag = 1;
    heading.heading = padded("ALL-NODES", 100);
    // The kinds go ahead of the alternatives even when sorting is on, the first led by "Give" and
    // the next by "or".
    ylda::HandOverBlock kinds = alternatives({"MAX"}, -1, 1);
    kinds.kinds_flag = 1;
    kinds.kind_count = 2;
    kinds.kinds[0] = padded("Integer");
    kinds.kinds[1] = padded("Real");
    // A value prompt must ignore the heading fields, so no OLD line may appear among the expected
    // ones.
    ylda::HandOverBlock stale = value_prompt("Real", "2.5", 0);
    stale.heading_flag = 1;  // left by an earlier alternatives prompt
    stale.heading = padded("OLD", 100);
    const std::vector<Case> cases{
        // clang-format off
        {"dimmed and default", dimmed, {"ALL|34|-", "NODES|2|NODES", "SETS|1|SETS"}, 1, "SETS"},
        {"heading", heading, {"ALL-NODES|11|ALL-NODES", "A|2|A", "B|2|B"}, 1, "ALL-NODES"},
        {"value kinds", kinds, {"Give Integer|4|Give Integer", "or Real|4|or Real", "MAX|2|MAX"}, 0, ""},
        {"blank default", value_prompt("Integer", "", 0), {"Give Integer|0|-", "' '|0|"}, 1, ""},
        {"no default", value_prompt("Text", "?", -1), {"Give Text|0|-"}, 0, ""},
        {"stale heading", stale, {"Give Real|0|-", "2.5|11|2.5"}, 1, "2.5"},
        {"nothing asked", ylda::HandOverBlock{}, {}, 0, ""},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ylda::SelectList list = ylda::select_list(c.block);
        EXPECT_EQ(lines_of(list), c.lines);
        EXPECT_EQ(list.below, c.below);
        if (c.below != 0) {
            EXPECT_EQ(list.below_answer, padded(c.below_answer));
        }
    }
}

TEST(SelectList, PickableEntriesStopAtTheTable)
{
    // Numbers from 100 up keep all names equally long, so sorting as text keeps them in numeric
    // order.
    std::vector<std::string> many;
    for (int i = 0; i < ylda::kMaxAlternatives; ++i)
        many.push_back("A" + std::to_string(100 + i));
    ylda::HandOverBlock b = alternatives(many, -1, 1);
    // The heading takes one of the entries, which leaves room for the 99 names A100 to A198.
    b.heading_flag = 1;
    b.heading = padded("FIRST", 100);
    const ylda::SelectList list = ylda::select_list(b);
    // This must stop the test on a mismatch, because front and back on an empty list are
    // undefined.
    ASSERT_EQ(list.lines.size(), static_cast<std::size_t>(ylda::kMaxSelectEntries));
    EXPECT_EQ(list.lines.front().shown.substr(0, 5), "FIRST");
    EXPECT_EQ(list.lines.back().shown.substr(0, 4), "A198");
}

TEST(PanelText, ShortenedInInitialCapitalsWithHyphensAsBlanks)
{
    struct Case {
        const char* text;
        bool keep;
        const char* shown;
    };
    // A blank starts a new capital but a hyphen does not: "ZOOM IN" gives "Zoom In", while
    // "X-AXIS" gives "X axis". Trailing blanks are dropped although the length passed counts them.
    const std::vector<Case> cases{
        // clang-format off
        {"X-AXIS", false, "X axis"},
        {"X-AXIS", true, "X-axis"},
        {"ZOOM IN ", false, "Zoom In"},
        {"", false, ""},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ylda::panel_text(c.text, static_cast<int>(std::string_view(c.text).size()), c.keep), c.shown);
    }
    const std::string longer = "SUPERELEMENT-ASSEMBLY-DEFINITIONS";
    // The text has 33 characters. Only the limit of 18 and the first letter are checked, so the
    // way of shortening may change.
    const std::string shown = ylda::panel_text(longer, static_cast<int>(longer.size()), false);
    EXPECT_LE(shown.size(), 18U);
    EXPECT_EQ(shown.front(), 'S');
    // The escape character a user typed is not taken as a command.
    EXPECT_EQ(ylda::panel_text("A\x7f.B", 4, false).find('\x7f'), std::string::npos);
}

TEST(ListScroll, TenNamesFromTheScrollPositionAndTheSlider)
{
    struct Range {
        int count;
        int scroll;
        int first;
        int last;
    };
    // At most ten rows show, so the first is held to count - 9: with 25 names a scroll of 20
    // becomes 16. An empty list gives 1 to 0, a range whose last lies before its first.
    for (const Range& r : std::vector<Range>{
             {25, 1, 1, 10}, {25, 20, 16, 25}, {25, 16, 16, 25}, {10, 1, 1, 10}, {4, 1, 1, 4}, {0, 1, 1, 0}}) {
        SCOPED_TRACE(std::to_string(r.count) + " from " + std::to_string(r.scroll));
        EXPECT_THAT(ylda::list_range(r.count, r.scroll), ElementsAre(r.first, r.last));
    }
    // Heights count from the bottom, and the trough leaves 22 units free at each end. Here it runs
    // from 22 to 138 with its middle at 80; a height of 40 is less than the two margins together.
    const float h = 160.0F;
    const float py = 1.0F;
    EXPECT_EQ(ylda::slider_scroll(25, h - 22.0F * py, h, py), 1);  // the top end
    EXPECT_EQ(ylda::slider_scroll(25, 22.0F * py, h, py), 16);     // the bottom end: n - 4 cut to n - 9
    EXPECT_EQ(ylda::slider_scroll(25, h / 2.0F, h, py), 8);        // the middle: 12 - 4
    EXPECT_EQ(ylda::slider_scroll(5, h / 2.0F, h, py), 1);         // fewer names than rows
    EXPECT_EQ(ylda::slider_scroll(25, 80.0F, 40.0F, py), 1);       // a window too small for the trough
}

class PanelTest : public InteractiveTest {
protected:
    void switch_on()
    {
        // The qualified call is needed, as the plain name would call this method again. A failed
        // ASSERT here leaves only this helper, not the test that called it.
        InteractiveTest::switch_on();
        ASSERT_EQ(ylda::window_open(), 1);
    }
    static std::vector<int> kinds()
    {
        std::vector<int> out;
        for (const ylda::Button& b : ylda::buttons())
            out.push_back(b.kind);
        return out;
    }
};

TEST_F(PanelTest, TogglesAndSectionsJoinTheApplicationsPartOnly)
{
    const std::vector<std::string> on{"SET GRAPHICS FILLED ON"};
    const std::vector<std::string> off{"SET GRAPHICS FILLED OFF"};
    ylda::PWBTGL("Filled", on, 1, "Wire", off, 1, 0);
    ylda::PWBSEC("Label:", 2);
    EXPECT_TRUE(ylda::buttons().empty());  // no standard buttons yet

    ylda::PWVBTN([] {});
    // Taken after PWVBTN, so it is the index of the first button the test adds, however many
    // standard ones there are.
    const auto start = ylda::buttons().size();
    ylda::PWBSEC("Label:", 2);
    ylda::PWBSEC("DispMod:", 3);
    ylda::PWBSEC("", 1);
    ylda::PWBSEC("Other", 4);  // no such kind
    ylda::PWBTGL("Filled", on, 1, "Wire", off, 1, 1);
    const std::vector<int> all = kinds();
    // Section kinds 2, 3 and 1 are stored as 8, 7 and 4, the unknown 4 adds nothing, and the
    // toggle adds two entries, -5 and 6.
    EXPECT_THAT(std::vector<int>(all.begin() + static_cast<long>(start), all.end()), ElementsAre(8, 7, 4, -5, 6));
    const ylda::Button& first = ylda::buttons()[start + 3];
    const ylda::Button& second = ylda::buttons()[start + 4];
    EXPECT_EQ(first.code, 4085);
    // Partners are numbered from 1: if start is 13, the pair sits at indexes 16 and 17, and their
    // partners are 18 and 17.
    EXPECT_EQ(first.partner, static_cast<int>(start) + 5);
    EXPECT_EQ(second.partner, static_cast<int>(start) + 4);
    // first_line counts from 1 as well, hence the subtraction.
    EXPECT_EQ(ylda::button_lines()[static_cast<std::size_t>(second.first_line - 1)], padded(off[0], 80));
    EXPECT_EQ(ylda::buttons()[start].label, "Label:  ");
}

TEST_F(PanelTest, AFullTableRefusesWholeButtons)
{
    ylda::PWVBTN([] {});
    const std::vector<std::string> line{"X"};
    // Stops one short of full. The loop relies on each section adding an entry; if one were
    // refused earlier, it would never end.
    while (ylda::buttons().size() < static_cast<std::size_t>(ylda::kMaxButtons) - 1)
        ylda::PWBSEC("T", 3);
    ylda::PWBTGL("A", line, 1, "B", line, 1, 0);  // one place left: the pair does not fit
    EXPECT_EQ(ylda::buttons().size(), static_cast<std::size_t>(ylda::kMaxButtons) - 1);
    ylda::PWBSEC("LAST", 3);
    ylda::PWBSEC("MORE", 3);
    EXPECT_EQ(ylda::buttons().size(), static_cast<std::size_t>(ylda::kMaxButtons));
    EXPECT_EQ(ylda::buttons().back().label, "LAST    ");

    // Lines run out before entries.
    ylda::reset_for_tests();
    ylda::PWVBTN([] {});
    // The A half alone would bring the 3 standard lines up to kMaxButtonLines, and the B half
    // needs one more.
    const std::vector<std::string> lines(ylda::kMaxButtonLines - 3, "L");
    ylda::PWBTGL("A", lines, static_cast<int>(lines.size()), "B", line, 1, 0);  // 197 + 3 standard = 200: too many
    // These are the counts PWVBTN leaves by itself, so the refused toggle left neither an entry
    // nor a line behind.
    EXPECT_EQ(ylda::buttons().size(), 13U);
    EXPECT_EQ(ylda::button_lines().size(), 3U);
}

TEST_F(PanelTest, DrawingThePanelAndTheSelectListRecordsThePickableEntries)
{
    switch_on();
    ylda::PWVBTN([] {});
    const std::vector<std::string> lines{"DISPLAY CURRENT"};
    ylda::PWBSEC("Display:", 2);
    ylda::PWBCMD("Current", lines, 1);
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::PWPANL();

    const std::vector<std::string> words{"EXIT", "ALPHA", "BETA"};
    ylda::PWIPRM("#", "", "");
    // Default 2 is ALPHA in the order given, although sorting makes it entry 1.
    ylda::PWIALT(kTerminal, words, 3, "", 2, 0, 1);
    ylda::PWSELL();
    EXPECT_EQ(ylda::window_open(), 2);
    // Entries count from 1 in sorted order: ALPHA, BETA, EXIT, then the area below as the fourth.
    // A number past the last answers blanks.
    EXPECT_EQ(ylda::select_entry(1), padded("ALPHA"));
    EXPECT_EQ(ylda::select_entry(3), padded("EXIT"));
    EXPECT_EQ(ylda::select_entry(4), padded("ALPHA"));  // the area below answers the default
    EXPECT_EQ(ylda::select_entry(5), padded(""));
    ylda::PWPRML("", 0, 2);
    ylda::PWTYPL("DISPLAY", "Which?", "CUR", 3, 2);
    ylda::PWHOVR("12 7  300");
    EXPECT_TRUE(errors.empty());

    // A later value prompt replaces the entries.
    ylda::PWIVAL(kTerminal, "", 0, "Integer");
    ylda::PWSELL();
    // Blanks here show that ALPHA and BETA from the earlier prompt can no longer be answered.
    EXPECT_EQ(ylda::select_entry(1), padded(" "));
    EXPECT_EQ(ylda::select_entry(2), padded(" "));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PanelTest, APickListScrollsAndAnswersTheNameShown)
{
    switch_on();
    ylda::DEFPCK(170, "SET", 11, 2);
    ylda::NEWLST("SET", 8, 170);
    for (int i = 1; i <= 25; ++i) {
        // With scroll s, row r shows the name 100 + s + r - 1, so scroll 16 puts S116 in row 1 and
        // S125 in row 10.
        const std::string name = "S" + std::to_string(100 + i);
        ylda::ADDLST("SET", name, static_cast<int>(name.size()));
    }
    ylda::PWLSTW(0);
    EXPECT_EQ(ylda::pick_list(1).state, 2);  // made, hidden
    ylda::PWPRML("", 0, 2);
    EXPECT_EQ(ylda::pick_list(1).state, 2);  // nothing pickable
    ylda::PCKSWT(170, 1);
    ylda::PWPRML("", 0, 2);
    EXPECT_EQ(ylda::pick_list(1).state, 3);

    int found = -1;
    std::string name;
    // Entries 1 to 10 are the rows shown, 101 scrolls up and 102 scrolls down. The results go to
    // found and name outside, so each check reads what the latest hit left there.
    const auto hit = [&](int entry, float y = 0.0F) {
        const std::array<int, 4> path{9, 4091, 1, entry};
        ylda::PWLSTP(path, y, found, name);
    };
    hit(3);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(name, "S103    ");
    // The list is already at the top, so scrolling up must leave it at 1.
    hit(101);
    EXPECT_EQ(ylda::list_scroll(1), 1);
    // Even at one name a hit, 15 hits lead from 1 to 16, so the rest must stop at the limit 25 -
    // 9. A scrolling hit reports nothing found.
    for (int k = 0; k < 20; ++k)
        hit(102);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(ylda::list_scroll(1), 16);
    hit(1);
    EXPECT_EQ(name, "S116    ");
    hit(10);
    EXPECT_EQ(name, "S125    ");

    ylda::PCKSWT(170, 0);
    ylda::PWPRML("", 0, 2);
    EXPECT_EQ(ylda::pick_list(1).state, 2);
    hit(5);  // a hidden list shows itself from the top
    // The hit only brings the list back and picks no name. The scroll stood at 16 before hiding,
    // so the 1 below proves the reset.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(ylda::pick_list(1).state, 3);
    EXPECT_EQ(ylda::list_scroll(1), 1);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
