// Model files, directories, record allocation and record lists.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "foundation/messages/zantip.h"
#include "platform/units.h"
#include "store/state.h"

using dorvel::state;
using dorvel::word;

namespace {

void check_backup(int backup, std::string_view routine)
{
    if (backup == -1)
        return;
    zantip::MSGPUT("BACKUP-FILE NOT IMPLEMENTED.");
    zantip::SYSERR(routine);
}

// Makes a directory resident; a failure ends the run.
int directory(int unit, int record)
{
    int buffer = 0;
    int base = 0;
    int ierr = 1;
    dorvel::GFIREC(unit, record, dorvel::kOwnerDirectory, buffer, base, ierr);
    return buffer;
}

// Makes a directory resident, handing a failure back in ierr.
int try_directory(int unit, int record, int& ierr)
{
    int buffer = 0;
    int base = 0;
    ierr = 0;
    dorvel::GFIREC(unit, record, dorvel::kOwnerDirectory, buffer, base, ierr);
    return buffer;
}

void set_fresh_main(std::span<std::int32_t> words)
{
    std::fill(words.begin(), words.end(), 0);
    constexpr std::array<std::int32_t, 11> kFresh = {-1, 12, 12, 11, 1, 1, dorvel::kMainCheck, -1, 1, -1, 12};
    std::copy(kFresh.begin(), kFresh.end(), words.begin());
}

int current_or_stop(std::string_view routine)
{
    const int current = state().current;
    if (current < 0) {
        dorvel::fail(routine, dorvel::kNoCurrentDirectory);
    }
    return current;
}

int keys_of(int attribute) { return (attribute >> dorvel::kKeyShift) & dorvel::kMaxKeys; }

// Number of data records of an area whose highest used word is top; an
// empty area counts as one record, as the list layout has it.
int data_records(int top) { return (top - 1) / dorvel::kWordsPerRecord + 1; }

// NEWREC for a caller that needs only the record and its buffer.
int allocate(int unit, int owner, int& buffer, int& ierr)
{
    int record = 0;
    int base = 0;
    int main = 0;
    int main_base = 0;
    dorvel::NEWREC(unit, record, owner, buffer, base, main, main_base, ierr);
    return record;
}

// Releases a record to the free chain with an empty sub-list, so that the
// chain never reads its stale words as further free records.
void release_plain_record(int unit, int record)
{
    int buffer = 0;
    int base = 0;
    int ierr = 1;
    dorvel::GFIREC(unit, record, dorvel::kOwnerDetached, buffer, base, ierr);
    word(buffer, dorvel::kListFirst) = 2;
    word(buffer, dorvel::kListLast) = 1;
    dorvel::buffer_info(buffer).mark_changed();
    dorvel::DELREC(unit, record);
}

}  // namespace

