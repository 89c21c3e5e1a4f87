// Data-types in the current directory and their data-instances.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <array>
#include <climits>
#include <span>

#include "foundation/messages/zantip.h"
#include "store/state.h"

using dorvel::KeyPair;
using dorvel::PairRuns;
using dorvel::state;
using dorvel::TypeView;
using dorvel::word;

namespace {

int current_directory() { return state().current; }

std::int32_t& entry_word(int entry, int offset) { return word(current_directory(), entry + offset); }

void mark_directory_changed() { dorvel::buffer_info(current_directory()).mark_changed(); }

[[noreturn]] void type_failure(std::string_view routine, int code, int type)
{
    dorvel::FILMSG(code);
    zantip::MSGINT(type);
    dorvel::fatal(routine, code);
}

[[noreturn]] void pointer_failure(std::string_view routine, int code, int type, int pointer)
{
    dorvel::FILMSG(code);
    zantip::MSGINT(type);
    zantip::MSGIN4(pointer);
    dorvel::fatal(routine, code);
}

// Checks that an instance's header lets it be used: positive, and the
// instance within its record. A damaged header would walk off the area.
void check_live_header(std::string_view routine, const TypeView& view, int pointer, std::int32_t header)
{
    if (header < 0)
        pointer_failure(routine, dorvel::kDeletedInstance, view.type, pointer);
    const int offset = (pointer - 1) % dorvel::kWordsPerRecord;
    if (header < view.header + 1 || header > dorvel::kWordsPerRecord - offset)
        pointer_failure(routine, dorvel::kBadPointer, view.type, pointer);
}

// Words of a type's data area for a routine that makes, moves and frees no
// record of the area while it holds them: each record's look-up (area_index,
// with every check of its) is kept while the record's buffer still holds
// it, so the words of the type's first instance and of the last few cost
// one look-up for each record they lie in. The view's top must be the
// entry's.
class AreaWords {
public:
    explicit AreaWords(const TypeView& view) : view_(view) {}

    std::int32_t get(int position) { return dorvel::indexed_word(index(position)); }
    void set(int position, std::int32_t value)
    {
        const int at = index(position);
        dorvel::indexed_word(at) = value;
        dorvel::mark_changed_words(at, 1);
    }

    // The pool index of a word of the area. Inline: NEWDAT reaches a dozen
    // words through it, nearly all in a record it has looked up already.
    int index(int position)
    {
        if (position >= 1 && position <= view_.top) {
            const int area_record = (position - 1) / dorvel::kWordsPerRecord;
            for (const Seen& seen : seen_) {
                if (seen.area_record != area_record)
                    continue;
                const dorvel::Buffer& b = dorvel::buffer_info(seen.buffer);
                if (b.record == seen.record && b.unit == seen.unit)
                    return seen.base + (position - 1) % dorvel::kWordsPerRecord + 1;
            }
        }
        return look_up(position);
    }

private:
    struct Seen {
        int area_record = -1;  // the record's place in the area, from 0; -1: none
        int buffer = 0;
        int base = 0;  // the buffer's first pool index, less one
        int record = 0;
        int unit = 0;
    };

    [[gnu::noinline]] int look_up(int position)
    {
        const int found = dorvel::area_index(view_, 0, position);
        Seen& seen = seen_[next_++ % seen_.size()];
        seen.area_record = (position - 1) / dorvel::kWordsPerRecord;
        seen.buffer = (found - 1) / dorvel::kWordsPerRecord + 1;
        seen.base = dorvel::base_of(seen.buffer);
        const dorvel::Buffer& b = dorvel::buffer_info(seen.buffer);
        seen.record = b.record;
        seen.unit = b.unit;
        return found;
    }

