// The application's button bars, the pick interface and its list of set
// names, and the figure beside the title page.

#include "tests/drawing/fixture.h"

#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using drawingtest::DrawingTest;
using testing::ElementsAre;

// Cuts the blanks at the end. Text made of blanks only gives an empty string: find_last_not_of
// then returns npos, and npos + 1 wraps round to 0.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

class PickTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        zantip::set_picture_hand_over(&ylda::hand_over());
        ylda::PWIUNI(5);
    }
    void TearDown() override
    {
        // Takes back the pointer registered in SetUp before the base fixture is torn down, so that
        // it does not stay registered after the test.
        zantip::set_picture_hand_over(nullptr);
        DrawingTest::TearDown();
    }
    // Makes a set; the tests select a superelement first. An empty name skips the naming call, so
    // the set exists but has no name.
    static pg::Ptr named_set(std::string_view name)
    {
        pg::Ptr set;
        int ierr = 0;
        pg::NEWSET(set, ierr);
        EXPECT_EQ(ierr, 0);
        if (!name.empty())
            pg::DMPNAM(set, name, static_cast<int>(name.size()), ierr);
        EXPECT_EQ(ierr, 0);
        return set;
    }
};

TEST_F(PickTest, TheButtonBarsHoldTheApplicationsSections)
{
    ylda::PWVBTN([] {});
    drawing::DEFBTN();
    // Each entry of the application's part: kind, label and its lines.
    std::vector<std::string> shown;
    const auto& lines = ylda::button_lines();
    const auto& buttons = ylda::buttons();
    // Starts at the application's first button, so that entries ahead of it in the shared table
    // stay out of the comparison.
    for (std::size_t k = static_cast<std::size_t>(ylda::application_start()); k < buttons.size(); ++k) {
        const ylda::Button& b = buttons[k];
        std::string row = std::to_string(b.kind) + " [" + b.label + "]";
        // first_line counts from 1: with first_line 3 and two lines, the row takes lines[2] and
        // lines[3]. A button without lines shows just its kind and label.
        for (int i = 0; i < b.lines; ++i)
            row += " " + trimmed(lines[static_cast<std::size_t>(b.first_line - 1 + i)]);
        shown.push_back(row);
    }
    // The order counts as well as the text, so an entry added, dropped or moved in the bars fails
    // here until this list follows.
    EXPECT_THAT(
        shown,
        ElementsAre("7 [Label:  ]",  //
                    "3 [NODE SYM] LABEL NODE-SYMBOLS ALL-NODES;;", "3 [SUPN SYM] LABEL NODE-SYMBOLS SUPER-NODES-ONLY;;",
                    "3 [NODE TRI] LABEL NODE-NUMBERS NODE-NUMB-TRIP ONE-NODE-NUMBER;;",
                    "3 [BOUNDARY] LABEL BOUNDARY-CONDITION;;",  //
                    "3 [COUPLED ] LABEL COUPLED-NODES;;",
                    "3 [NONCOUPL] LABEL NON-COUPLED-NODES;;",  //
                    "8 [DispMod:]", "5 [Col Sup ] SET GRAP PRES COL-SUP ON;;; DISPLAY;",
                    "-6 [Col Sup ] SET GRAP PRES COL-SUP OFF;;;", "-5 [Sel node] SET GRAP NODE-SELECTION ON;; DISPLAY;",
                    "6 [Sel node] SET GRAP NODE-SELECTION OFF;;", "5 [Filled  ] SET GRAP PRES FILLED ON;;; DISPLAY;",
                    "-6 [Wire    ] SET GRAP PRES FILLED OFF;;; DISPLAY;", "5 [Hidden  ] SET GRAP HIDDEN ON;;; DISPLAY;",
                    "-6 [Not hidd] SET GRAP HIDDEN OFF;;; DISPLAY;",  //
                    "8 [Display:]",                                   //
                    "3 [Current ] DISPLAY;",                          //
                    "3 [Specify ] DISPLAY SPEC",                      //
                    "3 [Locate  ] DISPLAY loc",                       //
                    "4 [        ]"));
    // The rows above were trimmed, so the padding of the command lines to 80 characters needs its
    // own check.
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 80U);
}

TEST_F(PickTest, TheSetListHoldsTheNamedSetsOfTheCurrentSuperelement)
{
    ylda::NEWLST("SET", 8, 170);
    // A name that belongs to no set marks the list: it must survive the first PCKSET and be gone
    // after the second.
    ylda::ADDLST("SET", "STALE", 5);
    int ierr = -1;
    drawing::PCKSET(ierr);  // no superelement current: the list is left alone
    EXPECT_EQ(ylda::pick_list(1).names, std::vector<std::string>{"STALE   "});

    superelement(1);
    select(1);
    named_set("TOP");
    named_set("");  // a set without a name is not listed
    named_set("VERYLONGNAME");
    named_set("A@.B");  // user text: listed as it is
    drawing::PCKSET(ierr);
    EXPECT_EQ(ierr, 0);
    // Names are cut or padded to the 8 characters given to NEWLST, and they come out in
    // alphabetical order although A@.B was made last. STALE is gone: the list is filled anew, not
    // added to.
    EXPECT_THAT(ylda::pick_list(1).names, ElementsAre("A@.B    ", "TOP     ", "VERYLONG"));
}

