// Elements (20) of the current superelement: superelement elements (kind
// 1, one per included lower-level superelement, with a node tree in
// data-type 21) and basic elements (kind 2, with per-node data entries in
// data-type 21). Search key 1 is the internal number (dense 1 .. n), key 2
// the identity: ISUTP for kind 1, IELNX - LARGEST-INTEGER for kind 2, so
// basic elements sort first.

#include "datamodel/pg.h"
#include "datamodel/loads.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <span>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
namespace el = pg::layout::element;
namespace se = pg::layout::element::superelement;
namespace ba = pg::layout::element::basic;
namespace pn = pg::layout::per_node;

constexpr int kElement = pg::number(DataType::Element);
constexpr int kTree = pg::number(DataType::ElementNodeTree);
constexpr int kKindSuperelement = 1;
constexpr int kKindBasic = 2;
// The entry of this code is longer than the others: after its n pointer words it holds three reals
// for each node, which GELZVC and PELZVC address.
constexpr int kZVectorCode = 8;

// Key 2 of a basic element is its external number less this value. With 1000 as the largest
// integer, element 5 has key -995, and adding 1000 again gives 5.
std::int32_t largest_integer() { return pg::state().largest_integer; }

// Pointer words by LIP code with IXNOD 0: {code, word of kind 1, word of
// kind 2}; -1 where the kind has no such word.
struct PointerItem {
    // A row applies only with node index 0 and only when the word for the element's kind is not
    // -1; otherwise the search goes on and ends in the illegal-value stop.
    int code;
    int superelement;
    int basic;
    bool load;  // refused by PELIP
};
// Both GELIP and put_pointer search this table, so a new row becomes readable and writable at
// once. The load mark holds back PELIP alone: GELIP and SELIP reach those words too.
constexpr std::array<PointerItem, 10> kPointerItems = {{
    {pg::lip::Transformation, -1, ba::Transformation, false},
    {pg::lip::ElementSpare, el::Spare, el::Spare, false},
    {pg::lip::Material, -1, ba::Material, false},
    {pg::lip::BasicSpare, -1, ba::Spare2, false},
    {pg::lip::load_head(4), -1, ba::LoadsKind4, true},
    {pg::lip::load_head(7), -1, ba::LoadsKind7, true},
    {pg::lip::load_head(8), -1, ba::LoadsKind8, true},
    {pg::lip::load_head(31), -1, ba::LoadsKind31, true},
    {pg::lip::load_head(9), se::LoadsKind9, -1, true},
    {pg::lip::Composite, -1, ba::Composite, false},
}};

// Returns a copy through a view that lasts for this one read, so a caller may change or delete the
// record afterwards without a view still open on it.
std::int32_t word(Ptr element, int i) { return pg::View(DataType::Element, element).geti(i); }

void put_word(Ptr element, int i, std::int32_t value) { pg::View(DataType::Element, element).puti(i, value); }

[[noreturn]] void wrong_kind(std::int32_t kind, std::string_view routine)
{
    pg::stop_illegal_value("IELKD", kind, routine);
}

// The kind of the element in view, and the stop when it is not the one
// wanted (0: any).
std::int32_t kind_in(const pg::View& words, std::int32_t wanted, std::string_view routine)
{
    const std::int32_t kind = words.geti(el::Kind);
    if (wanted != 0 && kind != wanted)
        wrong_kind(kind, routine);
    return kind;
}

std::int32_t kind_of(Ptr element, std::int32_t wanted, std::string_view routine)
{
    return kind_in(pg::View(DataType::Element, element), wanted, routine);
}

void require_external(std::int32_t ielnx, std::string_view routine)
{
    // Keeps key 2 in the negative range: with 1000 as the largest integer, 0 gives -1000 and 999
    // gives -1. A value of 1000 would give 0, which belongs to the superelement types.
    if (ielnx < 0 || ielnx >= largest_integer())
        pg::stop_illegal_value("IELNX", ielnx, routine);
}

// The handle NEWELS noted for node index IXNOD of the element whose tree
// has this root, when the handle's key still is IXNOD; else none.
int noted_entry(Ptr element, std::int32_t root, int ixnod)
{
    const pg::State& s = pg::state();
    const pg::State::ElementTree& noted = s.last_element_tree;
    // Handles mean something only within the unit, directory, element and root they were noted
    // for, so all four must agree before the array is used. The index is tested here too, since it
    // comes from the caller unchecked.
    if (noted.element != element || noted.root != root || noted.unit != s.unit ||
        noted.directory != s.current_directory || ixnod < 1 || ixnod > static_cast<int>(noted.handles.size()))
        return dorvel::kNoPointer;
    const int handle = noted.handles[static_cast<std::size_t>(ixnod - 1)];
    std::int32_t key = 0;
    int length = 1;
    // The handle's own key is read back as a last test. The length goes in as the room for the
    // key, one word, and must come back as 1.
    dorvel::AVLKEY(kTree, handle, std::span(&key, 1), length);
    return length == 1 && key == ixnod ? handle : dorvel::kNoPointer;
}

