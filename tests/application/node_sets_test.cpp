// DEFINE, CHANGE and DELETE SET on a small assembly: the set operations
// with a node selection, the name checks, the pick list of sets and the
// temporary sets that must not stay behind.

#include "application/graphics.h"
#include "assembly_fixture.h"
#include "tests/support/forwarding_graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The default graphics side's answers, with the pick-list and picking calls recorded.
class RecordingGraphics final : public support::ForwardingGraphics {
public:
    std::vector<std::string> calls;
    int node_picking = 0;
    int set_picking = 0;

    void ADDLST(std::string_view c, std::string_view n) override { calls.push_back("ADDLST " + key(c, n)); }
    void DELLST(std::string_view c, std::string_view n) override { calls.push_back("DELLST " + key(c, n)); }
    void PCKSWT(int category, int on) override { (category == 170 ? set_picking : node_picking) = on; }
    void PCKTXT(int, std::string_view, std::string_view) override {}

private:
    static std::string key(std::string_view category, std::string_view name)
    {
        return std::string(category) + " " + std::string(name);
    }
};

class SetTest : public AssemblyTest {
protected:
    void SetUp() override
    {
        AssemblyTest::SetUp();
        application::set_graphics_side(&graphics_);
    }
    void TearDown() override
    {
        application::set_graphics_side(nullptr);
        AssemblyTest::TearDown();
    }

    // Runs one SET sub-command (1 define, 2 change, 3 delete) on the lines.
    void command(int mode, const std::string& lines)
    {
        start(lines);
        application::SETCMD(mode);
    }

    static int sets()
    {
        int count = 0;
        pg::Ptr set;
        for (pg::GNXSET(set); !set.is_none(); pg::GNXSET(set))
            ++count;
        return count;
    }

    RecordingGraphics graphics_;
};

TEST_F(SetTest, UnionSubtractionAndIntersectionWithSelections)
{
    open_log();
    command(1, "A UNION-WITH NODE GROUP 1 1 1 6 1 END\n"
               "SUBTRACT-BY NODE GROUP 1 1 2 4 1 END\n"
               "INTERSECTION-WITH NODE GROUP 1 1 1 5 1 SINGLE 2 1 1 END END\n"
               "UNION NODE SINGLE 1 2 1 END END END\n");
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(members("A"), "1,1,1 1,1,5 1,2,1");
    EXPECT_EQ(sets(), 1);      // no temporary set is left
    EXPECT_EQ(marked(1), "");  // the selections use digit 3 only
    EXPECT_EQ(graphics_.calls, std::vector<std::string>{"ADDLST SET A"});
    EXPECT_EQ(graphics_.node_picking, 0);
    EXPECT_EQ(graphics_.set_picking, 0);

    const struct {
        const char* lines;
        const char* members;
    } changes[] = {
        // Nodes not in the set: nothing changes.
        {"A SUBTRACT NODE SINGLE 1 1 2 END END END", "1,1,1 1,1,5 1,2,1"},
        // The set's own members, chosen through their name: the union keeps it.
        {"A UNION NODE SET A END END", "1,1,1 1,1,5 1,2,1"},
        {"A INTERSECTION NODE SET A SINGLE 1 1 9 END END END", "1,1,1 1,1,5 1,2,1"},
        // A selection that chooses nothing empties the set.
        {"A INTERSECTION NODE END END", ""},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.lines);
        command(2, c.lines);
        EXPECT_FALSE(vestul::TRMNAT());
        EXPECT_EQ(members("A"), c.members);
        EXPECT_EQ(sets(), 1);
    }
}

TEST_F(SetTest, DefinedNamesMustBeNewAndChangedOrDeletedNamesMustBeSets)
{
    named_set("OLD", {{1, 1, 1}});
    open_log();
    // CYL names a coordinate system.
    command(1, "CYL\nNEW END\n");
    EXPECT_TRUE(said("The name CYL is used. Please give a new name"));
    EXPECT_EQ(members("NEW"), "");
    EXPECT_EQ(logged(), " TAG NEW END\n");

    command(2, "CYL\nVERY-LONG-NAME-OF-A-SET\nOLD UNION NODE SINGLE 1 1 2 END END END\n");
    EXPECT_TRUE(said("SET CYL does not exist. Please give a new name"));
    EXPECT_TRUE(said("SET VERY-LONG-NAME-OF-A-SET does not exist. Please give a new name"));
    EXPECT_EQ(members("OLD"), "1,1,1 1,1,2");

    command(3, "OLD");
    EXPECT_EQ(members("OLD"), "none");
    EXPECT_EQ(sets(), 1);
    EXPECT_EQ(graphics_.calls, (std::vector<std::string>{"ADDLST SET NEW", "DELLST SET OLD"}));
    // The deleted set's name is free again, and unknown to the selection.
    EXPECT_EQ(select("SET OLD\n''"), 0);
    EXPECT_TRUE(said("SET OLD does not exist. Please give a new name"));
    command(1, "OLD END");
    EXPECT_EQ(members("OLD"), "");
}

TEST_F(SetTest, AnAbortInsideAnOperationLeavesNoTemporarySet)
{
    command(1, "A UNION NODE SINGLE 1 1 1 ..");
    EXPECT_TRUE(vestul::TRMNAT());
    EXPECT_EQ(members("A"), "");
    EXPECT_EQ(sets(), 1);
    EXPECT_EQ(graphics_.node_picking, 0);
    // An empty name ends DEFINE without a set.
    command(1, "''");
    EXPECT_EQ(sets(), 1);
}

}  // namespace
