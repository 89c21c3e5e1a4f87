/*
 * Checks the four kinds of constraint records: boundary conditions, linear dependencies,
 * inequalities and transformations. The tests create records through pg routines, read them back,
 * and compare both the contents and the number of live instances in the store. Two tests damage
 * stored data on purpose and expect the next read to stop with a message naming the data-type.
 * Those two build a new model for each case, while the others share the setup of ConstraintTest.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "store/dorvel.h"

#include "tests/datamodel/model_fixture.h"
#include "tests/datamodel/stops.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;

// Gives each test a fresh model with the data-types for all four kinds of constraint defined. The
// members are built before the constructor body runs, so the model file exists by the time the
// types are defined in it.
class ConstraintTest : public ::testing::Test {
protected:
    ConstraintTest()
    {
        pg::SPGSWT("RT5821");
        int ierr = 0;
        pg::NTPBND(ierr);
        pg::NTPDEP(ierr);
        pg::NTPIEQ(ierr);
        pg::NTPTRN(ierr);
        EXPECT_EQ(ierr, 0);
    }

    // Makes a condition with fixed codes, so that the number alone decides whether it is accepted.
    // The result of NEWBND goes to the caller through ierr, because some callers expect a refusal.
    static Ptr boundary(std::int32_t number, int& ierr)
    {
        Ptr p;
        pg::NEWBND(number, {1, 0, 0, 0, 0, 100}, Ptr::none(), p, ierr);
        return p;
    }

    // Declared before the model so that it is in place when the model file is made and is
    // destroyed only after it.
    StopSeam seam_;
    ModelFile model_;
};

// Numbered conditions refuse a taken number; unnumbered ones, and one whose
// number was put back to 0, never stand in a later number's way.
TEST_F(ConstraintTest, BoundaryNumbersAreUniqueAndZeroIsNoNumber)
{
    int ierr = 0;
    const Ptr a = boundary(0, ierr);
    const Ptr b = boundary(0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NE(a, b);
    // The store would have keyed b with 2 and a with 1.
    for (std::int32_t number : {1, 2}) {
        const Ptr p = boundary(number, ierr);
        EXPECT_EQ(ierr, 0) << number;
        EXPECT_FALSE(p.is_none());
    }
    const Ptr again = boundary(2, ierr);
    EXPECT_EQ(ierr, pg::kDuplicateBoundary);
    EXPECT_TRUE(again.is_none());

    Ptr seven = boundary(7, ierr);
    // Takes the number 7 away by writing 0, and replaces the codes and the head in the same call.
    // Ptr(40) is just a recognisable value to read back; no record is made for it here.
    pg::PBNDIP(seven, 0, {2, 2, 2, 2, 2, 2}, Ptr(40));
    std::int32_t number = -1;
    pg::Bndcod codes{};
    Ptr head;
    pg::GBNDIP(seven, number, codes, head);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(codes, (pg::Bndcod{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(head, Ptr(40));
    // The number 7 is free again, although the condition that had it still exists.
    const Ptr new_seven = boundary(7, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(new_seven.is_none());
}

// A code outside -1 .. 4 and 100 and more is no code the program keeps:
// reading it stops naming the conditions' data-type; the codes at the
// domain's edges read back. A stop closes the model file, so each code has
// a model of its own.
TEST(BoundaryCodeTest, CodesOutsideTheirDomainStopTheRead)
{
    // Code 0 is the control that must read back without a stop. -2, 5 and 99 lie just outside the
    // two valid ranges. The last value is negative, but its low bits are those of the valid code
    // 4, so a check of the low bits alone would let it through.
    for (const std::int32_t code : {0, -2, 5, 99, static_cast<std::int32_t>(0x80000004)}) {
        SCOPED_TRACE(code);
        StopSeam seam;
        ModelFile model;
        pg::SPGSWT("RT5821");
        int ierr = 0;
        pg::NTPBND(ierr);
        pg::NTPDEP(ierr);
        ASSERT_EQ(ierr, 0);
        // Two linear dependencies: up to 72 coefficients on one code.
        for (int k = 0; k < 2; ++k)
            dorvel::NEWDAT(pg::number(DataType::LinearDependency), 40, ierr);
        Ptr p;
        // These codes include the edges of the domain. A dependency has 36 coefficients, so two
        // give 72, and the highest code used is 100 + 72 = 172.
        pg::NEWBND(1, {-1, 0, 4, 100, 172, 1}, Ptr::none(), p, ierr);
        ASSERT_EQ(ierr, 0);
        std::int32_t number = 0;
        pg::Bndcod codes{};
        Ptr head;
        pg::GBNDIP(p, number, codes, head);
        EXPECT_EQ(codes, (pg::Bndcod{-1, 0, 4, 100, 172, 1}));
        if (code == 0)
            continue;
        // Writes the code straight into the record, since the point is what the read does with a
        // value already stored.
        pg::View(DataType::BoundaryCondition, p).puti(pg::layout::boundary::Codes + 3, code);
        const std::vector<std::string> lines = seam.expect_stop([&] { pg::GBNDIP(p, number, codes, head); }, "GBNDIP");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "      DATA-TYPE     50: ERROR IN LIST OF DATA-INSTANCES.");
    }
}

TEST_F(ConstraintTest, DependencyChainsFindOrAppendTheirEntries)
{
    const Ptr dependent(100);
    const std::array<Ptr, 1> first_node = {Ptr(200)};
    const std::array<Ptr, 1> second_node = {Ptr(300)};
    const std::array<std::int32_t, 1> codes = {10};
    Ptr head;
    int ierr = 0;
    // Without an entry in the chain yet, the call makes one and sets head to it. The last numbers
    // before ierr are the row and column of the coefficient, here C(1, 1).
    pg::PDEPCO(head, 1, dependent, 10, first_node, codes, 1, 0.5f, 1, 1, ierr);
    ASSERT_EQ(ierr, 0);
    const Ptr first = head;
    // The same dependent, independent node and codes select the existing entry, so C(3, 6) joins
    // C(1, 1) in it and no instance is made.
    pg::PDEPCO(head, 1, dependent, 10, first_node, codes, 1, -2.0f, 3, 6, ierr);
    EXPECT_EQ(head, first);
    // Another independent node matches no entry, so a second one is added behind the first and
    // head stays where it was.
    pg::PDEPCO(head, 1, dependent, 10, second_node, codes, 1, 4.0f, 2, 2, ierr);
    EXPECT_EQ(head, first);
    EXPECT_EQ(ModelFile::live(DataType::LinearDependency), 2);

    Ptr entry;
    pg::GIPDEP(head, 1, dependent, 10, first_node, codes, 1, entry);
    EXPECT_EQ(entry, first);
    Ptr dep;
    std::int32_t kind1 = 0, kind2 = 0, chain = 0;
    std::array<Ptr, 1> independent{};
    std::array<std::int32_t, 1> got_codes{};
    std::array<float, 36> c{};
    int count = 1;
    pg::GDEPIP(first, dep, kind2, independent, got_codes, kind1, c, count, chain);
    EXPECT_EQ(dep, dependent);
    EXPECT_EQ(kind1, 1);
    EXPECT_EQ(kind2, 10);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(independent[0], first_node[0]);
    EXPECT_EQ(got_codes[0], 10);
    EXPECT_EQ(chain, 2);
    EXPECT_EQ(c[0], 0.5f);
    // Coefficients are stored column by column, six to a column: row 3, column 6 is at (3 - 1) + 6
    // * (6 - 1) = 32.
    EXPECT_EQ(c[2 + 6 * 5], -2.0f);  // C(3, 6)

    Ptr next;
    pg::GDEPNX(first, next);
    pg::GIPDEP(head, 1, dependent, 10, second_node, codes, 1, entry);
    EXPECT_EQ(next, entry);
    // A search that starts from no chain gives none instead of stopping.
    pg::GIPDEP(Ptr::none(), 1, dependent, 10, second_node, codes, 1, entry);
    EXPECT_TRUE(entry.is_none());

    // The no-pointer entry changes nothing.
    count = 1;
    dep = Ptr(5);
    pg::GDEPIP(Ptr::none(), dep, kind2, independent, got_codes, kind1, c, count, chain);
    EXPECT_EQ(dep, Ptr(5));
    // Each entry is deleted by its own call, the later one first; the count of zero shows that
    // neither is left behind.
    pg::DELDEP(next);
    pg::DELDEP(first);
    EXPECT_EQ(ModelFile::live(DataType::LinearDependency), 0);
}

TEST_F(ConstraintTest, InequalitiesKeepTheirTableAndLinks)
{
    std::array<float, 42> values{};
    std::array<std::int32_t, 42> codes{};
    for (int k = 0; k < 42; ++k) {
        // Multiples of 0.25 are exact as floats, the last being 10.25, so the arrays can be
        // compared for equality after the round trip.
        values[static_cast<std::size_t>(k)] = 0.25f * static_cast<float>(k);
        codes[static_cast<std::size_t>(k)] = k % 3;
    }
    Ptr first, second;
    int ierr = 0;
    pg::NEWIEQ(Ptr(10), Ptr(11), values, codes, first, ierr);
    pg::NEWIEQ(Ptr(10), Ptr::none(), values, codes, second, ierr);
    EXPECT_EQ(ierr, 0);
    // The link goes one way, from second to first; first must still read as having none.
    pg::PIEQLK(second, first);

    Ptr n1, n2, link;
    std::array<float, 42> got_values{};
    std::array<std::int32_t, 42> got_codes{};
    int status = 7;
    pg::GIEQIP(first, n1, n2, got_values, got_codes, status);
    // A successful read leaves status alone, which the preset 7 makes visible.
    EXPECT_EQ(status, 7);
    EXPECT_EQ(n1, Ptr(10));
    EXPECT_EQ(n2, Ptr(11));
    EXPECT_EQ(got_values, values);
    EXPECT_EQ(got_codes, codes);
    pg::GIEQLK(second, link);
    EXPECT_EQ(link, first);
    pg::GIEQLK(first, link);
    EXPECT_TRUE(link.is_none());

    std::vector<Ptr> walk;
    Ptr p;
    // The same variable serves as the current and the next pointer, and the walk ends when it
    // becomes none. The records come in the order they were made.
    for (pg::GFSIEQ(p); !p.is_none(); pg::GNXIEQ(p, p))
        walk.push_back(p);
    EXPECT_EQ(walk, (std::vector<Ptr>{first, second}));
    int count = 0;
    pg::CNTIEQ(count);
    EXPECT_EQ(count, 2);
}

// The index of the transformations' numbers holds a live pair naming no
// instance while the type counts three live ones, as a page of another index
// written over it leaves it: the walk in number order (PRINT, WRITE) and the
// look-up by number stop naming the data-type, rather than find the table
// shorter or the number free.
TEST(TransformationIndexTest, APairNamingNoInstanceStopsTheReadsThatReachIt)
{
    struct Case {
        const char* what;
        // The routine expected to make the stop, which differs with the way the index is read.
        const char* routine;
        void (*read)();
    };
    const Case cases[] = {
        {"the walk in number order", "GPTSEQ",
         [] {
             Ptr p;
             for (int n = 1; n <= 3; ++n)
                 pg::GNTTRN(n, p);
         }},
        {"the look-up by number", "GPTKEY",
         [] {
             Ptr p;
             pg::GIPTRN(2, p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopSeam seam;
        ModelFile model;
        pg::SPGSWT("RT5821");
        int ierr = 0;
        pg::NTPTRN(ierr);
        ASSERT_EQ(ierr, 0);
        const std::array<float, 12> unit = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        std::array<Ptr, 3> made;
        for (int n = 1; n <= 3; ++n)
            pg::NEWTRN(n, unit, made[static_cast<std::size_t>(n - 1)], ierr);
        ASSERT_EQ(ierr, 0);
        // Pair 1 names the second transformation, pair 2 none.
        dorvel::UPDKEY(pg::number(DataType::Transformation), made[1].value, 1, 1, 0);
        const std::vector<std::string> lines = seam.expect_stop(c.read, c.routine);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "      DATA-TYPE     70: ERROR IN LIST OF DATA-INSTANCES.");
    }
}

TEST_F(ConstraintTest, TransformationsAreNumberedRecords)
{
    const std::array<float, 12> unit = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // The first nine values are a 3 by 3 unit matrix and the last three a shift, so this differs
    // from unit in the shift only.
    const std::array<float, 12> shifted = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
    Ptr zero, five, three;
    int ierr = 0;
    pg::NEWTRN(0, unit, zero, ierr);
    pg::NEWTRN(5, shifted, five, ierr);
    pg::NEWTRN(3, unit, three, ierr);
    EXPECT_EQ(ierr, 0);
    // Starts with a value so that the refused creation must be seen to reset it to none.
    Ptr p(9);
    pg::NEWTRN(5, unit, p, ierr);
    EXPECT_EQ(ierr, pg::kDuplicateTransformation);
    EXPECT_TRUE(p.is_none());

    int count = 0;
    pg::CNTTRN(count);
    EXPECT_EQ(count, 3);
    std::vector<Ptr> order;
    for (int n = 1; n <= count; ++n) {
        pg::GNTTRN(n, p);
        order.push_back(p);
    }
    // Position follows the number, not the order of creation: made as 0, 5, 3, they are listed as
    // 0, 3, 5. The number 0 takes part in the order here.
    EXPECT_EQ(order, (std::vector<Ptr>{zero, three, five}));
    pg::GIPTRN(4, p);
    EXPECT_TRUE(p.is_none());

    // Changes the number and the matrix together; the index must follow, so that 9 finds the same
    // record.
    pg::PTRNDT(three, 9, shifted);
    pg::GIPTRN(9, p);
    EXPECT_EQ(p, three);
    std::int32_t number = 0;
    std::array<float, 12> m{};
    pg::GTRNDT(three, number, m);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(m, shifted);

    pg::GTRNIP(five, pg::lip::Name, p);
    EXPECT_TRUE(p.is_none());
    pg::PTRNIP(five, pg::lip::Name, Ptr(123));
    // GTRNI2 reads back what PTRNIP wrote, so both reach the same pointer word.
    pg::GTRNI2(five, pg::lip::Name, p);
    EXPECT_EQ(p, Ptr(123));
    std::int32_t kind = 0;
    pg::GTRNKD(five, kind);
    // NEWTRN takes no kind; a new transformation starts with 1.
    EXPECT_EQ(kind, 1);
    pg::PTRNKD(five, 3);
    pg::GTRNKD(five, kind);
    EXPECT_EQ(kind, 3);

    const auto lines = seam_.expect_stop([&] { pg::PTRNIP(five, 116, Ptr(1)); }, "PTRNIP");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "      ILLEGAL VALUE OF LIP    =        116");
}

}  // namespace
