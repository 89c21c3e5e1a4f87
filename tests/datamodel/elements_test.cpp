/*
 * Checks how elements are created, identified, numbered, linked to their nodes and deleted, for
 * both basic and superelement elements. Every test starts from six nodes and makes its elements
 * through the helpers of ElementTest or directly through pg. Besides reading values back, the
 * tests follow the records kept alongside an element: the links from node to element, the per-node
 * trees and the loads. Several compare a faster or combined reader with the item-by-item one, and
 * the last expects stops for wrong arguments.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "store/dorvel.h"

#include "tests/datamodel/model_fixture.h"
#include "tests/datamodel/stops.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;

// A superelement directory of this program with its node and element
// data-types, and a few nodes.
class ElementTest : public ::testing::Test {
protected:
    // The program and the directory come first, then the node and element data-types, and only
    // then the nodes, which need their type to exist.
    ElementTest()
    {
        pg::SPGSWT("RT5821");
        pg::NCMEL("RT5821", 1, 1, 10000000);
        int ierr = 0;
        pg::NTPNOD(ierr);
        pg::NTPEL(ierr);
        EXPECT_EQ(ierr, 0);
        for (int i = 1; i <= 6; ++i) {
            Ptr n;
            // The third key number runs from 1 to 6 and is also the x coordinate, so nodes_[0] is
            // node {1, 1, 1} at x = 1.
            pg::NEWNOD({1, 1, i}, {static_cast<float>(i), 0, 0}, n, ierr);
            nodes_.push_back(n);
        }
    }

    // Makes a basic element of type 15 with the given IELNX, which must be unused in the model: a
    // refusal fails the test here. Tests that expect a refusal call NEWELB themselves.
    Ptr basic(std::int32_t ielnx, std::vector<Ptr> nodes)
    {
        Ptr e;
        int ierr = 0;
        pg::NEWELB(15, ielnx, 1, nodes, static_cast<int>(nodes.size()), e, ierr);
        EXPECT_EQ(ierr, 0);
        return e;
    }

    // Makes an element from a superelement type and an instance index. The pair must be unused;
    // the same index may occur again under another type.
    Ptr superelement(std::int32_t isutp, std::int32_t isuin, std::vector<Ptr> nodes)
    {
        Ptr e;
        int ierr = 0;
        pg::NEWELS(isutp, isuin, 1, nodes, static_cast<int>(nodes.size()), e, ierr);
        EXPECT_EQ(ierr, 0);
        return e;
    }

    // Gives the pointer values of the elements linked to a node, in a form that can be compared
    // with a plain list.
    static std::vector<std::int32_t> linked(Ptr node) { return linked_elements(node); }

    // Reads the internal number, which the model assigns and may change when another element is
    // deleted.
    static std::int32_t number_of(Ptr e)
    {
        std::int32_t n = 0;
        pg::GELIDT(e, pg::lidata::InternalElementNumber, n);
        return n;
    }

    // Comes before the model so that it outlives it: members are destroyed in reverse order.
    StopSeam seam_;
    ModelFile model_;
    std::vector<Ptr> nodes_;
};

TEST_F(ElementTest, NodeLinksFollowCreationChangeAndDeletion)
{
    const Ptr a = basic(7, {nodes_[0], nodes_[1], nodes_[2]});
    const Ptr s = superelement(3, 1, {nodes_[1], nodes_[3]});
    const Ptr b = basic(8, {nodes_[1], nodes_[2]});
    using V = std::vector<std::int32_t>;
    // All three elements use this node, and the links keep the order in which the elements were
    // made, whatever their kind.
    EXPECT_EQ(linked(nodes_[1]), (V{a.value, s.value, b.value}));
    EXPECT_EQ(linked(nodes_[3]), (V{s.value}));

    // Changing a node moves its link.
    pg::SELIP(a, 2, pg::lip::Node, nodes_[4]);
    // Node indices start at 1, so this replaces nodes_[1], the first node of s. With index 2 of a
    // changed as well, only b still uses nodes_[1].
    pg::SELIP(s, 1, pg::lip::Node, nodes_[5]);
    EXPECT_EQ(linked(nodes_[1]), (V{b.value}));
    EXPECT_EQ(linked(nodes_[4]), (V{a.value}));
    EXPECT_EQ(linked(nodes_[5]), (V{s.value}));
    Ptr p;
    pg::GELIP(s, 1, pg::lip::Node, p);
    EXPECT_EQ(p, nodes_[5]);
    std::array<Ptr, 2> first{};
    int n = 0;
    // With room for two pointers the call fills just those, yet n reports all 3 nodes of the
    // element.
    pg::GELBIP(a, 2, first, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(first, (std::array<Ptr, 2>{nodes_[0], nodes_[4]}));

    // A node with elements is kept; deleting its elements frees it.
    int ierr = 0;
    // nodes_[5] became a node of s through SELIP above, so a link made by a change protects a node
    // just like one made at creation.
    pg::DELNOD(nodes_[5], ierr);
    EXPECT_EQ(ierr, pg::kNodeHasElements);
    for (const Ptr e : {a, s, b}) {
        pg::DELEL(e, ierr);
        EXPECT_EQ(ierr, 0);
    }
    for (const Ptr node : nodes_)
        EXPECT_TRUE(linked(node).empty());
    // One link record per node remains after the last element has gone, which is why six is the
    // right count here and not zero.
    EXPECT_EQ(ModelFile::live(DataType::NodeElementLink), 6);  // the ring heads
    EXPECT_EQ(ModelFile::live(DataType::ElementNodeTree), 0);
    pg::DELNOD(nodes_[5], ierr);
    EXPECT_EQ(ierr, 0);
}

// Node pointers put into superelement elements land in each element's own
// tree: the last element made, an earlier one, and one made where a
// deleted one was.
TEST_F(ElementTest, NodePointersGoToTheTreeOfTheirElement)
{
    // Makes an element with n node places but no nodes, so that every node pointer has to arrive
    // later through PELIP.
    const auto made = [](std::int32_t isutp, int n) {
        Ptr e;
        int ierr = 0;
        pg::NEWELS(isutp, 1, 0, {}, n, e, ierr);
        EXPECT_EQ(ierr, 0);
        return e;
    };
    const auto node_of = [](Ptr e, int ixnod) {
        Ptr p;
        pg::GELIP(e, ixnod, pg::lip::Node, p);
        return p;
    };
    const Ptr first = made(3, 3);
    const Ptr second = made(4, 2);
    // The writes alternate between the two elements, so a write that went to the tree used last
    // would be caught.
    pg::PELIP(second, 2, pg::lip::Node, nodes_[1]);
    pg::PELIP(first, 2, pg::lip::Node, nodes_[0]);
    pg::PELIP(second, 1, pg::lip::Node, nodes_[2]);
    EXPECT_EQ(node_of(first, 2), nodes_[0]);
    EXPECT_EQ(node_of(second, 1), nodes_[2]);
    EXPECT_EQ(node_of(second, 2), nodes_[1]);
    int ierr = 0;
    pg::DELEL(second, ierr);
    EXPECT_EQ(ierr, 0);
    // Takes the place freed by second. Its unwritten places must read as none and not show nodes
    // of the deleted element.
    const Ptr third = made(5, 3);
    pg::PELIP(third, 3, pg::lip::Node, nodes_[4]);
    pg::PELIP(first, 3, pg::lip::Node, nodes_[3]);
    EXPECT_EQ(node_of(third, 1), Ptr::none());
    EXPECT_EQ(node_of(third, 3), nodes_[4]);
    EXPECT_EQ(node_of(first, 1), Ptr::none());
    EXPECT_EQ(node_of(first, 2), nodes_[0]);
    EXPECT_EQ(node_of(first, 3), nodes_[3]);
    using V = std::vector<std::int32_t>;
    EXPECT_EQ(linked(nodes_[4]), (V{third.value}));
    // nodes_[1] was used by second only, so deleting second removed its last link.
    EXPECT_TRUE(linked(nodes_[1]).empty());
}

TEST_F(ElementTest, IdentitiesOrderBasicElementsFirstAndRefuseDuplicates)
{
    // Made in the reverse of the expected order, so the sequence below cannot come from the order
    // of creation.
    const Ptr s = superelement(3, 2, {});
    const Ptr b9 = basic(9999999, {});  // the largest IELNX
    const Ptr b0 = basic(0, {nodes_[0]});
    struct Identity {
        std::int32_t isutp, isuin, ielnx;
        Ptr element;
        bool operator==(const Identity&) const = default;
    };
    std::vector<Identity> order;
    // Goes one past the three elements: the fourth call must give zeros and none, which marks the
    // end of the sequence.
    for (int k = 1; k <= 4; ++k) {
        Identity id{};
        pg::GELXSQ(k, id.isutp, id.isuin, id.ielnx, id.element);
        order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<Identity>{{0, 0, 0, b0}, {0, 0, 9999999, b9}, {3, 2, 0, s}, {0, 0, 0, Ptr::none()}}));

    Ptr e(5);
    int ierr = 0;
    // IELNX 0 is an identity like any other and is already held by b0. The refusal also resets the
    // pointer, which was preset to 5.
    pg::NEWELB(15, 0, 0, {}, 2, e, ierr);
    EXPECT_EQ(ierr, pg::kDuplicateBasicElement);
    EXPECT_TRUE(e.is_none());
    pg::NEWELS(3, 2, 0, {}, 1, e, ierr);
    EXPECT_EQ(ierr, pg::kDuplicateSuperelementElement);
    EXPECT_TRUE(e.is_none());
    pg::NEWELS(3, 3, 0, {}, 1, e, ierr);  // another index of the same type
    EXPECT_EQ(ierr, 0);
    Ptr found;
    pg::GIPELS(3, 2, found);
    EXPECT_EQ(found, s);
    pg::GIPELB(9999999, found);
    EXPECT_EQ(found, b9);

    // Re-keying by IELNX keeps the identities unique.
    pg::PELIDT(b0, pg::lidata::ExternalElement, 9999999, ierr);
    EXPECT_EQ(ierr, pg::kDuplicateBasicElement);
    pg::PELIDT(b0, pg::lidata::ExternalElement, 5, ierr);
    EXPECT_EQ(ierr, 0);
    pg::GIPELB(5, found);
    EXPECT_EQ(found, b0);
    pg::GIPELB(0, found);
    EXPECT_TRUE(found.is_none());
    int count = 0;
    pg::CNTEL(count);
    // The three elements made first and the one with index 3; the refused creations added nothing.
    EXPECT_EQ(count, 4);
}

// The instances a type's superelement elements include, and an element
// made without the look-up for a caller that knows the instance is free.
TEST_F(ElementTest, SuperelementIndicesListOneTypeAndAnElementMadeWithoutTheLookUpIsFound)
{
    basic(4, {nodes_[0]});
    superelement(2, 7, {});
    superelement(3, 4, {});
    superelement(4, 1, {});
    superelement(3, 2, {nodes_[1]});
    // The indices come in the order the elements were made, 4 before 2, and those of types 2 and 4
    // are left out.
    EXPECT_EQ(pg::superelement_indices(3), (std::vector<std::int32_t>{4, 2}));
    EXPECT_EQ(pg::superelement_indices(2), (std::vector<std::int32_t>{7}));
    EXPECT_TRUE(pg::superelement_indices(5).empty());

    Ptr e;
    int ierr = 0;
    const std::vector<Ptr> two = {nodes_[2], nodes_[3]};
    // The caller must know that the pair (3, 9) is free, as no look-up is made. The checks below
    // show that the element is otherwise complete: it can be found, has its nodes and is linked
    // from them.
    pg::new_superelement_element(3, 9, 1, two, 2, e, ierr);
    ASSERT_EQ(ierr, 0);
    Ptr found;
    pg::GIPELS(3, 9, found);
    EXPECT_EQ(found, e);
    Ptr node;
    pg::GELIP(e, 2, pg::lip::Node, node);
    EXPECT_EQ(node, nodes_[3]);
    EXPECT_EQ(linked(nodes_[2]), (std::vector<std::int32_t>{e.value}));
    EXPECT_EQ(pg::superelement_indices(3), (std::vector<std::int32_t>{4, 2, 9}));
}

// GIPELS finds the element of each instance however the instances of a
// type were made, in order or not, beside elements of other types.
TEST_F(ElementTest, SuperelementElementIsFoundInAnyOrderOfItsInstances)
{
    const std::vector<std::int32_t> orders[] = {
        {1, 2, 3, 4, 5, 6, 7, 8},      // as INCLUDE numbers them
        {2, 3, 4, 5, 6, 7, 8, 1},      // the first deleted and included again
        {8, 1, 7, 2, 6, 3, 5, 4},      // no order at all
        {30, 5, 11, 2, 40, 1, 9, 17},  // with gaps
    };
    std::int32_t type = 0;
    for (const std::vector<std::int32_t>& order : orders) {
        // Types 10, 20, 30 and 40 each get neighbours one below and one above, made first and with
        // instance 1, so a search that strays into the next type can give a wrong element.
        type += 10;
        superelement(type - 1, 1, {});
        superelement(type + 1, 1, {});
        std::map<std::int32_t, Ptr> made;
        for (const std::int32_t instance : order)
            made[instance] = superelement(type, instance, {});
        // Covers every instance used, the gaps between them, and one value beyond each end: 0 is
        // below the smallest, 41 above the largest.
        for (std::int32_t instance = 0; instance <= 41; ++instance) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", instance " << instance);
            // Preset so that a miss has to write none and cannot pass by leaving the variable
            // alone.
            Ptr found(77);
            pg::GIPELS(type, instance, found);
            const auto at = made.find(instance);
            EXPECT_EQ(found, at == made.end() ? Ptr::none() : at->second);
        }
    }
}

// element_nodes gives what GELIP gives index by index, for both kinds.
TEST_F(ElementTest, ElementNodesAreTheNodesGelipGivesInIndexOrder)
{
    // Seven places with a hole at index 3. Filling the hole with nodes_[0] makes that node occur
    // twice, at indices 2 and 3, and both must be listed.
    const Ptr big = superelement(3, 1, {nodes_[4], nodes_[0], Ptr::none(), nodes_[5], nodes_[1], nodes_[2], nodes_[3]});
    pg::PELIP(big, 3, pg::lip::Node, nodes_[0]);
    Ptr unset;
    int ierr = 0;
    // Three places that were never given a node: they count, and read as none, unlike the next
    // element, which has no places at all.
    pg::NEWELS(3, 2, 0, {}, 3, unset, ierr);
    const Ptr none = superelement(3, 3, {});
    const Ptr shell = basic(7, {nodes_[3], nodes_[2], nodes_[1], nodes_[0]});
    for (const Ptr e : {big, unset, none, shell}) {
        std::int32_t n = 0;
        pg::GELIDT(e, pg::lidata::NodeCount, n);
        std::vector<Ptr> one_by_one;
        for (int k = 1; k <= n; ++k) {
            Ptr node;
            pg::GELIP(e, k, pg::lip::Node, node);
            one_by_one.push_back(node);
        }
        // The leftover entry shows that element_nodes replaces the contents of the list; for the
        // element without nodes the list must come back empty.
        std::vector<Ptr> walked = {nodes_[5]};
        pg::element_nodes(e, walked);
        EXPECT_EQ(walked, one_by_one);
    }
    std::vector<Ptr> walked;
    pg::element_nodes(big, walked);
    // Compares with the nodes written out, so that an error shared by both readers would still be
    // seen.
    EXPECT_EQ(walked, (std::vector<Ptr>{nodes_[4], nodes_[0], nodes_[0], nodes_[5], nodes_[1], nodes_[2], nodes_[3]}));
}

// Random creations and deletions: the numbers stay 1 .. n, the highest
// taking each hole.
TEST_F(ElementTest, InternalNumbersStayDense)
{
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(31);
    // The expected numbering: the element at position i has internal number i + 1.
    std::vector<Ptr> by_number;
    for (int step = 0; step < 300; ++step) {
        if (by_number.empty() || random() % 3 != 0) {
            // The step serves as IELNX; it never repeats, so no creation is refused as a
            // duplicate. About two steps in three create, which lets the list grow while deletions
            // keep making holes.
            by_number.push_back(basic(step, {nodes_[random() % nodes_.size()]}));
        } else {
            const std::size_t k = random() % by_number.size();
            int ierr = 0;
            pg::DELEL(by_number[k], ierr);
            // Mirrors what DELEL must do. Deleting number 2 of five gives number 5 the number 2
            // and leaves 1 to 4; deleting the highest moves nothing.
            by_number[k] = by_number.back();
            by_number.pop_back();
        }
    }
    for (std::size_t i = 0; i < by_number.size(); ++i) {
        EXPECT_EQ(number_of(by_number[i]), static_cast<std::int32_t>(i + 1));
        Ptr e;
        // The reverse look-up must agree with the number stored in the element.
        pg::GNTEL(static_cast<std::int32_t>(i + 1), e);
        EXPECT_EQ(e, by_number[i]);
    }
}

TEST_F(ElementTest, PerNodeDataAndZVectorsAreMadeOnFirstUse)
{
    const Ptr e = basic(1, {nodes_[0], nodes_[1], nodes_[2]});
    Ptr p(5);
    // Reading data that was never set gives none or a zero vector and is no error; the preset
    // values show that both outputs are written.
    pg::GELIP(e, 2, pg::lip::PerNodeSection, p);
    EXPECT_TRUE(p.is_none());
    pg::Xyz z{9, 9, 9};
    pg::GELZVC(e, 2, z);
    EXPECT_EQ(z, (pg::Xyz{0, 0, 0}));

    // Each kind of data is set at a different node, so the reads that follow can tell whether a
    // write at one node spilled over to another or to another kind.
    pg::SELIP(e, 2, pg::lip::PerNodeSection, Ptr(77));
    pg::PELZVC(e, 3, {0, 0, 1});
    pg::SELIP(e, 1, pg::lip::PerNodeHinge, Ptr(88));
    pg::GELIP(e, 2, pg::lip::PerNodeSection, p);
    EXPECT_EQ(p, Ptr(77));
    for (int k : {1, 3}) {
        pg::GELIP(e, k, pg::lip::PerNodeSection, p);
        EXPECT_TRUE(p.is_none());
    }
    pg::GELZVC(e, 3, z);
    EXPECT_EQ(z, (pg::Xyz{0, 0, 1}));
    pg::GELZVC(e, 2, z);
    EXPECT_EQ(z, (pg::Xyz{0, 0, 0}));
    pg::GELIP(e, 1, pg::lip::PerNodeHinge, p);
    EXPECT_EQ(p, Ptr(88));
    // Three writes of different per-node data leave two trees, not one per write.
    EXPECT_EQ(ModelFile::live(DataType::ElementNodeTree), 2);

    // Load words: SELIP writes them, PELIP refuses them; DELEL takes the
    // element's loads with it and reports them.
    int made = 0;
    pg::NTPLOD(made);
    Ptr load, head;
    const std::array<std::int32_t, 1> index{1};
    pg::NEWLOD(1, 4, e, 1, index, 0, 0, load, made);
    ASSERT_EQ(made, 0);
    pg::GELIP(e, 0, pg::lip::load_head(4), head);
    EXPECT_FALSE(head.is_none());
    // The pointer 12 is no load made here, so the real head is put back below, before DELEL has to
    // find the loads through the element.
    pg::SELIP(e, 0, pg::lip::load_head(4), Ptr(12));
    pg::GELIP(e, 0, pg::lip::load_head(4), p);
    EXPECT_EQ(p, Ptr(12));
    pg::SELIP(e, 0, pg::lip::load_head(4), head);
    // The same item that SELIP accepted is refused here; 54 is the value of load_head(4). The
    // element is still usable after the stop.
    const auto lines = seam_.expect_stop([&] { pg::PELIP(e, 0, pg::lip::load_head(4), Ptr(1)); }, "PELIP");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "      ILLEGAL VALUE OF LIP    =         54");
    int ierr = 0;
    pg::DELEL(e, ierr);
    // Not a refusal: the element, its trees, its load and the load case are all gone, and the code
    // only tells the caller that loads went too.
    EXPECT_EQ(ierr, pg::kElementHadLoads);
    EXPECT_EQ(ModelFile::live(DataType::LoadData), 0);
    EXPECT_EQ(ModelFile::live(DataType::LoadCase), 0);
    EXPECT_EQ(ModelFile::live(DataType::ElementNodeTree), 0);
    int count = 0;
    pg::CNTEL(count);
    EXPECT_EQ(count, 0);
}

TEST_F(ElementTest, ASuperelementElementStartsWithTheUnitMatrix)
{
    const Ptr s = superelement(4, 1, {nodes_[0]});
    std::array<float, 12> m{};
    pg::GELTMT(s, m);
    EXPECT_EQ(m, (std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // A turned matrix with a shift of 5, 6, 7 has no symmetry, so values swapped on the way would
    // be noticed.
    const std::array<float, 12> moved = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
    pg::PELTMT(s, moved);
    pg::GELTMT(s, m);
    EXPECT_EQ(m, moved);
    std::int32_t value = 0;
    pg::GELIDT(s, pg::lidata::SuperelementIndex, value);
    EXPECT_EQ(value, 1);
}

TEST_F(ElementTest, ElementHeadsAreWhatGelidtGivesInOneVisit)
{
    const Ptr shell = basic(7, {nodes_[3], nodes_[2], nodes_[1], nodes_[0]});
    const Ptr beam = basic(8, {nodes_[4], nodes_[5]});
    // The hole in the middle still counts as a node place, so this element has 3.
    const Ptr copy = superelement(3, 1, {nodes_[0], Ptr::none(), nodes_[2]});
    for (const Ptr e : {shell, beam, copy}) {
        pg::ElementHeads heads;
        pg::element_heads(e, heads);
        std::int32_t kind = 0, count = 0;
        pg::GELIDT(e, pg::lidata::ElementKind, kind);
        pg::GELIDT(e, pg::lidata::NodeCount, count);
        EXPECT_EQ(heads.kind, kind);
        EXPECT_EQ(heads.node_count, count);
        std::int32_t type = 0;
        // GELIDT is asked for the type of basic elements only, kind 2; for others the expected
        // type stays 0.
        if (kind == 2)
            pg::GELIDT(e, pg::lidata::ElementType, type);
        EXPECT_EQ(heads.type, type);  // 0 for a superelement element, which has none
    }
    pg::ElementHeads heads;
    pg::element_heads(shell, heads);
    // Fixed values as well, so that the two readers cannot agree on something wrong: 15 is the
    // type that basic() passes.
    EXPECT_EQ(heads.kind, 2);
    EXPECT_EQ(heads.node_count, 4);
    EXPECT_EQ(heads.type, 15);
}

TEST_F(ElementTest, WrongItemsKindsAndIndicesStop)
{
    const Ptr b = basic(1, {nodes_[0]});
    const Ptr s = superelement(2, 1, {nodes_[1]});
    Ptr p;
    std::int32_t value = 0;
    int digit = 0;
    int ierr = 0;
    std::array<float, 12> m{};
    // A wrong call, the routine that should stop and the first line it should print. The calls
    // capture the locals by reference, hence std::function.
    struct Case {
        std::function<void()> call;
        const char* routine;
        const char* line;
    };
    // 10000000 is one above the largest IELNX. Asking for node 2 of an element with one node stops
    // for both kinds, but with different messages: a bad index for the basic element, a missing
    // instance for the superelement element. The others ask one kind for an item that belongs to
    // the other, or for a tag number out of range.
    const Case cases[] = {
        {[&] { pg::NEWELB(1, 10000000, 0, {}, 0, p, ierr); }, "NEWELB", "      ILLEGAL VALUE OF IELNX  =   10000000"},
        {[&] { pg::NEWELB(1, -1, 0, {}, 0, p, ierr); }, "NEWELB", "      ILLEGAL VALUE OF IELNX  =         -1"},
        {[&] { pg::GELIP(b, 2, pg::lip::Node, p); }, "GELIP", "      ILLEGAL VALUE OF IXNOD  =          2"},
        {[&] { pg::GELIP(s, 2, pg::lip::Node, p); }, "GELIP", "      DATA INSTANCE NOT FOUND"},
        {[&] { pg::GELIP(s, 0, pg::lip::Material, p); }, "GELIP", "      ILLEGAL VALUE OF LIP    =          7"},
        {[&] { pg::GELIDT(b, pg::lidata::SuperelementType, value); }, "GELIDT",
         "      ILLEGAL VALUE OF LIDATA =        204"},
        {[&] { pg::PELIDT(s, pg::lidata::ExternalElement, 4, ierr); }, "PELIDT",
         "      ILLEGAL VALUE OF LIDATA =        206"},
        {[&] { pg::GELTMT(b, m); }, "GELTMT", "      ILLEGAL VALUE OF IELKD  =          2"},
        {[&] { pg::GELTG(b, 5, digit); }, "GELTG", "      ILLEGAL VALUE OF ITAGNO   =        5"},
    };
    // All cases run on the same two elements, since none of the refused calls should change them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto lines = seam_.expect_stop(c.call, c.routine);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.line);
    }
}

}  // namespace
