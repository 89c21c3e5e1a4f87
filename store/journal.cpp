// The journal that keeps a model file whole across a crash.
//
// Beside the model file "<name>" lies, while the file differs from its last
// save, the journal "<name>.journal":
//
//   bytes          content
//   0 .. 7         "QBXJRNL1"
//   8 .. 15        records in the model file at its last save, 64-bit LE
//   then, per record first overwritten since that save:
//   0 .. 7         the record number, 64-bit LE
//   8 .. 65543     the record's image at the last save
//   65544 .. 65547 FNV-1a of the 65544 bytes before it, 32-bit LE
//
// Rules the code keeps:
//  1. The journal's header is synced before the first write of the model
//     file after a save; a record's old image is synced before the record
//     is first overwritten.
//  2. A save writes the changed records, syncs the model file, then removes
//     the journal: its removal is the moment the save counts.
//  3. The first record input or output on a model file finds a journal left
//     by a run that did not finish and rolls it back: the old images are
//     written back and the file is cut to its saved length.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/units.h"
#include "store/state.h"

namespace {

constexpr char kMagic[8] = {'Q', 'B', 'X', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kEntryBytes = 8 + dorvel::kBytesPerRecord + 4;

std::uint32_t fnv1a(std::span<const std::byte> bytes)
{
    std::uint32_t hash = 2166136261u;
    for (std::byte b : bytes) {
        hash ^= static_cast<std::uint32_t>(b);
        hash *= 16777619u;
    }
    return hash;
}

void put64(std::byte* at, std::int64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

std::int64_t get64(const std::byte* at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint64_t>(at[i]);
    return static_cast<std::int64_t>(v);
}

std::string journal_path(const std::string& model)
{
    return model + ".journal";
}

int write_status()
{
    return platform::io_status_of_errno(errno, platform::SystemOp::Write);
}

// Makes a file's creation or removal durable.
void sync_directory_of(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int write_all(int fd, const std::byte* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return write_status();
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::int64_t records_in(int unit)
{
    std::int64_t count = 0;
    return platform::count_direct_records(unit, count) == 0 ? count : 0;
}

// Puts back what a journal holds; a torn last entry was never followed by
// the write it protects and is left out.
int roll_back(int unit, const std::string& model, const std::string& journal)
{
    std::vector<std::byte> bytes;
    {
        const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return platform::io_status_of_errno(errno, platform::SystemOp::Read);
        std::byte chunk[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        ::close(fd);
    }
    if (bytes.size() >= kHeaderBytes && std::memcmp(bytes.data(), kMagic, 8) == 0) {
        const std::int64_t saved = get64(bytes.data() + 8);
        for (std::size_t at = kHeaderBytes; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
            const std::byte* entry = bytes.data() + at;
            std::uint32_t sum = 0;
            std::memcpy(&sum, entry + kEntryBytes - 4, 4);
            if (fnv1a(std::span(entry, kEntryBytes - 4)) != sum)
                break;
            const std::int64_t record = get64(entry);
            const int status = platform::write_direct(
                unit, record, std::span(entry + 8, static_cast<std::size_t>(dorvel::kBytesPerRecord)));
            if (status != 0)
                return status;
        }
        if (::truncate(model.c_str(), saved * dorvel::kBytesPerRecord) != 0)
            return write_status();
        const int status = platform::sync_unit(unit);
        if (status != 0)
            return status;
    }
    // A journal without a whole header was cut before the model file was touched.
    if (::unlink(journal.c_str()) != 0)
        return write_status();
    sync_directory_of(journal);
    return 0;
}

dorvel::UnitJournal* attached(int unit)
{
    auto& journals = dorvel::state().journals;
    const auto it = journals.find(unit);
    return it == journals.end() ? nullptr : &it->second;
}

}  // namespace

dorvel::UnitJournal::~UnitJournal()
{
    if (fd >= 0)
        ::close(fd);
}

int dorvel::attach_unit(int unit)
{
    const std::string model = platform::unit_path(unit);
    struct stat file {};
    const std::uint64_t identity =
        !model.empty() && ::stat(model.c_str(), &file) == 0
            ? (static_cast<std::uint64_t>(file.st_dev) << 40) ^ static_cast<std::uint64_t>(file.st_ino)
            : 0;
    if (UnitJournal* known = attached(unit);
        known != nullptr && known->model == model && known->identity == identity)
        return 0;
    state().journals.erase(unit);
    UnitJournal& j = state().journals[unit];
    j.model = model;
    j.identity = identity;
    if (model.empty())
        return 0;  // a scratch file needs no journal
    const std::string journal = journal_path(model);
    if (std::filesystem::exists(journal)) {
        // An empty model file was just made anew: a journal beside it is
        // left from the file it replaced and says nothing about this one.
        int status = 0;
        if (records_in(unit) == 0) {
            ::unlink(journal.c_str());
            sync_directory_of(journal);
        } else {
            status = roll_back(unit, model, journal);
        }
        if (status != 0) {
            state().journals.erase(unit);
            return status;
        }
    }
    j.saved_records = records_in(unit);
    return 0;
}

int dorvel::before_write(int unit, int record)
{
    UnitJournal* j = attached(unit);
    if (j == nullptr || j->model.empty())
        return 0;
    if (j->fd < 0) {
        const std::string journal = journal_path(j->model);
        const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return write_status();
        j->fd = fd;
        std::byte header[kHeaderBytes];
        std::memcpy(header, kMagic, 8);
        put64(header + 8, j->saved_records);
        if (const int status = write_all(fd, header, kHeaderBytes); status != 0)
            return status;
        if (::fsync(fd) != 0)
            return write_status();
        sync_directory_of(journal);
    }
    if (record > j->saved_records || j->journaled.count(record) != 0)
        return 0;
    std::vector<std::byte> entry(kEntryBytes);
    put64(entry.data(), record);
    const int status = platform::read_direct(
        unit, record, std::span(entry.data() + 8, static_cast<std::size_t>(kBytesPerRecord)));
    if (status != 0)
        return status;
    const std::uint32_t sum = fnv1a(std::span(entry.data(), kEntryBytes - 4));
    std::memcpy(entry.data() + kEntryBytes - 4, &sum, 4);
    if (const int written = write_all(j->fd, entry.data(), entry.size()); written != 0)
        return written;
    if (::fsync(j->fd) != 0)
        return write_status();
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
    ::close(j->fd);
    j->fd = -1;
    const std::string journal = journal_path(j->model);
    if (::unlink(journal.c_str()) != 0)
        return write_status();
    sync_directory_of(journal);
    j->journaled.clear();
    j->saved_records = records_in(unit);
    return 0;
}

void dorvel::detach_unit(int unit)
{
    state().journals.erase(unit);
}
