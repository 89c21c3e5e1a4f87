// Nodes of the current superelement: the node instances (10), the
// permutation tree that finds a node by NODEXT (11), the mass companions
// (12) and the rings of node-element links (13).

#include "datamodel/pg.h"
#include "datamodel/loads.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "platform/memory.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
namespace nd = pg::layout::node;
namespace link = pg::layout::node_link;
namespace perm = pg::layout::permutation;

constexpr int kNode = pg::number(DataType::Node);
constexpr int kTree = pg::number(DataType::NodePermutationTree);
constexpr int kLink = pg::number(DataType::NodeElementLink);
constexpr int kMass = pg::number(DataType::NodeMass);

// Pointer words by LIP code. Codes 120 .. 123 have words only under program
// switches 5 and 7, which no program of this system has.
constexpr std::array<pg::ItemWord, 12> kPointerItems = {{
    {pg::lip::FirstEntry, nd::FirstEntry, pg::kGet},
    {pg::lip::Boundary, nd::Boundary, pg::kGet | pg::kPut | pg::kSet},
    {pg::lip::Transformation, nd::Transformation, pg::kGet | pg::kPut | pg::kSet},
    {pg::lip::NodeSpare, nd::Spare, pg::kGet | pg::kPut | pg::kSet},
    {pg::lip::load_head(2), nd::LoadsKind2, pg::kGet | pg::kSet},
    {pg::lip::load_head(3), nd::LoadsKind3, pg::kGet | pg::kSet},
    {pg::lip::load_head(5), nd::LoadsKind5, pg::kGet | pg::kSet},
    {pg::lip::load_head(6), nd::LoadsKind6, pg::kGet | pg::kSet},
    {pg::lip::FirstInequality, nd::FirstInequality, pg::kGet | pg::kPut},
    {pg::lip::InitialCondition1, nd::InitialCondition1, pg::kGet | pg::kPut | pg::kSet},
    {pg::lip::InitialCondition2, nd::InitialCondition2, pg::kGet | pg::kPut | pg::kSet},
    {pg::lip::LinkedElement, -1, 0},  // the n-th link: handled apart
}};

std::int32_t node_word(Ptr node, int word) { return pg::View(DataType::Node, node).geti(word); }

void put_node_word(Ptr node, int word, std::int32_t value) { pg::View(DataType::Node, node).puti(word, value); }

// Data word i of a permutation entry (after its key).
std::int32_t entry_word(Ptr entry, int i)
{
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kTree, entry.value, index, first, length);
    std::int32_t value = 0;
    dorvel::GEINVA(index, first + i, length, value);
    return value;
}

void put_entry_word(Ptr entry, int i, std::int32_t value)
{
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kTree, entry.value, index, first, length);
    dorvel::PUINVA(index, first + i, length, value);
}

// The data words of a permutation entry, found once for all three.
void put_entry_words(Ptr entry, const std::array<std::int32_t, perm::DataWords>& values)
{
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kTree, entry.value, index, first, length);
    dorvel::PUINAR(index, first, length, values, perm::DataWords);
}

// A link record's words in their order.
std::array<std::int32_t, link::Size> link_words(Ptr next, Ptr previous, Ptr element)
{
    std::array<std::int32_t, link::Size> words{};
    words[link::Next] = next.value;
    words[link::Previous] = previous.value;
    words[link::Element] = element.value;
    return words;
}

std::int32_t link_word(Ptr link_instance, int word)
{
    return pg::View(DataType::NodeElementLink, link_instance).geti(word);
}

// The root instance of the permutation tree, or the stop.
std::int32_t permutation_root()
{
    Ptr root;
    pg::GNPTR(root);
    return root.value;
}

