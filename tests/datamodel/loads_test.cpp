/*
 * Exercises the load records of a model: a load case holds heads, one for each pairing of kind and
 * object, and a head holds the entries, directly or under a tree of index keys. Tests make loads
 * with load, find the head with head_of, list its entries with walk and compare the four totals
 * from counts. The helpers take no model, so a SuperelementModel has to be constructed before
 * records are made. Deletion is tested as the reverse path, in which a container goes once its
 * last content is gone. The last test runs random steps against a plain map.
 */
#include "datamodel/pg.h"
#include "datamodel/loads.h"

#include "tests/datamodel/superelement_model.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
using V = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;
namespace lh = pg::layout::load_head;
namespace ld = pg::layout::load_data;

constexpr Ptr kNone = Ptr::none();

// One load without values; the status must be 0.
Ptr load(std::int32_t load_case, int kind, Ptr object, std::vector<std::int32_t> index = {1}, int ni = 0, int nr = 0)
{
    // Repeating the default index {1} for the same head does not clash: the new entry goes to the
    // end of the chain, as two loads on one node show.
    Ptr entry;
    int ierr = 99;
    pg::NEWLOD(load_case, kind, object, static_cast<int>(index.size()), index, ni, nr, entry, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(entry.is_none());
    return entry;
}

Ptr load_case(std::int32_t number)
{
    Ptr p;
    pg::GIPLCA(number, p);
    return p;
}

// The tests pass numbers whose load case exists, so none means that this load case has no head for
// the kind and object.
Ptr head_of(std::int32_t number, int kind, Ptr object)
{
    Ptr head;
    pg::GIPLHH(load_case(number), kind, object, head);
    return head;
}

// Word 15 is the load case and 20 the object. Words 16 and 17 link to the older and the newer head
// in the load case's chain, and 18 and 19 do the same in the object's chain.
Ptr head_word(Ptr head, int lip)
{
    Ptr p;
    pg::GLHDIP(head, lip, p);
    return p;
}

// The order is load cases, heads, index nodes, entries, so {1, 1, 0, 1} is a single load without
// an index tree.
V counts()
{
    V out;
    for (int lidata = 213; lidata <= 216; ++lidata) {
        int count = -1;
        pg::CNTLOD(lidata, count);
        out.push_back(count);
    }
    return out;
}

// The entries of a head in walking order.
std::vector<Ptr> walk(Ptr head)
{
    // GNXLOD gets the same variable as input and output, so it has to read the current entry
    // before it stores the next one.
    std::vector<Ptr> out;
    Ptr entry;
    for (pg::GIPLDF(head, entry); !entry.is_none(); pg::GNXLOD(entry, entry))
        out.push_back(entry);
    return out;
}

TEST(LoadTest, TheFirstLoadMakesItsLoadCaseHeadAndEntry)
{
    SuperelementModel model;
    const Ptr node = SuperelementModel::node();
    const Ptr entry = load(7, 2, node, {1}, 2, 3);

    EXPECT_EQ(counts(), (V{1, 1, 0, 1}));
    const Ptr lc = load_case(7);
    ASSERT_FALSE(lc.is_none());
    std::int32_t value = 0;
    pg::GLCADT(lc, 218, value);
    EXPECT_EQ(value, 7);
    pg::GLCADT(lc, 217, value);
    EXPECT_EQ(value, 0);

    // Only the kind-2 word of the load case is set.
    const Ptr head = head_of(7, 2, node);
    ASSERT_FALSE(head.is_none());
    for (int lip : {51, 52, 53, 68, 70, 74, 75, 76, 14}) {
        Ptr p;
        pg::GLCAIP(lc, lip, p);
        EXPECT_EQ(p, lip == 52 ? head : kNone) << lip;
    }
    // The four -1 words are the links to neighbouring heads, unset because this is the sole head
    // of both its load case and its node.
    EXPECT_EQ(SuperelementModel::words(DataType::LoadHead, head, 0, 8),
              (V{2, 1, lc.value, -1, -1, -1, -1, node.value, entry.value}));
    EXPECT_EQ(SuperelementModel::words(DataType::Node, node, pg::layout::node::LoadsKind2, pg::layout::node::LoadsKind6),
              (V{head.value, -1, -1, -1}));
    EXPECT_EQ(SuperelementModel::words(DataType::LoadData, entry, 0, 10),
              (V{lc.value, head.value, -1, -1, -1, 0, -1, -1, 2, 0, 3}));

    std::int32_t item = 9;
    Ptr p1, p2;
    pg::GLODIT(entry, item, p1, p2);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(p1, kNone);
    EXPECT_EQ(p2, kNone);
}

TEST(LoadTest, HeadsAreSharedPerCaseKindAndObjectAndChainedBothWays)
{
    SuperelementModel model;
    const Ptr a = SuperelementModel::node();
    const Ptr b = SuperelementModel::node();
    const Ptr e1 = load(1, 2, a);
    const Ptr e2 = load(1, 2, a);
    const Ptr h1 = head_of(1, 2, a);
    EXPECT_EQ(walk(h1), (std::vector<Ptr>{e1, e2}));
    EXPECT_EQ(counts(), (V{1, 1, 0, 2}));

    // Another object: a second head, now the load case's newest.
    load(1, 2, b);
    // A new head goes to the front of the chain: the load case's word 52 moves to h2, whose word
    // 16 leads back to h1.
    const Ptr h2 = head_of(1, 2, b);
    ASSERT_NE(h2, h1);
    Ptr newest;
    pg::GLCAIP(load_case(1), 52, newest);
    EXPECT_EQ(newest, h2);
    EXPECT_EQ(head_word(h2, 16), h1);
    EXPECT_EQ(head_word(h1, 17), h2);

    // Another load case on the same object: the object's chain.
    load(2, 2, a);
    const Ptr h3 = head_of(2, 2, a);
    EXPECT_EQ(SuperelementModel::words(DataType::Node, a, pg::layout::node::LoadsKind2, pg::layout::node::LoadsKind2),
              V{h3.value});
    EXPECT_EQ(head_word(h3, 18), h1);
    EXPECT_EQ(head_word(h1, 19), h3);
    EXPECT_EQ(head_of(2, 2, b), kNone);
    // Two load cases, three heads (case 1 with a and with b, case 2 with a) and four entries; a
    // one-word index makes no index nodes.
    EXPECT_EQ(counts(), (V{2, 3, 0, 4}));

    // Load cases in address order and by number.
    Ptr first, next, nth;
    pg::GFSLCA(first);
    pg::GNXLCA(first, next);
    EXPECT_EQ(first, load_case(1));
    EXPECT_EQ(next, load_case(2));
    pg::GNXLCA(next, next);
    EXPECT_EQ(next, kNone);
    pg::GNTLCA(2, nth);
    EXPECT_EQ(nth, load_case(2));
}

TEST(LoadTest, HeadLookupWalksEitherChain)
{
    // Few load cases and many nodes walk from the object; many load cases
    // and few nodes walk from the load case. Both must find the same heads.
    for (const auto& [nodes, cases] : {std::pair{5, 2}, std::pair{2, 5}}) {
        SCOPED_TRACE(testing::Message() << nodes << " nodes, " << cases << " load cases");
        SuperelementModel model;
        std::vector<Ptr> node;
        for (int i = 0; i < nodes; ++i)
            node.push_back(SuperelementModel::node());
        std::vector<std::vector<Ptr>> entry(static_cast<std::size_t>(cases));
        // Loads exist just where load case number plus node index is even: in load case 1, node 1
        // has one and node 0 has none. The other half must be answered with none, not with a
        // neighbour's head.
        for (int c = 1; c <= cases; ++c)
            for (int i = 0; i < nodes; ++i)
                if ((c + i) % 2 == 0)
                    entry[static_cast<std::size_t>(c - 1)].push_back(load(c, 3, node[static_cast<std::size_t>(i)]));
        for (int c = 1; c <= cases; ++c)
            for (int i = 0; i < nodes; ++i) {
                const Ptr head = head_of(c, 3, node[static_cast<std::size_t>(i)]);
                if ((c + i) % 2 != 0) {
                    EXPECT_EQ(head, kNone);
                    continue;
                }
                ASSERT_FALSE(head.is_none());
                EXPECT_EQ(head_word(head, 15), load_case(c));
                EXPECT_EQ(head_word(head, 20), node[static_cast<std::size_t>(i)]);
            }
    }
}

TEST(LoadTest, IndexWordsKeyTheEntriesAndTheLastOneIsThePosition)
{
    SuperelementModel model;
    const Ptr element = SuperelementModel::basic_element();
    const Ptr a = load(3, 4, element, {5, 7, 1});
    const Ptr b = load(3, 4, element, {5, 7, 2});
    const Ptr c = load(3, 4, element, {5, 7, 3});
    // Made fourth but walked first, as its key (2, 9) sorts before (5, 7).
    const Ptr d = load(3, 4, element, {2, 9, 1});
    const Ptr e = load(3, 4, element, {5, 8, 1});
    const Ptr head = head_of(3, 4, element);
    // The keys (5, 7), (2, 9) and (5, 8) make three nodes and the root a fourth; a, b and c share
    // the first key and differ in position.
    EXPECT_EQ(counts(), (V{1, 1, 4, 5}));  // the tree's root instance counts as an index node

    struct Case {
        V index;
        Ptr entry;
    };
    // clang-format off
    const Case cases[] = {
        {{5, 7, 1}, a}, {{5, 7, 2}, b}, {{5, 7, 3}, c}, {{5, 7, 4}, kNone},
        {{2, 9, 1}, d}, {{5, 8, 1}, e}, {{5, 6, 1}, kNone},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.index[0] << ", " << k.index[1] << ", " << k.index[2]);
        Ptr found;
        pg::GIPLDI(head, 3, k.index, found);
        EXPECT_EQ(found, k.entry);
        if (k.entry.is_none())
            continue;
        V index(3, 0);
        pg::GLODIX(k.entry, 3, index);
        EXPECT_EQ(index, k.index);
    }
    // Ascending by key, then by position.
    EXPECT_EQ(walk(head), (std::vector<Ptr>{d, a, b, c, e}));
}

