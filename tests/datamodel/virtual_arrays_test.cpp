#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "store/dorvel.h"

#include "tests/datamodel/model_fixture.h"
#include "tests/datamodel/stops.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;

// Words 0 .. 2 of a page and its length.
struct PageHead {
    int length;
    std::int32_t first;
    std::int32_t span;
    std::int32_t entry0;
};

PageHead head_of(Ptr page)
{
    int index = 0, length = 0;
    dorvel::BUFDAT(pg::number(DataType::VirtualArrayPage), page.value, index, length);
    PageHead h{length, 0, 0, 0};
    dorvel::GEINVA(index, 1, length, h.first);
    dorvel::GEINVA(index, 2, length, h.span);
    dorvel::GEINVA(index, 3, length, h.entry0);
    return h;
}

Ptr root_of(int slot) { return pg::state().arrays[static_cast<std::size_t>(slot - 1)].root; }

class VirtualArrayTest : public ::testing::Test {
protected:
    explicit VirtualArrayTest(int buffers = dorvel::kMinimumBuffers) : model_(buffers)
    {
        ModelFile::declare(DataType::VirtualArrayPage);
    }

    void random_workload();

    int open(Ptr root = Ptr::none())
    {
        int slot = 0, ierr = 0;
        pg::FIXARR(-1, root, slot, ierr);
        EXPECT_EQ(ierr, 0);
        return slot;
    }

    static void put(int slot, int index, std::int32_t value)
    {
        int ierr = 0;
        pg::PUIARR(slot, index, value, ierr);
        ASSERT_EQ(ierr, 0) << "index " << index;
    }

    static std::int32_t get(int slot, int index)
    {
        std::int32_t value = 77;
        pg::GEIARR(slot, index, value);
        return value;
    }

    static int pages() { return ModelFile::live(DataType::VirtualArrayPage); }

    StopSeam seam_;
    ModelFile model_;
};

TEST_F(VirtualArrayTest, AnEmptyArrayReadsEmptyValuesAndHasNoPage)
{
    const int slot = open();
    EXPECT_EQ(get(slot, 1), 0);
    Ptr p(5);
    pg::GEPARR(slot, 123456, p);
    EXPECT_TRUE(p.is_none());
    Ptr root(5);
    int ierr = 0;
    pg::RELARR(root, slot, ierr);
    EXPECT_TRUE(root.is_none());
    EXPECT_EQ(pages(), 0);
}

TEST_F(VirtualArrayTest, TheRootGrowsUpwardsKeepingItsFirstIndex)
{
    const int slot = open();
    put(slot, 1, 1);
    const Ptr data_root = root_of(slot);
    EXPECT_EQ(pages(), 1);
    const PageHead one = head_of(data_root);
    EXPECT_EQ(one.length, 53);
    EXPECT_EQ(one.first, 1);
    EXPECT_EQ(one.span, 1);

    put(slot, 51, 51);  // past the first page: a root of span 50 above it
    const PageHead two = head_of(root_of(slot));
    EXPECT_EQ(two.first, 1);
    EXPECT_EQ(two.span, 50);
    EXPECT_EQ(two.entry0, data_root.value);
    EXPECT_EQ(pages(), 3);

    const Ptr middle_root = root_of(slot);
    put(slot, 2600, 2600);  // past 2500: another root of span 2500
    const PageHead three = head_of(root_of(slot));
    EXPECT_EQ(three.first, 1);
    EXPECT_EQ(three.span, 2500);
    EXPECT_EQ(three.entry0, middle_root.value);
    EXPECT_EQ(pages(), 6);  // plus an index page for 2501.. and a data page for 2551..

    for (int index : {1, 51, 2600})
        EXPECT_EQ(get(slot, index), index);
    EXPECT_EQ(get(slot, 2), 0);
}

TEST_F(VirtualArrayTest, ReadingAHoleCreatesNothing)
{
    const int slot = open();
    put(slot, 2600, 5);
    const int before = pages();
    for (int index : {1, 60, 2500, 2550, 2601, 124999, 125001, 2000000000})
        EXPECT_EQ(get(slot, index), 0) << index;
    EXPECT_EQ(pages(), before);
}

TEST_F(VirtualArrayTest, PointerArraysFillNewPagesWithTheNoPointerValue)
{
    const int slot = open();
    int ierr = 0;
    pg::PUPARR(slot, 75, Ptr(9), ierr);
    ASSERT_EQ(ierr, 0);
    for (int index : {51, 74, 76, 100}) {
        Ptr p(5);
        pg::GEPARR(slot, index, p);
        EXPECT_TRUE(p.is_none()) << index;
    }
    Ptr p;
    pg::GEPARR(slot, 75, p);
    EXPECT_EQ(p, Ptr(9));
}

class SmallPoolVirtualArrayTest : public VirtualArrayTest {
protected:
    SmallPoolVirtualArrayTest() : VirtualArrayTest(3) {}
};

TEST_F(VirtualArrayTest, MatchesAMapUnderRandomWorkloads) { random_workload(); }

TEST_F(SmallPoolVirtualArrayTest, MatchesAMapUnderRandomWorkloadsWithFewBuffers) { random_workload(); }

