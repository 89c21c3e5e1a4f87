/*
 * Feeds generated interface files to RSUPEL and checks what reaches the model and what the message
 * window says. A test builds its cards with FileBuilder, mostly by adding to base_file(); read()
 * writes them to a temporary directory, runs RSUPEL and leaves the outcome in read_good and fatal.
 * SetUp must have made a new model file with superelement 5 current before that, and tests that
 * try several files call TearDown and SetUp between them so that each file meets an empty
 * superelement. The model is then examined through pg calls and the messages through shown and
 * times_shown. A last test covers REAMSG on numbers that have no message.
 */
#include "interfacefile/interfacefile.h"

#include "application/application.h"
#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "store/dorvel.h"
#include "tests/application/application_fixture.h"
#include "tests/support/files.h"
#include "tests/support/resets.h"
#include "tools/ifbuild/builder.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using support::TempDir;

// The model file and the interface file are open at the same time, so their units must differ.
constexpr int kModelUnit = 12;
constexpr int kReadUnit = 21;
// The IDENT card has to carry this type too; RSUPEL ends the reading when the two differ.
constexpr std::int32_t kType = 5;

// A new model file with the superelement 5 current, ready to be read into.
class ReaderTest : public ApplicationTest {
protected:
    // Each step builds on the one before: the store, the file, its set-up for the model, then the
    // superelement, created and made current. Tests also call this directly in their loops, and
    // there a failed ASSERT leaves only this function, not the test.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        application::detail::start_model_store();
        int iostat = 0;
        jurvak::OPNDIR(kModelUnit, dir_.path().string() + "/", "M", ".MOD", "NEW", 16384, iostat);
        ASSERT_EQ(iostat, 0);
        std::string maker;
        int version = 0;
        int ierr = 0;
        pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
        ASSERT_EQ(ierr, 0);
        pg::NEWSEL(kType, 0, ierr);
        ASSERT_EQ(ierr, 0);
        pg::CURSEL(kType, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }
    // Undoes SetUp in reverse: the store lets go of the model file before its unit is closed, and
    // the base class comes last.
    void TearDown() override
    {
        dorvel::CLSFIL(kModelUnit, -1);
        int iostat = 0;
        jurvak::CLSDIR(kModelUnit, iostat);
        ApplicationTest::TearDown();
    }

    // Reads the file the builder holds into superelement 5.
    void read(const ifbuild::FileBuilder& file)
    {
        const std::string path = dir_.path().string() + "/T5.FEM";
        // A failed ASSERT here or below returns before RSUPEL runs, and read_good and fatal keep
        // their former values.
        ASSERT_TRUE(file.write(path));
        int iostat = 0;
        jurvak::OPNINP(kReadUnit, "", path, "", "OLD", "FORMATTED", iostat);
        ASSERT_EQ(iostat, 0);
        interfacefile::RSUPEL(11, 0.001F, kReadUnit, kType, 1, read_good, fatal);
        // The unit is freed at once, since a test may read a second file on it.
        jurvak::CLSINP(kReadUnit, iostat);
    }

