// Key areas held in memory: a key's sorted pairs as runs of pairs, written
// back to the area's records before a save, a close or a change of directory.
#include <algorithm>
#include <cstring>

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"
#include "store/state.h"

using dorvel::HeldKeyArea;
using dorvel::KeyPair;
using dorvel::PairRuns;
using dorvel::state;
using dorvel::TypeView;

namespace {

// A run splits in two past this many pairs: short enough that a move within
// a run is cheap, long enough that the run table stays small.
constexpr std::size_t kLongestRun = 1024;
constexpr int kPairsPerRecord = dorvel::kWordsPerRecord / 2;

// The pool index of the words of pairs p .. p+n-1, which lie in one record:
// the last word is looked up, with every check of area_index, and the
// first lies in the same buffer before it.
int record_words(const TypeView& view, int key, int p, int n)
{
    const int last_word = 2 * (p + n - 1);
    return dorvel::area_index(view, key, last_word) - (last_word - (2 * p - 1));
}

// Reads pairs from..to of the area's words onto the end of the held pairs.
void load_pairs(const TypeView& view, int key, int from, int to, PairRuns& pairs)
{
    for (int p = from; p <= to;) {
        const int in_record = std::min(kPairsPerRecord - (p - 1) % kPairsPerRecord, to - p + 1);
        const std::int32_t* words = &dorvel::indexed_word(record_words(view, key, p, in_record));
        for (int i = 0; i < in_record; ++i)
            pairs.append({words[2 * i], words[2 * i + 1]});
        p += in_record;
    }
}

// Writes the held pairs changed since the last write into the area's
// words, whole records at a time; a record is marked changed only when its
// words change.
void write_pairs(const TypeView& view, int key, PairRuns& pairs)
{
    const int first = std::max(pairs.first_changed(), 1);
    const int last = std::min(pairs.last_changed(), pairs.size());
    std::vector<std::int32_t> words;
    for (int p = first - (first - 1) % kPairsPerRecord; p <= last;) {
        const int in_record = std::min(kPairsPerRecord - (p - 1) % kPairsPerRecord, pairs.size() - p + 1);
        words.resize(static_cast<std::size_t>(2 * in_record));
        pairs.copy_out(p, p + in_record - 1, words.data());
        const int index = record_words(view, key, p, in_record);
        std::int32_t* const target = &dorvel::indexed_word(index);
        const std::size_t bytes = words.size() * sizeof(std::int32_t);
        if (std::memcmp(target, words.data(), bytes) != 0) {
            std::memcpy(target, words.data(), bytes);
            dorvel::buffer_info(dorvel::buffer_of_area("CNGBUF", index, static_cast<int>(words.size())))
                .mark_changed((index - 1) % dorvel::kWordsPerRecord, static_cast<int>(words.size()));
        }
        p += in_record;
    }
    pairs.clear_changed();
}

// At most this many directories keep their areas held; the one current
// longest ago goes first (its pairs are written back already).
constexpr std::size_t kHeldDirectories = 8;

// The held areas of a directory made current since they were last looked
// up: those it left when it was current last, or none.
[[gnu::noinline]] dorvel::DirectoryAreas& switch_held_areas(int unit, int record)
{
    dorvel::KeyAreas& held = state().key_areas;
    held.forget_recent();
    auto& kept = held.directories;
    const auto it = std::find_if(kept.begin(), kept.end(),
                                 [&](const auto& d) { return d->unit == unit && d->record == record; });
    std::unique_ptr<dorvel::DirectoryAreas> areas;
    if (it != kept.end()) {
        areas = std::move(*it);
        kept.erase(it);
    } else {
        areas = std::make_unique<dorvel::DirectoryAreas>();
        areas->unit = unit;
        areas->record = record;
        if (kept.size() >= kHeldDirectories)
            kept.erase(kept.begin());
    }
    kept.push_back(std::move(areas));
    held.active = kept.back().get();
    return *held.active;
}

// The held areas of the current directory.
dorvel::DirectoryAreas& held_areas()
{
    dorvel::State& s = state();
    dorvel::KeyAreas& held = s.key_areas;
    const int unit = s.current > 0 ? dorvel::buffer_info(s.current).unit : -1;
    const int record = s.current > 0 ? dorvel::buffer_info(s.current).record : -1;
    if (held.active != nullptr && held.active->unit == unit && held.active->record == record)
        return *held.active;
    return switch_held_areas(unit, record);
}

[[gnu::noinline]] HeldKeyArea& find_held_area(dorvel::DirectoryAreas& areas, std::pair<int, int> id)
{
    dorvel::KeyAreas& held = state().key_areas;
    HeldKeyArea& area = areas.areas[id];
    held.recent[held.next_recent++ % held.recent.size()] = {id, &area};
    return area;
}

// The held area of a type's key.
HeldKeyArea& held_area(const TypeView& view, int key)
{
    dorvel::DirectoryAreas& areas = held_areas();
    const dorvel::KeyAreas& held = state().key_areas;
    const std::pair<int, int> id{view.type, key};
    for (const auto& recent : held.recent)
        if (recent.id == id && recent.area != nullptr)
            return *recent.area;
    return find_held_area(areas, id);
}

}  // namespace

