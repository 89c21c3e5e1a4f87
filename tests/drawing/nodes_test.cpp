#include "tests/drawing/fixture.h"

#include "drawing/state.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

using drawingtest::DrawingTest;
using testing::ElementsAre;

class NodesTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        display.a |= kiro::kCapDeviceText;  // texts reach the capture as characters
        open_display();
        superelement(1);
        select(1);
    }

    std::vector<std::string> drawn(const std::function<void()>& f)
    {
        kirotest::push_held_point();
        display.clear();
        f();
        kirotest::push_held_point();
        return display.instructions();
    }

    static pg::Ptr boundary(pg::Ptr node, const pg::Bndcod& codes)
    {
        pg::Ptr b;
        int ierr = 0;
        pg::NEWBND(0, codes, pg::Ptr::none(), b, ierr);
        EXPECT_EQ(ierr, 0);
        pg::PNODIP(node, 0, pg::lip::Boundary, b);
        return b;
    }

    // Lines drawn by f (window lines of type 1 and more), the push left out.
    int lines(const std::function<void()>& f)
    {
        int n = 0;
        for (const std::string& i : drawn(f)) {
            if (!i.starts_with("5.3"))
                continue;
            std::istringstream in(i.substr(4));
            float x = 0, y = 0;
            in >> x >> y;
            if (x > 0.01F || y > 0.01F)
                ++n;
        }
        return n;
    }

    static void nodes(int symbol_option, int boundary_option, int number_option = 0)
    {
        drawing::DWNNSY(drawing::kIdentity, 0, 0, symbol_option, 2.0F, boundary_option, 5.0F, number_option, 2.0F, 0, 0,
                        0, 19);
    }
};

TEST_F(NodesTest, TheClassOfANodeComesFromItsBoundaryCodes)
{
    struct Case {
        pg::Bndcod codes;
        int node_class;
    };
    const Case cases[] = {
        // clang-format off
        {{0, 0, 0, 0, 0, 0}, 1},
        {{1, 2, -1, -1, -1, 1}, 1},
        {{-1, -1, -1, -1, -1, 3}, 2},
        {{3, 0, 0, 4, 0, 0}, 3},
        {{4, 3, 0, 0, 0, 0}, 3},      // the scan stops at the 4
        {{0, 0, 117, 0, 0, 0}, 3},    // 100 and more count as 4
        {{-1, -1, -1, -1, -1, -1}, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node_class);
        EXPECT_EQ(drawing::node_class(c.codes), c.node_class);
    }
}

TEST_F(NodesTest, SuperNodesOnlyGetTheirSymbolAndABoundaryWithoutFreedomsGetsNone)
{
    const pg::Ptr super = node(1, 1, {0.2F, 0.2F, 0.2F});
    const pg::Ptr fixed = node(1, 2, {0.4F, 0.4F, 0.4F});
    node(1, 3, {0.6F, 0.6F, 0.6F});
    boundary(super, {4, 4, 4, 0, 0, 0});
    boundary(fixed, {1, 1, 1, 0, 0, 0});
    EXPECT_EQ(lines([] { nodes(2, 0); }), 10);  // symbol 5 at the super node only

    // All nodes: 5 at the super node, 4 at the other two.
    EXPECT_EQ(lines([] { nodes(1, 0); }), 10 + 5 + 5);

    // A boundary condition whose codes are all -1 has no class: no symbol,
    // and the nodes after it are still drawn.
    const pg::Ptr empty = node(1, 4, {0.8F, 0.8F, 0.8F});
    node(1, 5, {0.9F, 0.9F, 0.9F});
    boundary(empty, {-1, -1, -1, -1, -1, -1});
    EXPECT_EQ(lines([] { nodes(1, 0); }), 10 + 5 + 5 + 0 + 5);
}

TEST_F(NodesTest, BoundaryArrowsStandAtFixedFreedomsOnly)
{
    const pg::Ptr n = node(1, 1, {0.5F, 0.5F, 0.5F});
    boundary(n, {1, 2, 0, 3, -1, 1});
    // 101 (two lines) for x, 102 (six lines) for the rotation about z;
    // the prescribed y gets none.
    EXPECT_EQ(lines([] { nodes(0, 1); }), 2 + 6);
}

TEST_F(NodesTest, NodeLabelsHaveTheirFormats)
{
    const pg::Ptr n = node(1, 7, {0.5F, 0.5F, 0.5F});
    int ierr = 0;
    pg::Ptr same = n;
    pg::NEWNTP({2, 1, 8}, same, ierr);
    ASSERT_EQ(ierr, 0);
    pg::NEWNTP({10, 3, 5}, same, ierr);
    ASSERT_EQ(ierr, 0);
    const pg::Ptr lone = node(1, 12, {0.1F, 0.1F, 0.1F});
    std::int32_t internal = 0;
    pg::GNODID(n, pg::lidata::InternalNodeNumber, internal);

    struct Case {
        int option;
        pg::Ptr node;
        std::int32_t type_filter;
        bool integer;
        std::int32_t value;
        int width;
        std::string text;
    };
    const Case cases[] = {
        // clang-format off
        {1, n, 0, true, internal, static_cast<int>(std::to_string(internal).size()) + 1, ""},
        {2, n, 0, true, 0, 2, ""},
        {3, n, 0, true, 3, 2, ""},
        {3, lone, 0, false, 0, 0, ""},
        {4, n, 2, true, 8, 1, ""},
        {5, n, 0, false, 0, 0, "1.1.7"},
        {5, n, 10, false, 0, 0, "10.3.5"},
        {6, n, 0, false, 0, 0, "7/8/5"},
        {7, n, 0, false, 0, 0, "1.1.7/2.1.8/10.3.5"},
        {7, n, 2, false, 0, 0, "2.1.8"},
        {8, n, 0, false, 0, 0, ""},
        {8, lone, 0, true, 1, 2, ""},
        {10, lone, 0, false, 0, 0, ""},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << ", filter " << c.type_filter);
        const drawing::detail::NodeLabel l = drawing::detail::node_label(c.option, c.node, c.type_filter, 0);
        EXPECT_EQ(l.integer, c.integer);
        EXPECT_EQ(l.value, c.value);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.text, c.text);
    }
    // Option 10 writes "N" for a node without elements whose tag digit 5 is 1.
    pg::PNODTG(lone, 5, 1);
    EXPECT_EQ(drawing::detail::node_label(10, lone, 0, 0).text, "N");
}