bool dorvel::directory_is_sound(std::span<const std::int32_t> words, int record)
{
    const auto at = [&](int w) { return words[static_cast<std::size_t>(w - 1)]; };
    const int types = at(kTypeCount);
    if (at(kRingPrevious) < 1 || at(kRingNext) < 1)
        return false;
    if (record == 1) {
        if (at(kRecordCount) < 1 || (at(kFreeHead) != -1 && at(kFreeHead) < 2))
            return false;
        if (types == -1)
            return at(kListFirst) == 12 && at(kListLast) == 11;
    }
    constexpr int kMostTypes = (kWordsPerRecord - 12) / kEntryWords;
    if (types < 0 || types > kMostTypes)
        return false;
    const int first = at(kListFirst);
    const int last = at(kListLast);
    if (first != kEntryWords * types + 12 || last < first - 1 || last > kWordsPerRecord)
        return false;
    if (at(kEntryWords * types + kTableStart) != last + 1)
        return false;
    int previous_type = 0;
    for (int j = 0; j < types; ++j) {
        const int e = kEntryWords * j + kTableStart;
        const int start = at(e + kEntryListStart);
        const int end = at(e + kEntryWords);
        if ((j == 0 && start != first) || end < start || start < first || end > last + 1)
            return false;
        if (j > 0 && at(e + kEntryType) <= previous_type)
            return false;
        previous_type = at(e + kEntryType);
        const int attribute = at(e + kEntryAttribute);
        const int created = at(e + kEntryCreated);
        const int deleted = at(e + kEntryDeleted);
        const int top = at(e + kEntryTop);
        // Every instance takes at least one word of the area.
        if ((attribute & ~0x3FF) != 0 || created < 0 || deleted < 0 || deleted > created || top < 0 || created > top)
            return false;
        const int length = end - start;
        if (length == 0)
            continue;
        const int keyed = length - data_records(top);
        const int keys = keys_of(attribute);
        if (keyed < 0 || (keys == 0 && keyed != 0) || (keys > 0 && keyed % keys != 0))
            return false;
        // Each key's records hold a pair for every instance made, and are
        // no more than those pairs need: the records are added as the
        // pairs grow, and the count never falls.
        const std::int64_t pair_records = created == 0 ? 0 : (2 * std::int64_t{created} - 1) / kWordsPerRecord + 1;
        if (keys > 0 && keyed / keys != pair_records)
            return false;
    }
    // Each record is listed once: a record listed twice would let one
    // type's words be read, and written, as another's.
    std::vector<std::int32_t> listed(words.begin() + (first - 1), words.begin() + last);
    std::sort(listed.begin(), listed.end());
    if (!listed.empty() && listed.front() < 2)
        return false;
    return std::adjacent_find(listed.begin(), listed.end()) == listed.end();
}

int dorvel::check_file_length(int unit, int& counted, std::int64_t& held)
{
    counted = 0;
    held = 0;
    if (const int status = platform::count_direct_records(unit, held); status != 0)
        return status;
    std::array<std::byte, kBytesPerRecord> bytes;
    if (held < 1 || platform::read_direct(unit, 1, bytes) != 0)
        return 0;  // nothing to count against: the directory check refuses such a file
    if (load_word(bytes, kCheckWord) != kMainCheck)
        return 0;
    counted = load_word(bytes, kRecordCount);
    return counted != held ? kCreatedRecordsWrong : 0;
}

int dorvel::current_directory_buffer() { return state().current; }

int dorvel::current_directory_base() { return state().current < 0 ? -1 : base_of(state().current); }

int dorvel::current_directory_record() { return state().current < 0 ? -1 : buffer_info(state().current).record; }

void dorvel::NITFIL(int unit, int backup, int& ierr)
{
    require_started();
    check_backup(backup, "NITFIL");
    ierr = 0;
    int buffer = 0;
    int base = 0;
    FREBUF(buffer, base);
    set_fresh_main(words_of(buffer));
    int status = 0;
    WRIFIL(unit, 1, words_of(buffer), status);
    if (status != 0) {
        release(buffer);
        report_io(kCreateFailed, status);
        ierr = kCreateFailed;
        return;
    }
    State& s = state();
    if (s.current > 0 && buffer_info(s.current).unit == unit)
        s.current = -1;
    forget_key_areas(unit, -1);
    for (int b = 1; b <= buffer_count(); ++b)
        if (b != buffer && buffer_info(b).unit == unit)
            release(b);
    assign(buffer, unit, 1);
    Buffer& b = buffer_info(buffer);
    b.owner = kOwnerDirectory;
    b.checked = true;
    b.changed = false;  // the record on file holds these words already
}

