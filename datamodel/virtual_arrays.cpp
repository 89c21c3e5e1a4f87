// Virtual arrays: index-to-value arrays of any length kept in pages of the
// model file. The pages form a tree of fan-out E that grows upwards: a data
// page (span 1) holds E values, an index page of height h holds E child
// pointers, each covering E^h indices. The root always starts at index 1.
//
// Each open slot keeps its current page pinned in the buffer pool between
// calls, so a run of accesses within one data page costs no store lookups.

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using pg::ArraySlot;
using pg::Ptr;
namespace page = pg::layout::array_page;

enum class Walk { Get, Put };

ArraySlot& slot_of(int slot) { return pg::state().arrays[static_cast<std::size_t>(slot - 1)]; }

// A slot number outside the table or of a closed slot is a programming
// error of the caller.
ArraySlot& open_slot(int slot, std::string_view routine)
{
    if (slot < 1 || slot > pg::kArraySlots) {
        zantip::MSGPUT("ILLEGAL INDEX. OUTSIDE SCOPE");
        zantip::SYSERR(routine);
    }
    ArraySlot& s = slot_of(slot);
    if (!s.in_use) {
        zantip::MSGPUT("ILLEGAL INDEX. NOT USED");
        zantip::SYSERR(routine);
    }
    return s;
}

// Indices start at 1; a put below it would grow the root without end.
void require_index(int index, std::string_view routine)
{
    if (index < 1)
        pg::stop_illegal_value("INDEX", index, routine);
}

void unpin(ArraySlot& s)
{
    if (s.page.is_none())
        return;
    dorvel::RELBUF(s.index, s.length);
    s.page = Ptr::none();
}

// Makes `p` the slot's current page and pins it.
void pin(ArraySlot& s, Ptr p)
{
    unpin(s);
    dorvel::BUFDAT(s.page_type, p.value, s.index, s.length);
    dorvel::FIXBUF(s.index, s.length);
    s.page = p;
    dorvel::GEINVA(s.index, page::First, s.length, s.first);
    dorvel::GEINVA(s.index, page::Span, s.length, s.span);
}

// One past the last index the current page covers.
std::int64_t page_end(const ArraySlot& s)
{
    return static_cast<std::int64_t>(s.first) + static_cast<std::int64_t>(s.span) * s.entries;
}

bool covers(const ArraySlot& s, int index) { return index >= s.first && index < page_end(s); }

// A new page (first index, span), its entries set to `empty`, made current.
// Returns false with the store's status when the page cannot be made.
bool new_page(ArraySlot& s, std::int32_t first, std::int32_t span, std::int32_t empty, std::string_view routine, int& ierr)
{
    ierr = 0;
    const int pointer = dorvel::NEWDAT(s.page_type, s.entries + page::Entries, ierr);
    if (pointer == dorvel::kNoPointer || ierr != 0) {
        if (ierr == 0)
            ierr = dorvel::kCreateInstanceFailed;
        pg::PGERRX(ierr, routine);
        return false;
    }
    pin(s, Ptr(pointer));
    std::vector<std::int32_t> words(static_cast<std::size_t>(s.length), empty);
    words[page::Unused] = 0;
    words[page::First] = first;
    words[page::Span] = span;
    dorvel::PUINAR(s.index, 0, s.length, words, s.length);
    s.first = first;
    s.span = span;
    return true;
}

// Moves the slot's current page to the data page that covers `index`. A get
// walk finds nothing where no page exists; a put walk grows the root and
// makes the missing pages, their entries set to `empty`. Returns whether
// the data page is now current; on a store failure ierr holds its status.
bool PAGARR(ArraySlot& s, int index, Walk walk, std::int32_t empty, std::string_view routine, int& ierr)
{
    ierr = 0;
    pin(s, s.root);
    for (;;) {
        if (!covers(s, index)) {
            if (walk == Walk::Get)
                return false;
            // Grow upwards: a new root of the same first index whose entry
            // 0 is the old root. The old root stays the root until the new
            // one is complete, so a failure here loses nothing.
            const Ptr old_root = s.page;
            const std::int32_t first = s.first;
            const std::int32_t span = s.span * s.entries;
            if (!new_page(s, first, span, dorvel::kNoPointer, routine, ierr))
                return false;
            dorvel::PUINVA(s.index, page::Entries, s.length, old_root.value);
            s.root = s.page;
            continue;
        }
        if (s.span == 1)
            return true;
        const int j = static_cast<int>((static_cast<std::int64_t>(index) - s.first) / s.span);
        std::int32_t child = 0;
        dorvel::GEINVA(s.index, page::Entries + j, s.length, child);
        if (child != dorvel::kNoPointer) {
            // Each step down covers a page's part of its parent: a child
            // of any other span is damage, and a walk down through it
            // could come round to the same pages for ever.
            const std::int32_t span = s.span / s.entries;
            pin(s, Ptr(child));
            if (s.span != span) {
                unpin(s);
                dorvel::FILMSG(dorvel::kBadInstanceList);
                zantip::MSGINT(s.page_type);
                zantip::SYSERR(routine);
            }
            continue;
        }
        if (walk == Walk::Get)
            return false;
        // The parent stays pinned until the child's pointer is in it.
        const int parent_index = s.index;
        const int parent_length = s.length;
        dorvel::FIXBUF(parent_index, parent_length);
        const std::int32_t first = s.first + j * s.span;
        const std::int32_t span = s.span / s.entries;
        const bool made = new_page(s, first, span, span == 1 ? empty : dorvel::kNoPointer, routine, ierr);
        if (made)
            dorvel::PUINVA(parent_index, page::Entries + j, parent_length, s.page.value);
        dorvel::RELBUF(parent_index, parent_length);
        if (!made)
            return false;
    }
}

