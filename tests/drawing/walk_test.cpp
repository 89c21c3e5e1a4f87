#include "tests/drawing/fixture.h"

#include "datamodel/support.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/utility/jurvak.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using drawingtest::DrawingTest;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::FloatNear;
using testing::Pointwise;

class WalkTest : public DrawingTest {
protected:
    struct Visit {
        std::int32_t type;
        std::int32_t index;
        drawing::TMatrix matrix;
    };
    // Every occurrence the walk returns from (type, 1).
    static std::vector<Visit> walk(std::int32_t type, int first_level_only = 1)
    {
        std::vector<Visit> visits;
        int ierr = 0;
        pg::Ptr start;
        pg::GIPASU(type, 1, start, ierr);
        pg::Ptr at = start;
        for (int first = 1;; first = 0) {
            int end = 0;
            Visit v{};
            drawing::DRWLOP(first, first_level_only, 0, 0, at, end, at, v.type, v.index, v.matrix, ierr);
            EXPECT_EQ(ierr, 0);
            if (end == 1 || ierr != 0) {
                EXPECT_TRUE(at.is_none());
                EXPECT_EQ(v.matrix, drawing::kIdentity);
                return visits;
            }
            visits.push_back(v);
        }
    }
    static std::string names(const std::vector<Visit>& visits)
    {
        std::string out;
        for (const Visit& v : visits)
            out += "(" + std::to_string(v.type) + "," + std::to_string(v.index) + ")";
        return out;
    }
};

TEST_F(WalkTest, ComposesPlacementsOverTwoLevelsAndThroughAMirror)
{
    assembly();
    const std::vector<Visit> visits = walk(20);
    ASSERT_EQ(names(visits), "(1,1)(1,2)(1,3)(1,4)(2,1)");
    const drawing::TMatrix shifted{1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    // (1,3) is (1,1) inside the mirrored (10,2): x -> -(x + 10), y + 100.
    const drawing::TMatrix mirrored_shift{-1, 0, 0, 0, 1, 0, 0, 0, 1, -10, 100, 0};
    // (1,4) is (1,2): turned about Z, then mirrored: (x, y) -> (y, x + 100).
    const drawing::TMatrix mirrored_turn{0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0};
    EXPECT_THAT(visits[0].matrix, Pointwise(FloatNear(1e-6F), shifted));
    EXPECT_THAT(visits[1].matrix, Pointwise(FloatNear(1e-6F), drawingtest::kTurnZ));
    EXPECT_THAT(visits[2].matrix, Pointwise(FloatNear(1e-6F), mirrored_shift));
    EXPECT_THAT(visits[3].matrix, Pointwise(FloatNear(1e-6F), mirrored_turn));
    EXPECT_THAT(visits[4].matrix, Pointwise(FloatNear(1e-6F), drawing::kIdentity));

    // Each occurrence keeps its placement, the second-level ones too.
    int ierr = 0;
    pg::Ptr second;
    pg::GIPASU(10, 2, second, ierr);
    drawing::TMatrix stored{};
    pg::GASUTM(second, stored, ierr);
    EXPECT_THAT(stored, Pointwise(FloatNear(1e-6F), drawingtest::kMirrorX));
}

// A product of two finite moves beyond the largest real (a model made
// before CHECK-INCLUDE refused it) is neither returned nor stored, and what
// lies below that occurrence is left out with it; the rest is walked.
TEST_F(WalkTest, LeavesOutAnOccurrenceWhosePlacementIsNotFinite)
{
    superelement(1);
    superelement(10);
    drawing::TMatrix far = drawing::kIdentity;
    far[9] = 3.0E38F;
    include(10, 1, far);
    superelement(20);
    include(20, 10, drawing::kIdentity);
    include(20, 1, drawing::kIdentity);
    superelement(30);
    include(30, 20, far);

    // In 30, 20 and the 10 in it lie at far, the 1 in that 10 at twice far:
    // left out; 20's own 1 at far.
    const std::vector<Visit> visits = walk(30, 0);
    ASSERT_EQ(visits.size(), 4U) << names(visits);
    EXPECT_EQ(visits[3].type, 1);
    EXPECT_EQ(visits[3].matrix, far);
    for (const Visit& v : visits)
        for (float value : v.matrix)
            EXPECT_TRUE(std::isfinite(value)) << names(visits);
}

// A walk that goes on after any occurrence it returned, not only the last
// one, returns what the walk from the start returned after it, placements
// and all.
TEST_F(WalkTest, GoesOnAfterAnyOccurrenceItReturnedAsFromTheStart)
{
    assembly();
    const std::vector<Visit> whole = walk(20, 0);
    ASSERT_EQ(whole.size(), 8U);
    int ierr = 0;
    pg::Ptr start;
    pg::GIPASU(20, 1, start, ierr);
    for (std::size_t k = 0; k + 1 < whole.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "after " << names({whole[k]}));
        int end = 0;
        Visit v{};
        pg::Ptr at = start;
        drawing::DRWLOP(1, 0, 0, 0, start, end, at, v.type, v.index, v.matrix, ierr);
        pg::GIPASU(whole[k].type, whole[k].index, at, ierr);
        std::vector<Visit> rest;
        for (;;) {
            drawing::DRWLOP(0, 0, 0, 0, at, end, at, v.type, v.index, v.matrix, ierr);
            ASSERT_EQ(ierr, 0);
            if (end == 1)
                break;
            rest.push_back(v);
        }
        ASSERT_EQ(names(rest), names({whole.begin() + static_cast<std::ptrdiff_t>(k) + 1, whole.end()}));
        for (std::size_t i = 0; i < rest.size(); ++i)
            EXPECT_EQ(rest[i].matrix, whole[k + 1 + i].matrix) << names({rest[i]});
    }
}