void dorvel::NEWREC(int unit, int& record, int owner, int& buffer, int& base, int& main_buffer, int& main_base, int& ierr)
{
    require_started();
    record = -1;
    buffer = -1;
    base = -1;
    ierr = 0;
    int main = 0;
    GFIREC(unit, 1, kOwnerDirectory, main, main_base, ierr);
    if (ierr != 0)
        return;
    main_buffer = main;
    FIXREC(main);
    const auto finish = [&] { RELFIX(main, false); };

    if (owner == kOwnerDirectory && word(main, kTypeCount) == -1) {
        // The main directory is taken over; everything else of record 1 stays.
        word(main, kCheckWord) = -word(main, kCheckWord);
        buffer_info(main).mark_changed();
        record = 1;
        buffer = main;
        base = main_base;
        finish();
        return;
    }

    const int count = word(main, kRecordCount);
    const int head = word(main, kFreeHead);
    int taken = 0;
    if (head == -1) {
        taken = count + 1;
        // The file grows by a record of zeros.
        int status = 0;
        grow_file(unit, taken, status);
        if (status != 0) {
            // The model file or its journal could not be written: the
            // command under way stops, as on any failed write of the model,
            // and the windup takes it back.
            FILMSG(kCreateFailed);
            zantip::MSGOPR(status);
            fatal("NEWREC", kCreateFailed);
        }
        word(main, kRecordCount) = taken;
        buffer_info(main).mark_changed();
        FREBUF(buffer, base);
    } else {
        int free_buffer = 0;
        int free_base = 0;
        int status = 0;
        if (head >= 2 && head <= count)
            GFIREC(unit, head, kOwnerDetached, free_buffer, free_base, status);
        else
            status = kBadDirectoryList;
        if (status == kBadDirectoryList)
            report(kBadDirectoryList);
        if (status != 0) {
            ierr = status;
            finish();
            return;
        }
        const int list_first = word(free_buffer, kListFirst);
        const int list_last = word(free_buffer, kListLast);
        if (list_last < list_first) {
            const int next = word(free_buffer, kFreeHead);
            if (next != -1 && (next < 2 || next > count || next == head)) {
                report(kBadDirectoryList);
                ierr = kBadDirectoryList;
                finish();
                return;
            }
            word(main, kFreeHead) = next;
            buffer_info(main).mark_changed();
            taken = head;
            buffer = free_buffer;
        } else {
            taken = list_first >= 2 && list_last <= kWordsPerRecord ? word(free_buffer, list_last) : 0;
            if (taken < 2 || taken > count || taken == head) {
                report(kBadDirectoryList);
                ierr = kBadDirectoryList;
                finish();
                return;
            }
            word(free_buffer, kListLast) = list_last - 1;
            buffer_info(free_buffer).mark_changed();
            buffer = resident(unit, taken);
            if (buffer == 0)
                FREBUF(buffer, base);
        }
    }
    assign(buffer, unit, taken);
    Buffer& b = buffer_info(buffer);
    b.in_use = true;
    b.owner = owner > 0 ? buffer_info(owner).record : owner;
    auto words = words_of(buffer);
    std::fill(words.begin(), words.end(), 0);
    if (owner == kOwnerDirectory) {
        word(buffer, kFreeHead) = -1;
        word(buffer, kCheckWord) = -taken;
        word(buffer, kRecordCount) = -1;
    }
    b.mark_changed();
    record = taken;
    base = base_of(buffer);
    finish();
}

void dorvel::DELREC(int unit, int record)
{
    require_started();
    if (record <= 1) {
        fail("DELREC", kBadRecordToDelete);
    }
    const int main = directory(unit, 1);
    FIXREC(main);
    int released = 0;
    int base = 0;
    int ierr = 1;
    GFIREC(unit, record, kOwnerDetached, released, base, ierr);
    word(released, kFreeHead) = word(main, kFreeHead);
    word(main, kFreeHead) = record;
    buffer_info(released).mark_changed();
    buffer_info(main).mark_changed();
    RELFIX(main, false);
}