// The node tree entry IXNOD of a superelement element, or the stop.
int tree_entry(Ptr element, int ixnod, std::string_view routine)
{
    // The noted handle saves a tree search while an element just made is being filled in. When the
    // note does not apply, the search starts from the root word, and an index without an entry
    // stops the program instead of returning none.
    const std::int32_t root = word(element, se::NodeTree);
    if (const int noted = noted_entry(element, root, ixnod); noted != dorvel::kNoPointer)
        return noted;
    const std::int32_t key = ixnod;
    int last = 0, found = 0;
    dorvel::AVLFND(kTree, std::span(&key, 1), 1, last, found, root);
    if (found == dorvel::kNoPointer) {
        pg::SPGMSG(-14);
        zantip::SYSERR(routine);
    }
    return found;
}

std::int32_t tree_node(int handle)
{
    // The node pointer is the entry's data, not its key. AVLDAT tells where that data lies, and
    // the value is then read from there.
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kTree, handle, index, first, length);
    std::int32_t value = 0;
    dorvel::GEINVA(index, first, length, value);
    return value;
}

void put_tree_node(int handle, std::int32_t node)
{
    // Overwrites the data word in place. The key and the tree's shape stay as they are, so handles
    // already noted for the element remain usable.
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kTree, handle, index, first, length);
    dorvel::PUINVA(index, first, length, node);
}

void require_node_index(Ptr element, int ixnod, std::string_view routine)
{
    // Guards the offset arithmetic of the callers: index 1 is the first node word or value, and an
    // index past the node count would reach words that belong to something else.
    if (ixnod < 1 || ixnod > word(element, el::NodeCount))
        pg::stop_illegal_value("IXNOD", ixnod, routine);
}

// The per-node entry of `code` in a basic element's chain, or none.
Ptr per_node_entry(Ptr element, int code, std::string_view routine)
{
    dorvel::WalkGuard walk = pg::walk_guard(DataType::ElementNodeTree, routine);
    for (Ptr entry(word(element, ba::FirstPerNode)); !entry.is_none();) {
        walk.step();
        const pg::View words(DataType::ElementNodeTree, entry);
        // The first match ends the walk. There is one entry per code, because per_node_entry_made
        // searches the chain before it adds to it.
        if (words.geti(pn::Code) == code)
            return entry;
        entry = words.getp(pn::Next);
    }
    return Ptr::none();
}

// The per-node entry of `code`, made at the end of the chain when missing:
// the no-pointer value for every node, and zero vectors for code 8.
Ptr per_node_entry_made(Ptr element, int code, std::string_view routine)
{
    if (const Ptr found = per_node_entry(element, code, routine); !found.is_none())
        return found;
    const int n = word(element, el::NodeCount);
    // Two words for the code and the link, then one pointer per node. With 4 nodes that is 6
    // words; for code 8 it is 18, as 12 reals follow the 4 pointers.
    const int size = 2 + (code == kZVectorCode ? 4 * n : n);
    int ierr = 0;
    const Ptr made(dorvel::NEWDAT(kTree, size, ierr));
    if (ierr != 0 || made.is_none()) {
        pg::PGERRX(ierr, routine);
        // Only a full directory comes back, after the store's message; the
        // routine has no status to carry it, and the value must not be lost.
        zantip::SYSERR(routine);
    }
    {
        // The entry's code, link and pointers are written before it is joined to the chain, so a
        // walk does not meet an entry whose link is not yet set.
        pg::View words(DataType::ElementNodeTree, made);
        words.puti(pn::Code, code);
        words.putp(pn::Next, Ptr::none());
        for (int k = 0; k < n; ++k)
            words.putp(pn::Values + k, Ptr::none());
    }
    // Finds the tail by walking from the first entry. It stays none for an empty chain, and then
    // the element's own word has to take the new entry.
    Ptr last;
    dorvel::WalkGuard walk = pg::walk_guard(DataType::ElementNodeTree, routine);
    for (Ptr entry(word(element, ba::FirstPerNode)); !entry.is_none();
         entry = pg::View(DataType::ElementNodeTree, entry).getp(pn::Next)) {
        walk.step();
        last = entry;
    }
    if (last.is_none())
        put_word(element, ba::FirstPerNode, made.value);
    else
        pg::View(DataType::ElementNodeTree, last).putp(pn::Next, made);
    return made;
}

// Both ends are included, and so is every number between them: a code given a value inside this
// range is treated as a per-node code.
bool is_per_node_code(int lip) { return lip >= pg::lip::PerNodeSection && lip <= pg::lip::PerNode12; }

