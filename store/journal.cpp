// The journal that keeps a model file whole across a crash. Its layout and
// rules are in store/dorvel.h; every file operation goes through the unit
// layer, so its failures can be injected.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages/zantip.h"
#include "platform/units.h"
#include "store/state.h"

namespace {

using dorvel::kJournalEntryBytes;
using dorvel::kJournalHeaderBytes;
using dorvel::kJournalMagic;
using dorvel::kJournalSlotBytes;
using dorvel::kJournalSlotsAt;

// At most this many old images go in one batch (16 MiB of the journal).
constexpr std::size_t kJournalBatchRecords = 256;

// A handle closed on every path.
struct Handle {
    int fd = -1;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { platform::file_close(fd); }
};

constexpr std::uint32_t kFnvBasis = 2166136261u;

// FNV-1a of the bytes, going on from a hash of the bytes before them.
std::uint32_t fnv1a(std::span<const std::byte> bytes, std::uint32_t hash = kFnvBasis)
{
    for (std::byte b : bytes) {
        hash ^= static_cast<std::uint32_t>(b);
        hash *= 16777619u;
    }
    return hash;
}

// Sixteen 32-bit lanes, one string's hash each.
using Lanes = std::uint32_t __attribute__((vector_size(64)));
constexpr std::size_t kLanes = 16;

// FNV-1a of 16 * V strings of one length side by side, each going on from
// the seed; lane[16 v + k] is lane k of vector v. Each byte's step waits for
// the one before, and a vector's multiply takes several cycles: sixteen
// strings in one vector keep the multiplier busy where four in scalar
// registers left it waiting, and two vectors keep it busier still. Bytes
// are taken four at a time from each string, lowest first; the loops over
// lanes and bytes are unrolled whole, so that a word's sixteen loads go
// straight into its vector.
template <std::size_t V>
[[gnu::always_inline]] inline void fnv1a_vectors(const std::byte* const* lane, std::size_t length, std::uint32_t seed,
                                                 std::uint32_t* sums)
{
    Lanes hash[V];
    for (std::size_t v = 0; v < V; ++v)
        for (std::size_t k = 0; k < kLanes; ++k)
            hash[v][k] = seed;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= length; i += 4) {
            Lanes words[V];
            for (std::size_t v = 0; v < V; ++v) {
                std::uint32_t four[kLanes];
#pragma GCC unroll 16
                for (std::size_t k = 0; k < kLanes; ++k)
                    std::memcpy(&four[k], lane[v * kLanes + k] + i, 4);
                std::memcpy(&words[v], four, sizeof words[v]);
            }
#pragma GCC unroll 4
            for (int b = 0; b < 4; ++b)
#pragma GCC unroll 2
                for (std::size_t v = 0; v < V; ++v)
                    hash[v] = (hash[v] ^ ((words[v] >> (8 * b)) & 0xFFu)) * 16777619u;
        }
    }
    for (; i < length; ++i) {
        for (std::size_t v = 0; v < V; ++v) {
            Lanes bytes;
            for (std::size_t k = 0; k < kLanes; ++k)
                bytes[k] = static_cast<std::uint32_t>(lane[v * kLanes + k][i]);
            hash[v] = (hash[v] ^ bytes) * 16777619u;
        }
    }
    for (std::size_t v = 0; v < V; ++v)
        for (std::size_t k = 0; k < kLanes; ++k)
            sums[v * kLanes + k] = hash[v][k];
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void
fnv1a_sixteen(const std::byte* const* lane, std::size_t length, std::uint32_t seed, std::uint32_t* sums)
{
    fnv1a_vectors<1>(lane, length, seed, sums);
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void
fnv1a_thirty_two(const std::byte* const* lane, std::size_t length, std::uint32_t seed, std::uint32_t* sums)
{
    fnv1a_vectors<2>(lane, length, seed, sums);
}

// FNV-1a of K strings of one length in scalar registers, each going on
// from the seed, a byte at a time. A vector's multiply waits on the one
// before however few of its lanes are used; a scalar one waits less, so a
// few strings, as a save's last batch mostly holds, are hashed sooner here
// side by side.
template <std::size_t K>
void fnv1a_scalar(const std::byte* const* lane, std::size_t length, std::uint32_t seed, std::uint32_t* sums)
{
    std::uint32_t hash[K];
    for (std::size_t k = 0; k < K; ++k)
        hash[k] = seed;
    for (std::size_t i = 0; i < length; ++i)
        for (std::size_t k = 0; k < K; ++k)
            hash[k] = (hash[k] ^ static_cast<std::uint32_t>(lane[k][i])) * 16777619u;
    for (std::size_t k = 0; k < K; ++k)
        sums[k] = hash[k];
}

// Beyond this many, the sixteen lanes of a vector are sooner.
constexpr std::size_t kScalarAtMost = 4;

template <std::size_t... K>
void fnv1a_scalar_n(std::size_t n, const std::byte* const* lane, std::size_t length, std::uint32_t seed,
                    std::uint32_t* sums, std::index_sequence<K...>)
{
    ((n == K + 1 ? fnv1a_scalar<K + 1>(lane, length, seed, sums) : void()), ...);
}

// FNV-1a of n strings of one length, each going on from the hash seed,
// sums[i] of starts[i]; thirty-two at a time while more than sixteen are
// left, then sixteen, or the last few in scalar registers.
void fnv1a_each(const std::vector<const std::byte*>& starts, std::size_t length, std::uint32_t seed,
                std::vector<std::uint32_t>& sums)
{
    sums.assign(starts.size(), 0);
    for (std::size_t first = 0; first < starts.size();) {
        if (const std::size_t left = starts.size() - first; left <= kScalarAtMost) {
            fnv1a_scalar_n(left, starts.data() + first, length, seed, sums.data() + first,
                           std::make_index_sequence<kScalarAtMost>{});
            break;
        }
        const std::size_t n = starts.size() - first > kLanes ? 2 * kLanes : kLanes;
        const std::byte* lane[2 * kLanes];
        for (std::size_t k = 0; k < n; ++k)
            lane[k] = starts[std::min(first + k, starts.size() - 1)];  // spare lanes repeat the last
        std::uint32_t hash[2 * kLanes];
        if (n > kLanes)
            fnv1a_thirty_two(lane, length, seed, hash);
        else
            fnv1a_sixteen(lane, length, seed, hash);
        for (std::size_t k = 0; k < n && first + k < starts.size(); ++k)
            sums[first + k] = hash[k];
        first += n;
    }
}

void put_le(std::byte* at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

std::uint64_t get_le(const std::byte* at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint64_t>(at[i]);
    return v;
}

std::int64_t records_in(int unit)
{
    std::int64_t count = 0;
    return platform::count_direct_records(unit, count) == 0 ? count : 0;
}

// A journal's format: where its slots lie (the bytes before them are what
// a slot's sum covers), and whether its entry sums start from the
// generation (bytes 16 .. 23).
struct Format {
    std::size_t slots_at = dorvel::kJournalSlotsAt;
    bool generation = true;
    bool commits = true;  // entries of record 0 are a save's commit entries
    std::size_t header() const { return slots_at + 2 * kJournalSlotBytes; }
    std::uint32_t entry_seed(const std::byte* header) const
    {
        return generation ? fnv1a(std::span(header + 16, 8)) : kFnvBasis;
    }
};

constexpr Format kFormat{};
constexpr Format kFormatV3{dorvel::kJournalSlotsAt, true, false};
constexpr Format kFormatV2{dorvel::kJournalSlotsAtV2, false, false};

// One slot of the header.
struct Slot {
    std::uint32_t sequence = 0;
    std::uint64_t entries = 0;
};

std::uint32_t slot_sum(const Format& format, const std::byte* header, const std::byte* slot)
{
    return fnv1a(std::span(slot, 12), fnv1a(std::span(header, format.slots_at)));
}

void put_slot(std::byte* header, int which, Slot slot)
{
    std::byte* at = header + kFormat.slots_at + static_cast<std::size_t>(which) * kJournalSlotBytes;
    put_le(at, slot.sequence, 4);
    put_le(at + 4, slot.entries, 8);
    put_le(at + 12, slot_sum(kFormat, header, at), 4);
}

// Entry i is whole: within the file, its sum right, its record saved.
bool entry_is_whole(const std::vector<std::byte>& bytes, const Format& format, std::uint64_t i, std::int64_t saved)
{
    const std::uint64_t at = format.header() + i * kJournalEntryBytes;
    if (at + kJournalEntryBytes > bytes.size())
        return false;
    const std::byte* entry = bytes.data() + at;
    const auto sum = static_cast<std::uint32_t>(get_le(entry + kJournalEntryBytes - 4, 4));
    if (fnv1a(std::span(entry, kJournalEntryBytes - 4), format.entry_seed(bytes.data())) != sum)
        return false;
    const auto record = static_cast<std::int64_t>(get_le(entry, 8));
    return (record >= 1 && record <= saved) || (record == 0 && format.commits);
}

// The entries of an older build's journal, written and synced one at a
// time: only the last may be torn (it was never followed by its write);
// false when it is damaged anywhere else.
bool whole_entries_v1(const std::vector<std::byte>& bytes, std::int64_t& saved, std::vector<std::size_t>& entries)
{
    constexpr std::size_t kHeader = dorvel::kJournalHeaderBytesV1;
    saved = static_cast<std::int64_t>(get_le(bytes.data() + 8, 8));
    if (saved < 0 || saved > (std::int64_t{1} << 40))
        return false;
    const std::size_t count = (bytes.size() - kHeader) / kJournalEntryBytes;
    const bool cut_short = (bytes.size() - kHeader) % kJournalEntryBytes != 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kJournalEntryBytes;
        const std::byte* entry = bytes.data() + at;
        const auto sum = static_cast<std::uint32_t>(get_le(entry + kJournalEntryBytes - 4, 4));
        if (fnv1a(std::span(entry, kJournalEntryBytes - 4)) != sum) {
            if (i + 1 == count && !cut_short)
                break;  // the last entry, torn
            return false;
        }
        const auto record = static_cast<std::int64_t>(get_le(entry, 8));
        if (record < 1 || record > saved)
            return false;
        entries.push_back(at);
    }
    return true;
}

// The entries of a journal that are to be put back, in the order written
// (none when its first batch was cut); false when it is damaged.
bool whole_entries(const std::vector<std::byte>& bytes, std::int64_t& saved, std::vector<std::size_t>& entries)
{
    entries.clear();
    saved = -1;  // nothing to put back, the length included
    if (bytes.size() >= dorvel::kJournalHeaderBytesV1 && std::memcmp(bytes.data(), dorvel::kJournalMagicV1, 8) == 0)
        return whole_entries_v1(bytes, saved, entries);
    const auto magic = [&](const char* m) { return bytes.size() >= 8 && std::memcmp(bytes.data(), m, 8) == 0; };
    const bool v2 = magic(dorvel::kJournalMagicV2);
    const bool v3 = magic(dorvel::kJournalMagicV3);
    const Format& format = v2 ? kFormatV2 : v3 ? kFormatV3 : kFormat;
    if (bytes.size() < format.header())
        return true;
    const auto zero = [&](std::size_t from, std::size_t to) {
        return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                           bytes.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::byte b) { return b == std::byte{0}; });
    };
    if (!v2 && !v3 && !magic(dorvel::kJournalMagic))
        return zero(0, kJournalHeaderBytes);
    const auto count = static_cast<std::int64_t>(get_le(bytes.data() + 8, 8));
    if (count < 0 || count > (std::int64_t{1} << 40))
        return false;
    std::vector<Slot> sound;
    for (int which = 0; which < 2; ++which) {
        const std::byte* at = bytes.data() + format.slots_at + static_cast<std::size_t>(which) * kJournalSlotBytes;
        if (slot_sum(format, bytes.data(), at) == static_cast<std::uint32_t>(get_le(at + 12, 4)))
            sound.push_back({static_cast<std::uint32_t>(get_le(at, 4)), get_le(at + 4, 8)});
    }
    std::sort(sound.begin(), sound.end(), [](Slot a, Slot b) { return a.sequence > b.sequence; });
    for (const Slot& slot : sound) {
        std::uint64_t i = 0;
        while (i < slot.entries && entry_is_whole(bytes, format, i, count))
            ++i;
        if (i < slot.entries)
            continue;  // a batch never synced; the slot before holds
        saved = count;
        for (i = 0; i < slot.entries; ++i)
            entries.push_back(static_cast<std::size_t>(format.header() + i * kJournalEntryBytes));
        return true;
    }
    // No slot stands: unless a second batch was ever written, the first,
    // which carries the header, was cut before its sync.
    return zero(format.slots_at + kJournalSlotBytes, format.header());
}

