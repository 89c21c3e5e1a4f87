/*
 * Creates composite instances of four types, reads them back through their getters and in part as
 * raw stored words, and then provokes the refusals. Each test builds its own SuperelementModel,
 * which also catches stops and collects the messages shown. Creating a layer list writes its type
 * and number, lets the putter fill in the rest and enters the key last, so a stop in the putter
 * leaves nothing to look up. Instances of other types are not found by number and are reached by
 * stepping through all of them.
 */
#include "datamodel/pg.h"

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

// Gives the none pointer both for an unused number and for one that belongs to another type.
Ptr layer_list(std::int32_t number)
{
    Ptr p;
    pg::GIPGSW(number, p);
    return p;
}

std::vector<Ptr> all_instances()
{
    // GNXGSW overwrites the pointer it steps from, so each one is stored before the step. The
    // order is that of creation, which the tests rely on when they index the result.
    std::vector<Ptr> out;
    Ptr p;
    for (pg::GFSGSW(p); !p.is_none(); pg::GNXGSW(p, p))
        out.push_back(p);
    return out;
}

TEST(CompositeTest, EachTypeRoundTripsThroughItsPutterAndGetter)
{
    SuperelementModel model;
    // Starts at 99 so that the 0 expected after the first creation must have been written by it.
    int ierr = 99;
    const std::array<std::int32_t, 3> layers{7, 8, 9};
    pg::NGSGSW(2, 11, 5, layers, 3, 3, ierr);
    EXPECT_EQ(ierr, 0);
    const std::array<std::int32_t, 2> ecc{21, 22};
    const std::array<float, 3> thick{0.5f, 0.25f, 0.125f};
    pg::NPLGSW(3, 12, 1, 2.5f, ecc, 2, 3, 4, thick, 3, 4, 5, ierr);
    EXPECT_EQ(ierr, 0);
    const std::array<std::int32_t, 1> sections{31};
    pg::NSTGSW(4, 13, 1, 1.5f, ecc, 2, 2, 2, sections, 1, 1, 3, 4.5f, ierr);
    EXPECT_EQ(ierr, 0);
    const std::array<float, 3> distances{9.0f, 1.0f, 2.0f};
    pg::NSPGSW(5, 14, 2, 6, 2, distances, ierr);
    EXPECT_EQ(ierr, 0);

    // made[0] to made[3] are the instances of types 2, 3, 4 and 5, in the order created above.
    const std::vector<Ptr> made = all_instances();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(layer_list(11), made[0]);

    // Words and sizes as laid out.
    EXPECT_EQ(SuperelementModel::words(DataType::CompositeData, made[0], 0, 6), (V{2, 11, 5, 3, 7, 8, 9}));
    int length = 0, nl = 0;
    std::int32_t integer = 0, type = 0, number = 0;
    std::array<std::int32_t, 4> got{};
    pg::GGSGSW(made[0], length, integer, got, nl, 4);
    // Type 2, number 11, integer 5 and count 3 are four words, and the three layers bring the
    // length to 7.
    EXPECT_EQ(length, 7);
    EXPECT_EQ(integer, 5);
    EXPECT_EQ(nl, 3);
    // Room for four was offered and three were stored, so the last element keeps its 0.
    EXPECT_EQ(got, (std::array<std::int32_t, 4>{7, 8, 9, 0}));

    float real = 0, real2 = 0;
    int ne = 0, nt = 0;
    std::int32_t i2 = 0, i3 = 0;
    std::array<std::int32_t, 2> ge{};
    std::array<float, 3> gt{};
    pg::GPLGSW(made[1], integer, real, ge, ne, i2, 2, gt, nt, i3, 3);
    // Of the three numbers passed after each array only the first two come back, the count and an
    // integer: 2 and 3 after ecc, 3 and 4 after thick.
    EXPECT_EQ((V{integer, ne, i2, nt, i3}), (V{1, 2, 3, 3, 4}));
    EXPECT_EQ(real, 2.5f);
    EXPECT_EQ(ge, ecc);
    EXPECT_EQ(gt, thick);

    std::array<std::int32_t, 1> gs{};
    pg::GSTGSW(made[2], integer, real, ge, ne, i2, 2, gs, nt, 1, i3, real2);
    EXPECT_EQ((V{integer, ne, i2, nt, i3, gs[0]}), (V{1, 2, 2, 1, 3, 31}));
    EXPECT_EQ(real2, 4.5f);
    int length_words = 0, unused = 0;
    dorvel::BUFDAT(pg::number(DataType::CompositeData), made[2].value, unused, length_words);
    // Eleven words besides the two of ecc and the one section, 14 in all.
    EXPECT_EQ(length_words, 11 + 2 + 1);

    int nd = 0;
    std::array<float, 3> gd{};
    pg::GSPGSW(made[3], 2, integer, nd, gd);
    EXPECT_EQ(integer, 6);
    EXPECT_EQ(nd, 2);
    // nd is 2 but three reals return, because a leading real, 9, is stored ahead of the counted
    // ones, 1 and 2.
    EXPECT_EQ(gd, distances);

    pg::GGSWKY(made[3], type, number);
    EXPECT_EQ((V{type, number}), (V{5, 14}));
}

