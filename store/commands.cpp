// Commands taken back whole: the state of the store at the start of a
// command, and its return when the command is stopped halfway.

#include "store/dorvel.h"
#include "store/state.h"

#include "platform/units.h"

#include <algorithm>
#include <bit>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using dorvel::state;

// The most records whose words a command's start keeps in memory.
constexpr std::size_t kKeptRecords = 64;

// Every buffer of the unit given up unwritten: the pool holds nothing of
// what the command changed, and its records are read again from the file.
void drop_buffers(int unit)
{
    for (int b = 1; b <= dorvel::buffer_count(); ++b)
        if (dorvel::buffer_info(b).unit == unit)
            dorvel::release(b);
}

// The words the mark keeps are given up: their buffers no longer hold them.
void forget_kept_words(dorvel::CommandMark& mark)
{
    for (auto& [record, copy] : mark.words)
        mark.spare.push_back(std::move(copy));
    mark.words.clear();
    for (int b = 1; b <= dorvel::buffer_count(); ++b)
        dorvel::buffer_info(b).kept = false;
}

// Copies the blocks of a buffer changed since its words were kept into the
// copy: it then holds the words as they are now.
void bring_in_step(std::vector<std::int32_t>& copy, int buffer)
{
    dorvel::Buffer& info = dorvel::buffer_info(buffer);
    const std::span<const std::int32_t> now = dorvel::words_of(buffer);
    for (std::uint64_t blocks = info.changed_blocks; blocks != 0; blocks &= blocks - 1) {
        const auto first = static_cast<std::size_t>(std::countr_zero(blocks) * dorvel::Buffer::kBlockWords);
        std::copy_n(now.begin() + static_cast<std::ptrdiff_t>(first), dorvel::Buffer::kBlockWords,
                    copy.begin() + static_cast<std::ptrdiff_t>(first));
    }
    info.changed_blocks = 0;
}

}  // namespace

int dorvel::begin_command(int unit)
{
    require_started();
    State& s = state();
    CommandMark& mark = s.command;
    mark.active = false;
    mark.images.clear();
    if (!mark.enabled || unit < 0)
        return 0;
    // Rule K: a change made before the mark drops its directory's results
    // before the mark, so that taking the command back keeps both.
    put_down_changes();
    if (mark.unit != unit)
        forget_kept_words(mark);
    // The held key pairs go into their records first: the buffers then hold
    // the whole state. Nothing is written to the file: the words of each
    // changed buffer are kept in memory instead, the file holding the other
    // records as they are now. A buffer whose words were kept at an earlier
    // start and are still unwritten keeps that copy, brought in step by the
    // blocks changed since: a run of small commands copies only what each
    // one changed.
    flush_key_areas("SAVDIR");
    // Copies whose buffers were written or given up since are dropped.
    for (auto it = mark.words.begin(); it != mark.words.end();) {
        const int b = resident_lookup(unit, it->first);
        if (b > 0 && buffer_info(b).changed && buffer_info(b).kept) {
            bring_in_step(it->second, b);
            ++it;
            continue;
        }
        if (b > 0)
            buffer_info(b).kept = false;
        mark.spare.push_back(std::move(it->second));
        it = mark.words.erase(it);
    }
    // Beyond a few records (a command that changed much, as a READ) the
    // buffers are written to the file instead: the copies stay small beside
    // the pool, and the file then holds those records as they are now.
    for (int b = 1; b <= buffer_count(); ++b) {
        Buffer& info = buffer_info(b);
        if (info.unit != unit || !info.changed || info.record <= 0 || info.kept)
            continue;
        if (mark.words.size() >= kKeptRecords) {
            SAVDIR(b, base_of(b));
            continue;
        }
        std::vector<std::int32_t> copy;
        if (!mark.spare.empty()) {
            copy = std::move(mark.spare.back());
            mark.spare.pop_back();
        }
        const std::span<const std::int32_t> now = words_of(b);
        copy.assign(now.begin(), now.end());
        info.kept = true;
        info.changed_blocks = 0;
        mark.words.insert_or_assign(info.record, std::move(copy));
    }
    mark.spare.resize(std::min(mark.spare.size(), kKeptRecords));
    std::int64_t last_kept = 0;
    for (const auto& [record, copy] : mark.words)
        last_kept = std::max<std::int64_t>(last_kept, record);
    std::int64_t records = 0;
    if (const int status = platform::written_direct_records(unit, records); status != 0)
        return status;
    mark.unit = unit;
    mark.records = std::max(records, last_kept);
    mark.active = true;
    return 0;
}

int dorvel::keep_for_command(int unit, int record)
{
    CommandMark& mark = state().command;
    if (!mark.active || unit != mark.unit || record > mark.records || mark.images.count(record) != 0 ||
        mark.words.count(record) != 0)
        return 0;
    std::vector<std::byte>& image = mark.images[record];
    // A record not written since the last save holds its saved image, which
    // the journal holds too (it was journaled before this write): nothing
    // to copy.
    if (journal_image_at(unit, record) >= 0) {
        const UnitJournal& j = state().journals.at(unit);
        if (j.written.count(record) == 0)
            return 0;
    }
    image.resize(static_cast<std::size_t>(kBytesPerRecord));
    const int status = platform::read_direct(unit, record, image);
    if (status != 0)
        mark.images.erase(record);
    return status;
}

int dorvel::roll_back_command()
{
    State& s = state();
    CommandMark& mark = s.command;
    if (!mark.active)
        return 0;
    mark.active = false;
    const int unit = mark.unit;
    // The changes not yet put down are taken back with the command: they
    // drop nothing.
    s.changes.put_down = s.changes.count;
    s.changes.beside_marks_put_down = s.changes.beside_marks;
    drop_buffers(unit);
    forget_key_areas(unit, -1);
    forget_tree_tail();
    s.type_index = {};
    s.listed.assign(s.listed.size(), 0);
    std::vector<std::byte> image(static_cast<std::size_t>(kBytesPerRecord));
    for (auto& [record, kept] : mark.images) {
        int status = 0;
        if (kept.empty()) {
            const std::int64_t at = journal_image_at(unit, record);
            status = at < 0 ? platform::kIoReadError : read_journal_image(unit, at, image);
        } else {
            image.swap(kept);
        }
        if (status == 0)
            status = platform::write_direct(unit, record, image);
        after_write(unit, record, image, status == 0);
        if (status != 0)
            return status;
        image.resize(static_cast<std::size_t>(kBytesPerRecord));
    }
    mark.images.clear();
    // The records whose words were kept in memory are written as they were
    // at the start, journaled as any write of the file is.
    for (const auto& [record, words] : mark.words) {
        int status = 0;
        WRIFIL(unit, record, words, status);
        if (status != 0)
            return status;
    }
    forget_kept_words(mark);
    // Records the command added are cut off: the file ends where its first
    // record, as it was, counts.
    if (const int status = platform::cut_direct(unit, mark.records); status != 0)
        return status;
    forget_records_past(unit, mark.records);
    return 0;
}

bool dorvel::command_marked() { return state().command.active; }

void dorvel::end_command() { state().command.active = false; }

void dorvel::set_command_rollback_for_tests(bool on) { state().command.enabled = on; }
