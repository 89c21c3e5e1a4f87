/*
 * Checks how a model file is created, reopened, refused and given its data-types, by calling the
 * pg routines and then reading the stored words back through the dorvel store. A test either works
 * on the fresh file of a TestModel or ends the run with restart and opens the file again with
 * NPGFIL. The store's current directory and pg::state() are shared by everything here: the reading
 * helpers look in whichever directory is current, so a test about another directory makes that one
 * current first. Word positions and values are written out as literals, so a change of the stored
 * layout has to be carried over here.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "tests/datamodel/model.h"
#include "tools/modelcheck/modelcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
using V = std::vector<std::int32_t>;

// Data words first .. last of an instance, read through the store.
V words_of(DataType type, Ptr p, int first, int last)
{
    int index = 0, length = 0;
    // BUFDAT turns type and pointer into the index and length that the word reads below take.
    dorvel::BUFDAT(pg::number(type), p.value, index, length);
    V out;
    // Both ends count: 0 to 9 gives ten words, and first equal to last gives one.
    for (int w = first; w <= last; ++w) {
        std::int32_t value = 0;
        dorvel::GEINVA(index, w, length, value);
        out.push_back(value);
    }
    return out;
}

Ptr first_instance(DataType type) { return Ptr(dorvel::GPTNXT(pg::number(type), 1)); }

bool type_exists(DataType type)
{
    // Starts as missing, so an inquiry that fails without setting it does not pass for an existing
    // type.
    int missing = 1, length = 0, own = 0, links = 0, tree = 0, keys = 0, ierr = 0;
    dorvel::INQTYP(pg::number(type), missing, length, own, links, tree, keys, ierr);
    return missing == 0;
}

// Makes a further directory in the model file and returns its record.
int new_directory(int identifier)
{
    int ierr = 0;
    const int record = dorvel::NEWDIR(TestModel::kUnit, -1, identifier, ierr);
    EXPECT_EQ(ierr, 0);
    return record;
}

// The record of the store's current directory, through its identifier and
// ring words: made current by the test itself, so compare buffers.
int current_buffer() { return dorvel::current_directory_buffer(); }

}  // namespace

TEST(NpgfilTest, ANewFileHasTheHeaderAndTheRootOfTheAssemblyTree)
{
    TestModel model;
    for (DataType t : {DataType::Prototype, DataType::ActualSuperelement, DataType::Header, DataType::Auxiliary})
        EXPECT_TRUE(type_exists(t)) << pg::number(t);

    const Ptr header = first_instance(DataType::Header);
    ASSERT_FALSE(header.is_none());
    const V head = words_of(DataType::Header, header, 0, 9);
    EXPECT_EQ(head[0], 830903);
    EXPECT_EQ(head[1], 70401);
    // The program name is twenty characters, blanks included, spread over words 2 to 6, so four to
    // a word; the blanks are part of the stored value.
    EXPECT_EQ(dorvel::unpack_text(head[2]) + dorvel::unpack_text(head[3]) + dorvel::unpack_text(head[4]) +
                  dorvel::unpack_text(head[5]) + dorvel::unpack_text(head[6]),
              "RT5821              ");
    // Words 8 and 9 hold the slot counts, 100 integers and 100 reals. The bounds tested in
    // HeaderSlotTest, where index 101 stops the program, agree with them.
    EXPECT_EQ(V({head[7], head[8], head[9]}), V({0, 100, 100}));
    EXPECT_EQ(words_of(DataType::Header, header, 110, 110), V{0});
    EXPECT_EQ(words_of(DataType::Header, header, 211, 211), V{0});

    const Ptr root = first_instance(DataType::ActualSuperelement);
    ASSERT_FALSE(root.is_none());
    EXPECT_EQ(words_of(DataType::ActualSuperelement, root, 0, 8), V({-1, -1, -1, 0, 1, 0, 1, 0, 0}));
    // 99 is not the expected key, so a call that leaves it untouched fails the check.
    std::int32_t key = 99;
    dorvel::GVAKEY(pg::number(DataType::ActualSuperelement), root.value, 1, key);
    EXPECT_EQ(key, 0);
}

TEST(NpgfilTest, AnExistingFileGivesItsIdentificationAndVersion)
{
    TestModel model;
    ASSERT_EQ(model.restart(), 0);
    std::string program;
    // Starts non-zero, so the zero below can only come from NPGFIL.
    int version = 0, ierr = 99;
    pg::NPGFIL(TestModel::kUnit, -1, 0, program, version, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(program, "RT5821              ");
    EXPECT_EQ(version, 70401);
    EXPECT_EQ(pg::state().unit, TestModel::kUnit);
}

TEST(NpgfilTest, AFileThatIsNotAModelIsRefusedAndLeftUnwritten)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Covers no bytes at all, fewer than a record, and one full record whose words are all zero,
    // so neither the length nor a successful read is enough to make a file a model.
    const Case cases[] = {
        {"empty", ""},
        {"text", std::string(100, 'x')},
        {"zeros", std::string(dorvel::kBytesPerRecord, '\0')},
        {"half a record", std::string(dorvel::kBytesPerRecord / 2, '\1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built with false because the bytes must be on disk before the unit is opened on them,
        // which the next lines do.
        TestModel model(false);
        support::write_file(model.path(), c.bytes);
        ASSERT_EQ(model.open(platform::Disposition::Old), 0);
        std::string program;
        int version = 0, ierr = 0;
        pg::NPGFIL(TestModel::kUnit, -1, 0, program, version, ierr);
        EXPECT_EQ(ierr, -2000);
        // Unit 0 in the state means no model file is open; the GDBVDT call at the end of the loop
        // depends on this for its -2000.
        EXPECT_EQ(pg::state().unit, 0);
        bool told = false;
        bool called_old = false;
        for (const std::string& line : StopSeam::shown()) {
            told = told || line.find("THE FILE IS NOT A MODEL FILE") != std::string::npos;
            called_old = called_old || line.find("TOO OLD") != std::string::npos;
        }
        EXPECT_TRUE(told);
        EXPECT_FALSE(called_old) << "a file that is no model is not an old one";
        // Saving and closing come before the comparison so that anything NPGFIL had left waiting
        // to be written would reach the file and show up as a difference.
        dorvel::SAVFIL();
        dorvel::CLSFIL(TestModel::kUnit, -1);
        platform::close_unit(TestModel::kUnit);
        EXPECT_EQ(support::read_file(model.path()), c.bytes);
        std::int32_t ivalue = 0;
        float rvalue = 0;
        pg::GDBVDT(ivalue, 1, rvalue, 1, ierr);
        EXPECT_EQ(ierr, -2000) << "no model file is open";
    }
}

TEST(NpgfilTest, AnotherLayoutNumberIsRefusedButStillReported)
{
    TestModel model;
    {
        int index = 0, length = 0;
        dorvel::BUFDAT(pg::number(DataType::Header), first_instance(DataType::Header).value, index, length);
        // Lowers the layout number in word 0 by one, from 830903 to 830902, and leaves the rest of
        // the header as it was; restart then carries the change to the next opening.
        dorvel::PUINVA(index, 0, length, 830902);
    }
    ASSERT_EQ(model.restart(), 0);
    std::string program;
    int version = 0, ierr = 0;
    pg::NPGFIL(TestModel::kUnit, -1, 0, program, version, ierr);
    // The code is the same -2000 as for a file that is no model. What tells the cases apart is the
    // message and that program and version are still filled in.
    EXPECT_EQ(ierr, -2000);
    EXPECT_EQ(program, "RT5821              ");
    EXPECT_EQ(version, 70401);
    bool told = false;
    for (const std::string& line : StopSeam::shown())
        told = told || line.find("VERSION OF MODEL FILE TOO OLD =    830902") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST(HeaderSlotTest, SlotsRoundTripAndStayWithinTheirCounts)
{
    TestModel model;
    int ierr = 0;
    // One call stores an integer and a real, each with its own slot index. Integer slot n lies in
    // word 9 + n, so slot 100 is word 109 and slot 1 is word 10.
    pg::PDBVDT(4711, 100, 2.5f, 1, ierr);
    EXPECT_EQ(ierr, 0);
    pg::PDBVDT(-3, 1, -1.25f, 100, ierr);
    const Ptr header = first_instance(DataType::Header);
    EXPECT_EQ(words_of(DataType::Header, header, 109, 111)[0], 4711);
    EXPECT_EQ(words_of(DataType::Header, header, 10, 10)[0], -3);
    // Word 110 comes right after the last integer slot and must stay zero when slot 100 is
    // written.
    EXPECT_EQ(words_of(DataType::Header, header, 110, 110)[0], 0);

    std::int32_t ivalue = 0;
    float rvalue = 0;
    pg::GDBVDT(ivalue, 100, rvalue, 1, ierr);
    EXPECT_EQ(ivalue, 4711);
    EXPECT_EQ(rvalue, 2.5f);
    pg::GDBVDT(ivalue, 1, rvalue, 100, ierr);
    EXPECT_EQ(ivalue, -3);
    EXPECT_EQ(rvalue, -1.25f);
    ivalue = 5;
    rvalue = 6;
    // An index of zero or below skips that half of the call, so both variables keep the values
    // they had.
    pg::GDBVDT(ivalue, 0, rvalue, -1, ierr);
    EXPECT_EQ(ivalue, 5);
    EXPECT_EQ(rvalue, 6);

    // 101 is one past the slot count. The other index is 0 and so skipped, which leaves a single
    // cause for the stop; expect_stop then sets the messages up again for the second one.
    EXPECT_EQ(model.expect_stop([&] { pg::GDBVDT(ivalue, 101, rvalue, 0, ierr); }, "GDBVDT"),
              std::vector<std::string>{"      ILLEGAL VALUE OF IXIARR =        101"});
    EXPECT_EQ(model.expect_stop([&] { pg::PDBVDT(1, 0, 1.0f, 101, ierr); }, "PDBVDT"),
              std::vector<std::string>{"      ILLEGAL VALUE OF IXRARR =        101"});
}

TEST(HeaderSlotTest, TheSelectedDirectoryIsCurrentAgainAfterwards)
{
    TestModel model;
    const int record = new_directory(2);
    ASSERT_EQ(pg::make_current(record), 0);
    // Stands in for a selection: make_current moves the store, and this line records the same
    // directory in the data model's state.
    pg::state().current_directory = record;
    const int buffer = current_buffer();
    std::int32_t ivalue = 0;
    float rvalue = 0;
    int ierr = 0;
    // Reads no slot at all, yet the directory must still be the selected one afterwards.
    pg::GDBVDT(ivalue, 0, rvalue, 0, ierr);
    EXPECT_EQ(current_buffer(), buffer);
    pg::PDBVDT(1, 1, 1.0f, 1, ierr);
    EXPECT_EQ(current_buffer(), buffer);
}

TEST(NtpallTest, ASuperelementDirectoryGetsTheTypesOfThisProgram)
{
    TestModel model;
    const int record = new_directory(2);
    // NTPALL defines the types in the current directory, so the new one has to be current before
    // the call.
    ASSERT_EQ(pg::make_current(record), 0);
    int ierr = 99;
    pg::NTPALL(ierr);
    EXPECT_EQ(ierr, 0);
    for (int t : {10, 11,  13,  14,  20,  21,  22,  30,  40,  50,  60,  61,  70,  80,
                  90, 110, 111, 112, 113, 170, 171, 190, 191, 192, 230, 280, 390, 391})
        EXPECT_TRUE(type_exists(DataType(t))) << t;
    for (int t : {12, 250, 700, 701})
        EXPECT_FALSE(type_exists(DataType(t))) << t;

    // The permutation tree is empty; each B-tree root is the first instance
    // of its node type, an empty leaf with its k, a and b.
    const Ptr permutation = first_instance(DataType::NodePermutationTree);
    ASSERT_FALSE(permutation.is_none());
    EXPECT_EQ(words_of(DataType::NodePermutationTree, permutation, 0, 0), V{-1});
    EXPECT_EQ(pg::state().coordinate_root, first_instance(DataType::NodeCoordinateBtree));
    struct Tree {
        DataType type;
        V head;
        int size;
    };
    // The composite tree differs from the other two in its third head word, 2 instead of 1, and in
    // its instance length, 95 words instead of 73.
    const Tree trees[] = {
        {DataType::NodeCoordinateBtree, V{1, 0, 1, -1, -1, 1, 0}, 73},
        {DataType::NameBtree, V{1, 0, 1, -1, -1, 1, 0}, 73},
        {DataType::CompositeBtree, V{1, 0, 2, -1, -1, 1, 0}, 95},
    };
    for (const Tree& tree : trees) {
        SCOPED_TRACE(pg::number(tree.type));
        const Ptr root = first_instance(tree.type);
        ASSERT_FALSE(root.is_none());
        EXPECT_EQ(words_of(tree.type, root, 0, 6), tree.head);
        int index = 0, length = 0;
        dorvel::BUFDAT(pg::number(tree.type), root.value, index, length);
        EXPECT_EQ(length, tree.size);
    }
    // Unlike the three trees above, set member trees get no root in advance. The count starts at
    // -1 so that zero must be ANTDAT's answer.
    int count = -1;
    dorvel::ANTDAT(pg::number(DataType::SetMemberBtree), count);
    EXPECT_EQ(count, 0);

    // Defining them again only checks them.
    pg::NTPALL(ierr);
    EXPECT_EQ(ierr, 0);
}

TEST(AuxiliaryTest, ModelsOfThisProgramHaveNone)
{
    TestModel model;
    int exists = 9, ierr = 9;
    pg::EXSAUX(1, exists, ierr);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(ierr, 0);
    // EXSAUX answers a missing auxiliary with a flag and no error, while CURAUX stops the program,
    // so the identifier must exist before it is selected.
    EXPECT_EQ(model.expect_stop([&] { pg::CURAUX(1, ierr); }, "CURAUX"),
              (std::vector<std::string>{"      AUXILIARY DO NOT EXIST", "      IAUX =        1"}));
}

TEST(AuxiliaryTest, SelectingOneAndNone)
{
    TestModel model;
    const int record = new_directory(3);
    // Auxiliary instances are kept in the administration directory, which must be current when
    // NEWDAT makes one.
    ASSERT_EQ(pg::make_current(pg::kAdministrationRecord), 0);
    int ierr = 0;
    const Ptr aux(dorvel::NEWDAT(pg::number(DataType::Auxiliary), 2, ierr));
    ASSERT_EQ(ierr, 0);
    // The identifier 7 goes into key 1 as well as word 0, and word 1 takes the record of the
    // auxiliary's directory. Selecting 7 must therefore end with that record as the current
    // directory.
    dorvel::CNGKEY(pg::number(DataType::Auxiliary), aux.value, 1, 7);
    {
        int index = 0, length = 0;
        dorvel::BUFDAT(pg::number(DataType::Auxiliary), aux.value, index, length);
        dorvel::PUINVA(index, 0, length, 7);
        dorvel::PUINVA(index, 1, length, record);
    }

    pg::CURAUX(7, ierr);
    EXPECT_EQ(ierr, 0);
    // A reference, so the checks after the second CURAUX see the state as it is then.
    const pg::State& s = pg::state();
    EXPECT_EQ(s.current_directory, record);
    EXPECT_TRUE(s.current_prototype.is_none());
    EXPECT_EQ(s.current_auxiliary, aux);
    const int buffer = current_buffer();

    int exists = 0;
    pg::EXSAUX(7, exists, ierr);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(current_buffer(), buffer) << "EXSAUX makes the auxiliary current again";

    // -1 deselects: the state's directory becomes -1 and its auxiliary none.
    pg::CURAUX(-1, ierr);
    EXPECT_EQ(s.current_directory, -1);
    EXPECT_TRUE(s.current_auxiliary.is_none());
    Ptr found;
    pg::GIPAUX(7, found, ierr);
    EXPECT_EQ(found, aux) << "the administration directory is current";
}

TEST(AuxiliaryTest, AuxiliaryDataReadersStop)
{
    // No model file is needed, since both readers stop with only the messages set up.
    StopSeam seam;
    Ptr p;
    std::array<std::int32_t, 3> three{};
    seam.expect_stop([&] { pg::GIPACF(1, p); }, "GIPACF");
    seam.expect_stop([&] { pg::GACFD1(p, three); }, "GACFD1");
}

TEST(NpgfilTest, TheNewFileIsSoundAndItsDumpShowsTheHeader)
{
    TestModel model;
    int ierr = 0;
    pg::PDBVDT(151, 3, 0.5f, 2, ierr);
    // The checker loads the file from disk, so the model has to be closed first.
    model.close();
    std::vector<std::byte> bytes;
    std::string error;
    ASSERT_TRUE(modelcheck::load(model.path(), bytes, error)) << error;
    const modelcheck::Image image(std::move(bytes));
    EXPECT_EQ(modelcheck::check(image), std::vector<std::string>{});
    EXPECT_NE(modelcheck::dump(image).find("type 1020 (model-file header)"), std::string::npos);
    // Only the two slots that were set are listed; the other 99 of either kind are still zero and
    // left out of the dump.
    EXPECT_EQ(modelcheck::dump_header(image),
              "model-file header: layout 830903, version 70401, program \"RT5821\", integer slots "
              "100, real slots 100\n"
              "  integer slot 3 = 151\n"
              "  real slot 2 = 0.5\n");
}
