// The journal keeps the last save of a model file whatever fails: every
// system call of a save and of a roll-back is made to fail in turn, a batch
// of the journal torn by a crash before its sync is set aside, and a journal
// damaged in what it synced is refused, not half applied.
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

std::uint32_t fnv1a(const char* bytes, std::size_t size, std::uint32_t hash = 2166136261u)
{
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
            dorvel::PUINVA(index, i, length,
                           static_cast<int>(static_cast<unsigned>(seed) * 7919u + static_cast<unsigned>(i)));
    }

    // buffers: 4 writes records back between saves, so a save's journal
    // takes several batches; kWholeModel holds the model, so that a save's
    // journal is its commit batch alone.
    void open_saved(int buffers = 4)
    {
        start(buffers);
        ASSERT_EQ(open(Disposition::Old), 0);
    }
    static constexpr int kWholeModel = 64;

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

    // A crashed model file and the journal beside it, rolled back by the
    // checker (in memory) and by the program (on file: the model opened,
    // then the run ended).
    struct RollBacks {
        modelcheck::JournalState checker{};
        std::string note;
        std::vector<char> checked;  // the model the checker leaves
        int status = 0;             // the program's
        std::vector<char> model;    // the model file the program leaves
    };

    RollBacks roll_back_both(const std::vector<char>& model, const std::vector<char>& journal_bytes)
    {
        RollBacks r;
        std::vector<std::byte> m(model.size());
        std::memcpy(m.data(), model.data(), model.size());
        std::vector<std::byte> j(journal_bytes.size());
        std::memcpy(j.data(), journal_bytes.data(), journal_bytes.size());
        r.checker = modelcheck::roll_back(j, m, r.note);
        r.checked.resize(m.size());
        std::memcpy(r.checked.data(), m.data(), m.size());
        write_bytes(path(), model);
        write_bytes(journal(), journal_bytes);
        r.status = reopen();
        crash();
        r.model = bytes_of(path());
        return r;
    }

    // Both rolled the journal back to `model`, and the program removed it.
    void expect_rolled_back_to(const RollBacks& r, const std::vector<char>& model) const
    {
        EXPECT_EQ(r.checker, modelcheck::JournalState::RolledBack) << r.note;
        EXPECT_EQ(r.checked, model);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.model, model);
        EXPECT_FALSE(std::filesystem::exists(journal()));
    }

    std::vector<char> saved_;
};

