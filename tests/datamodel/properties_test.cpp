/*
 * Checks numbered property records in the `pg` data model: creation, lookup by number or position,
 * reading, overwriting, and the messages given when a call is refused. No `pg` call is handed the
 * model, so each test declares a `SuperelementModel` before its first one. Rules common to four
 * kinds of record run through a table of callables, while the other tests call the routines of one
 * or two kinds directly. Refused calls go through `expect_stop`, whose returned lines are compared
 * with the exact message text.
 */
#include "datamodel/pg.h"

#include "tests/datamodel/superelement_model.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
using Lines = std::vector<std::string>;

constexpr std::array<float, 6> kSix{1, 2, 3, 4, 5, 6};

// One family of numbered properties, reached through its own routines.
struct Family {
    const char* name;
    // Value expected in `ierr` when a nonzero number is used a second time; it differs by family,
    // so the shared test reads it from here.
    int duplicate;
    std::function<Ptr(std::int32_t, int&)> create;
    std::function<Ptr(std::int32_t)> find;
    // Positions start at 1 and follow ascending record number, not creation order; a position past
    // the last gives `Ptr::none()`.
    std::function<Ptr(int)> nth;
    std::function<int()> count;
};

// Builds the table with positional initialisers, so each entry must keep the member order of
// `Family`. Nothing is created in the model here; the `pg` routines run only when a test invokes
// the callables.
std::vector<Family> families()
{
    // Captured by value below because the callables outlive this local array. `kSix` has static
    // storage and needs no capture.
    const std::array<float, 2> reals{0.5f, 0.25f};
    return {
        {"section", pg::kDuplicateSection,
         [reals](std::int32_t n, int& ierr) {
             Ptr p;
             pg::NEWSCT(n, 1, 0, reals, 2, p, ierr);
             return p;
         },
         [](std::int32_t n) {
             Ptr p;
             pg::GIPSCT(n, p);
             return p;
         },
         [](int n) {
             Ptr p;
             pg::GNTSCT(n, p);
             return p;
         },
         [] {
             // Starting at -1 keeps a count that was never written from passing as a real one.
             int c = -1;
             pg::CNTSCT(c);
             return c;
         }},
        {"material", pg::kDuplicateMaterial,
         [reals](std::int32_t n, int& ierr) {
             Ptr p;
             pg::NEWMAT(n, 1, reals, 2, p, ierr);
             return p;
         },
         [](std::int32_t n) {
             Ptr p;
             pg::GIPMAT(n, p);
             return p;
         },
         [](int n) {
             Ptr p;
             pg::GNTMAT(n, p);
             return p;
         },
         [] {
             int c = -1;
             pg::CNTMAT(c);
             return c;
         }},
        {"eccentricity", pg::kDuplicateEccentricity,
         [](std::int32_t n, int& ierr) {
             Ptr p;
             pg::NEWECC(n, 1, Ptr::none(), Ptr::none(), kSix, p, ierr);
             return p;
         },
         [](std::int32_t n) {
             Ptr p;
             pg::GIPECC(n, p);
             return p;
         },
         [](int n) {
             Ptr p;
             pg::GNTECC(n, p);
             return p;
         },
         [] {
             int c = -1;
             pg::CNTECC(c);
             return c;
         }},
        {"hinge", pg::kDuplicateHinge,
         [](std::int32_t n, int& ierr) {
             Ptr p;
             pg::NEWHNG(n, 1, 2, Ptr::none(), kSix, p, ierr);
             return p;
         },
         [](std::int32_t n) {
             Ptr p;
             pg::GIPHNG(n, p);
             return p;
         },
         [](int n) {
             Ptr p;
             pg::GNTHNG(n, p);
             return p;
         },
         [] {
             int c = -1;
             pg::CNTHNG(c);
             return c;
         }},
    };
}

