// The outline container.

#include "graphics/hidden/hlhs.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace {

std::vector<float> xs(const hlhs::Outline& v)
{
    std::vector<float> out;
    for (const hlhs::Vertex& p : v)
        out.push_back(p.x);
    return out;
}

// Closing an outline adds a copy of its own first vertex; when that
// push grows the storage the copy must still be of the vertex, not of
// storage already freed.
TEST(OutlineTest, ClosingCopyAndEditsKeepTheVerticesAsAVectorWould)
{
    hlhs::Outline v;
    for (int n = 1; n <= 4; ++n)
        v.push_back({static_cast<float>(n), 0, 0});
    v.push_back(v.front());  // grows past four
    EXPECT_EQ(xs(v), (std::vector<float>{1, 2, 3, 4, 1}));
    v.erase(v.begin() + 1);
    v.pop_back();
    EXPECT_EQ(xs(v), (std::vector<float>{1, 3, 4}));
    v = std::vector<hlhs::Vertex>{{7, 0, 0}, {8, 0, 0}};
    EXPECT_EQ(xs(v), (std::vector<float>{7, 8}));
    const std::vector<hlhs::Vertex> out = v;
    EXPECT_EQ(out.size(), 2u);
    v.resize(3);
    EXPECT_EQ(xs(v), (std::vector<float>{7, 8, 0}));
    EXPECT_THROW(v.at(3), std::out_of_range);
}

// A copy, made or assigned, holds vertices of its own: writing either
// leaves the other as it was.
TEST(OutlineTest, ACopyHoldsVerticesOfItsOwn)
{
    const hlhs::Outline whole{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {9, 0, 0}};
    hlhs::Outline copy = whole;
    EXPECT_NE(copy.data(), whole.data());
    EXPECT_TRUE(copy == whole);
    copy[1].x = 5;
    EXPECT_FALSE(copy == whole);
    hlhs::Outline assigned{{4, 0, 0}};
    assigned = copy;
    assigned.push_back({6, 0, 0});
    EXPECT_EQ(xs(assigned), (std::vector<float>{1, 5, 3, 9, 6}));
    EXPECT_EQ(xs(copy), (std::vector<float>{1, 5, 3, 9}));
    EXPECT_EQ(xs(whole), (std::vector<float>{1, 2, 3, 9}));
}

// A polygon lays its plane in the room its outline leaves: growing,
// shrinking, assigning and moving the outline keep the plane, box and fill,
// and storage grown far past its first size keeps every vertex.
TEST(OutlineTest, AnOutlineKeepsItsVerticesAndLeavesThePolygonsFieldsAlone)
{
    hlhs::Polygon q;
    q.v = {{1, 0, 0}, {2, 0, 0}};
    q.a = 1.5f;
    q.b = -2;
    q.box = {1, 2, 3, 4, 5, 6};
    q.fill = 7;
    std::vector<float> expected = {1, 2};
    for (int n = 3; n <= 1000; ++n) {
        q.v.push_back({static_cast<float>(n), 0, 0});
        expected.push_back(static_cast<float>(n));
    }
    EXPECT_EQ(xs(q.v), expected);
    q.v.resize(3);
    q.v.erase(q.v.begin());
    hlhs::Polygon moved = std::move(q);  // q keeps its own fields, its outline emptied
    moved.v = hlhs::Outline{{9, 0, 0}};
    moved.v.clear();
    moved.v.resize(5);
    for (const hlhs::Polygon* p : {&q, &moved}) {
        EXPECT_EQ(p->a, 1.5f);
        EXPECT_EQ(p->b, -2);
        EXPECT_EQ(p->box[5], 6);
        EXPECT_EQ(p->fill, 7u);
    }
    EXPECT_EQ(moved.v.size(), 5u);
    EXPECT_THROW(moved.v.resize(hlhs::Outline::kMaxSize + 1), std::length_error);
    EXPECT_EQ(moved.v.size(), 5u);
}

}  // namespace