// Every system call of a change-and-save, at every position it is made,
// fails once: the run reports it (it stops), and reopening the file finds
// the save before, or a new one when the failure came after it counted.
TEST_F(JournalTest, AFailureAnywhereInASaveLeavesALastSave)
{
    make_saved_model();
    // Saved on closing, or saved while open (its journal kept) once or twice
    // and then closed; on a pool that writes records back between saves and
    // on one that holds the model.
    for (const auto& [saves_open, buffers] :
         {std::pair{0, 4}, std::pair{1, 4}, std::pair{2, 4}, std::pair{0, kWholeModel}, std::pair{2, kWholeModel}}) {
        SCOPED_TRACE(testing::Message() << saves_open << " saves while open, " << buffers << " buffers");
        std::vector<std::vector<char>>* kept = nullptr;  // each save, when asked
        const auto change_and_save = [&] {
            change();
            for (int s = 0; s < saves_open; ++s) {
                if (s > 0)
                    change();
                dorvel::SAVFIL();
                if (kept != nullptr)
                    kept->push_back(bytes_of(path()));
            }
            save_and_close();
        };
        crash();
        write_bytes(path(), saved_);
        open_saved(buffers);
        std::vector<std::vector<char>> saves = {saved_};
        kept = &saves;
        change_and_save();
        kept = nullptr;
        saves.push_back(bytes_of(path()));
        write_bytes(path(), saved_);
        crash();

        for (SystemCall call : {SystemCall::Open, SystemCall::Read, SystemCall::Write, SystemCall::Sync,
                                SystemCall::Truncate, SystemCall::Remove, SystemCall::Stat}) {
            for (int skip = 0;; ++skip) {
                SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << ", skip " << skip);
                write_bytes(path(), saved_);
                std::filesystem::remove(journal());
                open_saved(buffers);
                platform::fail_system_call(call, EIO, skip);
                const bool stopped = stops(change_and_save);
                const bool fired = !platform::system_call_failure_pending();
                crash();
                if (!fired)
                    break;  // past the last call of this kind
                EXPECT_TRUE(stopped) << "a failed system call went unreported";
                ASSERT_EQ(reopen(), 0);
                const std::vector<char> found = bytes_of(path());
                EXPECT_NE(std::find(saves.begin(), saves.end(), found), saves.end()) << "no save is in the file";
                EXPECT_FALSE(std::filesystem::exists(journal()));
                crash();
            }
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
    platform::fail_system_call(SystemCall::Sync, EIO);  // a journal batch
    dorvel::WRIFIL(kUnit, 2, words, ierr);
    EXPECT_EQ(ierr, platform::kIoWriteError);
    dorvel::WRIFIL(kUnit, 2, words, ierr);
    EXPECT_EQ(ierr, 0);
    crash();
    ASSERT_EQ(reopen(), 0);
    EXPECT_EQ(bytes_of(path()), saved_);
}

// A save of a file that stays open empties its journal and keeps it: a
// crash then finds that save, and a crash after further changes rolls
// back to it, not to the save before, also when the empty journal was
// taken away in between.
TEST_F(JournalTest, ASaveOfAnOpenFileIsTheOneACrashFinds)
{
    make_saved_model();
    enum { Crash, ChangeAgain, RemovedThenChanged };
    for (int then : {Crash, ChangeAgain, RemovedThenChanged}) {
        SCOPED_TRACE(then);
        write_bytes(path(), saved_);
        open_saved();
        change();
        dorvel::SAVFIL();
        const std::vector<char> first = bytes_of(path());
        ASSERT_NE(first, saved_);
        ASSERT_TRUE(std::filesystem::exists(journal()));
        const std::vector<char> kept = bytes_of(journal());
        ASSERT_GE(kept.size(), dorvel::kJournalHeaderBytes);
        EXPECT_TRUE(std::all_of(kept.begin(), kept.begin() + dorvel::kJournalHeaderBytes, [](char c) { return c == 0; }));
        if (then == RemovedThenChanged)
            std::filesystem::remove(journal());
        if (then != Crash) {
            change();
            ASSERT_GT(std::filesystem::file_size(journal()), dorvel::kJournalHeaderBytes);
        }
        crash();
        ASSERT_EQ(reopen(), 0);
        crash();
        EXPECT_EQ(bytes_of(path()), first);
        EXPECT_FALSE(std::filesystem::exists(journal()));
    }
}

// Batches of a few old images, of one part-full group of sixteen and of
// two groups and a few more, hashed side by side in different ways: each
// entry carries its own sum.
TEST_F(JournalTest, EveryEntryOfABatchCarriesItsSum)
{
    for (const int records : {3, 12, 35}) {
        SCOPED_TRACE(testing::Message() << records << " records changed");
        crash();
        create_model(kWholeModel);
        int ierr = 0;
        dorvel::NEWTYP(kPlain, 1, 1, 1, 1, 0, 0, 0, ierr);
        for (int i = 0; i < 200; ++i)
            fill(dorvel::NEWDAT(kPlain, kWords, ierr), i);
        save_and_close();
        crash();
        open_saved(kWholeModel);
        int identifier = 0, previous = 0, next = 0;
        dorvel::CURDIR(kUnit, -1, 1, identifier, previous, next, ierr);
        ASSERT_EQ(ierr, 0);
        int changed = 0;
        for (int p = dorvel::GPTNXT(kPlain, 1); p != -1 && changed < 5 * records; p = dorvel::GPTNXT(kPlain, p), ++changed)
            fill(p, p);
        dorvel::SAVFIL();
        const std::vector<char> j = bytes_of(journal());
        const std::size_t entries = (j.size() - dorvel::kJournalHeaderBytes) / dorvel::kJournalEntryBytes;
        ASSERT_GE(entries, static_cast<std::size_t>(records + 1)) << "the data records and the commit entry";
        const std::uint32_t seed = fnv1a(j.data() + 16, 8);
        for (std::size_t i = 0; i < entries; ++i) {
            SCOPED_TRACE(i);
            const char* at = j.data() + dorvel::kJournalHeaderBytes + i * dorvel::kJournalEntryBytes;
            const auto* stored = reinterpret_cast<const unsigned char*>(at + dorvel::kJournalEntryBytes - 4);
            EXPECT_EQ(stored[0] | stored[1] << 8 | stored[2] << 16 | static_cast<std::uint32_t>(stored[3]) << 24,
                      fnv1a(at, dorvel::kJournalEntryBytes - 4, seed));
        }
    }
}

// The journal kept open across a save, its name then given to another file
// during the run (a hard link planted there): the next save's old images go
// to the journal at the name, never into the file planted there, so a crash
// in that save still finds the save before and the other file keeps its
// bytes.
TEST_F(JournalTest, AFilePlantedAtTheJournalsNameDuringARunIsNotTakenForTheJournal)
{
    make_saved_model();
    const std::string victim = path("victim");
    write_bytes(path(), saved_);
    open_saved();
    change();
    dorvel::SAVFIL();
    const std::vector<char> first = bytes_of(path());
    ASSERT_TRUE(std::filesystem::exists(journal()));
    write_bytes(victim, {'v', 'i', 'c', 't', 'i', 'm', '\n'});
    std::filesystem::remove(journal());
    std::filesystem::create_hard_link(victim, journal());
    change();  // the small pool writes records back, each journaled first
    crash();
    EXPECT_EQ(bytes_of(victim), (std::vector<char>{'v', 'i', 'c', 't', 'i', 'm', '\n'}));
    reopen();
    crash();
    EXPECT_EQ(bytes_of(path()), first) << "the crash left part of the unsaved change in the model";
}

// A save on a pool that holds the model journals its commit batch alone and
// keeps it: a crash then finds that save (its commit entries are what the
// file holds), as it does when the next batch was torn over it with its
// header lost, and a file that holds only part of the save is rolled back
// to the save before.
TEST_F(JournalTest, ASaveJournaledInOneBatchIsFoundWholeOrNotAtAll)
{
    make_saved_model();
    crash();
    open_saved(kWholeModel);
    // Every instance rewritten, none made: the file does not grow before
    // the save, so nothing is journaled before its commit batch.
    int identifier = 0, previous = 0, next = 0, ierr = 0;
    dorvel::CURDIR(kUnit, -1, 1, identifier, previous, next, ierr);
    ASSERT_EQ(ierr, 0);
    for (int p = dorvel::GPTNXT(kPlain, 1); p != -1; p = dorvel::GPTNXT(kPlain, p))
        fill(p, p);
    dorvel::SAVFIL();
    const std::vector<char> first = bytes_of(path());
    const std::vector<char> committed = bytes_of(journal());
    ASSERT_EQ(std::string(committed.data(), 8), std::string(dorvel::kJournalMagic, 8));
    std::vector<std::int32_t> words(dorvel::kWordsPerRecord, 1234);
    dorvel::WRIFIL(kUnit, 2, words, ierr);  // the next save's first batch
    ASSERT_EQ(ierr, 0);
    crash();
    std::vector<char> torn = bytes_of(journal());
    ASSERT_GE(torn.size(), dorvel::kJournalHeaderBytes);
    std::copy_n(committed.begin(), dorvel::kJournalHeaderBytes, torn.begin());
    expect_rolled_back_to(roll_back_both(first, committed), first);
    expect_rolled_back_to(roll_back_both(first, torn), first);
    // The save's writes, found but perhaps never synced: the journal stays
    // until the file that holds them is.
    write_bytes(path(), first);
    write_bytes(journal(), committed);
    EXPECT_NE(reopen(SystemCall::Sync, 0), 0);
    crash();
    EXPECT_TRUE(std::filesystem::exists(journal()));
    ASSERT_EQ(reopen(), 0);
    crash();
    EXPECT_EQ(bytes_of(path()), first);
    EXPECT_FALSE(std::filesystem::exists(journal()));

    // One record of the save reached the file, the others did not.
    std::vector<char> partly = saved_;
    const auto record_2 = static_cast<long>(dorvel::kBytesPerRecord);
    std::copy_n(first.begin() + record_2, dorvel::kBytesPerRecord, partly.begin() + record_2);
    ASSERT_NE(partly, saved_);
    expect_rolled_back_to(roll_back_both(partly, committed), saved_);
    // The whole save but for its length.
    std::vector<char> longer = first;
    longer.resize(first.size() + dorvel::kBytesPerRecord);
    expect_rolled_back_to(roll_back_both(longer, committed), saved_);
    // Its commit entries without the records they list.
    expect_rolled_back_to(roll_back_both(saved_, committed), saved_);
}

// A save of a file that stays open fails at any call, and the run goes on
// writing (its windup saves what it can) until it crashes. Once the model
// file was synced it holds that save, also when emptying the journal then
// failed: the journal the next write starts rolls back to one save or the
// other, never cuts the file to the length of the save before.
TEST_F(JournalTest, WritesAfterAFailedSaveOfAnOpenFileLeaveASave)
{
    make_saved_model();
    open_saved();
    change();
    dorvel::SAVFIL();
    const std::vector<char> after = bytes_of(path());
    ASSERT_GT(after.size(), saved_.size());
    crash();
    int windup_status = -1;
    for (SystemCall call : {SystemCall::Write, SystemCall::Sync}) {
        for (int skip = 0;; ++skip) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << ", skip " << skip);
            write_bytes(path(), saved_);
            std::filesystem::remove(journal());
            open_saved();
            change();
            // The windup writes a record; the run then ends before it saves.
            start_messages();
            windup_status = -1;
            zantip::set_windup_hook([&] {
                const std::vector<std::int32_t> words(dorvel::kWordsPerRecord, 1234);
                dorvel::WRIFIL(kUnit, 2, words, windup_status);
            });
            platform::fail_system_call(call, EIO, skip);
            const bool stopped = stops([] { dorvel::SAVFIL(); });
            const bool fired = !platform::system_call_failure_pending();
            if (!fired) {
                crash();
                break;  // past the last call of this kind
            }
            EXPECT_TRUE(stopped) << "a failed system call went unreported";
            EXPECT_EQ(windup_status, 0);
            crash();
            ASSERT_EQ(reopen(), 0);
            const std::vector<char> found = bytes_of(path());
            EXPECT_TRUE(found == saved_ || found == after) << "neither save is in the file";
            crash();
        }
    }
}

