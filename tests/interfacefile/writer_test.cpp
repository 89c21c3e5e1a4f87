#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"
#include "commandinput/state.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/dorvel.h"
#include "tests/commandinput/fixture.h"
#include "tests/support/forwarding_graphics.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kModelUnit = 12;
constexpr int kReadBackUnit = 21;

struct Record {
    std::string id;
    std::vector<float> values;
    std::vector<std::string> text;
};

// An assembly 10 (level 2) holding two copies of the first-level
// superelement 5, (5, 2) and (5, 3), as two superelement elements over
// three nodes:
//
//   node  NODEXT   at        boundary / transformation / loads
//   1     (5,2,1)  (0,0,0)   codes 1 1 1 0 0 0; load case 2: complex,
//                            amplitude 2 and phase 90 degrees in TX
//   2     (5,2,2)  (1,0,0)   transformation 1 (90 degrees about Z)
//   3     (5,3,1)  (2,0,0)   load case 1: forces 1 2 3
//
// element 1 (5,2) on nodes 1 2; element 2 (5,3) on nodes 2 3, shifted by
// (10, 0, 0). A set TOP holds nodes 1 and 3.
// The guard is the first base, so it resets before the command input's stop
// seam is armed and again after the seam has gone.
class WriterTest : private support::ResetGuard<support::reset_interfacefile>, public vestul_test::CommandInputTest {
protected:
    void SetUp() override
    {
        CommandInputTest::SetUp();
        application::DEFSET();
        application::detail::start_model_store();
        int iostat = 0;
        jurvak::OPNDIR(kModelUnit, dir.string() + "/", "M", ".MOD", "NEW", 16384, iostat);
        ASSERT_EQ(iostat, 0);
        std::string maker;
        int version = 0;
        int ierr = 0;
        pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
        ASSERT_EQ(ierr, 0);
        application::PUTC(application::setting::kFilePrefix, dir.string() + "/");
        superelement(5, 1);
        superelement(10, 2);
        std::array<std::int32_t, 2> index{};
        pg::NEWASU(10, 5, index[0], ierr);
        pg::NEWASU(10, 5, index[1], ierr);
        ASSERT_EQ(ierr, 0);
        ASSERT_EQ(index[1], index[0] + 1);
        pg::CURSEL(10, 0, ierr);
        ASSERT_EQ(ierr, 0);
        nodes[0] = node({5, index[0], 1}, {0, 0, 0});
        nodes[1] = node({5, index[0], 2}, {1, 0, 0});
        nodes[2] = node({5, index[1], 1}, {2, 0, 0});
        element(5, index[0], {nodes[0], nodes[1]}, {});
        element(5, index[1], {nodes[1], nodes[2]}, {10, 0, 0});
        vestul::detail::state().command_running = true;  // as inside a command
    }
    void TearDown() override
    {
        dorvel::CLSFIL(kModelUnit, -1);
        int iostat = 0;
        jurvak::CLSDIR(kModelUnit, iostat);
        CommandInputTest::TearDown();
    }