// Moves the element's link from the old node to the new one.
void relink(Ptr element, Ptr old_node, Ptr new_node)
{
    // Without switch 3 no node-to-element links are kept, so there is nothing to move. A none
    // pointer on either side skips that half: a first assignment only adds a link, and clearing a
    // node only removes one.
    if (!pg::PRGSWT(3))
        return;
    if (!old_node.is_none())
        pg::DELNEL(old_node, element);
    if (!new_node.is_none())
        pg::NEWNEL(new_node, element);
}

// SELIP and PELIP: PELIP refuses the load words.
void put_pointer(Ptr element, int ixnod, int lip, Ptr pointer, bool loads, std::string_view routine)
{
    // The order of the cases matters: node pointers first, then per-node codes, then the table for
    // words of the element itself. A request that fits none of them falls through to the stop at
    // the end, including a load word asked for through PELIP.
    const std::int32_t kind = kind_of(element, 0, routine);
    if (lip == pg::lip::Node && ixnod != 0) {
        if (kind == kKindSuperelement) {
            const int handle = tree_entry(element, ixnod, routine);
            // The old pointer has to be read before it is overwritten, since relink needs it to
            // take the element off the node it leaves.
            const Ptr old(tree_node(handle));
            put_tree_node(handle, pointer.value);
            relink(element, old, pointer);
            return;
        }
        require_node_index(element, ixnod, routine);
        const Ptr old(word(element, ba::Nodes + ixnod - 1));
        put_word(element, ba::Nodes + ixnod - 1, pointer.value);
        relink(element, old, pointer);
        return;
    }
    if (kind == kKindBasic && is_per_node_code(lip) && ixnod != 0) {
        require_node_index(element, ixnod, routine);
        // Writing makes the chain entry when it is missing, even if the pointer stored is none.
        // GELIP, by contrast, leaves the chain as it is.
        const Ptr entry = per_node_entry_made(element, lip, routine);
        pg::View(DataType::ElementNodeTree, entry).putp(pn::Values + ixnod - 1, pointer);
        return;
    }
    for (const PointerItem& item : kPointerItems) {
        const int at = kind == kKindSuperelement ? item.superelement : item.basic;
        if (item.code == lip && at >= 0 && ixnod == 0 && (loads || !item.load)) {
            put_word(element, at, pointer.value);
            return;
        }
    }
    pg::stop_illegal_value("LIP", lip, routine);
}

// Deletes the element's node links, tree or per-node entries.
void delete_parts(Ptr element, std::int32_t kind)
{
    if (kind == kKindSuperelement) {
        // The noted handles may be those of the entries about to be deleted. The note is dropped
        // whichever element it names, which costs no more than a tree search later.
        pg::state().last_element_tree = {};
        int root = word(element, se::NodeTree);
        int handle = 0;
        dorvel::AVLFST(kTree, handle, root);
        while (handle != dorvel::kNoPointer) {
            int next = 0;
            // The successor is fetched while the entry is still in the tree. Once the entry is
            // removed and deleted, its handle can no longer lead anywhere.
            dorvel::AVLNXT(kTree, handle, next);
            const Ptr node(tree_node(handle));
            if (!node.is_none() && pg::PRGSWT(3))
                pg::DELNEL(node, element);
            // Taking the entry out of the tree and deleting its instance are two steps, in this
            // order, so that the tree does not refer to a deleted instance.
            dorvel::AVLREM(kTree, handle, root);
            dorvel::AVLDEL(kTree, handle);
            handle = next;
        }
        // The root is an instance of its own and goes last, when no entry needs it. The element
        // record is left to the caller, which must delete it after this routine has read its
        // words.
        dorvel::DELDAT(kTree, root);
        return;
    }
    const int n = word(element, el::NodeCount);
    if (pg::PRGSWT(3)) {
        for (int k = 0; k < n; ++k) {
            const Ptr node(word(element, ba::Nodes + k));
            if (!node.is_none())
                pg::DELNEL(node, element);
        }
    }
    for (Ptr entry(word(element, ba::FirstPerNode)); !entry.is_none();) {
        // The link lies inside the entry being deleted, so it is read first.
        const Ptr next = pg::View(DataType::ElementNodeTree, entry).getp(pn::Next);
        dorvel::DELDAT(kTree, entry.value);
        entry = next;
    }
}

std::int32_t number_of_new(Ptr element)
{
    std::int32_t number = 0;
    // Reads key 1 as it stands for the new instance. Copying it into the record makes the internal
    // number word and the key agree from the start, as DELEL keeps them when it renumbers.
    dorvel::GVAKEY(kElement, element.value, 1, number);
    return number;
}

}  // namespace