// A journal kept open across a save keeps the entries of that save's
// generation after its zeroed header. A first batch of the next one torn
// over them (its header landed, its entry did not) leaves an entry that is
// whole but of the generation before: it is never put back, and the model
// file, not yet written since its save, stays as that save left it.
TEST_F(JournalTest, EntriesOfAnEarlierSaveUnderATornBatchAreNotPutBack)
{
    make_saved_model();
    open_saved();
    change();
    dorvel::SAVFIL();
    const std::vector<char> first = bytes_of(path());
    const std::vector<char> earlier = bytes_of(journal());
    ASSERT_GE(earlier.size(), dorvel::kJournalHeaderBytes + dorvel::kJournalEntryBytes);
    std::vector<std::int32_t> words(dorvel::kWordsPerRecord, 1234);
    int ierr = 0;
    dorvel::WRIFIL(kUnit, 2, words, ierr);
    ASSERT_EQ(ierr, 0);
    crash();
    std::vector<char> torn = bytes_of(journal());
    const auto entry_at = static_cast<long>(dorvel::kJournalHeaderBytes);
    const auto entry_end = entry_at + static_cast<long>(dorvel::kJournalEntryBytes);
    ASSERT_FALSE(std::equal(torn.begin() + entry_at, torn.begin() + entry_end, earlier.begin() + entry_at));
    std::copy(earlier.begin() + entry_at, earlier.begin() + entry_end, torn.begin() + entry_at);

    const RollBacks r = roll_back_both(first, torn);
    expect_rolled_back_to(r, first);
}