// A new permutation entry for `nodext`, in the tree with that root. -1020
// when the key is present (nothing is left behind); a store failure goes to
// the error exit.
int new_entry(const pg::Nodext& nodext, std::int32_t root, Ptr& entry)
{
    int ierr = 0;
    int handle = dorvel::kNoPointer;
    dorvel::AVLNEW(kTree, nodext, 3, perm::DataWords, handle, ierr);
    if (ierr != 0 || handle == dorvel::kNoPointer) {
        pg::PGERRX(ierr, "NEWNOD");
        return ierr;
    }
    dorvel::AVLINI(kTree, handle, root, ierr);
    if (ierr == dorvel::kDuplicateKey) {
        dorvel::AVLDEL(kTree, handle);
        return pg::kNodextExists;
    }
    entry = Ptr(handle);
    return 0;
}

void delete_entry(Ptr entry)
{
    dorvel::AVLREM(kTree, entry.value, permutation_root());
    int handle = entry.value;
    dorvel::AVLDEL(kTree, handle);
}

// The link after the head, counted n times; the stop when there are fewer.
Ptr nth_link(Ptr node, int n, std::string_view routine)
{
    const Ptr head(node_word(node, nd::LinkRing));
    Ptr current(link_word(head, link::Next));
    int left = n;
    while (current != head && left >= 1) {
        if (--left == 0)
            return current;
        current = Ptr(link_word(current, link::Next));
    }
    pg::SPGMSG(-14);
    zantip::SYSERR(routine);
}

// The node word of a pointer item, or the stop for a code the routine does
// not accept or an n that does not go with it.
int pointer_word(int n, int lip, unsigned access, std::string_view routine)
{
    const int word = pg::item_word(kPointerItems, lip, access);
    if (word < 0 || n != 0)
        pg::stop_illegal_value("LIP", lip, routine);
    return word;
}

int integer_word(int lidata, unsigned access, std::string_view routine)
{
    if (lidata == pg::lidata::NodeTag)
        return nd::Tag;
    if (access == pg::kGet && lidata == pg::lidata::InternalNodeNumber)
        return nd::InternalNumber;
    if (access == pg::kGet && lidata == pg::lidata::ElementCount)
        return nd::ElementCount;
    pg::stop_illegal_value("LIDATA", lidata, routine);
}

void check_tag_number(int itagno, std::string_view routine)
{
    if (itagno < 1 || itagno > 5)
        pg::stop_illegal_value_wide("ITAGNO", itagno, routine);
}

// The stop of the list routine when a ring does not hold together where a
// link goes in.
[[noreturn]] void ring_broken()
{
    dorvel::FAXMSG(-1);
    zantip::SYSERR("INSTWL");
}

using Waiting = pg::State::LinkBatch::Waiting;
using Links = decltype(pg::State::LinkBatch::waiting);
// A number for each waiting link: as many as there are links, each written
// before it is read, so the memory is taken uncleared and on large pages.
using Scratch = std::vector<std::uint64_t, platform::LargeAllocator<std::uint64_t>>;

// The waiting links ordered by their nodes' addresses, the links of one
// node in the order they were made: each as its node's address above the
// lowest in the high 32 bits and its position among the waiting links in
// the low ones, so the order is that of the numbers. A long batch is put in
// order by the digits of the addresses, least significant first, each pass
// keeping the order of the one before, in time linear in its length.
// `spare` is left with room for as many numbers, for the caller's use.
Scratch by_node_address(const Links& waiting, Scratch& spare)
{
    const std::size_t n = waiting.size();
    Scratch order;
    order.resize(n);  // filled below, not cleared first
    if (n == 0)
        return order;
    const auto [low, high] = std::minmax_element(
        waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) { return a.node.value < b.node.value; });
    const std::uint32_t lowest = static_cast<std::uint32_t>(low->node.value);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = std::uint64_t{static_cast<std::uint32_t>(waiting[i].node.value) - lowest} << 32 | i;
    constexpr std::size_t kShortBatch = 4096;
    if (n < kShortBatch) {
        std::sort(order.begin(), order.end());
        spare.resize(n);
        return order;
    }
    // Digits of at most 12 bits: the counts of a pass stay in the cache.
    const int bits = std::bit_width(static_cast<std::uint32_t>(high->node.value) - lowest);
    const int passes = std::max(1, (bits + 11) / 12);
    const int digit_bits = (bits + passes - 1) / passes;
    const std::uint64_t mask = (std::uint64_t{1} << digit_bits) - 1;
    Scratch& sorted = spare;
    sorted.resize(n);
    std::vector<std::uint32_t> start((std::size_t{1} << digit_bits) + 1);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = 32 + pass * digit_bits;
        std::fill(start.begin(), start.end(), 0u);
        for (const std::uint64_t entry : order)
            ++start[((entry >> shift) & mask) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const std::uint64_t entry : order)
            sorted[start[(entry >> shift) & mask]++] = entry;
        order.swap(sorted);
    }
    return order;
}

