// DEFINE, CHANGE and DELETE SET on a small assembly: the set operations
// with a node selection, the name checks, the pick list of sets and the
// temporary sets that must not stay behind.

#include "application/graphics.h"
#include "assembly_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The default graphics side's answers, with the pick-list and picking calls recorded.
class RecordingGraphics final : public application::GraphicsSide {
public:
    std::vector<std::string> calls;
    int node_picking = 0;
    int set_picking = 0;

    void ADDLST(std::string_view c, std::string_view n) override { calls.push_back("ADDLST " + key(c, n)); }
    void DELLST(std::string_view c, std::string_view n) override { calls.push_back("DELLST " + key(c, n)); }
    void PCKSWT(int category, int on) override { (category == 170 ? set_picking : node_picking) = on; }
    void PCKTXT(int, std::string_view, std::string_view) override {}

    void KIRO() override { inner_->KIRO(); }
    void CLSDEV(int d) override { inner_->CLSDEV(d); }
    void DEFEYE(std::span<const float, 3> e) override { inner_->DEFEYE(e); }
    void DEVLST(std::string_view k, std::span<std::string> n, std::span<int> m, int x, int& c, int& s) override
    {
        inner_->DEVLST(k, n, m, x, c, s);
    }
    float GSYSIZ(int i) override { return inner_->GSYSIZ(i); }
    void INIPIC(int d, std::span<const float, 3> e, std::span<const int> c, std::span<const int> s, int u,
                std::span<const float> z, int v) override
    {
        inner_->INIPIC(d, e, c, s, u, z, v);
    }
    int IGDEV() override { return inner_->IGDEV(); }
    void KRIORI(std::span<std::string> n, int& c, int& d, int m) override { inner_->KRIORI(n, c, d, m); }
    void KRISIZ(std::span<std::string> n, int& c, int& d, int m) override { inner_->KRISIZ(n, c, d, m); }
    void PWVBTN(std::function<void()> r) override { inner_->PWVBTN(std::move(r)); }
    void SETDEV(int d) override { inner_->SETDEV(d); }
    void SETPAP(std::string_view o, std::string_view s) override { inner_->SETPAP(o, s); }
    void SETPCL(int c) override { inner_->SETPCL(c); }
    void SETPRG(std::string_view n, std::string_view v) override { inner_->SETPRG(n, v); }
    void SETRSC(int r) override { inner_->SETRSC(r); }
    void SETVPT(std::span<const float> e, int u, int v) override { inner_->SETVPT(e, u, v); }
    void ANNSYM(int m) override { inner_->ANNSYM(m); }
    void CLRDLD() override { inner_->CLRDLD(); }
    void DEFBTN() override { inner_->DEFBTN(); }
    void DISPCM(int& d) override { inner_->DISPCM(d); }
    void NITDSP() override { inner_->NITDSP(); }
    void PCKINT(int o) override { inner_->PCKINT(o); }
    void PCKSET(int& s) override { inner_->PCKSET(s); }
    void PRGBAR(std::string_view t, int& c, int n, int m, int& mode) override { inner_->PRGBAR(t, c, n, m, mode); }
    void PLOTCM(int& d) override { inner_->PLOTCM(d); }
    void QBXSEG(int& g) override { inner_->QBXSEG(g); }
    void QBXSPL() override { inner_->QBXSPL(); }
    void ROTACM(int m, int& r) override { inner_->ROTACM(m, r); }
    void SETDSP(int m) override { inner_->SETDSP(m); }
    void ZOOMCM(int m, int& z) override { inner_->ZOOMCM(m, z); }
    void RDWMOD() override { inner_->RDWMOD(); }
    void INIDEV() override { inner_->INIDEV(); }
    int IGRSC() override { return inner_->IGRSC(); }
    int IGNVP() override { return inner_->IGNVP(); }
    void GSPHRE(int n, float& r, std::span<float, 3> c) override { inner_->GSPHRE(n, r, c); }
    void SCLTRN(float r, std::span<const float, 3> c, int n) override { inner_->SCLTRN(r, c, n); }
    void SELBOX(std::int32_t t, float& r, std::span<float, 3> c, int& e) override { inner_->SELBOX(t, r, c, e); }
    void SELDSP(std::int32_t t, std::int32_t i, std::int32_t x) override { inner_->SELDSP(t, i, x); }
    void TRFDSP(std::span<const float, 12> m) override { inner_->TRFDSP(m); }
    void DRWDSP(int e, int k, int n) override { inner_->DRWDSP(e, k, n); }

private:
    static std::string key(std::string_view category, std::string_view name)
    {
        return std::string(category) + " " + std::string(name);
    }
    std::unique_ptr<application::GraphicsSide> inner_ = application::detail::make_default_graphics();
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
    EXPECT_TRUE(said("The name CYL      is used. Please give a new name"));
    EXPECT_EQ(members("NEW"), "");
    EXPECT_EQ(logged(), " TAG NEW END\n");

    command(2, "CYL\nVERY-LONG-NAME-OF-A-SET\nOLD UNION NODE SINGLE 1 1 2 END END END\n");
    EXPECT_TRUE(said("SET CYL      does not exist. Please give a new name"));
    EXPECT_TRUE(said("SET VERY-LONG-NAME-OF-A-SET does not exist. Please give a new name"));
    EXPECT_EQ(members("OLD"), "1,1,1 1,1,2");

    command(3, "OLD");
    EXPECT_EQ(members("OLD"), "none");
    EXPECT_EQ(sets(), 1);
    EXPECT_EQ(graphics_.calls, (std::vector<std::string>{"ADDLST SET NEW", "DELLST SET OLD"}));
    // The deleted set's name is free again, and unknown to the selection.
    EXPECT_EQ(select("SET OLD\n''"), 0);
    EXPECT_TRUE(said("SET OLD      does not exist. Please give a new name"));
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