// Saves in a row while the file stays open leave entries of several
// generations after the zeroed header, the later ones shorter. A second
// batch torn over them (its slot landed, its entry did not) finds an entry
// of a save two before: its slot falls, the first batch's holds, and the
// file comes back as the last save left it.
TEST_F(JournalTest, ABatchTornOverEntriesOfSavesBeforeGivesTheLastSave)
{
    make_saved_model();
    open_saved();
    change();
    dorvel::SAVFIL();
    const std::vector<char> oldest = bytes_of(journal());
    ASSERT_GE(oldest.size(), dorvel::kJournalHeaderBytes + 3 * dorvel::kJournalEntryBytes);
    const std::vector<std::int32_t> words(dorvel::kWordsPerRecord, 1234);
    int ierr = 0;
    dorvel::WRIFIL(kUnit, 2, words, ierr);
    ASSERT_EQ(ierr, 0);
    dorvel::SAVFIL();
    const std::vector<char> last = bytes_of(path());
    dorvel::WRIFIL(kUnit, 3, words, ierr);  // the first batch
    ASSERT_EQ(ierr, 0);
    dorvel::WRIFIL(kUnit, 4, words, ierr);  // the second, torn below
    ASSERT_EQ(ierr, 0);
    crash();
    // The model as it was when the second batch was written: record 4 not
    // yet overwritten; its entry as the save two before left it.
    std::vector<char> model = bytes_of(path());
    const auto record_4 = static_cast<long>(3 * dorvel::kBytesPerRecord);
    std::copy_n(last.begin() + record_4, dorvel::kBytesPerRecord, model.begin() + record_4);
    std::vector<char> torn = bytes_of(journal());
    ASSERT_EQ(torn.size(), oldest.size());
    const auto entry_at = static_cast<long>(dorvel::kJournalHeaderBytes + dorvel::kJournalEntryBytes);
    const auto entry_end = entry_at + static_cast<long>(dorvel::kJournalEntryBytes);
    ASSERT_FALSE(std::equal(torn.begin() + entry_at, torn.begin() + entry_end, oldest.begin() + entry_at));
    std::copy(oldest.begin() + entry_at, oldest.begin() + entry_end, torn.begin() + entry_at);

    const RollBacks r = roll_back_both(model, torn);
    expect_rolled_back_to(r, last);
}

