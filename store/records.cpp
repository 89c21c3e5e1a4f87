// Store start-up, the buffer pool and record input and output.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/state.h"

dorvel::State dorvel::detail::the_state;

using dorvel::Buffer;
using dorvel::state;

namespace {

std::uint64_t key_of(int unit, int record)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(unit)) << 32) | static_cast<std::uint32_t>(record);
}

}  // namespace

namespace {

// Takes the pool at the size asked for, one buffer fewer on each failure.
void allocate_pool(int buffers)
{
    dorvel::State& s = state();
    for (int n = buffers; n >= 1; --n) {
        if (s.test_allocation_limit > 0 && n > s.test_allocation_limit)
            continue;
        try {
            s.pool.assign(static_cast<std::size_t>(n) * dorvel::kWordsPerRecord, 0);
            s.buffers.assign(static_cast<std::size_t>(n), Buffer{});
            return;
        } catch (const std::bad_alloc&) {
            s.pool.clear();
            s.pool.shrink_to_fit();
        }
    }
    // Not even one buffer: nothing of the store can work.
    dorvel::fail("IFILST", dorvel::kNoBufferToSwap);
}

}  // namespace

[[gnu::noinline]] int dorvel::checked_buffer_of_area(std::string_view routine, int index, int n)
{
    const int count = dorvel::buffer_count();
    const int first = (index - 1) / dorvel::kWordsPerRecord + 1;
    const int last = (index + n - 2) / dorvel::kWordsPerRecord + 1;
    if (index < 1 || first > count || last < 1 || last > count) {
        dorvel::fail(routine, dorvel::kPoolIndexOutOfRange);
    }
    if (first != last) {
        dorvel::FILMSG(dorvel::kAreaCrossesBuffers);
        zantip::MSGINT(n);
        dorvel::fatal(routine, dorvel::kAreaCrossesBuffers);
    }
    return first;
}

namespace {

void write_back(std::string_view routine, int buffer)
{
    Buffer& b = dorvel::buffer_info(buffer);
    if (!b.changed || b.record <= 0)
        return;
    int ierr = 0;
    dorvel::WRIFIL(b.unit, b.record, dorvel::words_of(buffer), ierr);
    if (ierr != 0) {
        dorvel::FILMSG(dorvel::kWriteFailed);
        zantip::MSGOPR(ierr);
        dorvel::fatal(routine, dorvel::kWriteFailed);
    }
    b.changed = false;
}

// The clock hand passes over pinned and idle buffers, and gives a
// referenced buffer a second chance; two full turns find any unpinned one.
int choose_victim()
{
    dorvel::State& s = state();
    const int count = static_cast<int>(s.buffers.size());
    for (int step = 0; step < 2 * count; ++step) {
        const int buffer = s.clock_hand + 1;
        s.clock_hand = (s.clock_hand + 1) % count;
        Buffer& b = dorvel::buffer_info(buffer);
        if (!b.in_use || b.pins > 0)
            continue;
        if (b.referenced) {
            b.referenced = false;
            continue;
        }
        return buffer;
    }
    return 0;
}

// Whether no other directory read from the file as it was saved lists a
// record this one, read now as saved, lists: a saved model lists a record
// in one directory only, and a record listed by two would pass one
// superelement's words off as another's. A directory this run has written
// may list records it took from another since, and is left out.
bool lists_are_its_own(int unit, int record, std::span<const std::int32_t> words)
{
    using namespace dorvel;
    State& s = state();
    if (!s.read_checks || s.written_in_run.count(key_of(unit, record)) != 0)
        return true;
    const int first = words[kListFirst - 1];
    const int last = words[kListLast - 1];
    for (int w = first; w <= last; ++w) {
        const auto [claim, added] = s.listed_by.emplace(key_of(unit, words[static_cast<std::size_t>(w - 1)]), record);
        if (!added && claim->second != record)
            return false;
    }
    return true;
}

// A resident record handed to an owner: a directory (kOwnerDirectory),
// the directory in buffer `owner`, or none.
void take_resident(int found, int owner)
{
    Buffer& b = dorvel::buffer_info(found);
    if (owner > 0)
        b.owner = dorvel::buffer_info(owner).record;
    else
        b.owner = owner;
    if (owner != dorvel::kOwnerDirectory)
        b.checked = false;
    b.referenced = true;
}

void negative_unit(std::string_view routine)
{
    zantip::MSGPUT("DORVEL-DHS directive not activated!!!");
    zantip::MSGPUT("Negative unit no input to $$$$$$");
    zantip::MSGTXT(routine);
    zantip::SYSERR(routine);
}

}  // namespace

