/*
 * Checks the concept and concept-attribute records through the pg routines that make, read,
 * change, find, count and delete them. Each test builds a model of its own; ConceptModel first
 * defines the two data-types, without which creating a concept ends in a stop. Items are written
 * in one grouping and read back in another, so a misplaced item shows up as a wrong number in the
 * comparison.
 */
#include "datamodel/pg.h"
#include "datamodel/support.h"

#include "tests/datamodel/superelement_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
using Lines = std::vector<std::string>;
using V = std::vector<std::int32_t>;

// A superelement that has the concept data-types, as one made by another
// program of the family would.
class ConceptModel : public SuperelementModel {
public:
    ConceptModel()
    {
        EXPECT_EQ(pg::define_type(DataType::Concept, false, 0), 0);
        EXPECT_EQ(pg::define_type(DataType::ConceptAttribute, false, 0), 0);
    }
};

TEST(ConceptTest, ItemsGoWhereTheirGroupsPutThem)
{
    ConceptModel model;
    Ptr concept_ptr, other;
    int ierr = 99;
    pg::NEWSCO(77, Ptr(1), 2, 3, Ptr(4), Ptr(5), Ptr(6), 7, 8, Ptr(9), Ptr(10), concept_ptr, ierr);
    EXPECT_EQ(ierr, 0);
    pg::NEWSCO(78, Ptr(), 0, 0, Ptr(), Ptr(), Ptr(), 0, 0, Ptr(), Ptr(), other, ierr);

    // Reads all fourteen items in the order GETSCO returns them, which differs from the order
    // NEWSCO takes them in; distinct numbers show where each one landed.
    auto all = [&] {
        std::int32_t reference = 0, C = 0, D = 0, G = 0, H = 0, I = 0;
        Ptr N, B, E, F, J, K, M, L;
        pg::GETSCO(concept_ptr, reference, N, B, C, D, E, F, J, G, H, K, I, M, L);
        return V{reference, N.value, B.value, C, D, E.value, F.value, J.value, G, H, K.value, I, M.value, L.value};
    };
    // NEWSCO has no argument for the third, eleventh and twelfth items, so they start at -1.
    EXPECT_EQ(all(), (V{77, 1, -1, 2, 3, 4, 5, 6, 7, 8, -1, -1, 9, 10}));
    pg::PDSCO1(concept_ptr, Ptr(15), Ptr(16));
    pg::PDSCO2(concept_ptr, 12, 13, Ptr(14), 17, 18);
    pg::PDSCO3(concept_ptr, Ptr(19), Ptr(20));
    pg::PDSCO4(concept_ptr, Ptr(11));
    pg::PDSCO5(concept_ptr, Ptr(21), 22);
    pg::PDISCO(concept_ptr, 23);
    // PDSCO5 has filled the eleventh and twelfth items; no call here sets the third, which stays
    // -1.
    EXPECT_EQ(all(), (V{23, 11, -1, 12, 13, 14, 15, 16, 17, 18, 21, 22, 19, 20}));

    std::int32_t reference = 0;
    pg::GESCOP(other, reference);
    EXPECT_EQ(reference, 78);
    Ptr found;
    pg::GIPSCO(78, found);
    EXPECT_EQ(found, other);
    // PDISCO moved this concept from 77 to 23, so the old reference must no longer find it.
    pg::GIPSCO(77, found);
    EXPECT_EQ(found, Ptr::none());
    int count = 0;
    pg::CNTSCO(count);
    EXPECT_EQ(count, 2);
}

TEST(ConceptTest, AttributesKeepToTheCallersRoomAndTakeTheirNameAlong)
{
    ConceptModel model;
    Ptr name, line;
    int status = 0, ierr = 0;
    pg::NEWNAM("THICKNESS", 9, name, status, ierr);
    pg::NEWDES("plate thickness", 15, line, ierr);
    const std::array<float, 3> reals{1, 2, 3};
    Ptr a, b;
    pg::NEWSCA(5, name, 2, reals, 3, a, ierr);
    EXPECT_EQ(ierr, 0);
    pg::NEWSCA(5, Ptr::none(), 3, reals, 1, b, ierr);

    std::int32_t reference = 0, kind = 0;
    Ptr got_name, description;
    std::array<float, 2> out{0, 0};
    int n = 9;  // more than the array holds
    // The array has room for 2 of the 3 stored reals: n comes back as 3, the stored count, while
    // only 1 and 2 are copied.
    pg::GETSCA(a, reference, got_name, description, kind, out, n);
    EXPECT_EQ((V{reference, got_name.value, description.value, kind, n}), (V{5, name.value, -1, 2, 3}));
    EXPECT_EQ(out, (std::array<float, 2>{1, 2}));

    Ptr found;
    // Both attributes have reference 5, so the look-up needs the kind, 2 or 3, to tell them apart.
    pg::GIPSCA(5, 3, found);
    EXPECT_EQ(found, b);
    pg::GIPSCA(6, 3, found);
    EXPECT_EQ(found, Ptr::none());

    // An attribute with a description line: both go with it.
    {
        pg::View words(DataType::ConceptAttribute, a);
        words.putp(2, line);
    }
    pg::DELSCA(a);
    // Deleting the none pointer is accepted and leaves b in place.
    pg::DELSCA(Ptr::none());
    EXPECT_EQ(SuperelementModel::live(DataType::ConceptAttribute), 1);
    EXPECT_EQ(SuperelementModel::live(DataType::Name), 0);
    EXPECT_EQ(SuperelementModel::live(DataType::Description), 0);
    pg::DELSCA(b);
    EXPECT_EQ(SuperelementModel::live(DataType::ConceptAttribute), 0);
}

TEST(ConceptTest, ThisProgramsModelsHaveNoConcepts)
{
    SuperelementModel model;
    Ptr p;
    int ierr = 0;
    EXPECT_EQ(model.expect_stop([&] { pg::NEWSCO(1, Ptr(), 0, 0, Ptr(), Ptr(), Ptr(), 0, 0, Ptr(), Ptr(), p, ierr); },
                                "NEWDAT"),
              (Lines{"      DATA-TYPE     700 DOES NOT EXIST."}));
}

}  // namespace
