// A random workload of directories, types and growing record lists, run on a
// pool far smaller than the data, against a reference of what each
// directory must hold. The checker judges the file after every save.
#include <cstdlib>
#include <map>
#include <random>

#include "tests/store/store_fixture.h"

namespace {

using platform::Disposition;

// Runs a seeded random sequence of store operations and mirrors each change in two maps, one of
// directory contents and one of identifiers, both keyed by directory record. The run stops at the
// first failed assertion, and otherwise ends with the file saved, closed and checked. One test
// then reopens the file and compares it with the maps. The other replays the same seed with a
// larger pool and compares the directory and listed records of the two files.
struct TypeModel {
    // Adds to the expected list length only once the type has a record; verify() shows the rule.
    int keys = 0;
    std::vector<int> pointers;  // instances, one data record each
};

struct DirectoryModel {
    std::map<int, TypeModel> types;  // by type number
};

// Unset, non-numeric, zero and negative values all end as 200, because atoi gives 0 for text it
// can't read.
int iterations()
{
    const char* text = std::getenv("QUBRIX_TEST_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 200;
}

// The word each data record carries, so that a record read back under the
// wrong list word shows.
std::int32_t signature(int identifier, int type, int index) { return identifier * 100000 + type * 100 + index; }

// The maps must change together with the store calls, since run() also draws its next choice from
// them.
class WorkloadTest : public StoreTest {
protected:
    // An instance this large takes a data record of its own.
    static constexpr int kWords = 9000;

    // Takes no directory, so the right one must be made current first. An absent type gives -1,
    // which verify() rejects with its test for a positive entry.
    static int entry_of(int type)
    {
        bool found = false;
        int entry = -1, ierr = 0;
        dorvel::FNDTYP(type, found, entry, ierr);
        return found ? entry : -1;
    }

    // Runs the workload; true when every check held.
    void run(int buffers, unsigned seed, int steps)
    {
        create_model(buffers);
        directories_[1] = {};
        // verify() expects this identifier for directory 1, so it has to agree with the one the
        // new model gets.
        identifiers_[1] = 77;
        std::mt19937 random(seed);
        // Gives 0 to n - 1, so n must be positive. Taking the remainder of mt19937 output, which
        // the standard fixes, repeats a seed's choices under any standard library.
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        int next_identifier = 1000;
        int current = 1;
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            // Of the twenty values, 8 to 19 add records, so the lists grow far more often than
            // directories come and go. A value whose condition fails falls through: 1 with a
            // single directory left can add a type instead.
            const int what = pick(20);
            int ierr = 0;
            if (what == 0) {
                const int record = dorvel::NEWDIR(kUnit, -1, ++next_identifier, ierr);
                ASSERT_EQ(ierr, 0);
                // A record number may come back after a deletion, but it must not belong to a
                // directory still in the map.
                ASSERT_EQ(directories_.count(record), 0u);
                directories_[record] = {};
                identifiers_[record] = next_identifier;
            } else if (what == 1 && directories_.size() > 1) {
                // Skips the first entry, directory 1, which is never deleted. With three
                // directories the offset is 1 or 2.
                auto it = std::next(directories_.begin(), 1 + pick(static_cast<int>(directories_.size()) - 1));
                dorvel::DELDIR(kUnit, -1, it->first, ierr);
                ASSERT_EQ(ierr, 0);
                if (current == it->first)
                    current = -1;
                // The key is read through the iterator, so this erase has to come before the one
                // that invalidates it.
                identifiers_.erase(it->first);
                directories_.erase(it);
            } else if (what == 2 || current == -1) {
                // Also taken after the current directory was deleted, before any branch below
                // could use -1 as a key and create a false entry in the map.
                current = std::next(directories_.begin(), pick(static_cast<int>(directories_.size())))->first;
                make_current(current);
            } else if (what == 3) {
                dorvel::SAVFIL();
                const auto found = problems();
                ASSERT_TRUE(found.empty()) << found.front();
            } else if (what == 4) {
                save_and_close();
                ASSERT_EQ(open(Disposition::Old), 0);
                // The directory is chosen again after reopening, so that the following steps work
                // on the one the reference expects.
                make_current(current);
            } else if (what < 8 && directories_[current].types.size() < 6) {
                const int type = 1 + pick(50);
                // A number already present is passed over, so the step then changes nothing.
                if (directories_[current].types.count(type) == 0) {
                    const int keys = pick(3);
                    dorvel::NEWTYP(type, 1, 1, 0, 0, 0, keys, 0, ierr);
                    ASSERT_EQ(ierr, 0);
                    directories_[current].types[type].keys = keys;
                }
            } else if (!directories_[current].types.empty()) {
                auto& types = directories_[current].types;
                auto it = std::next(types.begin(), pick(static_cast<int>(types.size())));
                TypeModel& model = it->second;
                // Adds one to three records: a pick of 2 runs i through 2, 1 and 0.
                for (int i = pick(3); i >= 0; --i) {
                    const int pointer = dorvel::NEWDAT(it->first, kWords, ierr);
                    ASSERT_EQ(ierr, 0);
                    int index = 0, length = 0;
                    dorvel::BUFDAT(it->first, pointer, index, length);
                    // Taken before the push, so the first record has index 0, the same position
                    // verify() counts from. Identifier 77, type 5 and index 3 give the signature
                    // 7700503.
                    const int at = static_cast<int>(model.pointers.size());
                    dorvel::PUINVA(index, 0, length, signature(identifiers_[current], it->first, at));
                    model.pointers.push_back(pointer);
                }
            }
        }
        save_and_close();
        const auto found = problems();
        // The message is built only on failure, so front() is not called on an empty list.
        ASSERT_TRUE(found.empty()) << found.front();
    }

    // Reopens the file and compares every directory with the reference.
    void verify()
    {
        ASSERT_EQ(open(Disposition::Old), 0);
        for (const auto& [record, model] : directories_) {
            SCOPED_TRACE(testing::Message() << "directory " << record);
            int identifier = 0, previous = 0, next = 0, ierr = 0;
            dorvel::CURDIR(kUnit, -1, record, identifier, previous, next, ierr);
            ASSERT_EQ(ierr, 0);
            EXPECT_EQ(identifier, identifiers_[record]);
            ASSERT_EQ(directory_word(dorvel::kTypeCount), static_cast<int>(model.types.size()));
            for (const auto& [type, t] : model.types) {
                const int entry = entry_of(type);
                ASSERT_GT(entry, 0);
                const int length = directory_word(entry + 9) - directory_word(entry);
                const int records = static_cast<int>(t.pointers.size());
                // Four records and two keys must give a length of 6, but without records the
                // length is 0 whatever the keys.
                EXPECT_EQ(length, records == 0 ? 0 : records + t.keys) << "type " << type;
                int count = 0;
                dorvel::ANTDAT(type, count);
                EXPECT_EQ(count, records);
                for (int at = 0; at < records; ++at) {
                    int index = 0, size = 0;
                    dorvel::BUFDAT(type, t.pointers[static_cast<std::size_t>(at)], index, size);
                    std::int32_t value = 0;
                    dorvel::GEINVA(index, 0, size, value);
                    ASSERT_EQ(value, signature(identifier, type, at)) << "type " << type << ", instance " << at;
                }
            }
        }
        dorvel::CLSFIL(kUnit, -1);
    }

    std::map<int, DirectoryModel> directories_;
    std::map<int, int> identifiers_;
};

TEST_F(WorkloadTest, SmallPoolKeepsEveryDirectoryThroughSavesAndReopening)
{
    run(3, 20261214u, iterations());
    verify();
}

TEST_F(WorkloadTest, FileDoesNotDependOnThePoolSize)
{
    // Free records may differ; directories and listed records may not.
    const auto listed = [](const modelcheck::Image& file) {
        std::map<int, std::vector<std::int32_t>> records;
        int record = 1;
        do {
            for (int w = 1; w <= dorvel::kWordsPerRecord; ++w)
                records[record].push_back(file.word(record, w));
            // Words 3 and 4 bound the list within the directory record, both included: 20 and 22
            // would give three entries.
            for (int i = file.word(record, 3); i <= file.word(record, 4); ++i)
                for (int w = 1; w <= dorvel::kWordsPerRecord; ++w)
                    records[file.word(record, i)].push_back(file.word(file.word(record, i), w));
            record = file.word(record, dorvel::kRingNext);
        } while (record != 1 && records.size() < 100000);
        return records;
    };
    const int steps = iterations();
    run(3, 7u, steps);
    const auto small = listed(image());
    // The fixture is renewed by hand for a second run. The first result is already copied into its
    // own map, and the reference is emptied because run() resets only directory 1.
    TearDown();
    SetUp();
    directories_.clear();
    identifiers_.clear();
    run(64, 7u, steps);
    const auto large = listed(image());
    // Compared as a plain truth value, so a failure doesn't print the maps.
    EXPECT_TRUE(small == large);
}

}  // namespace
