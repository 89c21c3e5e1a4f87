// Results kept in a directory hold while its data does not change outside a
// MarkChanges scope: in the pool, on file after a save, and across a command
// taken back.
#include <array>
#include <functional>

#include "tests/store/store_fixture.h"

namespace {

constexpr int kDataType = 10;  // one instance of four words
constexpr std::array<std::int32_t, 3> kResults = {7, -1, 123456};

class KeptResultsTest : public StoreTest {
public:
    int second = -1;
    int data = -1;

    // A model of the main directory and a second one holding data and
    // results kept from it, saved.
    void make_model()
    {
        create_model(60);
        int ierr = 0;
        second = dorvel::NEWDIR(kUnit, -1, 2, ierr);
        ASSERT_EQ(ierr, 0);
        make_current(second);
        dorvel::NEWTYP(kDataType, 2, 1, 1, 0, 0, 0, 0, ierr);
        data = dorvel::NEWDAT(kDataType, 4, ierr);
        ASSERT_EQ(ierr, 0);
        dorvel::PUTKEP(kResults, ierr);
        ASSERT_EQ(ierr, 0);
        dorvel::SAVFIL();
    }

    void put_data(std::int32_t value) const
    {
        int index = 0;
        int length = 0;
        dorvel::BUFDAT(kDataType, data, index, length);
        dorvel::PUINVA(index, 1, length, value);
    }

    // The second directory's kept results as asked now, with it current.
    bool hold() const
    {
        make_current(second);
        std::array<std::int32_t, 3> words{};
        const bool held = dorvel::GETKEP(words);
        EXPECT_TRUE(!held || words == kResults);
        return held;
    }