// Splices links into their nodes' rings as NEWNEL does one at a time: each
// node's links after its ring's last link, in the order they were made.
// The nodes are reached in address order, then the links in the order they
// were made, so each record is reached once in turn.
void splice(const Links& waiting)
{
    const std::size_t n = waiting.size();
    // The words each link is given, by its position among the waiting
    // links: the next link of its ring in the high 32 bits, the previous
    // one in the low ones.
    Scratch words;
    const Scratch by_node = by_node_address(waiting, words);
    const auto pair = [](Ptr next, Ptr previous) {
        return std::uint64_t{static_cast<std::uint32_t>(next.value)} << 32 | static_cast<std::uint32_t>(previous.value);
    };
    const auto at = [&](std::size_t k) { return static_cast<std::size_t>(by_node[k] & 0xFFFFFFFFu); };
    const auto same_node = [&](std::size_t a, std::size_t b) { return by_node[a] >> 32 == by_node[b] >> 32; };
    for (std::size_t g = 0; g < n;) {
        const Ptr node = waiting[at(g)].node;
        std::size_t end = g + 1;
        while (end < n && same_node(end, g))
            ++end;
        Ptr head;
        {
            pg::View words(DataType::Node, node);
            head = Ptr(words.geti(nd::LinkRing));
            words.puti(nd::ElementCount, words.geti(nd::ElementCount) + static_cast<std::int32_t>(end - g));
        }
        const Ptr first = waiting[at(g)].link;
        Ptr last;
        {
            pg::View ring(DataType::NodeElementLink, head);
            last = Ptr(ring.geti(link::Previous));
            if (last == head) {
                if (ring.geti(link::Next) != head.value)
                    ring_broken();
                ring.puti(link::Next, first.value);
            } else if (!last.is_none()) {
                pg::View before(DataType::NodeElementLink, last);
                if (before.geti(link::Next) != head.value)
                    ring_broken();
                before.puti(link::Next, first.value);
            }
            ring.puti(link::Previous, waiting[at(end - 1)].link.value);
        }
        for (std::size_t k = g; k < end; ++k) {
            words[at(k)] = pair(k + 1 == end ? head : waiting[at(k + 1)].link, k == g ? last : waiting[at(k - 1)].link);
        }
        g = end;
    }
    for (std::size_t i = 0; i < n; ++i)
        pg::View(DataType::NodeElementLink, waiting[i].link)
            .putis(0, link_words(Ptr(static_cast<std::int32_t>(words[i] >> 32)),
                                 Ptr(static_cast<std::int32_t>(words[i] & 0xFFFFFFFFu)), waiting[i].element));
}

// Splices the links a batch holds, in the directory they were made in, and
// leaves current the directory that was: the one a routine holds current,
// which need not be the selected superelement's (the administration
// directory while a routine reads it, when the windup ends the batch).
void splice_waiting()
{
    pg::State::LinkBatch& batch = pg::state().link_batch;
    if (batch.waiting.empty())
        return;
    // Taken out first: a stop on the way, and the windup after it, splice
    // nothing twice.
    const Links waiting = std::exchange(batch.waiting, {});
    const int current = dorvel::current_directory_record();
    const bool elsewhere = batch.directory != current;
    if (elsewhere)
        pg::PGERRX(pg::make_current(batch.directory), "NEWNEL");
    splice(waiting);
    if (elsewhere && current != -1)
        pg::PGERRX(pg::make_current(current), "NEWNEL");
}

