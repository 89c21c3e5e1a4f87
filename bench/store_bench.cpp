// The model file store against SQLite on the same work in the same run:
// create n small instances with one search key, look each up by its key,
// then delete them all, saving to disk at the end. The counter "ratio" is
// the store's time over SQLite's.
//
// Deletions go from the largest key down: a key index is a sorted array in
// the file format, so removing its first pair moves every other one.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/units.h"
#include "store/dorvel.h"

namespace {

constexpr int kUnit = 31;
constexpr int kType = 10;

std::filesystem::path scratch_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qubrix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

double store_run(const std::filesystem::path& folder, int n)
{
    const auto begin = std::chrono::steady_clock::now();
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
    dorvel::NEWTYP(kType, 1, 1, 1, 0, 0, 1, 0, ierr);
    for (int i = 1; i <= n; ++i) {
        const int pointer = dorvel::NEWDAT(kType, 2, ierr);
        dorvel::CNGKEY(kType, pointer, 1, 2 * i);
        int index = 0, length = 0;
        dorvel::BUFDAT(kType, pointer, index, length);
        dorvel::PUINVA(index, 0, length, i);
    }
    std::int64_t sum = 0;
    for (int i = 1; i <= n; ++i) {
        int position = 0;
        sum += dorvel::GPTKEY(kType, 1, 2 * i, position);
    }
    benchmark::DoNotOptimize(sum);
    for (int i = n; i >= 1; --i) {
        int position = 0;
        dorvel::DELDAT(kType, dorvel::GPTKEY(kType, 1, 2 * i, position));
    }
    dorvel::SAVFIL();
    dorvel::CLSFIL(kUnit, -1);
    platform::close_unit(kUnit);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

double sqlite_run(const std::filesystem::path& folder, int n)
{
    const auto begin = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open((folder / "model.db").c_str(), &db) != SQLITE_OK)
        std::abort();
    exec(db, "CREATE TABLE instance(id INTEGER PRIMARY KEY, key INTEGER, a INTEGER, b INTEGER)");
    exec(db, "CREATE INDEX instance_key ON instance(key)");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO instance(key, a, b) VALUES (?, ?, 0)", -1, &insert, nullptr);
    for (int i = 1; i <= n; ++i) {
        sqlite3_bind_int(insert, 1, 2 * i);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM instance WHERE key = ?", -1, &find, nullptr);
    std::int64_t sum = 0;
    for (int i = 1; i <= n; ++i) {
        sqlite3_bind_int(find, 1, 2 * i);
        if (sqlite3_step(find) == SQLITE_ROW)
            sum += sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    benchmark::DoNotOptimize(sum);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM instance WHERE key = ?", -1, &remove, nullptr);
    for (int i = n; i >= 1; --i) {
        sqlite3_bind_int(remove, 1, 2 * i);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
    sqlite3_finalize(remove);
    exec(db, "COMMIT");
    sqlite3_close(db);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_StoreAgainstSqlite(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    int buffers = 1024;
    dorvel::FSSIZE(1, buffers);
    dorvel::IFILST(4, 4, 4, 4, 4, 8);
    double store = 0;
    double sqlite = 0;
    for (auto _ : state) {
        const std::filesystem::path folder = scratch_folder();
        store += store_run(folder, n);
        sqlite += sqlite_run(folder, n);
        std::filesystem::remove_all(folder);
    }
    state.counters["store_s"] = store / static_cast<double>(state.iterations());
    state.counters["sqlite_s"] = sqlite / static_cast<double>(state.iterations());
    state.counters["ratio"] = sqlite > 0 ? store / sqlite : 0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StoreAgainstSqlite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