    const TypeView& view_;
    std::array<Seen, 2> seen_{};  // the type's first record and its last
    std::size_t next_ = 0;
};

// While a type's new instance is made, the top it had before: see
// State::raised. Cleared however the making ends.
class RaisingTop {
public:
    RaisingTop(int entry, int top) { dorvel::state().raised = {dorvel::state().current, entry, top}; }
    ~RaisingTop() { dorvel::state().raised = {}; }
    RaisingTop(const RaisingTop&) = delete;
    RaisingTop& operator=(const RaisingTop&) = delete;
};

// Writes words of the data area from position first: `words`, then `zeros`
// zero words, all in one record (an instance never crosses a record): one
// look-up, one block, one changed mark. Returns the pool index of the first
// zero word, or 0 when the words cross a record and were set one by one.
int put_words(AreaWords& area, const TypeView& view, int first, std::span<const std::int32_t> words, int zeros)
{
    const int given = static_cast<int>(words.size());
    const int n = given + zeros;
    if (n <= 0)
        return 0;
    const int last = first + n - 1;
    if ((first - 1) / dorvel::kWordsPerRecord != (last - 1) / dorvel::kWordsPerRecord) {
        for (int w = first; w <= last; ++w)
            area.set(w, w - first < given ? words[static_cast<std::size_t>(w - first)] : 0);
        return 0;
    }
    if (last > view.top)
        dorvel::area_index(view, 0, last);  // stops as a word past the area's top does
    const int index = area.index(first);
    std::copy(words.begin(), words.end(), &dorvel::indexed_word(index));
    std::fill_n(&dorvel::indexed_word(index + given), zeros, 0);
    dorvel::mark_changed_words(index, n);
    return index + given;
}

void clear_words(const TypeView& view, int first, int n)
{
    AreaWords area(view);
    put_words(area, view, first, {}, n);
}

int records_for(int words) { return words <= 0 ? 0 : (words - 1) / dorvel::kWordsPerRecord + 1; }

// Key 1's pairs of deleted instances hold their sizes; the first of at
// least size words is reused. Returns its pair position, or 0.
int reusable_pair(const TypeView& view, int size)
{
    bool found = false;
    int position = 0;
    dorvel::search_pairs(view, 1, view.live() + 1, view.created, size - 1, found, position);
    return position + 1 <= view.created ? position + 1 : 0;
}

void move_pair(const TypeView& view, int key, int from, int to) { dorvel::move_pairs(view, key, from, to); }

// Takes a gap of at least size words from a keyless type's size chain,
// walking it: the first gap on it whose header is large enough.
int take_gap_by_walk(const TypeView& view, int size)
{
    int link = 4;  // word 3 of the first instance heads the chain
    int gap = dorvel::area_get(view, 0, link);
    int guard = view.deleted + 1;
    while (gap != -1) {
        if (gap < 6 || gap > view.top || --guard < 0)
            type_failure("NEWDAT", dorvel::kBadGap, view.type);
        const std::int32_t header = dorvel::area_get(view, 0, gap);
        if (header >= 0)
            type_failure("NEWDAT", dorvel::kBadGap, view.type);
        if (-header >= size) {
            const std::int32_t larger = dorvel::area_get(view, 0, gap + 2);
            const std::int32_t same = dorvel::area_get(view, 0, gap + 3);
            if (same != -1) {
                dorvel::area_set(view, 0, same + 2, larger);
                dorvel::area_set(view, 0, link, same);
            } else {
                dorvel::area_set(view, 0, link, larger);
            }
            dorvel::area_set(view, 0, gap, -header);
            return gap;
        }
        link = gap + 2;
        gap = dorvel::area_get(view, 0, link);
    }
    return 0;
}

// Puts a keyless type's new gap into the size chain, walking it.
void chain_gap_by_walk(const TypeView& view, int pointer, int size)
{
    dorvel::area_set(view, 0, pointer + 1, size);
    int link = 4;
    int gap = dorvel::area_get(view, 0, link);
    int guard = view.deleted + 1;
    while (gap != -1) {
        if (gap < 6 || gap > view.top || --guard < 0)
            type_failure("DELDAT", dorvel::kBadGap, view.type);
        if (dorvel::area_get(view, 0, gap) >= 0)
            type_failure("DELDAT", dorvel::kBadGap, view.type);
        // The chain is ordered by the size each gap was chained with (word 1);
        // a header may have grown since, when a later instance skipped the
        // rest of its record.
        const std::int32_t gap_size = dorvel::area_get(view, 0, gap + 1);
        if (gap_size == size) {
            dorvel::area_set(view, 0, pointer + 3, dorvel::area_get(view, 0, gap + 3));
            dorvel::area_set(view, 0, gap + 3, pointer);
            return;
        }
        if (gap_size > size)
            break;
        link = gap + 2;
        gap = dorvel::area_get(view, 0, link);
    }
    dorvel::area_set(view, 0, pointer + 2, gap);
    dorvel::area_set(view, 0, pointer + 3, -1);
    dorvel::area_set(view, 0, link, pointer);
}

using dorvel::GapIndex;

bool index_is_for(const GapIndex& g, int created, int deleted, int top)
{
    return g.usable && g.created == created && g.deleted == deleted && g.top == top;
}

// Indexes the chain as it stands, for a type with these counts. A chain
// that is damaged, or not in order of size, leaves the index unusable: the
// walks then meet it as they always did.
void index_chain(GapIndex& g, const TypeView& view, int created, int deleted, int top)
{
    g = GapIndex{};
    int gap = dorvel::area_get(view, 0, 4);
    int guard = deleted + 1;
    std::int32_t previous = 0;
    while (gap != -1) {
        if (gap < 6 || gap > top || --guard < 0)
            return;
        const std::int32_t header = dorvel::area_get(view, 0, gap);
        const std::int32_t size = dorvel::area_get(view, 0, gap + 1);
        if (header >= 0 || size <= previous)
            return;
        g.heads.emplace(size, gap);
        if (-header > size)
            g.grown.insert(size);
        previous = size;
        gap = dorvel::area_get(view, 0, gap + 2);
    }
    g.usable = true;
    g.created = created;
    g.deleted = deleted;
    g.top = top;
}

// The word that links a chained size's gap: the gap before it on the chain,
// or word 4 of the area.
int link_to(const GapIndex& g, std::map<std::int32_t, int>::const_iterator at)
{
    return at == g.heads.begin() ? 4 : std::prev(at)->second + 2;
}

// Takes a gap of at least size words from a keyless type's size chain: the
// first gap on the chain whose header is large enough, found through the
// index (a gap whose header grew can fit below its chained size).
int take_gap_from_chain(const TypeView& view, int size)
{
    GapIndex& g = dorvel::gap_index(view);
    if (!index_is_for(g, view.created, view.deleted, view.top))
        index_chain(g, view, view.created, view.deleted, view.top);
    if (!g.usable)
        return take_gap_by_walk(view, size);
    auto chosen = g.heads.lower_bound(size);
    for (std::int32_t grown : g.grown) {
        if (grown >= size)
            break;
        const auto at = g.heads.find(grown);
        if (at != g.heads.end() && -dorvel::area_get(view, 0, at->second) >= size) {
            chosen = at;
            break;
        }
    }
    if (chosen == g.heads.end())
        return 0;
    const std::int32_t chained = chosen->first;
    const int gap = chosen->second;
    const int link = link_to(g, chosen);
    const std::int32_t header = dorvel::area_get(view, 0, gap);
    if (dorvel::area_get(view, 0, link) != gap || header >= 0 || -header < size ||
        dorvel::area_get(view, 0, gap + 1) != chained) {
        g.usable = false;  // the words changed under it
        return take_gap_by_walk(view, size);
    }
    const std::int32_t larger = dorvel::area_get(view, 0, gap + 2);
    const std::int32_t same = dorvel::area_get(view, 0, gap + 3);
    g.grown.erase(chained);
    if (same != -1) {
        dorvel::area_set(view, 0, same + 2, larger);
        dorvel::area_set(view, 0, link, same);
        chosen->second = same;
        if (-dorvel::area_get(view, 0, same) > chained)
            g.grown.insert(chained);
    } else {
        dorvel::area_set(view, 0, link, larger);
        g.heads.erase(chosen);
    }
    dorvel::area_set(view, 0, gap, -header);
    g.deleted = view.deleted - 1;  // NEWDAT counts the gap taken
    return gap;
}

// Puts a keyless type's new gap into the size chain (DELDAT has counted it
// already): after the gaps of smaller sizes, or under the one of its size.
void chain_gap(const TypeView& view, int pointer, int size)
{
    GapIndex& g = dorvel::gap_index(view);
    if (!index_is_for(g, view.created, view.deleted - 1, view.top))
        index_chain(g, view, view.created, view.deleted - 1, view.top);
    if (!g.usable)
        return chain_gap_by_walk(view, pointer, size);
    const auto same = g.heads.find(size);
    const auto next = same != g.heads.end() ? same : g.heads.upper_bound(size);
    const int gap = next == g.heads.end() ? -1 : next->second;
    const int link = link_to(g, next);
    if (dorvel::area_get(view, 0, link) != gap ||
        (gap != -1 && (dorvel::area_get(view, 0, gap) >= 0 || dorvel::area_get(view, 0, gap + 1) != next->first))) {
        g.usable = false;
        return chain_gap_by_walk(view, pointer, size);
    }
    dorvel::area_set(view, 0, pointer + 1, size);
    if (same != g.heads.end()) {
        dorvel::area_set(view, 0, pointer + 3, dorvel::area_get(view, 0, gap + 3));
        dorvel::area_set(view, 0, gap + 3, pointer);
    } else {
        dorvel::area_set(view, 0, pointer + 2, gap);
        dorvel::area_set(view, 0, pointer + 3, -1);
        dorvel::area_set(view, 0, link, pointer);
        g.heads.emplace_hint(next, size, pointer);
    }
    g.deleted = view.deleted;
}

// The position of an instance's pair among the live pairs of a key: the
// last of equal keys, then backward until the pointer matches; 0 if none.
int live_pair_of(const TypeView& view, int key, int pointer, std::int32_t value)
{
    bool found = false;
    int position = 0;
    dorvel::search_pairs(view, key, 1, view.live(), value, found, position);
    for (; found && position >= 1; --position) {
        const KeyPair pair = dorvel::key_pair(view, key, position);
        if (pair.key != value)
            return 0;
        if (pair.pointer == pointer)
            return position;
    }
    return 0;
}

}  // namespace