// --- Creation and deletion ---------------------------------------------------------

void pg::NEWELS(std::int32_t isutp, std::int32_t isuin, int nodes_given, std::span<const Ptr> nodes, int n,
                Ptr& element, int& ierr)
{
    ierr = 0;
    if (nodes_given != 0 && (n < 0 || nodes.size() < static_cast<std::size_t>(n)))
        stop_illegal_value("NNOD", n, "NEWELS");
    // The pair of type and index must be unique. A second request gives the duplicate status and a
    // none pointer, not the element already there.
    GIPELS(isutp, isuin, element);
    if (!element.is_none()) {
        ierr = kDuplicateSuperelementElement;
        element = Ptr::none();
        return;
    }
    new_superelement_element(isutp, isuin, nodes_given, nodes, n, element, ierr);
}

void pg::new_superelement_element(std::int32_t isutp, std::int32_t isuin, int nodes_given, std::span<const Ptr> nodes,
                                  int n, Ptr& element, int& ierr)
{
    ierr = 0;
    // Tested again because this routine can be called without NEWELS. It does not look for an
    // existing element with the same type and index: that is for the caller to rule out.
    if (nodes_given != 0 && (n < 0 || nodes.size() < static_cast<std::size_t>(n)))
        stop_illegal_value("NNOD", n, "NEWELS");
    const Ptr made(dorvel::NEWDAT(kElement, se::Size, ierr));
    if (ierr != 0 || made.is_none()) {
        element = Ptr::none();
        PGERRX(ierr, "NEWELS");
        return;
    }
    int root = dorvel::kNoPointer;
    dorvel::NEWAVL(kTree, root, ierr);
    if (ierr != 0) {
        // At this point only the record exists, so deleting it undoes everything done so far.
        dorvel::DELDAT(kElement, made.value);
        element = Ptr::none();
        PGERRX(ierr, "NEWELS");
        return;
    }
    // Only the type goes into key 2, so elements of one type share a key and are told apart by
    // their index word. The type must not be negative, because GELXSQ takes a negative key 2 for a
    // basic element.
    dorvel::CNGKEY(kElement, made.value, 2, isutp);
    {
        View words(DataType::Element, made);
        words.puti(el::Kind, kKindSuperelement);
        words.puti(el::InternalNumber, number_of_new(made));
        words.puti(el::NodeCount, n);
        words.puti(el::Tag, 0);
        words.puti(se::Type, isutp);
        words.puti(se::Index, isuin);
        // The root has to be in the record before the first entry is made: if a later entry fails,
        // delete_parts finds the tree through this word.
        words.puti(se::NodeTree, root);
        words.putp(el::Spare, Ptr::none());
        words.putp(se::LoadsKind9, Ptr::none());
        // Words 0, 4 and 8 become 1 and the rest 0: a unit 3 x 3 matrix in the first nine words,
        // followed by three zeros.
        for (int i = 0; i < 12; ++i)
            words.putr(se::Matrix + i, i == 0 || i == 4 || i == 8 ? 1.0f : 0.0f);
    }
    // Cleared before the entries are made, so that a failure half way leaves no note behind. The
    // new note is set only when the element is whole.
    pg::state().last_element_tree = {};
    std::vector<int> handles;
    handles.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 1; k <= n; ++k) {
        const std::int32_t key = k;
        int handle = dorvel::kNoPointer;
        dorvel::AVLNEW(kTree, std::span(&key, 1), 1, 1, handle, ierr);
        if (ierr != 0 || handle == dorvel::kNoPointer) {
            // A half-made element is taken away again: nothing is kept that
            // was not made whole.
            delete_parts(made, kKindSuperelement);
            dorvel::DELDAT(kElement, made.value);
            element = Ptr::none();
            PGERRX(ierr, "NEWELS");
            return;
        }
        int status = 0;
        // Each entry is put in the tree before the next is made, so the clean-up above reaches all
        // earlier ones from the root. The keys 1 to n are distinct and the tree is new, so a
        // failure to insert is a stop, not a status.
        dorvel::AVLINI(kTree, handle, root, status);
        if (status != 0)
            zantip::SYSERR("NEWELS");
        const Ptr node = nodes_given != 0 ? nodes[static_cast<std::size_t>(k - 1)] : Ptr::none();
        put_tree_node(handle, node.value);
        if (!node.is_none() && PRGSWT(3))
            NEWNEL(node, made);
        // Pushed in key order, so the handle of node k lies at k - 1, which is how noted_entry
        // looks it up.
        handles.push_back(handle);
    }
    element = made;
    const State& s = state();
    state().last_element_tree = {s.unit, s.current_directory, made, root, std::move(handles)};
}

