// Load cases (110), load heads (111), load index trees (112) and load data
// entries (113).
//
// A head gathers the entries of one load case, one load kind and one loaded
// object, and sits in two chains: the load case's chain for its kind and the
// object's chain for its kind, each newest first. A load case that loses its
// last head is deleted, as is a head that loses its last entry and an index
// node that loses its last entry, so that every container left has loads.

#include "datamodel/pg.h"
#include "datamodel/loads.h"
#include "datamodel/numbered.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
using pg::View;
namespace lc = pg::layout::load_case;
namespace lh = pg::layout::load_head;
namespace ld = pg::layout::load_data;

constexpr DataType kCase = DataType::LoadCase;
constexpr DataType kHead = DataType::LoadHead;
constexpr DataType kIndex = DataType::LoadIndexTree;
constexpr DataType kEntry = DataType::LoadData;
constexpr int kIndexType = pg::number(kIndex);

constexpr int kMaxIndexWords = 10;

// --- Load kinds ----------------------------------------------------------------

enum class Carrier { None, Node, Element, Geometry, Acfd };

struct Kind {
    int number;
    Carrier carrier;
    int case_word;  // the load case's word for its newest head of the kind
    int lip;        // item code of that word, in the load case and in the object
};

std::optional<Kind> kind_of(int kind)
{
    switch (kind) {
    // clang-format off
    case 1: return Kind{kind, Carrier::None, lc::Heads, pg::lip::load_head(kind)};
    case 30: return Kind{kind, Carrier::None, lc::Kind30, pg::lip::load_head(kind)};
    case 31: return Kind{kind, Carrier::Element, lc::Kind31, pg::lip::load_head(kind)};
    case 2: case 3: case 5: case 6:
        return Kind{kind, Carrier::Node, lc::Heads + kind - 1, pg::lip::load_head(kind)};
    case 4: case 7: case 8: case 9:
        return Kind{kind, Carrier::Element, lc::Heads + kind - 1, pg::lip::load_head(kind)};
    case 18: return Kind{kind, Carrier::Acfd, lc::Heads + kind - 1, pg::lip::load_head(kind)};
    default:
        if (kind >= 10 && kind <= 17)
            return Kind{kind, Carrier::Geometry, lc::Heads + kind - 1, pg::lip::load_head(kind)};
        return std::nullopt;
        // clang-format on
    }
}

Kind require_kind(int kind, std::string_view routine)
{
    const std::optional<Kind> k = kind_of(kind);
    if (!k)
        pg::stop_illegal_value("LODKD", kind, routine);
    return *k;
}

// The geometry objects of load kinds 10 .. 17 belong to other programs of
// the family; their routines are the link stubs, which stop.
struct GeometryStubs {
    void (*set)();
    void (*count)();
    void (*get)();
};

constexpr std::array<GeometryStubs, 7> kGeometry = {{
    {pg::SPNTIP, pg::CNTPNT, pg::GPNTIP},
    {pg::SLINIP, pg::CNTLIN, pg::GLINIP},
    {pg::SSURIP, pg::CNTSUR, pg::GSURIP},
    {pg::SBODIP, pg::CNTBOD, pg::GBODIP},
    {pg::STUBIP, pg::NUMTUB, pg::GTUBIP},
    {pg::SPCHIP, pg::NUMPCH, pg::GPCHIP},
    {pg::SPBSIP, pg::NUMPBS, pg::GPBSIP},
}};

const GeometryStubs& geometry(const Kind& kind)
{
    return kGeometry[static_cast<std::size_t>(std::min(kind.number - 10, 6))];
}

// --- Words of one instance ---------------------------------------------------------

Ptr get_ptr(DataType type, Ptr instance, int word) { return View(type, instance).getp(word); }

void put_ptr(DataType type, Ptr instance, int word, Ptr value) { View(type, instance).putp(word, value); }

std::int32_t get_int(DataType type, Ptr instance, int word) { return View(type, instance).geti(word); }

// --- The loaded object's newest head of a kind ----------------------------------------