int dorvel::NEWDIR(int unit, int backup, int identifier, int& ierr)
{
    require_started();
    put_down_changes();  // rule K, before the numbers are forgotten or the file written
    check_backup(backup, "NEWDIR");
    int buffer = 0;
    const int record = allocate(unit, kOwnerDirectory, buffer, ierr);
    if (ierr != 0) {
        report(kNewDirectoryFailed);
        return -1;
    }
    forget_key_areas(unit, record);  // a directory held here before is gone
    if (word(buffer, kCheckWord) != -directory_check(record)) {
        fail("NEWDIR", kBadDirectoryCheck);
    }
    word(buffer, kListStartWord) = 12;
    word(buffer, kListFirst) = 12;
    word(buffer, kListLast) = 11;
    word(buffer, kCheckWord) = directory_check(record);
    word(buffer, kIdentifier) = identifier;
    word(buffer, kTypeCount) = 0;
    word(buffer, kTableStart) = 12;
    Buffer& b = buffer_info(buffer);
    b.mark_changed();
    b.checked = true;
    if (record == 1)
        return 1;

    FIXREC(buffer);
    word(buffer, kRingPrevious) = 1;
    const int main = directory(unit, 1);
    const int old_next = word(main, kRingNext);
    word(buffer, kRingNext) = old_next;
    word(main, kRingNext) = record;
    buffer_info(main).mark_changed();
    const int next = directory(unit, old_next);
    if (word(next, kRingPrevious) != 1) {
        fail("NEWDIR", kBadDirectoryList);
    }
    word(next, kRingPrevious) = record;
    buffer_info(next).mark_changed();
    RELFIX(buffer, false);
    return record;
}

void dorvel::CURDIR(int unit, int backup, int record, int& identifier, int& previous, int& next, int& ierr)
{
    require_started();
    check_backup(backup, "CURDIR");
    flush_key_areas("CURDIR");  // the held areas belong to the directory current until now
    put_down_changes();         // and so do the changes made until now
    const int buffer = try_directory(unit, record, ierr);
    if (ierr != 0)
        return;
    previous = word(buffer, kRingPrevious) == 1 ? -1 : word(buffer, kRingPrevious);
    next = word(buffer, kRingNext) == 1 ? -1 : word(buffer, kRingNext);
    if (record == 1 && word(buffer, kTypeCount) == -1) {
        report(kDeletedMainDirectory);
        ierr = kDeletedMainDirectory;
        return;
    }
    identifier = word(buffer, kIdentifier);
    State& s = state();
    s.changes.current = {unit, record};
    if (s.current > 0)
        RELFIX(s.current, true);
    s.current = buffer;
    FIXREC(buffer);
}

namespace {

// The entry of the kept-results type in the current directory, when it has
// one of the attributes results are kept with; -1 otherwise.
int kept_results_entry()
{
    using namespace dorvel;
    bool found = false;
    int entry = -1;
    int ierr = 0;
    FNDTYP(kKeptResultsType, found, entry, ierr);
    if (ierr != 0 || !found)
        return -1;
    int length = 0, own = 0, links = 0, tree = 0, keys = 0;
    GETATT(entry, length, own, links, tree, keys);
    return length == 1 && own == 1 && links == 0 && tree == 0 && keys == 0 ? entry : -1;
}

// The instance of kept results in the current directory with the pool index
// and number of its data words; -1 when there is none.
int kept_results(int& index, int& length)
{
    using namespace dorvel;
    index = 0;
    length = -1;
    if (kept_results_entry() < 0)
        return -1;
    const int pointer = GPTNXT(kKeptResultsType, 1);
    if (pointer > 0)
        BUFDAT(kKeptResultsType, pointer, index, length);
    return pointer;
}

// Rule K: the results kept in the current directory, which a change has
// just been put down to, hold no more.
void drop_kept_results()
{
    using namespace dorvel;
    State& s = state();
    DirectoryChanges& c = s.changes;
    if (s.current <= 0 || c.current.first < 0 || c.nothing_kept.count(c.current) != 0)
        return;
    const Buffer& directory = buffer_info(s.current);
    if (directory.unit != c.current.first || directory.record != c.current.second)
        return;  // the directory changed last is current no more (deleted, taken back)
    // Put down as dropped before the results are read: when their record is
    // damaged the read stops the command, and the put-downs that follow (the
    // windup's save among them) must not meet the damage again and lose the
    // run's earlier work. A damaged record still stops the read that would
    // take the results.
    c.nothing_kept.insert(c.current);
    int index = 0;
    int length = -1;
    if (kept_results(index, length) > 0 && length >= 1) {
        std::int32_t holds = 0;
        GEINVA(index, 0, length, holds);
        if (holds != 0)
            PUINVA(index, 0, length, 0);
    }
}

}  // namespace

