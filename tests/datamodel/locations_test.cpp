/*
 * Tests records that hold n triples of integers, a counter and a name pointer. The helper make
 * creates one from its first triple, and triple reads any of them back. The other tests check
 * which record GIPSOC picks from the chain and the stop that follows when n is 0.
 */
#include "datamodel/pg.h"
#include "tests/datamodel/selected_model.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using pg::Ptr;
using Triple = std::array<std::int32_t, 3>;

class Locations : public SelectedModel {
protected:
    static Ptr make(int n, Triple first)
    {
        Ptr location;
        int ierr = 0;
        pg::NEWSOC(n, first, location, ierr);
        EXPECT_EQ(ierr, 0);
        return location;
    }

    static Triple triple(Ptr location, int k)
    {
        // The -7 values survive when k is outside 1 to n, as GSUSOC then writes nothing.
        Triple t = {-7, -7, -7};
        pg::GSUSOC(location, k, t);
        return t;
    }
};

TEST_F(Locations, HoldNTriplesTheFirstGivenAndTheOthersZero)
{
    const Ptr location = make(3, {12, 4, 5});
    int n = 0, counter = -1;
    pg::GNUSOC(location, n);
    EXPECT_EQ(n, 3);
    pg::GNISOC(location, counter);
    EXPECT_EQ(counter, 0);
    Ptr name;
    pg::GNMSOC(location, name);
    EXPECT_TRUE(name.is_none());
    EXPECT_EQ(triple(location, 1), (Triple{12, 4, 5}));
    EXPECT_EQ(triple(location, 2), (Triple{0, 0, 0}));
    EXPECT_EQ(triple(location, 3), (Triple{0, 0, 0}));

    // k outside 1..n neither writes nor reads.
    for (int k : {0, 4})
        pg::PSUSOC(location, k, Triple{9, 9, 9});
    EXPECT_EQ(triple(location, 0), (Triple{-7, -7, -7}));
    EXPECT_EQ(triple(location, 4), (Triple{-7, -7, -7}));
    pg::PSUSOC(location, 3, Triple{1, 2, 3});
    EXPECT_EQ(triple(location, 3), (Triple{1, 2, 3}));
    EXPECT_EQ(triple(location, 2), (Triple{0, 0, 0}));

    // INISOC adds to the counter instead of setting it: 0 + 2 - 1 = 1.
    pg::INISOC(location, 2);
    pg::INISOC(location, -1);
    pg::GNISOC(location, counter);
    EXPECT_EQ(counter, 1);
    pg::PNMSOC(location, Ptr(77));
    pg::GNMSOC(location, name);
    EXPECT_EQ(name, Ptr(77));

    // The pointer taken before reopening must still lead to the same triple afterwards.
    reopen();
    EXPECT_EQ(triple(location, 3), (Triple{1, 2, 3}));
}

TEST_F(Locations, GipsocTakesTheFirstSingleTripleOfTheCurrentType)
{
    // The preset 5 shows that none is really stored when the sole record has another type, 13
    // instead of 12.
    Ptr found(5);
    const Ptr other = make(1, {13, 0, 0});
    pg::GIPSOC(found);
    EXPECT_TRUE(found.is_none());
    const Ptr two = make(2, {12, 0, 0});  // two triples: skipped
    const Ptr one = make(1, {12, 3, 0});  // ISUIN is not compared
    const Ptr later = make(1, {12, 0, 0});
    pg::GIPSOC(found);
    EXPECT_EQ(found, one);

    std::vector<Ptr> walked;
    Ptr p;
    for (pg::GFSSOC(p); !p.is_none(); pg::GNXSOC(p, p))
        walked.push_back(p);
    EXPECT_EQ(walked, (std::vector<Ptr>{other, two, one, later}));
    // With one gone, later is the next match in chain order; two is still passed over for its
    // second triple.
    pg::DELSOC(one);
    pg::GIPSOC(found);
    EXPECT_EQ(found, later);

    int ierr = 0;
    pg::CURSEL(-1, 0, ierr);
    pg::GIPSOC(found);
    EXPECT_TRUE(found.is_none());  // nothing selected, nothing found
}

TEST_F(Locations, NoRoomForATripleStops)
{
    const auto lines = model_.expect_stop(
        [] {
            Ptr location;
            int ierr = 0;
            pg::NEWSOC(0, Triple{1, 2, 3}, location, ierr);
        },
        "NEWSOC");
    // Stops the test here on an empty list, on which front() would be undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "      ILLEGAL SIZE OF DATA INSTANCE, NSIZE =      3");
}

}  // namespace