    // Whether a line of the message window holds the text.
    static bool shown(const std::string& text)
    {
        // Kept in a local because begin() and end() must come from one and the same vector.
        const std::vector<std::string> lines = window_lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    static int times_shown(const std::string& text)
    {
        const std::vector<std::string> lines = window_lines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // Takes the internal number, the second value of a GNODE card: node(2) is the node whose
    // external number is 102.
    static pg::Ptr node(std::int32_t n)
    {
        pg::Ptr p;
        pg::GNTNOD(n, p);
        return p;
    }
    // Fetches the boundary linked to the node and from it the six codes; the number and the chain
    // that GBNDIP also gives are dropped.
    static pg::Bndcod codes_of(std::int32_t n)
    {
        pg::Ptr boundary;
        pg::GNODIP(node(n), 0, pg::lip::Boundary, boundary);
        pg::Bndcod codes{};
        // The filling of 99 comes back unchanged for a node without a boundary, which tells it
        // apart from a node whose codes are all 0.
        codes.fill(99);
        if (boundary.is_none())
            return codes;
        std::int32_t number = 0;
        pg::Ptr chain;
        pg::GBNDIP(boundary, number, codes, chain);
        return codes;
    }

    // Neither value is a result RSUPEL is expected to give, so a first read that never got that
    // far fails the checks.
    int read_good = -1;
    int fatal = -1;
    TempDir dir_;

private:
    support::ResetGuard<support::reset_interfacefile> resets_;
};

// Three nodes (node 2 with translations only) and what refers to them; the
// records that need others come first, as passes make the order free.
ifbuild::FileBuilder base_file()
{
    ifbuild::FileBuilder file;
    // IDENT must stay first, with level 1 and the type of the current superelement. GELREF1 and
    // BNDOF both name transformation 1, whose BNTRCOS card comes near the end.
    file.record("IDENT", {1, kType, 3, 0})
        .record("BLDEP", {2, 1, 1, 1, 2, 1, 0.5, 0})
        .record("GELREF1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})
        .record("GSETMEMB", {6, 7, 1, 2, 0, 1})
        .record("GSETMEMB", {8, 7, 1, 1, 0, 1, 3, 2})
        .record("TDSETNAM", {4, 7, 103, 140}, {"TOP", "a description line"})
        .record("BNBCD", {2, 3, 1, 3, 0})
        .record("BNDOF", {3, 1, 1})
        .record("GELMNT1", {12, 2, 15, 0, 2, 3})
        .record("GELMNT1", {11, 1, 12, 7, 1, 2})
        .record("GNODE", {101, 1, 6, 123456})
        .record("GNODE", {102, 2, 3, 123})
        .record("GNODE", {103, 3, 6, 123456})
        .record("GCOORD", {1, 0.5, 0, 0})
        .record("GCOORD", {2, 1, 0, 0})
        .record("GCOORD", {3, 2, 0, 0})
        .record("BNTRCOS", {1, 0, 1, 0, -1, 0, 0, 0, 0, 1})
        .record("BNLOAD", {3, 0, 0, 0, 1, 6, 1, 0, 0, 0, 0, 0})
        .record("BNLOAD", {3, 0, 0, 0, 2, 3, 1, 0, 0})
        .record("BGRAV", {1, 0, 0, 0});
    // No IEND is added: callers append their own cards and then end the file, or leave it open to
    // test a missing end.
    return file;
}

// Takes the file by value, so the caller's builder stays as it was and can be given further cards
// after a first reading.
ifbuild::FileBuilder with(ifbuild::FileBuilder file, const std::string& identifier, const std::vector<double>& values)
{
    return file.record(identifier, values);
}

TEST_F(ReaderTest, AFileIsReadWhateverItsRecordOrderAndEveryReferenceFindsItsObject)
{
    read(base_file().record("IEND", {0, 0, 0, 0}));
    EXPECT_EQ(read_good, 1);
    EXPECT_EQ(fatal, 0);
    EXPECT_TRUE(shown("READING PASS   1"));
    EXPECT_TRUE(shown("READING PASS   3"));
    // The number of passes depends on the records: base_file needs three, while the extra records
    // in UnknownAndPassedOverRecordsCountNoError bring a fourth.
    EXPECT_FALSE(shown("READING PASS   4"));
    EXPECT_TRUE(shown("3 NODES READ"));
    EXPECT_TRUE(shown("2 BASIC ELEMENTS READ"));
    // Load case 3 stands on two BNLOAD cards and load case 1 on BGRAV, which makes two cases and
    // not three.
    EXPECT_TRUE(shown("2 LOAD CASES READ"));

    int nodes = 0;
    int entries = 0;
    pg::CNTNOD(nodes, entries);
    ASSERT_EQ(nodes, 3);
    pg::Nodext nodext{};
    pg::GNEXIP(node(2), nodext);
    // The last word is the external number from the GNODE card.
    EXPECT_EQ(nodext, (pg::Nodext{kType, 1, 102}));
    pg::Xyz xyz{};
    pg::GNODXZ(node(1), xyz);
    EXPECT_EQ(xyz, (pg::Xyz{0.5F, 0, 0}));
    // Node 2: translations only, then codes 1, 3, 0 from BNBCD; the others have none.
    EXPECT_EQ(codes_of(2), (pg::Bndcod{1, 3, 0, -1, -1, -1}));
    // No card gives node 1 a boundary, so the filling of codes_of shows through.
    EXPECT_EQ(codes_of(1)[0], 99);
    pg::Ptr transformation;
    pg::GNODIP(node(3), 0, pg::lip::Transformation, transformation);
    ASSERT_FALSE(transformation.is_none());
    std::int32_t number = 0;
    std::array<float, 12> matrix{};
    pg::GTRNDT(transformation, number, matrix);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(matrix[1], -1.0F);  // R row by row in the file, by columns in the model: R21 is word 1

    // GELREF1 1 and the element member 1 name the file's element 1, made second.
    pg::Ptr element;
    // Looks the element up by its external number, 11, while the cards that refer to it use the
    // internal number 1.
    pg::GIPELB(11, element);
    ASSERT_FALSE(element.is_none());
    std::int32_t extra = 0;
    pg::GELIDT(element, pg::lidata::ElementExtra, extra);
    // The fourth value of the element's GELMNT1 card.
    EXPECT_EQ(extra, 7);
    pg::Ptr linked;
    pg::GELIP(element, 0, pg::lip::Transformation, linked);
    // The last value of the GELREF1 card names transformation 1, the one BNDOF gave to node 3, so
    // both links must lead to the same instance.
    EXPECT_EQ(linked, transformation);

    // The dependency C(2, 1) = 0.5 of node 2 on node 1, chained from node 2's boundary.
    pg::Ptr boundary;
    pg::GNODIP(node(2), 0, pg::lip::Boundary, boundary);
    pg::Bndcod codes{};
    pg::Ptr chain;
    pg::GBNDIP(boundary, number, codes, chain);
    ASSERT_FALSE(chain.is_none());
    pg::Ptr dependent;
    std::int32_t kind2 = 0;
    std::array<pg::Ptr, 1> independent;
    std::array<std::int32_t, 1> kinds{};
    std::int32_t kind1 = 0;
    std::array<float, 36> coefficients{};
    // Matches the arrays above, which have room for one independent node.
    int count = 1;
    std::int32_t chain_count = 0;
    pg::GDEPIP(chain, dependent, kind2, independent, kinds, kind1, coefficients, count, chain_count);
    EXPECT_EQ(independent[0], node(1));
    EXPECT_EQ(coefficients[1], 0.5F);  // stored by independent degree of freedom: (j 2, k 1)

    // One set named TOP with its description, element 11 and nodes 1, 2, 3.
    pg::Ptr set;
    pg::GNXSET(set);
    ASSERT_FALSE(set.is_none());
    std::string name;
    // Goes in as the room for the name and comes back as its length, by which the name is cut
    // before comparing.
    int length = 64;
    pg::DMGNAM(set, name, length);
    EXPECT_EQ(name.substr(0, static_cast<std::size_t>(length)), "TOP");
    pg::Ptr name_instance;
    int status = 0;
    pg::GPENAM("TOP", 3, name_instance, status);
    pg::Ptr description;
    pg::GNAMDS(name_instance, description);
    std::string line;
    int line_length = 64;
    pg::Ptr next;
    pg::GDADES(description, line, line_length, next);
    // The text has 18 characters; what the line holds after them is not compared.
    EXPECT_EQ(line.substr(0, 18), "a description line");
    pg::OPNSET(set);
    std::vector<pg::Ptr> members;
    for (const pg::DataType type : {pg::DataType::Element, pg::DataType::Node}) {
        // Restricts the walk to one data type at a time, so elements come before nodes in the list
        // whatever order the set keeps them in.
        pg::RSTSET(set, static_cast<std::int32_t>(type));
        for (;;) {
            std::int32_t t = 0, i = 0, dt = 0;
            pg::Ptr member;
            pg::GMBSET(set, t, i, dt, member);
            // A pointer of none marks the end of the members of this type.
            if (member.is_none())
                break;
            members.push_back(member);
        }
    }
    pg::CLSSET(set);
    // Both GSETMEMB cards carry reference 7 and fill one set. The node card lists 1, 3, 2, yet the
    // set hands the nodes out as 1, 2, 3.
    EXPECT_EQ(members, (std::vector<pg::Ptr>{element, node(1), node(2), node(3)}));
}

// Each row adds one bad card to a good file. The card must be rejected with its own message and
// name, read_good must drop to 0, and the reading must still reach its end counts with fatal 0.
TEST_F(ReaderTest, EachMalformedCardIsRejectedWithItsMessageAndNeverStopsTheProgram)
{
    struct Case {
        const char* identifier;
        std::vector<double> values;
        const char* message;
    };
    // The bad values are chosen against base_file. Node 5 fails because 4 is the next number, 129
    // because 9 is no degree of freedom, and 12 because it has two digits for three degrees of
    // freedom. A BLDEP with J = 1 does not correspond because node 2 has code 1 there; its
    // dependent code 3 is at J = 2. The BLDEP that announces two dependencies carries only one.
    const Case cases[] = {
        {"GNODE", {104, 5, 6, 123456}, "ILLEGAL VALUE OF: NODENO  =               5"},
        {"GNODE", {104, 4, 7, 123456}, "ILLEGAL VALUE OF: NDOF    =               7"},
        {"GNODE", {104, 4, 3, 129}, "ILLEGAL VALUE OF: DOFCOD  =             129"},
        {"GNODE", {104, 4, 3, 12}, "ILLEGAL VALUE OF: DOFCOD  =              12"},
        {"GNODE", {1e30, 4, 6, 123456}, "ILLEGAL VALUE OF: NODEEXT =   1.0000000E+30"},
        {"GCOORD", {99, 0, 0, 0}, "NODE WITH NODENO=      99 DOES NOT EXIST"},
        {"BNTRCOS", {2, 1, 1, 0, 0, 1, 0, 0, 0, 1}, "TRANSFORMATION MATRIX IS NOT ORTHONORMAL"},
        {"BNTRCOS", {2, 1, 0, 0}, "NOT ENOUGH DATA ON CARD"},
        {"BNTRCOS", {1, 1, 0, 0, 0, 1, 0, 0, 0, 1}, "TRANSFORMATION         1 ALLREADY EXISTS"},
        {"BNBCD", {1, 6, 1, 1, 1, 7, 0, 0}, "ILLEGAL VALUE OF: BNDCOD  =               7"},
        {"BNBCD", {1, 3, 1, 1, 1}, "ILLEGAL VALUE OF: NDOF    =               3"},
        {"BNDOF", {1, 9, 0}, "TRANSFORMATION         9 DO NOT EXIST"},
        {"BLDEP", {2, 1, 1, 1, 9, 1, 0.5, 0}, "ILLEGAL VALUE OF: J       =               9"},
        {"BLDEP", {2, 1, 1, 1, 2, 0, 0.5, 0}, "ILLEGAL VALUE OF: K       =               0"},
        {"BLDEP", {2, 1, 1, 1, 1, 1, 0.5, 0}, "BOUNDARY AND DEPENDENCY DOES NOT CORRESPOND"},
        {"BLDEP", {2, 1, 1, 2, 2, 1, 0.5, 0}, "UNEXPECTED END OF RECORD"},
        {"BLDEP", {1, 2, 0, 1, 1, 1, 0.5, 0}, "NODE DOES NOT HAVE A BOUNDARY"},
        {"GELMNT1", {13, 1, 15, 0, 1, 3}, "ELEMENT         1 INTERNAL ALREADY EXISTS"},
        {"GELMNT1", {11, 3, 15, 0, 1, 3}, "ELEMENT        11 EXTERNAL ALREADY EXISTS"},
        {"GELMNT1", {13, 3, 15, 0, 1, 2, 3}, "ILLEGAL NUMBER OF NODES,   3 ON ELEMENT TYPE  15"},
        {"GELMNT1", {1e7, 3, 15, 0, 1, 3}, "ILLEGAL VALUE OF: IELNX   =        10000000"},
        {"GELMNT1", {13, 3, 15, 0, 1, 9}, "NODE WITH NODENO=       9 DOES NOT EXIST"},
        {"GELREF1", {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "ELEMENT         9 INTERNAL DOES NOT EXIST"},
        {"GELREF1", {2, 0, 0, 0, 0, 0, 0, 0}, "NOT ENOUGH DATA ON CARD"},
        {"GELREF1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, "TRANSFORMATION  NUMBER       5 DOES NOT EXSIST"},
    };
    // A second set named as the first: the name card is rejected, and the
    // reading goes on.
    TearDown();
    SetUp();
    ifbuild::FileBuilder same_name = base_file();
    // Set 8 gets a member first, so its name card fails on the name TOP alone and is not skipped
    // as that of an empty set.
    same_name.record("GSETMEMB", {6, 8, 1, 1, 0, 2}).record("TDSETNAM", {4, 8, 103, 0}, {"TOP"});
    read(same_name.record("IEND", {0, 0, 0, 0}));
    EXPECT_EQ(read_good, 0);
    EXPECT_EQ(fatal, 0);
    EXPECT_TRUE(shown("ILLEGAL VALUE OF: SETREF  =               8")) << testing::PrintToString(window_lines());
    EXPECT_TRUE(shown("CARD : TDSETNAM"));
    EXPECT_TRUE(shown("NODES READ"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.identifier << ": " << c.message);
        // The row before left its nodes, elements and messages behind; in the same superelement
        // the good cards of the next file would be refused as duplicates.
        TearDown();
        SetUp();
        read(with(base_file(), c.identifier, c.values).record("IEND", {0, 0, 0, 0}));
        EXPECT_EQ(read_good, 0);
        EXPECT_EQ(fatal, 0);
        EXPECT_TRUE(shown(c.message)) << testing::PrintToString(window_lines());
        EXPECT_TRUE(shown("CARD : " + std::string(c.identifier)));
        EXPECT_TRUE(shown("NODES READ"));  // the reading went on to its end counts
    }
}

// A file's internal element numbers need not count from 1: numbers far
// apart, zero and negative ones find their elements, and a second card with
// one of them is refused.
TEST_F(ReaderTest, ElementNumbersOfAnySizeFindTheirElements)
{
    // 2e9 still fits a signed 32-bit integer, whose largest value is 2147483647. The numbers are
    // neither ordered nor close together, so a table indexed by number could not serve.
    const double numbers[] = {2e9, 0, -4, 5000, 1000};
    ifbuild::FileBuilder file = base_file();
    // The external numbers run from 41 to 45, and each element is followed by a GELREF1 that names
    // it by its internal number and links it to transformation 1.
    for (std::size_t k = 0; k < std::size(numbers); ++k)
        file.record("GELMNT1", {41.0 + static_cast<double>(k), numbers[k], 12, 0, 1, 2})
            .record("GELREF1", {numbers[k], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // The IEND goes into a copy, because file gets two more cards below.
    read(with(file, "IEND", {0, 0, 0, 0}));
    EXPECT_EQ(read_good, 1) << testing::PrintToString(window_lines());
    pg::Ptr transformation;
    pg::GNODIP(node(3), 0, pg::lip::Transformation, transformation);
    ASSERT_FALSE(transformation.is_none());
    for (std::size_t k = 0; k < std::size(numbers); ++k) {
        SCOPED_TRACE(numbers[k]);
        pg::Ptr element;
        // External number 41 + k belongs to numbers[k], so a reference that went to the wrong
        // element shows up as a missing link here.
        pg::GIPELB(41 + static_cast<std::int32_t>(k), element);
        ASSERT_FALSE(element.is_none());
        pg::Ptr linked;
        pg::GELIP(element, 0, pg::lip::Transformation, linked);
        EXPECT_EQ(linked, transformation);
    }

    TearDown();
    SetUp();
    // The external numbers 51 and 52 are new, so these two cards can only be refused for their
    // internal numbers.
    file.record("GELMNT1", {51, 2e9, 12, 0, 1, 2}).record("GELMNT1", {52, -4, 12, 0, 1, 2});
    read(with(file, "IEND", {0, 0, 0, 0}));
    EXPECT_EQ(read_good, 0);
    EXPECT_EQ(times_shown("INTERNAL ALREADY EXISTS"), 2) << testing::PrintToString(window_lines());
}

// Nodes 4 and 6 are rejected but keep their places in the numbering. If they did not, the good
// cards for 5 and 7 would be refused too, as node 5 is when 4 is still to come.
TEST_F(ReaderTest, ANodeCardWithAnIllegalDofCodeOrNdofUsesUpItsNumber)
{
    // Each bad card is rejected once; the cards after it keep their numbers.
    ifbuild::FileBuilder file = base_file();
    file.record("GNODE", {104, 4, 3, 789})
        .record("GNODE", {105, 5, 3, 123})
        .record("GNODE", {106, 6, 9, 123})
        .record("GNODE", {107, 7, 6, 123456});
    // The rejected nodes get coordinates as well: a GCOORD for a node that was dropped altogether
    // would report that it does not exist.
    for (int n = 4; n <= 7; ++n)
        file.record("GCOORD", {static_cast<double>(n), static_cast<double>(n), 0, 0});
    read(file.record("IEND", {0, 0, 0, 0}));
    EXPECT_EQ(read_good, 0);
    EXPECT_EQ(fatal, 0);
    EXPECT_EQ(times_shown("ILLEGAL VALUE OF"), 2) << testing::PrintToString(window_lines());
    EXPECT_TRUE(shown("DOFCOD  =             789"));
    EXPECT_TRUE(shown("NDOF    =               9"));
    EXPECT_FALSE(shown("DOES NOT EXIST"));
    // Three nodes of base_file and all four added here, the rejected ones included.
    EXPECT_TRUE(shown("7 NODES READ"));
}

TEST_F(ReaderTest, ANodeGivenAllSixDegreesOfFreedomTakesItsSixCodesAsGiven)
{
    // -1 says that a degree of freedom is not there, as GNODE says it for
    // node 2; for a node whose codes exist already it would drop one.
    read(base_file()
             .record("BNBCD", {3, 6, 1, 1, 1, -1, -1, -1})
             .record("BNBCD", {2, 3, 1, -1, 0})
             .record("IEND", {0, 0, 0, 0}));
    // Node 3 has no boundary before this card, so its six codes are stored as they stand, -1 among
    // them.
    EXPECT_EQ(codes_of(3), (pg::Bndcod{1, 1, 1, -1, -1, -1}));
    // Node 2 already has its codes from the BNBCD card in base_file, so a -1 for it is an illegal
    // value and only this card is rejected.
    EXPECT_TRUE(shown("ILLEGAL VALUE OF: BNDCOD  =              -1"));
    EXPECT_EQ(times_shown("CARD : BNBCD"), 1);
}

TEST_F(ReaderTest, ANodeTransformationIsTheOneItsDegreesOfFreedomName)
{
    // TRANSNOD 0: the rotations' transformation, as a node without
    // translations is written; both 0: the node has none.
    read(base_file().record("BNDOF", {1, 0, 1}).record("BNDOF", {2, 0, 0}).record("IEND", {0, 0, 0, 0}));
    EXPECT_EQ(read_good, 1) << testing::PrintToString(window_lines());
    pg::Ptr wanted;
    // Finds the transformation by the number on its BNTRCOS card, to compare with what the node is
    // linked to.
    pg::GIPTRN(1, wanted);
    pg::Ptr got;
    pg::GNODIP(node(1), 0, pg::lip::Transformation, got);
    EXPECT_EQ(got, wanted);
    // Here got still holds the transformation of node 1, so a call that left it alone would fail
    // the check below.
    pg::GNODIP(node(2), 0, pg::lip::Transformation, got);
    EXPECT_TRUE(got.is_none());
}

// Unlike a rejected card, each of these faults must set fatal to 1 as well as read_good to 0.
TEST_F(ReaderTest, ErrorsThatEndTheReadingAreFatal)
{
    struct Case {
        const char* name;
        ifbuild::FileBuilder file;
        const char* message;
    };
    ifbuild::FileBuilder second_ident = base_file();
    second_ident.record("IDENT", {1, kType, 3, 0}).record("IEND", {0, 0, 0, 0});
    ifbuild::FileBuilder unknown_type = base_file();
    // Type 200 does not fit the two columns the message has for it, so stars are printed; type 99
    // in a later test is shown as a number.
    unknown_type.record("GELMNT1", {13, 3, 200, 0, 1, 3}).record("IEND", {0, 0, 0, 0});
    ifbuild::FileBuilder bad_field = base_file();
    // Written as a raw line, since record() takes numbers only and could not produce a field like
    // x.y.
    bad_field.raw("GCOORD         1.0            x.y").record("IEND", {0, 0, 0, 0});
    ifbuild::FileBuilder duplicate_node = base_file();
    // Number 4 is the next internal one, so the repeated external number 101 is the only fault on
    // the card.
    duplicate_node.record("GNODE", {101, 4, 6, 123456}).record("IEND", {0, 0, 0, 0});
    const Case cases[] = {
        {"first card", ifbuild::FileBuilder().record("GNODE", {1, 1, 6, 123456}).record("IEND", {0, 0, 0, 0}),
         "FIRST CARD IS NOT \"IDENT\" CARD"},
        {"level", ifbuild::FileBuilder().record("IDENT", {2, kType, 3, 0}).record("IEND", {0, 0, 0, 0}),
         "NOT FIRST LEVEL SUPER ELEMENT"},
        {"type", ifbuild::FileBuilder().record("IDENT", {1, 6, 3, 0}).record("IEND", {0, 0, 0, 0}),
         "NOT CORRESONDING SUPER ELEMENT TYPE"},
        {"no IEND", base_file(), "UNEXPECTED END-OF-FILE"},
        {"empty file", ifbuild::FileBuilder(), "UNEXPECTED END-OF-FILE"},
        {"second IDENT", second_ident, "MORE THAN ONE \"IDENT\" CARD"},
        {"unknown element type", unknown_type, "ELEMENT TYPE ** IS NOT IMPLEMENTED."},
        {"unreadable field", bad_field, "ERROR READING FROM INPUT INTERFACE FILE"},
        {"external node twice", duplicate_node, "EXTERNAL NODE NUMBER ALLREADY EXIST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        read(c.file);
        EXPECT_EQ(read_good, 0);
        EXPECT_EQ(fatal, 1);
        EXPECT_TRUE(shown(c.message)) << testing::PrintToString(window_lines());
    }
}

// The message line that names a card and its line.
std::string near(int line, const std::string& card)
{
    std::string number = std::to_string(line);
    // Right-aligns the number in eight columns: 37 gets six blanks in front. The min keeps the
    // subtraction, which is unsigned, from wrapping round for a number longer than eight digits.
    number.insert(0, 8 - std::min<std::size_t>(number.size(), 8), ' ');
    return "NEAR LINE " + number + ", CARD : " + card;
}

std::string not_in_columns(const std::string& name)
{
    return "THE CARD IS NAMED " + name + ", BUT ITS FIELDS ARE NOT IN THEIR COLUMNS";
}

TEST_F(ReaderTest, AFirstCardTypedFreeFormatIsToldByItsKnownName)
{
    struct Case {
        const char* line;
        const char* name;  // the name told, or nullptr
    };
    // The identifier fills the first eight columns, so the first line is read as 'IDENT 1 ', which
    // is no name, although its first word is one and is told. IDENTITY is not a known name, and
    // 'GNODE   ' stands correctly in its columns, so these two get the first-card message alone.
    const Case cases[] = {
        {"IDENT 1 5 3 0", "IDENT"},        {"IDENT\t", "IDENT"},
        {"GNODE 1 1 6 123456", "GNODE"},   {"IDENTITY        1.0", nullptr},
        {"GNODE   1 1 6 123456", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TearDown();
        SetUp();
        read(ifbuild::FileBuilder().raw(c.line).record("IEND", {0, 0, 0, 0}));
        EXPECT_EQ(fatal, 1);
        EXPECT_TRUE(shown("FIRST CARD IS NOT \"IDENT\" CARD"));
        // The hint comes once where a name is expected and must be absent from the other rows.
        EXPECT_EQ(times_shown("BUT ITS FIELDS ARE NOT IN THEIR COLUMNS"), c.name != nullptr ? 1 : 0)
            << testing::PrintToString(window_lines());
        if (c.name != nullptr) {
            EXPECT_TRUE(shown(not_in_columns(c.name)));
            EXPECT_TRUE(shown(near(1, c.name)));
        }
    }
}

// Every fault that ends the reading names the line that holds it and its
// card, so that it can be found in a file of any size; the line of a card
// typed free-format is its first one, as is that of a field on the
// identifier line.
TEST_F(ReaderTest, EachFaultThatEndsTheReadingNamesItsCardAndLine)
{
    const std::string base_text = base_file().text();
    // The line on which the first added card lands: base_file has 36 lines, so this is 37.
    const int first = static_cast<int>(std::count(base_text.begin(), base_text.end(), '\n')) + 1;
    struct Case {
        std::string name;
        std::vector<std::string> lines;  // after the good file's lines
        // Each of these texts must appear in exactly one message line.
        std::vector<std::string> said;
    };
    const std::string field = ifbuild::FileBuilder::field(4);
    std::vector<Case> cases = {
        {"a known card's values after a tab", {"BNBCD\t3 6 4 4 4 4 4 4"}, {not_in_columns("BNBCD"), near(first, "BNBCD")}},
        {"a card out of its columns with a continuation line",
         {"BNBCD 1 6 4 4", "        " + field + field + field + field},
         {not_in_columns("BNBCD"), near(first, "BNBCD")}},
        {"a free-format field that cannot be read",
         {"GCOORD 3 2.0 0.0 0.0"},
         {"ERROR READING FROM INPUT INTERFACE FILE", "64:INPUT CONVERSION ERROR", not_in_columns("GCOORD"),
          near(first, "GCOORD")}},
        {"a letter in a field in its columns",
         {"GCOORD         1.0            x.y"},
         {"ERROR READING FROM INPUT INTERFACE FILE", "64:INPUT CONVERSION ERROR", near(first, "GCOORD")}},
        {"a letter in a continuation line",
         {"BNBCD   " + field + field + field + field, "        " + field + "       4.0   x"},
         {"ERROR READING FROM INPUT INTERFACE FILE", near(first + 1, "BNBCD")}},
        {"bytes that are not text",
         {std::string("\x01\x02\x7f\xff\0ELF\x03\x04\xfe", 11)},
         {"ERROR READING FROM INPUT INTERFACE FILE", near(first, "???? ELF")}},
        {"an external node number twice",
         {"GNODE   " + ifbuild::FileBuilder::field(101) + field + ifbuild::FileBuilder::field(6) +
          ifbuild::FileBuilder::field(123456)},
         {"EXTERNAL NODE NUMBER ALLREADY EXIST", "NODEEXT = 101", near(first, "GNODE")}},
        {"an element type the program does not take",
         {"GELMNT1 " + ifbuild::FileBuilder::field(13) + ifbuild::FileBuilder::field(3) +
              ifbuild::FileBuilder::field(99) + ifbuild::FileBuilder::field(0),
          "        " + ifbuild::FileBuilder::field(1) + ifbuild::FileBuilder::field(3) +
              ifbuild::FileBuilder::field(0) + ifbuild::FileBuilder::field(0)},
         {"ELEMENT TYPE 99 IS NOT IMPLEMENTED.", near(first, "GELMNT1")}},
    };
    // Every known record typed free-format, whether its fields can be read
    // or not: passed over as an unknown identifier, it would leave the
    // superelement read wrong without a fault. A name of seven or eight
    // letters and one blank fill the identifier columns: there the values
    // stand in the fields.
    for (const std::string_view known : interfacefile::identifiers()) {
        // Known names may be padded with blanks; for one without a blank, find gives npos and
        // substr takes the whole of it.
        const std::string name(known.substr(0, known.find(' ')));
        // With six letters, as in 'GCOORD 1', the first value already falls into the eighth
        // identifier column, so the card cannot be taken for a correct one.
        if (name.size() < 7)
            cases.push_back({name + " typed free-format", {name + " 1 2 3 4"}, {not_in_columns(name), near(first, name)}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ifbuild::FileBuilder file = base_file();
        for (const std::string& line : c.lines)
            file.raw(line);
        read(file.record("IEND", {0, 0, 0, 0}));
        EXPECT_EQ(read_good, 0);
        EXPECT_EQ(fatal, 1);
        for (const std::string& text : c.said)
            EXPECT_EQ(times_shown(text), 1) << text << "\n" << testing::PrintToString(window_lines());
        // An unknown identifier is passed over without an error, so a known card reported that way
        // would be lost.
        EXPECT_FALSE(shown("UNKNOWN IDENTIFIER"));
    }
}

// These lines count as no error: read_good stays 1 and the hint about columns must not come, since
// none of the names is known in full and in capitals.
TEST_F(ReaderTest, OnlyANameReadDoesNotTakeIsAnUnknownIdentifier)
{
    // A longer name that starts with a known one, a name in small letters
    // and one the table lacks, typed free-format or not, are passed over.
    const char* lines[] = {"GNODEX 1 2 3", "gnode 4 4 6 123456",
                           "GNODEX  "
                           "             1.0",
                           "XYZ 1 2 3"};
    // There are four lines here: the two string literals that follow each other without a comma
    // are one card, a GNODEX whose field is in its columns.
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        TearDown();
        SetUp();
        read(base_file().raw(line).record("IEND", {0, 0, 0, 0}));
        EXPECT_EQ(read_good, 1) << testing::PrintToString(window_lines());
        EXPECT_EQ(fatal, 0);
        EXPECT_TRUE(shown("UNKNOWN IDENTIFIER"));
        EXPECT_FALSE(shown("NOT IN THEIR COLUMNS"));
    }
}

TEST_F(ReaderTest, MoreThanAHundredRejectedCardsEndTheReading)
{
    // The limit lies between these two: a file with 100 rejected cards is read to its end, and the
    // 101st rejection stops the reading.
    for (const int bad : {100, 101}) {
        SCOPED_TRACE(bad);
        TearDown();
        SetUp();
        ifbuild::FileBuilder file = base_file();
        // Node 99 does not exist, so each of these cards is rejected and nothing else in the file
        // is at fault.
        for (int k = 0; k < bad; ++k)
            file.record("GCOORD", {99, 0, 0, 0});
        read(file.record("IEND", {0, 0, 0, 0}));
        EXPECT_EQ(read_good, 0);
        EXPECT_EQ(fatal, bad > 100 ? 1 : 0);
        EXPECT_EQ(shown("TOO MANY ERRORS DETECTED."), bad > 100);
        // The end counts are shown even when the reading was cut short.
        EXPECT_TRUE(shown("NODES READ"));
    }
}

// Neither an unknown identifier nor a known record that is passed over may lower read_good.
TEST_F(ReaderTest, UnknownAndPassedOverRecordsCountNoError)
{
    ifbuild::FileBuilder file = base_file();
    file.record("XYZ", {1, 2, 3, 4})
        .record("ACFD", {1, 2, 3, 4})
        .record("ACDF", {1, 2, 3, 4})
        .record("SCONCEPT", {1, 0, 0, 0})
        .record("GSLAYER", {1, 0, 0, 0})
        .record("SPROSELE", {1, 0, 0, 0})
        .record("AMDLOAD", {1, 0, 0, 0})
        .record("AMDLOAD", {1, 0, 0, 0})
        .record("MORSSOL", {1, 0, 0, 0})
        .record("IEND", {0, 0, 0, 0});
    read(file);
    EXPECT_EQ(read_good, 1);
    EXPECT_EQ(fatal, 0);
    // In each of the four passes, with the number of its line.
    EXPECT_EQ(times_shown("UNKNOWN IDENTIFIER:    XYZ"), 4);
    // The XYZ card directly follows the 36 lines of base_file.
    EXPECT_TRUE(shown("INTERFACE FILE  LINE NUMBER =         37"));
    // The file has two AMDLOAD cards, but the notice comes once for the name, not once for each
    // card or pass.
    EXPECT_EQ(times_shown("CARD NOT INTERPRETED: AMDLOAD"), 1);
    EXPECT_TRUE(shown("READING PASS   4"));
}

TEST_F(ReaderTest, LongCardsAreReadInPartsAndMembersTheModelLacksAreLeftOut)
{
    // A node set of 1100 members, one card over two parts; its last member
    // names no node.
    ifbuild::FileBuilder file = base_file();
    // Together with the three nodes of base_file this makes nodes 1 to 1099.
    for (int k = 4; k <= 1099; ++k)
        file.record("GNODE", {static_cast<double>(1000 + k), static_cast<double>(k), 6, 123456});
    // The first value is the length of the whole record: five leading values, 1099 nodes that
    // exist and one that does not, 1105 in all. The second is the set reference, 4.
    std::vector<double> card = {1105, 4, 1, 1, 0};
    for (int k = 1; k <= 1099; ++k)
        card.push_back(k);
    card.push_back(5000);
    // A GELREF1 longer than the capacity: its rest is passed over.
    std::vector<double> reference(1030, 0.0);
    // Names element 2; the zeros that follow name no transformation, so a correct reading has
    // nothing to report for this card.
    reference[0] = 2;
    file.record("GSETMEMB", card).record("GELREF1", reference).record("IEND", {0, 0, 0, 0});
    read(file);
    EXPECT_EQ(read_good, 1);
    EXPECT_EQ(fatal, 0);
    // Only the last set member, node 5000, may be reported; a fault where the two parts of the
    // card meet would bring further messages.
    EXPECT_EQ(times_shown("DOES NOT EXIST"), 1);
    EXPECT_TRUE(shown("NODE WITH NODENO=    5000 DOES NOT EXIST"));
    // The set of reference 4 holds the 1099 nodes.
    pg::Ptr set;
    // Starting from none, GNXSET gives the first set, TOP from base_file; the second call steps on
    // to the set of reference 4.
    pg::GNXSET(set);
    pg::GNXSET(set);
    ASSERT_FALSE(set.is_none());
    pg::OPNSET(set);
    pg::RSTSET(set, static_cast<std::int32_t>(pg::DataType::Node));
    int members = 0;
    // The count goes up only after a member was found, so the call that returns none is not
    // counted.
    for (;; ++members) {
        std::int32_t t = 0, i = 0, dt = 0;
        pg::Ptr member;
        pg::GMBSET(set, t, i, dt, member);
        if (member.is_none())
            break;
    }
    pg::CLSSET(set);
    EXPECT_EQ(members, 1099);
}

TEST_F(ReaderTest, SetNamesTakeOnlyTheLinesTheirRecordCarries)
{
    ifbuild::FileBuilder file = base_file();
    // The third value of TDSETNAM is 100 times the number of name lines plus the name's length,
    // and the fourth does the same for the description. 199 is one line with length 99, 5 is a
    // length of 5 with no line to take it from, and 100 is one description line of length 0. Set
    // 10 has no GSETMEMB card and is skipped as empty.
    file.record("GSETMEMB", {6, 8, 1, 1, 0, 2})
        .record("TDSETNAM", {4, 8, 199, 0}, {"NAME-OF-SET-EIGHT"})  // length 99: cut to the line's 64
        .record("GSETMEMB", {6, 9, 1, 1, 0, 3})
        .record("TDSETNAM", {4, 9, 5, 100}, {"DESCRIPTION ONLY"})  // no name line: no name
        .record("TDSETNAM", {4, 10, 104, 0}, {"NONE"})
        .record("IEND", {0, 0, 0, 0});
    read(file);
    EXPECT_EQ(read_good, 1);
    EXPECT_TRUE(shown("Empty set skipped: NONE"));
    std::vector<std::string> names;
    // The lambda fetches the first set, as GNXSET steps on from the pointer it is given and starts
    // from none.
    for (pg::Ptr set =
             [] {
                 pg::Ptr s;
                 pg::GNXSET(s);
                 return s;
             }();
         !set.is_none(); pg::GNXSET(set)) {
        std::string name;
        // DMGNAM overwrites the length with that of the name, so it must be set again for each
        // set.
        int length = 64;
        pg::DMGNAM(set, name, length);
        names.push_back(name.substr(0, static_cast<std::size_t>(length)));
    }
    // A length past the name's text takes no trailing blanks into the name,
    // so the set is found by the name as a user types it.
    EXPECT_EQ(names, (std::vector<std::string>{"TOP", "NAME-OF-SET-EIGHT", ""}));
    pg::Ptr found;
    int status = 0;
    // The name has exactly 17 characters, so a set stored with trailing blanks would not be found.
    pg::GPENAM("NAME-OF-SET-EIGHT", 17, found, status);
    EXPECT_FALSE(found.is_none());
}

TEST_F(ReaderTest, ShowProgressCountsEveryFourHundredCards)
{
    ifbuild::FileBuilder file;
    file.record("IDENT", {1, kType, 3, 0});
    // With IDENT and IEND the file has 1000 cards, so the count shows at 400 and 800 and does not
    // reach 1200.
    for (int k = 1; k <= 998; ++k)
        file.record("GNODE", {static_cast<double>(k), static_cast<double>(k), 6, 123456});
    file.record("IEND", {0, 0, 0, 0});
    const std::string path = dir_.path().string() + "/T5.FEM";
    ASSERT_TRUE(file.write(path));
    int iostat = 0;
    jurvak::OPNINP(kReadUnit, "", path, "", "OLD", "FORMATTED", iostat);
    // Called directly and not through read(), because the first argument is 1 here and 11 there.
    interfacefile::RSUPEL(1, 0.001F, kReadUnit, kType, 1, read_good, fatal);
    jurvak::CLSINP(kReadUnit, iostat);
    EXPECT_EQ(read_good, 1);
    // The passes after the first show their counts in their turn, though
    // they have no record to hand on.
    std::vector<std::string> progress;
    // Keeps only the pass and count lines, without their leading blanks, so that their order can
    // be compared as a whole.
    for (const std::string& line : window_lines())
        if (line.find("READING PASS") != std::string::npos || line.find("CARDS READ") != std::string::npos)
            progress.push_back(line.substr(line.find_first_not_of(' ')));
    // The count starts again from 0 in each of the three passes.
    const std::vector<std::string> expected = {
        "READING PASS   1", "CARDS READ =     400", "CARDS READ =     800",
        "READING PASS   2", "CARDS READ =     400", "CARDS READ =     800",
        "READING PASS   3", "CARDS READ =     400", "CARDS READ =     800",
    };
    EXPECT_EQ(progress, expected);
    EXPECT_TRUE(shown("998 NODES READ"));
}

// A superelement past what its directory can list: the store's two lines
// once, the limit named, and the superelement given up whole. The
// directory is filled with data-types first, so that a few thousand nodes
// reach the limit a real model meets at millions.
TEST_F(ReaderTest, ASuperelementPastItsDirectoryIsRefusedOnceWithTheLimitNamed)
{
    // Creates data-types until the store refuses one; the loop ends on the first nonzero status,
    // whatever it is.
    int ierr = 0;
    for (int type = 2000; ierr == 0; ++type)
        dorvel::NEWTYP(type, 2, 1, 1, 0, 0, 0, 0, ierr);
    // Makes sure that the loop ended on a full directory and not on some other error, which would
    // leave nothing for this test to show.
    ASSERT_EQ(ierr, dorvel::kDirectoryOverflow);
    // Filling the directory may itself have left such lines in the window, so the checks below
    // compare against the counts taken here.
    const int overflows_before = times_shown("DIRECTORY OVERFLOW.");
    const int failures_before = times_shown("FAILURE TO CREATE DATA-INSTANCE.");

    ifbuild::FileBuilder file;
    file.record("IDENT", {1, kType, 3, 0});
    // Thousands of cards still follow the one that meets the limit, so an error repeated for each
    // card would show up in the counts below.
    for (int k = 1; k <= 6000; ++k) {
        file.record("GNODE", {static_cast<double>(k), static_cast<double>(k), 6, 123456});
        file.record("GCOORD", {static_cast<double>(k), static_cast<double>(k), 0, 0});
    }
    file.record("IEND", {0, 0, 0, 0});
    read(file);

    EXPECT_EQ(read_good, 0);
    EXPECT_EQ(fatal, 1);
    // One more than before the reading: the refusal is told a single time and the superelement is
    // then given up.
    EXPECT_EQ(times_shown("DIRECTORY OVERFLOW.") - overflows_before, 1);
    EXPECT_EQ(times_shown("FAILURE TO CREATE DATA-INSTANCE.") - failures_before, 1);
    EXPECT_EQ(times_shown("MOST 16384 RECORDS OF THE MODEL FILE"), 1);
    EXPECT_EQ(times_shown("SPLIT IT INTO SMALLER SUPERELEMENTS."), 1);
    EXPECT_EQ(times_shown("Reading of superelement stopped."), 1);
}

}  // namespace

namespace {

using ReaderMessageTest = ApplicationTest;

// Message numbers must be negative. 5 and 0 break that rule, while -52 keeps it but has no text,
// so it gets a report of its own.
TEST_F(ReaderMessageTest, ANumberWithoutAMessageIsAnIllegalUse)
{
    struct Case {
        int number;
        const char* report;
    };
    const Case cases[] = {{5, "\"I\" MUST BE NEGATIVE, I="},
                          {0, "\"I\" MUST BE NEGATIVE, I="},
                          {-52, "NO ERRROR MESSAGE CORRESPONDING TO I="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Runs the call and hands back the log it leaves, in which both the reason and the name
        // REAMSG must be found.
        const std::string log = stop_report([&] { interfacefile::REAMSG(c.number); });
        EXPECT_NE(log.find(c.report), std::string::npos) << log;
        EXPECT_NE(log.find("REAMSG"), std::string::npos);
    }
}

}  // namespace
