// The journal keeps the last save of a model file whatever fails: every
// system call of a save and of a roll-back is made to fail in turn, and a
// journal damaged anywhere but at its end is refused, not half applied.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/store/store_fixture.h"

namespace {

using platform::Disposition;
using platform::SystemCall;

constexpr int kPlain = 10;
constexpr int kWords = 3000;  // five instances to a record

std::vector<char> bytes_of(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& file, const std::vector<char>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t fnv1a(const char* bytes, std::size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

struct CurdirFailed {};  // CURDIR handed back a status

class JournalTest : public StoreTest {
protected:
    std::string journal() const { return path() + ".journal"; }

    // A saved model of 25 instances over five data records.
    void make_saved_model()
    {
        create_model(4);
        int ierr = 0;
        dorvel::NEWTYP(kPlain, 1, 1, 1, 1, 0, 0, 0, ierr);
        for (int i = 0; i < 25; ++i)
            fill(dorvel::NEWDAT(kPlain, kWords, ierr), i);
        save_and_close();
        saved_ = bytes_of(path());
    }

    static void fill(int pointer, int seed)
    {
        int index = 0, length = 0;
        dorvel::BUFDAT(kPlain, pointer, index, length);
        for (int i = 0; i < length; ++i)
            dorvel::PUINVA(index, i, length, seed * 7919 + i);
    }

    void open_saved()
    {
        start(4);
        ASSERT_EQ(open(Disposition::Old), 0);
    }

    // Changes the opened model: every instance is rewritten, so the small
    // pool writes its records back before the save, and new ones extend the
    // file.
    static void change()
    {
        int identifier = 0, previous = 0, next = 0, ierr = 0;
        dorvel::CURDIR(kUnit, -1, 1, identifier, previous, next, ierr);
        if (ierr != 0)
            throw CurdirFailed{};
        int n = 0;
        for (int p = dorvel::GPTNXT(kPlain, 1); p != -1; p = dorvel::GPTNXT(kPlain, p))
            fill(p, 100 + n++);
        for (int i = 0; i < 6; ++i)
            fill(dorvel::NEWDAT(kPlain, kWords, ierr), 200 + i);
    }

    // The run ends here, writing nothing more.
    static void crash()
    {
        dorvel::reset_for_tests();
        platform::reset_for_tests();
    }

    // True when the run stopped or was handed back a status (the stop's
    // text goes nowhere).
    static bool stops(const std::function<void()>& run)
    {
        testing::internal::CaptureStdout();
        bool stopped = false;
        try {
            run();
        } catch (const jurvak::ExitRequested&) {
            stopped = true;
        } catch (const CurdirFailed&) {
            stopped = true;
        }
        testing::internal::GetCapturedStdout();
        return stopped;
    }

    // Opens the model as the program does; the journal's roll-back status.
    // The failure asked for, if any, is injected after the file is opened.
    int reopen(SystemCall call = SystemCall::Lock, int skip = -1)
    {
        start(4);
        const int status = open(Disposition::Old);
        if (status != 0)
            return status;
        if (skip >= 0)
            platform::fail_system_call(call, EIO, skip);
        return dorvel::recover_model_file(kUnit);
    }

    std::vector<char> saved_;
};

// Every system call of a change-and-save, at every position it is made,
// fails once: the run reports it (it stops), and reopening the file finds
// the last save, or the new one when the failure came after it counted.
TEST_F(JournalTest, AFailureAnywhereInASaveLeavesALastSave)
{
    make_saved_model();
    open_saved();
    change();
    save_and_close();
    const std::vector<char> after = bytes_of(path());
    write_bytes(path(), saved_);
    crash();

    for (SystemCall call : {SystemCall::Open, SystemCall::Read, SystemCall::Write, SystemCall::Sync,
                            SystemCall::Truncate, SystemCall::Remove, SystemCall::Stat}) {
        for (int skip = 0;; ++skip) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << ", skip " << skip);
            write_bytes(path(), saved_);
            std::filesystem::remove(journal());
            open_saved();
            platform::fail_system_call(call, EIO, skip);
            const bool stopped = stops([&] {
                change();
                save_and_close();
            });
            const bool fired = !platform::system_call_failure_pending();
            crash();
            if (!fired)
                break;  // past the last call of this kind
            EXPECT_TRUE(stopped) << "a failed system call went unreported";
            ASSERT_EQ(reopen(), 0);
            const std::vector<char> found = bytes_of(path());
            EXPECT_TRUE(found == saved_ || found == after) << "neither save is in the file";
            EXPECT_FALSE(std::filesystem::exists(journal()));
            crash();
        }
    }
}

// Every system call of a roll-back fails once: the status comes back, the
// journal stays, and the next opening finds the last save.
TEST_F(JournalTest, AFailedRollBackIsKeptForTheNextOpening)
{
    make_saved_model();
    open_saved();
    change();
    crash();
    ASSERT_TRUE(std::filesystem::exists(journal()));
    const std::vector<char> crashed = bytes_of(path());
    const std::vector<char> journal_bytes = bytes_of(journal());
    ASSERT_GT(journal_bytes.size(), 2 * dorvel::kJournalEntryBytes);

    for (SystemCall call : {SystemCall::Open, SystemCall::Read, SystemCall::Write, SystemCall::Sync,
                            SystemCall::Truncate, SystemCall::Remove, SystemCall::Stat}) {
        for (int skip = 0;; ++skip) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << ", skip " << skip);
            write_bytes(path(), crashed);
            write_bytes(journal(), journal_bytes);
            const int status = reopen(call, skip);
            const bool fired = !platform::system_call_failure_pending();
            crash();
            if (!fired) {
                EXPECT_EQ(status, 0);
                break;
            }
            EXPECT_NE(status, 0) << "a failed system call went unreported";
            EXPECT_TRUE(std::filesystem::exists(journal()) || bytes_of(path()) == saved_);
            ASSERT_EQ(reopen(), 0);
            EXPECT_EQ(bytes_of(path()), saved_);
            crash();
        }
    }
}