// Each occurrence is placed as its parent (PARASU) and the superelement
// element of its counterpart below the parent type's first occurrence
// (REFASU) place it, also where deleting a first occurrence and including
// it again has put it behind its copies, copies of copies hang below it,
// and the first occurrence a copy stands for lies outside the walk.
TEST_F(WalkTest, PlacesEveryOccurrenceAsItsParentAndCounterpartPlaceIt)
{
    const auto moved = [](float x, float y) {
        drawing::TMatrix m = drawing::kIdentity;
        m[9] = x;
        m[10] = y;
        return m;
    };
    // Deletes an occurrence of the assembly `parent` as DELETE INCLUDED
    // does: its superelement element, then the occurrence.
    const auto remove = [](std::int32_t parent, std::int32_t type, std::int32_t index) {
        select(parent);
        pg::Ptr element;
        pg::GIPELS(type, index, element);
        int ierr = 0;
        pg::DELEL(element, ierr);
        int kept = 0;
        pg::DELASU(type, index, kept, ierr);
        ASSERT_EQ(ierr, 0);
    };
    // The placement of an occurrence below the start, from those routines.
    std::function<drawing::TMatrix(pg::Ptr, pg::Ptr)> placed = [&](pg::Ptr start, pg::Ptr o) {
        if (o == start)
            return drawing::kIdentity;
        int ierr = 0;
        pg::Ptr parent;
        pg::PARASU(o, parent, ierr);
        std::int32_t type = 0, index = 0, parent_type = 0, parent_index = 0, counterpart = 0;
        pg::GASUDT(o, pg::lidata::SuperelementType, type, ierr);
        pg::GASUDT(o, pg::lidata::SuperelementIndex, index, ierr);
        pg::GASUDT(parent, pg::lidata::SuperelementType, parent_type, ierr);
        pg::GASUDT(parent, pg::lidata::SuperelementIndex, parent_index, ierr);
        pg::REFASU(0, parent_type, parent_index, type, counterpart, index, ierr);
        EXPECT_EQ(ierr, 0);
        select(parent_type);
        pg::Ptr element;
        pg::GIPELS(type, counterpart, element);
        drawing::TMatrix own = drawing::kIdentity;
        if (!element.is_none())
            pg::GELTMT(element, own);
        drawing::TMatrix result{};
        qalmik::TRNCMB(placed(start, parent), own, result);
        return result;
    };
    const auto check = [&](std::int32_t top, std::size_t count) {
        SCOPED_TRACE(testing::Message() << "walk of " << top);
        const std::vector<Visit> visits = walk(top, 0);
        EXPECT_EQ(visits.size(), count) << names(visits);
        int ierr = 0;
        pg::Ptr start;
        pg::GIPASU(top, 1, start, ierr);
        for (const Visit& v : visits) {
            pg::Ptr o;
            pg::GIPASU(v.type, v.index, o, ierr);
            EXPECT_EQ(v.matrix, placed(start, o)) << names({v});
        }
    };

    superelement(1);
    superelement(2);
    superelement(10);
    include(10, 1, moved(1, 0));
    include(10, 1, moved(2, 0));
    include(10, 2, moved(3, 0));
    include(10, 1, moved(4, 0));
    remove(10, 1, 1);  // back under the root
    remove(10, 1, 3);
    include(10, 1, moved(5, 0));  // the first occurrence, now behind its copy
    include(10, 1, moved(6, 0));  // a copy that takes index 3 again
    check(10, 5);

    superelement(20);
    include(20, 10, moved(0, 10));
    include(20, 10, drawingtest::kMirrorX);
    include(20, 2, moved(0, 30));
    include(20, 10, drawingtest::kTurnZ);
    remove(20, 10, 1);
    include(20, 10, moved(0, 50));
    check(20, 1 + 3 * 5 + 1);

    superelement(30);
    include(30, 20, moved(100, 0));
    include(30, 10, moved(200, 0));
    include(30, 20, drawingtest::kMirrorX);
    include(30, 1, moved(300, 0));
    check(30, 1 + 2 * 17 + 5 + 1);
    remove(30, 20, 1);  // the copy left stands for an occurrence outside the walk
    check(30, 1 + 17 + 5 + 1);
}