namespace {

// A new basic element; `free` when the caller has found no element with
// IELNX already, so it is not looked up again.
void make_basic_element(std::int32_t type, std::int32_t ielnx, std::int32_t extra, int nodes_given,
                        std::span<const Ptr> nodes, int n, bool free, Ptr& element, int& ierr)
{
    using namespace pg;
    ierr = 0;
    // Comes before the look-up and the key arithmetic, both of which need a number in range.
    require_external(ielnx, "NEWELB");
    if (n < 0 || (nodes_given != 0 && nodes.size() < static_cast<std::size_t>(n)))
        stop_illegal_value("NNOD", n, "NEWELB");
    Ptr existing;
    if (!free)
        GIPELB(ielnx, existing);
    // With assertions on, a claim that the number is free is tested by a real look-up. With them
    // off the whole expression disappears, and `existing` keeps its initial none, so the code
    // below behaves the same.
    assert((!free || (GIPELB(ielnx, existing), existing.is_none())) && "IELNX said free is not taken");
    if (!existing.is_none()) {
        ierr = kDuplicateBasicElement;
        element = Ptr::none();
        return;
    }
    const dorvel::NewInstance instance = dorvel::new_instance(kElement, ba::FixedSize + n, ierr);
    const Ptr made(instance.pointer);
    if (ierr != 0 || made.is_none()) {
        element = Ptr::none();
        PGERRX(ierr, "NEWELB");
        return;
    }
    // Key 2 is set from the external number here, and the same number goes into the record below.
    // Look-ups use the key and GELIDT reads the word, so the two must agree.
    dorvel::CNGKEY(kElement, made.value, 2, ielnx - largest_integer());
    {
        // All words at once: the record is new, so one store call fills it.
        // An element of a few nodes keeps its words on the stack.
        const auto size = static_cast<std::size_t>(ba::FixedSize + n);
        std::array<std::int32_t, 64> small;
        std::vector<std::int32_t> large;
        std::span<std::int32_t> w;
        // The limit counts the fixed words as well as the nodes: 64 words in all still fit in the
        // array, and 65 go to the vector. Either way `w` covers exactly the record's size.
        if (size <= small.size()) {
            w = std::span(small).first(size);
        } else {
            large.resize(size);
            w = large;
        }
        // Makes every word a none pointer first, so chains, loads, spare words and nodes not given
        // start out empty. The integer words must be set after this, or they would be lost.
        std::fill(w.begin(), w.end(), dorvel::kNoPointer);
        w[el::Kind] = kKindBasic;
        // Key 1 comes back with the new instance, so it need not be read from the store as
        // number_of_new does.
        w[el::InternalNumber] = instance.keys[0];
        w[el::NodeCount] = n;
        w[el::Tag] = 0;
        w[ba::External] = ielnx;
        w[ba::ElementType] = type;
        w[ba::Extra] = extra;
        if (nodes_given != 0)
            for (int k = 0; k < n; ++k)
                w[static_cast<std::size_t>(ba::Nodes + k)] = nodes[static_cast<std::size_t>(k)].value;
        dorvel::put_new_words(kElement, instance, 0, w);
    }
    if (nodes_given != 0 && PRGSWT(3)) {
        for (int k = 0; k < n; ++k)
            NEWNEL(nodes[static_cast<std::size_t>(k)], made);
    }
    element = made;
}

}  // namespace

void pg::NEWELB(std::int32_t type, std::int32_t ielnx, int nodes_given, std::span<const Ptr> nodes, int n, Ptr& element,
                int& ierr)
{
    // The extra word starts at 0 and the number is looked up, so a taken one comes back as a
    // status.
    make_basic_element(type, ielnx, 0, nodes_given, nodes, n, false, element, ierr);
}

void pg::new_basic_element(std::int32_t type, std::int32_t ielnx, std::int32_t extra, std::span<const Ptr> nodes,
                           Ptr& element, int& ierr)
{
    // Skips the duplicate search: the caller must already know that the external number is not in
    // use. The nodes are always taken as given, and their count is the size of the span.
    make_basic_element(type, ielnx, extra, 1, nodes, static_cast<int>(nodes.size()), true, element, ierr);
}