// --- Runs of pairs ---------------------------------------------------------------------

void dorvel::PairRun::erase(iterator at)
{
    if (at - begin() < end() - at - 1) {
        std::move_backward(begin(), at, at + 1);
        ++head_;
        // A gap longer than the pairs after it goes, so that a run taking
        // pairs at one end and giving them up at the other stays small.
        if (head_ > 64 && head_ > 2 * size()) {
            pairs_.erase(pairs_.begin(), begin());
            head_ = 0;
        }
    } else {
        pairs_.erase(at);
    }
}

void dorvel::PairRun::insert(iterator at, KeyPair pair)
{
    const std::ptrdiff_t before = at - begin();
    if (head_ == 0 && before < end() - at) {
        // A gap at the start, so that pairs put in near the start shift the
        // few before them: pairs given to a run at its start keep coming
        // there while the deleted pairs grow at the end of the live ones.
        const std::size_t gap = size() / 2 + 16;
        pairs_.insert(pairs_.begin(), gap, KeyPair{});
        head_ = gap;
        at = begin() + before;
    }
    if (head_ > 0 && before < end() - at) {
        const iterator first = begin();
        std::move(first, at, first - 1);
        --head_;
        *(at - 1) = pair;
    } else {
        pairs_.insert(at, pair);
    }
}

namespace {

// The first element whose key is greater than value among elements in key
// order, looked for from a guess of where it lies and widened from there:
// on a long range that reads a line or two rather than one per halving.
template <class Iterator, class Key>
Iterator upper_bound_from(Iterator first, Iterator last, std::ptrdiff_t guess, std::int32_t value, Key key)
{
    const auto greater = [&key](std::int32_t v, const auto& element) { return v < key(element); };
    const std::ptrdiff_t n = last - first;
    if (n <= 16)
        return std::upper_bound(first, last, value, greater);
    guess = std::clamp(guess, std::ptrdiff_t{0}, n - 1);
    std::ptrdiff_t below = -1;  // the last element known to have a key <= value
    std::ptrdiff_t above = n;   // the first element known to have a key > value
    if (key(first[guess]) <= value) {
        below = guess;
        for (std::ptrdiff_t step = 1; below + step < n; step *= 2) {
            if (key(first[below + step]) > value) {
                above = below + step;
                break;
            }
            below += step;
        }
    } else {
        above = guess;
        for (std::ptrdiff_t step = 1; above - step >= 0; step *= 2) {
            if (key(first[above - step]) <= value) {
                below = above - step;
                break;
            }
            above -= step;
        }
    }
    return std::upper_bound(first + below + 1, first + above, value, greater);
}

// Where value would lie among n keys spread evenly from low to high.
std::ptrdiff_t even_guess(std::int64_t low, std::int64_t high, std::int64_t n, std::int32_t value)
{
    if (high <= low || n < 2)
        return 0;
    return static_cast<std::ptrdiff_t>(std::clamp((value - low) * (n - 1) / (high - low), std::int64_t{0}, n - 1));
}

}  // namespace

// Past this many descents the order is no longer followed: the area is
// not in order, and searches probe as BINSEA does.
constexpr std::size_t kMostDescents = 64;

int PairRuns::run_of(int position) const
{
    const auto holds = [this, position](int r) {
        const auto at = static_cast<std::size_t>(r);
        return at + 1 < before_.size() && before_[at] < position && position <= before_[at + 1];
    };
    if (holds(recent_run_[0]))
        return recent_run_[0];
    if (holds(recent_run_[1])) {
        std::swap(recent_run_[0], recent_run_[1]);
        return recent_run_[0];
    }
    // The last run with fewer pairs before it than position; runs are never empty.
    const auto after = std::upper_bound(before_.begin(), before_.end() - 1, position - 1);
    const int r = static_cast<int>(after - before_.begin()) - 1;
    recent_run_[1] = recent_run_[0];
    recent_run_[0] = r;
    return r;
}