// --- Pool bookkeeping ----------------------------------------------------------

void dorvel::assign(int buffer, int unit, int record)
{
    State& s = state();
    Buffer& b = buffer_info(buffer);
    if (b.record > 0)
        s.buffer_of.erase(key_of(b.unit, b.record));
    b.unit = unit;
    b.record = record;
    b.checked = false;
    b.kept = false;  // the mark's copy is another record's
    if (record > 0)
        s.buffer_of[key_of(unit, record)] = buffer;
}

void dorvel::release(int buffer)
{
    Buffer& b = buffer_info(buffer);
    assign(buffer, -1, -1);
    b.owner = kOwnerDetached;
    b.pins = 0;
    b.changed = false;
    b.referenced = false;
    if (b.in_use) {
        b.in_use = false;
        state().idle.push_back(buffer);
    }
    if (state().current == buffer)
        state().current = -1;
    forget_tree_tail();  // its words may be gone unwritten
}

int dorvel::resident_lookup(int unit, int record)
{
    State& s = state();
    if (record <= 0)
        return 0;  // only records of a file are looked up
    const std::uint64_t key = key_of(unit, record);
    int& recent = s.recent[(key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull >> 56 & (kRecentLookups - 1)];
    if (recent > 0 && static_cast<std::size_t>(recent) <= s.buffers.size()) {
        const Buffer& b = buffer_info(recent);
        if (b.record == record && b.unit == unit) {
            s.last_resident = recent;
            return recent;
        }
    }
    const auto it = s.buffer_of.find(key);
    if (it == s.buffer_of.end())
        return 0;
    recent = it->second;
    s.last_resident = recent;
    return recent;
}

void dorvel::not_started() { fail("ABCHEC", kNotStarted); }

std::int32_t& dorvel::pool_word(int index) { return state().pool[static_cast<std::size_t>(index - 1)]; }

int dorvel::buffer_count() { return static_cast<int>(state().buffers.size()); }

// --- Start-up -----------------------------------------------------------------

void dorvel::ABCHEC(bool& started)
{
    State& s = state();
    started = s.started;
    if (started)
        return;
    if (!s.first_call_seen) {
        s.first_call_seen = true;
        return;
    }
    fail("ABCHEC", kNotStarted);
}

void dorvel::IFILST(int integer_size, int short_size, int integer4_size, int real_size, int real4_size, int real8_size)
{
    bool started = false;
    ABCHEC(started);
    if (integer_size != 4 || short_size != 4 || integer4_size != 4 || real_size != 4 || real4_size != 4 ||
        real8_size != 8) {
        fail("DORVEL", kWrongSizes);
    }
    State& s = state();
    // A test switch for the benchmark that measures what checking the data
    // records read from the file costs: the same job with the check off.
    if (const char* checks = std::getenv("QUBRIX_TEST_READ_CHECKS"); checks != nullptr)
        s.read_checks = std::string_view(checks) != "off";
    if (s.buffers.empty()) {
        int buffers = s.test_pool_size;
        if (buffers <= 0)
            FSSIZE(2, buffers);
        allocate_pool(buffers);
    }
    s.buffer_of.clear();
    s.listed.assign(kWordsPerRecord + 1, 0);
    s.idle.clear();
    for (int b = buffer_count(); b >= 1; --b) {
        buffer_info(b) = Buffer{};
        s.idle.push_back(b);
    }
    s.clock_hand = 0;
    s.current = -1;
    s.started = true;
    // A model file made anew keeps its old self as "<name>.bak": whole, at its last save.
    platform::set_backup_check(&recover_model_path);
    s.last_status = 0;
}

void dorvel::FILVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"DORVEL", " ", "5.5-01", " ", " ", "10-FEB-2004"}, name, description, version, information,
                         remark, date);
}