TEST(LoadTest, ValueArraysRoundTripAndGettersKeepToTheCapacity)
{
    SuperelementModel model;
    const Ptr entry = load(1, 1, kNone, {1}, 2, 3);
    const std::array<std::int32_t, 2> integers{11, -12};
    const std::array<float, 3> reals{1.5f, -2.0f, 3.25f};
    pg::PLODAR(entry, 2, integers, 3, reals);

    std::array<std::int32_t, 4> gi{0, 0, 0, 77};
    std::array<float, 4> gr{0, 0, 0, 77};
    // Both counts go in as the capacity of their array and come back as the number of stored
    // values.
    int ni = 4, nr = 4;
    pg::GLODAR(entry, ni, gi, nr, gr);
    EXPECT_EQ(ni, 2);
    EXPECT_EQ(nr, 3);
    EXPECT_EQ(gi, (std::array<std::int32_t, 4>{11, -12, 0, 77}));
    EXPECT_EQ(gr, (std::array<float, 4>{1.5f, -2.0f, 3.25f, 77}));

    std::array<std::int32_t, 1> small_i{99};
    std::array<float, 1> small_r{99};
    // Capacity 0 copies no integer, hence 99 stays, and capacity 1 copies just the first real. The
    // counts still come back as 2 and 3, so a caller can learn the sizes it needs.
    ni = 0;
    nr = 1;
    pg::GLODAR(entry, ni, small_i, nr, small_r);
    EXPECT_EQ(ni, 2);
    EXPECT_EQ(nr, 3);
    EXPECT_EQ(small_i[0], 99);
    EXPECT_EQ(small_r[0], 1.5f);
}

