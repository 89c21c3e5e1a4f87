#include "reports/reports.h"

#include "application/application.h"
#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "store/dorvel.h"
#include "tests/application/application_fixture.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kModelUnit = 12;

// A new model with superelement 10 current, its nodes and elements made
// through the data model.
class DofstaTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        application::detail::start_model_store();
        int iostat = 0;
        jurvak::OPNDIR(kModelUnit, dir_.path().string() + "/", "M", ".MOD", "NEW", 16384, iostat);
        ASSERT_EQ(iostat, 0);
        std::string maker;
        int version = 0;
        int ierr = 0;
        pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
        pg::NEWSEL(10, 0, ierr);
        pg::CURSEL(10, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }
    void TearDown() override
    {
        dorvel::CLSFIL(kModelUnit, -1);
        int iostat = 0;
        jurvak::CLSDIR(kModelUnit, iostat);
        ApplicationTest::TearDown();
    }

    // Node k at (k, 0, 0), with a boundary condition unless codes is empty.
    pg::Ptr node(std::int32_t k, const std::vector<std::int32_t>& codes = {})
    {
        pg::Ptr made;
        int ierr = 0;
        pg::NEWNOD({5, 1, k}, {static_cast<float>(k), 0, 0}, made, ierr);
        EXPECT_EQ(ierr, 0);
        if (!codes.empty()) {
            pg::Bndcod c{};
            std::copy(codes.begin(), codes.end(), c.begin());
            pg::Ptr b;
            pg::NEWBND(0, c, pg::Ptr::none(), b, ierr);
            pg::PNODIP(made, 0, pg::lip::Boundary, b);
        }
        return made;
    }
    void element(std::int32_t number, const std::vector<pg::Ptr>& on)
    {
        pg::Ptr made;
        int ierr = 0;
        const int n = static_cast<int>(on.size());
        pg::NEWELB(1, number, n, on, n, made, ierr);
        ASSERT_EQ(ierr, 0);
    }

    struct Figures {
        std::int64_t free = -1, bandwidth = -1, super = -1, constrained = -1;
    };
    static Figures figures()
    {
        Figures f;
        reports::DOFSTA(f.free, f.bandwidth, f.super, f.constrained);
        return f;
    }

    support::TempDir dir_;
};

TEST_F(DofstaTest, CountsByCodeAndSpansInFreeDegreesOfFreedom)
{
    // Node 1: six free (no boundary); node 2: three fixed, one super, a
    // missing and a free one; node 3: nothing free; node 4: six free.
    const pg::Ptr n1 = node(1);
    const pg::Ptr n2 = node(2, {1, 1, 1, 104, -1, 0});
    const pg::Ptr n3 = node(3, {1, 1, 1, 1, 1, 1});
    const pg::Ptr n4 = node(4);
    Figures f = figures();
    EXPECT_EQ(f.free, 13);
    EXPECT_EQ(f.super, 1);
    EXPECT_EQ(f.constrained, 10);
    EXPECT_EQ(f.bandwidth, 0);  // no elements

    // Nodes without a free degree of freedom do not count: element 2 spans
    // from node 2's only free one (7) to node 4's last (13).
    element(1, {n1, n3});
    element(2, {n3, n4, n2});
    f = figures();
    EXPECT_EQ(f.bandwidth, 6);
    element(3, {n2, n1});
    EXPECT_EQ(figures().bandwidth, 6);
    element(4, {n4, n1});
    EXPECT_EQ(figures().bandwidth, 12);
}

TEST_F(DofstaTest, ElementsOfManyNodesAreTakenWhole)
{
    // More than the 27 nodes a fixed buffer would hold: the last node
    // decides the span.
    std::vector<pg::Ptr> on;
    for (std::int32_t k = 1; k <= 40; ++k)
        on.push_back(node(k));
    element(1, on);
    EXPECT_EQ(figures().bandwidth, 239);
}

}  // namespace
