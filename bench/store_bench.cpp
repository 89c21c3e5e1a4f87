// The model file store against SQLite (one indexed table, one transaction,
// prepared statements, default durability) on the same work in the same
// run: create n small instances with one search key, look each up by its
// key, then delete them all, saving to disk at the end.
//
// Workloads:
//   ascending   keys made in ascending order, deleted from the largest down
//   random      keys made and deleted in random orders
//   ascdelete   keys made in ascending order, deleted from the smallest up
//   periodic    as ascending, with a save (a commit) every 1000 operations
//   periodicfifo  as ascdelete (first made, first deleted), with those saves
//   periodicrandom  as random, with those saves
// Counters: store_s and sqlite_s, the whole run, each the least of
// QUBRIX_BENCH_STORE_REPEATS runs made in turn; ratio, the store's time over
// SQLite's; store_delete_s, the store's delete phase in its fastest run;
// store_cpu_s and sqlite_cpu_s, the CPU time of each whole run, system
// calls included, each the least: what a loaded machine changes least, and
// with the wall times, what went in waiting on the disk; store_save_s and
// store_save_cpu_s, the wall and CPU time of the saves made while working
// (the periodic workloads'), in the store's fastest run. What the store
// wrote, counted by the store itself (dorvel::write_statistics): model_MB
// to the model file, journal_MB to its journal, images_read_MB of saved
// images read back to journal them, and syncs of both files.
//
// For the periodic workloads, the floor: the same bytes written again to
// scratch files in the same folder, save by save, each file synced as often
// as the save synced it, with no work between: floor_model_s with the model
// file's bytes alone (what the file format makes the saves write),
// floor_s with the journal's too. goal_s is 0.7 x sqlite_s: where floor_s
// is above it, the goal cannot be met with the journal as it is, and
// where floor_model_s is, not without another file format.
//
// A key index is a sorted array of pairs in the file format, and a deleted
// instance's pairs move to the deleted part, which is kept in order of size.
// While a model is worked on, each key's pairs are held in memory as short
// runs, so such a move costs one short run move whatever its distance: the
// pair leaves its run by shifting the shorter side of it, and joins the
// start of the run that begins the deleted part. Only the key records whose
// pairs changed are written back before each save. Where the pairs searched
// are in key order (they are, unless the file is damaged) a search looks
// among the runs' first keys and then in one run, each time starting where
// an even spread of the keys would put the value.
//
// In the random orders each deletion reads two places far from anything
// read lately (the instance's pair and its first word): at 100k instances
// they are in the processor's second-level cache, at 1M they are not, and
// that, not the work done, is most of the growth beyond 10x. Making the
// runs shorter, so that a pair leaving one shifts fewer pairs, costs more in
// splitting and dropping runs than the shorter shifts save. SQLite's delete
// phase meets the same reads and grows more on the same orders
// (sqlite_growth).
//
// The periodic workload is bound by syncs. A save while the file stays open
// syncs twice: one batch of the journal holding the old images of every
// changed record and the save's commit entries (each record it leaves, by
// the hash of its image), then the model file; the journal is kept for the
// next save, whose first batch writes over it (SQLite's rollback journal:
// four syncs). A save whose journal took an earlier batch (the pool wrote a
// record back, or the file grew) zeroes the journal's header and syncs it
// as well. Files are synced without their times (fdatasync).
//
// The periodic workload's deletions from the largest key down meet, once
// per data record, the record's last instance,
// which took the rest of its record and is larger than the others: its
// pair goes after every smaller deleted one, so every pair of the deleted
// part moves by one place and that save writes, and first journals, every
// key record the deleted part spans. The file format asks for that; SQLite
// has no such cost. At 1M instances that is 348 of the 2000 saves writing
// 23,800 of the 30,900 records the saves write: 2.0 GB written to the model
// file and as much journaled (read back first), all of it synced, against
// SQLite's 0.23 GB. On a disk that syncs about 1 GB/s the store's syncs
// alone take about as long as SQLite's whole run, and the store's run
// with no syncs at all (fdatasync made a no-op) still takes 3.1 s of CPU
// against SQLite's 2.5 s. The model file's bytes grow faster than n: 67 MB
// at 100k, 2.0 GB at 1M. A journal six times smaller (each old image kept
// as runs of equal steps between pairs, tried and not kept) brought the
// store from 1.08-1.43x SQLite's time to 1.04-1.07x in the same runs: what
// remains is mostly writing and syncing the model file's own bytes.
//
// Deleted from the smallest key up (periodicfifo), each deletion's pair
// leaves the front of the live part for the start of the deleted part, so
// every live pair moves by one place and each save writes, and first
// journals, every key record the live part spans: 6.0 GB written to the model
// file at 1M, three times the ascending order's. In random orders
// (periodicrandom) a deletion moves the pairs from a random place on, and
// the saves write 32 GB; SQLite's random deletions cost it more as well.
//
// BM_KeylessGaps: a keyless type with instances of a few hundred distinct
// sizes, half of them deleted in random order and the gaps reused first
// fit, through the index held beside the gap chain.
//
// BM_DeleteGrowth runs each workload at 100k (fastest of three) and at a
// larger n (fastest of two) and prints how the store's delete phase grows
// (growth = larger / 100k, in wall time; growth_cpu, in the thread's CPU
// time), and SQLite's on the same orders (sqlite_growth). lookup_growth is
// the store's growth in looking every key up once, in the order made: in
// the random order that alone, one read of a pair far from the last, grows
// well beyond 10x.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/units.h"
#include "store/dorvel.h"