// A routine that reads or changes a ring or an element count first splices
// the links that wait.
void settle_links()
{
    if (!pg::state().link_batch.waiting.empty())
        splice_waiting();
}

}  // namespace

// --- Creation and deletion ---------------------------------------------------------

void pg::NEWNOD(const Nodext& nodext, const Xyz& xyz, Ptr& node, int& ierr)
{
    std::int32_t number = 0;
    new_node(nodext, xyz, Ptr::none(), node, number, ierr);
}

void pg::new_node(const Nodext& nodext, const Xyz& xyz, Ptr root, Ptr& node, std::int32_t& number, int& ierr)
{
    ierr = 0;
    number = 0;
    Ptr entry;
    if (PRGSWT(6)) {
        ierr = new_entry(nodext, root.is_none() ? permutation_root() : root.value, entry);
        if (ierr != 0) {
            node = Ptr::none();
            return;
        }
    }
    // What is made is undone when a later creation fails.
    Ptr made_node, ring, mass;
    auto undo = [&](int status) {
        if (!entry.is_none())
            delete_entry(entry);
        if (!ring.is_none())
            dorvel::DELDAT(kLink, ring.value);
        if (!made_node.is_none())
            dorvel::DELDAT(kNode, made_node.value);
        node = Ptr::none();
        ierr = status;
        PGERRX(status, "NEWNOD");
    };
    const dorvel::NewInstance made = dorvel::new_instance(kNode, nd::Size, ierr);
    made_node = Ptr(made.pointer);
    if (ierr != 0 || made_node.is_none())
        return undo(ierr);
    if (PRGSWT(3)) {
        const dorvel::NewInstance made_ring = dorvel::new_instance(kLink, link::Size, ierr);
        ring = Ptr(made_ring.pointer);
        if (ierr != 0 || ring.is_none())
            return undo(ierr);
        // A ring of one: its own words are known as soon as it is made.
        dorvel::put_new_words(kLink, made_ring, 0, link_words(ring, ring, Ptr::none()));
    }
    if (PRGSWT(2)) {
        mass = Ptr(dorvel::NEWDAT(kMass, layout::node_mass::Size, ierr));
        if (ierr != 0 || mass.is_none())
            return undo(ierr);
    }
    node = made_node;

    number = made.keys[0];
    {
        std::array<std::int32_t, nd::Size> w{};
        w.fill(dorvel::kNoPointer);
        w[nd::FirstEntry] = entry.value;
        w[nd::InternalNumber] = number;
        for (int i = 0; i < 3; ++i)
            w[static_cast<std::size_t>(nd::X + i)] = std::bit_cast<std::int32_t>(xyz[static_cast<std::size_t>(i)]);
        w[nd::Tag] = 0;
        w[nd::Mass] = mass.value;
        w[nd::LinkRing] = ring.value;
        w[nd::ElementCount] = 0;
        dorvel::put_new_words(kNode, made, 0, w);
    }
    coordinate_entered(node, xyz);
    if (!entry.is_none())
        put_entry_words(entry, {dorvel::kNoPointer, dorvel::kNoPointer, node.value});
}

void pg::NEWNTP(const Nodext& nodext, Ptr& node, int& ierr)
{
    ierr = 0;
    if (!PRGSWT(6))
        return;
    Ptr entry;
    ierr = new_entry(nodext, permutation_root(), entry);
    if (ierr != 0) {
        node = Ptr::none();
        return;
    }
    Ptr last(node_word(node, nd::FirstEntry));
    dorvel::WalkGuard walk = walk_guard(DataType::NodePermutationTree, "NEWNTP");
    for (Ptr next(entry_word(last, perm::Next)); !next.is_none(); next = Ptr(entry_word(last, perm::Next))) {
        walk.step();
        last = next;
    }
    put_entry_word(last, perm::Next, entry.value);
    put_entry_words(entry, {dorvel::kNoPointer, last.value, node.value});
}