Ptr object_head(const Kind& kind, Ptr object)
{
    Ptr head;
    switch (kind.carrier) {
    // clang-format off
    case Carrier::Node: pg::GNODIP(object, 0, kind.lip, head); break;
    case Carrier::Element: pg::GELIP(object, 0, kind.lip, head); break;
    case Carrier::Geometry: geometry(kind).get(); break;
    case Carrier::Acfd: pg::GACFLH(object, head); break;
    case Carrier::None: break;
        // clang-format on
    }
    return head;
}

void set_object_head(const Kind& kind, Ptr object, Ptr head)
{
    switch (kind.carrier) {
    // clang-format off
    case Carrier::Node: pg::SNODIP(object, 0, kind.lip, head); break;
    case Carrier::Element: pg::SELIP(object, 0, kind.lip, head); break;
    case Carrier::Geometry: geometry(kind).set(); break;
    case Carrier::Acfd: pg::PACFLH(object, head); break;
    case Carrier::None: break;
        // clang-format on
    }
}

int count_objects(const Kind& kind)
{
    int count = 0, entries = 0;
    switch (kind.carrier) {
    // clang-format off
    case Carrier::Node: pg::CNTNOD(count, entries); break;
    case Carrier::Element: pg::CNTEL(count); break;
    case Carrier::Geometry: geometry(kind).count(); break;
    case Carrier::Acfd: pg::CNTACF(count); break;
    case Carrier::None: break;
        // clang-format on
    }
    return count;
}

// --- Heads ---------------------------------------------------------------------------

int index_words_of(Ptr head) { return get_int(kHead, head, lh::IndexWords); }

// Kinds 1 and 30 load no object; every other kind loads one.
void check_object(const Kind& kind, Ptr object, std::string_view routine)
{
    if (kind.carrier == Carrier::None && !object.is_none())
        pg::stop_illegal_value("IPNOE", object.value, routine);
}

// The index node of a key (the first NIDX - 1 index words), or none.
Ptr find_index_node(Ptr root, std::span<const std::int32_t> key)
{
    int last = 0, node = 0;
    dorvel::AVLFND(kIndexType, key, static_cast<int>(key.size()), last, node, root.value);
    return Ptr(node);
}

// The caller's data word of an index node: the first entry with its key.
Ptr node_anchor(Ptr node)
{
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kIndexType, node.value, index, first, length);
    std::int32_t value = 0;
    dorvel::GEI4VA(index, first, length, value);
    return Ptr(value);
}

void set_node_anchor(Ptr node, Ptr entry)
{
    int index = 0, first = 0, length = 0;
    dorvel::AVLDAT(kIndexType, node.value, index, first, length);
    dorvel::PUI4VA(index, first, length, entry.value);
}

// Where the first entry of a chain is kept: the head's word 8 when the head
// has one index word, else the data word of the chain's index node.
Ptr chain_anchor(Ptr head, Ptr node) { return node.is_none() ? get_ptr(kHead, head, lh::First) : node_anchor(node); }

void set_chain_anchor(Ptr head, Ptr node, Ptr entry)
{
    if (node.is_none())
        put_ptr(kHead, head, lh::First, entry);
    else
        set_node_anchor(node, entry);
}

// A load case whose head words are all none holds nothing and is deleted.
void delete_case_if_empty(Ptr load_case)
{
    {
        View words(kCase, load_case);
        for (int w = lc::Heads; w < lc::Size; ++w)
            if (!words.getp(w).is_none())
                return;
    }
    dorvel::DELDAT(pg::number(kCase), load_case.value);
}