// Whether the model file holds the save whose commit entries end the
// entries: its length and every record they list, by its hash. Commit
// entries followed by old images (writes after a save that failed) or none
// at all say nothing of the kind.
int save_is_whole(const std::vector<std::byte>& bytes, const std::vector<std::size_t>& entries, int model, bool& whole)
{
    whole = false;
    std::size_t first = entries.size();
    while (first > 0 && get_le(bytes.data() + entries[first - 1], 8) == 0)
        --first;
    if (first == entries.size())
        return 0;
    const std::byte* commit = bytes.data() + entries[first] + 8;
    const auto count = static_cast<std::int64_t>(get_le(commit, 8));
    if (count < 1 || count > (std::int64_t{1} << 40))
        return 0;
    std::vector<std::byte> image(static_cast<std::size_t>(dorvel::kBytesPerRecord));
    std::size_t got = 0;
    // Exactly count records: the last one whole, nothing after it.
    const auto last_byte = std::span(image).first(1);
    if (const int status = platform::file_read_at(model, count * dorvel::kBytesPerRecord - 1, last_byte, got);
        status != 0 || got != 1)
        return status;
    if (const int status = platform::file_read_at(model, count * dorvel::kBytesPerRecord, last_byte, got);
        status != 0 || got != 0)
        return status;
    for (std::size_t e = first; e < entries.size(); ++e) {
        const std::byte* listed = bytes.data() + entries[e] + 8;
        if (static_cast<std::int64_t>(get_le(listed, 8)) != count)
            return 0;
        const std::uint64_t n = get_le(listed + 8, 8);
        if (n > dorvel::kCommitRecordsPerEntry)
            return 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::byte* pair = listed + 16 + 16 * i;
            const auto record = static_cast<std::int64_t>(get_le(pair, 8));
            if (record < 1 || record > count)
                return 0;
            if (const int status = platform::file_read_at(model, (record - 1) * dorvel::kBytesPerRecord, image, got);
                status != 0 || got != image.size())
                return status;
            if (dorvel::record_hash(image) != get_le(pair + 8, 8))
                return 0;
        }
    }
    whole = true;
    return 0;
}