void PairRuns::changed(int first, int last)
{
    first_changed_ = std::min(first_changed_, first);
    last_changed_ = std::max(last_changed_, last);
}

void PairRuns::clear_changed()
{
    first_changed_ = INT32_MAX;
    last_changed_ = 0;
}

void PairRuns::copy_out(int from, int to, std::int32_t* words) const
{
    if (from > to)
        return;
    auto r = static_cast<std::size_t>(run_of(from));
    auto i = static_cast<std::size_t>(from - 1 - before_[r]);
    for (int p = from; p <= to; ++r, i = 0) {
        const auto& run = runs_[r];
        const std::size_t n = std::min(run.size() - i, static_cast<std::size_t>(to - p + 1));
        for (std::size_t k = i; k < i + n; ++k) {
            *words++ = run[k].key;
            *words++ = run[k].pointer;
        }
        p += static_cast<int>(n);
    }
}

KeyPair& PairRuns::pair_at(int position)
{
    const int r = run_of(position);
    return runs_[static_cast<std::size_t>(r)][static_cast<std::size_t>(position - 1 - before_[static_cast<std::size_t>(r)])];
}

const KeyPair& PairRuns::at(int position) const
{
    const int r = run_of(position);
    return runs_[static_cast<std::size_t>(r)][static_cast<std::size_t>(position - 1 - before_[static_cast<std::size_t>(r)])];
}

void PairRuns::refresh_first_key(std::size_t run)
{
    if (run < runs_.size() && !runs_[run].empty())
        first_keys_[run] = runs_[run].front().key;
}

void PairRuns::forget_descents(int position)
{
    const auto at = std::lower_bound(descents_.begin(), descents_.end(), position);
    if (at != descents_.end() && *at == position)
        descents_.erase(at);
}

void PairRuns::check_descent(int position)
{
    if (!descents_known_ || position < 1 || position >= size_)
        return;
    // The pair and the next: in the same run, or the next run's first.
    const auto r = static_cast<std::size_t>(run_of(position));
    const auto i = static_cast<std::size_t>(position - 1 - before_[r]);
    const std::int32_t next = i + 1 < runs_[r].size() ? runs_[r][i + 1].key : first_keys_[r + 1];
    if (runs_[r][i].key <= next)
        return;
    const auto at = std::lower_bound(descents_.begin(), descents_.end(), position);
    if (at == descents_.end() || *at != position)
        descents_.insert(at, position);
    if (descents_.size() > kMostDescents) {
        descents_known_ = false;
        descents_.clear();
    }
}

void PairRuns::shift_descents(int first, int last, int by)
{
    for (auto at = std::lower_bound(descents_.begin(), descents_.end(), first); at != descents_.end() && *at <= last; ++at)
        *at += by;
}

bool PairRuns::sorted(int from, int to) const
{
    if (!descents_known_)
        return false;
    const auto at = std::lower_bound(descents_.begin(), descents_.end(), from);
    return at == descents_.end() || *at >= to;
}

void PairRuns::set_key(int position, std::int32_t key)
{
    changed(position, position);
    forget_descents(position - 1);
    forget_descents(position);
    pair_at(position).key = key;
    refresh_first_key(static_cast<std::size_t>(run_of(position)));
    check_descent(position - 1);
    check_descent(position);
}

void PairRuns::set_pointer(int position, std::int32_t pointer)
{
    changed(position, position);
    pair_at(position).pointer = pointer;
}

void PairRuns::append(KeyPair pair)
{
    // The last pair before this one: a descent there is the only one the
    // pair can make, and it lies at the end of the last run.
    const std::int32_t last_key = size_ > 0 ? runs_.back().back().key : 0;
    if (runs_.empty() || runs_.back().size() >= kLongestRun) {
        runs_.emplace_back();
        runs_.back().reserve(kLongestRun);
        first_keys_.push_back(pair.key);
        if (before_.empty())
            before_.push_back(0);
        before_.push_back(before_.back());
    }
    runs_.back().push_back(pair);
    ++before_.back();
    ++size_;
    if (size_ >= 2 && descents_known_ && last_key > pair.key) {
        descents_.push_back(size_ - 1);  // past every descent before it
        if (descents_.size() > kMostDescents) {
            descents_known_ = false;
            descents_.clear();
        }
    }
}