void pg::DELEL(Ptr element, int& ierr)
{
    if (element.is_none())
        return;
    // Internal numbers must stay 1 to n without gaps, so the element with the highest number takes
    // over the one set free. Deleting number 2 of five turns number 5 into 2 and leaves 1 to 4;
    // deleting number 5 moves nothing.
    std::int32_t kind = 0;
    std::int32_t number = 0;
    Ptr highest;
    {
        const View words(DataType::Element, element);  // pinned while the key index is searched
        kind = words.geti(el::Kind);
        number = words.geti(el::InternalNumber);
        int count = 0;
        // With dense numbers the count is also the highest number, so looking it up in key 1 finds
        // the element to renumber. This is done before the deletion, while the count still
        // includes this element.
        dorvel::ANTDAT(kElement, count);
        int position = 0;
        highest = Ptr(pg::key_lookup(kElement, 1, count, position));
    }
    ierr = 0;
    // Tested before anything is removed, since delete_parts would treat any kind other than 1 as a
    // basic element.
    if (kind != kKindSuperelement && kind != kKindBasic)
        wrong_kind(kind, "DELEL");
    // Its loads go first, so that none is left referring to the element.
    if (remove_object_loads(element, DataType::Element))
        ierr = kElementHadLoads;
    // The loads do not prevent the deletion: the status only reports that there were some. The
    // parts go before the record, because their root, nodes and chain are found through its words.
    delete_parts(element, kind);
    dorvel::DELDAT(kElement, element.value);
    if (!highest.is_none() && highest != element) {
        // Both the word and key 1 take the number, and only after the old record is gone, so that
        // two elements do not hold the same number in the index.
        put_word(highest, el::InternalNumber, number);
        dorvel::CNGKEY(kElement, highest.value, 1, number);
    }
}

// --- Pointer and integer items ---------------------------------------------------------

void pg::GELIP(Ptr element, int ixnod, int lip, Ptr& pointer)
{
    // Mirrors the cases of put_pointer, but only reads.
    const std::int32_t kind = kind_of(element, 0, "GELIP");
    if (lip == lip::Node && ixnod != 0) {
        if (kind == kKindSuperelement) {
            pointer = Ptr(tree_node(tree_entry(element, ixnod, "GELIP")));
            return;
        }
        require_node_index(element, ixnod, "GELIP");
        pointer = Ptr(word(element, ba::Nodes + ixnod - 1));
        return;
    }
    if (kind == kKindBasic && is_per_node_code(lip) && ixnod != 0) {
        require_node_index(element, ixnod, "GELIP");
        const Ptr entry = per_node_entry(element, lip, "GELIP");
        // A missing entry and an entry holding none look the same to the caller: no pointer was
        // set for this node.
        pointer = entry.is_none() ? Ptr::none() : View(DataType::ElementNodeTree, entry).getp(pn::Values + ixnod - 1);
        return;
    }
    for (const PointerItem& item : kPointerItems) {
        const int at = kind == kKindSuperelement ? item.superelement : item.basic;
        if (item.code == lip && at >= 0 && ixnod == 0) {
            pointer = Ptr(word(element, at));
            return;
        }
    }
    stop_illegal_value("LIP", lip, "GELIP");
}

void pg::SELIP(Ptr element, int ixnod, int lip, Ptr pointer)
{
    put_pointer(element, ixnod, lip, pointer, true, "SELIP");
}

void pg::PELIP(Ptr element, int ixnod, int lip, Ptr pointer)
{
    put_pointer(element, ixnod, lip, pointer, false, "PELIP");
}

void pg::element_nodes(Ptr element, std::vector<Ptr>& nodes)
{
    const std::int32_t kind = kind_of(element, 0, "GELIP");
    const int n = word(element, el::NodeCount);
    // The caller's vector is emptied but can keep its storage, so one vector can serve for many
    // elements.
    nodes.clear();
    int k = 1;
    if (kind == kKindSuperelement) {
        // The tree NEWELS makes holds the keys 1 .. n: its entries in key
        // order are the nodes in index order. From a key that is not the
        // next index on, each index is searched as GELIP searches it.
        int handle = dorvel::kNoPointer;
        dorvel::AVLFST(kTree, handle, word(element, se::NodeTree));
        // Leaves the loop with k at the first index not yet read. With keys 1, 2, 4 and a count of
        // 4, it stops at k = 3 with two nodes stored, and the loop below goes on from 3.
        for (; k <= n && handle != dorvel::kNoPointer; ++k) {
            std::int32_t key = 0;
            int length = 1;
            dorvel::AVLKEY(kTree, handle, std::span(&key, 1), length);
            if (length != 1 || key != k)
                break;
            nodes.push_back(Ptr(tree_node(handle)));
            dorvel::AVLNXT(kTree, handle, handle);
        }
        // A tree that holds keys past the element's node count: one of the
        // two is damaged, and the nodes past the count would go unread.
        if (k > n && handle != dorvel::kNoPointer)
            damaged_instances(DataType::Element, "GELIP");
    }
    // For a basic element k is still 1, so this reads every node. After a complete tree walk k is
    // n + 1 and nothing is left to do.
    for (; k <= n; ++k) {
        Ptr node;
        GELIP(element, k, lip::Node, node);
        nodes.push_back(node);
    }
}