// Puts back what a journal holds and removes it (rule J3). A journal cut
// in its first batch was cut before the model file was touched.
int roll_back(const std::string& model, const std::string& journal)
{
    std::vector<std::byte> bytes;
    {
        Handle j;
        if (const int status = platform::file_open(journal, false, j.fd, false); status != 0)
            return status;
        if (const int status = platform::file_read_all(j.fd, bytes); status != 0)
            return status;
    }
    std::int64_t saved = 0;
    std::vector<std::size_t> entries;
    if (!whole_entries(bytes, saved, entries)) {
        zantip::MSGPUT("JOURNAL " + journal + " IS DAMAGED; IT AND THE MODEL-FILE ARE LEFT AS THEY ARE.");
        return platform::kIoBadUnformatted;
    }
    if (saved >= 0) {
        Handle m;
        if (const int status = platform::file_open(model, false, m.fd); status != 0)
            return status;
        bool whole = false;
        if (const int status = save_is_whole(bytes, entries, m.fd, whole); status != 0)
            return status;
        if (whole) {
            // The save its commit entries list was written, though perhaps
            // not yet synced (the run ended before): it is made durable before
            // the journal goes, or a power loss could leave part of it with
            // nothing to put the rest back.
            if (const int status = platform::file_sync(m.fd); status != 0)
                return status;
            return platform::file_remove(journal);
        }
        for (std::size_t at : entries) {
            const std::byte* entry = bytes.data() + at;
            const auto record = static_cast<std::int64_t>(get_le(entry, 8));
            if (record == 0)
                continue;  // a commit entry
            const int status = platform::file_write_at(
                m.fd, (record - 1) * dorvel::kBytesPerRecord,
                std::span(entry + 8, static_cast<std::size_t>(dorvel::kBytesPerRecord)));
            if (status != 0)
                return status;
        }
        if (const int status = platform::file_resize(m.fd, saved * dorvel::kBytesPerRecord); status != 0)
            return status;
        if (const int status = platform::file_sync(m.fd); status != 0)
            return status;
    }
    return platform::file_remove(journal);
}