// Two occurrences each other's parent and first child, as a damaged file
// could link them: the walk that climbs from one of them towards its start
// stops the run instead of climbing for ever, on the first level it reads
// that such a loop puts at odds with the children, or on its own count of
// steps.
TEST_F(WalkTest, ParentsThatLeadRoundStopTheWalk)
{
    assembly();
    int ierr = 0;
    pg::Ptr start, upper, lower;
    pg::GIPASU(20, 1, start, ierr);
    pg::GIPASU(10, 1, upper, ierr);
    pg::GIPASU(1, 1, lower, ierr);
    ASSERT_EQ(ierr, 0);
    {
        pg::AdministrationScope admin("TEST");
        pg::View(pg::DataType::ActualSuperelement, upper).putp(pg::layout::asu::Back, lower);
        pg::View(pg::DataType::ActualSuperelement, lower).putp(pg::layout::asu::FirstChild, upper);
    }
    Visit v{};
    int end = 0;
    pg::Ptr at;
    drawing::DRWLOP(1, 0, 0, 0, start, end, at, v.type, v.index, v.matrix, ierr);
    ASSERT_EQ(at, start);
    EXPECT_THROW(drawing::DRWLOP(0, 0, 0, 0, lower, end, at, v.type, v.index, v.matrix, ierr), jurvak::ExitRequested);
    EXPECT_TRUE(logged("SYSTEM ERROR IN ROUTINE: GASUDT") || logged("SYSTEM ERROR IN ROUTINE: DRWLOP"));
    after_stop();
}

TEST_F(WalkTest, StartsAtAFirstLevelStartAndWalksEveryLevelWhenAsked)
{
    assembly();
    EXPECT_EQ(names(walk(1)), "(1,1)");  // the start itself, with the identity
    EXPECT_EQ(names(walk(10, 0)), "(10,1)(1,1)(1,2)");
    EXPECT_EQ(names(walk(20, 0)), "(20,1)(10,1)(1,1)(1,2)(10,2)(1,3)(1,4)(2,1)");
}

}  // namespace