void dorvel::FSSIZE(int option, int& number)
{
    State& s = state();
    if (option == 1) {
        s.default_buffers = std::max(number, kMinimumBuffers);
        return;
    }
    if (option != 2)
        zantip::SYSERR("FSSIZE");
    int bytes = 0;
    jurvak::GMSIZE("BUFFER", bytes);
    number = bytes > 0 ? bytes / kBytesPerRecord : s.default_buffers;
    number = std::max(number, kMinimumBuffers);
}

// --- Pins -----------------------------------------------------------------------

namespace {

// FIXREC and RELFIX on a buffer number known to be in the pool.
void pin(int buffer)
{
    Buffer& b = dorvel::buffer_info(buffer);
    if (!b.in_use)
        return;  // an idle buffer holds nothing worth keeping
    if (b.pins >= dorvel::kMaxPins) {
        dorvel::fail("FIXREC", dorvel::kTooManyPins);
    }
    ++b.pins;
}

void unpin(int buffer, bool force)
{
    Buffer& b = dorvel::buffer_info(buffer);
    if (b.pins == 0)
        return;
    b.pins = force ? 0 : b.pins - 1;
}

}  // namespace

void dorvel::FIXBUF(int index, int n)
{
    require_started();
    pin(dorvel::buffer_of_area("FIXBUF", index, n));
}

void dorvel::RELBUF(int index, int n)
{
    require_started();
    unpin(dorvel::buffer_of_area("RELBUF", index, n), false);
}

void dorvel::CNGBUF(int index, int n)
{
    require_started();
    buffer_info(buffer_of_area("CNGBUF", index, n)).mark_changed();
}

void dorvel::FIXREC(int buffer)
{
    require_started();
    if (buffer < 1 || buffer > buffer_count()) {
        fail("FIXREC", kPoolIndexOutOfRange);
    }
    pin(buffer);
}

void dorvel::RELFIX(int buffer, bool force)
{
    require_started();
    if (buffer < 1 || buffer > buffer_count()) {
        fail("RELFIX", kPoolIndexOutOfRange);
    }
    unpin(buffer, force);
}

// --- Choosing and finding buffers ---------------------------------------------------

void dorvel::FREBUF(int& buffer, int& base)
{
    require_started();
    State& s = state();
    if (!s.idle.empty()) {
        buffer = s.idle.back();
        s.idle.pop_back();
    } else {
        buffer = choose_victim();
        if (buffer == 0) {
            fail("FREBUF", kNoBufferToSwap);
        }
        write_back("FREBUF", buffer);
    }
    Buffer& b = buffer_info(buffer);
    assign(buffer, -1, -1);
    b.owner = kOwnerDetached;
    b.pins = 0;
    b.changed = false;
    b.in_use = true;
    b.referenced = true;
    base = base_of(buffer);
}

void dorvel::GFIREC(int unit, int record, int owner, int& buffer, int& base, int& ierr)
{
    require_started();
    const bool hand_back = ierr == 0;
    ierr = 0;
    int found = resident(unit, record);
    bool fresh = false;
    if (found == 0) {
        int new_base = 0;
        FREBUF(found, new_base);
        int status = 0;
        REAFIL(unit, record, words_of(found), status);
        if (status != 0) {
            release(found);
            state().read_failed = true;
            FILMSG(kReadFailed);
            zantip::MSGOPR(status);
            if (!hand_back)
                fatal("GFIREC", kReadFailed);
            zantip::MSGUSE(2);
            ierr = kReadFailed;
            buffer = -1;
            base = -1;
            return;
        }
        assign(found, unit, record);
        fresh = true;
    }
    Buffer& b = buffer_info(found);
    if (owner == kOwnerDirectory && !b.checked) {
        const auto words = words_of(found);
        int code = 0;
        if (words[kCheckWord - 1] != directory_check(record))
            code = kBadDirectoryCheck;
        else if (!directory_is_sound(words, record) || (fresh && !lists_are_its_own(unit, record, words)))
            code = kBadDirectoryList;
        if (code != 0) {
            if (fresh)
                release(found);
            state().damaged_directories.emplace(unit, record);
            FILMSG(code);
            if (!hand_back)
                fatal("GFIREC", code);
            zantip::MSGUSE(2);
            ierr = code;
            buffer = -1;
            base = -1;
            return;
        }
        b.checked = true;
    }
    take_resident(found, owner);
    buffer = found;
    base = base_of(found);
}

