// LOAD, CHANGE LOAD and DELETE LOAD on the small assembly (type 10), whose
// transformation 2 (SHIFT) has the global directions; transformation 4,
// made here, turns local x into global y.

#include "editing_fixture.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

class LoadTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        const std::array<float, 12> quarter = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
        pg::Ptr made;
        int ierr = 0;
        pg::NEWTRN(4, quarter, made, ierr);
        ASSERT_EQ(ierr, 0);
    }

    // LOAD (or CHANGE LOAD) NODE and the lines after it.
    void load(const std::string& lines, int mode = 0)
    {
        start("NODE " + lines);
        std::int32_t lastcase = 0;
        application::LOADCM(mode, lastcase);
    }

    // The node's load of a case, subtype code and index: "none", or its
    // integers and non-zero reals.
    static std::string load_of(const pg::Nodext& triplet, std::int32_t load_case, std::int32_t code, int index = 1)
    {
        pg::Ptr lc;
        pg::GIPLCA(load_case, lc);
        if (lc.is_none())
            return "none";
        pg::Ptr head;
        pg::GIPLHH(lc, 2, node_of(triplet), head);
        if (head.is_none())
            return "none";
        const std::array<std::int32_t, 2> words = {code, index};
        pg::Ptr entry;
        pg::GIPLDI(head, 2, words, entry);
        if (entry.is_none())
            return "none";
        int ni = 2;
        std::array<std::int32_t, 2> integers{};
        int nr = 12;
        std::array<float, 12> reals{};
        pg::GLODAR(entry, ni, integers, nr, reals);
        std::string text = std::to_string(integers[0]) + (ni == 2 ? "/" + std::to_string(integers[1]) : "") + ":";
        for (std::size_t k = 0; k < 12; ++k)
            if (std::fabs(reals[k]) > 1e-6F)
                text += " " + std::to_string(k + 1) + "=" + std::to_string(std::lround(reals[k] * 1000.0F));
        return text;
    }
};

TEST_F(LoadTest, PrescribedValuesNeedPrescribedCodesInTheNodesOwnDirections)
{
    give_condition({1, 1, 1}, {2, 0, 0, 0, 0, 0});
    give_condition({1, 1, 2}, {0, 2, 0, 0, 0, 0});
    give_condition({1, 1, 3}, {0, 2, 0, 0, 0, 0});
    pg::Ptr four;
    pg::GIPTRN(4, four);
    pg::PNODIP(node_of({1, 1, 2}), 0, pg::lip::Transformation, four);
    pg::PNODIP(node_of({1, 1, 3}), 0, pg::lip::Transformation, four);
    tag({{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}});
    // Global X: node 1 holds it; in transformation 4 it is local -y, which
    // nodes 2 and 3 hold; node 4 is FREE, and 0.0009 in Z passes everywhere.
    load("25 PRESCRIBED-DISPLACEMENT TAGGED GLOBAL 0.5 0 0.0009 0 0 0 END\nEND END\n");
    EXPECT_TRUE(said("WARNING:"));
    EXPECT_TRUE(said("INSUFFICIENT BOUNDRY COND. PRESCR. DISPL./ACC."));
    EXPECT_TRUE(said("NODE         1,       1,       4"));
    EXPECT_TRUE(said("   3 LOADS CREATED"));
    EXPECT_EQ(load_of({1, 1, 1}, 25, 1), "0/1: 1=500 3=1");
    EXPECT_EQ(load_of({1, 1, 2}, 25, 1), "0/1: 1=500 3=1");
    EXPECT_EQ(load_of({1, 1, 3}, 25, 1), "0/1: 1=500 3=1");
    EXPECT_EQ(load_of({1, 1, 4}, 25, 1), "none");

    // Given in transformation 4 and stored in global directions; the check
    // takes the values as given for the nodes in that transformation and
    // turns them for node 1. Node 4 is FREE where 0.001 is loaded.
    load("3 PRESCRIBED-ACCELERATION TAGGED TRANSFORMATION 4 0 -2 0 0 0 0 IMAGINARY-COMPLEX 0 -0.001 0 0 0 0\n"
         "END END\n");
    EXPECT_EQ(load_of({1, 1, 2}, 3, 1), "1/3: 1=2000 7=1");
    EXPECT_EQ(load_of({1, 1, 3}, 3, 1), "1/3: 1=2000 7=1");
    EXPECT_EQ(load_of({1, 1, 1}, 3, 1), "1/3: 1=2000 7=1");
    EXPECT_EQ(load_of({1, 1, 4}, 3, 1), "none");
}

TEST_F(LoadTest, PhaseAnglesStayWhileTheRealPartsTurn)
{
    tag({{1, 2, 1}});
    open_log();
    load("7 FORCE TAGGED TRANSFORMATION 4 1 0 0 0 0 2 PHASE-ANGLE-COMPLEX 10 20 30 40 50 60\n"
         "7 FORCE TAGGED GLOBAL 0 0 0 0 0 0 END\nEND END\n");
    EXPECT_EQ(load_of({1, 2, 1}, 7, 3), "2: 2=1000 6=2000 7=10000 8=20000 9=30000 10=40000 11=50000 12=60000");
    EXPECT_TRUE(said("NO LOAD SPECIFIED"));
    EXPECT_EQ(load_of({1, 2, 1}, 7, 3, 2), "none");

    load("7 FORCE TAGGED GLOBAL 1 0 3 0 0 0 2 END\nEND END\n", 1);
    EXPECT_TRUE(said("   1 LOADS CHANGED"));
    EXPECT_EQ(load_of({1, 2, 1}, 7, 3), "0: 2=3000 6=2000");
    load("7 FORCE TAGGED GLOBAL 2\nEND END END END\n", 1);
    EXPECT_TRUE(said("NO LOADS OF THIS INDEX AND TYPE ON SELECTED NODES"));
}

TEST_F(LoadTest, DeletingTheLastLoadOfACaseGoesBackToTheLoadCasePrompt)
{
    tag({{1, 1, 1}, {1, 1, 2}});
    load("4 FORCE TAGGED GLOBAL 1 0 0 0 0 0 END\n4 FORCE TAGGED GLOBAL 2 0 0 0 0 0 END\nEND END\n");
    EXPECT_EQ(load_of({1, 1, 1}, 4, 3, 2), "0: 1=2000");
    open_log();
    // Index 1 on both nodes, then every index on node 1, then ALL of
    // node 2: the case is gone and 4 is no longer a load case.
    start("NODE 4 FORCE TAGGED 1\nFORCE SELECT SINGLE 1 1 1 END END ALL YES\nALL YES UNTAGGED\n"
          "ALL YES TAGGED\n4\nEND\nEND\n");
    application::DLOADC(3);
    EXPECT_TRUE(said("   2 LOADS DELETED"));
    EXPECT_TRUE(said("NO LOADS DELETED"));
    EXPECT_TRUE(said("LOAD CASE        4 DOES NOT EXIST"));
    pg::Ptr lc;
    pg::GIPLCA(4, lc);
    EXPECT_TRUE(lc.is_none());
    // The refused load case is taken back; the earlier LOAD's last line
    // leads.
    EXPECT_EQ(logged(), " END END\n TAG NODE 4 FORCE TAGGED 1\n FORCE SELECT SINGLE 1 1 1 END END ALL YES\n"
                        " ALL YES UNTAGGED\n ALL YES TAGGED\n END\n END\n");
}

}  // namespace