    static void superelement(std::int32_t type, std::int32_t kind)
    {
        int ierr = 0;
        pg::NEWSEL(type, 0, ierr);
        std::int32_t index = 0;
        pg::NEWASU(0, type, index, ierr);
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, ierr);
        pg::PASUDT(occurrence, 313, kind, ierr);
        ASSERT_EQ(ierr, 0);
    }
    static pg::Ptr node(const pg::Nodext& triplet, const pg::Xyz& xyz)
    {
        pg::Ptr made;
        int ierr = 0;
        pg::NEWNOD(triplet, xyz, made, ierr);
        EXPECT_EQ(ierr, 0);
        return made;
    }
    static void element(std::int32_t type, std::int32_t index, std::vector<pg::Ptr> on, pg::Xyz shift)
    {
        pg::Ptr made;
        int ierr = 0;
        const int n = static_cast<int>(on.size());
        pg::NEWELS(type, index, n, on, n, made, ierr);
        ASSERT_EQ(ierr, 0);
        const std::array<float, 12> t{1, 0, 0, 0, 1, 0, 0, 0, 1, shift[0], shift[1], shift[2]};
        pg::PELTMT(made, t);
    }
    void boundary(int n, const pg::Bndcod& codes) const
    {
        pg::Ptr b;
        int ierr = 0;
        pg::NEWBND(0, codes, pg::Ptr::none(), b, ierr);
        ASSERT_EQ(ierr, 0);
        pg::PNODIP(nodes[static_cast<std::size_t>(n - 1)], 0, pg::lip::Boundary, b);
    }
    void node_load(int n, std::int32_t load_case, std::int32_t flag, const std::array<float, 12>& reals) const
    {
        const std::array<std::int32_t, 2> index{3, 0};
        pg::Ptr entry;
        int ierr = 0;
        pg::NEWLOD(load_case, 2, nodes[static_cast<std::size_t>(n - 1)], 2, index, 1, 12, entry, ierr);
        ASSERT_EQ(ierr, 0);
        const std::array<std::int32_t, 1> integers{flag};
        pg::PLODAR(entry, 1, integers, 12, reals);
    }
    // The full model of the picture above.
    void complete_model() const
    {
        boundary(1, {1, 1, 1, 0, 0, 0});
        pg::Ptr t;
        int ierr = 0;
        const std::array<float, 12> rotation{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
        pg::NEWTRN(1, rotation, t, ierr);
        ASSERT_EQ(ierr, 0);
        pg::PNODIP(nodes[1], 0, pg::lip::Transformation, t);
        node_load(3, 1, 0, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        node_load(1, 2, 2, {2, 0, 0, 0, 0, 0, 90, 0, 0, 0, 0, 0});
        pg::Ptr set;
        pg::NEWSET(set, ierr);
        ASSERT_EQ(ierr, 0);
        pg::OPNSET(set);
        pg::PTYSET(set, 10, 0, 10);
        pg::PMBSET(set, 10, 0, 10, nodes[0]);
        pg::PMBSET(set, 10, 0, 10, nodes[2]);
        pg::CLSSET(set);
        pg::DMPNAM(set, "TOP", 3, ierr);
        ASSERT_EQ(ierr, 0);
    }

    // The records of the written file, read back through the codec.
    std::vector<Record> records(const std::string& name = "T10.FEM") const
    {
        std::vector<Record> found;
        int iostat = 0;
        jurvak::OPNINP(kReadBackUnit, "", path(name), "", "OLD", "FORMATTED", iostat);
        EXPECT_EQ(iostat, 0);
        if (iostat != 0)
            return found;
        interfacefile::reset_look_ahead();
        std::vector<float> values(interfacefile::kValueCapacity);
        std::vector<std::string> text(interfacefile::kTextCapacity);
        int lines = -1;
        for (bool primed = false;; primed = true) {
            std::string id;
            int count = 0;
            int end = 0;
            int complete = 1;
            int status = 0;
            interfacefile::REAREC(kReadBackUnit, 1, id, values, interfacefile::kValueCapacity, count, text,
                                  interfacefile::kTextCapacity, end, complete, lines, status);
            EXPECT_EQ(status, 0);
            if (primed) {
                id.erase(id.find_last_not_of(' ') + 1);
                found.push_back({id, {values.begin(), values.begin() + count}, text});
            }
            if (end != 0 || status != 0)
                break;
        }
        jurvak::CLSINP(kReadBackUnit, iostat);
        return found;
    }

    std::array<pg::Ptr, 3> nodes{};
};

std::vector<std::string> identifiers_of(const std::vector<Record>& records)
{
    std::vector<std::string> ids;
    for (const Record& r : records)
        ids.push_back(r.id);
    return ids;
}

// Values as written: 4-byte reals padded to a multiple of four.
std::vector<float> padded(std::vector<float> v)
{
    v.resize((v.size() + 3) / 4 * 4, 0.0F);
    return v;
}

TEST_F(WriterTest, RecordsComeInTheirOrderWithTheirValues)
{
    complete_model();
    ASSERT_EQ(interfacefile::write_superelement_file(10, 2), 0) << message_window();
    const std::vector<Record> r = records();
    // The first copy is occurrence (5, 1), so 5 has its figures too.
    const std::vector<std::string> expected{
        "IDENT",   "DATE",    "HSUPSTAT", "HSUPSTAT", "HSUPTRAN", "HSUPTRAN", "HIERARCH", "HIERARCH", "HIERARCH",
        "GNODE",   "GNODE",   "GNODE",    "GCOORD",   "GCOORD",   "GCOORD",   "BNBCD",    "BNTRCOS",  "BNDOF",
        "GELMNT2", "GELMNT2", "BNLOAD",   "BNLOAD",   "TDSETNAM", "GSETMEMB", "IEND"};
    ASSERT_EQ(identifiers_of(r), expected);
    EXPECT_EQ(r[0].values, padded({2, 10, 3, 0}));
    // 15 free (node 1 has three fixed), no super, bandwidth: element 2 spans
    // node 2's first to node 3's last free degree of freedom, 4 .. 15.
    EXPECT_EQ(r[2].values, padded({9, 10, 15, 0, 11, 0, 0, 2, -1}));
    EXPECT_EQ(r[3].values, padded({9, 5, 0, 0, 0, 0, 0, 0, -1}));
    // (5, 2) was shifted by (10, 0, 0): its inverse moves back by 10.
    EXPECT_EQ(r[5].values, padded({18, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -10, 0, 0, 1}));
    EXPECT_EQ(r[6].values, padded({10, 1, 10, 1, 2, 0, 0, 2, 2, 3}));
    EXPECT_EQ(r[8].values, padded({8, 3, 5, 2, 1, 3, 1, 0}));
    EXPECT_EQ(r[9].values, padded({1, 1, 6, 123456}));
    EXPECT_EQ(r[14].values, padded({3, 2, 0, 0}));
    EXPECT_EQ(r[15].values, padded({1, 6, 1, 1, 1, 0, 0, 0}));
    // Stored by columns, written row by row.
    EXPECT_EQ(r[16].values, padded({1, 0, -1, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(r[17].values, padded({2, 1, 1}));
    // Position, level, type, 0, the inverse transform, then the nodes on a
    // line of their own.
    EXPECT_EQ(r[19].values, padded({2, 1, 5, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, -10, 0, 0, 2, 2, 3}));
    EXPECT_EQ(r[20].values, padded({1, 0, 0, 0, 3, 6, 1, 2, 3, 0, 0, 0}));
    // Amplitude 2 at 90 degrees: about (0, 2) in TX.
    ASSERT_EQ(r[21].values.size(), 20U);
    EXPECT_EQ(r[21].values[2], 1.0F);
    EXPECT_NEAR(r[21].values[6], 0.0F, 1e-6F);
    EXPECT_NEAR(r[21].values[12], 2.0F, 1e-6F);
    EXPECT_EQ(r[22].values, padded({4, 1, 103, 0}));
    EXPECT_EQ(r[22].text[0].substr(0, 4), "TOP ");
    EXPECT_EQ(r[23].values, padded({7, 1, 1, 1, 0, 1, 3}));
}

// The default graphics side's answers, with the progress bar's calls counted
// per text: starts, steps and ends, and the total given at the start. Mode 1
// becomes 2 as the bar does.
class ProgressGraphics final : public support::ForwardingGraphics {
public:
    struct Bar {
        int starts = 0;
        int steps = 0;
        int ends = 0;
        int total = 0;
    };
    std::vector<std::string> order;
    std::map<std::string, Bar> bars;

    void PRGBAR(std::string_view text, int&, int total, int minimum, int& mode) override
    {
        EXPECT_EQ(minimum, 100);
        Bar& b = bars[std::string(text)];
        if (mode == 1) {
            order.emplace_back(text);
            ++b.starts;
            b.total = total;
            mode = 2;
        } else if (mode == 2) {
            ++b.steps;
        } else if (mode == 3) {
            ++b.ends;
        }
    }
};

TEST_F(WriterTest, EachRecordGroupShowsItsProgressFromStartToEnd)
{
    complete_model();
    ProgressGraphics graphics;
    application::set_graphics_side(&graphics);
    const int status = interfacefile::write_superelement_file(10, 2);
    application::set_graphics_side(nullptr);
    ASSERT_EQ(status, 0) << message_window();
    EXPECT_EQ(graphics.order, (std::vector<std::string>{"Writing GNODE", "Writing GCOORD", "Writing BNBCD",
                                                        "Writing BNTRCOS", "Writing BNDOF", "Writing BLDEP",
                                                        "Writing BNIEQ", "Writing GELMNT1", "Writing GELREF1"}));
    // Three nodes, one transformation, no inequality, two elements; one
    // step per item, and every bar ended once.
    const std::map<std::string, int> items{{"Writing GNODE", 3},   {"Writing GCOORD", 3},  {"Writing BNBCD", 3},
                                           {"Writing BNTRCOS", 1}, {"Writing BNDOF", 3},   {"Writing BLDEP", 3},
                                           {"Writing BNIEQ", 0},   {"Writing GELMNT1", 2}, {"Writing GELREF1", 2}};
    for (const auto& [text, count] : items) {
        SCOPED_TRACE(text);
        const ProgressGraphics::Bar& b = graphics.bars[text];
        EXPECT_EQ(b.starts, 1);
        EXPECT_EQ(b.total, count);
        EXPECT_EQ(b.steps, count);
        EXPECT_EQ(b.ends, 1);
    }
}

TEST_F(WriterTest, SuperDegreesOfFreedomLeaveOutTheHierarchy)
{
    boundary(2, {4, 104, 0, 0, 0, 0});
    ASSERT_EQ(interfacefile::write_superelement_file(10, 2), 0);
    const std::vector<Record> r = records();
    const std::vector<std::string> ids = identifiers_of(r);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "HIERARCH"), 0);
    EXPECT_EQ(ids[2], "GNODE");
    // Two of three translations super: the node cannot be rotated as a whole.
    EXPECT_NE(message_window().find("TO SUPER NODES WITH RARE SUPER DEGREE OF FREEDOM"), std::string::npos);
    EXPECT_NE(message_window().find("THERE ARE NO LOAD CASES"), std::string::npos);
}

TEST_F(WriterTest, WritingClearsTheUserTagsAndKeepsTheOlderFile)
{
    pg::PNODTG(nodes[0], 1, 1);
    write_file("T10.FEM", "older\n");
    ASSERT_EQ(interfacefile::write_superelement_file(10, 2), 0);
    int digit = -1;
    pg::GNODTG(nodes[0], 1, digit);
    EXPECT_EQ(digit, 0);
    EXPECT_EQ(read_file("T10.FEM.bak"), "older\n");
    EXPECT_EQ(identifiers_of(records()).back(), "IEND");
    EXPECT_FALSE(std::filesystem::exists(path("T10.FEM.tmp")));
}

// The figures of each superelement are kept from one WRITE to the next
// while only node tags change, and follow every other change, also one
// made after a tag, in the written assembly or in a superelement below it.
TEST_F(WriterTest, TheFiguresFollowEveryChangeButTags)
{
    const auto figures = [this] {
        EXPECT_EQ(interfacefile::write_superelement_file(10, 2), 0) << message_window();
        const std::vector<Record> r = records();
        EXPECT_EQ(r.at(2).id, "HSUPSTAT");
        EXPECT_EQ(r.at(3).id, "HSUPSTAT");
        return std::pair{r.at(2).values, r.at(3).values};
    };
    const auto first = figures();
    EXPECT_EQ(first.first, padded({9, 10, 18, 0, 11, 0, 0, 0, -1}));
    EXPECT_EQ(first.second, padded({9, 5, 0, 0, 0, 0, 0, 0, -1}));

    pg::PNODTG(nodes[2], 2, 1);
    EXPECT_EQ(figures(), first);

    int ierr = 0;
    pg::CURSEL(5, 0, ierr);
    ASSERT_EQ(ierr, 0);
    const pg::Ptr below = node({5, 1, 1}, {0, 0, 0});
    pg::PNODTG(below, 2, 1);
    pg::CURSEL(10, 0, ierr);
    pg::PNODTG(nodes[0], 2, 1);
    boundary(2, {1, 1, 1, 0, 0, 0});
    const auto changed = figures();
    // Node 2 fixed in three: 15 free; element 2 spans node 2's three free
    // degrees of freedom and node 3's six, 7 .. 15.
    EXPECT_EQ(changed.first, padded({9, 10, 15, 0, 8, 0, 0, 0, -1}));
    EXPECT_EQ(changed.second, padded({9, 5, 6, 0, 0, 0, 0, 0, -1}));
}

// The figures a WRITE counted are kept in the model file: a later run whose
// opening trusts the file's witness takes them from there while nothing
// below changed, and counts anew after a change or under another witness
// (a run of another build saved the model between).
TEST_F(WriterTest, ALaterRunTakesTheFiguresKeptInTheModelFileWhileTheyHold)
{
    const auto figures = [this] {
        EXPECT_EQ(interfacefile::write_superelement_file(10, 2), 0) << message_window();
        const std::vector<Record> r = records();
        return std::pair{r.at(2).values, r.at(3).values};
    };
    const auto kept_of = [](std::int32_t type) {
        int ierr = 0;
        pg::CURSEL(type, 0, ierr);
        std::array<std::int64_t, 4> kept{};
        const bool held = pg::kept_dof_figures(kept);
        pg::CURSEL(10, 0, ierr);
        return held;
    };
    // A later run: nothing counted in memory, the witness read at opening.
    const auto later_run = [](std::int32_t log_length) {
        interfacefile::detail::state().dof_counts.clear();
        pg::trust_kept_figures(log_length);
    };
    const auto first = figures();
    EXPECT_EQ(first.first, padded({9, 10, 18, 0, 11, 0, 0, 0, -1}));
    EXPECT_EQ(first.second, padded({9, 5, 0, 0, 0, 0, 0, 0, -1}));
    pg::witness_kept_figures(100);  // as the run's save of the log's length does

    later_run(100);
    EXPECT_TRUE(kept_of(5));
    EXPECT_TRUE(kept_of(10));
    EXPECT_EQ(figures(), first);

    later_run(101);
    EXPECT_FALSE(kept_of(5)) << "another build saved the model";
    EXPECT_FALSE(kept_of(10));
    EXPECT_EQ(figures(), first);
    EXPECT_TRUE(kept_of(5)) << "kept anew";
    pg::witness_kept_figures(102);

    int ierr = 0;
    pg::CURSEL(5, 0, ierr);
    ASSERT_EQ(ierr, 0);
    node({5, 1, 1}, {0, 0, 0});
    pg::CURSEL(10, 0, ierr);
    boundary(2, {1, 1, 1, 0, 0, 0});
    pg::witness_kept_figures(103);
    later_run(103);
    EXPECT_FALSE(kept_of(5)) << "a node made";
    EXPECT_FALSE(kept_of(10)) << "a boundary condition given";
    const auto changed = figures();
    EXPECT_EQ(changed.first, padded({9, 10, 15, 0, 8, 0, 0, 0, -1}));
    EXPECT_EQ(changed.second, padded({9, 5, 6, 0, 0, 0, 0, 0, -1}));
}

TEST_F(WriterTest, RefusedTypesAreAskedAgain)
{
    type("5\n99\n0\n10\n");
    int status = -1;
    EXPECT_EQ(interfacefile::WRITCM(2, 0, status), application::CommandEnd::Logged);
    EXPECT_EQ(status, 0);
    const std::string window = message_window();
    EXPECT_NE(window.find("QUBRIX CANNOT WRITE FIRST LEVEL SUPER ELEMENT"), std::string::npos);
    EXPECT_NE(window.find("99 DO NOT EXSITS"), std::string::npos);
    EXPECT_NE(window.find("MUST BE BETWEEN 1 AND"), std::string::npos);
    EXPECT_NE(window.find("WRITING: SUPER ELEMENT TYPE=      10"), std::string::npos);
    EXPECT_EQ(identifiers_of(records()).back(), "IEND");
    EXPECT_FALSE(std::filesystem::exists(path("T5.FEM")));
}

// At EXIT the WRITE-SUPERELEMENT qualifier names the assembly: any value it
// gives is taken and checked, 0 too, so that a run never ends in success
// without the file it was asked for; /NOWRITE-SUPERELEMENT names none.
TEST_F(WriterTest, AtExitEveryValueOfTheQualifierIsCheckedAndOnlyAnAssemblyIsWritten)
{
    struct Case {
        const char* qualifier;
        bool names;  // a value is given
        bool written;
    };
    const Case cases[] = {
        {"/WRITE-SUPERELEMENT=10", true, true},  {"/WRITE-SUPERELEMENT=0", true, false},
        {"/WRITE-SUPERELEMENT=-5", true, false}, {"/WRITE-SUPERELEMENT=5", true, false},  // first level
        {"/NOWRITE-SUPERELEMENT", false, false}, {"/HEADER=NONE", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualifier);
        jurvak::reset_qualifiers_for_tests();
        const std::array<std::string, 2> argv = {"QUBRIX", c.qualifier};
        jurvak::ParseArgs("QUBRIX", argv);
        std::filesystem::remove(path("T10.FEM"));
        std::int32_t type = 0;
        ASSERT_EQ(application::write_superelement_qualifier(type), c.names);
        if (!c.names)
            continue;
        const std::size_t before = message_window().size();
        int status = 0;
        interfacefile::WRITCM(2, 1, status);
        EXPECT_EQ(status == 0, c.written);
        EXPECT_EQ(std::filesystem::exists(path("T10.FEM")), c.written);
        if (type < 1) {
            EXPECT_NE(message_window().find("must be between 1 and    10000000", before), std::string::npos);
        }
    }
}

// Assembly 20 holding assembly 10 twice: T20 first, then T10 once; no
// file for the first-level superelement 5.
TEST_F(WriterTest, ASubtreeWritesEachAssemblyTypeOnceInPreOrder)
{
    superelement(20, 2);
    int ierr = 0;
    std::array<std::int32_t, 2> index{};
    pg::NEWASU(20, 10, index[0], ierr);
    pg::NEWASU(20, 10, index[1], ierr);
    ASSERT_EQ(ierr, 0);
    pg::CURSEL(20, 0, ierr);
    for (const std::int32_t copy : index)
        element(10, copy, {node({10, copy, 1}, {static_cast<float>(copy), 0, 0})}, {});
    type("20\n");
    int status = -1;
    interfacefile::WRITCM(2, 0, status);
    EXPECT_EQ(status, 0);
    const std::string window = message_window();
    const auto first = window.find("WRITING: SUPER ELEMENT TYPE=      20");
    const auto second = window.find("WRITING: SUPER ELEMENT TYPE=      10");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos) << window;
    EXPECT_LT(first, second);
    EXPECT_EQ(window.find("WRITING: SUPER ELEMENT TYPE=      10", second + 1), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(path("T20.FEM")));
    EXPECT_TRUE(std::filesystem::exists(path("T10.FEM")));
    EXPECT_FALSE(std::filesystem::exists(path("T5.FEM")));
    // Every occurrence below 20 has its HIERARCH record and, found through
    // its element, its HSUPTRAN; the second copy of 10 holds copies of 5.
    const std::vector<std::string> ids = identifiers_of(records("T20.FEM"));
    const auto hierarch = std::count(ids.begin(), ids.end(), "HIERARCH");
    EXPECT_EQ(hierarch, 7);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "HSUPTRAN"), hierarch - 1);
}