void dorvel::GDAREC(int pointer, int first, int last, int top, int& index, int& buffer)
{
    require_started();
    State& s = state();
    if (s.current < 0) {
        fail("GDAREC", kNoCurrentDirectory);
    }
    if (pointer < 1 || pointer > top) {
        fail("GDAREC", kPointerOutOfRange);
    }
    const int position = first + (pointer - 1) / kWordsPerRecord;
    const int directory = s.current;
    if (position < first || position > last || position > word(directory, kListLast) ||
        position < word(directory, kListFirst)) {
        fail("GDAREC", kListIndexOutOfRange);
    }
    const int unit = buffer_info(directory).unit;
    const int record = word(directory, position);
    const int found = record >= 2 ? resident(unit, record) : 0;
    if (record < 2 || (found != 0 && buffer_info(found).owner == kOwnerDirectory)) {
        // A list that names record 1 or a directory would let data words
        // overwrite directory words.
        fail("GDAREC", kListIndexOutOfRange);
    }
    int base = 0;
    if (found != 0) {
        take_resident(found, directory);
        buffer = found;
        base = base_of(found);
    } else {
        int ierr = 1;  // a data record that cannot be read ends the run
        GFIREC(unit, record, directory, buffer, base, ierr);
    }
    index = base + (pointer - 1) % kWordsPerRecord + 1;
}