// A run that goes on after a failed journal write (a write whose status its
// caller handles) still journals what it overwrites next.
TEST_F(JournalTest, AWriteAfterAFailedJournalHeaderIsJournaled)
{
    make_saved_model();
    start(4);
    ASSERT_EQ(open(Disposition::Old), 0);
    std::vector<std::int32_t> words(dorvel::kWordsPerRecord, 1234);
    int ierr = 0;
    platform::fail_system_call(SystemCall::Write, ENOSPC);  // the journal's header
    dorvel::WRIFIL(kUnit, 3, words, ierr);
    EXPECT_EQ(ierr, platform::kIoNoSpace);
    dorvel::WRIFIL(kUnit, 3, words, ierr);
    EXPECT_EQ(ierr, 0);
    platform::fail_system_call(SystemCall::Sync, EIO);  // a journal entry
    dorvel::WRIFIL(kUnit, 2, words, ierr);
    EXPECT_EQ(ierr, platform::kIoWriteError);
    dorvel::WRIFIL(kUnit, 2, words, ierr);
    EXPECT_EQ(ierr, 0);
    crash();
    ASSERT_EQ(reopen(), 0);
    EXPECT_EQ(bytes_of(path()), saved_);
}

class DamagedJournalTest : public JournalTest {
protected:
    // A crashed model with a journal of three or more entries.
    void SetUp() override
    {
        JournalTest::SetUp();
        make_saved_model();
        open_saved();
        change();
        crash();
        crashed_ = bytes_of(path());
        journal_ = bytes_of(journal());
        ASSERT_GE((journal_.size() - dorvel::kJournalHeaderBytes) / dorvel::kJournalEntryBytes, 3u);
    }

    std::size_t entry(std::size_t i) const { return dorvel::kJournalHeaderBytes + i * dorvel::kJournalEntryBytes; }
    std::size_t entries() const { return (journal_.size() - dorvel::kJournalHeaderBytes) / dorvel::kJournalEntryBytes; }

    // The entry at `at` gets the sum of its bytes, little-endian.
    static void reseal(std::vector<char>& j, std::size_t at)
    {
        const std::uint32_t sum = fnv1a(j.data() + at, dorvel::kJournalEntryBytes - 4);
        for (int b = 0; b < 4; ++b)
            j[at + dorvel::kJournalEntryBytes - 4 + static_cast<std::size_t>(b)] = static_cast<char>(sum >> (8 * b));
    }

    std::vector<char> crashed_;
    std::vector<char> journal_;
};

// The journal is the format its header states: sums little-endian, record
// numbers little-endian, entries in the order written.
TEST_F(DamagedJournalTest, EntriesCarryLittleEndianSums)
{
    for (std::size_t i = 0; i < entries(); ++i) {
        const char* at = journal_.data() + entry(i);
        const std::uint32_t sum = fnv1a(at, dorvel::kJournalEntryBytes - 4);
        const auto* stored = reinterpret_cast<const unsigned char*>(at + dorvel::kJournalEntryBytes - 4);
        EXPECT_EQ(stored[0] | stored[1] << 8 | stored[2] << 16 | static_cast<std::uint32_t>(stored[3]) << 24, sum);
    }
}