void PairRuns::add(KeyPair pair)
{
    append(pair);
    changed(size_, size_);
}

void PairRuns::move(int from, int to)
{
    if (from == to)
        return;
    changed(std::min(from, to), std::max(from, to));
    // The adjacencies the move breaks are forgotten, those between the
    // pairs that shift go with them, and the ones it makes are checked.
    if (from < to) {
        for (int p : {from - 1, from, to})
            forget_descents(p);
        shift_descents(from + 1, to - 1, -1);
    } else {
        for (int p : {to - 1, from - 1, from})
            forget_descents(p);
        shift_descents(to, from - 2, 1);
    }
    // The pair leaves its run; the starts of the runs between its old and
    // its new place move by one, those beyond both stay.
    const auto source = static_cast<std::size_t>(run_of(from));
    auto& leaving = runs_[source];
    const auto at = leaving.begin() + (from - 1 - before_[source]);
    const KeyPair pair = *at;
    // A run's first key changes only where its first pair does: a run is
    // looked at no further than the move needs.
    const bool source_front = at == leaving.begin();
    leaving.erase(at);
    std::size_t target = source;
    if (from < to) {
        // Runs after the source start one earlier; the target is the last
        // of them that starts at or before to (before_ still counts the
        // pair there, so that is a start of at most to).
        const auto runs_end = before_.end() - 1;
        const auto after = std::upper_bound(before_.begin() + static_cast<std::ptrdiff_t>(source) + 1, runs_end, to);
        target = static_cast<std::size_t>(after - before_.begin()) - 1;
        for (std::size_t r = source + 1; r <= target; ++r)
            --before_[r];
    } else {
        const auto after = std::upper_bound(before_.begin(), before_.begin() + static_cast<std::ptrdiff_t>(source) + 1,
                                            to - 1);
        target = static_cast<std::size_t>(after - before_.begin()) - 1;
        for (std::size_t r = target + 1; r <= source; ++r)
            ++before_[r];
    }
    auto& run = runs_[target];
    const int target_index = to - 1 - before_[target];
    run.insert(run.begin() + target_index, pair);
    if (source_front)
        refresh_first_key(source);
    if (target_index == 0)
        refresh_first_key(target);
    if (runs_[source].empty()) {
        // A run is never empty: finding a position's run relies on it.
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(source));
        first_keys_.erase(first_keys_.begin() + static_cast<std::ptrdiff_t>(source));
        before_.erase(before_.begin() + static_cast<std::ptrdiff_t>(source) + 1);
        if (source < target)
            --target;
    }
    if (auto& grown = runs_[target]; grown.size() > 2 * kLongestRun) {
        // In two at the pair put in, unless that leaves a short run: the
        // next pairs moved to the same place (as each deletion moves its
        // pair to the end of the live ones) then go to the start of a run.
        const auto at = static_cast<std::size_t>(target_index);
        const std::size_t lower = at >= kLongestRun / 4 && grown.size() - at >= kLongestRun / 4 ? at : kLongestRun;
        dorvel::PairRun upper(grown.begin() + static_cast<std::ptrdiff_t>(lower), grown.end());
        grown.resize(lower);
        first_keys_.insert(first_keys_.begin() + static_cast<std::ptrdiff_t>(target) + 1, upper.front().key);
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(target) + 1, std::move(upper));
        before_.insert(before_.begin() + static_cast<std::ptrdiff_t>(target) + 1,
                       before_[target] + static_cast<int>(lower));
    }
    if (from < to) {
        for (int p : {from - 1, to - 1, to})
            check_descent(p);
    } else {
        for (int p : {to - 1, to, from})
            check_descent(p);
    }
}