// --- Views of a type entry -----------------------------------------------------------

namespace {

// The words of one instance, reached through the record of its header.
// Once the header has passed check_live_header the instance lies within
// that record, so one look-up serves all its words; a word past the area's
// top is looked up on its own, which stops the run as the area demands.
class InstanceWords {
public:
    InstanceWords(std::string_view routine, const TypeView& view, int pointer)
        : view_(view), pointer_(pointer), index_(dorvel::area_index(view, 0, pointer))
    {
        header_ = dorvel::indexed_word(index_);
        check_live_header(routine, view, pointer, header_);
    }
    std::int32_t header() const { return header_; }
    int index() const { return index_; }  // pool index of the header word
    std::int32_t at(int offset) const
    {
        return pointer_ + offset <= view_.top ? dorvel::indexed_word(index_ + offset)
                                              : dorvel::area_get(view_, 0, pointer_ + offset);
    }

private:
    const TypeView& view_;
    int pointer_;
    int index_;
    std::int32_t header_ = 0;
};

// Pointer 1 names the type's first instance, whose five words hold the
// type's lists, not an instance's words: a walk starts from it, but no
// routine reads it as an instance. Pointers 2 to 5 lie inside it.
bool first_instance_words(int pointer) { return pointer >= 1 && pointer < 6; }

InstanceWords checked_words(std::string_view routine, const TypeView& view, int pointer)
{
    if (pointer < 1 || pointer > view.top || first_instance_words(pointer))
        pointer_failure(routine, dorvel::kBadPointer, view.type, pointer);
    InstanceWords words(routine, view, pointer);
    if (view.own && words.at(view.key_offset() - 1) != pointer)
        pointer_failure(routine, dorvel::kBadPointer, view.type, pointer);
    return words;
}

}  // namespace

