// The journal that keeps a model file whole across a crash. Its layout and
// rules are in store/dorvel.h; every file operation goes through the unit
// layer, so its failures can be injected.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <cstring>
#include <string>
#include <vector>

#include "foundation/messages/zantip.h"
#include "platform/units.h"
#include "store/state.h"

namespace {

using dorvel::kJournalEntryBytes;
using dorvel::kJournalHeaderBytes;

// A handle closed on every path.
struct Handle {
    int fd = -1;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { platform::file_close(fd); }
};

std::uint32_t fnv1a(std::span<const std::byte> bytes)
{
    std::uint32_t hash = 2166136261u;
    for (std::byte b : bytes) {
        hash ^= static_cast<std::uint32_t>(b);
        hash *= 16777619u;
    }
    return hash;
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

// The entries of a journal that are to be put back, in the order written;
// false when the journal is damaged anywhere but in its last entry.
bool whole_entries(const std::vector<std::byte>& bytes, std::int64_t& saved,
                   std::vector<std::size_t>& entries)
{
    entries.clear();
    if (std::memcmp(bytes.data(), dorvel::kJournalMagic, 8) != 0)
        return false;
    saved = static_cast<std::int64_t>(get_le(bytes.data() + 8, 8));
    if (saved < 0 || saved > (std::int64_t{1} << 40))
        return false;
    const std::size_t count = (bytes.size() - kJournalHeaderBytes) / kJournalEntryBytes;
    const bool cut_short = (bytes.size() - kJournalHeaderBytes) % kJournalEntryBytes != 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kJournalHeaderBytes + i * kJournalEntryBytes;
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

// Puts back what a journal holds and removes it (rule J3). A journal
// without a whole header was cut before the model file was touched.
int roll_back(const std::string& model, const std::string& journal)
{
    std::vector<std::byte> bytes;
    {
        Handle j;
        if (const int status = platform::file_open(journal, false, j.fd); status != 0)
            return status;
        if (const int status = platform::file_read_all(j.fd, bytes); status != 0)
            return status;
    }
    if (bytes.size() >= kJournalHeaderBytes) {
        std::int64_t saved = 0;
        std::vector<std::size_t> entries;
        if (!whole_entries(bytes, saved, entries)) {
            zantip::MSGPUT("JOURNAL " + journal + " IS DAMAGED; IT AND THE MODEL-FILE ARE LEFT AS THEY ARE.");
            return platform::kIoBadUnformatted;
        }
        Handle m;
        if (const int status = platform::file_open(model, false, m.fd); status != 0)
            return status;
        for (std::size_t at : entries) {
            const std::byte* entry = bytes.data() + at;
            const auto record = static_cast<std::int64_t>(get_le(entry, 8));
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
    j.journaled.clear();
    return status;
}

}  // namespace

dorvel::UnitJournal::~UnitJournal()
{
    platform::file_close(fd);
}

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

int dorvel::recover_model_file(int unit)
{
    return attach_unit(unit);
}

int dorvel::attach_unit(int unit)
{
    const std::string model = platform::unit_path(unit);
    bool exists = false;
    std::uint64_t identity = 0;
    if (!model.empty()) {
        if (const int status = platform::file_status(model, exists, identity); status != 0)
            return status;
    }
    if (UnitJournal* known = attached(unit);
        known != nullptr && known->model == model && known->identity == identity)
        return 0;
    state().journals.erase(unit);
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

int dorvel::before_write(int unit, int record)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr || j->model.empty())
        return 0;
    if (j->fd < 0) {
        if (const int status = platform::file_open(journal_path(j->model), true, j->fd); status != 0)
            return status;
        std::byte header[kJournalHeaderBytes];
        std::memcpy(header, kJournalMagic, 8);
        put_le(header + 8, static_cast<std::uint64_t>(j->saved_records), 8);
        if (const int status = platform::file_write_at(j->fd, 0, header); status != 0)
            return drop_open_journal(*j, status);
        if (const int status = platform::file_sync(j->fd); status != 0)
            return drop_open_journal(*j, status);
        j->end = kJournalHeaderBytes;
    }
    if (record > j->saved_records || j->journaled.count(record) != 0)
        return 0;
    std::vector<std::byte> entry(kJournalEntryBytes);
    put_le(entry.data(), static_cast<std::uint64_t>(record), 8);
    const int status = platform::read_direct(
        unit, record, std::span(entry.data() + 8, static_cast<std::size_t>(kBytesPerRecord)));
    if (status != 0)
        return status;
    put_le(entry.data() + kJournalEntryBytes - 4, fnv1a(std::span(entry.data(), kJournalEntryBytes - 4)), 4);
    // A failed entry is written again at the same place: what it left is
    // the journal's torn end until then.
    if (const int written = platform::file_write_at(j->fd, j->end, entry); written != 0)
        return written;
    if (const int synced = platform::file_sync(j->fd); synced != 0)
        return synced;
    j->end += static_cast<std::int64_t>(kJournalEntryBytes);
    j->journaled.insert(record);
    return 0;
}

int dorvel::commit_unit(int unit)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr || j->fd < 0)
        return 0;
    if (const int status = platform::sync_unit(unit); status != 0)
        return status;
    // The model file holds the new save from here on: a journal that stays
    // (its removal failed) rolls back to the save before, which is whole
    // too, and the next write starts a journal of its own for this one.
    drop_open_journal(*j, 0);
    j->saved_records = records_in(unit);
    return platform::file_remove(journal_path(j->model));
}

void dorvel::detach_unit(int unit)
{
    state().journals.erase(unit);
}