void dorvel::put_down_changes()
{
    DirectoryChanges& c = state().changes;
    if (c.beside_marks != c.beside_marks_put_down && c.current.first >= 0)
        drop_kept_results();  // itself a change, put down with the others
    if (c.count != c.put_down && c.current.first >= 0)
        c.last[c.current] = c.count;
    c.put_down = c.count;
    if (c.beside_marks != c.beside_marks_put_down && c.current.first >= 0)
        c.last_beside_marks[c.current] = c.beside_marks;
    c.beside_marks_put_down = c.beside_marks;
}

void dorvel::forget_directory_changes()
{
    DirectoryChanges& c = state().changes;
    c.last.clear();
    c.last_beside_marks.clear();
    c.nothing_kept.clear();
    c.unchanged = ++c.count;
    c.put_down = c.count;
    c.beside_marks = c.count;
    c.beside_marks_put_down = c.count;
}

namespace {

// The number of the last change a directory's entry in `last` records; the
// number before every change this run knows of when it has none.
template <class Last>
std::uint64_t last_change(const Last& last, int unit, int record)
{
    dorvel::put_down_changes();
    const auto found = last.find({unit, record});
    return found == last.end() ? dorvel::state().changes.unchanged : found->second;
}

}  // namespace

std::uint64_t dorvel::directory_changes(int unit, int record)
{
    return last_change(state().changes.last, unit, record);
}

bool dorvel::GETKEP(std::span<std::int32_t> words)
{
    require_started();
    if (state().current <= 0)
        return false;
    put_down_changes();  // a change not yet put down drops them first
    int index = 0;
    int length = -1;
    if (kept_results(index, length) <= 0 || length != static_cast<int>(words.size()) + 1)
        return false;
    std::int32_t holds = 0;
    GEINVA(index, 0, length, holds);
    if (holds == 0)
        return false;
    GEINAR(index, 1, length, words, static_cast<int>(words.size()));
    return holds == kept_results_check(buffer_info(state().current).record, words);
}

void dorvel::PUTKEP(std::span<const std::int32_t> words, int& ierr)
{
    require_started();
    ierr = 0;
    State& s = state();
    if (s.current <= 0) {
        ierr = kNoCurrentDirectory;
        return;
    }
    put_down_changes();  // what changed before was counted into the words
    bool found = false;
    int entry = -1;
    FNDTYP(kKeptResultsType, found, entry, ierr);
    if (ierr != 0)
        return;
    if (found && kept_results_entry() < 0) {
        ierr = kUnexpectedAttribute;  // not a type this store keeps results in
        return;
    }
    if (!found) {
        // A directory full already keeps nothing, and says nothing of it:
        // keeping is no work the caller asked for.
        if (word(s.current, kListLast) + kEntryWords > kWordsPerRecord) {
            ierr = kDirectoryOverflow;
            return;
        }
        NEWTYP(kKeptResultsType, 2, 1, 1, 0, 0, 0, 0, ierr);
        if (ierr != 0)
            return;
    }
    const int n = static_cast<int>(words.size()) + 1;
    int index = 0;
    int length = -1;
    int pointer = kept_results(index, length);
    if (pointer > 0 && length != n) {
        DELDAT(kKeptResultsType, pointer);
        pointer = -1;
    }
    if (pointer <= 0) {
        pointer = NEWDAT(kKeptResultsType, n, ierr);
        if (ierr != 0 || pointer <= 0)
            return;
        BUFDAT(kKeptResultsType, pointer, index, length);
    }
    PUINAR(index, 1, length, words, static_cast<int>(words.size()));
    PUINVA(index, 0, length, kept_results_check(buffer_info(s.current).record, words));
    // These writes are the results, not a change that drops them: put down
    // as changes of the directory, with nothing dropped.
    DirectoryChanges& c = s.changes;
    if (c.current.first >= 0) {
        c.last[c.current] = c.count;
        c.last_beside_marks[c.current] = c.beside_marks;
        c.nothing_kept.erase(c.current);
    }
    c.put_down = c.count;
    c.beside_marks_put_down = c.beside_marks;
}