TEST(CompositeTest, OnlyLayerListsAreFoundAndTheFirstOfAKeyStays)
{
    SuperelementModel model;
    int ierr = 0;
    const std::array<std::int32_t, 1> layers{1};
    pg::NGSGSW(2, 5, 0, layers, 1, 1, ierr);
    const Ptr first = layer_list(5);
    ASSERT_FALSE(first.is_none());
    // The duplicate is still created and reports no error; only its key is refused. Hence two
    // instances exist while the lookup keeps giving the first.
    pg::NGSGSW(2, 5, 0, layers, 1, 1, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(all_instances().size(), 2u);
    EXPECT_EQ(layer_list(5), first);
    EXPECT_EQ(SuperelementModel::shown(),
              (Lines{"   ** Key for COMPOSITE (GSW) data type is already present",
                     "      in B-tree. Pointer not inserted", "      KEY(1):         2,  KEY(2):        5"}));

    const std::array<std::int32_t, 1> ecc{1};
    const std::array<float, 1> thick{1};
    pg::NPLGSW(3, 6, 0, 0, ecc, 1, 0, 1, thick, 1, 0, 1, ierr);
    EXPECT_EQ(layer_list(6), Ptr::none());
    EXPECT_EQ(layer_list(7), Ptr::none());
}

TEST(CompositeTest, CountsAboveTheirMaximumAndWrongTypesStop)
{
    SuperelementModel model;
    int ierr = 0;
    const std::array<std::int32_t, 3> layers{1, 2, 3};
    pg::NGSGSW(2, 5, 0, layers, 3, 3, ierr);
    const Ptr list = layer_list(5);
    const std::array<std::int32_t, 1> one{1};
    const std::array<float, 1> thick{1};
    std::array<std::int32_t, 3> out{};
    int length = 0, nl = 0;
    std::int32_t integer = 0;

    // The putter checks the stored type before it writes, so a layer list cannot be overwritten as
    // a plate.
    EXPECT_EQ(model.expect_stop([&] { pg::PPLGSW(list, 0, 0, one, 1, 0, 1, thick, 1, 0, 1); }, "PPLGSW"),
              (Lines{"      Unknown TYPE:        2,is not GSLPLATE."}));
    EXPECT_EQ(model.expect_stop([&] { pg::GGSGSW(list, length, integer, out, nl, 2); }, "GGSGSW"),
              (Lines{"      Number of layers:       3, are larger than", "      maximum:        2"}));
    // The maximum is that of the call, not of the stored instance: the list was made with these
    // three layers, yet they are refused when the call allows 2.
    EXPECT_EQ(model.expect_stop([&] { pg::PGSGSW(list, 7, 0, layers, 3, 2); }, "PGSGSW"),
              (Lines{"      Number of layers:        3, is greater", "      than maximum :         2"}));
    // Creation writes the type and number, then stops in the putter before
    // the key is entered.
    EXPECT_EQ(model.expect_stop([&] { pg::NGSGSW(2, 6, 0, layers, 3, 1, ierr); }, "PGSGSW"),
              (Lines{"      Number of layers:        3, is greater", "      than maximum :         1"}));
    EXPECT_EQ(layer_list(6), Ptr::none());
}

TEST(CompositeTest, ASeparationWithoutItsLeadingRealStopsInsteadOfReadingPastTheArray)
{
    SuperelementModel model;
    int ierr = 0;
    // Even with a count of 0 the leading real must be supplied, so one element is the least that
    // is accepted.
    const std::array<float, 1> lead{3.0f};
    pg::NSPGSW(5, 8, 0, 1, 0, lead, ierr);
    ASSERT_EQ(ierr, 0);
    const Ptr separation = all_instances().at(0);
    // The count is 0, but the empty span lacks the leading real. The call also passes integer 2,
    // and the stored 1 found afterwards shows that the stop comes before anything is written.
    const Lines lines = model.expect_stop([&] { pg::PSPGSW(separation, 0, 2, 0, std::span<const float>{}); }, "PSPGSW");
    EXPECT_FALSE(lines.empty());
    // The stored values are left as they were.
    EXPECT_EQ(SuperelementModel::words(DataType::CompositeData, separation, 0, 3), (V{5, 8, 1, 0}));
}

}  // namespace