// Common path of the get routines: the value at `index`, or `empty`.
std::int32_t get(int slot, int index, std::int32_t empty, std::string_view routine)
{
    ArraySlot& s = open_slot(slot, routine);
    require_index(index, routine);
    if (s.root.is_none())
        return empty;
    if (s.page.is_none() || s.span != 1 || !covers(s, index)) {
        int ierr = 0;
        if (!PAGARR(s, index, Walk::Get, empty, routine, ierr))
            return empty;
    }
    std::int32_t value = 0;
    dorvel::GEINVA(s.index, page::Entries + (index - s.first), s.length, value);
    return value;
}

// Common path of the put routines.
void put(int slot, int index, std::int32_t value, std::int32_t empty, std::string_view routine, int& ierr)
{
    ierr = 0;
    ArraySlot& s = open_slot(slot, routine);
    require_index(index, routine);
    if (s.root.is_none()) {
        if (!new_page(s, 1, 1, empty, routine, ierr))
            return;
        s.root = s.page;
    }
    if (s.page.is_none() || s.span != 1 || !covers(s, index)) {
        if (!PAGARR(s, index, Walk::Put, empty, routine, ierr))
            return;
    }
    dorvel::PUINVA(s.index, page::Entries + (index - s.first), s.length, value);
}

// Every page below `p` (of span `span`), by height: the pages of height h
// go into by_height[h] in ascending first index.
void collect_pages(const ArraySlot& s, Ptr p, std::int32_t span, std::vector<std::vector<Ptr>>& by_height, int height)
{
    if (span == 1)
        return;
    int index = 0, length = 0;
    dorvel::BUFDAT(s.page_type, p.value, index, length);
    std::vector<std::int32_t> children(static_cast<std::size_t>(s.entries));
    dorvel::GEINAR(index, page::Entries, length, children, s.entries);
    for (std::int32_t child : children) {
        if (child == dorvel::kNoPointer)
            continue;
        by_height[static_cast<std::size_t>(height - 1)].push_back(Ptr(child));
        collect_pages(s, Ptr(child), span / s.entries, by_height, height - 1);
    }
}

}  // namespace

void pg::FIXARR(int page_type, Ptr root, int& slot, int& ierr)
{
    ierr = 0;
    auto& slots = state().arrays;
    const auto free = std::find_if(slots.begin(), slots.end(), [](const ArraySlot& s) { return !s.in_use; });
    if (free == slots.end()) {
        zantip::MSGPUT("MAX NUMBER OF VIRTUAL ARRAYS EXEEDED");
        zantip::SYSERR("FIXARR");
    }
    ArraySlot& s = *free;
    s = ArraySlot{};
    s.page_type = page_type == -1 ? number(DataType::VirtualArrayPage) : page_type;
    s.root = root;
    s.entries = page::DefaultEntries;
    if (!root.is_none()) {
        pin(s, root);
        // E comes from the root's length. A page of fewer than two entries,
        // or a root that does not start at index 1, is not one of ours.
        s.entries = s.length - page::Entries;
        if (s.entries < 2 || s.first != 1 || s.span < 1) {
            const int length = s.length;
            unpin(s);
            SPGMSG(-4);
            zantip::MSGINT(length);
            zantip::SYSERR("FIXARR");
        }
    }
    s.in_use = true;
    slot = static_cast<int>(free - slots.begin()) + 1;
}

void pg::RELARR(Ptr& root, int slot, int& ierr)
{
    ierr = 0;
    ArraySlot& s = open_slot(slot, "RELARR");
    unpin(s);
    root = s.root;
    s = ArraySlot{};
}

void pg::DELARR(int slot, int& ierr)
{
    ierr = 0;
    ArraySlot& s = open_slot(slot, "DELARR");
    s.in_use = false;
    if (s.root.is_none()) {
        s = ArraySlot{};
        return;
    }
    unpin(s);
    int index = 0, length = 0;
    std::int32_t span = 0;
    dorvel::BUFDAT(s.page_type, s.root.value, index, length);
    dorvel::GEINVA(index, page::Span, length, span);
    int height = 0;
    for (std::int32_t left = span; left > 1; left /= s.entries)
        ++height;
    // Pages go bottom-up: every data page first, in index order, then each
    // higher level, the root last.
    std::vector<std::vector<Ptr>> by_height(static_cast<std::size_t>(height));
    collect_pages(s, s.root, span, by_height, height);
    for (const std::vector<Ptr>& level : by_height) {
        for (Ptr p : level)
            dorvel::DELDAT(s.page_type, p.value);
    }
    dorvel::DELDAT(s.page_type, s.root.value);
    s = ArraySlot{};
}

void pg::GEIARR(int slot, int index, std::int32_t& value) { value = get(slot, index, 0, "GEIARR"); }

void pg::GEPARR(int slot, int index, Ptr& value) { value = Ptr(get(slot, index, dorvel::kNoPointer, "GEPARR")); }

void pg::PUIARR(int slot, int index, std::int32_t value, int& ierr) { put(slot, index, value, 0, "PUIARR", ierr); }

void pg::PUPARR(int slot, int index, Ptr value, int& ierr)
{
    put(slot, index, value.value, dorvel::kNoPointer, "PUPARR", ierr);
}
