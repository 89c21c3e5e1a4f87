// The segment store: picture buffers of 32-bit words holding retained
// segments as recorded picture code, with a directory per block, extension
// blocks, compaction and the free-space statistics.
//
// Block layout for a block of n words (positions from 1):
//   1 link (primary: next buffer of the chain; extension: its primary)
//   2 position of the tail block      3 n
//   4 smallest free space seen        5 garbage (words of deleted segments)
//   6 primary: minus the extension blocks allowed; extension: its number
//   7 next extension block            8 growth increment
//   9.. segment blocks (length, key word, body), then the tail block
//   ..n-5 directory nodes, growing down; n-4..n-2 directory header;
//   n-1 index of the header; n the marker 12345.
// The directory's entries are kept in an ordered map; its nodes (53 words
// each, 24 entries, after a 10-word anchor) are counted as a B-tree of that
// order would use them, so the words it takes come off the tail.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace {

using kiro::detail::Found;
using kiro::detail::PictureBlock;
using kiro::detail::State;
using kiro::detail::state;
using kiro::detail::Store;

constexpr std::uint32_t kMarker = 12345;
constexpr int kHeader = 8;
constexpr int kAnchor = 10;
constexpr int kNode = 53;
constexpr int kEntries = 24;
constexpr int kTrailer = 5;
constexpr int kFirst = 9;
constexpr int kLeastUsable = 10;
constexpr std::uint32_t kVisible = 1u << 30;
constexpr std::uint32_t kKeyBits = (1u << 30) - 1;

int directory_words(const PictureBlock& b) { return kAnchor + kNode * (b.nodes + b.free_nodes); }
int tail_position(PictureBlock& b) { return b.int_word(2); }
int tail_length(PictureBlock& b) { return b.int_word(tail_position(b)); }
void set_tail(PictureBlock& b, int position, int length)
{
    b.set_int(2, position);
    b.set_int(position, length);
}

// Nodes and levels a B-tree of order 24 needs for the entries.
void needed_nodes(std::size_t entries, int& nodes, int& height)
{
    int count = std::max(1, static_cast<int>((entries + kEntries - 1) / kEntries));
    nodes = count;
    height = 1;
    while (count > 1) {
        count = (count + kEntries - 1) / kEntries;
        nodes += count;
        ++height;
    }
}

// Takes the directory's new nodes from the free list, else from the tail.
void directory_insert(PictureBlock& b, std::uint32_t key, int position)
{
    b.directory[key] = position;
    int nodes = 0;
    needed_nodes(b.directory.size(), nodes, b.height);
    while (b.nodes < nodes) {
        ++b.nodes;
        if (b.free_nodes > 0) {
            --b.free_nodes;
            continue;
        }
        const int n = b.size();
        set_tail(b, tail_position(b), tail_length(b) - kNode);
        b.set_int(4, b.int_word(4) - kNode);
        b.set_int(n - 2, -directory_words(b));
    }
}

void directory_erase(PictureBlock& b, std::uint32_t key)
{
    b.directory.erase(key);
    int nodes = 0;
    needed_nodes(b.directory.size(), nodes, b.height);
    while (b.nodes > nodes) {
        --b.nodes;
        ++b.free_nodes;
    }
    b.set_int(b.size() - 3, b.free_nodes);
}

// The words a new directory leaves for the reserve test of a block.
int reserve(const PictureBlock& b) { return b.free_nodes > b.height ? 0 : kNode * (b.height + 1 - b.free_nodes); }

