// A save writes back only the key pairs that changed since the last write.
// The same seeded run is made twice: once as the store makes it, once with
// every held pair marked changed before each save, close and change of
// directory, which writes every pair back as the store did before it kept
// track. After every save both model files must hold the same bytes in
// both runs, and every look-up must give the same answer.
#include <climits>
#include <fstream>
#include <map>
#include <random>

#include "store/state.h"
#include "tests/store/store_fixture.h"
#include "tests/support/iterations.h"

namespace {

using platform::Disposition;

// A hash of every byte of a file.
std::size_t digest_of(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(file)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return std::hash<std::string>{}(bytes);
}

struct Type {
    int number, length, own, links, keys;
};
constexpr Type kTypes[] = {{6, 1, 1, 1, 2}, {7, 0, 0, 0, 1}, {8, 1, 1, 0, 3}, {9, 1, 0, 1, 0}};

// What a run leaves: the files' digests after each save, and the answers.
struct Trace {
    std::vector<std::size_t> saves;
    std::uint64_t answers = 14695981039346656037ull;
    bool operator==(const Trace&) const = default;
};

class KeyWritesTest : public StoreTest {
protected:
    static constexpr int kOther = kUnit + 1;

    // Every held pair marked changed: the next write puts all of them back.
    static void mark_every_pair()
    {
        dorvel::DirectoryAreas* held = dorvel::state().key_areas.active;
        if (held == nullptr)
            return;
        for (auto& [id, area] : held->areas) {
            for (int p = 1; p <= area.pairs.size(); ++p)
                area.pairs.set_pointer(p, area.pairs.at(p).pointer);
            area.changed = true;
        }
    }

    int open_unit(int unit, Disposition disposition) const
    {
        const char* status = disposition == Disposition::New ? "NEW" : "OLD";
        int iostat = 0;
        jurvak::OPNDIR(unit, dir_.string() + "/", unit == kUnit ? "MODEL.MOD" : "OTHER.MOD", "", status,
                       dorvel::kWordsPerRecord, iostat);
        return iostat;
    }

