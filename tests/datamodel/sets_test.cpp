#include "datamodel/pg.h"
#include "datamodel/support.h"
#include "tests/datamodel/selected_model.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using pg::Ptr;
using Members = std::vector<std::int32_t>;

constexpr std::int32_t kNodes = 10;
constexpr std::int32_t kElements = 20;

class Sets : public SelectedModel {
protected:
    // A set with node and element groups, as the SET command makes them.
    static Ptr make_set(std::initializer_list<std::int32_t> types = {kNodes, kElements})
    {
        Ptr set;
        int ierr = 0;
        pg::NEWSET(set, ierr);
        EXPECT_EQ(ierr, 0);
        for (std::int32_t type : types)
            pg::PTYSET(set, 0, 0, type);
        return set;
    }

    static void add(Ptr set, std::int32_t type, std::int32_t member) { pg::PMBSET(set, 0, 0, type, Ptr(member)); }

    // The members of the first group of a data-type, as GMBSET gives them.
    static Members members(Ptr set, std::int32_t type)
    {
        Members out;
        pg::OPNSET(set);
        pg::RSTSET(set, type);
        for (;;) {
            std::int32_t super_type = 0, super_index = 0, got_type = 0;
            Ptr member;
            pg::GMBSET(set, super_type, super_index, got_type, member);
            if (member.is_none())
                break;
            EXPECT_EQ(got_type, type);
            out.push_back(member.value);
        }
        pg::CLSSET(set);
        return out;
    }