TEST(LoadTest, WrongCountsAndCodesStop)
{
    SuperelementModel model;
    const Ptr node = SuperelementModel::node();
    const Ptr entry = load(1, 2, node, {1}, 2, 3);
    // The arrays hold three values, so a count of 3 stays inside them and the stop comes from the
    // mismatch with the entry's 2 integers and 3 reals.
    const std::array<std::int32_t, 3> integers{};
    const std::array<float, 3> reals{};
    EXPECT_EQ(model.expect_stop([&] { pg::PLODAR(entry, 3, integers, 3, reals); }, "PLODAR"),
              (Lines{"      NI     =           3 <> NI2    =           2"}));
    EXPECT_EQ(model.expect_stop([&] { pg::PLODAR(entry, 2, integers, 1, reals); }, "PLODAR"),
              (Lines{"      NR     =           1 <> NR2    =           3"}));
    Ptr p;
    int count = 0;
    // The codes tried from here on lie next to accepted ones: 217 follows the last counted type
    // 216, 69 sits between 68 and 70, 21 follows 20, and 219 follows 218.
    EXPECT_EQ(model.expect_stop([&] { pg::CNTLOD(217, count); }, "CNTLOD"),
              (Lines{"      ILLEGAL VALUE OF LN     =        217"}));
    EXPECT_EQ(model.expect_stop([&] { pg::GLCAIP(load_case(1), 69, p); }, "GLCAIP"),
              (Lines{"      ILLEGAL VALUE OF LIP    =         69"}));
    EXPECT_EQ(model.expect_stop([&] { pg::GLHDIP(head_of(1, 2, node), 21, p); }, "GLHDIP"),
              (Lines{"      ILLEGAL VALUE OF LIP    =         21"}));
    std::int32_t value = 0;
    EXPECT_EQ(model.expect_stop([&] { pg::GLCADT(load_case(1), 219, value); }, "GLCADT"),
              (Lines{"      ILLEGAL VALUE OF LIDATA =        219"}));
    V index(2, 0);
    EXPECT_EQ(model.expect_stop([&] { pg::GLODIX(entry, 2, index); }, "GLODIX"),
              (Lines{"      NIDX   =           2 <> NIDX2  =           1"}));
}

