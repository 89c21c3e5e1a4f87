// Commands taken back whole: the state of the store at the start of a
// command, and its return when the command is stopped halfway.

#include "store/dorvel.h"
#include "store/state.h"

#include "platform/units.h"

#include <vector>

namespace {

using dorvel::state;

// Every buffer of the unit given up unwritten: the pool holds nothing of
// what the command changed, and its records are read again from the file.
void drop_buffers(int unit)
{
    for (int b = 1; b <= dorvel::buffer_count(); ++b)
        if (dorvel::buffer_info(b).unit == unit)
            dorvel::release(b);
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
    // The file is made to hold the whole state: the held key pairs into
    // their records, then every changed record. Those records are written,
    // not synced: the journal still rolls a crash back to the last save.
    // Their hashes, which only a save needs, are left to it: a run of small
    // commands writes the same few records at every start.
    flush_key_areas("SAVDIR");
    struct Flushing {
        bool& on;
        explicit Flushing(bool& flag) : on(flag) { on = true; }
        ~Flushing() { on = false; }
    } flushing(mark.flushing);
    for (int b = 1; b <= buffer_count(); ++b) {
        if (buffer_info(b).unit == unit && buffer_info(b).changed)
            SAVDIR(b, base_of(b));
    }
    std::int64_t records = 0;
    if (const int status = platform::written_direct_records(unit, records); status != 0)
        return status;
    mark.unit = unit;
    mark.records = records;
    mark.active = true;
    return 0;
}

int dorvel::keep_for_command(int unit, int record)
{
    CommandMark& mark = state().command;
    if (!mark.active || unit != mark.unit || record > mark.records || mark.images.count(record) != 0)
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