std::uint64_t dorvel::directory_changes_beside_marks(int unit, int record)
{
    return last_change(state().changes.last_beside_marks, unit, record);
}

dorvel::MarkChanges::MarkChanges() { ++state().changes.marks_open; }

dorvel::MarkChanges::~MarkChanges()
{
    // A reset for tests inside the scope has set the count to 0 already.
    if (state().changes.marks_open > 0)
        --state().changes.marks_open;
}

void dorvel::FRELST(int directory_buffer, int /*directory_base*/, int first, int last, int& record)
{
    require_started();
    record = -1;
    if (last < first)
        return;
    const int unit = buffer_info(directory_buffer).unit;
    const int list_record = word(directory_buffer, first);
    FIXREC(directory_buffer);
    int buffer = 0;
    int base = 0;
    int ierr = 1;
    GFIREC(unit, list_record, kOwnerDetached, buffer, base, ierr);
    word(buffer, kListFirst) = first + 1;
    word(buffer, kListLast) = last;
    for (int w = first + 1; w <= last; ++w) {
        const int listed = word(directory_buffer, w);
        word(buffer, w) = listed;
        // A listed record still in the pool is free now: its words are dropped.
        const int held = resident(unit, listed);
        if (held != 0 && held != buffer)
            release(held);
    }
    buffer_info(buffer).mark_changed();
    RELFIX(directory_buffer, false);
    record = list_record;
}

namespace {

// The directory of the ring whose word `link` (next or previous) names the
// record, found from record 1 in that direction; -1 when the walk meets a
// directory it cannot read or comes back without it.
int ring_neighbour(int unit, int record, int link)
{
    int ierr = 0;
    const int main = try_directory(unit, 1, ierr);
    if (ierr != 0)
        return -1;
    const int count = word(main, dorvel::kRecordCount);
    int at = 1;
    for (int steps = 0; steps <= count; ++steps) {
        const int buffer = try_directory(unit, at, ierr);
        if (ierr != 0)
            return -1;
        const int linked = word(buffer, link);
        if (linked == record)
            return at;
        if (linked <= 1 || linked > count)
            return -1;
        at = linked;
    }
    return -1;
}

// A directory that cannot be read (its check word or its lists are damaged)
// is taken out of the ring by linking its neighbours, found from record 1,
// to each other, and its record is freed with an empty sub-list. The
// records of its lists are not given out again: their numbers cannot be
// trusted. False when the ring does not lead round it.
bool unlink_damaged(int unit, int record)
{
    const int before = ring_neighbour(unit, record, dorvel::kRingNext);
    const int after = ring_neighbour(unit, record, dorvel::kRingPrevious);
    if (before < 0 || after < 0)
        return false;
    int ierr = 0;
    int buffer = try_directory(unit, before, ierr);
    if (ierr != 0)
        return false;
    word(buffer, dorvel::kRingNext) = after;
    dorvel::buffer_info(buffer).mark_changed();
    buffer = try_directory(unit, after, ierr);
    if (ierr != 0)
        return false;
    word(buffer, dorvel::kRingPrevious) = before;
    dorvel::buffer_info(buffer).mark_changed();
    release_plain_record(unit, record);
    dorvel::state().damaged_directories.erase({unit, record});
    return true;
}

}  // namespace