// A stop closes the model file, so each test makes its records first.
// An entry's value counts that do not fill its words were damaged: reading
// or writing its values stops naming the load data.
TEST(LoadTest, ValueCountsAtOddsWithTheEntryStop)
{
    const std::array<std::int32_t, 2> integers{};
    const std::array<float, 3> reals{};
    // The entry is made with 2 integers and 3 reals. A real count of -1 is no count, and 3
    // integers with 3 reals claim six values where five were asked for.
    for (const auto& [word, value] : {std::pair{ld::RealCount, -1}, std::pair{ld::IntegerCount, 3}}) {
        SuperelementModel model;
        const Ptr entry = load(1, 2, SuperelementModel::node(), {1}, 2, 3);
        pg::View(DataType::LoadData, entry).puti(word, value);
        const Lines damaged{"      DATA-TYPE    113: ERROR IN LIST OF DATA-INSTANCES."};
        int ni = 2, nr = 3;
        std::array<std::int32_t, 2> got_integers{};
        std::array<float, 3> got_reals{};
        EXPECT_EQ(model.expect_stop([&] { pg::GLODAR(entry, ni, got_integers, nr, got_reals); }, "GLODAR"), damaged);
        // In the second round the 2 passed here also differs from the stored 3, yet the damage is
        // what gets reported, so it has to be tested before the counts are compared.
        EXPECT_EQ(model.expect_stop([&] { pg::PLODAR(entry, 2, integers, 3, reals); }, "PLODAR"), damaged);
    }
}

TEST(LoadTest, RefusedLoadsStopWithoutMakingAnything)
{
    SuperelementModel model;
    const Ptr node = SuperelementModel::node();
    const Ptr other = SuperelementModel::node();
    load(1, 2, node, {1, 1});
    const V before = counts();
    struct Case {
        int kind;
        Ptr object;
        V index;
        std::string routine;
        Lines lines;
    };
    const std::string at = std::to_string(other.value);
    // Kind 1 refuses an object, kind 30 refuses two index words, GIPLHH does not accept kind 20,
    // and eleven index words are too many. The last case relies on the load above, which gave the
    // node's head two index words.
    const Case cases[] = {
        {1, other, {1}, "GIPLHH", {"      ILLEGAL VALUE OF IPNOE  = " + std::string(10 - at.size(), ' ') + at}},
        {30, kNone, {1, 1}, "NEWLOD", {"      ILLEGAL VALUE OF NIDX   =          2"}},
        {20, kNone, {1}, "GIPLHH", {"      ILLEGAL VALUE OF LODKD  =         20"}},
        {2, other, V(11, 1), "NEWLOD", {"      ILLEGAL VALUE OF NIDX   =         11"}},
        {2, node, {1, 1, 1}, "NEWLOD", {"      ILLEGAL VALUE OF NIDX   =          3"}},  // a head keeps its NIDX
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        Ptr entry;
        int ierr = 0;
        EXPECT_EQ(
            model.expect_stop(
                [&] { pg::NEWLOD(1, c.kind, c.object, static_cast<int>(c.index.size()), c.index, 0, 0, entry, ierr); },
                c.routine),
            c.lines);
        // The refusal has to come before a load case, head or index node is made, or empty
        // containers would stay behind.
        EXPECT_EQ(counts(), before);
    }
}