// Deletes a head (with its index tree, which must hold no entry) and takes
// it out of its load case's chain and its object's chain; a load case left
// without heads is deleted too.
void remove_head(Ptr head, std::string_view routine)
{
    std::int32_t kind_number = 0;
    Ptr load_case, older_in_case, newer_in_case, older_on_object, newer_on_object, object, first;
    int index_words = 1;
    {
        View words(kHead, head);
        kind_number = words.geti(lh::Kind);
        index_words = words.geti(lh::IndexWords);
        load_case = words.getp(lh::Case);
        older_in_case = words.getp(lh::OlderInCase);
        newer_in_case = words.getp(lh::NewerInCase);
        older_on_object = words.getp(lh::OlderOnObject);
        newer_on_object = words.getp(lh::NewerOnObject);
        object = words.getp(lh::Object);
        first = words.getp(lh::First);
    }
    const Kind kind = require_kind(kind_number, routine);
    if (index_words > 1 && !first.is_none()) {
        int root = first.value;
        dorvel::DELAVL(kIndexType, root);
    }
    dorvel::DELDAT(pg::number(kHead), head.value);

    if (newer_in_case.is_none()) {
        put_ptr(kCase, load_case, kind.case_word, older_in_case);
        if (older_in_case.is_none())
            delete_case_if_empty(load_case);
        else
            put_ptr(kHead, older_in_case, lh::NewerInCase, Ptr::none());
    } else {
        put_ptr(kHead, newer_in_case, lh::OlderInCase, older_in_case);
        if (!older_in_case.is_none())
            put_ptr(kHead, older_in_case, lh::NewerInCase, newer_in_case);
    }

    if (kind.carrier == Carrier::None)
        return;
    if (newer_on_object.is_none()) {
        set_object_head(kind, object, older_on_object);
        if (!older_on_object.is_none())
            put_ptr(kHead, older_on_object, lh::NewerOnObject, Ptr::none());
    } else {
        put_ptr(kHead, newer_on_object, lh::OlderOnObject, older_on_object);
        if (!older_on_object.is_none())
            put_ptr(kHead, older_on_object, lh::NewerOnObject, newer_on_object);
    }
}

// Takes an index node that lost its last entry out of its tree and deletes
// it; true when the tree is left empty.
bool remove_index_node(Ptr head, Ptr node)
{
    const Ptr root = get_ptr(kHead, head, lh::First);
    dorvel::AVLREM(kIndexType, node.value, root.value);
    int deleted = node.value;
    dorvel::AVLDEL(kIndexType, deleted);
    int first = 0;
    dorvel::AVLFST(kIndexType, first, root.value);
    return first == dorvel::kNoPointer;
}

// After a creation failed half-way: drops the index node and head that the
// failure left without entries (and with them a load case left without
// heads), so that no container without loads stays behind.
void drop_empty(Ptr load_case, Ptr head, Ptr node)
{
    if (head.is_none()) {
        if (!load_case.is_none())
            delete_case_if_empty(load_case);
        return;
    }
    if (!node.is_none() && node_anchor(node).is_none())
        remove_index_node(head, node);
    Ptr first;
    pg::GIPLDF(head, first);
    if (first.is_none())
        remove_head(head, "NEWLOD");
}

void check_index_words(Ptr head, int index_words, std::string_view routine)
{
    const int stored = index_words_of(head);
    if (index_words != stored) {
        pg::SPGMSG(-15);
        zantip::MSGTXT("NIDX");
        zantip::MSGINT(index_words);
        zantip::MSGTXT("NIDX2");
        zantip::MSGINT(stored);
        zantip::SYSERR(routine);
    }
    if (index_words < 1 || index_words > kMaxIndexWords)
        pg::stop_illegal_value("NIDX", index_words, routine);
}

void check_count(std::string_view name, int given, std::string_view stored_name, int stored, std::string_view routine)
{
    if (given == stored)
        return;
    pg::SPGMSG(-15);
    zantip::MSGTXT(name);
    zantip::MSGINT(given);
    zantip::MSGTXT(stored_name);
    zantip::MSGINT(stored);
    zantip::SYSERR(routine);
}

// The integer and real counts of an entry, whose values fill its words
// after the fixed ones: counts that do not were damaged.
std::pair<int, int> value_counts(const View& words, std::string_view routine)
{
    pg::require_known_length(words, routine);
    const int ni = words.geti(ld::IntegerCount);
    const int nr = words.geti(ld::RealCount);
    if (ni < 0 || nr < 0 || std::int64_t{ld::Values} + ni + nr != words.length())
        pg::damaged_instances(kEntry, routine);
    return {ni, nr};
}

}  // namespace

// --- Load cases ------------------------------------------------------------------------

void pg::GIPLCA(std::int32_t number, Ptr& load_case) { load_case = numbered::find(kCase, number); }

void pg::GFSLCA(Ptr& load_case) { load_case = Ptr(dorvel::GPTNXT(pg::number(kCase), 1)); }