void dorvel::DELDIR(int unit, int backup, int record, int& ierr)
{
    require_started();
    put_down_changes();  // rule K, before the numbers are forgotten or the file written
    check_backup(backup, "DELDIR");
    const int buffer = try_directory(unit, record, ierr);
    // The damage is already reported; what is left of the model stays whole.
    if ((ierr == kBadDirectoryCheck || ierr == kBadDirectoryList) && record != 1 && unlink_damaged(unit, record)) {
        ierr = 0;
        return;
    }
    if (ierr == 0 && record != 1 && (word(buffer, kRingPrevious) < 1 || word(buffer, kRingNext) < 1))
        ierr = kBadDirectoryList;  // unlinked already: deleting it again would chain it twice
    if (ierr != 0) {
        report(kDeleteDirectoryFailed);
        return;
    }
    forget_key_areas(unit, record);
    State& s = state();
    if (s.current == buffer) {
        // The pin taken when it became current goes with it.
        RELFIX(buffer, true);
        s.current = -1;
    }
    for (int b = 1; b <= buffer_count(); ++b) {
        const Buffer& data = buffer_info(b);
        if (data.unit == unit && data.owner == record && b != buffer)
            release(b);
    }
    int list_record = -1;
    if (record == 1) {
        FRELST(buffer, base_of(buffer), word(buffer, kListFirst), word(buffer, kListLast), list_record);
        auto words = words_of(buffer);
        std::fill(words.begin() + (kTableStart - 1), words.end(), 0);
        word(buffer, kListFirst) = 12;
        word(buffer, kListLast) = 11;
        word(buffer, kCheckWord) = kMainCheck;
        word(buffer, kIdentifier) = -1;
        word(buffer, kTypeCount) = -1;
        word(buffer, kTableStart) = 12;
        buffer_info(buffer).mark_changed();
    } else {
        list_record = record;
        FIXREC(buffer);
        const int previous = word(buffer, kRingPrevious);
        const int next = word(buffer, kRingNext);
        word(buffer, kRingPrevious) = -1;
        word(buffer, kRingNext) = -1;
        buffer_info(buffer).mark_changed();
        const int before = directory(unit, previous);
        word(before, kRingNext) = next;
        buffer_info(before).mark_changed();
        const int after = directory(unit, next);
        word(after, kRingPrevious) = previous;
        buffer_info(after).mark_changed();
        RELFIX(buffer, false);
        // It is a free record from here on, not a directory to reach.
        buffer_info(buffer).checked = false;
    }
    if (list_record != -1)
        DELREC(unit, list_record);
}

void dorvel::CLSFIL(int unit, int backup)
{
    require_started();
    put_down_changes();  // rule K, before the numbers are forgotten or the file written
    check_backup(backup, "CLSFIL");
    // A file closed is no longer the one a command began on.
    if (state().command.unit == unit)
        end_command();
    flush_key_areas("CLSFIL");
    // A file opened next on this unit has its key indexes checked afresh.
    std::erase_if(state().keys_checked,
                  [unit](std::uint64_t checked) { return (checked >> 48) == static_cast<std::uint16_t>(unit); });
    std::vector<int> held;
    for (int b = 1; b <= buffer_count(); ++b)
        if (buffer_info(b).unit == unit)
            held.push_back(b);
    std::sort(held.begin(), held.end(), [](int x, int y) { return buffer_info(x).record < buffer_info(y).record; });
    commit_or_stop("CLSFIL", unit);
    for (int b : held) {
        Buffer& info = buffer_info(b);
        if (!info.changed || info.record <= 0)
            continue;
        int status = 0;
        WRIFIL(unit, info.record, words_of(b), status);
        if (status != 0) {
            FILMSG(kWriteFailed);
            zantip::MSGOPR(status);
            fatal("CLSFIL", kWriteFailed);
        }
        info.changed = false;
    }
    if (const int status = commit_unit(unit, true); status != 0) {
        FILMSG(kWriteFailed);
        zantip::MSGOPR(status);
        fatal("CLSFIL", kWriteFailed);
    }
    detach_unit(unit);
    forget_key_areas(unit, -1);
    std::erase_if(state().listed_by, [unit](const auto& claim) {
        return static_cast<int>(static_cast<std::uint32_t>(claim.first >> 32)) == unit;
    });
    for (int b : held)
        release(b);
}