TEST(LoadTest, DeletingTheLastEntryEmptiesEveryContainerDownToTheLoadCase)
{
    SuperelementModel model;
    const Ptr node = SuperelementModel::node();
    const Ptr entry = load(4, 2, node, {3, 1});
    EXPECT_EQ(counts(), (V{1, 1, 2, 1}));
    pg::DELLOD(entry);
    EXPECT_EQ(counts(), (V{0, 0, 0, 0}));
    EXPECT_EQ(load_case(4), kNone);
    // The node's word must return to -1, or it would lead to a head that is gone.
    EXPECT_EQ(SuperelementModel::words(DataType::Node, node, pg::layout::node::LoadsKind2, pg::layout::node::LoadsKind2),
              V{-1});
}

TEST(LoadTest, DeletingRelinksWhatStays)
{
    SuperelementModel model;
    const Ptr a = SuperelementModel::node();
    const Ptr b = SuperelementModel::node();
    const Ptr e1 = load(1, 2, a);
    const Ptr e2 = load(1, 2, a);
    const Ptr e3 = load(1, 2, a);
    const Ptr ha = head_of(1, 2, a);

    // A middle entry, then the first one.
    pg::DELLOD(e2);
    EXPECT_EQ(walk(ha), (std::vector<Ptr>{e1, e3}));
    pg::DELLOD(e1);
    EXPECT_EQ(walk(ha), (std::vector<Ptr>{e3}));
    // Positions are not fixed at creation: e3 was made third and reads 1 once the two before it
    // are gone.
    V index(1, 0);
    pg::GLODIX(e3, 1, index);
    EXPECT_EQ(index, V{1});

    // The older head of the load case goes; the newer one stays newest.
    const Ptr eb = load(1, 2, b);
    const Ptr hb = head_of(1, 2, b);
    // This empties ha, which goes with its last entry, so hb's word 16, its link to ha, must be
    // cleared too.
    pg::DELLOD(e3);
    Ptr newest;
    pg::GLCAIP(load_case(1), 52, newest);
    EXPECT_EQ(newest, hb);
    EXPECT_EQ(head_word(hb, 16), kNone);
    EXPECT_EQ(counts(), (V{1, 1, 0, 1}));

    // The newest head goes: the load case keeps the older one.
    const Ptr ea = load(1, 2, a);
    // The load above made a fresh head for a, newer than hb. Deleting eb empties hb, the older of
    // the two, so word 52 stays on a's head, now the load case's only one.
    pg::DELLOD(eb);
    pg::GLCAIP(load_case(1), 52, newest);
    EXPECT_EQ(newest, head_of(1, 2, a));
    EXPECT_EQ(head_word(newest, 17), kNone);
    EXPECT_EQ(walk(newest), std::vector<Ptr>{ea});
}

TEST(LoadTest, AnObjectsLoadsGoBeforeTheObject)
{
    SuperelementModel model;
    const Ptr node = SuperelementModel::node();
    const Ptr other = SuperelementModel::node();
    const Ptr element = SuperelementModel::superelement_element();
    // The node is loaded through an index tree, with a second kind and in a second load case. The
    // load on other shares load case 2, which must therefore outlive the node's loads.
    load(1, 2, node, {1, 1});
    load(1, 2, node, {2, 1});
    load(1, 5, node);
    load(2, 2, node);
    const Ptr kept = load(2, 2, other);
    load(3, 9, element);

    EXPECT_TRUE(pg::remove_object_loads(node, DataType::Node));
    EXPECT_FALSE(pg::remove_object_loads(node, DataType::Node));
    // What is left is other's load in load case 2 and the element's in 3: two load cases, two
    // heads, no index nodes, two entries.
    EXPECT_EQ(counts(), (V{2, 2, 0, 2}));
    EXPECT_EQ(load_case(1), kNone);
    EXPECT_EQ(walk(head_of(2, 2, other)), std::vector<Ptr>{kept});

    EXPECT_TRUE(pg::remove_object_loads(element, DataType::Element));
    EXPECT_EQ(counts(), (V{1, 1, 0, 1}));
    EXPECT_EQ(SuperelementModel::words(DataType::Element, element, pg::layout::element::superelement::LoadsKind9,
                                       pg::layout::element::superelement::LoadsKind9),
              V{-1});
}