TEST_F(PickTest, SwitchingThePickInterfaceOnTwiceKeepsOneListAndTheCategories)
{
    superelement(1);
    select(1);
    named_set("TOP");
    start(72);
    drawing::PCKINT(1);
    int flag = 0;
    ylda::PWISTA(flag);
    ASSERT_EQ(flag, 1);
    ylda::PWIFLG(2, flag);
    EXPECT_EQ(flag, 1);
    // Stops the test on a wrong count, because the lines below read categories 1 and 2.
    ASSERT_EQ(ylda::category_count(), 2);
    EXPECT_EQ(ylda::pick_category(1).key, 10);
    EXPECT_EQ(trimmed(ylda::pick_category(1).name), "NODE");
    EXPECT_EQ(ylda::pick_category(1).colour, ylda::ICLITM(9));
    // The same number as in the NEWLST call for the SET list in the test before.
    EXPECT_EQ(ylda::pick_category(2).key, 170);
    EXPECT_EQ(ylda::pick_category(2).mode, 2);
    EXPECT_EQ(ylda::pick_category(2).colour, ylda::ICLITM(11));

    drawing::PCKINT(0);
    ylda::PWISTA(flag);
    EXPECT_EQ(flag, 0);
    // The first call switches on again after the off, the second finds picking already on. Neither
    // may add a second list or repeat the two categories.
    drawing::PCKINT(1);
    drawing::PCKINT(1);
    EXPECT_EQ(ylda::pick_list_count(), 1);
    EXPECT_THAT(ylda::pick_list(1).names, ElementsAre("TOP     "));
    EXPECT_EQ(ylda::category_count(), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PickTest, WithoutGraphicInputThePickInterfaceStaysOffWithoutATitlePage)
{
    start(1);  // the dummy display
    drawing::PCKINT(1);
    int flag = 0;
    ylda::PWISTA(flag);
    EXPECT_EQ(flag, 0);
    ylda::PWIFLG(2, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(logged("The display gives no graphic input: picking is off"));
}

TEST_F(PickTest, TheFigureIsAPanelWithTwoStripsAndMarkersWhereTheyFace)
{
    const drawing::Figure f = drawing::figure();
    // The sizes are asserted because the loops below index one table by the length of another: y
    // by x, and line_types by strokes.
    ASSERT_EQ(f.x.size(), 44U);
    ASSERT_EQ(f.y.size(), 44U);
    ASSERT_EQ(f.strokes.size(), 54U);
    ASSERT_EQ(f.line_types.size(), 54U);
    ASSERT_EQ(f.markers.size(), 23U);
    for (std::size_t p = 0; p < f.x.size(); ++p) {
        EXPECT_TRUE(f.x[p] >= 0.0F && f.x[p] <= 1.3F && f.y[p] >= 0.0F && f.y[p] <= 1.3F) << p + 1;
    }
    EXPECT_EQ(f.line_types.front(), 0);  // the first stroke moves
    for (std::size_t k = 0; k < f.strokes.size(); ++k) {
        // Strokes hold point numbers from 1 to 44, not indices; the markers use the same
        // numbering, hence the m - 1 below.
        EXPECT_TRUE(f.strokes[k] >= 1 && f.strokes[k] <= 44) << k;
        EXPECT_THAT(f.line_types[k], testing::AnyOf(0, 1, 4)) << k;
    }
    // Markers stand on the panel's right (x 1) or top (y 1) edge, or on the
    // strips' facing edges (x 1.1, y 1.1).
    for (const int m : f.markers) {
        const float x = f.x[static_cast<std::size_t>(m - 1)];
        const float y = f.y[static_cast<std::size_t>(m - 1)];
        // The comparison is exact, so a coordinate must be the very float 1.0F or 1.1F; one
        // computed to nearly that value would fail.
        EXPECT_TRUE(x == 1.0F || y == 1.0F || (x == 1.1F && y <= 1.0F) || (y == 1.1F && x <= 1.0F)) << m;
    }

    open_display();
    // Draws into the same 0 to 1.3 square that the points were checked against. Just the absence
    // of errors is tested here, not the strokes.
    drawing::DRWFIG(0.0F, 1.3F, 0.0F, 1.3F, 0);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