class DamagedJournalTest : public JournalTest {
protected:
    // A crashed model with a journal of three or more entries in two
    // batches or more.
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

    // The sum of the entry at `at`: of the journal's generation (bytes 16 .. 23)
    // and of the entry's bytes; of its bytes alone in the build before's.
    static std::uint32_t entry_sum(const std::vector<char>& j, std::size_t at, bool generation = true)
    {
        const std::uint32_t seed = generation ? fnv1a(j.data() + 16, 8) : 2166136261u;
        return fnv1a(j.data() + at, dorvel::kJournalEntryBytes - 4, seed);
    }

    // The entry at `at` gets its sum, little-endian.
    static void reseal(std::vector<char>& j, std::size_t at, bool generation = true)
    {
        const std::uint32_t sum = entry_sum(j, at, generation);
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
        const std::uint32_t sum = entry_sum(journal_, entry(i));
        const auto* stored = reinterpret_cast<const unsigned char*>(at + dorvel::kJournalEntryBytes - 4);
        EXPECT_EQ(stored[0] | stored[1] << 8 | stored[2] << 16 | static_cast<std::uint32_t>(stored[3]) << 24, sum);
    }
}

// The journal's two slots: the newest sound one's entry count, and the
// other's (the batches synced before the newest).
struct Slots {
    std::size_t newest_at = 0;
    std::size_t newest = 0;
    std::size_t before = 0;
};