TEST_F(NodesTest, OptionsOutsideTheirRangesStop)
{
    struct Case {
        std::function<void()> call;
        const char* routine;
    };
    const drawing::TMatrix& m = drawing::kIdentity;
    const Case cases[] = {
        // clang-format off
        {[&] { drawing::DWNNSY(m, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 19); }, "DWNNSY"},
        {[&] { drawing::DWNNSY(m, 0, 0, 9, 1, 0, 1, 0, 1, 0, 0, 0, 19); }, "DWNNSY"},
        {[&] { drawing::DWNNSY(m, 0, 0, 1, 1, 2, 1, 0, 1, 0, 0, 0, 19); }, "DWNNSY"},
        {[&] { drawing::DWNNSY(m, 0, 0, 1, 1, 0, 1, 11, 1, 0, 0, 0, 19); }, "DWNNSY"},
        {[&] { drawing::DRWNSY(m, 0, 0, 1, 1, 0, 1, 9, 1, 0, 0, 0); }, "DRWNSY"},
        {[] { drawing::DRWORI(4, 1.0F); }, "DRWORI"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_THROW(c.call(), jurvak::ExitRequested);
        EXPECT_TRUE(logged(std::string("SYSTEM ERROR IN ROUTINE: ") + c.routine));
        after_stop();
    }
}

TEST_F(NodesTest, TheOriginIsThreeAxesWithItsText)
{
    EXPECT_EQ(lines([] { drawing::DRWORI(1, 10.0F); }), 3);
    EXPECT_GT(lines([] { drawing::DRWORI(3, 10.0F); }), 3);  // and the strokes of " ORIGIN"
}

// The text is drawn wherever the origin lies: near the slot's right side it
// moves left into the slot, below the origin where a node label may stand.
TEST_F(NodesTest, TheOriginsTextIsDrawnInsideTheSlotWhereverTheOriginLies)
{
    // The sphere's centre moved along the screen's x axis, so that the
    // origin lands near the slot's right side.
    std::array<float, 4> slot{};
    ylda::SLTBOX(1, slot);
    float r = 0.0F;
    std::array<float, 3> centre{};
    ylda::GSPHRE(1, r, centre);
    float scale = 0.0F;
    ylda::GETSCL(1, scale);
    const ylda::Matrix& view = ylda::viewing_matrix(1);
    const float k = 0.45F * (slot[1] - slot[0]) / scale;
    ylda::SCLTRN(r, std::array<float, 3>{-k * view[0], -k * view[4], -k * view[8]}, 1);
    std::array<float, 3> origin{};
    ylda::TRNPNT(ylda::transformation(1), std::array<float, 3>{0, 0, 0}, origin);
    ASSERT_GT(origin[0], slot[1] - 0.2F * (slot[1] - slot[0]));  // the origin is near the right side
    const int axes = lines([] { drawing::DRWORI(1, 10.0F); });
    const int with_text = lines([] { drawing::DRWORI(3, 10.0F); });
    EXPECT_GT(with_text, axes + 7);
    for (const kirotest::PenPoint& p : kirotest::pen_points(drawn([] { drawing::DRWORI(3, 10.0F); }))) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y);
        EXPECT_LE(p.x, slot[1]);
    }
}

}  // namespace

namespace {

TEST_F(NodesTest, WithInteractionEveryNodeIsAPickableObjectNamedByItsTriplet)
{
    int buffer = 0;
    kiro::ALOBUF(20000, 5000, 4, buffer);
    kiro::SELBUF(buffer);
    ylda::set_picture_buffer(buffer);
    ylda::set_interaction_for_tests(1);
    ylda::DEFPCK(10, "NODE", 5, 1);
    ylda::NEWPIC();
    const pg::Ptr a = node(1, 7, {0.2F, 0.2F, 0.2F});
    const pg::Ptr b = node(1, 9, {0.4F, 0.4F, 0.4F});
    drawing::DWESIN(13, 3);
    nodes(1, 0);
    for (const auto& [n, number] : {std::pair{a, 7}, std::pair{b, 9}}) {
        SCOPED_TRACE(number);
        int record = 0;
        ylda::PCKREF(10, n.value, record);
        ASSERT_NE(record, 0);
        ylda::PickRecord words{};
        ASSERT_TRUE(ylda::pick_record(record, words));  // the node's segment
        int name = 0;
        ylda::PCKOBJ(words[3], words[4] + 1, name);  // its one named group
        ASSERT_NE(name, 0);
        ASSERT_TRUE(ylda::pick_record(name, words));
        EXPECT_EQ(words[10], 3);
        EXPECT_EQ(words[5], 1);  // the triplet
        EXPECT_EQ(words[6], 1);
        EXPECT_EQ(words[7], number);
    }
    ylda::set_interaction_for_tests(0);
}

}  // namespace