namespace {

// A record of a type's data area as it was saved: instances tile its words
// up to the type's top (or the record's end), each within the record and
// naming itself where the type keeps its own pointer; and in the area's
// first record, word 5 names the last instance, in the area's last record.
// A record of another type or another place (a page of the disk written
// to the wrong place, a record listed twice) mostly breaks one of these,
// and its words would otherwise pass for the type's own. `index` is the
// area's record (from 0) whose words start at pool index base + 1; `top`
// is the type's top that the record's words on file were written under;
// `live` the live instances the type counts (created - deleted) under that
// top, or -1 while an instance is being made and the counts may be ahead
// of the words. A record holds no more live instances than the type
// counts, and a type's only record holds exactly that many; their list
// words name places of the area.
bool area_record_is_sound(int directory, int entry, int top, int live, int index, int base)
{
    using namespace dorvel;
    const int attribute = word(directory, entry + kEntryAttribute);
    const bool links = (attribute & kHasLinks) != 0;
    const bool length = (attribute & kHasLength) != 0;
    const bool own = (attribute & kHasOwnPointer) != 0;
    const int header = 2 * (links ? 1 : 0) + (length ? 1 : 0) + (own ? 1 : 0) + ((attribute >> kKeyShift) & kMaxKeys);
    const int from = index * kWordsPerRecord + 1;
    if (header == 0 || top < from)
        return true;  // instances without header words, or a record past the words in use
    const int to = std::min(top, from + kWordsPerRecord - 1);
    const auto at = [&](int position) { return state().pool[static_cast<std::size_t>(base + position - from)]; };
    const int own_word = 1 + 2 * (links ? 1 : 0) + (length ? 1 : 0);
    int position = from;
    int last = 0;
    int held = 0;
    while (position <= to) {
        // The type's first instance is its five words before every other; a
        // live one holds its header words and more, a gap at least a word.
        const std::int64_t value = at(position);
        const std::int64_t size = value < 0 ? -value : value;
        const std::int64_t least = position == 1 ? 5 : value > 0 ? header + 1 : 1;
        if (size < least || (position == 1 && size != 5) || size > kWordsPerRecord - (position - from))
            return false;
        if (own && position > 1 && at(position) > 0 && at(position + own_word) != position)
            return false;
        // Every live instance is on the type's two-way list, which the
        // first instance heads: its list words name places of the area.
        if (links && position > 1 && value > 0 &&
            (at(position + 1) < 1 || at(position + 1) > top || at(position + 2) < 1 || at(position + 2) > top))
            return false;
        if (position > 1 && value > 0)
            ++held;
        last = position;
        position += static_cast<int>(size);
    }
    if (position != to + 1)
        return false;
    const int last_record = (top - 1) / kWordsPerRecord;
    if (live >= 0 && (held > live || (last_record == 0 && held != live)))
        return false;
    if (index > 0)
        return true;
    const std::int32_t top_instance = at(5);
    return top_instance >= 1 && top_instance <= top && (top_instance - 1) / kWordsPerRecord == last_record &&
           (last_record > 0 || top_instance == last);
}

// The key indexes of a type whose first data record is read now from the
// file, as they lie on file: the live pairs of each key (1 .. created -
// deleted) in key order, each naming a place inside the type's area after
// its first instance, or none (a freed pair of a direct table). A run that
// reads a type's instances by their pointers never searches its keys, and
// damage there would pass unseen while the run writes what the type holds.
// A key whose pairs are held in memory, or whose records this run has
// written or holds in a buffer, is left to the held pairs: its words on
// file may be behind them. A record that cannot be read is left to the
// read that needs it, which reports it.
bool key_indexes_are_sound(int directory, int entry, int top)
{
    using namespace dorvel;
    const int attribute = word(directory, entry + kEntryAttribute);
    const int keys = (attribute >> kKeyShift) & kMaxKeys;
    const int live = word(directory, entry + kEntryCreated) - word(directory, entry + kEntryDeleted);
    if (keys == 0 || live <= 0)
        return true;
    State& s = state();
    const int unit = buffer_info(directory).unit;
    const int type = word(directory, entry + kEntryType);
    const std::uint64_t checked = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(unit)) << 48) |
                                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(buffer_info(directory).record)) << 16) |
                                  static_cast<std::uint16_t>(type);
    if (!s.keys_checked.insert(checked).second)
        return true;
    const int list_first = word(directory, kListFirst);
    const int list_last = word(directory, kListLast);
    const int records = (2 * live - 1) / kWordsPerRecord + 1;
    std::vector<std::int32_t> words;
    for (int key = 1; key <= keys; ++key) {
        if (key_pairs_held(unit, buffer_info(directory).record, type, key))
            continue;
        int first = 0, last = 0, key_top = 0, created = 0, deleted = 0;
        GTRNGE(entry, key, first, last, key_top, created, deleted);
        if (first < list_first || first + records - 1 > std::min(last, list_last))
            continue;  // a list that short is not this check's to judge
        bool on_file = true;
        for (int r = 0; r < records && on_file; ++r) {
            const int record = word(directory, first + r);
            on_file = record >= 2 && resident(unit, record) == 0 && s.written_in_run.count(key_of(unit, record)) == 0;
        }
        if (!on_file)
            continue;
        words.resize(kWordsPerRecord);
        std::int32_t previous = INT32_MIN;
        for (int r = 0, p = 1; r < records; ++r) {
            int ierr = 0;
            REAFIL(unit, word(directory, first + r), words, ierr);
            if (ierr != 0)
                break;
            for (int i = 0; i < kWordsPerRecord / 2 && p <= live; ++i, ++p) {
                const std::int32_t value = words[static_cast<std::size_t>(2 * i)];
                const std::int32_t pointer = words[static_cast<std::size_t>(2 * i + 1)];
                if (value < previous || (pointer != kNoPointer && (pointer < 6 || pointer > top)))
                    return false;
                previous = value;
            }
        }
    }
    return true;
}

}  // namespace

int dorvel::area_index_checked(int entry, int key, int pointer)
{
    int first = 0, last = 0, top = 0, created = 0, deleted = 0;
    GTRNGE(entry, key, first, last, top, created, deleted);
    // A data record read now from the file, never written by this run, is
    // checked before its words are used: against the type's top as the
    // record's words on file know it. That is the directory's top, except
    // while a new instance is being made: its top is raised before the
    // instance's words are written, and the record the instance goes into
    // still holds on file what it held under the top before.
    State& s = state();
    const int directory = s.current;
    const int position = first + (pointer - 1) / kWordsPerRecord;
    bool fresh = false;
    if (key == 0 && s.read_checks && directory > 0 && pointer >= 1 && pointer <= top && position >= word(directory, kListFirst) &&
        position <= std::min(last, word(directory, kListLast))) {
        const int unit = buffer_info(directory).unit;
        const int record = word(directory, position);
        fresh = record >= 2 && resident(unit, record) == 0 && s.written_in_run.count(key_of(unit, record)) == 0;
    }
    int index = 0;
    int buffer = 0;
    GDAREC(pointer, first, last, top, index, buffer);
    const bool making = s.raised.directory == directory && s.raised.entry == entry;
    const int judged_top = making ? s.raised.top : word(directory, entry + kEntryTop);
    const int live = making ? -1 : word(directory, entry + kEntryCreated) - word(directory, entry + kEntryDeleted);
    if (fresh &&
        !area_record_is_sound(directory, entry, judged_top, live, (pointer - 1) / kWordsPerRecord, base_of(buffer))) {
        FILMSG(kBadInstanceList);
        zantip::MSGINT(word(directory, entry + kEntryType));
        fatal("GDAREC", kBadInstanceList);
    }
    // While a new instance is made its pairs are not yet in the key areas,
    // though the counts hold it.
    if (fresh && pointer <= kWordsPerRecord && !making && !key_indexes_are_sound(directory, entry, judged_top)) {
        FILMSG(kBadInstanceList);
        zantip::MSGINT(word(directory, entry + kEntryType));
        fatal("GDAREC", kBadInstanceList);
    }
    return index;
}