Slots slots_of(const std::vector<char>& j)
{
    const auto le = [&](std::size_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(j[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t a = dorvel::kJournalSlotsAt;
    const std::size_t b = dorvel::kJournalSlotsAt + dorvel::kJournalSlotBytes;
    const bool a_newer = le(a, 4) > le(b, 4);
    Slots s;
    s.newest_at = a_newer ? a : b;
    s.newest = static_cast<std::size_t>(le(s.newest_at + 4, 8));
    s.before = static_cast<std::size_t>(le((a_newer ? b : a) + 4, 8));
    return s;
}

// Damage in what a synced slot vouches for is refused with status 605 and
// leaves the journal and the model file as they were.
TEST_F(DamagedJournalTest, DamageInSyncedEntriesIsRefused)
{
    const Slots slots = slots_of(journal_);
    ASSERT_GE(slots.before, 2u) << "the crash should leave two batches or more";
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        bool recovers;
    };
    const std::vector<Case> cases = {
        {"a flipped byte in the first entry's image", [&](auto& j) { j[entry(0) + 100] ^= 1; }, false},
        {"a flipped byte in a synced entry's sum",
         [&](auto& j) { j[entry(slots.before - 1) + dorvel::kJournalEntryBytes - 1] ^= 1; }, false},
        {"a record number past the saved count",
         [&](auto& j) {
             j[entry(0)] = 99;
             reseal(j, entry(0));
         },
         false},
        {"a foreign header", [&](auto& j) { j[0] = 'X'; }, false},
        {"both slots unsound",
         [&](auto& j) {
             j[dorvel::kJournalSlotsAt + 4] ^= 1;
             j[dorvel::kJournalSlotsAt + dorvel::kJournalSlotBytes + 4] ^= 1;
         },
         false},
        {"the whole journal as it was", [](auto&) {}, true},
        {"only a partial header", [&](auto& j) { j.resize(10); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged = journal_;
        c.damage(damaged);
        // The checker reads the journal as the program does.
        const RollBacks r = roll_back_both(crashed_, damaged);
        EXPECT_EQ(r.checker, c.recovers ? modelcheck::JournalState::RolledBack : modelcheck::JournalState::Damaged)
            << r.note;
        if (c.recovers) {
            EXPECT_EQ(r.status, 0);
            EXPECT_FALSE(std::filesystem::exists(journal()));
            continue;
        }
        EXPECT_EQ(r.status, platform::kIoBadUnformatted);
        EXPECT_EQ(r.model, crashed_);
        EXPECT_EQ(bytes_of(journal()), damaged);
    }
}

// A crash while the last batch was written, before its sync: that batch may
// be cut at any entry boundary or inside an entry, an entry in its middle
// may be torn while later ones landed, and its slot may be torn. None of
// its records was overwritten yet, and the batches before give the save.
TEST_F(DamagedJournalTest, ATornLastBatchGivesTheLastSave)
{
    const Slots slots = slots_of(journal_);
    ASSERT_GT(slots.newest, slots.before);
    ASSERT_EQ(slots.newest, entries());
    // The model as it was when the last batch was written: its records not
    // yet overwritten.
    std::vector<char> before_batch = crashed_;
    for (std::size_t i = slots.before; i < slots.newest; ++i) {
        const auto record = static_cast<std::size_t>(static_cast<unsigned char>(journal_[entry(i)]));
        std::copy_n(journal_.begin() + static_cast<long>(entry(i) + 8), dorvel::kBytesPerRecord,
                    before_batch.begin() + static_cast<long>((record - 1) * dorvel::kBytesPerRecord));
    }
    std::vector<std::pair<std::string, std::vector<char>>> torn;
    for (std::size_t i = slots.before; i < slots.newest; ++i) {
        for (std::size_t inside :
             {std::size_t{0}, std::size_t{1}, std::size_t{8}, static_cast<std::size_t>(dorvel::kBytesPerRecord / 2),
              dorvel::kJournalEntryBytes - 1}) {
            std::vector<char> j = journal_;
            j.resize(entry(i) + inside);
            torn.emplace_back("cut " + std::to_string(inside) + " bytes into entry " + std::to_string(i), j);
        }
        std::vector<char> j = journal_;
        j[entry(i) + 4000] ^= 0x5A;  // a sector of it never landed
        torn.emplace_back("entry " + std::to_string(i) + " torn, the rest whole", j);
    }
    std::vector<char> slot = journal_;
    slot[slots.newest_at + 5] ^= 1;
    torn.emplace_back("the slot torn", slot);
    for (auto& [what, j] : torn) {
        SCOPED_TRACE(what);
        const RollBacks r = roll_back_both(before_batch, j);
        expect_rolled_back_to(r, saved_);
    }
}

// A crash in the first batch, which carries the header: the model file was
// not written yet, and the journal, cut anywhere, is removed unapplied.
TEST_F(JournalTest, AFirstBatchCutAnywhereLeavesTheFileAsItWas)
{
    make_saved_model();
    open_saved();
    std::vector<std::int32_t> words(dorvel::kWordsPerRecord, 1234);
    int ierr = 0;
    dorvel::WRIFIL(kUnit, 2, words, ierr);
    ASSERT_EQ(ierr, 0);
    crash();
    const std::vector<char> whole = bytes_of(journal());
    ASSERT_EQ(whole.size(), dorvel::kJournalHeaderBytes + dorvel::kJournalEntryBytes);
    std::vector<std::size_t> cuts = {0, 1, 8, 16, 20, 31, dorvel::kJournalHeaderBytes - 1};
    for (std::size_t at = dorvel::kJournalHeaderBytes; at < whole.size(); at += 4096)
        cuts.push_back(at);
    cuts.push_back(whole.size() - 1);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        std::vector<char> j = whole;
        j.resize(cut);
        write_bytes(path(), saved_);
        write_bytes(journal(), j);
        ASSERT_EQ(reopen(), 0);
        crash();
        EXPECT_EQ(bytes_of(path()), saved_);
        EXPECT_FALSE(std::filesystem::exists(journal()));
    }
    // Its header never landed: the blocks read back as zeros.
    std::vector<char> j = whole;
    std::fill_n(j.begin(), 4096, '\0');
    write_bytes(path(), saved_);
    write_bytes(journal(), j);
    ASSERT_EQ(reopen(), 0);
    crash();
    EXPECT_EQ(bytes_of(path()), saved_);
}

// What lies at the model's name at one instant: the file and its journal.
struct Instant {
    bool exists = false;
    std::vector<char> model;
    bool journaled = false;
    std::vector<char> journal;
};

// Takes the files at the model's name before every system call.
struct Instants {
    std::string model;
    std::vector<Instant> taken;
    static void look(SystemCall, void* context)
    {
        auto* w = static_cast<Instants*>(context);
        Instant now;
        now.exists = std::filesystem::exists(w->model);
        now.model = bytes_of(w->model);
        now.journaled = std::filesystem::exists(w->model + ".journal");
        now.journal = bytes_of(w->model + ".journal");
        w->taken.push_back(std::move(now));
    }
};

class NewModelTest : public JournalTest {
protected:
    void TearDown() override
    {
        platform::observe_system_calls(nullptr, nullptr);
        JournalTest::TearDown();
    }

    // Makes a model anew at the name as the program does, up to its first
    // save put in place and one change and save after it: 0, or the status
    // that refused the new model (which is then given up).
    int make_new_model()
    {
        start(4);
        if (const int status = open(Disposition::New); status != 0)
            return status;
        int ierr = 0;
        dorvel::NITFIL(kUnit, -1, ierr);
        if (ierr == 0 && dorvel::NEWDIR(kUnit, -1, 77, ierr) == 1) {
            make_current(1);
            dorvel::NEWTYP(kPlain, 1, 1, 1, 1, 0, 0, 0, ierr);
            for (int i = 0; i < 3; ++i)
                fill(dorvel::NEWDAT(kPlain, kWords, ierr), 300 + i);
        }
        if (const int status = ierr != 0 ? ierr : dorvel::place_model_file(kUnit); status != 0) {
            dorvel::CLSFIL(kUnit, -1);
            platform::discard_unit(kUnit);
            return status;
        }
        fill(dorvel::GPTNXT(kPlain, 1), 400);
        dorvel::SAVFIL();
        fill(dorvel::GPTNXT(kPlain, 1), 500);
        save_and_close();
        return 0;
    }

    // The name holds the old model (its journal rolled back) or a whole
    // new one, which the store opens.
    void expect_old_or_whole(const Instant& at, bool older) const
    {
        if (!at.exists) {
            EXPECT_FALSE(older) << "the older model was gone";
            EXPECT_FALSE(at.journaled) << "a journal without its model";
            return;
        }
        std::vector<std::byte> bytes(at.model.size());
        if (!bytes.empty())
            std::memcpy(bytes.data(), at.model.data(), bytes.size());
        if (at.journaled) {
            std::vector<std::byte> journal(at.journal.size());
            if (!journal.empty())
                std::memcpy(journal.data(), at.journal.data(), journal.size());
            std::string note;
            ASSERT_EQ(modelcheck::roll_back(journal, bytes, note), modelcheck::JournalState::RolledBack) << note;
        }
        if (older && bytes.size() == saved_.size() && std::memcmp(bytes.data(), saved_.data(), saved_.size()) == 0)
            return;
        const modelcheck::Image image(std::move(bytes));
        ASSERT_GE(image.records(), 1) << "an empty file at the name";
        EXPECT_EQ(image.word(1, dorvel::kCheckWord), dorvel::kMainCheck);
        EXPECT_EQ(image.word(1, dorvel::kTypeCount), 1) << "a new model before its first save";
        const std::vector<std::string> found = modelcheck::check(image);
        EXPECT_TRUE(found.empty()) << found.front();
    }
};

// Between any two system calls of making a model anew (the file beside
// its name, its first save, putting it in place, the first journal under
// the name), the name holds the model it replaces or a whole new one, and
// a journal at the name belongs to the file there.
TEST_F(NewModelTest, AtEveryInstantTheNameHoldsTheOldModelOrAWholeNewOne)
{
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "over an older model" : "at a free name");
        if (older) {
            make_saved_model();
            crash();
        } else {
            std::filesystem::remove(path());
            std::filesystem::remove(path() + ".bak");
        }
        Instants instants{path(), {}};
        platform::observe_system_calls(&Instants::look, &instants);
        ASSERT_EQ(make_new_model(), 0);
        platform::observe_system_calls(nullptr, nullptr);
        crash();
        Instants::look(SystemCall::Stat, &instants);
        ASSERT_GT(instants.taken.size(), 20u);
        for (std::size_t i = 0; i < instants.taken.size(); ++i) {
            SCOPED_TRACE(i);
            expect_old_or_whole(instants.taken[i], older);
        }
        EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
        if (older) {
            EXPECT_EQ(bytes_of(path() + ".bak"), saved_);
        }
    }
}

// Every system call of making a model anew fails once, at every position:
// the name keeps the old model, or holds a whole new one, and no journal
// beside it rolls the one back into the other.
TEST_F(NewModelTest, AFailureAnywhereInTheMakingLeavesTheOldModelOrAWholeNewOne)
{
    make_saved_model();
    crash();
    const std::vector<char> old_model = saved_;
    for (const SystemCall call : {SystemCall::Open, SystemCall::Write, SystemCall::Sync, SystemCall::Rename,
                                  SystemCall::Link, SystemCall::Remove, SystemCall::Stat, SystemCall::Lock}) {
        for (int skip = 0;; ++skip) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << ", skip " << skip);
            write_bytes(path(), old_model);
            std::filesystem::remove(journal());
            std::filesystem::remove(path() + ".bak");
            platform::fail_system_call(call, EIO, skip);
            stops([this] { make_new_model(); });
            const bool failed = !platform::system_call_failure_pending();
            crash();
            Instants watch{path(), {}};
            Instants::look(call, &watch);
            expect_old_or_whole(watch.taken.front(), true);
            if (!failed)
                break;
        }
    }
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

