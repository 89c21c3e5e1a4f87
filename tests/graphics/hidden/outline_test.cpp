// The outline container: a vertex list that owns its vertices or views
// them in the collection's store.

#include "graphics/hidden/hlhs.h"

#include <gtest/gtest.h>

#include <array>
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

// A view changes its vertices where they lie, shrinks in place, and takes
// them into storage of its own before it grows, or when it is assigned,
// so the store past it is never written.
TEST(OutlineTest, AViewWritesOnlyTheVerticesItViews)
{
    std::array<hlhs::Vertex, 4> store{{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {9, 0, 0}}};
    hlhs::Outline view = hlhs::Outline::view(store.data(), 3);
    view[1].x = 5;
    EXPECT_EQ(store[1].x, 5);
    view.pop_back();
    EXPECT_TRUE(view.is_view());
    view.push_back({6, 0, 0});
    EXPECT_FALSE(view.is_view());
    EXPECT_EQ(xs(view), (std::vector<float>{1, 5, 6}));
    EXPECT_EQ(store[2].x, 3);

    hlhs::Outline assigned = hlhs::Outline::view(store.data(), 2);
    assigned = {{4, 0, 0}, {4, 1, 0}, {4, 2, 0}};
    EXPECT_FALSE(assigned.is_view());
    EXPECT_EQ(store[0].x, 1);
    EXPECT_EQ(store[3].x, 9);

    const hlhs::Outline whole = hlhs::Outline::view(store.data(), 4);
    const hlhs::Outline copy = whole;
    EXPECT_FALSE(copy.is_view());
    EXPECT_NE(copy.data(), store.data());
    EXPECT_TRUE(copy == whole);
    EXPECT_FALSE(copy == view);
}

}  // namespace