// --- Saving ----------------------------------------------------------------------

void dorvel::SAVDIR(int buffer, int /*base*/)
{
    require_started();
    write_back("SAVDIR", buffer);
}

// The commit batch of a unit's journal, before its save writes; a failure
// stops the run, nothing of the save written.
void dorvel::commit_or_stop(std::string_view routine, int unit)
{
    if (const int status = commit_batch(unit); status != 0) {
        FILMSG(kWriteFailed);
        zantip::MSGOPR(status);
        fatal(routine, kWriteFailed);
    }
}

namespace {

// Writes every changed buffer, in record order, and commits each journal
// that holds a batch: a save, but for putting a new model file in place.
void write_save()
{
    using namespace dorvel;
    put_down_changes();  // rule K: no change goes out beside results that still hold
    flush_key_areas("SAVFIL");
    std::vector<int> changed;
    for (int b = 1; b <= buffer_count(); ++b)
        if (buffer_info(b).changed && buffer_info(b).record > 0)
            changed.push_back(b);
    std::sort(changed.begin(), changed.end(), [](int x, int y) {
        const Buffer& a = buffer_info(x);
        const Buffer& b = buffer_info(y);
        return std::pair(a.unit, a.record) < std::pair(b.unit, b.record);
    });
    std::vector<int> saving;
    for (int b : changed)
        if (saving.empty() || saving.back() != buffer_info(b).unit)
            saving.push_back(buffer_info(b).unit);
    for (const auto& [unit, journal] : state().journals)
        if (journal.sequence > 0 && std::find(saving.begin(), saving.end(), unit) == saving.end())
            saving.push_back(unit);
    for (int unit : saving)
        commit_or_stop("SAVFIL", unit);
    for (int b : changed)
        write_back("SAVFIL", b);
    std::vector<int> units;
    for (const auto& [unit, journal] : state().journals)
        if (journal.sequence > 0)
            units.push_back(unit);
    for (int unit : units) {
        if (const int status = commit_unit(unit, false); status != 0) {
            FILMSG(kWriteFailed);
            zantip::MSGOPR(status);
            fatal("SAVFIL", kWriteFailed);
        }
    }
}

}  // namespace

void dorvel::SAVFIL()
{
    require_started();
    write_save();
    // A model file made anew takes its name with its first save.
    std::vector<int> units;
    for (const auto& [unit, journal] : state().journals)
        units.push_back(unit);
    for (int unit : units) {
        if (const int status = place_unit(unit); status != 0) {
            FILMSG(kWriteFailed);
            zantip::MSGOPR(status);
            fatal("SAVFIL", kWriteFailed);
        }
    }
}

int dorvel::place_model_file(int unit)
{
    require_started();
    write_save();
    return place_unit(unit);
}

int dorvel::ready_model_file(int unit)
{
    require_started();
    write_save();
    return platform::ready_to_place(unit);
}

// --- Record input and output ---------------------------------------------------------

namespace {

// What comes before a record of the unit is changed on file: the unit
// attached, what the change overwrites journaled, and kept for the command
// running now.
int ready_to_write(std::string_view routine, int unit, int record)
{
    if (unit < 0)
        negative_unit(routine);
    int status = dorvel::attach_unit(unit);
    if (status == 0)
        status = dorvel::before_write(unit, record);
    return status != 0 ? status : dorvel::keep_for_command(unit, record);
}

}  // namespace