void pg::GNXLCA(Ptr load_case, Ptr& next) { next = Ptr(dorvel::GPTNXT(pg::number(kCase), load_case.value)); }

void pg::GNTLCA(int n, Ptr& load_case) { load_case = numbered::nth(kCase, n); }

void pg::GLCADT(Ptr load_case, int LIDATA, std::int32_t& value)
{
    const int word = LIDATA == lidata::LoadCaseNumber ? lc::Number : LIDATA == lidata::LoadCaseMarker ? lc::Marker : -1;
    if (word < 0)
        stop_illegal_value("LIDATA", LIDATA, "GLCADT");
    value = get_int(kCase, load_case, word);
    // A load case's number is held twice, in its word and as its key, which
    // NEWLOD and PLCADT set together: a number that is not its key is
    // damage, not a load case to write or print.
    if (word == lc::Number) {
        std::int32_t key = 0;
        dorvel::GVAKEY(pg::number(kCase), load_case.value, 1, key);
        if (key != value)
            damaged_instances(kCase, "GLCADT");
    }
}

void pg::PLCADT(Ptr load_case, int LIDATA, std::int32_t value)
{
    const int word = LIDATA == lidata::LoadCaseNumber ? lc::Number : LIDATA == lidata::LoadCaseMarker ? lc::Marker : -1;
    if (word < 0)
        stop_illegal_value("LIDATA", LIDATA, "PLCADT");
    View(kCase, load_case).puti(word, value);
    if (word == lc::Number)
        numbered::set_number(kCase, load_case, value);
}

void pg::GLCAIP(Ptr load_case, int LIP, Ptr& pointer)
{
    int word = -1;
    if (LIP >= lip::load_head(1) && LIP <= lip::load_head(18))
        word = lc::Heads + LIP - lip::load_head(1);
    else if (LIP >= 70 && LIP <= lip::load_head(31))
        word = LIP - 50;
    else if (LIP == lip::LoadCaseSpare)
        word = lc::Item14;
    else
        stop_illegal_value("LIP", LIP, "GLCAIP");
    pointer = get_ptr(kCase, load_case, word);
}

void pg::GLHDIP(Ptr head, int LIP, Ptr& pointer)
{
    if (LIP < lip::LoadCase || LIP > lip::LoadedObject)
        stop_illegal_value("LIP", LIP, "GLHDIP");
    pointer = get_ptr(kHead, head, LIP - lip::LoadCase + lh::Case);
}

void pg::CNTLOD(int LIDATA, int& count)
{
    if (LIDATA < lidata::LoadCases || LIDATA > lidata::LoadData)
        stop_illegal_value("LN", LIDATA, "CNTLOD");
    count = 0;
    dorvel::ANTDAT(LIDATA - lidata::LoadCases + pg::number(kCase), count);
}

// Every live head sits in the chain of its load case for its kind, and
// every live entry in the chain of its head: the readers find loads only
// there, so a head or an entry that no chain reaches would be left out of
// what they print and write without a word. Each head and entry reached
// must name the load case and head it was reached from, a head of a kind
// that loads an object must name one, and the count reached must be the
// count held.
void pg::check_loads(std::string_view routine)
{
    std::int32_t heads_reached = 0, entries_reached = 0;
    dorvel::WalkGuard cases = walk_guard(kCase, routine);
    dorvel::WalkGuard heads = walk_guard(kHead, routine);
    dorvel::WalkGuard entries = walk_guard(kEntry, routine);
    for (Ptr load_case(dorvel::GPTNXT(pg::number(kCase), 1)); !load_case.is_none();
         load_case = Ptr(dorvel::GPTNXT(pg::number(kCase), load_case.value))) {
        cases.step();
        // The words of kinds 1 .. 18, 30 and 31; those between name no head.
        for (int word = lc::Heads; word < lc::Item14; word = word == lc::Heads + 17 ? lc::Kind30 : word + 1) {
            const std::int32_t kind = word == lc::Kind30 ? 30 : word == lc::Kind31 ? 31 : word - lc::Heads + 1;
            const bool carries_object = require_kind(kind, routine).carrier != Carrier::None;
            Ptr newer;
            for (Ptr head = get_ptr(kCase, load_case, word); !head.is_none();) {
                heads.step();
                ++heads_reached;
                Ptr older;
                {
                    View words(kHead, head);
                    // A kind that loads an object must name one: the readers
                    // would print and write the none value as the object.
                    if (words.geti(lh::Kind) != kind || words.getp(lh::Case) != load_case ||
                        words.getp(lh::NewerInCase) != newer ||
                        (carries_object && words.getp(lh::Object).is_none()))
                        damaged_instances(kHead, routine);
                    older = words.getp(lh::OlderInCase);
                }
                Ptr entry;
                for (GIPLDF(head, entry); !entry.is_none();) {
                    entries.step();
                    ++entries_reached;
                    {
                        View words(kEntry, entry);
                        if (words.getp(ld::Head) != head || words.getp(ld::Case) != load_case)
                            damaged_instances(kEntry, routine);
                    }
                    Ptr next;
                    GNXLOD(entry, next);
                    entry = next;
                }
                newer = head;
                head = older;
            }
        }
    }
    int held = 0;
    dorvel::ANTDAT(pg::number(kHead), held);
    if (heads_reached != held)
        damaged_instances(kHead, routine);
    dorvel::ANTDAT(pg::number(kEntry), held);
    if (entries_reached != held)
        damaged_instances(kEntry, routine);
}

