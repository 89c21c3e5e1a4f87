#include "tests/drawing/fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

using drawingtest::DrawingTest;
using testing::ElementsAre;

class ElementsTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        open_display();
        superelement(1);
        select(1);
    }

    std::array<float, 3> window(std::span<const float, 3> q) const
    {
        std::array<float, 3> w{};
        ylda::TRNPNT(ylda::transformation(1), q, w);
        return w;
    }

    // What f drew, as "M3" (a move to point 3) and "D4" (a line to point 4)
    // over the model points given, "F" where a filled polygon begins, "?"
    // for a point that is none of them. Repeated moves count once, and a
    // move to where the pen already is not at all.
    std::string path(const std::function<void()>& f, const std::vector<std::array<float, 3>>& points)
    {
        kirotest::push_held_point();
        display.clear();
        f();
        kirotest::push_held_point();
        std::vector<std::array<float, 3>> w;
        for (const auto& p : points)
            w.push_back(window(p));
        std::string out;
        std::string last;
        bool in_fill = false;
        for (const std::string& i : display.instructions()) {
            if (i.starts_with("8.11 ")) {
                in_fill = i != "8.11 0";
                if (in_fill)
                    out += out.empty() ? "F" : " F";
                continue;
            }
            if (in_fill || !i.starts_with("5."))
                continue;
            std::istringstream in(i.substr(4));
            float x = 0, y = 0;
            in >> x >> y;
            if (x < 0.01F && y < 0.01F)
                continue;  // the push
            std::string item = i[2] == '1' ? "M" : "D";
            int k = 0;
            for (std::size_t n = 0; n < w.size(); ++n)
                if (std::abs(w[n][0] - x) < 1e-4F && std::abs(w[n][1] - y) < 1e-4F)
                    k = static_cast<int>(n) + 1;
            item += k > 0 ? std::to_string(k) : "?";
            if (item[0] == 'M' && !last.empty() && last.substr(1) == item.substr(1))
                continue;  // a move to where the pen is
            if (item[0] == 'M' && !last.empty() && last[0] == 'M') {
                out.resize(out.size() - last.size());
                if (!out.empty() && out.back() == ' ')
                    out.pop_back();
            }
            out += (out.empty() ? "" : " ") + item;
            last = item;
        }
        return out;
    }

    void push_and_clear()
    {
        kirotest::push_held_point();
        display.clear();
    }
    // Where the first line drawn since push_and_clear ends, window x and y.
    std::array<float, 2> first_line_end()
    {
        kirotest::push_held_point();
        for (const kirotest::PenPoint& p : kirotest::pen_points(display.instructions()))
            if (p.line && (p.x > 0.01F || p.y > 0.01F))
                return {p.x, p.y};
        return {0, 0};
    }

    // Nodes of the current superelement at the points, in order.
    std::vector<pg::Ptr> nodes_at(const std::vector<std::array<float, 3>>& points)
    {
        std::vector<pg::Ptr> made;
        for (const auto& p : points)
            made.push_back(node(1, ++numbered, {p[0], p[1], p[2]}));
        return made;
    }

    static void draw(int mode = 0, float shrink = 1.0F, const drawing::TMatrix& m = drawing::kIdentity)
    {
        drawing::DRWSEL(m, 0, 0, shrink, 1, 1, 4, 6, mode, 0, 20.0F);
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const std::string& l : log_lines())
            if (l.find("UNKNOWN ELEMENT TYPE") != std::string::npos)
                out.push_back(l);
        return out;
    }

    int numbered = 0;
};

