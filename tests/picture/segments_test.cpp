#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

using picturetest::PictureTest;

class SegmentsTest : public PictureTest {
protected:
    // The display open and current with interaction on, and a picture
    // buffer for the segments the recorder keeps.
    void open_display()
    {
        start(72);
        ASSERT_EQ(ylda::INIDEV(), 0);
        int id = 0;
        kiro::ALOBUF(20000, 0, 0, id);
        ylda::set_picture_buffer(id);
        ylda::set_interaction_for_tests(1);
        ylda::NEWPIC();
        display.clear();
    }

    // One object of a group: a line inside its named group.
    static void draw_object(int key, int number)
    {
        const int object[1] = {number};
        ylda::PBNAMN(key, number, object, 1);
        kiro::LINE(0.1F, 0.1F, 0);
        kiro::LINE(0.2F, 0.3F, 1);
        ylda::PENAMN();
    }

    std::vector<std::string> rendered() const { return display.instructions(); }
};

TEST_F(SegmentsTest, NxtsegNumbersByKindAndCountsFromHundredAfterANewPicture)
{
    start(72);
    ylda::INIDEV();
    int n = 0;
    ylda::NXTSEG(10, n);
    EXPECT_EQ(n, 1);  // interaction off: everything in segment 1
    ylda::set_interaction_for_tests(1);
    std::vector<int> fixed;
    for (int kind = 1; kind <= 9; ++kind) {
        ylda::NXTSEG(kind, n);
        fixed.push_back(n);
    }
    EXPECT_THAT(fixed, ElementsAre(3, 2, 5, 6, 7, 8, 9, 10, 11));
    ylda::NEWPIC();
    std::vector<int> dynamic;
    for (int i = 0; i < 3; ++i) {
        ylda::NXTSEG(10, n);
        dynamic.push_back(n);
    }
    EXPECT_THAT(dynamic, ElementsAre(100, 101, 102));
}