    void run(unsigned seed, int steps, bool every_pair, Trace& trace)
    {
        const auto before_flush = [&] {
            if (every_pair)
                mark_every_pair();
        };
        const auto note = [&](std::int64_t v) {
            trace.answers ^= static_cast<std::uint64_t>(v);
            trace.answers *= 1099511628211ull;
        };
        start(10);
        int ierr = 0;
        // Three directories: two in the first file, one in the second.
        std::vector<std::pair<int, int>> directories;
        for (int unit : {kUnit, kOther}) {
            ASSERT_EQ(open_unit(unit, Disposition::New), 0);
            dorvel::NITFIL(unit, -1, ierr);
            ASSERT_EQ(ierr, 0);
            ASSERT_EQ(dorvel::NEWDIR(unit, -1, 77, ierr), 1);
            directories.emplace_back(unit, 1);
        }
        directories.emplace_back(kUnit, dorvel::NEWDIR(kUnit, -1, 78, ierr));
        ASSERT_EQ(ierr, 0);
        const auto make_current = [&](std::size_t d) {
            before_flush();
            int identifier = 0, previous = 0, next = 0;
            dorvel::CURDIR(directories[d].first, -1, directories[d].second, identifier, previous, next, ierr);
            ASSERT_EQ(ierr, 0);
        };
        std::map<std::pair<std::size_t, int>, std::vector<int>> live;  // (directory, type) -> pointers
        for (std::size_t d = 0; d < directories.size(); ++d) {
            make_current(d);
            for (const Type& t : kTypes) {
                dorvel::NEWTYP(t.number, 1, t.length, t.own, t.links, 0, t.keys, 0, ierr);
                ASSERT_EQ(ierr, 0);
            }
        }
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto make = [&](std::size_t d, const Type& t, int n) {
            const int pointer = dorvel::NEWDAT(t.number, n, ierr);
            ASSERT_EQ(ierr, 0);
            live[{d, t.number}].push_back(pointer);
        };
        // One key area over three records and many runs.
        std::size_t current = 0;
        make_current(current);
        for (int i = 0; i < 20000; ++i)
            make(current, kTypes[1], 1 + pick(3));
        const auto save = [&] {
            before_flush();
            dorvel::SAVFIL();
            trace.saves.push_back(digest_of(path("MODEL.MOD")));
            trace.saves.push_back(digest_of(path("OTHER.MOD")));
        };
        int saving_each = 0;  // steps still to come that each end with a save
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            if (saving_each > 0) {
                --saving_each;
                save();
            }
            const Type& t = kTypes[static_cast<std::size_t>(pick(4))];
            auto& pointers = live[{current, t.number}];
            const int what = pick(1000);
            if (what < 330 || pointers.size() < 3) {
                // Mostly small, now and then one that fills much of a record.
                make(current, t, pick(60) == 0 ? 2000 + pick(12000) : 1 + pick(6));
            } else if (what < 580) {
                const auto at = static_cast<std::size_t>(pick(static_cast<int>(pointers.size())));
                dorvel::DELDAT(t.number, pointers[at]);
                pointers[at] = pointers.back();
                pointers.pop_back();
            } else if (what < 800 && t.keys > 0) {
                const int pointer = pointers[static_cast<std::size_t>(pick(static_cast<int>(pointers.size())))];
                const int k = 1 + pick(t.keys);
                std::int32_t value = pick(60);  // ties
                switch (pick(6)) {
                // clang-format off
                case 0: value = INT_MIN; break;
                case 1: value = INT_MAX; break;
                case 2: value = static_cast<std::int32_t>(random()); break;
                default: break;
                    // clang-format on
                }
                dorvel::CNGKEY(t.number, pointer, k, value);
            } else if (what < 880 && t.keys > 0) {
                std::int32_t value = 0;
                int position = 0;
                const int k = 1 + pick(t.keys);
                note(dorvel::GPTKEY(t.number, k, pick(4) == 0 ? INT_MAX : pick(60), position));
                note(position);
                note(dorvel::GPTSEQ(t.number, k, 1 + pick(static_cast<int>(pointers.size())), value));
                note(value);
            } else if (what < 910) {
                // A save alone, or after each of the next steps: one
                // change between two saves is what a missed pair shows in.
                save();
                if (pick(3) == 0)
                    saving_each = 30;
            } else if (what < 950) {
                current = static_cast<std::size_t>(pick(static_cast<int>(directories.size())));
                make_current(current);
            } else if (what < 960) {
                // A directory that cannot be made current: the held pairs
                // are written back and the current directory stays.
                before_flush();
                int identifier = 0, previous = 0, next = 0;
                dorvel::CURDIR(directories[current].first, -1, 100000, identifier, previous, next, ierr);
                ASSERT_NE(ierr, 0);
            } else if (what < 970) {
                // A file closed and opened again.
                const int unit = pick(2) == 0 ? kUnit : kOther;
                before_flush();
                dorvel::CLSFIL(unit, -1);
                platform::close_unit(unit);
                ASSERT_EQ(open_unit(unit, Disposition::Old), 0);
                if (directories[current].first == unit)
                    make_current(current);
            } else if (what < 975) {
                for (int i = 0; i < 2000; ++i)
                    make(current, t, 1);
            }
        }
        save();
        for (int unit : {kUnit, kOther}) {
            before_flush();
            dorvel::CLSFIL(unit, -1);
            platform::close_unit(unit);
        }
        trace.saves.push_back(digest_of(path("MODEL.MOD")));
        trace.saves.push_back(digest_of(path("OTHER.MOD")));
        EXPECT_TRUE(problems("MODEL.MOD").empty());
        EXPECT_TRUE(problems("OTHER.MOD").empty());
    }
};

TEST_F(KeyWritesTest, SavesHoldTheBytesOfWritingEveryPairBack)
{
    const int steps = 4 * support::iterations(500);
    for (const unsigned seed : {301u, 302u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Trace changed_only;
        run(seed, steps, false, changed_only);
        TearDown();
        SetUp();
        Trace every_pair;
        run(seed, steps, true, every_pair);
        TearDown();
        SetUp();
        ASSERT_EQ(changed_only.saves.size(), every_pair.saves.size());
        for (std::size_t i = 0; i < changed_only.saves.size(); ++i)
            ASSERT_EQ(changed_only.saves[i], every_pair.saves[i]) << "save " << i / 2 << ", file " << i % 2;
        EXPECT_EQ(changed_only.answers, every_pair.answers);
    }
}

}  // namespace