void PairRuns::search(int from, int to, std::int32_t value, bool& found, int& position) const
{
    if (sorted(from, to)) {
        // Keys handed out in turn mostly go after every other: the last
        // pair is the answer when its key is at most the value.
        if (const std::int32_t last_key = at(to).key; last_key <= value) {
            found = last_key == value;
            position = to;
            return;
        }
        // In order: the last pair of at most the value, found among the
        // runs' first keys and then within one run.
        const auto r_from = static_cast<std::size_t>(run_of(from));
        const auto r_to = static_cast<std::size_t>(run_of(to));
        // Keys are mostly spread evenly (numbers handed out in turn): each
        // search starts where the value would lie were they.
        const auto keys = first_keys_.begin();
        const auto key_first = keys + static_cast<std::ptrdiff_t>(r_from) + 1;
        const auto key_last = keys + static_cast<std::ptrdiff_t>(r_to) + 1;
        const auto beyond = key_last - key_first <= 16 ? std::upper_bound(key_first, key_last, value)
                                                       : upper_bound_from(key_first, key_last,
                                                                          even_guess(*key_first, *std::prev(key_last),
                                                                                     key_last - key_first, value),
                                                                          value, [](std::int32_t k) { return k; });
        const auto r = static_cast<std::size_t>(beyond - keys) - 1;
        const auto& run = runs_[r];
        const int start = before_[r];  // positions start + 1 .. start + run size
        const auto first = run.begin() + (std::max(from, start + 1) - start - 1);
        const auto last = run.begin() + (std::min(to, start + static_cast<int>(run.size())) - start);
        // Within the run, between its first key and the next run's.
        const std::int64_t high = r + 1 < first_keys_.size() ? first_keys_[r + 1] : run.back().key;
        const std::ptrdiff_t guess = even_guess(first_keys_[r], high, static_cast<std::int64_t>(run.size()), value) -
                                     (first - run.begin());
        recent_run_[1] = recent_run_[0];
        recent_run_[0] = static_cast<int>(r);
        const auto after = upper_bound_from(first, last, guess, value, [](const KeyPair& pair) { return pair.key; });
        if (after == first) {
            found = false;  // r is r_from: even the first pair's key is larger
            position = from - 1;
            return;
        }
        position = start + static_cast<int>(after - run.begin());
        found = std::prev(after)->key == value;
        return;
    }
    // The probes of BINSEA, position by position, so that the answer is the
    // same on any pairs, sorted or not. The runs [run_lo, run_hi) cover the
    // range still open, so each probe's run is looked for among them alone.
    int lo = from;
    int hi = to + 1;
    auto run_lo = static_cast<std::size_t>(run_of(lo));
    auto run_hi = static_cast<std::size_t>(run_of(to)) + 1;
    const auto key_at = [this](int p, std::size_t r) {
        return runs_[r][static_cast<std::size_t>(p - 1 - before_[r])].key;
    };
    while (lo < hi - 1) {
        const int mid = lo + (hi - lo) / 2;
        const auto first = before_.begin() + static_cast<std::ptrdiff_t>(run_lo);
        const auto after = std::upper_bound(first, before_.begin() + static_cast<std::ptrdiff_t>(run_hi), mid - 1);
        const auto r = static_cast<std::size_t>(after - before_.begin()) - 1;
        if (value < key_at(mid, r)) {
            hi = mid;
            run_hi = r + 1;
        } else {
            lo = mid;
            run_lo = r;
        }
    }
    const std::int32_t at = key_at(lo, run_lo);
    found = at == value;
    position = at <= value ? lo : lo - 1;
}

// --- Held key areas --------------------------------------------------------------------

PairRuns& dorvel::key_pairs(const TypeView& view, int key)
{
    HeldKeyArea& held = held_area(view, key);
    // Pairs made since (NEWDAT counts them in created first) come from the words.
    if (held.pairs.size() < view.created)
        load_pairs(view, key, held.pairs.size() + 1, view.created, held.pairs);
    return held.pairs;
}

PairRuns& dorvel::ordered_pairs(std::string_view routine, const TypeView& view, int key)
{
    // A search for a key probes a few pairs only, and on pairs out of order
    // it can miss an instance that is there or find another with the same
    // key; a walk in key order would give the instances in another order.
    // A page of another area written over the pairs mostly leaves them so.
    PairRuns& pairs = key_pairs(view, key);
    if (!pairs.descends_within(1, view.live()))
        return pairs;
    FILMSG(kBadInstanceList);
    zantip::MSGINT(view.type);
    fatal(routine, kBadInstanceList);
}

bool dorvel::key_pairs_held(int unit, int record, int type, int key)
{
    for (const auto& areas : state().key_areas.directories) {
        if (areas->unit != unit || areas->record != record)
            continue;
        const auto it = areas->areas.find({type, key});
        return it != areas->areas.end() && (it->second.pairs.size() > 0 || it->second.changed);
    }
    return false;
}

void dorvel::key_pairs_changed(const TypeView& view, int key)
{
    HeldKeyArea& held = held_area(view, key);
    held.changed = true;
    held.last_search.reset();
    count_change();
}

