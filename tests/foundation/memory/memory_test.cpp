/*
 * Checks the block allocator through its byte counter: a test notes bytes_in_use, takes and frees
 * blocks, and expects the counter to come back to that value. An ALO call answers 1 when it gets a
 * block and 0 when it refuses, and a refused block tests false. The counter and the cap outlast a
 * single block, so the fixture resets them around each test.
 */
#include "foundation/memory/hosper.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

class MemoryTest : public testing::Test {
protected:
    support::ResetGuard<support::reset_foundation> resets_;
};

TEST_F(MemoryTest, BlocksOfEachKindAreUsableAndFreeInAnyOrder)
{
    const std::size_t before = hosper::bytes_in_use();
    hosper::IntBlock ints;
    hosper::LogBlock flags;
    hosper::ReaBlock reals;
    hosper::ChrBlock chars;
    ASSERT_EQ(hosper::ALOINT(100, ints), 1);
    ASSERT_EQ(hosper::ALOLOG(3, flags), 1);
    ASSERT_EQ(hosper::ALOREA(7, reals), 1);
    ASSERT_EQ(hosper::ALOCHR(11, chars), 1);
    // The counter has no header or rounding in it: 400 + 12 + 28 + 11 = 451 bytes.
    EXPECT_EQ(hosper::bytes_in_use() - before, 100 * 4 + 3 * 4 + 7 * 4 + 11u);
    ints[99] = -5;
    reals[6] = 2.5F;
    chars[10] = 'x';
    EXPECT_EQ(ints[99], -5);
    EXPECT_EQ(reals.elements().size(), 7u);

    hosper::FREREA(reals);
    hosper::FREINT(ints);
    hosper::FRECHR(chars);
    hosper::FRELOG(flags);
    EXPECT_FALSE(ints);
    EXPECT_EQ(hosper::bytes_in_use(), before);
    hosper::FREINT(ints);  // a second free of the same block does nothing
    EXPECT_EQ(hosper::bytes_in_use(), before);
}

TEST_F(MemoryTest, RefusesEmptyNegativeAndOverlargeRequestsWithoutABlock)
{
    hosper::IntBlock block;
    EXPECT_EQ(hosper::ALOINT(0, block), 0);
    EXPECT_EQ(hosper::ALOINT(-4, block), 0);
    EXPECT_FALSE(block);
    // So many four-byte elements have a byte size beyond 64 bits; the count must be refused before
    // a wrapped product can look small.
    EXPECT_FALSE(block.allocate(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(block);
}

TEST_F(MemoryTest, CapRefusesWhatWouldExceedItAndFreeingMakesRoom)
{
    hosper::set_allocation_cap_for_tests(hosper::bytes_in_use() + 1000);
    hosper::IntBlock a;
    hosper::IntBlock b;
    ASSERT_EQ(hosper::ALOINT(200, a), 1);  // 800 bytes
    EXPECT_EQ(hosper::ALOINT(100, b), 0);  // 400 more would pass the cap
    EXPECT_FALSE(b);
    EXPECT_EQ(hosper::ALOINT(50, b), 1);  // 200 fit
    hosper::FREINT(a);
    hosper::ChrBlock c;
    // b still holds 200 bytes, so these 800 reach the cap of 1000 exactly, which is allowed.
    EXPECT_EQ(hosper::ALOCHR(800, c), 1);
}

TEST_F(MemoryTest, MovingABlockKeepsOneOwner)
{
    const std::size_t before = hosper::bytes_in_use();
    hosper::IntBlock a;
    ASSERT_EQ(hosper::ALOINT(10, a), 1);
    a[0] = 42;
    hosper::IntBlock b = std::move(a);
    EXPECT_EQ(b[0], 42);
    {
        hosper::IntBlock c = std::move(b);
    }
    // a and b are still in scope but own nothing; the end of c gave the 40 bytes back.
    EXPECT_EQ(hosper::bytes_in_use(), before);
}

}  // namespace