void pg::GELIDT(Ptr element, int lidata, std::int32_t& value)
{
    // Read often (the drawing reads three words of every element it draws):
    // the kind and the word through one view.
    const View words(DataType::Element, element);
    const std::int32_t kind = kind_in(words, 0, "GELIDT");
    // Stays -1 for an unknown item and for one the element's kind does not have, so both end in
    // the same stop and no word of the other kind's layout is read by mistake.
    int at = -1;
    switch (lidata) {
    // clang-format off
    case lidata::ElementKind: at = el::Kind; break;
    case lidata::InternalElementNumber: at = el::InternalNumber; break;
    case lidata::NodeCount: at = el::NodeCount; break;
    case lidata::ElementTag: at = el::Tag; break;
    case lidata::SuperelementType: at = kind == kKindSuperelement ? se::Type : -1; break;
    case lidata::SuperelementIndex: at = kind == kKindSuperelement ? se::Index : -1; break;
    case lidata::ExternalElement: at = kind == kKindBasic ? ba::External : -1; break;
    case lidata::ElementType: at = kind == kKindBasic ? ba::ElementType : -1; break;
    case lidata::ElementExtra: at = kind == kKindBasic ? ba::Extra : -1; break;
    default: break;
        // clang-format on
    }
    if (at < 0)
        stop_illegal_value("LIDATA", lidata, "GELIDT");
    value = words.geti(at);
}

void pg::element_heads(Ptr element, ElementHeads& heads)
{
    const View words(DataType::Element, element);
    heads.kind = kind_in(words, 0, "GELIDT");
    heads.node_count = words.geti(el::NodeCount);
    // Superelement elements have no such word, so they report type 0.
    heads.type = heads.kind == kKindBasic ? words.geti(ba::ElementType) : 0;
}

void pg::PELIDT(Ptr element, int lidata, std::int32_t value, int& ierr)
{
    ierr = 0;
    // Few items can be written: the tag for both kinds, and the external number, type and extra
    // word for basic elements. The node count and internal number are refused, since the record's
    // length and key 1 depend on them.
    const std::int32_t kind = kind_of(element, 0, "PELIDT");
    if (lidata == lidata::ElementTag) {
        put_word(element, el::Tag, value);
        return;
    }
    if (kind == kKindBasic && lidata == lidata::ExternalElement) {
        // The same checks as a new basic element: key 2 must stay negative
        // and unique, or the element would pass for a superelement element.
        require_external(value, "PELIDT");
        Ptr existing;
        GIPELB(value, existing);
        // Finding the element itself is no duplicate: giving an element the number it already has
        // succeeds.
        if (!existing.is_none() && existing != element) {
            ierr = kDuplicateBasicElement;
            return;
        }
        // Word and key change together. GIPELB searches by the key while GELIDT returns the word.
        put_word(element, ba::External, value);
        dorvel::CNGKEY(kElement, element.value, 2, value - largest_integer());
        return;
    }
    if (kind == kKindBasic && (lidata == lidata::ElementType || lidata == lidata::ElementExtra)) {
        put_word(element, lidata == lidata::ElementType ? ba::ElementType : ba::Extra, value);
        return;
    }
    stop_illegal_value("LIDATA", lidata, "PELIDT");
}

void pg::GELTG(Ptr element, int itagno, int& digit)
{
    if (itagno < 1 || itagno > 4)
        stop_illegal_value_wide("ITAGNO", itagno, "GELTG");
    std::int32_t tag = 0;
    GELIDT(element, lidata::ElementTag, tag);
    digit = tag_digit(tag, itagno);
}

// --- Matrix, nodes and z-vectors -------------------------------------------------------

void pg::GELTMT(Ptr element, std::span<float, 12> matrix)
{
    const View words(DataType::Element, element);
    // The matrix words exist only in the superelement layout; in a basic element the same offsets
    // would hold other data.
    kind_in(words, kKindSuperelement, "GELTMT");
    for (int i = 0; i < 12; ++i)
        matrix[static_cast<std::size_t>(i)] = words.getr(se::Matrix + i);
}

void pg::PELTMT(Ptr element, std::span<const float, 12> matrix)
{
    kind_of(element, kKindSuperelement, "PELTMT");
    View words(DataType::Element, element);
    for (int i = 0; i < 12; ++i)
        words.putr(se::Matrix + i, matrix[static_cast<std::size_t>(i)]);
}

void pg::GELBIP(Ptr element, int maximum, std::span<Ptr> nodes, int& n)
{
    const View words(DataType::Element, element);
    kind_in(words, kKindBasic, "GELBIP");
    n = words.geti(el::NodeCount);
    // Copies no more than the record, the caller's maximum and the span allow, and nothing for a
    // negative maximum. `n` still returns the full count: with 8 nodes and a maximum of 4, four
    // are copied and n is 8, which tells the caller that some were left out.
    const int count = std::min({n, std::max(maximum, 0), static_cast<int>(nodes.size())});
    for (int k = 0; k < count; ++k)
        nodes[static_cast<std::size_t>(k)] = words.getp(ba::Nodes + k);
}

