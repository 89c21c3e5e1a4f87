#pragma once
// The picture module's test set-up on a capture display (code 72) with a
// model file beside it, built through the data model:
//
//   type 1   first-level; nodes 1 (0,0,0), 2 (1,0,0), 3 (1,1,0), 4 (0,1,0)
//   type 2   first-level; nodes 1 (0,0,0), 2 (0,0,2)
//   type 10  includes type 1 twice: (1,1) at (10,0,0), (1,2) turned 90
//            degrees about Z
//   type 20  includes type 10 twice: (10,1) placed by the identity, (10,2)
//            mirrored in x and moved by (0,100,0); and type 2 once
//
// so the tree below (20,1) is (10,1) [(1,1), (1,2)], (10,2) [(1,3), (1,4)],
// (2,1). Elements and loads are added by the tests.

#include "drawing/drawing.h"
#include "tests/picture/fixture.h"

#include "datamodel/pg.h"
#include "platform/units.h"
#include "store/dorvel.h"
#include "tests/support/resets.h"

#include <array>
#include <cstdint>
#include <vector>

namespace drawingtest {

inline constexpr int kModelUnit = 21;
inline constexpr drawing::TMatrix kTurnZ{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};      // 90 degrees about Z
inline constexpr drawing::TMatrix kMirrorX{-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 100, 0};  // x -> -x, then up 100

class DrawingTest : public picturetest::PictureTest {
protected:
    // The drawing module's reset deletes its trees in the index below it, so
    // the whole reset runs here, before the picture's fixture resets the
    // foundation, rather than from a guard that would run after.
    void SetUp() override
    {
        support::reset_drawing();
        PictureTest::SetUp();
        dorvel::IFILST(4, 4, 4, 4, 4, 8);
        descriptors();
        platform::OpenRequest request;
        request.path = (folder / "model.qdb").string();
        request.disposition = platform::Disposition::New;
        request.access = platform::Access::Direct;
        request.form = platform::Form::Unformatted;
        request.record_length = dorvel::kBytesPerRecord;
        ASSERT_EQ(platform::open_unit(kModelUnit, request), platform::kIoOk);
        std::string program;
        int version = 0, ierr = 0;
        pg::NPGFIL(kModelUnit, -1, 1, program, version, ierr);
        ASSERT_EQ(ierr, 0);
    }
    void TearDown() override
    {
        support::reset_drawing();
        PictureTest::TearDown();
    }

    static void descriptors()
    {
        const char* program = "RT5821";
        pg::reset_for_tests();  // the catalogue set up afresh
        pg::NCMADM(program, 70401, 100, 100, 1, 1, 4);
        pg::NCMBND(program, 1, 1);
        pg::NCMDEP(program, 1, 1);
        pg::NCMECC(program, 1, 1);
        pg::NCMEL(program, 1, 1, 10000000);
        pg::NCMHNG(program, 1, 1);
        pg::NCMLOD(program, 1, 1);
        pg::NCMMAT(program, 1, 1);
        pg::NCMNOD(program, 1, 1);
        pg::NCMSCT(program, 1, 1);
        pg::NCMTRN(program, 1, 1);
        pg::NCMSEQ(program, 1, 1);
        pg::NCMICO(program, 1, 1);
        pg::NCMARR(program, 1, 1);
        pg::NCMSET(program, 1, 1);
    }

    // The display on slot 1, opened, with a picture of the box (-1 .. 2
    // unless given) and segment 1 open; the capture log emptied.
    void open_display(const std::array<float, 6>& box = {-1, -1, -1, 2, 2, 2})
    {
        start(72);
        ASSERT_EQ(ylda::INIDEV(), 0);
        ylda::PBXADD(box[0], box[1], box[2]);
        ylda::PBXADD(box[3], box[4], box[5]);
        ylda::FITSCL();
        ylda::NEWPIC();
        ylda::PICWIN(1);
        kiro::BGNPIC(1);
        display.clear();
    }

    static void superelement(std::int32_t type)
    {
        int ierr = 0;
        pg::NEWSEL(type, 0, ierr);
        ASSERT_EQ(ierr, 0);
        std::int32_t index = 0;
        pg::NEWASU(0, type, index, ierr);
        ASSERT_EQ(ierr, 0);
    }

    static void select(std::int32_t type)
    {
        int ierr = 0;
        pg::CURSEL(type, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }

    static pg::Ptr node(std::int32_t type, std::int32_t number, const pg::Xyz& xyz)
    {
        pg::Ptr made;
        int ierr = 0;
        pg::NEWNOD({type, 1, number}, xyz, made, ierr);
        EXPECT_EQ(ierr, 0);
        return made;
    }

    // A basic element of the current superelement on its nodes.
    static pg::Ptr element(std::int32_t type, std::int32_t number, const std::vector<pg::Ptr>& nodes)
    {
        pg::Ptr made;
        int ierr = 0;
        pg::NEWELB(type, number, 1, nodes, static_cast<int>(nodes.size()), made, ierr);
        EXPECT_EQ(ierr, 0);
        return made;
    }

    // Includes `type` in `parent` (current afterwards) with the placement.
    static std::int32_t include(std::int32_t parent, std::int32_t type, const drawing::TMatrix& placement)
    {
        int ierr = 0;
        std::int32_t index = 0;
        pg::NEWASU(parent, type, index, ierr);
        EXPECT_EQ(ierr, 0);
        select(parent);
        pg::Ptr made;
        pg::NEWELS(type, index, 0, {}, 0, made, ierr);
        EXPECT_EQ(ierr, 0);
        pg::PELTMT(made, placement);
        return index;
    }

    // The assembly of the header comment; type 1's and type 2's nodes made.
    void assembly()
    {
        superelement(1);
        select(1);
        nodes1 = {node(1, 1, {0, 0, 0}), node(1, 2, {1, 0, 0}), node(1, 3, {1, 1, 0}), node(1, 4, {0, 1, 0})};
        superelement(2);
        select(2);
        nodes2 = {node(2, 1, {0, 0, 0}), node(2, 2, {0, 0, 2})};
        superelement(10);
        drawing::TMatrix shifted = drawing::kIdentity;
        shifted[9] = 10.0F;
        include(10, 1, shifted);
        include(10, 1, kTurnZ);
        superelement(20);
        include(20, 10, drawing::kIdentity);
        include(20, 10, kMirrorX);
        include(20, 2, drawing::kIdentity);
    }

    std::vector<pg::Ptr> nodes1;
    std::vector<pg::Ptr> nodes2;
};

}  // namespace drawingtest