    // The message window's lines that hold `text`.
    static int shown(std::string_view text)
    {
        const auto lines = StopSeam::shown();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [text](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

TEST_F(Sets, MembersGoOnlyIntoDeclaredGroupsOnceAndComeOutInOrder)
{
    const Ptr set = make_set({kElements});
    add(set, kNodes, 40);  // no node group: nothing
    EXPECT_TRUE(members(set, kNodes).empty());
    pg::PTYSET(set, 0, 0, kNodes);
    for (std::int32_t m : {40, 12, 99, 40})
        add(set, kNodes, m);
    pg::DMBSET(set, 0, 0, kNodes, Ptr(13));  // not a member
    EXPECT_EQ(members(set, kNodes), (Members{12, 40, 99}));
    pg::DMBSET(set, -1, 0, kNodes, Ptr(40));  // any superelement
    EXPECT_EQ(members(set, kNodes), (Members{12, 99}));
    EXPECT_TRUE(members(set, kElements).empty());
    EXPECT_TRUE(members(set, 70).empty());  // a data-type the set lacks

    // A group for another superelement of a declared data-type is made.
    pg::PMBSET(set, 2, 0, kNodes, Ptr(7));
    pg::OPNSET(set);
    pg::RSTSET(set, kNodes);
    std::int32_t super_type = 0, super_index = 0, type = 0;
    Ptr member;
    pg::GMBSET(set, super_type, super_index, type, member);
    EXPECT_EQ(super_type, 0);  // the first group of the data-type
    pg::CLSSET(set);

    pg::PTYSET(set, 0, 0, kNodes);
    EXPECT_EQ(shown("TYPES TWICE IN ITYPS"), 1);
    std::int32_t word = -1;
    pg::GSETTP(set, word);
    EXPECT_EQ(word, 0);

    reopen();
    EXPECT_EQ(members(set, kNodes), (Members{12, 99}));
    Ptr first;
    pg::GNXSET(first);
    EXPECT_EQ(first, set);
    pg::GNXSET(first);
    EXPECT_TRUE(first.is_none());
}

TEST_F(Sets, OpenSlotMisuseIsReportedAndChangesNothing)
{
    const Ptr a = make_set(), b = make_set(), c = make_set(), d = make_set();
    pg::OPNSET(Ptr::none());
    EXPECT_EQ(shown("CANNOT OPEN NONE-SET"), 1);
    pg::OPNSET(a);
    pg::OPNSET(a);
    EXPECT_EQ(shown("SET ALREADY OPENED"), 1);
    pg::OPNSET(b);
    pg::OPNSET(c);
    pg::OPNSET(d);
    EXPECT_EQ(shown("TOO MANY OPENED SETS"), 1);
    add(d, kNodes, 5);  // needs a slot of its own for the while
    EXPECT_EQ(shown("TOO MANY OPEN SETS"), 1);
    add(a, kNodes, 5);  // an open set takes members while open
    pg::CLSSET(d);
    EXPECT_EQ(shown("SET NOT OPEN"), 1);
    std::int32_t super_type = 0, super_index = 0, type = 0;
    Ptr member(3);
    pg::GMBSET(d, super_type, super_index, type, member);
    EXPECT_TRUE(member.is_none());
    EXPECT_EQ(type, -1);
    for (Ptr s : {a, b, c})
        pg::CLSSET(s);
    EXPECT_EQ(members(a, kNodes), (Members{5}));
    EXPECT_TRUE(members(d, kNodes).empty());
}

TEST_F(Sets, IntersectionKeepsTheCommonMembers)
{
    const Ptr a = make_set(), b = make_set();
    for (std::int32_t m : {3, 7, 9})
        add(a, kNodes, m);
    for (std::int32_t m : {7, 9, 12})
        add(b, kNodes, m);
    pg::INTSET(a, b, 0);
    EXPECT_EQ(members(a, kNodes), (Members{7, 9}));
    add(a, kNodes, 7);
    EXPECT_EQ(members(a, kNodes), (Members{7, 9}));  // the count stayed right
}

TEST_F(Sets, UnionLeavesOutDataTypesOnlyTheOtherSetHas)
{
    // Members are data-instance pointers, 6 and above.
    const Ptr a = make_set({kNodes}), b = make_set();
    add(a, kNodes, 11);
    add(b, kNodes, 12);
    add(b, kElements, 13);
    pg::UNISET(a, b);
    EXPECT_EQ(members(a, kNodes), (Members{11, 12}));
    pg::OPNSET(a);
    pg::RSTSET(a, kElements);
    std::int32_t super_type = 0, super_index = 0, type = 0;
    Ptr member(3);
    pg::GMBSET(a, super_type, super_index, type, member);
    EXPECT_TRUE(member.is_none());
    EXPECT_EQ(type, 0);  // no group of that data-type
    pg::CLSSET(a);
}

// The groups a union adds to the first set follow its own data-types in
// order, each with the second set's groups of that data-type in theirs.
TEST_F(Sets, UnionAddsGroupsInTheOrderOfTheFirstSetsDataTypes)
{
    const Ptr a = make_set({kNodes, kElements});
    Ptr b;
    int ierr = 0;
    pg::NEWSET(b, ierr);
    pg::PTYSET(b, 5, 0, kElements);
    pg::PTYSET(b, 5, 0, kNodes);
    pg::PTYSET(b, 6, 0, kNodes);
    pg::PMBSET(b, 5, 0, kElements, Ptr(21));
    pg::PMBSET(b, 5, 0, kNodes, Ptr(31));
    pg::PMBSET(b, 6, 0, kNodes, Ptr(41));
    pg::UNISET(a, b);

    // Data-type, ISUTP and group number of each group in the stored list.
    const pg::View set(pg::DataType::Set, a);
    const int groups = set.geti(pg::layout::set::GroupCount);
    int slot = 0;
    pg::FIXARR(-1, Ptr(set.geti(pg::layout::set::Groups)), slot, ierr);
    std::vector<std::array<std::int32_t, 3>> list;
    for (int c = 1; c <= groups; ++c) {
        std::int32_t type = 0, super_type = 0, number = 0;
        pg::GEIARR(slot, 9 * c - 8, type);
        pg::GEIARR(slot, 9 * c - 7, super_type);
        pg::GEIARR(slot, 9 * c - 3, number);
        list.push_back({type, super_type, number});
    }
    Ptr root;
    pg::RELARR(root, slot, ierr);
    const std::vector<std::array<std::int32_t, 3>> expected = {
        {kNodes, 0, 1}, {kElements, 0, 2}, {kNodes, 5, 3}, {kNodes, 6, 4}, {kElements, 5, 5}};
    EXPECT_EQ(list, expected);
}

// A complement group (the form other programs of the family write) holds
// every instance of its data-type in its superelement but its exclusions;
// walking it leaves the caller's selection as it was.
TEST_F(Sets, ComplementGroupsWalkTheirSuperelementAndKeepTheSelection)
{
    constexpr std::int32_t kLocations = 22;
    int ierr = 0;
    pg::NEWSEL(2, 0, ierr);
    pg::CURSEL(2, 0, ierr);
    std::vector<std::int32_t> all;
    for (std::int32_t k = 0; k < 3; ++k) {
        Ptr location;
        pg::NEWSOC(1, std::array<std::int32_t, 3>{k, 0, 0}, location, ierr);
        all.push_back(location.value);
    }
    pg::CURSEL(kSuperelement, 0, ierr);
    const Ptr set = make_set({});
    pg::PTYSET(set, 2, 0, kLocations);
    {
        // Turn the group into a complement group without exclusions.
        int index = 0, length = 0, slot = 0;
        dorvel::BUFDAT(pg::number(pg::DataType::Set), set.value, index, length);
        std::int32_t root = 0;
        dorvel::GEINVA(index, pg::layout::set::Groups, length, root);
        pg::FIXARR(-1, Ptr(root), slot, ierr);
        pg::PUIARR(slot, 5, 0, ierr);
        Ptr same;
        pg::RELARR(same, slot, ierr);
    }
    EXPECT_EQ(members(set, kLocations), all);
    {
        // The end of the walk stays the end.
        pg::OPNSET(set);
        pg::RSTSET(set, kLocations);
        std::int32_t super_type = 0, super_index = 0, got = 0;
        Ptr member;
        for (std::size_t k = 0; k <= all.size(); ++k)
            pg::GMBSET(set, super_type, super_index, got, member);
        EXPECT_TRUE(member.is_none());
        pg::GMBSET(set, super_type, super_index, got, member);
        EXPECT_TRUE(member.is_none());
        pg::CLSSET(set);
    }
    std::int32_t type = 0, index = 0;
    pg::WHCSEL(type, index, ierr);
    EXPECT_EQ(type, kSuperelement);

    pg::DMBSET(set, 2, 0, kLocations, Ptr(all[1]));  // an exclusion
    EXPECT_EQ(members(set, kLocations), (Members{all[0], all[2]}));
    pg::PMBSET(set, 2, 0, kLocations, Ptr(all[1]));  // no longer excluded
    EXPECT_EQ(members(set, kLocations), all);
    const Ptr empty = make_set({kLocations});
    pg::PTYSET(empty, 2, 0, kLocations);
    pg::UNISET(empty, set);  // takes over "all instances"
    pg::DIFSET(set, empty);  // and takes everything away again
    EXPECT_TRUE(members(set, kLocations).empty());
    pg::WHCSEL(type, index, ierr);
    EXPECT_EQ(type, kSuperelement);
}

// Random members and operations, read back against std::set, with the
// model saved and opened again now and then.
TEST_F(Sets, OperationsMatchStdSetOnRandomMembers)
{
    std::mt19937 random(99);
    constexpr int kCount = 4;
    std::vector<Ptr> sets;
    std::vector<std::array<std::set<std::int32_t>, 2>> want(kCount);
    for (int i = 0; i < kCount; ++i)
        sets.push_back(make_set());
    const int steps = std::max(support::iterations(200) / 5, 20);
    for (int step = 0; step < steps; ++step) {
        const int x = static_cast<int>(random() % kCount);
        const int y = static_cast<int>(random() % kCount);
        const int kind = static_cast<int>(random() % 7);
        if (kind < 3) {
            // A burst of additions and removals; enough members to split trees.
            for (int k = 0; k < 40; ++k) {
                const std::size_t t = random() % 2;
                const std::int32_t m = static_cast<std::int32_t>(random() % 300) + 6;
                if (random() % 4 != 0) {
                    add(sets[static_cast<std::size_t>(x)], t == 0 ? kNodes : kElements, m);
                    want[static_cast<std::size_t>(x)][t].insert(m);
                } else {
                    pg::DMBSET(sets[static_cast<std::size_t>(x)], 0, 0, t == 0 ? kNodes : kElements, Ptr(m));
                    want[static_cast<std::size_t>(x)][t].erase(m);
                }
            }
        } else {
            Ptr a = sets[static_cast<std::size_t>(x)], b = sets[static_cast<std::size_t>(y)];
            for (std::size_t t = 0; t < 2; ++t) {
                auto& to = want[static_cast<std::size_t>(x)][t];
                const auto from = want[static_cast<std::size_t>(y)][t];
                std::set<std::int32_t> result;
                if (kind == 3 || kind == 4)
                    std::set_union(to.begin(), to.end(), from.begin(), from.end(), std::inserter(result, result.end()));
                else if (kind == 5)
                    std::set_difference(to.begin(), to.end(), from.begin(), from.end(),
                                        std::inserter(result, result.end()));
                else
                    std::set_intersection(to.begin(), to.end(), from.begin(), from.end(),
                                          std::inserter(result, result.end()));
                to = result;
            }
            if (kind == 3 || kind == 4)
                pg::UNISET(a, b);
            else if (kind == 5)
                pg::DIFSET(a, b);
            else
                pg::INTSET(a, b, 0);
        }
        for (int i = 0; i < kCount; ++i) {
            for (std::size_t t = 0; t < 2; ++t) {
                const auto& w = want[static_cast<std::size_t>(i)][t];
                ASSERT_EQ(members(sets[static_cast<std::size_t>(i)], t == 0 ? kNodes : kElements),
                          Members(w.begin(), w.end()))
                    << "step " << step << ", set " << i << ", type " << t;
            }
        }
        if (step % 10 == 9)
            reopen();
    }
    // Deleting a set removes its member trees and group list with it.
    int before = 0, after = 0;
    dorvel::ANTDAT(pg::number(pg::DataType::SetMemberBtree), before);
    pg::DMDEL(sets[0]);
    dorvel::ANTDAT(pg::number(pg::DataType::SetMemberBtree), after);
    EXPECT_LT(after, before);
    EXPECT_TRUE(sets[0].is_none());
}

}  // namespace