dorvel::UnitJournal* attached(int unit)
{
    auto& journals = dorvel::state().journals;
    const auto it = journals.find(unit);
    return it == journals.end() ? nullptr : &it->second;
}

// Forgets an open journal after a failed write: the next write starts it
// again from its header, so the file never holds an entry without one.
int drop_open_journal(dorvel::UnitJournal& j, int status)
{
    platform::file_close(j.fd);
    j.fd = -1;
    j.end = 0;
    j.sequence = 0;
    j.entries = 0;
    j.batches = 0;
    j.journaled.clear();
    j.image_at.clear();
    return status;
}

}  // namespace

dorvel::UnitJournal::~UnitJournal() { platform::file_close(fd); }

int dorvel::recover_model_path(const std::string& path)
{
    const std::string journal = journal_path(path);
    bool exists = false;
    std::uint64_t identity = 0;
    if (const int status = platform::file_status(journal, exists, identity); status != 0)
        return status;
    if (exists) {
        if (const int status = roll_back(path, journal); status != 0)
            return status;
    }
    // A journal of an older backup says nothing about the file that replaces it.
    const std::string backup_journal = journal_path(path + ".bak");
    if (const int status = platform::file_status(backup_journal, exists, identity); status != 0)
        return status;
    return exists ? platform::file_remove(backup_journal) : 0;
}