std::int32_t dorvel::check_instance(std::string_view routine, const TypeView& view, int pointer)
{
    return checked_words(routine, view, pointer).header();
}

int dorvel::instance_word(std::string_view routine, const TypeView& view, int pointer, int offset)
{
    const InstanceWords words = checked_words(routine, view, pointer);
    return pointer + offset <= view.top ? words.index() + offset : area_index(view, 0, pointer + offset);
}

void dorvel::check_pair(std::string_view routine, const TypeView& view, int key, KeyPair pair)
{
    if (pair.pointer == kNoPointer)
        return;
    // Pointer 1 is the type's first instance, whose five words precede every other.
    if (pair.pointer < 6 || pair.pointer > view.top)
        type_failure(routine, kBadInstanceList, view.type);
    const int index = area_index(view, 0, pair.pointer);
    const std::int32_t header = indexed_word(index);
    const int offset = (pair.pointer - 1) % kWordsPerRecord;
    // Once the header passes, the instance's header words lie in the record.
    if (header < view.header + 1 || header > kWordsPerRecord - offset ||
        (view.own && indexed_word(index + view.key_offset() - 1) != pair.pointer) ||
        indexed_word(index + view.key_offset() + key - 1) != pair.key)
        type_failure(routine, kBadInstanceList, view.type);
}

namespace {

// A view of the type whose entry starts at a word of the current directory.
TypeView view_of_entry(int type, int entry)
{
    TypeView view;
    view.type = type;
    // The entry's words read before the view is written: a write through
    // the view could be a write of the pool for all the compiler knows.
    const std::int32_t* words = &entry_word(entry, 0);
    const int attribute = words[dorvel::kEntryAttribute];
    const int created = words[dorvel::kEntryCreated];
    const int deleted = words[dorvel::kEntryDeleted];
    const int top = words[dorvel::kEntryTop];
    view.entry = entry;
    view.attribute = attribute;
    view.length = (attribute & dorvel::kHasLength) != 0;
    view.own = (attribute & dorvel::kHasOwnPointer) != 0;
    view.links = (attribute & dorvel::kHasLinks) != 0;
    view.keys = (attribute >> dorvel::kKeyShift) & dorvel::kMaxKeys;
    view.header = 2 * (view.links ? 1 : 0) + (view.length ? 1 : 0) + (view.own ? 1 : 0) + view.keys;
    view.created = created;
    view.deleted = deleted;
    view.top = top;
    return view;
}

// type_view through FNDTYP: kept out of line, so that the common path
// saves no registers.
[[gnu::noinline]] TypeView type_view_found(std::string_view routine, int type, int& ierr)
{
    bool found = false;
    int entry = -1;
    dorvel::FNDTYP(type, found, entry, ierr);
    if (ierr != 0) {
        TypeView view;
        view.type = type;
        return view;
    }
    if (!found)
        type_failure(routine, dorvel::kNoSuchType, type);
    return view_of_entry(type, entry);
}

// The entry of the type found last at its place in the current directory's
// table, as FNDTYP tries it first, when the type is still there; else -1.
[[gnu::always_inline]] inline int recent_entry(int type)
{
    using namespace dorvel;
    const State& s = state();
    if (!s.started || s.current <= 0)
        return -1;
    const int cached = s.type_index[static_cast<std::size_t>(type) & (kRecentTypes - 1)];
    if (cached < 0 || cached >= word(s.current, kTypeCount) ||
        word(s.current, kEntryWords * cached + kTableStart + kEntryType) != type)
        return -1;
    return kEntryWords * cached + kTableStart;
}

}  // namespace

TypeView dorvel::type_view(std::string_view routine, int type, int& ierr)
{
    // Anything but the type found last goes through FNDTYP.
    if (const int entry = recent_entry(type); entry >= 0) {
        ierr = 0;
        return view_of_entry(type, entry);
    }
    return type_view_found(routine, type, ierr);
}

void dorvel::refresh(TypeView& view)
{
    const std::int32_t* words = &entry_word(view.entry, 0);
    const int created = words[kEntryCreated];
    const int deleted = words[kEntryDeleted];
    const int top = words[kEntryTop];
    view.created = created;
    view.deleted = deleted;
    view.top = top;
}

void dorvel::store_counts(const TypeView& view)
{
    entry_word(view.entry, kEntryCreated) = view.created;
    entry_word(view.entry, kEntryDeleted) = view.deleted;
    entry_word(view.entry, kEntryTop) = view.top;
    static_assert(kEntryCreated < kEntryDeleted && kEntryDeleted < kEntryTop);
    dorvel::buffer_info(current_directory()).mark_changed(view.entry + kEntryCreated - 1, kEntryTop - kEntryCreated + 1);
}

std::int32_t dorvel::area_get(const TypeView& view, int key, int position)
{
    if (key > 0 && position >= 1 && position <= 2 * view.created) {
        const KeyPair& pair = key_pairs(view, key).at((position + 1) / 2);
        return position % 2 == 1 ? pair.key : pair.pointer;
    }
    return indexed_word(dorvel::area_index(view, key, position));
}