// Random puts and gets against a map, with the array closed and opened
// again by its root, the file saved and reopened, and at the end every
// page deleted. Spreads from one page to four levels. QUBRIX_FIRST_SEED
// gives another workload.
void VirtualArrayTest::random_workload()
{
    std::mt19937 random(support::first_seed(1357));
    const int rounds = support::iterations(500);
    for (int spread : {50, 3000, 400000}) {
        SCOPED_TRACE(spread);
        int slot = open();
        std::map<int, std::int32_t> reference;
        for (int step = 0; step < 20 * rounds; ++step) {
            const int index = 1 + static_cast<int>(random() % static_cast<unsigned>(spread));
            if (random() % 2 == 0) {
                const auto value = static_cast<std::int32_t>(random());
                put(slot, index, value);
                reference[index] = value;
            } else {
                const auto it = reference.find(index);
                ASSERT_EQ(get(slot, index), it == reference.end() ? 0 : it->second) << index;
            }
            if (step % 997 == 0) {
                Ptr root;
                int ierr = 0;
                pg::RELARR(root, slot, ierr);
                if (step % 2 == 0) {
                    model_.reopen();
                    ModelFile::declare(DataType::VirtualArrayPage);
                }
                slot = open(root);
            }
        }
        for (const auto& [index, value] : reference)
            ASSERT_EQ(get(slot, index), value);
        int ierr = 0;
        pg::DELARR(slot, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(pages(), 0);
    }
}

TEST_F(VirtualArrayTest, SlotsAreReusedAndTheTwentySixthStops)
{
    std::vector<int> slots;
    for (int i = 0; i < pg::kArraySlots; ++i)
        slots.push_back(open());
    EXPECT_EQ(slots.front(), 1);
    EXPECT_EQ(slots.back(), pg::kArraySlots);
    Ptr root;
    int ierr = 0;
    pg::RELARR(root, 7, ierr);
    EXPECT_EQ(open(), 7);
    const auto lines = seam_.expect_stop([this] { open(); }, "FIXARR");
    EXPECT_EQ(lines, std::vector<std::string>{"      MAX NUMBER OF VIRTUAL ARRAYS EXEEDED"});
}

TEST_F(VirtualArrayTest, BadSlotsAndIndicesStop)
{
    const int slot = open();
    struct Case {
        std::function<void()> call;
        const char* routine;
        const char* line;
    };
    std::int32_t value = 0;
    Ptr p;
    Ptr root;
    int ierr = 0;
    const Case cases[] = {
        {[&] { pg::GEIARR(0, 1, value); }, "GEIARR", "      ILLEGAL INDEX. OUTSIDE SCOPE"},
        {[&] { pg::GEPARR(26, 1, p); }, "GEPARR", "      ILLEGAL INDEX. OUTSIDE SCOPE"},
        {[&] { pg::PUIARR(slot + 1, 1, 1, ierr); }, "PUIARR", "      ILLEGAL INDEX. NOT USED"},
        {[&] { pg::PUPARR(slot + 1, 1, p, ierr); }, "PUPARR", "      ILLEGAL INDEX. NOT USED"},
        {[&] { pg::RELARR(root, slot + 1, ierr); }, "RELARR", "      ILLEGAL INDEX. NOT USED"},
        {[&] { pg::DELARR(-3, ierr); }, "DELARR", "      ILLEGAL INDEX. OUTSIDE SCOPE"},
        {[&] { pg::PUIARR(slot, 0, 1, ierr); }, "PUIARR", "      ILLEGAL VALUE OF INDEX  =          0"},
        {[&] { pg::GEIARR(slot, -5, value); }, "GEIARR", "      ILLEGAL VALUE OF INDEX  =         -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        const auto lines = seam_.expect_stop(c.call, c.routine);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.line);
    }
}

// A page below another covers a part of it: one that does not (here the
// root named as its own first child, a damaged file's) stops the walk down,
// which would otherwise come round to the same page for ever.
TEST_F(VirtualArrayTest, AChildPageOfTheWrongSpanStopsTheWalkDown)
{
    const int slot = open();
    put(slot, 1, 11);
    put(slot, 60, 12);
    Ptr root;
    int ierr = 0;
    pg::RELARR(root, slot, ierr);
    ASSERT_EQ(head_of(root).span, 50);
    int index = 0, length = 0;
    dorvel::BUFDAT(pg::number(DataType::VirtualArrayPage), root.value, index, length);
    dorvel::PUINVA(index, 3, length, root.value);
    const int again = open(root);
    const auto lines = seam_.expect_stop([&] { get(again, 1); }, "GEIARR");
    EXPECT_EQ(lines, std::vector<std::string>{"      DATA-TYPE    230: ERROR IN LIST OF DATA-INSTANCES."});
}

// When the directory is full, a put that needs a page gets the store's
// status back, and what the array held before stays readable.
TEST_F(VirtualArrayTest, APageTheStoreCannotMakeIsReportedAndLosesNothing)
{
    const int kept = open();
    put(kept, 1, 41);
    // Fill the directory with data-types until it refuses one more.
    int ierr = 0;
    for (int type = 2000; ierr == 0; ++type)
        dorvel::NEWTYP(type, 2, 1, 1, 0, 0, 0, 0, ierr);
    ASSERT_EQ(ierr, dorvel::kDirectoryOverflow);
    // Use up the pages' record, so that the next page needs a new one.
    const int filler = open();
    ierr = 0;
    for (int index = 1; ierr == 0; index += 50)
        pg::PUIARR(filler, index, 1, ierr);
    ASSERT_EQ(ierr, dorvel::kDirectoryOverflow);

    pg::PUIARR(kept, 51, 7, ierr);  // needs a new root and a data page
    EXPECT_EQ(ierr, dorvel::kDirectoryOverflow);
    EXPECT_EQ(get(kept, 1), 41);
    EXPECT_EQ(get(kept, 51), 0);
    pg::PUIARR(kept, 2, 42, ierr);  // within the page it has
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(get(kept, 2), 42);

    const int fresh = open();
    pg::PUIARR(fresh, 1, 1, ierr);
    EXPECT_EQ(ierr, dorvel::kDirectoryOverflow);
    EXPECT_TRUE(root_of(fresh).is_none());
}

}  // namespace
