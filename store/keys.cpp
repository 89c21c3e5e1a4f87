// Search keys: sorted arrays of (key, pointer) pairs in each key's records.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/messages/zantip.h"
#include "store/state.h"

using dorvel::TypeView;

namespace {

// Pool index of area position q; its buffer pinned until the caller lets go.
int pinned_index(int first, int last, int top, int position)
{
    int index = 0;
    int buffer = 0;
    dorvel::GDAREC(position, first, last, top, index, buffer);
    dorvel::FIXREC(buffer);
    return index;
}

// Copies entries from..from+count-1 of s words between an area and a
// buffer, a record's run of entries at a time.
template <class Copy>
void walk_entries(int first, int last, int top, int size, int from, int count, Copy copy)
{
    const int per_record = dorvel::kWordsPerRecord / size;
    int done = 0;
    while (done < count) {
        const int entry = from + done;
        const int in_record = std::min(per_record - (entry - 1) % per_record, count - done);
        const int index = pinned_index(first, last, top, dorvel::ENTPOS(entry, size));
        copy(index, done * size, in_record * size);
        dorvel::RELBUF(index, 1);
        done += in_record;
    }
}

[[noreturn]] void key_failure(std::string_view routine, int code, int type)
{
    dorvel::FILMSG(code);
    zantip::MSGINT(type);
    dorvel::fatal(routine, code);
}

// The common checks of the key routines; false with a handed-back -35.
bool key_view(std::string_view routine, int type, int key, TypeView& view)
{
    int ierr = 0;
    view = dorvel::type_view(routine, type, ierr);
    if (ierr != 0)
        return false;
    if (key < 1 || key > view.keys)
        key_failure(routine, dorvel::kIllegalKey, type);
    return true;
}

}  // namespace

int dorvel::ENTPOS(int entry, int size)
{
    const int per_record = kWordsPerRecord / size;
    return (entry - 1) * size + 1 + ((entry - 1) / per_record) * (kWordsPerRecord - per_record * size);
}

void dorvel::BINSEA(int first, int last, int top, int size, int from, int to, std::int32_t value, bool& found,
                    int& position)
{
    require_started();
    found = false;
    if (to < from) {
        position = from - 1;
        return;
    }
    // The record of the last probe stays pinned, and a probe in it reads
    // the pool directly: after the first few probes the search stays in
    // one record. Any other probe goes through GDAREC and its checks.
    int pinned_record = -1;  // of the area, from 0
    int record_base = 0;     // pool index of the record's word 1, less 1
    const auto key = [&](int entry) {
        const int position = ENTPOS(entry, size);
        const int record = (position - 1) / kWordsPerRecord;
        if (record != pinned_record || position < 1 || position > top) {
            if (pinned_record >= 0)
                RELBUF(record_base + 1, 1);
            pinned_record = -1;
            const int index = pinned_index(first, last, top, position);
            pinned_record = record;
            record_base = index - 1 - (position - 1) % kWordsPerRecord;
            return indexed_word(index);
        }
        return indexed_word(record_base + 1 + (position - 1) % kWordsPerRecord);
    };
    int lo = from;
    int hi = to + 1;
    while (lo < hi - 1) {
        const int mid = lo + (hi - lo) / 2;
        if (value < key(mid))
            hi = mid;
        else
            lo = mid;
    }
    const std::int32_t at = key(lo);
    if (pinned_record >= 0)
        RELBUF(record_base + 1, 1);
    found = at == value;
    position = at <= value ? lo : lo - 1;
}

void dorvel::MOVENT(int first, int last, int top, int size, int from, int to)
{
    require_started();
    if (from == to)
        return;
    // The same result as exchanging neighbours one by one: the entries
    // between shift by one toward from and the moving entry lands at to.
    // The moving entry waits in a scratch area while the entries between
    // move a record's run at a time, each run by one block move; a run that
    // starts a record first hands its leading entry across to the hole left
    // at the end of the record before it.
    std::vector<std::int32_t>& moving = state().scratch;
    moving.resize(static_cast<std::size_t>(size));
    const int per_record = kWordsPerRecord / size;
    const auto entry_words = [size](int n) { return static_cast<std::ptrdiff_t>(n) * size; };
    int hole = from;
    int hole_index = pinned_index(first, last, top, ENTPOS(hole, size));
    std::copy_n(&indexed_word(hole_index), size, moving.begin());
    const int step = from < to ? 1 : -1;
    while (hole != to) {
        // The run: the entries from hole + step toward to that share a record.
        const int start = hole + step;
        const int offset = (start - 1) % per_record;  // of start within its record
        const int room = step > 0 ? per_record - offset : offset + 1;
        const int count = std::min(room, std::abs(to - hole));
        const int end = start + step * (count - 1);
        const int start_index = pinned_index(first, last, top, ENTPOS(start, size));
        std::int32_t* const start_word = &indexed_word(start_index);
        std::int32_t* const hole_word = &indexed_word(hole_index);
        if ((hole - 1) / per_record == (start - 1) / per_record) {
            // Hole and run in one record: the run slides over the hole.
            std::int32_t* const low = step > 0 ? hole_word : start_word - entry_words(count - 1);
            std::memmove(step > 0 ? low : low + size, step > 0 ? low + size : low,
                         static_cast<std::size_t>(entry_words(count)) * sizeof(std::int32_t));
        } else {
            // The hole ends (or starts) the record before: the run's first
            // entry crosses over, the rest slide within their record.
            std::copy_n(start_word, size, hole_word);
            if (count > 1) {
                std::int32_t* const low = step > 0 ? start_word : start_word - entry_words(count - 1);
                std::memmove(step > 0 ? low : low + size, step > 0 ? low + size : low,
                             static_cast<std::size_t>(entry_words(count - 1)) * sizeof(std::int32_t));
            }
        }
        CNGBUF(hole_index, 1);
        RELBUF(hole_index, 1);
        hole = end;
        hole_index = start_index + static_cast<int>(entry_words(end - start));
    }
    std::copy(moving.begin(), moving.end(), &indexed_word(hole_index));
    CNGBUF(hole_index, 1);
    RELBUF(hole_index, 1);
}