void dorvel::GTRNGE(int entry, int key, int& first, int& last, int& top, int& created, int& deleted)
{
    require_started();
    const int directory = current_or_stop("GTRNGE");
    first = word(directory, entry + kEntryListStart);
    last = word(directory, entry + kEntryWords) - 1;
    top = word(directory, entry + kEntryTop);
    created = word(directory, entry + kEntryCreated);
    deleted = word(directory, entry + kEntryDeleted);
    const int keys = keys_of(word(directory, entry + kEntryAttribute));
    const int keyed = std::max((last - first) - (top - 1) / kWordsPerRecord, 0);
    if (key < 0 || key > keys) {
        fail("GTRNGE", kNoSuchKey);
    }
    if (key == 0) {
        first += keyed;
        return;
    }
    const int per_key = keyed / keys;
    first += (key - 1) * per_key;
    last = first + per_key - 1;
    top = 2 * created;
}

int dorvel::directory_overflows() { return state().directory_overflows; }

void dorvel::INSREC(int entry, int data_now, int data_needed, int key_now, int key_needed, int keys, int& ierr)
{
    require_started();
    ierr = 0;
    const int directory = current_or_stop("INSREC");
    const int add = (data_needed - data_now) + keys * (key_needed - key_now);
    if (add == 0)
        return;
    if (add < 0 || data_needed < data_now || key_needed < key_now) {
        fail("INSREC", kCreatedRecordsWrong);
    }
    if (word(directory, kListLast) + add > kWordsPerRecord) {
        report(kDirectoryOverflow);
        ++state().directory_overflows;
        ierr = kDirectoryOverflow;
        return;
    }
    const int list_start = word(directory, entry + kEntryListStart);
    if (word(directory, entry + kEntryWords) - list_start != keys * key_now + data_now) {
        fail("INSREC", kCreatedRecordsWrong);
    }
    const int unit = buffer_info(directory).unit;
    std::vector<int> added;
    added.reserve(static_cast<std::size_t>(add));
    for (int i = 0; i < add; ++i) {
        int buffer = 0;
        const int record = allocate(unit, directory, buffer, ierr);
        if (ierr != 0) {
            for (int r : added)
                release_plain_record(unit, r);
            return;
        }
        added.push_back(record);
    }

    // Later types' lists move up by add words; so do their list starts.
    const int old_last = word(directory, kListLast);
    const int own_end = word(directory, entry + kEntryWords);  // one past this type's list
    auto words = words_of(directory);
    std::copy_backward(words.begin() + (own_end - 1), words.begin() + old_last, words.begin() + old_last + add);
    const int end_marker = kEntryWords * word(directory, kTypeCount) + kTableStart;
    for (int w = entry + kEntryWords; w <= end_marker; w += kEntryWords)
        word(directory, w) += add;
    word(directory, kListLast) = old_last + add;

    // This type's list, rebuilt from its end: each block keeps its old
    // records first and gets its new ones after them.
    const int start = word(directory, entry + kEntryListStart);
    std::vector<int> old_list(words.begin() + (start - 1), words.begin() + (own_end - 1));
    std::vector<int> rebuilt;
    rebuilt.reserve(old_list.size() + added.size());
    std::size_t next_new = 0;
    for (int k = 0; k < keys; ++k) {
        const auto old_block = old_list.begin() + k * key_now;
        rebuilt.insert(rebuilt.end(), old_block, old_block + key_now);
        for (int i = key_now; i < key_needed; ++i)
            rebuilt.push_back(added[next_new++]);
    }
    const auto old_data = old_list.begin() + keys * key_now;
    rebuilt.insert(rebuilt.end(), old_data, old_data + data_now);
    for (int i = data_now; i < data_needed; ++i)
        rebuilt.push_back(added[next_new++]);
    assert(next_new == added.size() && "every new record has its place in the list");
    std::copy(rebuilt.begin(), rebuilt.end(), words.begin() + (start - 1));
    buffer_info(directory).mark_changed();
}