void dorvel::prefetch_data_word(const TypeView& view, int position)
{
    const State& s = state();
    if (s.current < 0 || view.entry < 0 || position < 1 || position > view.top)
        return;
    // The data area's list follows the key areas' lists, as GTRNGE finds it.
    const int directory = s.current;
    const int list_start = word(directory, view.entry + kEntryListStart);
    const int list_last = word(directory, view.entry + kEntryWords) - 1;
    const int keyed = std::max((list_last - list_start) - (view.top - 1) / kWordsPerRecord, 0);
    const int list = list_start + keyed + (position - 1) / kWordsPerRecord;
    if (list < std::max(word(directory, kListFirst), 1) || list > std::min(word(directory, kListLast), kWordsPerRecord))
        return;
    const int record = word(directory, list);
    const int buffer = record >= 2 ? resident(buffer_info(directory).unit, record) : 0;
    if (buffer != 0)
        __builtin_prefetch(&s.pool[static_cast<std::size_t>(base_of(buffer) + (position - 1) % kWordsPerRecord)]);
}

void dorvel::area_set(const TypeView& view, int key, int position, std::int32_t value)
{
    if (key > 0 && position >= 1 && position <= 2 * view.created) {
        PairRuns& pairs = key_pairs(view, key);
        if (position % 2 == 1)
            pairs.set_key((position + 1) / 2, value);
        else
            pairs.set_pointer(position / 2, value);
        key_pairs_changed(view, key);
        return;
    }
    const int index = dorvel::area_index(view, key, position);
    indexed_word(index) = value;
    mark_changed_words(index, 1);
}

// --- Declaring and finding types ---------------------------------------------------------

void dorvel::FNDTYP(int type, bool& found, int& entry, int& ierr)
{
    require_started();
    found = false;
    entry = -1;
    ierr = 0;
    State& s = state();
    if (s.current < 0) {
        report(kNoCurrentDirectory);
        ierr = kNoCurrentDirectory;
        return;
    }
    const int types = word(s.current, kTypeCount);
    const auto type_at = [&](int j) { return word(s.current, kEntryWords * j + kTableStart + 1); };
    if (types <= 0) {
        entry = kListStartWord;
        return;
    }
    int& recent = s.type_index[static_cast<std::size_t>(type) & (kRecentTypes - 1)];
    const int cached = std::clamp(recent, 0, types - 1);
    if (type_at(cached) == type) {
        found = true;
        entry = kEntryWords * cached + kTableStart;
        return;
    }
    if (type < type_at(0)) {
        entry = kListStartWord;
        return;
    }
    int lo = 0;
    int hi = types;  // type_at(lo) <= type < type_at(hi)
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (type_at(mid) <= type)
            lo = mid;
        else
            hi = mid;
    }
    found = type_at(lo) == type;
    entry = kEntryWords * lo + kTableStart;
    recent = lo;
}

void dorvel::GETATT(int entry, int& length, int& own_pointer, int& links, int& tree_node, int& keys)
{
    require_started();
    const int attribute = entry_word(entry, kEntryAttribute);
    length = attribute & kHasLength ? 1 : 0;
    own_pointer = attribute & kHasOwnPointer ? 1 : 0;
    links = attribute & kHasLinks ? 1 : 0;
    tree_node = attribute & kIsTreeNode ? 1 : 0;
    keys = (attribute >> kKeyShift) & kMaxKeys;
}

void dorvel::NEWTYP(int type, int mode, int length, int own_pointer, int links, int tree_node, int keys, int split,
                    int& ierr)
{
    require_started();
    bool found = false;
    int entry = -1;
    FNDTYP(type, found, entry, ierr);
    if (ierr != 0)
        return;
    if (!found && mode == 0)
        type_failure("NEWTYP", kNoSuchType, type);
    if (found && mode == 1)
        type_failure("NEWTYP", kTypeExists, type);
    if (split != 0) {
        fail("NEWTYP", kSplitNotImplemented);
    }
    if (keys < 0 || keys > kMaxKeys) {
        FILMSG(kBadKeyCount);
        zantip::MSGINT(type);
        zantip::MSGINT(keys);
        fatal("NEWTYP", kBadKeyCount);
    }
    const int attribute = (length != 0 ? kHasLength : 0) | (own_pointer != 0 ? kHasOwnPointer : 0) |
                          (links != 0 ? kHasLinks : 0) | (tree_node != 0 ? kIsTreeNode : 0) | (keys << kKeyShift);
    const int directory = current_directory();
    if (!found) {
        const int last = word(directory, kListLast);
        if (last + kEntryWords > kWordsPerRecord) {
            report(kDirectoryOverflow);
            ++state().directory_overflows;
            ierr = kDirectoryOverflow;
            return;
        }
        // The new entry goes in after the one found: the list area and the
        // table words from there on move up by one entry.
        const int at = entry + kEntryWords;
        auto words = words_of(directory);
        std::copy_backward(words.begin() + (at - 1), words.begin() + last, words.begin() + last + kEntryWords);
        const int types = word(directory, kTypeCount) + 1;
        word(directory, at + kEntryListStart) = word(directory, at + kEntryWords);
        word(directory, at + kEntryType) = type;
        word(directory, at + kEntryAttribute) = attribute;
        word(directory, at + kEntryCreated) = 0;
        word(directory, at + kEntryDeleted) = 0;
        word(directory, at + kEntryTop) = 0;
        word(directory, kListFirst) += kEntryWords;
        word(directory, kListLast) += kEntryWords;
        word(directory, kTypeCount) = types;
        for (int w = kListStartWord; w <= kEntryWords * types + kTableStart; w += kEntryWords)
            word(directory, w) += kEntryWords;
        mark_directory_changed();
        entry = at;
        state().type_index[static_cast<std::size_t>(type) & (kRecentTypes - 1)] = (at - kTableStart) / kEntryWords;
    }
    if (entry_word(entry, kEntryAttribute) != attribute)
        type_failure("NEWTYP", kUnexpectedAttribute, type);
}