// --- Heads -------------------------------------------------------------------------------

void pg::GIPLHH(Ptr load_case, int LODKD, Ptr IPNOE, Ptr& head)
{
    const Kind kind = require_kind(LODKD, "GIPLHH");
    check_object(kind, IPNOE, "GIPLHH");
    if (kind.carrier == Carrier::None) {
        head = get_ptr(kCase, load_case, kind.case_word);
        return;
    }
    const int objects = count_objects(kind);
    int cases = 0;
    CNTLOD(lidata::LoadCases, cases);
    // Walk the shorter of the two chains: an object has at most one head of
    // a kind per load case, a load case at most one per object.
    dorvel::WalkGuard walk = walk_guard(kHead, "GIPLHH");
    if (objects > cases) {
        head = object_head(kind, IPNOE);
        while (!head.is_none() && get_ptr(kHead, head, lh::Case) != load_case) {
            walk.step();
            head = get_ptr(kHead, head, lh::OlderOnObject);
        }
    } else {
        head = get_ptr(kCase, load_case, kind.case_word);
        while (!head.is_none() && get_ptr(kHead, head, lh::Object) != IPNOE) {
            walk.step();
            head = get_ptr(kHead, head, lh::OlderInCase);
        }
    }
}

// --- Creating a load ------------------------------------------------------------------------