// A journal an older build left (its entries synced one at a time) is
// rolled back by its own rules: the last save comes back when its last
// entry is whole or torn, and damage before its last entry is refused.
TEST_F(DamagedJournalTest, AnOlderBuildsJournalIsRolledBack)
{
    const Slots slots = slots_of(journal_);
    ASSERT_EQ(slots.newest, entries());
    std::vector<char> old(journal_.begin(), journal_.begin() + 16);
    std::copy_n(dorvel::kJournalMagicV1, 8, old.begin());
    old.insert(old.end(), journal_.begin() + static_cast<long>(entry(0)), journal_.end());
    for (std::size_t i = 0; i < entries(); ++i)
        reseal(old, dorvel::kJournalHeaderBytesV1 + i * dorvel::kJournalEntryBytes, false);
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> change;
        bool recovers;
    };
    const std::size_t v1_entry = dorvel::kJournalHeaderBytesV1;
    // The model as it was before its last entry's record was overwritten:
    // a torn last entry was never followed by its write.
    std::vector<char> crashed = crashed_;
    const std::size_t last = entry(entries() - 1);
    const auto record = static_cast<std::size_t>(static_cast<unsigned char>(journal_[last]));
    std::copy_n(journal_.begin() + static_cast<long>(last + 8), dorvel::kBytesPerRecord,
                crashed.begin() + static_cast<long>((record - 1) * dorvel::kBytesPerRecord));
    const std::vector<Case> cases = {
        {"whole", [](auto&) {}, true},
        {"its last entry cut short", [](auto& j) { j.resize(j.size() - 100); }, true},
        {"its last entry torn", [](auto& j) { j[j.size() - 5000] ^= 1; }, true},
        {"its first entry damaged", [&](auto& j) { j[v1_entry + 100] ^= 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> j = old;
        c.change(j);
        const RollBacks r = roll_back_both(crashed, j);
        if (c.recovers) {
            expect_rolled_back_to(r, saved_);
            continue;
        }
        EXPECT_EQ(r.checker, modelcheck::JournalState::Damaged) << r.note;
        EXPECT_EQ(r.status, platform::kIoBadUnformatted);
        EXPECT_EQ(r.model, crashed);
        EXPECT_EQ(bytes_of(journal()), j);
    }
}

// The journal of the build before (no generation, its slots at byte 16, its
// sums of the entry alone) is rolled back by its own rules: whole, the last
// save comes back; damaged in an entry its slot vouches for, it is refused.
TEST_F(DamagedJournalTest, TheBuildBeforesJournalIsRolledBack)
{
    const auto le = [](std::vector<char>& j, std::size_t at, std::uint64_t value, int bytes) {
        for (int b = 0; b < bytes; ++b)
            j[at + static_cast<std::size_t>(b)] = static_cast<char>(value >> (8 * b));
    };
    std::vector<char> old(dorvel::kJournalHeaderBytesV2, '\0');
    std::copy_n(dorvel::kJournalMagicV2, 8, old.begin());
    std::copy_n(journal_.begin() + 8, 8, old.begin() + 8);
    for (std::size_t which = 0; which < 2; ++which) {
        const std::size_t from = dorvel::kJournalSlotsAt + which * dorvel::kJournalSlotBytes;
        const std::size_t to = dorvel::kJournalSlotsAtV2 + which * dorvel::kJournalSlotBytes;
        std::copy_n(journal_.begin() + static_cast<long>(from), 12, old.begin() + static_cast<long>(to));
        le(old, to + 12, fnv1a(old.data() + to, 12, fnv1a(old.data(), 16)), 4);
    }
    old.insert(old.end(), journal_.begin() + static_cast<long>(entry(0)), journal_.end());
    for (std::size_t i = 0; i < entries(); ++i)
        reseal(old, dorvel::kJournalHeaderBytesV2 + i * dorvel::kJournalEntryBytes, false);
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        std::vector<char> j = old;
        if (damaged)
            j[dorvel::kJournalHeaderBytesV2 + 100] ^= 1;
        const RollBacks r = roll_back_both(crashed_, j);
        if (!damaged) {
            expect_rolled_back_to(r, saved_);
            continue;
        }
        EXPECT_EQ(r.checker, modelcheck::JournalState::Damaged) << r.note;
        EXPECT_EQ(r.status, platform::kIoBadUnformatted);
        EXPECT_EQ(r.model, crashed_);
    }
}

namespace {

// The hash of a commit entry is XXH64 with seed 0, on short and long inputs.
TEST(RecordHashTest, IsXxh64)
{
    const auto hash = [](std::string_view text) {
        return dorvel::record_hash(std::as_bytes(std::span(text.data(), text.size())));
    };
    EXPECT_EQ(hash(""), 0xEF46DB3751D8E999ull);
    EXPECT_EQ(hash("abc"), 0x44BC2CF5AD770999ull);
    EXPECT_EQ(hash("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1ull);
}

}  // namespace
