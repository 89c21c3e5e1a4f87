#pragma once
// A command input reading typed lines (with its command log) over a model
// file holding one current assembly, type 10, built through the data model:
//
//   first-level superelements   occurrences under 10   nodes (x, y, z)
//   1                           (1, 1), (1, 2)         (1,1,k) at (k, 0, 0), k = 1..10
//                                                      (1,2,k) at (k, 1, 0), k = 1..4
//   2                           (2, 1)                 (2,1,1) (0, 0, 0)   (2,1,2) (0, 0, 5)
//                                                      (2,1,3) (0, 2, 0)   (2,1,4) (-2, 0, 0)
//
// Three coordinate systems are named: CYL, cylindrical about the global Z
// axis, SHIFT, Cartesian with its origin at (5, 0, 0), and SPH, spherical
// with its origin at (100, 0, 0). The assembly 10 is
// a second-level superelement; type 7 does not exist.

#include "application/application.h"
#include "application/state.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "store/dorvel.h"
#include "tests/commandinput/fixture.h"
#include "tests/support/resets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// The guard is the first base, so it resets before the command input's stop
// seam is armed and again after the seam has gone.
class AssemblyTest : private support::ResetGuard<support::reset_application>, public vestul_test::CommandInputTest {
public:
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
        superelement(1, 1);
        superelement(2, 1);
        superelement(10, 2);
        std::int32_t index = 0;
        for (std::int32_t type : {1, 1, 2}) {
            pg::NEWASU(10, type, index, ierr);
            ASSERT_EQ(ierr, 0);
        }
        pg::CURSEL(10, 0, ierr);
        ASSERT_EQ(ierr, 0);
        for (int k = 1; k <= 10; ++k)
            node({1, 1, k}, {static_cast<float>(k), 0, 0});
        for (int k = 1; k <= 4; ++k)
            node({1, 2, k}, {static_cast<float>(k), 1, 0});
        node({2, 1, 1}, {0, 0, 0});
        node({2, 1, 2}, {0, 0, 5});
        node({2, 1, 3}, {0, 2, 0});
        node({2, 1, 4}, {-2, 0, 0});
        coordinate_system("CYL", 1, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
        coordinate_system("SHIFT", 2, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0});
        coordinate_system("SPH", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0});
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
        ASSERT_EQ(ierr, 0);
        std::int32_t index = 0;
        pg::NEWASU(0, type, index, ierr);
        ASSERT_EQ(ierr, 0);
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, ierr);
        pg::PASUDT(occurrence, 313, kind, ierr);
        ASSERT_EQ(ierr, 0);
    }

    static void node(const pg::Nodext& triplet, const pg::Xyz& xyz)
    {
        pg::Ptr made;
        int ierr = 0;
        pg::NEWNOD(triplet, xyz, made, ierr);
        ASSERT_EQ(ierr, 0);
    }

    // A transformation of the kind (1 Cartesian, 2 cylindrical) mapping
    // local to global, named.
    static void coordinate_system(const std::string& name, std::int32_t number, std::int32_t kind,
                                  const std::array<float, 12>& matrix)
    {
        pg::Ptr transformation;
        int ierr = 0;
        pg::NEWTRN(number, matrix, transformation, ierr);
        ASSERT_EQ(ierr, 0);
        pg::PTRNKD(transformation, kind);
        pg::Ptr named;
        int status = 0;
        pg::NEWNAM(name, static_cast<int>(name.size()), named, status, ierr);
        ASSERT_EQ(ierr, 0);
        pg::PNAMP(named, pg::number(pg::DataType::Transformation), transformation);
        pg::PTRNIP(transformation, 115, named);
    }

    // The nodes whose tag digit holds 1, as "type,index,number" in triplet
    // order, blank-separated.
    static std::string marked(int digit)
    {
        std::vector<pg::Nodext> found;
        pg::Ptr entry;
        for (pg::GIPNDF(entry); !entry.is_none();) {
            pg::Ptr n;
            pg::GNPTIP(entry, 5, n);
            int value = 0;
            pg::GNODTG(n, digit, value);
            pg::Nodext key{};
            pg::GNPTKY(entry, key);
            if (value == 1)
                found.push_back(key);
            pg::Ptr next;
            pg::GIPNPN(entry, next);
            entry = next;
        }
        std::ostringstream text;
        for (const pg::Nodext& k : found)
            text << (text.tellp() > 0 ? " " : "") << k[0] << ',' << k[1] << ',' << k[2];
        return text.str();
    }

    static pg::Ptr node_of(const pg::Nodext& triplet)
    {
        pg::Ptr n;
        pg::GIPNID(triplet, n);
        return n;
    }

    // A named set of the given nodes.
    static void named_set(const std::string& name, std::initializer_list<pg::Nodext> nodes)
    {
        pg::Ptr set;
        int ierr = 0;
        pg::NEWSET(set, ierr);
        ASSERT_EQ(ierr, 0);
        pg::DMPNAM(set, name, static_cast<int>(name.size()), ierr);
        ASSERT_EQ(ierr, 0);
        pg::PTYSET(set, 0, 0, pg::number(pg::DataType::Node));
        for (const pg::Nodext& n : nodes)
            pg::PMBSET(set, 0, 0, pg::number(pg::DataType::Node), node_of(n));
    }

    // Every node's digit to 0.
    static void clear_digit(int digit)
    {
        pg::Ptr n;
        for (pg::GFSNOD(n); !n.is_none();) {
            pg::PNODTG(n, digit, 0);
            pg::Ptr next;
            pg::GNXNOD(n, next);
            n = next;
        }
    }

    // The members of a named set, as marked() writes them; "none" when the
    // name names no set.
    static std::string members(const std::string& name)
    {
        pg::Ptr set;
        if (!application::detail::named_set(name, set))
            return "none";
        clear_digit(4);
        pg::OPNSET(set);
        pg::RSTSET(set, pg::number(pg::DataType::Node));
        for (;;) {
            std::int32_t type = 0;
            std::int32_t index = 0;
            std::int32_t data_type = 0;
            pg::Ptr member;
            pg::GMBSET(set, type, index, data_type, member);
            if (member.is_none())
                break;
            pg::PNODTG(member, 4, 1);
        }
        pg::CLSSET(set);
        return marked(4);
    }

    // Types the lines after the command word TAG, which is read.
    void start(const std::string& lines)
    {
        type("TAG " + lines);
        static const std::vector<std::string> kWords = {"TAG"};
        int index = 0;
        vestul::NXTCOM(index, "#", kWords, 1);
        ASSERT_EQ(index, 1);
        ASSERT_FALSE(vestul::TRMNAT());
    }

    // Runs the selection on the lines after TAG: the count it returns.
    int select(const std::string& lines, int digit = 1, int value = 1, int clear = 0)
    {
        start(lines);
        int changed = -1;
        application::SELNOD(0, digit, value, clear, changed);
        return changed;
    }

    // select() for a table of cases in a test's helper.
    int select_for_table(const std::string& lines) { return select(lines); }

    // What the command log holds of the command so far.
    std::string logged()
    {
        vestul::WRTLOG();
        return log_file();
    }

    bool said(const std::string& text) const { return message_window().find(text) != std::string::npos; }

    static constexpr int kModelUnit = 12;
};