void pg::GELZVC(Ptr element, int ixnod, Xyz& vector)
{
    require_node_index(element, ixnod, "GELZVC");
    // An element without an entry for code 8 has zero vectors, so the result is set before the
    // chain is searched.
    vector = {0, 0, 0};
    const Ptr entry = per_node_entry(element, kZVectorCode, "GELZVC");
    if (entry.is_none())
        return;
    const int n = word(element, el::NodeCount);
    const View words(DataType::ElementNodeTree, entry);
    // The vectors follow the n pointer words, three reals each. With 4 nodes, node 2 has its
    // vector at offsets 7, 8 and 9 from the first value.
    for (int i = 0; i < 3; ++i)
        vector[static_cast<std::size_t>(i)] = words.getr(pn::Values + n + 3 * (ixnod - 1) + i);
}

void pg::PELZVC(Ptr element, int ixnod, const Xyz& vector)
{
    require_node_index(element, ixnod, "PELZVC");
    // The first vector set for any node makes the entry with room for all nodes, so later calls
    // only overwrite their own three words.
    const Ptr entry = per_node_entry_made(element, kZVectorCode, "PELZVC");
    const int n = word(element, el::NodeCount);
    View words(DataType::ElementNodeTree, entry);
    for (int i = 0; i < 3; ++i)
        words.putr(pn::Values + n + 3 * (ixnod - 1) + i, vector[static_cast<std::size_t>(i)]);
}

// --- Look-up, scans and counts ------------------------------------------------------------

void pg::GIPELS(std::int32_t isutp, std::int32_t isuin, Ptr& element)
{
    // A superelement includes each occurrence through one element: NEWELS
    // refuses a second.
    element = find_keyed(DataType::Element, 2, isutp, se::Type, se::Index, isuin, 1, "GIPELS");
}

std::vector<std::int32_t> pg::superelement_indices(std::int32_t isutp)
{
    std::vector<std::int32_t> indices;
    int position = 0;
    // Starts from the position key_lookup gives and steps down while key 2 is still this type, so
    // it relies on that position being the last of the equal keys. If positions 4 to 6 hold the
    // type, it reads 6, 5, 4 and ends at 3.
    for (Ptr element(pg::key_lookup(kElement, 2, isutp, position)); !element.is_none();) {
        indices.push_back(word(element, se::Index));
        std::int32_t value = 0;
        element = Ptr(pg::key_at(kElement, 2, --position, value));
        if (value != isutp)
            break;
    }
    // The walk ran downwards, so this restores key order. The indices themselves are not sorted by
    // value.
    std::reverse(indices.begin(), indices.end());
    return indices;
}

void pg::GIPELB(std::int32_t ielnx, Ptr& element)
{
    // A number at or above the largest integer would give a key of 0 or more and could match a
    // superelement element: with 1000 as the largest, 1007 would look up type 7.
    require_external(ielnx, "GIPELB");
    int position = 0;
    element = Ptr(pg::key_lookup(kElement, 2, ielnx - largest_integer(), position));
}

void pg::GELXSQ(std::int32_t n, std::int32_t& isutp, std::int32_t& isuin, std::int32_t& ielnx, Ptr& element)
{
    std::int32_t value = 0;
    element = Ptr(pg::key_at(kElement, 2, n, value));
    // Cleared first, so the outputs that do not apply to the kind found are 0, as are all three
    // when there is no n-th element.
    isutp = isuin = ielnx = 0;
    if (element.is_none())
        return;
    // The sign of key 2 alone tells the kind. For a basic element the key gives the external
    // number back without reading the record, whereas the index of a superelement element is in
    // the record only.
    if (value < 0) {
        ielnx = value + largest_integer();
        return;
    }
    isutp = value;
    isuin = word(element, se::Index);
}

void pg::GNTEL(std::int32_t n, Ptr& element)
{
    std::int32_t value = 0;
    // Works as a look-up by internal number because key 1 runs from 1 to the count without gaps:
    // the n-th key is number n.
    element = Ptr(pg::key_at(kElement, 1, n, value));
}

// This walk and GNXEL go through the instances by address, not by internal number, so the
// renumbering in DELEL does not change their order.
void pg::GFSEL(Ptr& element) { element = Ptr(dorvel::GPTNXT(kElement, 1)); }

void pg::GNXEL(Ptr element, Ptr& next) { next = Ptr(dorvel::GPTNXT(kElement, element.value)); }

// The count is also the highest internal number in use, so 1 to count are the valid arguments of
// GNTEL.
void pg::CNTEL(int& count) { dorvel::ANTDAT(kElement, count); }