namespace {

constexpr int kUnit = 31;
constexpr int kType = 10;
constexpr int kSaveEvery = 1000;

enum Workload { Ascending, Random, AscendingDelete, Periodic, PeriodicFifo, PeriodicRandom };

bool saves_while_working(Workload workload)
{
    return workload == Periodic || workload == PeriodicFifo || workload == PeriodicRandom;
}

std::filesystem::path scratch_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qubrix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

// The keys in the order they are made and in the order they are deleted.
struct Order {
    std::vector<int> make;
    std::vector<int> remove;
};

Order order(Workload workload, int n)
{
    Order o;
    o.make.resize(static_cast<std::size_t>(n));
    std::iota(o.make.begin(), o.make.end(), 1);
    o.remove = o.make;
    std::mt19937 random(1234);
    switch (workload) {
    case Ascending:
    case Periodic:
        std::reverse(o.remove.begin(), o.remove.end());
        break;
    case Random:
    case PeriodicRandom:
        std::shuffle(o.make.begin(), o.make.end(), random);
        std::shuffle(o.remove.begin(), o.remove.end(), random);
        break;
    case AscendingDelete:
    case PeriodicFifo:
        break;
    }
    for (int& k : o.make)
        k *= 2;
    for (int& k : o.remove)
        k *= 2;
    return o;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// The CPU time of this thread: the delete phase does no I/O, and on a
// loaded machine its wall time mostly measures the other work.
double thread_seconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// What one save wrote and synced, with whatever the pool wrote back since
// the save before it.
using SaveCost = dorvel::WriteStatistics;

SaveCost cost_since(const SaveCost& before)
{
    const SaveCost now = dorvel::write_statistics();
    return {now.model_bytes - before.model_bytes, now.model_syncs - before.model_syncs,
            now.journal_bytes - before.journal_bytes, now.journal_syncs - before.journal_syncs,
            now.images_read - before.images_read};
}

struct Times {
    double total = 0;
    double total_cpu = 0;  // the thread's CPU time, its system calls included
    double deletes = 0;
    double deletes_cpu = 0;
    double lookups = 0;           // the look-up of every key, in the order made
    std::vector<SaveCost> saves;  // each save's, in turn; the closing one last
    double saves_total = 0;       // in the saves made while working
    double saves_cpu = 0;
};

// A new model file in the folder on kUnit, with its first directory current.
void open_new_model(const std::filesystem::path& folder)
{
    platform::OpenRequest request;
    request.path = (folder / "MODEL.MOD").string();
    request.disposition = platform::Disposition::New;
    request.access = platform::Access::Direct;
    request.form = platform::Form::Unformatted;
    request.record_length = dorvel::kBytesPerRecord;
    if (platform::open_unit(kUnit, request) != 0)
        std::abort();
    int ierr = 0;
    dorvel::NITFIL(kUnit, -1, ierr);
    dorvel::NEWDIR(kUnit, -1, 1, ierr);
    int identifier = 0, previous = 0, next = 0;
    dorvel::CURDIR(kUnit, -1, 1, identifier, previous, next, ierr);
}

Times store_run(const std::filesystem::path& folder, const Order& o, bool periodic)
{
    const auto begin = Clock::now();
    const double begin_cpu = thread_seconds();
    open_new_model(folder);
    int ierr = 0;
    dorvel::NEWTYP(kType, 1, 1, 1, 0, 0, 1, 0, ierr);
    Times times;
    SaveCost before = dorvel::write_statistics();
    const auto save = [&] {
        const auto saving = Clock::now();
        const double saving_cpu = thread_seconds();
        dorvel::SAVFIL();
        times.saves_total += seconds_since(saving);
        times.saves_cpu += thread_seconds() - saving_cpu;
        times.saves.push_back(cost_since(before));
        before = dorvel::write_statistics();
    };
    int operations = 0;
    const auto operation = [&] {
        if (periodic && ++operations % kSaveEvery == 0)
            save();
    };
    for (const int key : o.make) {
        const int pointer = dorvel::NEWDAT(kType, 2, ierr);
        dorvel::CNGKEY(kType, pointer, 1, key);
        int index = 0, length = 0;
        dorvel::BUFDAT(kType, pointer, index, length);
        dorvel::PUINVA(index, 0, length, key / 2);
        operation();
    }
    const auto looking = Clock::now();
    std::int64_t sum = 0;
    for (const int key : o.make) {
        int position = 0;
        sum += dorvel::GPTKEY(kType, 1, key, position);
    }
    const double lookups = seconds_since(looking);
    benchmark::DoNotOptimize(sum);
    const auto deleting = Clock::now();
    const double deleting_cpu = thread_seconds();
    for (const int key : o.remove) {
        int position = 0;
        dorvel::DELDAT(kType, dorvel::GPTKEY(kType, 1, key, position));
        operation();
    }
    times.deletes = seconds_since(deleting);
    times.deletes_cpu = thread_seconds() - deleting_cpu;
    times.lookups = lookups;
    dorvel::SAVFIL();
    dorvel::CLSFIL(kUnit, -1);
    platform::close_unit(kUnit);
    times.saves.push_back(cost_since(before));
    times.total = seconds_since(begin);
    times.total_cpu = thread_seconds() - begin_cpu;
    return times;
}

// The time to write what the saves wrote to scratch files in the folder,
// save by save: the journal's bytes in as many writes as it was synced,
// each write followed by its sync, then the model file's records one write
// each, then its syncs. Each save writes from the start of its file, over
// the last save's bytes, as a journal kept open is written and as most
// records a save writes are there already. With the journal left out, what
// the file format alone makes the saves write.
double write_floor(const std::filesystem::path& folder, const std::vector<SaveCost>& saves, bool journal)
{
    const auto open = [&](const char* name) {
        const int fd = ::open((folder / name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            std::abort();
        return fd;
    };
    const int model = open("floor.mod");
    const int journal_fd = open("floor.journal");
    std::vector<std::byte> bytes;
    const auto put = [&](int fd, std::int64_t at, std::int64_t n) {
        if (static_cast<std::size_t>(n) > bytes.size())
            bytes.assign(static_cast<std::size_t>(n), std::byte{0x5A});
        if (::pwrite(fd, bytes.data(), static_cast<std::size_t>(n), at) != n)
            std::abort();
    };
    const auto sync = [](int fd) {
        if (::fdatasync(fd) != 0)
            std::abort();
    };
    const auto begin = Clock::now();
    for (const SaveCost& save : saves) {
        if (journal && save.journal_syncs > 0) {
            const std::int64_t part = save.journal_bytes / save.journal_syncs;
            for (std::int64_t i = 0; i < save.journal_syncs; ++i) {
                put(journal_fd, i * part, i + 1 == save.journal_syncs ? save.journal_bytes - i * part : part);
                sync(journal_fd);
            }
        }
        for (std::int64_t at = 0; at < save.model_bytes; at += dorvel::kBytesPerRecord)
            put(model, at, dorvel::kBytesPerRecord);
        for (std::int64_t i = 0; i < save.model_syncs; ++i)
            sync(model);
    }
    const double seconds = seconds_since(begin);
    ::close(model);
    ::close(journal_fd);
    std::filesystem::remove(folder / "floor.mod");
    std::filesystem::remove(folder / "floor.journal");
    return seconds;
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

Times sqlite_run(const std::filesystem::path& folder, const Order& o, bool periodic)
{
    const auto begin = Clock::now();
    const double begin_cpu = thread_seconds();
    sqlite3* db = nullptr;
    if (sqlite3_open((folder / "model.db").c_str(), &db) != SQLITE_OK)
        std::abort();
    exec(db, "CREATE TABLE instance(id INTEGER PRIMARY KEY, key INTEGER, a INTEGER, b INTEGER)");
    exec(db, "CREATE INDEX instance_key ON instance(key)");
    exec(db, "BEGIN");
    int operations = 0;
    const auto operation = [&] {
        if (periodic && ++operations % kSaveEvery == 0) {
            exec(db, "COMMIT");
            exec(db, "BEGIN");
        }
    };
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO instance(key, a, b) VALUES (?, ?, 0)", -1, &insert, nullptr);
    for (const int key : o.make) {
        sqlite3_bind_int(insert, 1, key);
        sqlite3_bind_int(insert, 2, key / 2);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        operation();
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM instance WHERE key = ?", -1, &find, nullptr);
    std::int64_t sum = 0;
    for (const int key : o.make) {
        sqlite3_bind_int(find, 1, key);
        if (sqlite3_step(find) == SQLITE_ROW)
            sum += sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    benchmark::DoNotOptimize(sum);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM instance WHERE key = ?", -1, &remove, nullptr);
    const auto deleting = Clock::now();
    const double deleting_cpu = thread_seconds();
    for (const int key : o.remove) {
        sqlite3_bind_int(remove, 1, key);
        sqlite3_step(remove);
        sqlite3_reset(remove);
        operation();
    }
    Times times;
    times.deletes = seconds_since(deleting);
    times.deletes_cpu = thread_seconds() - deleting_cpu;
    sqlite3_finalize(remove);
    exec(db, "COMMIT");
    sqlite3_close(db);
    times.total = seconds_since(begin);
    times.total_cpu = thread_seconds() - begin_cpu;
    return times;
}

void start_store()
{
    int buffers = 1024;
    dorvel::FSSIZE(1, buffers);
    dorvel::IFILST(4, 4, 4, 4, 4, 8);
}

// Runs of each in turn, QUBRIX_BENCH_STORE_REPEATS of them (2 unless set):
// the least time of each is taken, as the machine's other work only adds.
int repeats()
{
    const char* text = std::getenv("QUBRIX_BENCH_STORE_REPEATS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 2;
}

void BM_StoreAgainstSqlite(benchmark::State& state)
{
    const auto workload = static_cast<Workload>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    start_store();
    const Order o = order(workload, n);
    Times store;
    Times sqlite;
    double store_cpu = 0;
    double floor_model = 0;
    double floor_both = 0;
    for (auto _ : state) {
        for (int run = 0; run < repeats(); ++run) {
            const std::filesystem::path folder = scratch_folder();
            const Times t = store_run(folder, o, saves_while_working(workload));
            const Times s = sqlite_run(folder, o, saves_while_working(workload));
            if (saves_while_working(workload)) {
                const double m = write_floor(folder, t.saves, false);
                const double b = write_floor(folder, t.saves, true);
                floor_model = run == 0 ? m : std::min(floor_model, m);
                floor_both = run == 0 ? b : std::min(floor_both, b);
            }
            std::filesystem::remove_all(folder);
            if (run == 0 || t.total < store.total)
                store = t;
            sqlite.total = run == 0 ? s.total : std::min(sqlite.total, s.total);
            store_cpu = run == 0 ? t.total_cpu : std::min(store_cpu, t.total_cpu);
            sqlite.total_cpu = run == 0 ? s.total_cpu : std::min(sqlite.total_cpu, s.total_cpu);
        }
    }
    state.counters["store_s"] = store.total;
    state.counters["store_delete_s"] = store.deletes;
    state.counters["store_cpu_s"] = store_cpu;
    state.counters["store_save_s"] = store.saves_total;
    state.counters["store_save_cpu_s"] = store.saves_cpu;
    state.counters["sqlite_cpu_s"] = sqlite.total_cpu;
    state.counters["sqlite_s"] = sqlite.total;
    state.counters["ratio"] = sqlite.total > 0 ? store.total / sqlite.total : 0;
    SaveCost sum;
    for (const SaveCost& save : store.saves) {
        sum.model_bytes += save.model_bytes;
        sum.model_syncs += save.model_syncs;
        sum.journal_bytes += save.journal_bytes;
        sum.journal_syncs += save.journal_syncs;
        sum.images_read += save.images_read;
    }
    const auto megabytes = [](std::int64_t bytes) { return static_cast<double>(bytes) / 1e6; };
    state.counters["model_MB"] = megabytes(sum.model_bytes);
    state.counters["journal_MB"] = megabytes(sum.journal_bytes);
    state.counters["images_read_MB"] = megabytes(sum.images_read);
    state.counters["syncs"] = static_cast<double>(sum.model_syncs + sum.journal_syncs);
    if (saves_while_working(workload)) {
        state.counters["floor_model_s"] = floor_model;
        state.counters["floor_s"] = floor_both;
        state.counters["goal_s"] = 0.7 * sqlite.total;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StoreAgainstSqlite)
    ->ArgNames({"workload", "n"})
    ->ArgsProduct({{Ascending, Random, AscendingDelete, Periodic, PeriodicFifo, PeriodicRandom}, {100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Keyless instances of sizes 1..400 made, every other one deleted, and as
// many made again into the gaps; store_s for the whole run.
void BM_KeylessGaps(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    start_store();
    double total = 0;
    for (auto _ : state) {
        const std::filesystem::path folder = scratch_folder();
        const auto begin = Clock::now();
        open_new_model(folder);
        int ierr = 0;
        dorvel::NEWTYP(kType, 1, 1, 0, 0, 0, 0, 0, ierr);
        std::mt19937 random(77);
        std::vector<int> pointers;
        for (int i = 0; i < n; ++i)
            pointers.push_back(dorvel::NEWDAT(kType, 1 + static_cast<int>(random() % 400), ierr));
        std::shuffle(pointers.begin(), pointers.end(), random);
        for (int i = 0; i < n / 2; ++i)
            dorvel::DELDAT(kType, pointers[static_cast<std::size_t>(i)]);
        for (int i = 0; i < n / 2; ++i)
            benchmark::DoNotOptimize(dorvel::NEWDAT(kType, 1 + static_cast<int>(random() % 400), ierr));
        dorvel::SAVFIL();
        dorvel::CLSFIL(kUnit, -1);
        platform::close_unit(kUnit);
        total += seconds_since(begin);
        std::filesystem::remove_all(folder);
    }
    state.counters["store_s"] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_KeylessGaps)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The fastest delete phase (wall and CPU time, each the least) of several
// runs of one kind in a folder.
template <class Run>
Times fastest_of(int runs, const std::filesystem::path& folder, Run run)
{
    Times fastest;
    for (int i = 0; i < runs; ++i) {
        const Times t = run();
        fastest.deletes = i == 0 ? t.deletes : std::min(fastest.deletes, t.deletes);
        fastest.deletes_cpu = i == 0 ? t.deletes_cpu : std::min(fastest.deletes_cpu, t.deletes_cpu);
        fastest.lookups = i == 0 ? t.lookups : std::min(fastest.lookups, t.lookups);
        for (const char* name : {"MODEL.MOD", "model.db"})
            std::filesystem::remove_all(folder / name);
    }
    return fastest;
}

// The delete phase at 100k and at n instances, the store's and SQLite's on
// the same orders; QUBRIX_BENCH_GROWTH_N sets n (1000000 unless set).
void BM_DeleteGrowth(benchmark::State& state)
{
    const auto workload = static_cast<Workload>(state.range(0));
    const char* text = std::getenv("QUBRIX_BENCH_GROWTH_N");
    const int n = text != nullptr && std::atoi(text) > 100000 ? std::atoi(text) : 1000000;
    start_store();
    Times small, large, sqlite_small, sqlite_large;
    for (auto _ : state) {
        const std::filesystem::path folder = scratch_folder();
        const Order o_small = order(workload, 100000);
        const Order o_large = order(workload, n);
        // The fastest of three at 100k, a run that short being easily
        // disturbed, and of two at n: the machine is shared, and a
        // disturbed run at either end misstates the growth.
        const auto add = [](Times& sum, const Times& t) {
            sum.deletes += t.deletes;
            sum.deletes_cpu += t.deletes_cpu;
            sum.lookups += t.lookups;
        };
        add(small, fastest_of(3, folder, [&] { return store_run(folder, o_small, false); }));
        add(large, fastest_of(2, folder, [&] { return store_run(folder, o_large, false); }));
        add(sqlite_small, fastest_of(3, folder, [&] { return sqlite_run(folder, o_small, false); }));
        add(sqlite_large, fastest_of(2, folder, [&] { return sqlite_run(folder, o_large, false); }));
        std::filesystem::remove_all(folder);
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    state.counters["delete_100k_s"] = small.deletes;
    state.counters["delete_n_s"] = large.deletes;
    state.counters["n"] = n;
    state.counters["growth"] = ratio(large.deletes, small.deletes);
    state.counters["growth_cpu"] = ratio(large.deletes_cpu, small.deletes_cpu);
    state.counters["lookup_growth"] = ratio(large.lookups, small.lookups);
    state.counters["sqlite_delete_n_s"] = sqlite_large.deletes;
    state.counters["sqlite_growth"] = ratio(sqlite_large.deletes, sqlite_small.deletes);
}
BENCHMARK(BM_DeleteGrowth)
    ->ArgNames({"workload"})
    ->DenseRange(Ascending, AscendingDelete)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