TEST_F(SegmentsTest, WithoutInteractionAGroupIsDrawnStraightIntoSegmentOne)
{
    start(72);
    ylda::INIDEV();
    display.clear();
    ylda::BGNSEG(10, 77, 1, 8, 3);
    draw_object(10, 5);
    ylda::ENDSEG();
    const std::vector<std::string> out = rendered();
    EXPECT_THAT(out, Contains("10 1"));
    EXPECT_THAT(out, Not(Contains("3 1")));  // no pick names
    int record = 0;
    ylda::PCKREF(10, 77, record);
    EXPECT_EQ(record, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SegmentsTest, ARetainedGroupIsRecordedThenInsertedPickableWithItsIndex)
{
    open_display();
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::BGNSEG(10, 77, 1, 8, 3);
    // The segment record is complete as soon as it is stored.
    int group = 0;
    ylda::PCKREF(10, 77, group);
    ylda::PickRecord words{};
    ASSERT_TRUE(ylda::pick_record(group, words));
    EXPECT_THAT(words, ElementsAre(8, 8, 3, 100, 0, 0, 0, 0, 10, 77, 0));
    EXPECT_EQ(ylda::IGDEV(), 72);  // the table names the display while the recorder draws
    draw_object(10, 5);
    draw_object(10, 6);
    ylda::ENDSEG();
    EXPECT_TRUE(errors.empty()) << codes().size();

    const std::vector<std::string> out = rendered();
    // The display gets segment 100 only when it ends, by the insert.
    const auto begin = std::find(out.begin(), out.end(), "10 100");
    ASSERT_NE(begin, out.end());
    EXPECT_THAT(std::vector<std::string>(begin, out.end()), Contains("3 1"));  // the category's number
    EXPECT_THAT(out, Contains("14 100 257"));                                  // visible

    int record = 0;
    ylda::PCKOBJ(100, 2, record);
    ASSERT_TRUE(ylda::pick_record(record, words));
    EXPECT_THAT(words, ElementsAre(8, 8, 3, 100, 0, 6, 0, 0, 10, 77, 1));
    int key = 0;
    ylda::PCKKEY(100, 1, key);
    EXPECT_EQ(key, 100);
    ylda::PCKKEY(100, 9, key);
    EXPECT_EQ(key, 0);

    ylda::NEWPIC();  // a new picture empties the index
    ylda::PCKOBJ(100, 2, record);
    EXPECT_EQ(record, 0);
}

TEST_F(SegmentsTest, ANewPictureRecordsItsGroupsUnderTheNumbersTheLastOneUsed)
{
    // Each picture numbers its groups from 100 again: the recorder must
    // not still hold the last picture's segments, or the kernel refuses
    // the number as one that exists.
    display.kind = kiro::kKindEngine;  // keeps its segments, as the graphics window does
    open_display();
    kiro::SELDWI(3);  // drawn in the picture, which a new picture clears
    for (int picture = 1; picture <= 3; ++picture) {
        SCOPED_TRACE(testing::Message() << "picture " << picture);
        for (int group = 1; group <= 2; ++group) {
            ylda::BGNSEG(10, group, 1, 8, 3);
            draw_object(10, group);
            ylda::ENDSEG();
        }
        display.clear();
        ylda::NEWPIC();
    }
    // Without interaction nothing is recorded and there is nothing to clear.
    ylda::set_interaction_for_tests(0);
    ylda::NEWPIC();
    EXPECT_FALSE(logged("KIRO ERROR")) << testing::PrintToString(log_lines());
}

TEST_F(SegmentsTest, AGroupPastTheKernelsNameLimitGoesOnInANewSegment)
{
    open_display();
    ylda::BGNSEG(10, 77, 1, 8, 3);
    for (int i = 1; i <= ylda::kMaxNames + 2; ++i) {
        const int object[1] = {i};
        ylda::PBNAMN(55, i, object, 1);
        ylda::PENAMN();
    }
    ylda::ENDSEG();
    EXPECT_TRUE(errors.empty());
    int record = 0;
    ylda::PCKOBJ(100, ylda::kMaxNames, record);
    EXPECT_NE(record, 0);
    ylda::PCKOBJ(101, 2, record);
    ylda::PickRecord words{};
    ASSERT_TRUE(ylda::pick_record(record, words));
    EXPECT_EQ(words[5], ylda::kMaxNames + 2);
    int key = 0;
    ylda::PCKKEY(101, 2, key);
    EXPECT_EQ(key, 100);  // the group's first segment
}

TEST_F(SegmentsTest, PickTextsFollowTheCategoryMode)
{
    open_display();
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::DEFPCK(170, "SET", 11, 2);
    ylda::DEFPCK(10, "NODES", 9, 1);  // redefined in place
    ylda::BGNSEG(10, 1, 1, 8, 3);
    const int triplet[3] = {12, 7, 300};
    ylda::PBNAMN(10, 1, triplet, 3);
    ylda::PENAMN();
    const int single[1] = {42};
    ylda::PBNAMN(10, 2, single, 1);
    ylda::PENAMN();
    ylda::ENDSEG();

    struct Case {
        std::vector<int> hit;
        std::string text;
    };
    const Case cases[] = {
        // clang-format off
        {{100, 1, 1}, "12 7  300"},
        {{100, 1, 2}, "42"},
        {{100, 1, 9}, ""},     // no record
        {{100, 3999, 1}, ""},  // no category
        {{100, 3, 1}, ""},
        // clang-format on
    };
    for (const Case& c : cases) {
        std::string text = "x";
        ylda::PCKTXD(c.hit, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(SegmentsTest, PbnamnOfAKeyWithoutCategoryUsesTheNoCategoryNumber)
{
    open_display();
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::BGNSEG(55, 1, 1, 8, 3);
    draw_object(55, 1);
    ylda::ENDSEG();
    const std::vector<std::string> out = rendered();
    EXPECT_THAT(out, Contains("3 3999"));
}

TEST_F(SegmentsTest, SelectedElementsGoIntoTheirOwnPickableSegment)
{
    open_display();
    ylda::SETHID(1);
    ylda::BGNSEL();
    kiro::LINE(0.1F, 0.1F, 0);
    kiro::LINE(0.2F, 0.3F, 1);
    ylda::ENDSEL();
    const std::vector<std::string> out = rendered();
    EXPECT_THAT(out, Contains("10 100"));
    EXPECT_THAT(out, Contains("14 100 1"));  // invisible while hidden lines are on
    EXPECT_TRUE(errors.empty());
}

TEST_F(SegmentsTest, GitcolFindsAnIndexWithoutAllocatingOne)
{
    start(72);
    ASSERT_EQ(ylda::INIDEV(), 0);  // the window's table: colour c at index 17 + c, 16 usable
    struct Case {
        int colour;
        int index;
    };
    const Case cases[] = {{5, 22}, {19, 1}, {26, 16}};  // 26: its group has no index
    for (const Case& c : cases) {
        int index = -1;
        ylda::GITCOL(c.colour, index);
        EXPECT_EQ(index, c.index) << c.colour;
    }
    EXPECT_EQ(ylda::colour_index(26), -1);
}

}  // namespace