TEST(PropertyTest, NumbersAreUniqueExceptZeroAndOrderTheRecords)
{
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        // A fresh model for each family, since the exact counts and positions below assume that no
        // earlier family's records are present.
        SuperelementModel model;
        // Starts nonzero so that the first check for 0 proves the routine wrote a success code.
        int ierr = 99;
        const Ptr p30 = f.create(30, ierr);
        EXPECT_EQ(ierr, 0);
        const Ptr p10 = f.create(10, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(f.create(30, ierr), Ptr::none());
        EXPECT_EQ(ierr, f.duplicate);
        // Zero is exempt from the uniqueness rule: both calls succeed and give distinct records.
        const Ptr z1 = f.create(0, ierr);
        EXPECT_EQ(ierr, 0);
        const Ptr z2 = f.create(0, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NE(z1, z2);

        EXPECT_EQ(f.count(), 4);
        EXPECT_EQ(f.find(30), p30);
        EXPECT_EQ(f.find(10), p10);
        EXPECT_EQ(f.find(20), Ptr::none());
        // The order is now 0, 0, 10, 30, so position 3 holds number 10 although it was created
        // after 30. The refused duplicate added nothing, leaving position 4 as the last.
        EXPECT_EQ(f.nth(3), p10);
        EXPECT_EQ(f.nth(f.count()), p30);
        EXPECT_EQ(f.nth(5), Ptr::none());
    }
}

TEST(PropertyTest, SectionValuesKeepToTheCapacityAndPutsCheckFirst)
{
    SuperelementModel model;
    const std::array<float, 5> five{1, 2, 3, 4, 5};
    Ptr section;
    int ierr = 0;
    pg::NEWSCT(4, 11, 3, five, 5, section, ierr);
    ASSERT_EQ(ierr, 0);
    Ptr name;
    pg::GSCTIP(section, 115, name);
    EXPECT_EQ(name, Ptr::none());
    pg::PSCTIP(section, 115, Ptr(1234));
    pg::GSCTIP(section, 115, name);
    EXPECT_EQ(name, Ptr(1234));

    std::int32_t number = 0, type = 0, sub_type = 0;
    std::array<float, 10> out{};
    // `count` goes in as the capacity and comes back as the number of values delivered. With 2,
    // only `out[0]` and `out[1]` are filled and `out[2]` keeps its zero; with 10, all five stored
    // values arrive.
    int count = 2;
    pg::GSCTP(section, number, type, sub_type, out, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], 0.0f);
    count = 10;
    pg::GSCTP(section, number, type, sub_type, out, count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ((std::array{number, type, sub_type}), (std::array<std::int32_t, 3>{4, 11, 3}));
    EXPECT_EQ(out[4], 5.0f);

    // Renumbering re-keys it.
    const std::array<float, 5> other{9, 8, 7, 6, 5};
    // Number, subtype and values may change, but type 11 and length 5 must match what the record
    // already holds. The handle stays the same while lookup moves from 4 to 6.
    pg::PSCTP(section, 6, 11, 2, other, 5);
    Ptr found;
    pg::GIPSCT(6, found);
    EXPECT_EQ(found, section);
    pg::GIPSCT(4, found);
    EXPECT_EQ(found, Ptr::none());

    EXPECT_EQ(model.expect_stop([&] { pg::PSCTP(section, 6, 12, 2, five, 5); }, "PSCTP"),
              (Lines{"      DATA INSTANCE TYPE <> NEW IN PUT"}));
    // N in the message is the length offered, 4, and M is the stored length, 5.
    EXPECT_EQ(model.expect_stop([&] { pg::PSCTP(section, 7, 11, 2, five, 4); }, "PSCTP"),
              (Lines{"      PREVIOUS LENGTH OF ARRSCT <> NEW, N=   4,M=   5"}));
    // The last read left 5 in `count`, so the capacity is set again. Reading 6, 11, 2 and 9.0
    // shows that neither refused put wrote anything, although the second carried number 7 and
    // different values.
    count = 10;
    pg::GSCTP(section, number, type, sub_type, out, count);
    EXPECT_EQ((std::array{number, type, sub_type}), (std::array<std::int32_t, 3>{6, 11, 2}));
    EXPECT_EQ(out[0], 9.0f);

    Ptr p;
    EXPECT_EQ(model.expect_stop([&] { pg::GSCTIP(section, 116, p); }, "GSCTIP"),
              (Lines{"      ILLEGAL VALUE OF LIP    =        116"}));
}

TEST(PropertyTest, MaterialsHoldOneSharedItemAtATime)
{
    SuperelementModel model;
    Ptr material;
    int ierr = 0;
    pg::NEWMAT(1, 2, std::span<const float>(), 0, material, ierr);
    ASSERT_EQ(ierr, 0);
    // Starts from a new `Ptr` on each call, so a result cannot be left over from an earlier read.
    auto get = [&](int lip) {
        Ptr p;
        pg::GMATIP(material, lip, p);
        return p;
    };
    for (int lip : {114, 115, 116, 3, 117, 130, 131, 132, 133})
        EXPECT_EQ(get(lip), Ptr::none()) << lip;

    pg::PMATIP(material, 130, Ptr(50));
    EXPECT_EQ(get(130), Ptr(50));
    EXPECT_EQ(get(131), Ptr::none());
    EXPECT_EQ(get(117), Ptr::none());
    // Selectors 117 and 130 share one place: storing 60 under 117 makes 130 read as none. Selector
    // 3 is separate, so the later put of 70 leaves 117 at 60.
    pg::PMATI2(material, 117, Ptr(60));
    EXPECT_EQ(get(117), Ptr(60));
    EXPECT_EQ(get(130), Ptr::none());
    pg::PMATIP(material, 3, Ptr(70));
    EXPECT_EQ(get(3), Ptr(70));
    EXPECT_EQ(get(117), Ptr(60));

    Ptr p;
    EXPECT_EQ(model.expect_stop([&] { pg::PMATIP(material, 134, p); }, "PMATIP"),
              (Lines{"      ILLEGAL VALUE OF LIP    =        134"}));
}

TEST(PropertyTest, EccentricitiesAndHingesGiveBackTheirWords)
{
    SuperelementModel model;
    Ptr ecc, hinge;
    int ierr = 0;
    pg::NEWECC(3, 2, Ptr(40), Ptr(41), kSix, ecc, ierr);
    pg::NEWHNG(4, 7, 8, Ptr(42), kSix, hinge, ierr);
    std::int32_t number = 0, kind = 0, i1 = 0, i2 = 0;
    Ptr p1, p2;
    std::array<float, 6> reals{};
    pg::GECCIP(ecc, number, kind, p1, p2, reals);
    EXPECT_EQ((std::array{number, kind, p1.value, p2.value}), (std::array<std::int32_t, 4>{3, 2, 40, 41}));
    EXPECT_EQ(reals, kSix);
    // Cleared because the hinge was given the same six values; otherwise leftovers from the
    // eccentricity read would satisfy the last check.
    reals = {};
    pg::GHNGIP(hinge, number, i1, i2, p1, reals);
    EXPECT_EQ((std::array{number, i1, i2, p1.value}), (std::array<std::int32_t, 4>{4, 7, 8, 42}));
    EXPECT_EQ(reals, kSix);
}

TEST(PropertyTest, InitialConditionsAreNotDefinedInThisProgramsModels)
{
    SuperelementModel model;
    Ptr p;
    int ierr = 0;
    // The stop is expected under the name `NEWDAT`, not `NEWICO`, the routine called here.
    EXPECT_EQ(model.expect_stop([&] { pg::NEWICO(1, 0, kSix, p, ierr); }, "NEWDAT"),
              (Lines{"      DATA-TYPE     250 DOES NOT EXIST."}));
}

}  // namespace