void dorvel::INQTYP(int type, int& missing, int& length, int& own_pointer, int& links, int& tree_node, int& keys,
                    int& ierr)
{
    require_started();
    missing = 1;
    length = own_pointer = links = tree_node = keys = 0;
    bool found = false;
    int entry = -1;
    FNDTYP(type, found, entry, ierr);
    if (ierr != 0 || !found)
        return;
    missing = 0;
    GETATT(entry, length, own_pointer, links, tree_node, keys);
}

void dorvel::ANTDAT(int type, int& count)
{
    require_started();
    count = 0;
    bool found = false;
    int entry = -1;
    int ierr = 0;
    FNDTYP(type, found, entry, ierr);
    if (found)
        count = entry_word(entry, kEntryCreated) - entry_word(entry, kEntryDeleted);
}

std::int64_t dorvel::walk_limit(int type)
{
    require_started();
    bool found = false;
    int entry = -1;
    int ierr = 0;
    FNDTYP(type, found, entry, ierr);
    if (!found)
        return 0;
    // The counts are words of the file: a damaged live count is held to
    // what the type's records can hold, an instance taking one word at
    // least (its header), so that a walk round a loop ends whatever the
    // counts say.
    const std::int64_t live = std::int64_t{entry_word(entry, kEntryCreated)} - entry_word(entry, kEntryDeleted);
    const std::int64_t records = std::max(entry_word(entry, kEntryWords) - entry_word(entry, kEntryListStart), 0);
    return std::clamp<std::int64_t>(live, 0, records * kWordsPerRecord);
}

dorvel::WalkGuard::WalkGuard(int type, std::string_view routine)
    : type_(type), routine_(routine), most_(walk_limit(type))
{
}

void dorvel::WalkGuard::loops() const { type_failure(routine_, kBadInstanceList, type_); }

int dorvel::IPNONE() { return kNoPointer; }

// --- Instances ----------------------------------------------------------------------

int dorvel::NEWDAT(int type, int n, int& ierr) { return new_instance(type, n, ierr).pointer; }