TEST_F(ElementsTest, LineElementsAreDrawnByTheirOutlineTables)
{
    const std::vector<std::array<float, 3>> p{{0, 0, 0}, {1, 0, 0.5F}, {1, 1, 0},
                                              {0, 1, 1}, {0.5F, 0, 0}, {1, 0.5F, 0}};
    struct Case {
        int type;
        int nodes;
        int mode;
        const char* drawn;
    };
    const Case cases[] = {
        // clang-format off
        {2, 2, 0, "M1 D2"},
        {23, 3, 0, "M1 D2 D3"},
        {23, 3, 1, "M1 D3"},  // presentation mode 1: the end nodes only
        {55, 6, 1, "M1 D3"},
        {16, 2, 0, ""},       // a spring symbol, not an outline: checked below
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        pg::Ptr e = element(c.type, ++numbered, nodes_at({p.begin(), p.begin() + c.nodes}));
        const std::string drawn = path([&] { draw(c.mode); }, {p.begin(), p.begin() + c.nodes});
        if (c.type == 16) {
            EXPECT_TRUE(drawn.ends_with("D2")) << drawn;  // the symbol reaches the second node
        } else {
            EXPECT_EQ(drawn, c.drawn);
        }
        int ierr = 0;
        pg::DELEL(e, ierr);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ElementsTest, SurfacesAreDrawnAsSidePolygonsAndShrinkTowardTheirCentroid)
{
    const std::vector<std::array<float, 3>> p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    element(24, 1, nodes_at(p));
    // Wire: the outline of the side, raised a little toward the eye, so
    // only its x and y are the points'.
    EXPECT_EQ(path([] { draw(0); }, p), "M1 D2 D3 D4 D1");
    EXPECT_EQ(path([] { draw(2); }, p), "F M1 D2 D3 D4 D1");  // filled, then outlined
    const std::vector<std::array<float, 3>> half{
        {0.25F, 0.25F, 0}, {0.75F, 0.25F, 0}, {0.75F, 0.75F, 0}, {0.25F, 0.75F, 0}};
    EXPECT_EQ(path([] { draw(0, 0.5F); }, half), "M1 D2 D3 D4 D1");
    EXPECT_EQ(path([] { draw(0, 1.0F); }, half), "M? D? D? D? D?");
}

TEST_F(ElementsTest, UnknownElementTypesAreReportedAndTheDrawingGoesOn)
{
    const std::vector<std::array<float, 3>> p{{0, 0, 0}, {1, 0, 0}};
    element(12, 1, nodes_at(p));  // a line type the drawing table does not have
    element(2, 2, nodes_at(p));
    EXPECT_EQ(path([] { draw(0); }, p), "M1 D2");
    EXPECT_THAT(messages(), ElementsAre(testing::HasSubstr("UNKNOWN ELEMENT TYPE = 12")));
}

TEST_F(ElementsTest, InPresentationModeOneATypeElevenIsReportedAndStillDrawn)
{
    const std::vector<std::array<float, 3>> p{{0.5F, 0.5F, 0.5F}};
    element(11, 1, nodes_at(p));
    const std::string drawn = path([] { draw(1); }, p);
    EXPECT_THAT(messages(), ElementsAre(testing::HasSubstr("UNKNOWN ELEMENT TYPE = 11")));
    EXPECT_GE(std::count(drawn.begin(), drawn.end(), 'D'), 36);  // the circle
}

TEST_F(ElementsTest, SpringsPointAlongTheirAxisTurnedWithThePlacement)
{
    const std::vector<std::array<float, 3>> p{{0.5F, 0.5F, 0.5F}};
    element(18, 1, nodes_at(p));
    // Turned 90 degrees about Z the global X axis of the element becomes
    // the global Y axis: the spring's strokes run along the window image of Y.
    const std::array<float, 3> placed_origin{-0.5F, 0.5F, 0.5F};
    const std::array<float, 3> along{-0.5F, 1.5F, 0.5F};
    const auto w0 = window(placed_origin);
    const auto w1 = window(along);
    push_and_clear();
    draw(0, 1.0F, drawingtest::kTurnZ);
    const auto first = first_line_end();
    const float dx = first[0] - w0[0];
    const float dy = first[1] - w0[1];
    const float ux = w1[0] - w0[0];
    const float uy = w1[1] - w0[1];
    EXPECT_NEAR(dx * uy - dy * ux, 0.0F, 1e-5F);  // parallel
    EXPECT_GT(dx * ux + dy * uy, 0.0F);           // same way
}

}  // namespace

namespace {

TEST_F(ElementsTest, AnElementOfMoreThanTwentySevenNodesIsNotDrawn)
{
    std::vector<std::array<float, 3>> p;
    for (int k = 0; k < 28; ++k)
        p.push_back({0.03F * static_cast<float>(k), 0.5F, 0.5F});
    element(2, 1, nodes_at(p));
    EXPECT_EQ(path([] { draw(0); }, p), "");
    EXPECT_TRUE(messages().empty());
}

}  // namespace