int dorvel::GPTKEY(int type, int key, std::int32_t value, int& position)
{
    require_started();
    TypeView view;
    if (!key_view("GPTKEY", type, key, view))
        return kNoPointer;
    ordered_pairs("GPTKEY", view, key);
    bool found = false;
    int at = 0;
    search_pairs(view, key, 1, view.live(), value, found, at);
    if (!found) {
        // A pair whose key is damaged hides its instance, and misleads the
        // search to where it stands: it is one of the two either side.
        for (const int p : {at, at + 1})
            if (p >= 1 && p <= view.live())
                check_pair("GPTKEY", view, key, key_pair(view, key, p));
        return kNoPointer;
    }
    position = at;
    const KeyPair pair = key_pair(view, key, at);
    check_pair("GPTKEY", view, key, pair);
    return pair.pointer;
}

int dorvel::GPTSEQ(int type, int key, int n, std::int32_t& value)
{
    require_started();
    TypeView view;
    if (!key_view("GPTSEQ", type, key, view))
        return kNoPointer;
    if (n < 1 || n > view.live())
        return kNoPointer;
    const KeyPair pair = ordered_pairs("GPTSEQ", view, key).at(n);
    check_pair("GPTSEQ", view, key, pair);
    value = pair.key;
    return pair.pointer;
}

void dorvel::GVAKEY(int type, int pointer, int key, std::int32_t& value)
{
    require_started();
    TypeView view;
    if (!key_view("GVAKEY", type, key, view))
        return;
    value = indexed_word(instance_word("GVAKEY", view, pointer, view.key_offset() + key - 1));
}

void dorvel::CNGKEY(int type, int pointer, int key, std::int32_t value)
{
    require_started();
    TypeView view;
    if (!key_view("CNGKEY", type, key, view))
        return;
    const int at = instance_word("CNGKEY", view, pointer, view.key_offset() + key - 1);
    const std::int32_t old_value = indexed_word(at);
    indexed_word(at) = value;
    mark_changed_words(at, 1);

    bool found = false;
    int old_position = 0;
    search_pairs(view, key, 1, view.live(), old_value, found, old_position);
    bool paired = false;  // the instance's pair is at old_position
    while (found && old_position >= 1) {
        const KeyPair pair = key_pair(view, key, old_position);
        if (pair.key != old_value)
            break;
        if (pair.pointer == pointer) {
            paired = true;
            break;
        }
        --old_position;
    }
    if (!paired)
        key_failure("CNGKEY", kBadSearchKey, type);

    int target = 0;
    search_pairs(view, key, 1, view.live(), value, found, target);
    if (target < old_position)
        ++target;  // behind every key <= value
    if (target == old_position && value == old_value)
        return;  // the pair stays where it is, with the key it has
    move_pairs(view, key, old_position, target);
    area_set(view, key, 2 * target - 1, value);
}

void dorvel::UPDKEY(int type, int pointer, int key, std::int32_t value, int algorithm)
{
    require_started();
    TypeView view;
    if (!key_view("UPDKEY", type, key, view))
        return;
    const int at = instance_word("UPDKEY", view, pointer, view.key_offset() + key - 1);
    const std::int32_t old_value = indexed_word(at);
    if (old_value == value)
        return;
    indexed_word(at) = value;
    mark_changed_words(at, 1);
    const auto check_pair = [&](std::int32_t p) {
        if (p < 1 || p > view.created) {
            fail("UPDKEY", kPointerOutOfRange);
        }
    };
    if (algorithm == 0) {
        check_pair(value);
        area_set(view, key, 2 * value, pointer);
        check_pair(old_value);
        if (pair_pointer(view, key, old_value) == pointer)
            area_set(view, key, 2 * old_value, -1);
    } else if (algorithm == 1) {
        check_pair(old_value);
        area_set(view, key, 2 * old_value - 1, value);
        area_set(view, key, 2 * old_value, -pointer);
    } else {
        FILMSG(kBadAlgorithm);
        zantip::MSGINT(algorithm);
        fatal("UPDKEY", kBadAlgorithm);
    }
}