void pg::DELNPT(Ptr entry, int& ierr)
{
    ierr = 0;
    const Ptr next(entry_word(entry, perm::Next));
    const Ptr previous(entry_word(entry, perm::Previous));
    const Ptr node(entry_word(entry, perm::Node));
    if (next.is_none() && previous.is_none()) {
        ierr = kLastIdentification;
        return;
    }
    if (!next.is_none())
        put_entry_word(next, perm::Previous, previous.value);
    if (previous.is_none())
        put_node_word(node, nd::FirstEntry, next.value);
    else
        put_entry_word(previous, perm::Next, next.value);
    delete_entry(entry);
}

void pg::DELNOD(Ptr node, int& ierr)
{
    settle_links();
    ierr = 0;
    std::array<std::int32_t, nd::Size> w{};
    Ptr highest;
    {
        View words(DataType::Node, node);  // pinned while the key index is searched
        for (int i = 0; i < nd::Size; ++i)
            w[static_cast<std::size_t>(i)] = words.geti(i);
        int count = 0;
        dorvel::ANTDAT(kNode, count);
        int position = 0;
        highest = Ptr(pg::key_lookup(kNode, 1, count, position));
    }
    if (w[nd::ElementCount] != 0) {
        ierr = kNodeHasElements;
        return;
    }
    // Its loads go first, so that none is left referring to the node.
    ierr = remove_object_loads(node, DataType::Node) ? kNodeHadLoads : 0;
    coordinate_removed(node);
    if (PRGSWT(2) && w[nd::Mass] != dorvel::kNoPointer)
        dorvel::DELDAT(kMass, w[nd::Mass]);
    for (Ptr entry(w[nd::FirstEntry]); !entry.is_none();) {
        const Ptr next(entry_word(entry, perm::Next));
        delete_entry(entry);
        entry = next;
    }
    if (PRGSWT(3) && w[nd::LinkRing] != dorvel::kNoPointer) {
        const Ptr head(w[nd::LinkRing]);
        Ptr current(link_word(head, link::Next));
        dorvel::DELDAT(kLink, head.value);
        while (current != head) {
            const Ptr next(link_word(current, link::Next));
            dorvel::DELDAT(kLink, current.value);
            current = next;
        }
    }
    dorvel::DELDAT(kNode, node.value);
    // The highest-numbered node takes the deleted one's number: numbers stay
    // 1 .. n - 1 without a gap.
    if (!highest.is_none() && highest != node) {
        const std::int32_t number = w[nd::InternalNumber];
        put_node_word(highest, nd::InternalNumber, number);
        dorvel::CNGKEY(kNode, highest.value, 1, number);
    }
}

void pg::NEWNEL(Ptr node, Ptr element)
{
    int ierr = 0;
    const Ptr added(dorvel::NEWDAT(kLink, link::Size, ierr));
    if (ierr != 0 || added.is_none()) {
        PGERRX(ierr, "NEWNEL");
        return;
    }
    State::LinkBatch& batch = state().link_batch;
    if (batch.on) {
        // Its words are written once, when it goes into its ring; no ring
        // is read before that.
        batch.waiting.push_back({node, added, element});
        return;
    }
    View(DataType::NodeElementLink, added).putis(0, link_words(Ptr::none(), Ptr::none(), element));
    Ptr head;
    {
        View words(DataType::Node, node);
        head = Ptr(words.geti(nd::LinkRing));
        words.puti(nd::ElementCount, words.geti(nd::ElementCount) + 1);
    }
    // The ring walked backwards from its head: `added` goes in after the
    // head there, which is before the head, after the last link, going
    // forwards; the list routine finds the last link itself.
    dorvel::INSTWL(kLink, link::Previous, link::Next, head.value, added.value);
}