dorvel::NewInstance dorvel::new_instance(int type, int n, int& ierr)
{
    require_started();
    NewInstance made;
    TypeView view = type_view("NEWDAT", type, ierr);
    if (ierr != 0)
        return made;
    const int size = instance_size(view, n);
    if (n < 1 || n > kWordsPerRecord || size > kWordsPerRecord) {
        FILMSG(kBadInstanceSize);
        zantip::MSGINT(type);
        zantip::MSGINT(n);
        fatal("NEWDAT", kBadInstanceSize);
    }

    // Words of the area through one look-up for each record they lie in:
    // the area's first record and the one the new instance goes into.
    AreaWords area(view);
    // Until the instance's words are written, a record read from the file
    // is judged by the top it was written under.
    const RaisingTop raising(view.entry, view.top);
    int pointer = 0;
    if (view.deleted > 0 && view.header > 0) {
        if (view.keys == 0) {
            pointer = take_gap_from_chain(view, size);
        } else {
            const int pair = reusable_pair(view, size);
            if (pair != 0) {
                pointer = pair_pointer(view, 1, pair);
                if (pointer < 6 || pointer > view.top)
                    type_failure("NEWDAT", kBadGap, type);
                const std::int32_t header = area_get(view, 0, pointer);
                if (header >= 0)
                    type_failure("NEWDAT", kBadGap, type);
                area_set(view, 0, pointer, -header);
                for (int k = 1; k <= view.keys; ++k)
                    move_pair(view, k, pair, view.live() + 1);
            }
        }
        if (pointer != 0) {
            --view.deleted;
            store_counts(view);
        }
    }

    if (pointer == 0) {
        // The gap index of a keyless type, if it is in step: kept so.
        GapIndex* gaps = nullptr;
        if (view.keys == 0 && view.header > 0) {
            GapIndex* g = find_gap_index(view);
            if (g != nullptr && index_is_for(*g, view.created, view.deleted, view.top))
                gaps = g;
        }
        // At the top of the area, in the record where it fits whole.
        const bool first_instance = view.top == 0 && view.header > 0;
        int top = first_instance ? 5 : view.top;
        if (top / kWordsPerRecord != (top + size - 1) / kWordsPerRecord)
            top = (top / kWordsPerRecord + 1) * kWordsPerRecord;
        if (first_instance && top + 1 != 6) {
            FILMSG(kBadInstanceSize);
            zantip::MSGINT(type);
            zantip::MSGINT(n);
            fatal("NEWDAT", kBadInstanceSize);
        }
        pointer = top + 1;
        const int new_top = pointer + size - 1;
        const int data_now = records_for(view.top);
        const int data_needed = records_for(new_top);
        int key_now = 0;
        int key_needed = 0;
        if (view.keys > 0) {
            key_now = records_for(2 * view.created);
            key_needed = records_for(2 * (view.created + 1));
        }
        // Mostly the instance fits in the records the type has: INSREC
        // would add none.
        if (data_needed != data_now || key_needed != key_now) {
            INSREC(view.entry, data_now, data_needed, key_now, key_needed, view.keys, ierr);
            if (ierr != 0) {
                report(kCreateInstanceFailed);
                return made;
            }
        }
        if (first_instance) {
            view.top = 5;
            store_counts(view);
            const std::int32_t first_words[] = {5, 1, 1, -1, 1};
            for (int w = 0; w < 5; ++w)
                area.set(1 + w, first_words[w]);
        }
        view.top = new_top;
        ++view.created;
        store_counts(view);
        if (view.header > 0) {
            const int previous = area.get(5);
            const std::int32_t previous_header = area.get(previous);
            const int distance = pointer - previous;
            area.set(previous, previous_header < 0 ? -distance : distance);
            area.set(5, pointer);
            area.set(pointer, size);
            if (gaps != nullptr) {
                // The chain is as it was; a gap on it may have grown.
                if (previous_header < 0) {
                    const std::int32_t chained = area.get(previous + 1);
                    const auto at = gaps->heads.find(chained);
                    if (at != gaps->heads.end() && at->second == previous && distance > chained)
                        gaps->grown.insert(chained);
                }
                gaps->created = view.created;
                gaps->top = view.top;
            }
        }
        // The new pair goes to the end of the live ones: where it is made,
        // unless deleted instances' pairs lie there.
        if (view.live() != view.created)
            for (int k = 1; k <= view.keys; ++k)
                move_pair(view, k, view.created, view.live());
    }

    mark_directory_changed();
    // The words of other instances and of the keys first; then the new
    // instance's own header and data words, which lie in one record, in one
    // block.
    std::array<std::int32_t, 4 + kMaxKeys> header;  // the first `words` are set
    int words = 0;
    if (view.header > 0) {
        if (area.get(pointer) < 0)
            type_failure("NEWDAT", kBadGap, type);
        if (view.links) {
            const int tail = area.get(2);
            if (area.get(tail + 2) != 1)
                type_failure("NEWDAT", kBadInstanceList, type);
            area.set(tail + 2, pointer);
            area.set(2, pointer);
            header[static_cast<std::size_t>(words++)] = tail;
            header[static_cast<std::size_t>(words++)] = 1;
        }
        if (view.length)
            header[static_cast<std::size_t>(words++)] = n;
        if (view.own)
            header[static_cast<std::size_t>(words++)] = pointer;
        const int live = view.live();
        for (int k = 1; k <= view.keys; ++k)
            header[static_cast<std::size_t>(words++)] = put_new_pair(view, k, live, pointer);
    }
    // The data words follow the header words: data_offset() is 1 + words,
    // or 0 for a type without header words.
    const int data = pointer + view.data_offset();
    made.index = put_words(area, view, data - words, std::span(header).first(static_cast<std::size_t>(words)), n);
    if (made.index == 0)
        made.index = area.index(data);
    made.pointer = pointer;
    made.length = view.length ? n : -1;
    for (int k = 0; k < std::min(view.keys, static_cast<int>(made.keys.size())); ++k)
        made.keys[static_cast<std::size_t>(k)] = header[static_cast<std::size_t>(words - view.keys + k)];
    const Buffer& b = buffer_info((made.index - 1) / kWordsPerRecord + 1);
    made.unit = b.unit;
    made.record = b.record;
    return made;
}

void dorvel::put_new_words(int type, const NewInstance& made, int word, std::span<const std::int32_t> values)
{
    int index = made.index;
    int length = made.length;
    const auto buffer = static_cast<std::size_t>((index - 1) / kWordsPerRecord);
    const State& s = state();
    if (index < 1 || buffer >= s.buffers.size() || s.buffers[buffer].record != made.record ||
        s.buffers[buffer].unit != made.unit)
        BUFDAT(type, made.pointer, index, length);  // its record was put out since
    PUINAR(index, word, length, values, static_cast<int>(values.size()));
}

void dorvel::DELDAT(int type, int pointer)
{
    require_started();
    forget_tree_tail();
    int ierr = 0;
    TypeView view = type_view("DELDAT", type, ierr);
    if (ierr != 0)
        return;  // no current directory: said, and nothing to delete
    if (view.header == 0)
        type_failure("DELDAT", kIllegalOperation, type);
    const int size = dorvel::check_instance("DELDAT", view, pointer);
    if (pointer < 6)
        pointer_failure("DELDAT", kBadPointer, type, pointer);
    area_set(view, 0, pointer, -size);
    if (view.links) {
        const int previous = area_get(view, 0, pointer + 1);
        const int next = area_get(view, 0, pointer + 2);
        if (previous < 1 || previous > view.top || next < 1 || next > view.top ||
            area_get(view, 0, next + 1) != pointer || area_get(view, 0, previous + 2) != pointer)
            type_failure("DELDAT", kBadInstanceList, type);
        area_set(view, 0, next + 1, previous);
        area_set(view, 0, previous + 2, next);
    }
    if (view.keys > 0) {
        bool found = false;
        int target = 0;
        search_pairs(view, 1, view.live() + 1, view.created, size - 1, found, target);
        for (int k = 1; k <= view.keys; ++k) {
            const std::int32_t value = area_get(view, 0, pointer + view.key_offset() + k - 1);
            const int position = live_pair_of(view, k, pointer, value);
            if (position == 0)
                type_failure("DELDAT", kBadSearchKey, type);
            move_pair(view, k, position, target);
            if (k == 1)
                area_set(view, 1, 2 * target - 1, size);
        }
    }
    clear_words(view, pointer + 1, size - 1);
    ++view.deleted;
    store_counts(view);
    if (view.keys == 0)
        chain_gap(view, pointer, size);
}

