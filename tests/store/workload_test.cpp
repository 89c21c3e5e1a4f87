// A random workload of directories, types and growing record lists, run on a
// pool far smaller than the data, against a reference of what each
// directory must hold. The checker judges the file after every save.
#include <cstdlib>
#include <map>
#include <random>

#include "tests/store/store_fixture.h"

namespace {

using platform::Disposition;

struct TypeModel {
    int keys = 0;
    int per_key = 0;
    int data = 0;
};

struct DirectoryModel {
    std::map<int, TypeModel> types;  // by type number
};

int iterations()
{
    const char* text = std::getenv("QUBRIX_TEST_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 200;
}

// The word each data record carries, so that a record read back under the
// wrong list word shows.
std::int32_t signature(int identifier, int type, int index)
{
    return identifier * 100000 + type * 100 + index;
}

class WorkloadTest : public StoreTest {
protected:
    static int entry_of(int type)
    {
        const int types = directory_word(dorvel::kTypeCount);
        for (int j = 0; j < types; ++j)
            if (directory_word(9 * j + 12) == type)
                return 9 * j + 11;
        return -1;
    }

    // Declares a type at its sorted place in the current directory.
    static void add_type(int type, int keys)
    {
        const int types = directory_word(dorvel::kTypeCount);
        int j = 0;
        while (j < types && directory_word(9 * j + 12) < type)
            ++j;
        const int e = 9 * j + 11;
        const int first = directory_word(dorvel::kListFirst);
        const int last = directory_word(dorvel::kListLast);
        for (int w = last; w >= first; --w)
            directory_word(w + 9) = directory_word(w);
        for (int w = first - 1; w >= e; --w)
            directory_word(w + 9) = directory_word(w);
        directory_word(e) = directory_word(e + 9);
        directory_word(e + 1) = type;
        directory_word(e + 2) = (keys << 4) | 1;
        for (int w : {3, 4, 5, 6, 7, 8})
            directory_word(e + w) = 0;
        directory_word(2) += 9;
        for (int w = 11; w <= 9 * (types + 1) + 11; w += 9)
            directory_word(w) += 9;
        directory_word(3) += 9;
        directory_word(4) += 9;
        directory_word(10) = types + 1;
        dorvel::CNGBUF(dorvel::current_directory_base() + 1, 1);
    }

    static int data_word_index(int entry, int index)
    {
        int first = 0, last = 0, top = 0, created = 0, deleted = 0;
        dorvel::GTRNGE(entry, 0, first, last, top, created, deleted);
        int pool_index = 0, buffer = 0;
        dorvel::GDAREC(index * dorvel::kWordsPerRecord + 1, first, last, top, pool_index, buffer);
        return pool_index;
    }

    // Runs the workload; true when every check held.
    void run(int buffers, unsigned seed, int steps)
    {
        create_model(buffers);
        directories_[1] = {};
        identifiers_[1] = 77;
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        int next_identifier = 1000;
        int current = 1;
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const int what = pick(20);
            int ierr = 0;
            if (what == 0) {
                const int record = dorvel::NEWDIR(kUnit, -1, ++next_identifier, ierr);
                ASSERT_EQ(ierr, 0);
                ASSERT_EQ(directories_.count(record), 0u);
                directories_[record] = {};
                identifiers_[record] = next_identifier;
            } else if (what == 1 && directories_.size() > 1) {
                auto it = std::next(directories_.begin(), 1 + pick(static_cast<int>(directories_.size()) - 1));
                dorvel::DELDIR(kUnit, -1, it->first, ierr);
                ASSERT_EQ(ierr, 0);
                if (current == it->first)
                    current = -1;
                identifiers_.erase(it->first);
                directories_.erase(it);
            } else if (what == 2 || current == -1) {
                current = std::next(directories_.begin(), pick(static_cast<int>(directories_.size())))->first;
                make_current(current);
            } else if (what == 3) {
                dorvel::SAVFIL();
                const auto found = problems();
                ASSERT_TRUE(found.empty()) << found.front();
            } else if (what == 4) {
                save_and_close();
                ASSERT_EQ(open(Disposition::Old), 0);
                make_current(current);
            } else if (what < 8 && directories_[current].types.size() < 6) {
                const int type = 1 + pick(50);
                if (directories_[current].types.count(type) == 0) {
                    add_type(type, pick(3));
                    directories_[current].types[type] = {directory_word(entry_of(type) + 2) >> 4, 0, 0};
                }
            } else if (!directories_[current].types.empty()) {
                auto& types = directories_[current].types;
                auto it = std::next(types.begin(), pick(static_cast<int>(types.size())));
                TypeModel& model = it->second;
                const int entry = entry_of(it->first);
                const int data = model.data + 1 + pick(3);
                const int per_key = model.keys > 0 ? std::max(model.per_key + pick(3), 1) : 0;
                dorvel::INSREC(entry, model.data, data, model.per_key, per_key, model.keys, ierr);
                ASSERT_EQ(ierr, 0);
                directory_word(entry + 7) = (data - 1) * dorvel::kWordsPerRecord + 1;
                for (int index = model.data; index < data; ++index) {
                    const int at = data_word_index(entry, index);
                    dorvel::pool_word(at) = signature(identifiers_[current], it->first, index);
                    dorvel::CNGBUF(at, 1);
                }
                model.data = data;
                model.per_key = per_key;
            }
        }
        save_and_close();
        const auto found = problems();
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
                EXPECT_EQ(length, t.data + t.keys * t.per_key) << "type " << type;
                for (int index = 0; index < t.data; ++index)
                    ASSERT_EQ(dorvel::pool_word(data_word_index(entry, index)),
                              signature(identifier, type, index))
                        << "type " << type << ", data record " << index;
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
    TearDown();
    SetUp();
    directories_.clear();
    identifiers_.clear();
    run(64, 7u, steps);
    const auto large = listed(image());
    EXPECT_TRUE(small == large);
}

}  // namespace