void pg::NEWLOD(std::int32_t number, int LODKD, Ptr IPNOE, int NIDX, std::span<const std::int32_t> index, int ni,
                int nr, Ptr& entry, int& IERR)
{
    IERR = 0;
    entry = Ptr::none();
    if (NIDX < 1 || NIDX > kMaxIndexWords || (NIDX != 1 && LODKD == 30) ||
        index.size() < static_cast<std::size_t>(NIDX - 1))
        stop_illegal_value("NIDX", NIDX, "NEWLOD");
    if (ni < 0)
        stop_illegal_value("NI", ni, "NEWLOD");
    if (nr < 0)
        stop_illegal_value("NR", nr, "NEWLOD");
    // The kind and the object are checked before anything is made, so that a
    // refused load leaves no empty load case behind.
    const Kind kind = require_kind(LODKD, "GIPLHH");
    check_object(kind, IPNOE, "GIPLHH");

    Ptr load_case;
    GIPLCA(number, load_case);
    if (load_case.is_none()) {
        load_case = numbered::create(kCase, number, lc::Size, 0, "NEWLOD", IERR);
        if (IERR != 0)
            return;
        View words(kCase, load_case);
        words.puti(lc::Number, number);
        words.puti(lc::Marker, 0);
        for (int w = lc::Heads; w < lc::Size; ++w)
            words.putp(w, Ptr::none());
        numbered::set_number(kCase, load_case, number);
    }
    View case_words(kCase, load_case);  // pinned while the chains change

    Ptr head;
    GIPLHH(load_case, LODKD, IPNOE, head);
    if (head.is_none()) {
        head = Ptr(dorvel::NEWDAT(pg::number(kHead), lh::Size, IERR));
        if (IERR != 0) {
            PGERRX(IERR, "NEWLOD");
            return drop_empty(load_case, Ptr::none(), Ptr::none());
        }
        int root = dorvel::kNoPointer;
        if (NIDX > 1) {
            dorvel::NEWAVL(kIndexType, root, IERR);
            if (IERR != 0) {
                PGERRX(IERR, "NEWLOD");
                dorvel::DELDAT(pg::number(kHead), head.value);
                return drop_empty(load_case, Ptr::none(), Ptr::none());
            }
        }
        View words(kHead, head);
        words.puti(lh::Kind, LODKD);
        words.puti(lh::IndexWords, NIDX);
        words.putp(lh::Case, load_case);
        for (int w = lh::OlderInCase; w <= lh::NewerOnObject; ++w)
            words.putp(w, Ptr::none());
        words.putp(lh::Object, IPNOE);
        words.putp(lh::First, Ptr(root));

        const Ptr older = case_words.getp(kind.case_word);
        words.putp(lh::OlderInCase, older);
        case_words.putp(kind.case_word, head);
        if (!older.is_none())
            put_ptr(kHead, older, lh::NewerInCase, head);
        if (kind.carrier != Carrier::None) {
            const Ptr older_on_object = object_head(kind, IPNOE);
            words.putp(lh::OlderOnObject, older_on_object);
            set_object_head(kind, IPNOE, head);
            if (!older_on_object.is_none())
                put_ptr(kHead, older_on_object, lh::NewerOnObject, head);
        }
    }
    View head_words(kHead, head);
    if (head_words.geti(lh::IndexWords) != NIDX)
        stop_illegal_value("NIDX", NIDX, "NEWLOD");

    Ptr node;
    if (NIDX > 1) {
        const Ptr root = head_words.getp(lh::First);
        const auto key = index.first(static_cast<std::size_t>(NIDX - 1));
        node = find_index_node(root, key);
        if (node.is_none()) {
            int made = dorvel::kNoPointer;
            dorvel::AVLNEW(kIndexType, key, NIDX - 1, 1, made, IERR);
            if (IERR != 0) {
                PGERRX(IERR, "NEWLOD");
                return drop_empty(load_case, head, Ptr::none());
            }
            node = Ptr(made);
            set_node_anchor(node, Ptr::none());
            int inserted = 0;
            dorvel::AVLINI(kIndexType, node.value, root.value, inserted);
            if (inserted != 0)
                zantip::SYSERR("NEWLOD");
        }
    }

    const Ptr made = Ptr(dorvel::NEWDAT(pg::number(kEntry), ld::Values + ni + nr, IERR));
    if (IERR != 0) {
        PGERRX(IERR, "NEWLOD");
        return drop_empty(load_case, head, node);
    }
    {
        View words(kEntry, made);
        words.putp(ld::Case, load_case);
        words.putp(ld::Head, head);
        words.putp(ld::IndexNode, node);
        words.putp(ld::Next, Ptr::none());
        words.putp(ld::Previous, Ptr::none());
        words.puti(ld::Integer, 0);
        words.putp(ld::Pointer1, Ptr::none());
        words.putp(ld::Pointer2, Ptr::none());
        words.puti(ld::IntegerCount, ni);
        words.puti(ld::Unused, 0);
        words.puti(ld::RealCount, nr);
    }

    // New entries go to the end of their chain: the last index word of a
    // load is its position there.
    Ptr last = chain_anchor(head, node);
    if (last.is_none()) {
        set_chain_anchor(head, node, made);
    } else {
        dorvel::WalkGuard walk = walk_guard(kEntry, "NEWLOD");
        for (Ptr next = get_ptr(kEntry, last, ld::Next); !next.is_none(); next = get_ptr(kEntry, last, ld::Next)) {
            walk.step();
            last = next;
        }
        put_ptr(kEntry, last, ld::Next, made);
        put_ptr(kEntry, made, ld::Previous, last);
    }
    entry = made;
}