namespace {

// quick_instance_data, inline in BUFDAT.
[[gnu::always_inline]] inline bool quick_data(int type, int pointer, int& index, int& length)
{
    using namespace dorvel;
    const int entry = recent_entry(type);
    if (entry < 0)
        return false;
    const int directory = state().current;
    const int attribute = word(directory, entry + kEntryAttribute);
    const int top = word(directory, entry + kEntryTop);
    const bool links = (attribute & kHasLinks) != 0;
    const bool has_length = (attribute & kHasLength) != 0;
    const bool own = (attribute & kHasOwnPointer) != 0;
    const int key_offset = 1 + (links ? 2 : 0) + (has_length ? 1 : 0) + (own ? 1 : 0);
    const int header_words = key_offset - 1 + ((attribute >> kKeyShift) & kMaxKeys);
    // The header words lie at or below the top: none is reached past it.
    if (header_words == 0 || pointer < 1 || first_instance_words(pointer) || pointer > top - header_words)
        return false;
    const int at = area_index(entry, 0, pointer);
    const std::int32_t header = indexed_word(at);
    if (header < header_words + 1 || header > kWordsPerRecord - (pointer - 1) % kWordsPerRecord)
        return false;
    if (own && indexed_word(at + key_offset - 1) != pointer)
        return false;
    int n = -1;
    if (has_length) {
        n = indexed_word(at + 1 + (links ? 2 : 0));
        if (n < 0 || n > header - header_words - 1)
            return false;
    }
    index = at + key_offset + ((attribute >> kKeyShift) & kMaxKeys);
    length = n;
    return true;
}

// BUFDAT through a view of the type, with every check said as it fails.
[[gnu::noinline]] void checked_instance_data(int type, int pointer, int& index, int& length)
{
    dorvel::require_started();
    int ierr = 0;
    const TypeView view = dorvel::type_view("BUFDAT", type, ierr);
    if (ierr != 0) {
        // Said already; without an index to hand back the caller cannot go on.
        dorvel::fail("BUFDAT", dorvel::kNoCurrentDirectory);
    }
    dorvel::instance_data(view, pointer, index, length);
}

}  // namespace

bool dorvel::quick_instance_data(int type, int pointer, int& index, int& length)
{
    return quick_data(type, pointer, index, length);
}

void dorvel::BUFDAT(int type, int pointer, int& index, int& length)
{
    if (!quick_data(type, pointer, index, length))
        checked_instance_data(type, pointer, index, length);
}

void dorvel::instance_data(const TypeView& view, int pointer, int& index, int& length)
{
    if (pointer < 1 || pointer > view.top)
        pointer_failure("BUFDAT", kBadPointer, view.type, pointer);
    length = -1;
    if (view.header == 0) {
        index = dorvel::area_index(view, 0, pointer);
        return;
    }
    const InstanceWords words = checked_words("BUFDAT", view, pointer);
    if (view.length) {
        length = words.at(1 + (view.links ? 2 : 0));
        if (length < 0 || length > words.header() - view.header - 1)
            pointer_failure("BUFDAT", kBadPointer, view.type, pointer);
    }
    index = words.index() + view.data_offset();
}

int dorvel::GPTNXT(int type, int pointer)
{
    require_started();
    int ierr = 0;
    TypeView view = type_view("GPTNXT", type, ierr);
    if (ierr != 0)
        return kNoPointer;
    if (view.header == 0)
        type_failure("GPTNXT", kIllegalOperation, type);
    int position = 6;
    if (pointer != 1)
        position = pointer + dorvel::check_instance("GPTNXT", view, pointer);
    while (position <= view.top) {
        const std::int32_t header = area_get(view, 0, position);
        if (header < 0) {
            const int offset = (position - 1) % kWordsPerRecord;
            if (header < offset - kWordsPerRecord)  // past the record
                pointer_failure("GPTNXT", kBadPointer, type, position);
            position -= header;
            continue;
        }
        check_live_header("GPTNXT", view, position, header);
        if (view.own && area_get(view, 0, position + view.key_offset() - 1) != position)
            pointer_failure("GPTNXT", kBadPointer, type, position);
        return position;
    }
    // The walk ends at the type's top: an instance that reaches past it
    // (or a top word past the instances) hides instances from the walk.
    if (position != view.top + 1 && view.top != 0)
        type_failure("GPTNXT", kBadInstanceList, type);
    return kNoPointer;
}