// Only the last entry may be torn; damage elsewhere is refused with status
// 605 and leaves the journal and the model file as they were.
TEST_F(DamagedJournalTest, DamageBeforeTheLastEntryIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        bool recovers;
    };
    const std::size_t last = entry(entries() - 1);
    const std::vector<Case> cases = {
        {"a flipped byte in the first entry's image", [&](auto& j) { j[entry(0) + 100] ^= 1; }, false},
        {"a flipped byte in a middle entry's sum", [&](auto& j) { j[entry(1) + dorvel::kJournalEntryBytes - 1] ^= 1; }, false},
        {"a record number past the saved count", [&](auto& j) { j[entry(0)] = 99; reseal(j, entry(0)); }, false},
        {"a foreign header", [&](auto& j) { j[0] = 'X'; }, false},
        {"a flipped byte in the last entry", [&](auto& j) { j[last + 500] ^= 1; }, true},
        {"the last entry cut short", [&](auto& j) { j.resize(last + 1000); }, true},
        {"only a partial header", [&](auto& j) { j.resize(10); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged = journal_;
        c.damage(damaged);
        // The checker reads the journal as the program does.
        std::vector<std::byte> model(crashed_.size());
        std::memcpy(model.data(), crashed_.data(), crashed_.size());
        std::vector<std::byte> journal_bytes(damaged.size());
        std::memcpy(journal_bytes.data(), damaged.data(), damaged.size());
        std::string note;
        EXPECT_EQ(modelcheck::roll_back(journal_bytes, model, note),
                  c.recovers ? modelcheck::JournalState::RolledBack : modelcheck::JournalState::Damaged)
            << note;
        write_bytes(path(), crashed_);
        write_bytes(journal(), damaged);
        const int status = reopen();
        crash();
        if (c.recovers) {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(std::filesystem::exists(journal()));
            continue;
        }
        EXPECT_EQ(status, platform::kIoBadUnformatted);
        EXPECT_EQ(bytes_of(path()), crashed_);
        EXPECT_EQ(bytes_of(journal()), damaged);
    }
    // A torn last entry was never followed by its write: the rest gives the save.
    std::vector<char> model = crashed_;
    const auto record = static_cast<std::size_t>(static_cast<unsigned char>(journal_[last]));
    std::copy_n(journal_.begin() + static_cast<long>(last + 8), dorvel::kBytesPerRecord,
                model.begin() + static_cast<long>((record - 1) * dorvel::kBytesPerRecord));
    write_bytes(path(), model);
    std::vector<char> torn = journal_;
    torn.resize(last + 10);
    write_bytes(journal(), torn);
    std::vector<std::byte> checked(model.size());
    std::memcpy(checked.data(), model.data(), model.size());
    std::vector<std::byte> journal_bytes(torn.size());
    std::memcpy(journal_bytes.data(), torn.data(), torn.size());
    std::string note;
    ASSERT_EQ(modelcheck::roll_back(journal_bytes, checked, note), modelcheck::JournalState::RolledBack);
    EXPECT_TRUE(std::equal(checked.begin(), checked.end(), saved_.begin(), saved_.end(),
                           [](std::byte a, char b) { return a == static_cast<std::byte>(b); }));
    ASSERT_EQ(reopen(), 0);
    crash();
    EXPECT_EQ(bytes_of(path()), saved_);
}

// Making a crashed model anew keeps its last save as ".bak", with no
// journal left beside either file.
TEST_F(DamagedJournalTest, ANewFileOverACrashedModelKeepsItsLastSave)
{
    start(4);
    ASSERT_EQ(open(Disposition::New), 0);
    int ierr = 0;
    dorvel::NITFIL(kUnit, -1, ierr);
    save_and_close();
    crash();
    EXPECT_EQ(bytes_of(path() + ".bak"), saved_);
    EXPECT_FALSE(std::filesystem::exists(journal()));
    EXPECT_FALSE(std::filesystem::exists(path() + ".bak.journal"));
    EXPECT_TRUE(problems().empty());
}

// A damaged journal refuses the new file too: nothing is renamed.
TEST_F(DamagedJournalTest, ANewFileOverADamagedJournalIsRefused)
{
    journal_[entry(0) + 100] ^= 1;
    write_bytes(journal(), journal_);
    start(4);
    EXPECT_EQ(open(Disposition::New), platform::kIoBadUnformatted);
    EXPECT_FALSE(std::filesystem::exists(path() + ".bak"));
    EXPECT_EQ(bytes_of(path()), crashed_);
    EXPECT_EQ(bytes_of(journal()), journal_);
}

}  // namespace