// --- Values of an entry ----------------------------------------------------------------------

void pg::PLODAR(Ptr entry, int ni, std::span<const std::int32_t> integers, int nr, std::span<const float> reals)
{
    View words(kEntry, entry);
    const auto [stored_ni, stored_nr] = value_counts(words, "PLODAR");
    check_count("NI", ni, "NI2", stored_ni, "PLODAR");
    check_count("NR", nr, "NR2", stored_nr, "PLODAR");
    if (integers.size() < static_cast<std::size_t>(ni))
        stop_illegal_value("NI", ni, "PLODAR");
    if (reals.size() < static_cast<std::size_t>(nr))
        stop_illegal_value("NR", nr, "PLODAR");
    for (int i = 0; i < ni; ++i)
        words.puti(ld::Values + i, integers[static_cast<std::size_t>(i)]);
    for (int i = 0; i < nr; ++i)
        words.putr(ld::Values + ni + i, reals[static_cast<std::size_t>(i)]);
}

void pg::GLODAR(Ptr entry, int& ni, std::span<std::int32_t> integers, int& nr, std::span<float> reals)
{
    View words(kEntry, entry);
    const auto [stored_ni, stored_nr] = value_counts(words, "GLODAR");
    const int give_ni = std::clamp(std::min(ni, static_cast<int>(integers.size())), 0, stored_ni);
    const int give_nr = std::clamp(std::min(nr, static_cast<int>(reals.size())), 0, stored_nr);
    for (int i = 0; i < give_ni; ++i)
        integers[static_cast<std::size_t>(i)] = words.geti(ld::Values + i);
    for (int i = 0; i < give_nr; ++i)
        reals[static_cast<std::size_t>(i)] = words.getr(ld::Values + stored_ni + i);
    ni = stored_ni;
    nr = stored_nr;
}

// A combination term names a load case of the lower superelement, which the
// LOAD COMBINATION command takes only when it exists there: a number below 1
// or past the largest integer is damage, not a case to write or print.
void pg::combination_term(Ptr entry, std::int32_t& lower_case, float& factor, std::string_view routine)
{
    std::array<std::int32_t, 1> integers{};
    std::array<float, 1> reals{};
    int ni = 1;
    int nr = 1;
    GLODAR(entry, ni, integers, nr, reals);
    if (ni < 1 || nr < 1 || integers[0] < 1 || integers[0] > state().largest_integer)
        damaged_instances(kEntry, routine);
    lower_case = integers[0];
    factor = reals[0];
}

void pg::GLODIT(Ptr entry, std::int32_t& item, Ptr& pointer1, Ptr& pointer2)
{
    View words(kEntry, entry);
    pg::require_known_length(words, "GLODIT");
    item = words.geti(ld::Integer);
    pointer1 = words.getp(ld::Pointer1);
    pointer2 = words.getp(ld::Pointer2);
}

// --- Walking and finding entries ------------------------------------------------------------

void pg::GIPLDF(Ptr head, Ptr& entry)
{
    jurvak::TIMBGN(74, "GIPLDF");
    const Ptr first = get_ptr(kHead, head, lh::First);
    if (index_words_of(head) == 1) {
        entry = first;
    } else {
        int node = 0;
        dorvel::AVLFST(kIndexType, node, first.value);
        entry = node == dorvel::kNoPointer ? Ptr::none() : node_anchor(Ptr(node));
    }
    jurvak::TIMEND(74, "GIPLDF");
}

void pg::GNXLOD(Ptr entry, Ptr& next)
{
    Ptr head, node;
    {
        View words(kEntry, entry);
        next = words.getp(ld::Next);
        head = words.getp(ld::Head);
        node = words.getp(ld::IndexNode);
    }
    if (!next.is_none() || index_words_of(head) == 1)
        return;
    int following = 0;
    dorvel::AVLNXT(kIndexType, node.value, following);
    if (following != dorvel::kNoPointer)
        next = node_anchor(Ptr(following));
}