    // Saves, closes and opens the file again: what it holds as it lies on disk.
    bool hold_on_file()
    {
        save_and_close();
        EXPECT_EQ(open(platform::Disposition::Old), 0);
        return hold();
    }
};

// Asked in the same run, or in the next after the change was saved (with
// the directory still current at the save) or the file closed.
TEST_F(KeptResultsTest, ResultsHoldUntilTheDirectoryChangesOutsideMarks)
{
    struct Case {
        const char* what;
        std::function<void(KeptResultsTest&)> change;
        bool holds;
    };
    const Case cases[] = {
        {"nothing", [](KeptResultsTest&) {}, true},
        {"a marked word",
         [](KeptResultsTest& t) {
             const dorvel::MarkChanges marks;
             t.put_data(5);
         },
         true},
        {"a change in the main directory",
         [](KeptResultsTest&) {
             make_current(1);
             int ierr = 0;
             dorvel::NEWTYP(kDataType, 2, 1, 1, 0, 0, 0, 0, ierr);
             dorvel::NEWDAT(kDataType, 4, ierr);
         },
         true},
        {"a word, then the main directory made current",
         [](KeptResultsTest& t) {
             t.put_data(5);
             make_current(1);
         },
         false},
        {"a word", [](KeptResultsTest& t) { t.put_data(5); }, false},
        {"a marked word after a word",
         [](KeptResultsTest& t) {
             t.put_data(5);
             const dorvel::MarkChanges marks;
             t.put_data(6);
         },
         false},
        {"a word, then a new directory",
         [](KeptResultsTest& t) {
             t.put_data(5);
             int ierr = 0;
             dorvel::NEWDIR(kUnit, -1, 2, ierr);
         },
         false},
        {"a new instance",
         [](KeptResultsTest&) {
             int ierr = 0;
             dorvel::NEWDAT(kDataType, 4, ierr);
         },
         false},
    };
    enum class Asked { InTheRun, AfterASave, AfterAClose };
    for (const Case& c : cases) {
        for (const Asked asked : {Asked::InTheRun, Asked::AfterASave, Asked::AfterAClose}) {
            SCOPED_TRACE(testing::Message() << c.what << ", asked " << static_cast<int>(asked));
            make_model();
            c.change(*this);
            if (asked == Asked::InTheRun) {
                EXPECT_EQ(hold(), c.holds);
            } else {
                if (asked == Asked::AfterASave)
                    dorvel::SAVFIL();
                dorvel::CLSFIL(kUnit, -1);
                platform::close_unit(kUnit);
                ASSERT_EQ(open(platform::Disposition::Old), 0);
                EXPECT_EQ(hold(), c.holds);
            }
            save_and_close();
            dorvel::reset_for_tests();
        }
    }
}

// Results kept again after a change hold; a command taken back takes the
// results and the changes back together, a change made before its start
// included.
TEST_F(KeptResultsTest, ACommandTakenBackKeepsResultsAndDataInStep)
{
    make_model();
    put_data(5);  // before the command: not yet put down
    ASSERT_EQ(dorvel::begin_command(kUnit), 0);
    put_data(6);
    ASSERT_EQ(dorvel::roll_back_command(), 0);
    EXPECT_FALSE(hold()) << "the change before the command drops the results";
    int ierr = 0;
    dorvel::PUTKEP(kResults, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_TRUE(hold());

    ASSERT_EQ(dorvel::begin_command(kUnit), 0);
    put_data(7);
    make_current(1);
    EXPECT_FALSE(hold());
    ASSERT_EQ(dorvel::roll_back_command(), 0);
    EXPECT_TRUE(hold()) << "the change taken back drops nothing";
    EXPECT_TRUE(hold_on_file());
    EXPECT_TRUE(problems().empty());
}

// A type 400 of other attributes is none of the store's: nothing is kept in
// it, nothing read from it, and a change leaves its words alone.
TEST_F(KeptResultsTest, ATypeOfOtherAttributesKeepsNothing)
{
    create_model(60);
    int ierr = 0;
    dorvel::NEWTYP(dorvel::kKeptResultsType, 2, 1, 1, 1, 0, 0, 0, ierr);
    const int other = dorvel::NEWDAT(dorvel::kKeptResultsType, 4, ierr);
    int index = 0;
    int length = 0;
    dorvel::BUFDAT(dorvel::kKeptResultsType, other, index, length);
    dorvel::PUINVA(index, 0, length, 1);
    dorvel::PUTKEP(kResults, ierr);
    EXPECT_EQ(ierr, dorvel::kUnexpectedAttribute);
    std::array<std::int32_t, 3> words{};
    EXPECT_FALSE(dorvel::GETKEP(words));
    dorvel::NEWTYP(kDataType, 2, 1, 1, 0, 0, 0, 0, ierr);
    dorvel::NEWDAT(kDataType, 4, ierr);
    dorvel::SAVFIL();
    dorvel::BUFDAT(dorvel::kKeptResultsType, other, index, length);
    std::int32_t first = 0;
    dorvel::GEINVA(index, 0, length, first);
    EXPECT_EQ(first, 1);
}

// A word of the results changed on file without a change through the store
// (damage, or a page copied from another directory) fails the check word:
// the results do not hold, and are computed again rather than taken.
TEST_F(KeptResultsTest, ResultsWhoseWordsNoLongerMatchTheirCheckDoNotHold)
{
    make_model();
    make_current(second);
    const int pointer = dorvel::GPTNXT(dorvel::kKeptResultsType, 1);
    int index = 0;
    int length = 0;
    dorvel::BUFDAT(dorvel::kKeptResultsType, pointer, index, length);
    std::int32_t check = 0;
    dorvel::GEINVA(index, 0, length, check);
    struct Case {
        const char* what;
        int word;
        std::int32_t value;
    };
    const Case cases[] = {{"a result's bit flipped", 3, 123456 ^ 0x100},
                          {"the check word flipped", 0, check ^ 0x40},
                          {"the check of another directory", 0,
                           dorvel::kept_results_check(second + 1, kResults)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const dorvel::MarkChanges marks;  // a change that drops nothing, as damage would
            dorvel::BUFDAT(dorvel::kKeptResultsType, pointer, index, length);
            dorvel::PUINVA(index, c.word, length, c.value);
        }
        EXPECT_FALSE(hold());
        int ierr = 0;
        dorvel::PUTKEP(kResults, ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_TRUE(hold()) << "kept again, they hold";
    }
}

}  // namespace