void pg::begin_link_batch(std::size_t expected)
{
    settle_links();
    State& s = state();
    s.link_batch.on = true;
    // Room for the links foreseen, so that the array is not moved and
    // touched afresh each time it doubles. Only a hint: without the memory
    // the array grows as it must.
    try {
        s.link_batch.waiting.reserve(expected);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // NEWNEL makes its links in the store's current directory.
    s.link_batch.directory = dorvel::current_directory_record();
}

void pg::forget_stopped_command()
{
    State& s = state();
    s.link_batch = State::LinkBatch{};
    s.current_directory = -1;
    s.current_prototype = Ptr::none();
    s.current_auxiliary = Ptr::none();
    s.coordinate_root = Ptr::none();
    s.coordinate_trees.clear();
    s.last_element_tree = State::ElementTree{};
    s.last_child = State::LastChild{};
    s.directory_owners = {};
    s.arrays = {};
    s.open_sets = {};
}

void pg::end_link_batch()
{
    state().link_batch.on = false;
    settle_links();
}

void pg::DELNEL(Ptr node, Ptr element)
{
    settle_links();
    const Ptr head(node_word(node, nd::LinkRing));
    dorvel::WalkGuard walk = walk_guard(DataType::NodeElementLink, "DELNEL");
    for (Ptr current(link_word(head, link::Next)); current != head; current = Ptr(link_word(current, link::Next))) {
        walk.step();
        if (link_word(current, link::Element) != element.value)
            continue;
        dorvel::REMTWL(kLink, link::Next, link::Previous, current.value);
        put_node_word(node, nd::ElementCount, std::max(node_word(node, nd::ElementCount) - 1, 0));
        dorvel::DELDAT(kLink, current.value);
        return;
    }
    stop_illegal_value("IPEL", element.value, "DELNEL");
}

namespace {

// Where nodes keep their identifications (program switch 6), each keeps one
// at least: the last one is never deleted.
void checked_first_entry(Ptr entry, std::string_view routine)
{
    if (entry.is_none() && pg::PRGSWT(6))
        pg::damaged_instances(DataType::Node, routine);
}

// A node's internal number is one of 1 .. n, n the superelement's nodes:
// a renumbering gives them all again, a deleted node's number goes to the
// highest one.
std::int32_t checked_internal_number(std::int32_t number, std::string_view routine)
{
    int nodes = 0;
    if (number >= 1)
        dorvel::ANTDAT(kNode, nodes);
    if (number < 1 || number > nodes)
        pg::damaged_instances(DataType::Node, routine);
    return number;
}

}  // namespace

// --- Pointer and integer words ---------------------------------------------------------

void pg::GNODIP(Ptr node, int n, int lip, Ptr& pointer)
{
    settle_links();
    if (lip == lip::LinkedElement && n != 0) {
        pointer = Ptr(link_word(nth_link(node, n, "GNODIP"), link::Element));
        return;
    }
    const int word = pointer_word(n, lip, kGet, "GNODIP");
    pointer = Ptr(node_word(node, word));
    if (word == nd::FirstEntry)
        checked_first_entry(pointer, "GNODIP");
}

void pg::PNODIP(Ptr node, int, int lip, Ptr pointer)
{
    put_node_word(node, pointer_word(0, lip, kPut, "PNODIP"), pointer.value);
}

void pg::SNODIP(Ptr node, int n, int lip, Ptr pointer)
{
    settle_links();
    if (lip == lip::LinkedElement && n != 0) {
        View(DataType::NodeElementLink, nth_link(node, n, "SNODIP")).puti(link::Element, pointer.value);
        return;
    }
    put_node_word(node, pointer_word(n, lip, kSet, "SNODIP"), pointer.value);
}

void pg::GNODID(Ptr node, int lidata, std::int32_t& value)
{
    settle_links();
    const int word = integer_word(lidata, kGet, "GNODID");
    value = node_word(node, word);
    if (word == nd::InternalNumber)
        checked_internal_number(value, "GNODID");
}

void pg::PNODID(Ptr node, int lidata, std::int32_t value)
{
    const int word = integer_word(lidata, kPut, "PNODID");
    View words(DataType::Node, node);
    // The tag only marks the node for commands: what is kept of the
    // superelement's other data stays valid (DOFSTA's figures at WRITE).
    const dorvel::MarkChanges marks;
    words.puti(word, value);
}

void pg::GNODTG(Ptr node, int itagno, int& digit)
{
    check_tag_number(itagno, "GNODTG");
    digit = tag_digit(node_word(node, nd::Tag), itagno);
}

void pg::PNODTG(Ptr node, int itagno, int digit)
{
    if (digit < 0 || digit > 9)
        stop_illegal_value_wide("ITAGN", digit, "PNODTG");
    check_tag_number(itagno, "PNODTG");
    std::int32_t tag = 0;
    GNODID(node, lidata::NodeTag, tag);
    PNODID(node, lidata::NodeTag, with_tag_digit(tag, itagno, digit));
}

void pg::PNODNO(Ptr node, std::int32_t number)
{
    put_node_word(node, nd::InternalNumber, number);
    dorvel::UPDKEY(kNode, node.value, 1, number, 0);
}

// --- Coordinates and masses ------------------------------------------------------------

void pg::GNODXZ(Ptr node, Xyz& xyz)
{
    View words(DataType::Node, node);
    for (int i = 0; i < 3; ++i)
        xyz[static_cast<std::size_t>(i)] = words.getr(nd::X + i);
}

void pg::node_heads(Ptr node, NodeHeads& heads)
{
    const View words(DataType::Node, node);
    heads.first_entry = Ptr(words.geti(nd::FirstEntry));
    checked_first_entry(heads.first_entry, "GNODIP");
    heads.boundary = Ptr(words.geti(nd::Boundary));
    heads.transformation = Ptr(words.geti(nd::Transformation));
    for (int i = 0; i < 3; ++i)
        heads.xyz[static_cast<std::size_t>(i)] = words.getr(nd::X + i);
}

void pg::PNODXZ(Ptr node, const Xyz& xyz)
{
    coordinate_removed(node);
    {
        View words(DataType::Node, node);
        for (int i = 0; i < 3; ++i)
            words.putr(nd::X + i, xyz[static_cast<std::size_t>(i)]);
    }
    coordinate_entered(node, xyz);
}

void pg::GNODXD(Ptr, int iwhich, std::array<float, 2>&)
{
    // The two real pairs exist only under program switch 4.
    stop_illegal_value("IWHICH", iwhich, "GNODXD");
}

void pg::GNODMS(Ptr node, std::array<float, 6>& masses)
{
    const View words(DataType::NodeMass, Ptr(node_word(node, nd::Mass)));
    for (int i = 0; i < 6; ++i)
        masses[static_cast<std::size_t>(i)] = words.getr(i);
}

void pg::PNODMS(Ptr node, const std::array<float, 6>& masses)
{
    View words(DataType::NodeMass, Ptr(node_word(node, nd::Mass)));
    for (int i = 0; i < 6; ++i)
        words.putr(i, masses[static_cast<std::size_t>(i)]);
}

// --- The permutation tree -------------------------------------------------------------

void pg::GNEXIP(Ptr node, Nodext& nodext)
{
    const Ptr entry(node_word(node, nd::FirstEntry));
    if (entry.is_none()) {
        checked_first_entry(entry, "GNEXIP");
        nodext = {0, 0, checked_internal_number(node_word(node, nd::InternalNumber), "GNEXIP")};
        return;
    }
    GNPTKY(entry, nodext);
}

void pg::GIPNPT(const Nodext& nodext, Ptr& entry)
{
    int last = 0, found = 0;
    dorvel::AVLFND(kTree, nodext, 3, last, found, permutation_root());
    entry = Ptr(found);
}

void pg::GIPNID(const Nodext& nodext, Ptr& node)
{
    Ptr entry;
    GIPNPT(nodext, entry);
    node = entry.is_none() ? Ptr::none() : Ptr(entry_word(entry, perm::Node));
}

namespace {

// The entries of the permutation tree: every live instance of its type but
// the root.
int permutation_entries()
{
    int count = 0;
    dorvel::ANTDAT(kTree, count);
    return count - 1;
}

// One more entry reached by the walk from the first, or its end (none). A
// walk whose tree changed on the way is not judged by its count.
void count_walk_step(Ptr next)
{
    pg::State::PermutationWalk& walk = pg::state().permutation_walk;
    if (!next.is_none()) {
        walk.last = next;
        ++walk.reached;
        return;
    }
    walk.last = Ptr::none();
    if (walk.reached != walk.held && permutation_entries() == walk.held)
        pg::damaged_instances(DataType::NodePermutationTree, "GIPNPN");
}

}  // namespace

void pg::GIPNDF(Ptr& entry)
{
    int first = 0;
    dorvel::AVLFST(kTree, first, permutation_root());
    entry = Ptr(first);
    const State& s = state();
    state().permutation_walk = {s.unit, s.current_directory, Ptr::none(), 0, permutation_entries()};
    count_walk_step(entry);
}

void pg::GIPNPN(Ptr entry, Ptr& next)
{
    int following = 0;
    dorvel::AVLNXT(kTree, entry.value, following);
    next = Ptr(following);
    const State& s = state();
    const State::PermutationWalk& walk = s.permutation_walk;
    if (!entry.is_none() && entry == walk.last && walk.unit == s.unit && walk.directory == s.current_directory)
        count_walk_step(next);
}

void pg::GNPTKY(Ptr entry, Nodext& nodext)
{
    int length = 3;
    dorvel::AVLKEY(kTree, entry.value, nodext, length);
    // A superelement's type and index lie between 1 and the largest
    // integer, as every command and interface file gives them; a node's
    // number is never negative.
    const std::int32_t largest = state().largest_integer;
    if (nodext[0] < 1 || nodext[0] > largest || nodext[1] < 1 || nodext[1] > largest || nodext[2] < 0)
        damaged_instances(DataType::NodePermutationTree, "GNPTKY");
}

void pg::GNPTNO(Ptr entry, std::int32_t& number)
{
    Nodext key{};
    GNPTKY(entry, key);
    number = key[2];
}

void pg::GNPTIP(Ptr entry, int code, Ptr& pointer)
{
    int word = -1;
    if (code == lip::PermutationNext)
        word = perm::Next;
    else if (code == lip::PermutationPrevious)
        word = perm::Previous;
    else if (code == lip::Node)
        word = perm::Node;
    else
        stop_illegal_value("LIP", code, "GNPTIP");
    pointer = Ptr(entry_word(entry, word));
}

void pg::GNPTR(Ptr& root)
{
    root = Ptr(dorvel::GPTNXT(kTree, 1));
    if (root.is_none()) {
        SPGMSG(-13);
        zantip::SYSERR("GNPTR");
    }
}

// --- Scans and counts -----------------------------------------------------------------

void pg::GFSNOD(Ptr& node) { node = Ptr(dorvel::GPTNXT(kNode, 1)); }

void pg::GNXNOD(Ptr node, Ptr& next) { next = Ptr(dorvel::GPTNXT(kNode, node.value)); }

void pg::GNTNOD(std::int32_t n, Ptr& node)
{
    std::int32_t value = 0;
    node = Ptr(pg::key_at(kNode, 1, n, value));
}

void pg::CNTNOD(int& nodes, int& entries)
{
    dorvel::ANTDAT(kNode, nodes);
    entries = 0;
    if (!PRGSWT(6))
        return;
    dorvel::ANTDAT(kTree, entries);
    entries = std::max(entries - 1, 0);
}