void pg::GIPLDI(Ptr head, int NIDX, std::span<const std::int32_t> index, Ptr& entry)
{
    check_index_words(head, NIDX, "GIPLDI");
    if (index.size() < static_cast<std::size_t>(NIDX))
        stop_illegal_value("NIDX", NIDX, "GIPLDI");
    Ptr node;
    if (NIDX > 1) {
        node = find_index_node(get_ptr(kHead, head, lh::First), index.first(static_cast<std::size_t>(NIDX - 1)));
        if (node.is_none()) {
            entry = Ptr::none();
            return;
        }
    }
    entry = chain_anchor(head, node);
    const std::int32_t position = index[static_cast<std::size_t>(NIDX - 1)];
    for (std::int32_t k = 2; k <= position && !entry.is_none(); ++k)
        entry = get_ptr(kEntry, entry, ld::Next);
}

void pg::GLODIX(Ptr entry, int NIDX, std::span<std::int32_t> index)
{
    Ptr head, node;
    {
        View words(kEntry, entry);
        head = words.getp(ld::Head);
        node = words.getp(ld::IndexNode);
    }
    check_index_words(head, NIDX, "GLODIX");
    if (index.size() < static_cast<std::size_t>(NIDX))
        stop_illegal_value("NIDX", NIDX, "GLODIX");
    if (NIDX > 1) {
        int length = NIDX - 1;
        dorvel::AVLKEY(kIndexType, node.value, index, length);
    } else {
        node = Ptr::none();
    }
    std::int32_t position = 1;
    dorvel::WalkGuard walk = walk_guard(kEntry, "GLODIX");
    for (Ptr at = chain_anchor(head, node); at != entry; ++position) {
        walk.step();
        if (at.is_none())
            stop_illegal_value("IPNXT", entry.value, "GLODIX");
        at = get_ptr(kEntry, at, ld::Next);
    }
    index[static_cast<std::size_t>(NIDX - 1)] = position;
}

// --- Deleting ------------------------------------------------------------------------------

void pg::DELLOD(Ptr entry)
{
    Ptr head, node, next, previous;
    {
        View words(kEntry, entry);
        head = words.getp(ld::Head);
        node = words.getp(ld::IndexNode);
        next = words.getp(ld::Next);
        previous = words.getp(ld::Previous);
    }
    if (index_words_of(head) == 1)
        node = Ptr::none();
    dorvel::DELDAT(pg::number(kEntry), entry.value);

    if (!previous.is_none()) {
        put_ptr(kEntry, previous, ld::Next, next);
        if (!next.is_none())
            put_ptr(kEntry, next, ld::Previous, previous);
        return;
    }
    if (!next.is_none()) {
        put_ptr(kEntry, next, ld::Previous, Ptr::none());
        set_chain_anchor(head, node, next);
        return;
    }
    // The entry was alone in its chain.
    if (!node.is_none()) {
        if (!remove_index_node(head, node))
            return;
    } else {
        put_ptr(kHead, head, lh::First, Ptr::none());
    }
    remove_head(head, "DELLOD");
}

bool pg::remove_object_loads(Ptr object, DataType object_type)
{
    std::vector<int> kinds;
    if (object_type == DataType::Node) {
        kinds = {2, 3, 5, 6};
    } else {
        std::int32_t element_kind = 0;
        GELIDT(object, lidata::ElementKind, element_kind);
        kinds = element_kind == 1 ? std::vector<int>{9} : std::vector<int>{4, 7, 8, 31};
    }
    bool had = false;
    for (int number : kinds) {
        const Kind kind = require_kind(number, "DELLOD");
        for (Ptr head = object_head(kind, object); !head.is_none(); head = object_head(kind, object)) {
            had = true;
            Ptr first;
            GIPLDF(head, first);
            if (first.is_none())
                remove_head(head, "DELLOD");
            else
                DELLOD(first);
        }
    }
    return had;
}

// --- ACFD data of auxiliaries ----------------------------------------------------------------
// No set-up of this program defines the auxiliaries' ACFD data-type, whose
// number and load-head word other programs of the family configure: load
// kind 18 stops here, saying so.

void pg::CNTACF(int&) { stop_not_in_this_program("CNTACF"); }
void pg::GACFLH(Ptr, Ptr&) { stop_not_in_this_program("GACFLH"); }
void pg::PACFLH(Ptr, Ptr) { stop_not_in_this_program("PACFLH"); }