namespace {

// Attaches a unit to the file it reaches, asking the system which file
// that is: the same path may now name another file.
int attach_checked(int unit, const std::string& model)
{
    using namespace dorvel;
    bool exists = false;
    std::uint64_t identity = 0;
    if (!model.empty()) {
        if (const int status = platform::file_status(model, exists, identity); status != 0)
            return status;
    }
    if (UnitJournal* known = attached(unit); known != nullptr && known->model == model && known->identity == identity)
        return 0;
    state().journals.erase(unit);
    forget_key_areas(unit, -1);  // another file: nothing held of the one before is its
    if (model.empty()) {
        state().journals[unit].identity = identity;
        return 0;  // a scratch file needs no journal
    }
    const std::string journal = journal_path(model);
    bool left = false;
    std::uint64_t ignored = 0;
    if (const int status = platform::file_status(journal, left, ignored); status != 0)
        return status;
    if (left) {
        // An empty model file was just made anew: a journal beside it is
        // left from the file it replaced and says nothing about this one.
        const int status = records_in(unit) == 0 ? platform::file_remove(journal) : roll_back(model, journal);
        if (status != 0)
            return status;
    }
    UnitJournal& j = state().journals[unit];
    j.model = model;
    j.identity = identity;
    j.saved_records = records_in(unit);
    return 0;
}

// A model file made anew needs no journal until it takes its name: a run
// that ends before leaves the name to the file that was there.
std::string model_of(int unit) { return platform::unit_awaits_place(unit) ? std::string() : platform::unit_path(unit); }

}  // namespace

int dorvel::recover_model_file(int unit) { return attach_checked(unit, model_of(unit)); }

int dorvel::attach_unit(int unit)
{
    // The file a unit reaches is asked for when it is opened (the program
    // rolls its journal back then) and at its first I/O. After that it
    // changes only where the store is told: a close (CLSFIL) forgets the
    // unit, a file made anew that takes its name is attached again
    // (place_unit), and another path is another file. Asking the system on
    // every record read or written would cost each a look-up of the path.
    const std::string model = model_of(unit);
    if (const UnitJournal* known = attached(unit); known != nullptr && known->model == model)
        return 0;
    return attach_checked(unit, model);
}

