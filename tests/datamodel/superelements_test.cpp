/*
 * Checks superelement selection, stored coordinate limits and the assembly tree through the pg
 * calls, partly against literal values and partly against TreeModel, a plain in-memory tree. The
 * tree tests apply each change to the store and to TreeModel, compare the returned numbers, and
 * then walk both in pre-order. The pg calls and the helpers around them take no model argument:
 * they act on the model that the test's TestModel has open, so that object has to be constructed
 * first. Node ids belong to TreeModel alone; the two sides are matched by type and instance
 * number.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"
#include "foundation/btindex/btindex.h"
#include "tests/datamodel/model.h"
#include "tests/datamodel/reopen.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using pg::Ptr;

// A type and index with no occurrence give a none pointer with status 0, not a failure, which the
// delete test relies on after removing 1,1.
Ptr occurrence(std::int32_t type, std::int32_t index)
{
    Ptr p;
    int ierr = 0;
    pg::GIPASU(type, index, p, ierr);
    EXPECT_EQ(ierr, 0);
    return p;
}

// The status is dropped, so a failed read shows up only as a wrong value, or as a stop that the
// caller expects.
std::int32_t item(Ptr node, int code)
{
    std::int32_t value = 0;
    int ierr = 0;
    pg::GASUDT(node, code, value, ierr);
    return value;
}

// The pair is -1,-1 when no superelement is selected.
std::pair<int, int> selected()
{
    std::int32_t type = 0, index = 0;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    EXPECT_EQ(ierr, 0);
    return {type, index};
}

// --- An in-memory assembly tree that the stored one must equal -------------

class TreeModel {
public:
    // The root takes id 0 as type 0, index 1, and is not entered in keyed_. Lookups by type
    // therefore do not find it, and code that needs it uses id 0 directly.
    TreeModel() { nodes_.push_back({0, 1, {}, -1, true}); }

    // Children are ids in sibling order, and parent is -1 for the root and for a node that is
    // detached. A dead node keeps its slot, so the ids of the others stay valid.
    struct Node {
        int type;
        int index;
        std::vector<int> children;
        int parent;
        bool alive;
    };

    // Searches only the ids in keyed_, from which forget() takes deleted nodes, so a dead
    // occurrence with the same number is not returned. The result is -1 when there is none.
    int find(int type, int index) const
    {
        auto it = keyed_.find(type);
        if (it == keyed_.end())
            return -1;
        for (int id : it->second)
            if (nodes_[id].index == index)
                return id;
        return -1;
    }

    int count(int type) const
    {
        auto it = keyed_.find(type);
        return it == keyed_.end() ? 0 : static_cast<int>(it->second.size());
    }

    const Node& node(int id) const { return nodes_[id]; }

    // Returns a copy of the list, and throws for a type that was never made, so callers check
    // count() or take the type from types().
    std::vector<int> occurrences(int type) const { return keyed_.at(type); }

    // Climbs the parent links starting at id itself, so a node counts as inside its own subtree.
    bool inside(int id, int top) const
    {
        for (; id != -1; id = nodes_[id].parent)
            if (id == top)
                return true;
        return false;
    }

    // The number is fixed at 1, so the type must have no live occurrence when this is called.
    int new_top(int type)
    {
        const int id = make(type, 1);
        attach(0, id);
        return 1;
    }

    // Mirrors the stored copy: at each pre-order step of the source its
    // first child is copied, then (from the second step on) its next sibling.
    int include(int parent_type, int type, std::map<std::array<int, 2>, std::array<int, 2>>& index)
    {
        // Takes the parent type's earliest live occurrence. The callers include only into types
        // that occur once, so there is no choice to make.
        const int parent = keyed_.at(parent_type).front();
        const int prototype = find(type, 1);
        // A prototype still directly under the root is moved with its whole subtree: it stays
        // number 1, nothing is copied and index gets no entries.
        if (nodes_[prototype].parent == 0) {
            detach(prototype);
            attach(parent, prototype);
            return 1;
        }
        std::map<int, int> copy_of;
        const int top = copy(prototype, index);
        copy_of[prototype] = top;
        attach(parent, top);
        // The new top already hangs under parent here. Had parent been inside the prototype's
        // subtree, this list would take in the copy too, which is why callers rule that out with
        // inside().
        std::vector<int> order;
        preorder(prototype, order);
        // The order of copying decides the numbers when a type occurs more than once in the
        // subtree. Take A with children B and X2, where B holds C and C holds X1: the step at B
        // copies C and then X2, and only the step at C copies X1, so X2 gets the lower number
        // although pre-order meets X1 first.
        for (std::size_t step = 0; step < order.size(); ++step) {
            const int from = order[step];
            if (!nodes_[from].children.empty()) {
                const int child = nodes_[from].children.front();
                copy_of[child] = copy(child, index);
                // The copy of from always exists by now, made at the step of its parent or of its
                // previous sibling.
                attach(copy_of[from], copy_of[child]);
            }
            // The prototype's own siblings lie outside the subtree, so the first step must not
            // follow them.
            const int sibling = step == 0 ? -1 : next_sibling(from);
            if (sibling != -1) {
                copy_of[sibling] = copy(sibling, index);
                attach(nodes_[copy_of[from]].parent, copy_of[sibling]);
            }
        }
        return nodes_[top].index;
    }

    // Returns 1 when the occurrence is kept and 0 when it is deleted, the same as the kept value
    // of DELASU. The occurrence must exist, and the root cannot be removed this way.
    int remove(int type, int index)
    {
        const int id = find(type, index);
        const int parent = nodes_[id].parent;
        detach(id);
        // An included prototype moves back under the root as its last child and takes its subtree
        // along.
        if (index == 1 && parent != 0) {
            attach(0, id);
            return 1;
        }
        if (index == 1) {
            // Loops over a copy of the child list because detach() shortens the real one. Children
            // numbered 1 are prototypes of their own types and survive under the root; the others
            // are copies and go with their subtrees.
            for (int child : std::vector<int>(nodes_[id].children)) {
                if (nodes_[child].index == 1) {
                    detach(child);
                    attach(0, child);
                } else {
                    erase(child);
                }
            }
            forget(id);
        } else {
            erase(id);
        }
        return 0;
    }

    // Counts upwards from the leaves: a leaf is 1, and the chain root, 20, 30, 40 gives the root
    // 4.
    int level(int id) const
    {
        int highest = 0;
        for (int child : nodes_[id].children)
            highest = std::max(highest, level(child));
        return highest + 1;
    }

    // Counts from 1 among the siblings; a node without a parent, such as the root, gives 0.
    int position(int id) const
    {
        if (nodes_[id].parent == -1)
            return 0;
        const auto& siblings = nodes_[nodes_[id].parent].children;
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), id) - siblings.begin()) + 1;
    }

    // Appends to out without clearing it, so callers pass an empty vector.
    void preorder(int id, std::vector<int>& out) const
    {
        out.push_back(id);
        for (int child : nodes_[id].children)
            preorder(child, out);
    }

    // Includes the root, as the second count of CNTSEL does: a model with no assemblies gives 1.
    int live() const
    {
        return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(), [](const Node& n) { return n.alive; }));
    }

    // Ascending by type. A type whose occurrences are all deleted keeps an empty list in keyed_
    // and is left out here.
    std::vector<int> types() const
    {
        std::vector<int> out;
        for (const auto& [type, ids] : keyed_)
            if (!ids.empty())
                out.push_back(type);
        return out;
    }

private:
    // The node is not in the tree until attach() is called. Appending to keyed_ keeps the newest
    // occurrence last, where copy() looks for it.
    int make(int type, int index)
    {
        nodes_.push_back({type, index, {}, -1, true});
        const int id = static_cast<int>(nodes_.size()) - 1;
        keyed_[type].push_back(id);
        return id;
    }

    int copy(int source, std::map<std::array<int, 2>, std::array<int, 2>>& index)
    {
        const int type = nodes_[source].type;
        // One more than the newest live occurrence, so only numbers at the end come free again:
        // with 1, 2, 3, deleting 3 makes the next copy 3, while deleting 2 makes it 4.
        const int instance = nodes_[keyed_.at(type).back()].index + 1;
        // Overwrites an earlier entry for the same source, so a map that is to be compared with
        // one include must start empty.
        index[{type, nodes_[source].index}] = {type, instance};
        return make(type, instance);
    }

    // The node must be attached; the last child gives -1.
    int next_sibling(int id) const
    {
        const auto& siblings = nodes_[nodes_[id].parent].children;
        auto it = std::find(siblings.begin(), siblings.end(), id);
        return ++it == siblings.end() ? -1 : *it;
    }

    // A new child always goes last, which gives it the highest position under its parent.
    void attach(int parent, int id)
    {
        nodes_[parent].children.push_back(id);
        nodes_[id].parent = parent;
    }

    // The node must have a parent. Its own children stay with it, so a whole subtree moves by
    // detach() and attach().
    void detach(int id)
    {
        auto& siblings = nodes_[nodes_[id].parent].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), id));
        nodes_[id].parent = -1;
    }

    // Takes the node out of the lookups only. The child list of its parent is left alone, so the
    // top of a deleted subtree has to be detached first.
    void forget(int id)
    {
        auto& ids = keyed_[nodes_[id].type];
        ids.erase(std::find(ids.begin(), ids.end(), id));
        nodes_[id].alive = false;
    }

    // No child list changes on the way down, so the loop can run over the real one.
    void erase(int id)
    {
        for (int child : nodes_[id].children)
            erase(child);
        forget(id);
    }

    // Indexed by id and never shortened, with the root at 0.
    std::vector<Node> nodes_;
    std::map<int, std::vector<int>> keyed_;  // per type, in the order the keys were set
};

// The stored tree in pre-order against the model: type, instance, position,
// level and parent of every node, the counts, and USEASU of every type.
void expect_same_tree(const TreeModel& model)
{
    std::vector<int> order;
    model.preorder(0, order);
    // Both walks start at the root and advance together, the model along order and the store
    // through PREASU.
    Ptr node = occurrence(0, 1);
    int ierr = 0;
    for (int id : order) {
        const TreeModel::Node& want = model.node(id);
        SCOPED_TRACE(testing::Message() << "node " << want.type << "," << want.index);
        // The stored tree has ended before the model's. The assertion leaves only this function,
        // so the caller still has to look for failures.
        ASSERT_FALSE(node.is_none());
        EXPECT_EQ(item(node, 204), want.type);
        EXPECT_EQ(item(node, 205), want.index);
        EXPECT_EQ(item(node, 311), model.position(id));
        EXPECT_EQ(item(node, 312), model.level(id));
        Ptr parent;
        pg::PARASU(node, parent, ierr);
        if (want.parent == -1) {
            EXPECT_TRUE(parent.is_none());
        } else {
            ASSERT_FALSE(parent.is_none());
            EXPECT_EQ(item(parent, 204), model.node(want.parent).type);
            EXPECT_EQ(item(parent, 205), model.node(want.parent).index);
        }
        // Steps in place. After the last node of the model this must give none, which is checked
        // below; any other result means the store holds extra nodes.
        pg::PREASU(node, node, ierr);
    }
    EXPECT_TRUE(node.is_none());

    int superelements = 0, actual = 0;
    pg::CNTSEL(superelements, actual, ierr);
    EXPECT_EQ(actual, model.live());
    for (int type : model.types()) {
        if (type == 0)
            continue;
        int count = 0, used = 0;
        pg::USEASU(type, count, used, ierr);
        const int prototype = model.find(type, 1);
        // A type counts as unused only when its one occurrence is the prototype directly under the
        // root. A second occurrence, or a place inside another assembly, makes it used.
        const bool top = model.count(type) == 1 && prototype != -1 && model.node(prototype).parent == 0;
        EXPECT_EQ(count, model.count(type)) << "type " << type;
        EXPECT_EQ(used, model.count(type) > 1 || (model.count(type) == 1 && !top) ? 1 : 0) << "type " << type;
    }
}

// REFASU in both directions for every copy whose subtree still has the
// prototype occurrence's shape.
void expect_references(const TreeModel& model)
{
    for (int type : model.types()) {
        const int prototype = model.find(type, 1);
        if (type == 0 || prototype == -1)
            continue;
        std::vector<int> mine;
        model.preorder(prototype, mine);
        // Instance numbers of 64 and above are not compared.
        for (int copy = 2; copy < 64; ++copy) {
            const int other = model.find(type, copy);
            if (other == -1)
                continue;
            std::vector<int> theirs;
            model.preorder(other, theirs);
            // Includes and deletes after the copy can change one subtree and not the other. Entry
            // i of one list corresponds to entry i of the other only while types and positions
            // agree all the way.
            bool same_shape = mine.size() == theirs.size();
            for (std::size_t i = 0; same_shape && i < mine.size(); ++i)
                same_shape = model.node(mine[i]).type == model.node(theirs[i]).type &&
                             model.position(mine[i]) == model.position(theirs[i]);
            if (!same_shape)
                continue;
            int ierr = 0;
            // With 1 as its first argument REFASU turns a number in the prototype occurrence into
            // the one in the copy, and with 0 it goes the other way. The top itself must map from
            // 1 to the copy's number.
            std::int32_t first = 1, second = 0;
            pg::REFASU(1, type, copy, type, first, second, ierr);
            EXPECT_EQ(second, copy);
            for (std::size_t i = 1; i < mine.size(); ++i) {
                const TreeModel::Node& a = model.node(mine[i]);
                const TreeModel::Node& b = model.node(theirs[i]);
                first = a.index;
                // The output is cleared before each call, so a value left from the previous one
                // cannot pass the check.
                second = 0;
                pg::REFASU(1, type, copy, a.type, first, second, ierr);
                EXPECT_EQ(second, b.index) << "type " << a.type << " under " << type << "," << copy;
                first = 0;
                second = b.index;
                pg::REFASU(0, type, copy, b.type, first, second, ierr);
                EXPECT_EQ(first, a.index) << "type " << b.type << " under " << type << "," << copy;
            }
        }
    }
}

// Reads the index from first to last into a map, so the order of entries does not matter to the
// comparison. An empty index gives an empty map.
std::map<std::array<int, 2>, std::array<int, 2>> index_entries(int handle)
{
    std::map<std::array<int, 2>, std::array<int, 2>> out;
    std::array<std::int32_t, 2> key{}, data{};
    int sequence = 0, found = 0;
    btindex::IBTFST(handle, key, sequence, data, found);
    while (found != 0) {
        out[{key[0], key[1]}] = {data[0], data[1]};
        btindex::IBTNXT(handle, key, sequence, data, found);
    }
    return out;
}

}  // namespace

// --- The current selection and the prototypes -------------------------------------

TEST(Selection, FollowsCurselAndIsClearedWhenTheSelectedSuperelementIsDeleted)
{
    TestModel model;
    int ierr = 0;
    EXPECT_EQ(selected(), std::make_pair(-1, -1));
    pg::NEWSEL(7, 0, ierr);
    ASSERT_EQ(ierr, 0);
    pg::NEWSEL(3, 0, ierr);
    ASSERT_EQ(ierr, 0);
    int exists = 0;
    // The same type with index 1 is a different superelement and does not exist.
    pg::EXSSEL(3, 0, exists, ierr);
    EXPECT_EQ(exists, 1);
    pg::EXSSEL(3, 1, exists, ierr);
    EXPECT_EQ(exists, 0);

    pg::CURSEL(7, 0, ierr);
    EXPECT_EQ(selected(), std::make_pair(7, 0));
    std::int32_t type = 0, index = 0;
    pg::GSELNO(1, type, index, ierr);
    EXPECT_EQ(type, 3);  // in order of type, not of creation
    pg::GSELNO(2, type, index, ierr);
    EXPECT_EQ(type, 7);
    int superelements = 0, actual = 0;
    pg::CNTSEL(superelements, actual, ierr);
    EXPECT_EQ(superelements, 2);
    EXPECT_EQ(actual, 1);  // the root
    // Listing and counting must leave the selection where CURSEL put it.
    EXPECT_EQ(selected(), std::make_pair(7, 0));

    // Deleting a superelement that is not selected keeps the selection; deleting the selected one
    // clears it.
    pg::DELSEL(3, 0, ierr);
    EXPECT_EQ(selected(), std::make_pair(7, 0));
    pg::DELSEL(7, 0, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(selected(), std::make_pair(-1, -1));
    pg::NEWSEL(9, 0, ierr);  // works with nothing selected
    pg::CNTSEL(superelements, actual, ierr);
    EXPECT_EQ(superelements, 1);
}

TEST(Selection, SurvivesReopenAndStopsOnAMissingSuperelement)
{
    TestModel model;
    int ierr = 0;
    pg::NEWSEL(4, 0, ierr);
    const std::array<float, 3> low1 = {0, 0, 0}, high1 = {1, 2, 3};
    const std::array<float, 3> low2 = {-1, 1, 1}, high2 = {0.5f, 5, 2};
    // The third argument 0 widens the stored limits, taking the lower low and the higher high per
    // axis: 5 against 2 gives 5 for the second high, 3 against 2 keeps 3 for the third.
    pg::PCOSEL(4, 0, 0, low1, high1, ierr);
    pg::PCOSEL(4, 0, 0, low2, high2, ierr);  // widens to the union
    reopen(model);
    std::array<float, 3> low{}, high{};
    int found = 0;
    pg::GCOSEL(4, 0, low, high, found, ierr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(low, (std::array<float, 3>{-1, 0, 0}));
    EXPECT_EQ(high, (std::array<float, 3>{1, 5, 3}));
    pg::PCOSEL(4, 0, 1, low2, high2, ierr);  // replaces
    pg::GCOSEL(4, 0, low, high, found, ierr);
    EXPECT_EQ(high, high2);
    // Asking for the limits of a missing superelement only reports not found, while CURSEL on the
    // same one stops.
    pg::GCOSEL(5, 0, low, high, found, ierr);
    EXPECT_EQ(found, 0);

    const auto lines = model.expect_stop(
        [] {
            int status = 0;
            pg::CURSEL(5, 0, status);
        },
        "CURSEL");
    EXPECT_EQ(lines, (std::vector<std::string>{"      SUPER ELEMENT DONOT EXIST",
                                               "      ISUTP =        5 , ISUIN =        0"}));
}

// --- The assembly tree ---------------------------------------------------------------

TEST(AssemblyTree, FirstIncludeMovesLaterIncludesCopyTheSubtree)
{
    TestModel model;
    int ierr = 0;
    std::int32_t index = 0;
    for (int type : {10, 20, 30, 40})
        pg::NEWASU(0, type, index, ierr);
    // 30 with 40 inside it, included in 10 and twice in 20.
    pg::NEWASU(30, 40, index, ierr);
    EXPECT_EQ(index, 1);
    pg::NEWASU(10, 30, index, ierr);
    EXPECT_EQ(index, 1);
    int handle = 0;
    // One index serves both copies below, so each source occurrence is entered twice under the
    // same key.
    btindex::IBTNEW(handle, 2, 2, 1, 0, 0);
    pg::NW2ASU(20, 30, index, handle, ierr);
    EXPECT_EQ(index, 2);
    pg::NW2ASU(20, 30, index, handle, ierr);
    EXPECT_EQ(index, 3);
    ASSERT_EQ(ierr, 0);
    const auto entries = index_entries(handle);
    EXPECT_EQ(entries.size(), 2u);  // a unique index keeps the first copy's entries
    EXPECT_EQ(entries.at({30, 1}), (std::array<int, 2>{30, 2}));
    EXPECT_EQ(entries.at({40, 1}), (std::array<int, 2>{40, 2}));
    btindex::IBTDEL(handle);

    const Ptr root = occurrence(0, 1);
    EXPECT_EQ(item(root, 312), 4);  // root, 20, 30, 40
    const Ptr copy = occurrence(30, 3);
    EXPECT_EQ(item(copy, 311), 2);  // second child of 20
    Ptr child;
    pg::GASUIP(copy, 302, child, ierr);
    EXPECT_EQ(item(child, 204), 40);
    EXPECT_EQ(item(child, 205), 3);
    std::array<float, 12> matrix{};
    // Filled with 9 so that the zeros expected below can only come from the call.
    matrix.fill(9);
    pg::GASUTM(copy, matrix, ierr);
    EXPECT_EQ(matrix, (std::array<float, 12>{}));  // a copy's matrix starts at zero

    // In copy 3 of type 30 the 40 inside has number 3, which goes back to 1 in the prototype
    // occurrence; in copy 2 that same 1 leads to 2.
    std::int32_t inner = 3, outer = 0;
    pg::REFASU(0, 30, 3, 40, outer, inner, ierr);
    EXPECT_EQ(outer, 1);
    outer = 1;
    pg::REFASU(1, 30, 2, 40, outer, inner, ierr);
    EXPECT_EQ(inner, 2);

    int count = 0, used = 0;
    pg::USEASU(30, count, used, ierr);
    EXPECT_EQ(std::make_pair(count, used), std::make_pair(3, 1));
    pg::USEASU(20, count, used, ierr);
    EXPECT_EQ(std::make_pair(count, used), std::make_pair(1, 0));
    // A type with no occurrence gives zeros and does not stop.
    pg::USEASU(50, count, used, ierr);
    EXPECT_EQ(std::make_pair(count, used), std::make_pair(0, 0));
}

// An occurrence's level is 1 without children and more with them: a
// stored level at odds with that (the root's 1, a leaf's 2) is damage, not
// the tree's depth to print by.
TEST(AssemblyTree, ALevelAtOddsWithTheChildrenStopsItsRead)
{
    TestModel model;
    int ierr = 0;
    std::int32_t index = 0;
    for (int type : {10, 20})
        pg::NEWASU(0, type, index, ierr);
    pg::NEWASU(10, 20, index, ierr);
    ASSERT_EQ(ierr, 0);
    const Ptr root = occurrence(0, 1);
    ASSERT_EQ(item(root, 312), 3);
    const Ptr leaf = occurrence(20, 1);
    ASSERT_EQ(item(leaf, 312), 1);
    // The two cases break the rule from either side: the root has children but says 1, the leaf
    // has none but says 2.
    for (const auto& [at, level] : {std::pair{root, 1}, std::pair{leaf, 2}}) {
        SCOPED_TRACE(level);
        const std::int32_t kept = item(at, 312);
        {
            // The inner block ends this scope before the read that is expected to stop.
            pg::AdministrationScope admin("TEST");
            pg::View(pg::DataType::ActualSuperelement, at).puti(pg::layout::asu::Level, level);
        }
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        const auto lines = model.expect_stop([at = at] { item(at, 312); }, "GASUDT");
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("ERROR IN LIST OF DATA-INSTANCES") != std::string::npos;
        })) << testing::PrintToString(lines);
        // Puts the right level back, so that the second case meets only its own damage.
        pg::AdministrationScope admin("TEST");
        pg::View(pg::DataType::ActualSuperelement, at).puti(pg::layout::asu::Level, kept);
    }
}

TEST(AssemblyTree, DeleteKeepsAnIncludedPrototypeDeletesACopyAndLiftsPrototypeChildren)
{
    TestModel model;
    TreeModel want;
    std::map<std::array<int, 2>, std::array<int, 2>> ignored;
    int ierr = 0, kept = -1;
    std::int32_t index = 0;
    for (int type : {1, 2, 3, 4}) {
        pg::NEWASU(0, type, index, ierr);
        want.new_top(type);
    }
    // The first three includes move prototypes. Type 3 already lies under 2 by the fourth, so 4
    // receives copy 3,2 and the tree is 1 with 2 (holding 3,1) and 4 (holding 3,2).
    for (auto [parent, type] : {std::pair{1, 2}, {2, 3}, {1, 4}, {4, 3}}) {
        pg::NEWASU(parent, type, index, ierr);
        want.include(parent, type, ignored);
    }
    expect_same_tree(want);

    // A copy goes with its subtree.
    pg::DELASU(3, 2, kept, ierr);
    EXPECT_EQ(kept, want.remove(3, 2));
    EXPECT_EQ(kept, 0);
    expect_same_tree(want);
    // An included prototype occurrence goes back under the root.
    pg::DELASU(2, 1, kept, ierr);
    EXPECT_EQ(kept, want.remove(2, 1));
    EXPECT_EQ(kept, 1);
    expect_same_tree(want);
    // A top-level prototype occurrence: its prototype children stay.
    pg::NEWASU(1, 2, index, ierr);
    want.include(1, 2, ignored);
    pg::DELASU(1, 1, kept, ierr);
    EXPECT_EQ(kept, want.remove(1, 1));
    EXPECT_EQ(kept, 0);
    expect_same_tree(want);
    EXPECT_TRUE(occurrence(1, 1).is_none());

    const auto lines = model.expect_stop(
        [] {
            int k = 0, status = 0;
            pg::DELASU(0, 1, k, status);
        },
        "DELASU");
    EXPECT_EQ(lines, (std::vector<std::string>{"      ILLEGAL TO DELETE ROOT OF ASU TREE"}));
}

TEST(AssemblyTree, RandomSequenceMatchesAnInMemoryTreeAcrossReopens)
{
    TestModel model(true, 50);
    TreeModel want;
    // The fixed seed gives the same sequence on every run, so a failing step can be repeated.
    std::mt19937 random(1234);
    const int steps = support::iterations(200);
    constexpr int kTypes = 12;
    int ierr = 0;
    for (int step = 0; step < steps; ++step) {
        const int type = static_cast<int>(random() % kTypes) + 1;
        const int action = static_cast<int>(random() % 10);
        std::int32_t index = 0;
        // A type with no occurrence is always made, whatever the action drawn; otherwise six draws
        // in ten include and four delete.
        if (want.count(type) == 0) {
            pg::NEWASU(0, type, index, ierr);
            EXPECT_EQ(index, want.new_top(type));
        } else if (action < 6) {
            // Include the type in an assembly that occurs once and does not
            // lie inside the type's own prototype occurrence.
            const int prototype = want.find(type, 1);
            if (prototype == -1)
                continue;
            std::vector<int> parents;
            for (int p : want.types())
                if (p != 0 && p != type && want.count(p) == 1 && !want.inside(want.occurrences(p).front(), prototype))
                    parents.push_back(p);
            if (parents.empty())
                continue;
            const int parent = parents[random() % parents.size()];
            int handle = 0;
            btindex::IBTNEW(handle, 2, 2, 0, 0, 0);
            std::map<std::array<int, 2>, std::array<int, 2>> recorded;
            pg::NW2ASU(parent, type, index, handle, ierr);
            ASSERT_EQ(ierr, 0);
            EXPECT_EQ(index, want.include(parent, type, recorded));
            // A moved prototype must leave the index empty. After a copy each source occurrence
            // has one entry, so the map loses nothing.
            EXPECT_EQ(index_entries(handle), recorded);
            btindex::IBTDEL(handle);
        } else {
            // Delete an occurrence; a top-level prototype only without copies,
            // as the application refuses it otherwise.
            const std::vector<int> ids = want.occurrences(type);
            const int id = ids[random() % ids.size()];
            const int pick = want.node(id).index;
            if (pick == 1 && want.node(id).parent == 0 && ids.size() > 1)
                continue;
            int kept = -1;
            pg::DELASU(type, pick, kept, ierr);
            EXPECT_EQ(kept, want.remove(type, pick));
        }
        // The full comparison runs before the reopen, so a difference found 25 steps later may
        // come from the reopen as well as from the steps. A step cut short by continue skips this
        // check too.
        if (step % 25 == 24) {
            expect_same_tree(want);
            expect_references(want);
            reopen(model);
        }
        // Once the two trees differ, later steps would only repeat the same failure.
        if (HasFailure())
            return;
    }
    expect_same_tree(want);
    expect_references(want);
}

TEST(AssemblyTree, TagDigitsAndItemCodes)
{
    TestModel model;
    int ierr = 0;
    std::int32_t index = 0;
    pg::NEWASU(0, 5, index, ierr);
    const Ptr node = occurrence(5, 1);
    pg::PASUDT(node, 314, 1234, ierr);
    // Digits count from the right: setting digit 2 of 1234 to 7 gives 1274, and digit 4 is the
    // leading 1.
    pg::PASUTG(node, 2, 7, ierr);
    EXPECT_EQ(item(node, 314), 1274);
    int digit = 0;
    pg::GASUTG(node, 4, digit, ierr);
    EXPECT_EQ(digit, 1);
    pg::PASUDT(node, 313, 2, ierr);
    EXPECT_EQ(item(node, 313), 2);

    struct Case {
        std::function<void()> call;
        std::string routine;
        std::string line;
    };
    // Each call goes just past what is accepted: a fifth digit, the value 10 for one digit, and
    // item 311, the position among siblings, which PASUDT does not accept.
    const Case cases[] = {
        {[node] {
             int d = 0, s = 0;
             pg::GASUTG(node, 5, d, s);
         },
         "GASUTG", "      ILLEGAL VALUE OF ITAGNO   =        5"},
        {[node] {
             int s = 0;
             pg::PASUTG(node, 1, 10, s);
         },
         "PASUTG", "      ILLEGAL VALUE OF ITAGA    =       10"},
        {[node] {
             int s = 0;
             pg::PASUDT(node, 311, 1, s);
         },
         "PASUDT", "      ILLEGAL VALUE OF LIDATA =        311"},
    };
    // The checks come before any access to the model.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        const auto lines = model.expect_stop(c.call, c.routine);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.line);
    }
}

// A superelement whose directory is damaged cannot be made current: CURSEL
// hands back the store's status and selects none, and the rest of the model
// goes on working, so a model whose current superelement was damaged still
// opens. The superelement can be deleted and made again.
TEST(Selection, ADamagedDirectorySelectsNoneAndCanBeDeleted)
{
    TestModel model;
    int ierr = 0;
    pg::NEWSEL(4, 0, ierr);
    pg::NEWSEL(7, 0, ierr);
    pg::CURSEL(4, 0, ierr);
    ASSERT_EQ(ierr, 0);
    // Has to be read while 4 is selected and the model is open, since it gives the place in the
    // file to damage.
    const int damaged = pg::state().current_directory;
    model.close();
    std::string bytes = support::read_file(model.path());
    // Records and words both count from 1 and a word is four bytes, so directory 3 starts after
    // two whole records. Only the check word is zeroed; the rest of the directory stays as it was.
    std::fill_n(bytes.begin() + (damaged - 1) * dorvel::kBytesPerRecord + 4 * (dorvel::kCheckWord - 1), 4, '\0');
    support::write_file(model.path(), bytes);
    reopen(model);

    // Unlike a superelement that does not exist, a damaged one gives a status and no stop.
    pg::CURSEL(4, 0, ierr);
    EXPECT_EQ(ierr, dorvel::kBadDirectoryCheck);
    EXPECT_EQ(selected(), std::make_pair(-1, -1));
    int superelements = 0, actual = 0;
    pg::CNTSEL(superelements, actual, ierr);
    // The damaged superelement is still listed, which is what lets DELSEL find it.
    EXPECT_EQ(superelements, 2);
    pg::CURSEL(7, 0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(selected(), std::make_pair(7, 0));
    pg::NEWSEL(9, 0, ierr);
    EXPECT_EQ(ierr, 0);

    pg::DELSEL(4, 0, ierr);
    EXPECT_EQ(ierr, 0);
    int exists = 1;
    pg::EXSSEL(4, 0, exists, ierr);
    EXPECT_EQ(exists, 0);
    pg::NEWSEL(4, 0, ierr);
    pg::CURSEL(4, 0, ierr);
    EXPECT_EQ(ierr, 0);
    // Another reopen shows that the remade 4, and 7 and 9 beside it, were stored in a state that
    // can be selected again.
    reopen(model);
    for (int type : {4, 7, 9}) {
        pg::CURSEL(type, 0, ierr);
        EXPECT_EQ(ierr, 0) << type;
    }
}