namespace {

TEST_F(WalkTest, BoxesTheAssemblyAndStoresTheBoxOfEveryRepeatedType)
{
    assembly();
    float size = 0.0F;
    std::array<float, 3> centre{};
    int ierr = 0;
    drawing::SELBOX(20, 0, 0, size, centre, ierr);
    ASSERT_EQ(ierr, 0);
    // x -11 .. 11, y 0 .. 101, z 0 .. 2
    EXPECT_NEAR(size, std::sqrt(22.0F * 22.0F + 101.0F * 101.0F + 4.0F), 1e-3F);
    EXPECT_THAT(centre, Pointwise(FloatNear(1e-5F), std::array<float, 3>{0.0F, 50.5F, 1.0F}));

    std::array<float, 3> low{}, high{};
    int stored = 0;
    pg::GCOSEL(1, 0, low, high, stored, ierr);
    EXPECT_EQ(stored, 1);
    EXPECT_THAT(low, ElementsAre(0.0F, 0.0F, 0.0F));
    EXPECT_THAT(high, ElementsAre(1.0F, 1.0F, 0.0F));
    pg::GCOSEL(2, 0, low, high, stored, ierr);
    EXPECT_EQ(stored, 0);  // one occurrence only

    for (const std::array<std::int32_t, 2>& o : {std::array<std::int32_t, 2>{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}}) {
        pg::Ptr p;
        pg::GIPASU(o[0], o[1], p, ierr);
        int digit = 0;
        pg::GASUTG(p, 4, digit, ierr);
        EXPECT_EQ(digit, 1) << o[0] << "," << o[1];
    }
}

TEST_F(WalkTest, AnAssemblyWithoutNodesHasTheUnitBoxAtTheOrigin)
{
    superelement(3);
    superelement(30);
    include(30, 3, drawingtest::kTurnZ);
    float size = 0.0F;
    std::array<float, 3> centre{9, 9, 9};
    int ierr = 0;
    drawing::SELBOX(30, 0, 0, size, centre, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(size, 1.0F);
    EXPECT_THAT(centre, ElementsAre(0.0F, 0.0F, 0.0F));
}

TEST_F(WalkTest, NodeBoxTakesTaggedNodesOnly)
{
    assembly();
    select(1);
    pg::PNODTG(nodes1[2], 2, 1);
    pg::PNODTG(nodes1[3], 2, 1);
    std::array<float, 6> box{};
    drawing::NODBOX(0, 0, box);
    EXPECT_THAT(box, ElementsAre(0.0F, 0.0F, 0.0F, 1.0F, 1.0F, 0.0F));
    drawing::NODBOX(2, 1, box);
    EXPECT_THAT(box, ElementsAre(0.0F, 1.0F, 0.0F, 1.0F, 1.0F, 0.0F));
}

TEST_F(WalkTest, PlacedBoxHoldsAllEightCornersOfARotatedBox)
{
    const float c = std::sqrt(0.5F);
    const drawing::TMatrix turn45{c, c, 0, -c, c, 0, 0, 0, 1, 0, 0, 5};
    const std::array<float, 6> box{0, 0, 0, 1, 1, 1};
    std::array<float, 6> result{};
    int first = 1;
    drawing::TRFBOX(first, turn45, box, result);
    EXPECT_EQ(first, 0);
    EXPECT_THAT(result, Pointwise(FloatNear(1e-6F), std::array<float, 6>{-c, 0, 5, c, 2 * c, 6}));
    // Without the first flag the box only widens.
    const std::array<float, 6> small{0, 0, 0, 0.1F, 0.1F, 0.1F};
    drawing::TRFBOX(first, drawing::kIdentity, small, result);
    EXPECT_THAT(result, Pointwise(FloatNear(1e-6F), std::array<float, 6>{-c, 0, 0, c, 2 * c, 6}));
}

}  // namespace