namespace {

// One write to a journal and the sync after it, counted.
void count_journal_write(std::size_t bytes)
{
    dorvel::WriteStatistics& w = dorvel::state().written;
    w.journal_bytes += static_cast<std::int64_t>(bytes);
    ++w.journal_syncs;
}

// Writes one batch of the unit's journal and syncs it: the old images of
// the records, then the commit entries (each an entry's image of bytes, in
// `commits`), with the slot that vouches for them. The first batch of a
// save's journal writes its header.
int write_batch(int unit, dorvel::UnitJournal& journal, const std::vector<int>& records,
                const std::vector<std::byte>& commits)
{
    using namespace dorvel;
    UnitJournal* j = &journal;
    const bool first = j->sequence == 0;  // the batch that writes the header
    const std::size_t commit_entries = commits.size() / static_cast<std::size_t>(kBytesPerRecord);
    const std::size_t count = records.size() + commit_entries;
    const std::size_t lead = first ? kJournalHeaderBytes : 0;
    const std::size_t batch_bytes = lead + count * kJournalEntryBytes;
    if (j->batch_capacity < batch_bytes) {
        // Grown by half again at least: batches that grow a little each save
        // (a key area's moved pairs) take new memory only now and then.
        const std::size_t capacity = std::max(batch_bytes, j->batch_capacity + j->batch_capacity / 2);
        j->batch = std::make_unique_for_overwrite<std::byte[]>(capacity);
        j->batch_capacity = capacity;
    }
    // Every byte of it is written below: the header, and each entry's
    // record number, image and sum.
    const std::span<std::byte> batch(j->batch.get(), batch_bytes);
    // Each save's journal has a generation of its own: the entries of an
    // earlier one, still in a journal kept open, never pass for this one's.
    std::byte header[kJournalHeaderBytes] = {};
    if (first) {
        std::memcpy(header, kJournalMagic, 8);
        put_le(header + 8, static_cast<std::uint64_t>(j->saved_records), 8);
        put_le(header + 16, get_le(j->header + 16, 8) + 1, 8);  // the last one written, and on
    } else {
        std::memcpy(header, j->header, sizeof j->header);
    }
    std::vector<const std::byte*> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::byte* entry = batch.data() + lead + i * kJournalEntryBytes;
        const auto image = std::span(entry + 8, static_cast<std::size_t>(kBytesPerRecord));
        if (i < records.size()) {
            put_le(entry, static_cast<std::uint64_t>(records[i]), 8);
            if (const int status = platform::read_direct(unit, records[i], image); status != 0)
                return status;
            state().written.images_read += static_cast<std::int64_t>(image.size());
        } else {
            put_le(entry, 0, 8);  // a commit entry
            std::memcpy(image.data(), commits.data() + (i - records.size()) * image.size(), image.size());
        }
        entries.push_back(entry);
    }
    std::vector<std::uint32_t> sums;
    fnv1a_each(entries, kJournalEntryBytes - 4, kFormat.entry_seed(header), sums);
    for (std::size_t i = 0; i < count; ++i)
        put_le(batch.data() + lead + i * kJournalEntryBytes + kJournalEntryBytes - 4, sums[i], 4);
    const Slot next{j->sequence + 1, j->entries + count};
    const int which = static_cast<int>((next.sequence + 1) % 2);
    put_slot(header, which, next);
    if (first) {
        if (j->fd >= 0) {
            // The journal kept since the last save is written again only
            // while it still lies beside the model file under its name: a
            // file put there since is not it, and recovery would read that
            // one. The journal is then made anew, taking the name back.
            bool exists = false;
            std::uint64_t identity = 0;
            if (const int status = platform::file_status(journal_path(j->model), exists, identity); status != 0)
                return drop_open_journal(*j, status);
            if (!exists || identity != j->journal_identity)
                drop_open_journal(*j, 0);
        }
        if (j->fd < 0) {
            // The journal holds the model's records: it is no more open to
            // others than the model file is.
            if (const int status = platform::file_create_like(journal_path(j->model), j->model, j->fd); status != 0)
                return status;
            if (const int status = platform::file_identity(j->fd, j->journal_identity); status != 0)
                return drop_open_journal(*j, status);
        }
        std::memcpy(batch.data(), header, kJournalHeaderBytes);
        count_journal_write(batch.size());
        if (const int status = platform::file_write_at(j->fd, 0, batch); status != 0)
            return drop_open_journal(*j, status);
        if (const int status = platform::file_sync(j->fd); status != 0)
            return drop_open_journal(*j, status);
        std::memcpy(j->header, header, sizeof j->header);
        j->end = kJournalHeaderBytes;
    } else {
        // A failed batch is written again at the same place, with the same
        // slot: until then what it left is a batch never synced, and the
        // other slot still holds.
        const std::size_t slot_at = kJournalSlotsAt + static_cast<std::size_t>(which) * kJournalSlotBytes;
        count_journal_write(batch.size() + kJournalSlotBytes);
        if (const int status = platform::file_write_at(j->fd, j->end, batch); status != 0)
            return status;
        if (const int status = platform::file_write_at(j->fd, static_cast<std::int64_t>(slot_at),
                                                       std::span(header + slot_at, kJournalSlotBytes));
            status != 0)
            return status;
        if (const int status = platform::file_sync(j->fd); status != 0)
            return status;
    }
    j->sequence = next.sequence;
    j->entries = next.entries;
    ++j->batches;
    j->end += static_cast<std::int64_t>(count * kJournalEntryBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
        j->journaled.insert(records[i]);
        j->image_at[records[i]] = j->end - static_cast<std::int64_t>((count - i) * kJournalEntryBytes) + 8;
    }
    return 0;
}