TEST(LoadTest, KindsOfOtherProgramsStop)
{
    SuperelementModel model;
    const Ptr element = SuperelementModel::basic_element();
    Ptr head, entry;
    int ierr = 0;
    const V one{1};
    // A basic element carries no superelement loads.
    load(1, 1, kNone);
    // Kind 9 leads to a request for word 59, which a basic element lacks, so the stop carries
    // GELIP's name and not NEWLOD's.
    EXPECT_EQ(model.expect_stop([&] { pg::NEWLOD(1, 9, element, 1, one, 0, 0, entry, ierr); }, "GELIP"),
              (Lines{"      ILLEGAL VALUE OF LIP    =         59"}));
    // Kinds 12 and 18 stop under the names CNTSUR and CNTACF, not GIPLHH. The kind 1 load above
    // supplies the load case that both calls look up.
    EXPECT_EQ(model.expect_stop([&] { pg::GIPLHH(load_case(1), 12, element, head); }, "CNTSUR"),
              (Lines{"      This routine was missing when linking", "      this program."}));
    EXPECT_EQ(model.expect_stop([&] { pg::GIPLHH(load_case(1), 18, element, head); }, "CNTACF"),
              (Lines{"      This routine was missing when linking", "      this program."}));
}

// Random loads made and deleted against a plain model of what must be there:
// per (load case, kind, node) the entries by key in creation order. Kind 2
// loads take one index word, kind 3 loads three.
TEST(LoadTest, RandomLoadsMatchAPlainModel)
{
    SuperelementModel model;
    std::vector<Ptr> nodes;
    for (int i = 0; i < 4; ++i)
        nodes.push_back(SuperelementModel::node());
    using HeadKey = std::tuple<int, int, int>;  // load case, kind, node index
    // The map orders keys as walk must, ascending word by word, and each vector keeps creation
    // order. A head key can stay with an empty map after deletions, so check skips those.
    std::map<HeadKey, std::map<V, std::vector<Ptr>>> expected;
    std::mt19937 random(17);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    auto check = [&] {
        V want{0, 0, 0, 0};
        std::set<int> cases;
        for (const auto& [head_key, chains] : expected) {
            const auto& [number, kind, i] = head_key;
            if (chains.empty())
                continue;
            cases.insert(number);
            ++want[1];
            std::vector<Ptr> order;
            for (const auto& [key, entries] : chains) {
                for (std::size_t k = 0; k < entries.size(); ++k) {
                    order.push_back(entries[k]);
                    V index = key;
                    // Positions close up after a deletion, so they are counted afresh here, from
                    // 1.
                    index.push_back(static_cast<std::int32_t>(k + 1));
                    V got(index.size(), 0);
                    pg::GLODIX(entries[k], static_cast<int>(index.size()), got);
                    ASSERT_EQ(got, index);
                }
                // Kind 3 adds one node for each distinct key and, further down, one for the root:
                // keys (0, 1) and (2, 0) make 3. Kind 2 adds none.
                want[2] += kind == 3 ? 1 : 0;
            }
            want[3] += static_cast<std::int32_t>(order.size());
            const Ptr head = head_of(number, kind, nodes[static_cast<std::size_t>(i)]);
            ASSERT_EQ(walk(head), order);
            want[2] += kind == 3 ? 1 : 0;  // the tree's root instance
        }
        want[0] = static_cast<std::int32_t>(cases.size());
        ASSERT_EQ(counts(), want);
        // Every load made and left is reached from its load case's chains.
        pg::check_loads("TEST");
    };

    for (int step = 0; step < support::iterations(400); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const int number = 1 + pick(3), kind = 2 + pick(2), i = pick(4);
        auto& chains = expected[{number, kind, i}];
        // About two steps in three add a load; a head without entries gets one regardless, so the
        // other branch has something to pick from.
        if (pick(3) != 0 || chains.empty()) {
            const V key = kind == 3 ? V{pick(3), pick(2)} : V{};
            V index = key;
            index.push_back(static_cast<std::int32_t>(chains[key].size() + 1));
            chains[key].push_back(load(number, kind, nodes[static_cast<std::size_t>(i)], index));
        } else {
            auto chain = std::next(chains.begin(), pick(static_cast<int>(chains.size())));
            auto& entries = chain->second;
            const auto at = entries.begin() + pick(static_cast<int>(entries.size()));
            // The load is deleted while the iterator is still valid; the erase that follows
            // invalidates it.
            pg::DELLOD(*at);
            entries.erase(at);
            if (entries.empty())
                chains.erase(chain);
        }
        check();
        // A failed ASSERT inside check leaves just the lambda, so the loop has to stop on its own.
        if (HasFatalFailure())
            return;
    }
    // The result is not used, as a node may have no load left by now.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        pg::remove_object_loads(nodes[i], DataType::Node);
    EXPECT_EQ(counts(), (V{0, 0, 0, 0}));
}

}  // namespace