// A new block of n words, built empty; 0 when memory is refused.
int new_block(int n, int link, int sixth, int increment)
{
    Store& st = state().store;
    const auto words = static_cast<std::size_t>(n);
    if (st.word_limit != 0 && st.words_held + words > st.word_limit)
        return 0;
    PictureBlock b;
    try {
        b.words.assign(words, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int t = n - (kAnchor + kNode + kTrailer) - kHeader;
    b.set_int(1, link);
    b.set_int(3, n);
    b.set_int(4, t);
    b.set_int(5, 0);
    b.set_int(6, sixth);
    b.set_int(7, 0);
    b.set_int(8, increment);
    set_tail(b, kFirst, t);
    b.set_int(n - 4, -kAnchor);  // the anchor node
    b.set_int(n - 3, 0);         // free list
    b.set_int(n - 2, -directory_words(b));
    b.set_int(n - 1, n - 4);
    b.word(n) = kMarker;
    const int handle = st.next_handle++;
    st.blocks.emplace(handle, std::move(b));
    st.words_held += words;
    return handle;
}

int primary_of(int handle)
{
    PictureBlock* b = kiro::detail::picture_block(handle);
    if (b == nullptr)
        return 0;
    return b->int_word(6) > 0 ? b->int_word(1) : handle;
}

// The primary block and its extension blocks, in order.
std::vector<int> blocks_of(int primary)
{
    std::vector<int> out;
    for (int h = primary; h != 0;) {
        PictureBlock* b = kiro::detail::picture_block(h);
        if (b == nullptr)
            break;
        out.push_back(h);
        h = b->int_word(7);
    }
    return out;
}

// Appends an extension block of at least n words to the buffer; 0 when the
// buffer may not grow or memory is refused.
int BUFEXT(int primary, int n)
{
    PictureBlock* p = kiro::detail::picture_block(primary);
    const std::vector<int> chain = blocks_of(primary);
    const int count = static_cast<int>(chain.size()) - 1;
    if (p == nullptr || -p->int_word(6) <= count)
        return 0;
    PictureBlock* last = kiro::detail::picture_block(chain.back());
    const int increment = last->int_word(8);
    const int handle = new_block(std::max(n, increment), primary, count + 1, increment);
    if (handle == 0)
        return 0;
    kiro::detail::picture_block(chain.back())->set_int(7, handle);
    return handle;
}

// The block of the current buffer with the most usable space; compacts a
// block whose garbage outweighs its tail.
int BUFBST(int& usable)
{
    const Store& st = state().store;
    int best = 0;
    usable = -1;
    for (int h : blocks_of(primary_of(st.current))) {
        PictureBlock& b = *kiro::detail::picture_block(h);
        if (tail_length(b) < b.int_word(5))
            kiro::detail::BUFCMP(h);
        const int space = tail_length(b) - reserve(b);
        if (space > usable) {
            usable = space;
            best = h;
        }
    }
    return best;
}

void check_marker(PictureBlock& b)
{
    if (b.word(b.size()) != kMarker)
        kiro::SIGERR(194, b.size());
}

// Frees a stored segment's block: its words become garbage.
void free_segment(int handle, int position)
{
    PictureBlock& b = *kiro::detail::picture_block(handle);
    const std::uint32_t key = b.word(position + 1) & kKeyBits;
    b.set_int(5, b.int_word(5) + b.int_word(position));
    b.word(position + 1) = 0;
    check_marker(b);
    directory_erase(b, key);
}

void clear_recorder_parameters()
{
    kiro::DriverBlock& block = state().block;
    block.params.fill(0);
}

int begin_segment(std::uint32_t number)
{
    State& s = state();
    Store& st = s.store;
    const std::uint32_t key = kiro::detail::segment_key(s.slot, number);
    if (kiro::detail::SEGLOC(key).block != 0) {
        kiro::SIGERR(102, static_cast<int>(number));
        kiro::detail::BUFSTO(kiro::detail::kStoreDelete, static_cast<int>(number));
    }
    int usable = 0;
    int chosen = BUFBST(usable);
    if (usable < kLeastUsable) {
        chosen = BUFEXT(primary_of(st.current), 0);
        if (chosen == 0) {
            // The picture goes on without this segment being kept.
            kiro::SIGERR(12, static_cast<int>(number));
            st.open_block = 0;
            st.open_position = 0;
            clear_recorder_parameters();
            return -1;
        }
    }
    st.current = chosen;
    PictureBlock& b = *kiro::detail::picture_block(chosen);
    const int position = tail_position(b);
    b.word(position + 1) = key | kVisible;
    directory_insert(b, key, position);
    st.open_block = chosen;
    st.open_position = position;
    st.open_tail = tail_length(b);
    kiro::DriverBlock& block = s.block;
    block.params.fill(0);
    block.set_param(2, st.open_tail);
    block.set_param(3, 2);
    block.set_param(4, 2);
    block.set_param(5, chosen);
    block.set_param(6, position);
    return 0;
}

void end_segment(int length)
{
    Store& st = state().store;
    if (st.open_position == 0)
        return;
    PictureBlock& b = *kiro::detail::picture_block(st.open_block);
    // A length the recorder cannot have written is taken as the words it can.
    const int used = std::clamp(length, 2, st.open_tail);
    const int position = st.open_position;
    b.set_int(position, used);
    set_tail(b, position + used, st.open_tail - used);
    b.set_int(4, std::min(b.int_word(4), st.open_tail - used));
    st.open_block = 0;
    st.open_position = 0;
    State& s = state();
    s.engine.recording = false;
    s.engine.recording_live = false;
}

// Moves the open segment into a new extension block large enough for what it
// has recorded and as much again.
int grow_segment()
{
    State& s = state();
    Store& st = s.store;
    if (st.open_position == 0)
        return -1;
    const kiro::DriverBlock saved = s.block;
    s.block.params.fill(0);
    kiro::SNDCTL(1, 'E');
    const int used = std::clamp(s.block.param(1), 2, st.open_tail);
    const int wanted = kHeader + kAnchor + kNode * 3 + kTrailer + 2 * used + kiro::kWords;
    const int handle = BUFEXT(primary_of(st.open_block), wanted);
    s.block = saved;
    if (handle == 0)
        return -1;
    PictureBlock& old = *kiro::detail::picture_block(st.open_block);
    const std::uint32_t key = old.word(st.open_position + 1) & kKeyBits;
    const std::uint32_t key_word = old.word(st.open_position + 1);
    old.word(st.open_position + 1) = 0;
    old.set_int(st.open_position, st.open_tail);  // the old block's tail is whole again
    directory_erase(old, key);
    PictureBlock& b = *kiro::detail::picture_block(handle);
    const int position = tail_position(b);
    directory_insert(b, key, position);
    st.open_tail = tail_length(b);
    // The copy covers the tail's length word, as recording does.
    std::copy_n(old.words.begin() + (st.open_position - 1), used, b.words.begin() + (position - 1));
    b.word(position + 1) = key_word;
    st.current = handle;
    st.open_block = handle;
    st.open_position = position;
    s.block.params.fill(0);
    s.block.set_param(2, st.open_tail);
    s.block.set_param(3, used);
    s.block.set_param(4, 2);
    s.block.set_param(5, handle);
    s.block.set_param(6, position);
    kiro::SNDCTL(6, 'B');
    s.block.words = saved.words;
    s.block.word_count = saved.word_count;
    return 0;
}

}  // namespace

kiro::detail::PictureBlock* kiro::detail::picture_block(int handle)
{
    Store& st = state().store;
    const auto found = st.blocks.find(handle);
    return found == st.blocks.end() ? nullptr : &found->second;
}

std::uint32_t kiro::detail::segment_key(int slot, std::uint32_t number)
{
    return (static_cast<std::uint32_t>(slot - 1) << 28) | (number & kMaxValue);
}

kiro::detail::Found kiro::detail::SEGLOC(std::uint32_t key)
{
    for (auto& [handle, b] : state().store.blocks) {
        const auto found = b.directory.find(key);
        if (found != b.directory.end())
            return {handle, found->second};
    }
    return {};
}

kiro::detail::Found kiro::detail::SEGFND(std::uint32_t number)
{
    const Found found = SEGLOC(segment_key(state().slot, number));
    if (found.block == 0)
        SIGERR(92, static_cast<int>(number));
    return found;
}

void kiro::detail::SEGANN(const Found& segment, int mode)
{
    DriverBlock& block = state().block;
    block.params.fill(0);
    block.set_param(1, mode);
    block.set_param(5, segment.block);
    block.set_param(6, segment.position);
    SNDCTL(6, 'D');
}

int kiro::detail::BUFSTO(int operation, int argument)
{
    State& s = state();
    Store& st = s.store;
    switch (operation) {
    case kStoreEnd:
        end_segment(argument);
        return 0;
    case kStoreDelete: {
        const Found found = SEGFND(static_cast<std::uint32_t>(argument));
        if (found.block == 0)
            return -1;
        const EngineSeam saved = s.engine;
        SEGANN(found, 0);
        INSVAL(9, static_cast<std::uint32_t>(argument));
        s.engine.recording = saved.recording;
        s.engine.recording_live = saved.recording_live;
        if (found.block == st.open_block && found.position == st.open_position) {
            // The open segment: its words are still the tail's, so nothing
            // becomes garbage; the rest of it is no longer stored.
            PictureBlock& b = *picture_block(found.block);
            const std::uint32_t key = b.word(found.position + 1) & kKeyBits;
            b.word(found.position + 1) = 0;
            b.set_int(found.position, st.open_tail);
            directory_erase(b, key);
            st.open_block = 0;
            st.open_position = 0;
            st.stored = false;
            s.block.params.fill(0);
            SNDCTL(6, 'B');
            return 0;
        }
        free_segment(found.block, found.position);
        return 0;
    }
    case kStoreDeleteSlot: {
        const std::uint32_t low = segment_key(argument, 0);
        const std::uint32_t high = low + (1u << 28);
        for (auto& [handle, b] : st.blocks) {
            std::vector<int> positions;
            for (auto it = b.directory.lower_bound(low); it != b.directory.end() && it->first < high; ++it)
                positions.push_back(it->second);
            for (int position : positions)
                free_segment(handle, position);
        }
        return 0;
    }
    case kStoreGrow:
        return grow_segment();
    default:
        return begin_segment(static_cast<std::uint32_t>(argument));
    }
}

void kiro::detail::BUFCMP(int handle)
{
    State& s = state();
    PictureBlock* b = picture_block(handle);
    if (b == nullptr || b->int_word(5) == 0)
        return;
    const EngineSeam saved = s.engine;
    const int end = tail_position(*b);
    int shift = 0;
    for (int position = kFirst; position < end;) {
        const int length = b->int_word(position);
        const std::uint32_t key_word = b->word(position + 1);
        if (key_word == 0) {
            shift += length;
        } else if (shift > 0) {
            const int slot = static_cast<int>((key_word >> 28) & 3u) + 1;
            const int previous = s.slot;
            const bool open = s.slots[static_cast<std::size_t>(slot - 1)].type != 0;
            if (open) {
                make_current(slot);
                SEGANN({handle, position}, 1);
            }
            std::copy(b->words.begin() + (position - 1), b->words.begin() + (position - 1 + length),
                      b->words.begin() + (position - 1 - shift));
            b->directory[key_word & kKeyBits] = position - shift;
            if (open) {
                SEGANN({handle, position - shift}, 2);
                make_current(previous);
            }
        }
        position += length;
    }
    set_tail(*b, end - shift, b->int_word(end) + shift);
    b->set_int(5, 0);
    s.engine = saved;
}

void kiro::detail::release_store()
{
    State& s = state();
    const std::size_t limit = s.store.word_limit;
    s.store = Store{};
    s.store.word_limit = limit;
    s.buffer_chain = 0;
    s.buffer_present = false;
    s.store_kind = 0;
}

void kiro::detail::forget_window_segments(std::span<const int> windows)
{
    State& s = state();
    const std::uint32_t low = segment_key(s.slot, 0);
    const std::uint32_t high = low + (1u << 28);
    for (auto& [handle, b] : s.store.blocks) {
        std::vector<int> positions;
        for (auto it = b.directory.lower_bound(low); it != b.directory.end() && it->first < high; ++it) {
            // The engine keeps the device window in the segment's third word.
            if (b.int_word(it->second) < 3)
                continue;
            if (std::find(windows.begin(), windows.end(), b.int_word(it->second + 2)) != windows.end())
                positions.push_back(it->second);
        }
        for (int position : positions)
            free_segment(handle, position);
    }
}

void kiro::set_store_limit_for_tests(std::size_t words) { detail::state().store.word_limit = words; }

void kiro::ALOBUF(int n, int inc, int k, int& id)
{
    if (!kiro::detail::entry_check(kALOBUF, 3))
        return;
    set_argument(1);
    if (!ARGCHK(n, 500, std::numeric_limits<int>::max()))
        return;
    set_argument(3);
    if (!ARGCHK(k, 0, std::numeric_limits<int>::max()))
        return;
    if (k > 0) {
        set_argument(2);
        if (!ARGCHK(inc, 500, std::numeric_limits<int>::max()))
            return;
    }
    State& s = state();
    const int handle = new_block(n, s.buffer_chain, -k, inc);
    if (handle == 0) {
        SIGERR(194, n);
        return;
    }
    id = handle;
    s.buffer_chain = handle;
    s.store.current = handle;
    s.buffer_present = true;
    s.store_kind = 1;
}

void kiro::SELBUF(int id)
{
    if (!kiro::detail::entry_check(kSELBUF, 3))
        return;
    State& s = state();
    int previous = 0;
    int h = s.buffer_chain;
    while (h != 0 && h != id) {
        previous = h;
        h = detail::picture_block(h)->int_word(1);
    }
    if (h == 0) {
        set_argument(1);
        SIGERR(22, id);
        return;
    }
    if (previous != 0) {
        detail::PictureBlock& chosen = *detail::picture_block(id);
        detail::picture_block(previous)->set_int(1, chosen.int_word(1));
        chosen.set_int(1, s.buffer_chain);
        s.buffer_chain = id;
    }
    s.store.current = id;
    s.store_kind = 1;
}

void kiro::DATBUF(std::span<int> values, int m)
{
    if (!kiro::detail::entry_check(kDATBUF, 3))
        return;
    if (m < 1) {
        set_argument(2);
        SIGERR(112, m);
        return;
    }
    State& s = state();
    const int primary = primary_of(s.store.current);
    if (primary == 0) {
        SIGERR(32, 0);
        return;
    }
    const std::vector<int> chain = blocks_of(primary);
    for (int h : chain)
        detail::BUFCMP(h);
    detail::PictureBlock& b = *detail::picture_block(primary);
    const int free_words = tail_length(b);
    const int answers[4] = {free_words, b.int_word(4), b.int_word(3), static_cast<int>(chain.size()) - 1};
    const int n = std::min({m, 4, static_cast<int>(values.size())});
    for (int k = 0; k < n; ++k)
        values[static_cast<std::size_t>(k)] = answers[k];
    if (m >= 2)
        b.set_int(4, free_words);
}