// The unit's changed records whose saved image is not in the journal yet,
// but for one.
std::vector<int> missing_images(int unit, const dorvel::UnitJournal& j, int except = 0)
{
    std::vector<int> records;
    for (const dorvel::Buffer& b : dorvel::state().buffers) {
        if (b.changed && b.unit == unit && b.record > 0 && b.record != except && b.record <= j.saved_records &&
            j.journaled.count(b.record) == 0)
            records.push_back(b.record);
    }
    return records;
}

}  // namespace

int dorvel::before_write(int unit, int record)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr || j->model.empty())
        return 0;
    const bool first = j->sequence == 0;
    const bool wanted = record <= j->saved_records && j->journaled.count(record) == 0;
    if (!first && !wanted)
        return 0;
    // The batch: this record and every other changed record of the unit
    // whose saved image is not in the journal yet, so that the writes a save
    // (or the pool) makes next need no sync of their own. Their images on
    // file are still the saved ones: nothing overwrites a record before its
    // image is journaled.
    std::vector<int> records;
    if (wanted)
        records.push_back(record);
    for (int other : missing_images(unit, *j, record)) {
        if (records.size() >= kJournalBatchRecords)
            break;
        records.push_back(other);
    }
    return write_batch(unit, *j, records, {});
}

void dorvel::after_write(int unit, int record, std::span<const std::byte> bytes, bool ok)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr || j->model.empty())
        return;
    if (!ok) {
        // The save stops here: what is written next is hashed as written.
        j->listed.clear();
        return;
    }
    // A record the save listed is written as listed: nothing changes a
    // buffer between the commit batch and the save's writes.
    if (j->listed.erase(record) == 0)
        j->written[record] = record_hash(bytes);
}

int dorvel::commit_batch(int unit)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr || j->model.empty())
        return 0;
    // What the save leaves: the records written since the last save and the
    // changed ones it is about to write, by record number.
    std::map<int, std::uint64_t> listed(j->written.begin(), j->written.end());
    std::vector<int> writing;
    for (int b = 1; b <= buffer_count(); ++b) {
        const Buffer& info = buffer_info(b);
        if (info.changed && info.unit == unit && info.record > 0) {
            listed[info.record] = record_hash(std::as_bytes(words_of(b)));
            writing.push_back(info.record);
        }
    }
    if (listed.empty())
        return 0;  // nothing to save
    std::vector<int> images = missing_images(unit, *j);
    std::sort(images.begin(), images.end());
    // Old images beyond one batch go in batches of their own first.
    while (images.size() > kJournalBatchRecords) {
        const std::vector<int> part(images.begin(), images.begin() + kJournalBatchRecords);
        if (const int status = write_batch(unit, *j, part, {}); status != 0)
            return status;
        images.erase(images.begin(), images.begin() + kJournalBatchRecords);
    }
    const std::int64_t count = std::max<std::int64_t>(records_in(unit), listed.rbegin()->first);
    const std::size_t per_entry = kCommitRecordsPerEntry;
    const std::size_t commit_entries = (listed.size() + per_entry - 1) / per_entry;
    std::vector<std::byte> commits(commit_entries * static_cast<std::size_t>(kBytesPerRecord));
    auto pair = listed.begin();
    for (std::size_t e = 0; e < commit_entries; ++e) {
        std::byte* entry = commits.data() + e * static_cast<std::size_t>(kBytesPerRecord);
        const std::size_t n = std::min(per_entry, static_cast<std::size_t>(std::distance(pair, listed.end())));
        put_le(entry, static_cast<std::uint64_t>(count), 8);
        put_le(entry + 8, n, 8);
        for (std::size_t i = 0; i < n; ++i, ++pair) {
            put_le(entry + 16 + 16 * i, static_cast<std::uint64_t>(pair->first), 8);
            put_le(entry + 24 + 16 * i, pair->second, 8);
        }
    }
    if (const int status = write_batch(unit, *j, images, commits); status != 0)
        return status;
    for (const auto& [record, hash] : listed)
        j->written[record] = hash;
    j->listed.clear();
    j->listed.insert(writing.begin(), writing.end());
    return 0;
}