void dorvel::WRIFIL(int unit, int record, std::span<const std::int32_t> words, int& ierr)
{
    ierr = ready_to_write("WRIFIL", unit, record);
    if (ierr != 0)
        return;
    const auto record_words = words.first(static_cast<std::size_t>(kWordsPerRecord));
    state().written.model_bytes += kBytesPerRecord;
    state().written_in_run.insert(key_of(unit, record));
    if constexpr (std::endian::native == std::endian::little) {
        // The words in memory are the record's bytes on file.
        ierr = platform::write_direct(unit, record, std::as_bytes(record_words));
        after_write(unit, record, std::as_bytes(record_words), ierr == 0);
        return;
    }
    std::array<std::byte, kBytesPerRecord> bytes;
    for (int w = 1; w <= kWordsPerRecord; ++w)
        store_word(bytes, w, record_words[static_cast<std::size_t>(w - 1)]);
    ierr = platform::write_direct(unit, record, bytes);
    after_write(unit, record, bytes, ierr == 0);
}

void dorvel::grow_file(int unit, int record, int& ierr)
{
    ierr = ready_to_write("WRIFIL", unit, record);
    if (ierr != 0)
        return;
    // The file holds what a written record of zeros leaves, and the journal
    // knows it so.
    static constexpr std::array<std::int32_t, kWordsPerRecord> kZeros{};
    ierr = platform::grow_direct(unit, record);
    state().written_in_run.insert(key_of(unit, record));
    after_write(unit, record, std::as_bytes(std::span(kZeros)), ierr == 0);
}

void dorvel::REAFIL(int unit, int record, std::span<std::int32_t> words, int& ierr)
{
    if (unit < 0)
        negative_unit("REAFIL");
    ierr = attach_unit(unit);
    if (ierr != 0)
        return;
    const auto record_words = words.first(static_cast<std::size_t>(kWordsPerRecord));
    if constexpr (std::endian::native == std::endian::little) {
        // The record's bytes on file are the words in memory. A failed read
        // may leave some of them read: the caller gives such words up.
        ierr = platform::read_direct(unit, record, std::as_writable_bytes(record_words));
        return;
    }
    std::array<std::byte, kBytesPerRecord> bytes;
    ierr = platform::read_direct(unit, record, bytes);
    if (ierr != 0)
        return;
    for (int w = 1; w <= kWordsPerRecord; ++w)
        record_words[static_cast<std::size_t>(w - 1)] = load_word(bytes, w);
}

float dorvel::RANUNI(int& seed)
{
    constexpr std::int64_t kModulus = 67099547;
    std::int64_t s = seed < 0 ? -static_cast<std::int64_t>(seed) : seed;
    s = std::max<std::int64_t>(s, 1) % kModulus;
    for (int k : {32, 32, 8})
        s = (s * k) % kModulus;
    seed = static_cast<int>(s);
    return static_cast<float>(static_cast<double>(s) / static_cast<double>(kModulus));
}

int dorvel::RANINT(int lo, int hi, int& seed)
{
    const float r = RANUNI(seed);
    const float span = static_cast<float>(hi - lo + 1);
    const int value = lo + static_cast<int>(r * span);
    return std::min(value, hi);
}

// --- Test seams ---------------------------------------------------------------------

dorvel::WriteStatistics dorvel::write_statistics() { return state().written; }

void dorvel::reset_for_tests()
{
    // The count of changes goes on: a number handed out before the reset
    // never names a directory after it.
    const std::uint64_t counted = state().changes.count;
    state() = State{};
    state().changes.count = counted;
    forget_directory_changes();
}

bool dorvel::model_read_failed() { return state().read_failed || !state().damaged_directories.empty(); }

void dorvel::directory_damage(int unit, int record, int code)
{
    if (code == 0) {
        state().damaged_directories.erase({unit, record});
        return;
    }
    state().damaged_directories.emplace(unit, record);
    FILMSG(code);
    zantip::MSGUSE(2);
}

void dorvel::set_pool_size_for_tests(int buffers) { state().test_pool_size = buffers; }

void dorvel::set_allocation_limit_for_tests(int buffers) { state().test_allocation_limit = buffers; }