// Every file the target was seen holding between two system calls, and
// how many calls of each kind were made.
struct TargetWatch {
    std::string target;
    std::set<std::string> seen;
    std::map<platform::SystemCall, int> calls;
    static void look(platform::SystemCall call, void* context)
    {
        auto* w = static_cast<TargetWatch*>(context);
        ++w->calls[call];
        std::error_code ignored;
        if (!std::filesystem::exists(w->target, ignored)) {
            w->seen.insert("(no file)");
            return;
        }
        std::ifstream in(w->target, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        w->seen.insert(all.str());
    }
};

// WRITE stopped at any system call (a failure there, or a kill: the target
// is looked at between every two) leaves the older file or the whole new
// one under the target's name, never none and never part of one.
TEST_F(WriterTest, AWriteStoppedAtAnyStepLeavesTheOlderFileOrTheWholeNewOne)
{
    // A first WRITE keeps the figures of the superelements in the model
    // file: every WRITE after it makes the same system calls.
    ASSERT_EQ(interfacefile::write_superelement_file(10, 2), 0);
    write_file("T10.FEM", "older\n");
    TargetWatch counting{path("T10.FEM"), {}, {}};
    platform::observe_system_calls(&TargetWatch::look, &counting);
    ASSERT_EQ(interfacefile::write_superelement_file(10, 2), 0);
    platform::observe_system_calls(nullptr, nullptr);
    ASSERT_GT(counting.calls[platform::SystemCall::Link], 0);
    ASSERT_GT(counting.calls[platform::SystemCall::Rename], 0);

    for (const auto& [kind, count] : counting.calls) {
        std::set<int> skips{count - 1};  // the first calls, the last, and some between
        for (int skip = 0; skip < count; skip += std::max(1, count / 8))
            skips.insert(skip);
        for (const int skip : skips) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(kind) << ", skip " << skip);
            write_file("T10.FEM", "older\n");
            std::filesystem::remove(path("T10.FEM.bak"));
            TargetWatch watch{path("T10.FEM"), {}, {}};
            platform::observe_system_calls(&TargetWatch::look, &watch);
            platform::fail_system_call(kind, EIO, skip);
            const int status = interfacefile::write_superelement_file(10, 2);
            platform::observe_system_calls(nullptr, nullptr);
            EXPECT_FALSE(platform::system_call_failure_pending());
            const std::string now = read_file("T10.FEM");
            // Only the folder's sync comes after the rename: a failure
            // there is said, and the whole new file stays in place.
            const bool renamed = kind == platform::SystemCall::Sync && skip == count - 1;
            if (status != 0 && !renamed) {
                EXPECT_EQ(now, "older\n");
            } else {
                EXPECT_EQ(identifiers_of(records()).back(), "IEND");
                EXPECT_EQ(read_file("T10.FEM.bak"), "older\n");
            }
            for (const std::string& seen : watch.seen)
                EXPECT_TRUE(seen == "older\n" || seen == now) << seen.substr(0, 80);
            EXPECT_FALSE(std::filesystem::exists(path("T10.FEM.tmp")));
            vestul::detail::state().command_running = true;
        }
    }
}

// A failed write or an ended command leaves the file that was there and no
// temporary file, and says so.
TEST_F(WriterTest, AFailedOrEndedWriteLeavesTheOlderFile)
{
    // The figures kept in the model file first: the failure is the
    // interface file's.
    ASSERT_EQ(interfacefile::write_superelement_file(10, 2), 0);
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "ended" : "failed");
        write_file("T10.FEM", "older\n");
        if (ended)
            vestul::ABTCOM();
        else
            platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
        EXPECT_NE(interfacefile::write_superelement_file(10, 2), 0);
        EXPECT_EQ(read_file("T10.FEM"), "older\n");
        EXPECT_FALSE(std::filesystem::exists(path("T10.FEM.tmp")));
        EXPECT_FALSE(std::filesystem::exists(path("T10.FEM.bak")));
        EXPECT_NE(message_window().find("WRITING OF SUPER ELEMENTS ABORTED"), std::string::npos);
        EXPECT_EQ(message_window().find("FAILED TO EXPAND") != std::string::npos, !ended);
        vestul::detail::state().command_running = true;
    }
}

}  // namespace