int dorvel::commit_unit(int unit, bool closing)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr || j->fd < 0)
        return 0;
    if (j->sequence > 0) {
        ++state().written.model_syncs;
        if (const int status = platform::sync_unit(unit); status != 0)
            return status;
    }
    // The model file holds the new save from here on: a journal that stays
    // whole (its removal or emptying failed) rolls back to the save before,
    // which is whole too, and the next write starts a journal of its own,
    // of the new save and its length.
    if (closing || j->sequence == 0) {
        const bool pending = j->sequence > 0;
        drop_open_journal(*j, 0);
        if (pending)
            j->saved_records = records_in(unit);
        j->written.clear();
        j->listed.clear();
        return closing ? platform::file_remove(journal_path(j->model)) : 0;
    }
    // A save while the unit stays open keeps the journal, and the next batch
    // then needs no sync of the folder to make a new name durable. Its
    // entries stay where they are (cutting them off costs the file system as
    // much again as a sync): the next generation's sums tell its own from
    // them. A journal of the save's commit batch alone stays as it is: the
    // next first batch writes its header over it, and whatever part of that
    // batch a crash lets through, what is found is that batch cut or this
    // save, whole. A journal of more batches has its header zeroed (a zero
    // header puts nothing back): a first batch torn over its entries could
    // otherwise leave an earlier batch's slot standing without the commit.
    int status = 0;
    if (j->batches > 1) {
        const std::byte zeros[kJournalHeaderBytes] = {};
        count_journal_write(sizeof zeros);
        const int emptied = platform::file_write_at(j->fd, 0, zeros);
        status = emptied != 0 ? emptied : platform::file_sync(j->fd);
    }
    j->saved_records = records_in(unit);  // the next journal's, even when this one stays
    j->written.clear();
    j->listed.clear();
    if (status != 0)
        return drop_open_journal(*j, status);
    j->end = 0;
    j->sequence = 0;
    j->entries = 0;
    j->batches = 0;
    j->journaled.clear();
    j->image_at.clear();
    return 0;
}

void dorvel::forget_records_past(int unit, std::int64_t records)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr)
        return;
    std::erase_if(j->written, [records](const auto& pair) { return pair.first > records; });
}

std::int64_t dorvel::journal_image_at(int unit, int record)
{
    const UnitJournal* j = attached(unit);
    if (j == nullptr || j->model.empty() || j->fd < 0)
        return -1;
    const auto it = j->image_at.find(record);
    return it == j->image_at.end() ? -1 : it->second;
}

int dorvel::read_journal_image(int unit, std::int64_t offset, std::span<std::byte> bytes)
{
    const UnitJournal* j = attached(unit);
    if (j == nullptr || j->fd < 0)
        return platform::kIoReadError;
    std::size_t got = 0;
    if (const int status = platform::file_read_at(j->fd, offset, bytes, got); status != 0)
        return status;
    return got == bytes.size() ? 0 : platform::kIoReadError;
}

void dorvel::detach_unit(int unit) { state().journals.erase(unit); }

int dorvel::place_unit(int unit)
{
    if (!platform::unit_awaits_place(unit))
        return 0;
    // A journal at the name is the replaced file's (rolled back when this
    // one was opened, that file locked since) or no file's: it goes before
    // the new file takes the name, so it never rolls the new one back.
    const std::string journal = journal_path(platform::unit_path(unit));
    bool exists = false;
    std::uint64_t identity = 0;
    if (const int status = platform::file_status(journal, exists, identity); status != 0)
        return status;
    if (exists) {
        if (const int status = platform::file_remove(journal); status != 0)
            return status;
    }
    ++state().written.model_syncs;  // the new file is synced before it takes the name
    const int placed = platform::put_in_place(unit);
    if (platform::unit_awaits_place(unit))
        return placed;
    state().journals.erase(unit);
    const int attached = attach_unit(unit);
    return placed != 0 ? placed : attached;
}