void dorvel::search_pairs(const TypeView& view, int key, int from, int to, std::int32_t value, bool& found, int& position)
{
    found = false;
    if (to < from) {
        position = from - 1;
        return;
    }
    HeldKeyArea& held = held_area(view, key);
    if (held.pairs.size() < view.created)
        load_pairs(view, key, held.pairs.size() + 1, view.created, held.pairs);
    PairRuns& pairs = held.pairs;
    if (const auto& last = held.last_search; last && last->from == from && last->to == to && last->value == value) {
        found = last->found;
        position = last->position;
        return;
    }
    if (from < 1 || to > pairs.size()) {
        // Beyond the area: BINSEA on the words stops the run with its status.
        int first = 0, last = 0, top = 0, created = 0, deleted = 0;
        GTRNGE(view.entry, key, first, last, top, created, deleted);
        BINSEA(first, last, top, 2, from, to, value, found, position);
        return;
    }
    pairs.search(from, to, value, found, position);
    held.last_search = HeldKeyArea::Search{from, to, value, found, position};
}

std::int32_t dorvel::put_next_pair(const TypeView& view, int key, int position, std::int32_t pointer)
{
    PairRuns& pairs = key_pairs(view, key);
    if (position < 1 || position > pairs.size()) {
        // Beyond the held pairs: set as words, whose checks stop the run.
        area_set(view, key, 2 * position - 1, 1);
        area_set(view, key, 2 * position, pointer);
        return 1;
    }
    std::int32_t value = 1;
    if (position >= 2) {
        const std::int32_t before = pairs.at(position - 1).key;
        value = before == INT32_MAX ? INT32_MAX : before + 1;
    }
    pairs.set_key(position, value);
    pairs.set_pointer(position, pointer);
    key_pairs_changed(view, key);
    return value;
}

std::int32_t dorvel::put_new_pair(const TypeView& view, int key, int position, std::int32_t pointer)
{
    HeldKeyArea& held = held_area(view, key);
    PairRuns& pairs = held.pairs;
    if (position != view.created || pairs.size() != view.created - 1)
        return put_next_pair(view, key, position, pointer);
    // The pair made last, held with every one before it: the new pair is
    // put after them instead of being read from the words and then set.
    std::int32_t value = 1;
    if (position >= 2) {
        const std::int32_t before = pairs.at(position - 1).key;
        value = before == INT32_MAX ? INT32_MAX : before + 1;
    }
    pairs.add({value, pointer});
    held.changed = true;
    held.last_search.reset();
    count_change();
    return value;
}

void dorvel::move_pairs(const TypeView& view, int key, int from, int to)
{
    PairRuns& pairs = key_pairs(view, key);
    if (from < 1 || to < 1 || from > pairs.size() || to > pairs.size()) {
        // Beyond the area: MOVENT on the words stops the run with its status.
        int first = 0, last = 0, top = 0, created = 0, deleted = 0;
        GTRNGE(view.entry, key, first, last, top, created, deleted);
        MOVENT(first, last, top, 2, from, to);
        return;
    }
    pairs.move(from, to);
    key_pairs_changed(view, key);
}

dorvel::GapIndex& dorvel::gap_index(const TypeView& view) { return held_areas().gaps[view.type]; }

dorvel::GapIndex* dorvel::find_gap_index(const TypeView& view)
{
    auto& gaps = held_areas().gaps;
    const auto it = gaps.find(view.type);
    return it == gaps.end() ? nullptr : &it->second;
}

void dorvel::forget_key_areas(int unit, int record)
{
    KeyAreas& held = state().key_areas;
    std::erase_if(held.directories,
                  [&](const auto& d) { return d->unit == unit && (record == -1 || d->record == record); });
    held.active = nullptr;
    held.forget_recent();
    forget_tree_tail();
    forget_directory_changes();
}

void dorvel::flush_key_areas(std::string_view routine)
{
    // Writing held pairs down changes nothing of the directory's data: each
    // change of a pair was counted when it was made.
    const std::uint64_t counted = state().changes.count;
    const std::uint64_t counted_beside_marks = state().changes.beside_marks;
    DirectoryAreas& held = held_areas();
    for (auto& [id, area] : held.areas) {
        if (!area.changed)
            continue;
        int ierr = 0;
        const TypeView view = type_view(routine, id.first, ierr);
        write_pairs(view, id.second, area.pairs);
        area.changed = false;
    }
    state().changes.count = counted;
    state().changes.beside_marks = counted_beside_marks;
}
