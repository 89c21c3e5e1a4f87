/*
 * Plots into an unformatted file through the driver entry or through PLOTS and PLTMOV, then reads
 * the file back and compares its numbers. A plot is a run of (x, y, code) triplets packed into
 * records of 200 floats, ended by code 999, padded with zeros and followed by end records. A unit
 * has to be connected before the driver is given its number. The reading helpers then turn the
 * file into records and the records into triplets, so most tests compare a plain list of pen
 * movements.
 */
#include "graphics/drivers/neutral/drv013.h"

#include "graphics/kernel/kiro.h"
#include "platform/units.h"
#include "tests/graphics/kernel/support/capture.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <ostream>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Codes met here: 3 moves with the pen up, 2 draws, 12 selects the pen in x, 16 starts a frame, 6
// is the header with the unit in y, and 999 ends the plot. Comparison is exact, so the tests
// choose coordinates that floats hold exactly, such as 1.625.
struct Triplet {
    float x, y, code;
    bool operator==(const Triplet&) const = default;
};

// Lets a failed comparison print the triplets in readable form.
std::ostream& operator<<(std::ostream& out, const Triplet& t)
{
    return out << "(" << t.x << ", " << t.y << ", " << t.code << ")";
}

class NeutralTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number and test name keep tests that run at the same time out of each
        // other's files.
        folder = std::filesystem::temp_directory_path() / ("kirontr_" + std::to_string(::getpid()) + "_" +
                                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The driver is told only the unit number, so the file has to be connected to it first. The
    // path is returned for reading the plot back.
    std::string connect(int unit, const std::string& name = "plot.plo")
    {
        platform::OpenRequest request;
        request.path = (folder / name).string();
        request.form = platform::Form::Unformatted;
        EXPECT_EQ(platform::open_unit(unit, request), 0);
        return request.path;
    }

    // One plot through the driver on unit 13 (already connected).
    void plot(const std::function<void(kirotest::PictureCode&)>& body, int unit_option = 13)
    {
        kirotest::PictureCode pc(kirontr::DRV013);
        const std::array<std::int32_t, 1> options = {unit_option};
        EXPECT_EQ(pc.open(13, 0, options), 0);
        body(pc);
        pc.close();
    }

    // Reads the whole file through unit 40, apart from the units the plots use, so it also works
    // while unit 13 is still connected. Reading stops at the first status that is not 0.
    static std::vector<std::vector<float>> records(const std::string& path)
    {
        platform::OpenRequest request;
        request.path = path;
        request.disposition = platform::Disposition::Old;
        request.form = platform::Form::Unformatted;
        EXPECT_EQ(platform::open_unit(40, request), 0);
        std::vector<std::vector<float>> result;
        std::vector<std::byte> bytes;
        while (platform::read_record(40, bytes) == 0) {
            // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a
            // value.
            EXPECT_EQ(bytes.size(), 800u);
            std::vector<float> words(bytes.size() / 4);
            for (std::size_t i = 0; i < words.size(); ++i) {
                std::uint32_t bits = 0;
                // The bytes are put together lowest first, so the result does not depend on the
                // byte order of the machine.
                for (std::size_t b = 0; b < 4; ++b)
                    bits |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
                words[i] = std::bit_cast<float>(bits);
            }
            result.push_back(words);
        }
        platform::close_unit(40);
        return result;
    }

    // An end record counts down from -1 in its first word to -200 in its last.
    static bool is_end_record(const std::vector<float>& r)
    {
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i] != -static_cast<float>(i + 1))
                return false;
        return true;
    }

    // The triplets of the first plot: the words before the first end record,
    // up to the end triplet.
    static std::vector<Triplet> triplets(const std::vector<std::vector<float>>& file, std::size_t first = 0)
    {
        // The records are joined before they are cut into threes, because 200 is not a multiple of
        // 3: 66 triplets fill 198 words and the next one runs into the following record.
        std::vector<float> words;
        for (std::size_t r = first; r < file.size() && !is_end_record(file[r]); ++r)
            words.insert(words.end(), file[r].begin(), file[r].end());
        std::vector<Triplet> result;
        for (std::size_t i = 0; i + 2 < words.size(); i += 3) {
            result.push_back({words[i], words[i + 1], words[i + 2]});
            // Stops after the end triplet, so the zeros that pad the record are not taken for
            // triplets.
            if (words[i + 2] == 999.0f)
                break;
        }
        return result;
    }

    std::filesystem::path folder;

private:
    support::ResetGuard<support::reset_driver_neutral> resets_;
};

// The window 0..80 on the full viewport maps window units to centimetres.
void centimetres(kirotest::PictureCode& pc) { pc.reals(4, 11, {80.0f, 40.0f, 80.0f, 40.0f, 1.0f, 0.5f}); }
void move(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 1, {x, y, 0.0f}); }
void draw(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 3, {x, y, 0.0f}); }

TEST_F(NeutralTest, AnEmptyPlotIsHeaderEndPaddingAndTwoEndRecords)
{
    const std::string path = connect(13);
    plot([](kirotest::PictureCode&) {}, 1);  // unit 1 means 13
    // The unit stands before the second end record: a further record replaces it.
    std::array<std::byte, 800> probe{};
    ASSERT_EQ(platform::write_record(13, probe), 0);
    platform::close_unit(13);
    const auto file = records(path);
    ASSERT_EQ(file.size(), 3u);
    // Words 0 to 2 are the header (0, 13, 6) and words 3 to 5 the end triplet (0, 0, 999); the
    // rest is padding.
    std::vector<float> first(200, 0.0f);
    first[1] = 13.0f;
    first[2] = 6.0f;
    first[5] = 999.0f;
    EXPECT_EQ(file[0], first);
    EXPECT_TRUE(is_end_record(file[1]));
    EXPECT_EQ(file[2], std::vector<float>(200, 0.0f));
}

// The first plot leaves its own record and two end records. The second starts on the last of
// these, which gives plot, end, plot, end, end, with its triplets from record 2 on.
TEST_F(NeutralTest, CloseKeepsTheSecondEndRecordAndASecondPlotReplacesIt)
{
    const std::string path = connect(13);
    plot([](kirotest::PictureCode&) {});
    EXPECT_EQ(records(path).size(), 3u);  // not cut at the step back
    plot([](kirotest::PictureCode& pc) {
        centimetres(pc);
        move(pc, 1.0f, 2.0f);
        draw(pc, 3.0f, 4.0f);
    });
    platform::close_unit(13);
    const auto file = records(path);
    ASSERT_EQ(file.size(), 5u);
    EXPECT_TRUE(is_end_record(file[1]));
    EXPECT_TRUE(is_end_record(file[3]));
    EXPECT_TRUE(is_end_record(file[4]));
    // The second plot has no header.
    EXPECT_EQ(triplets(file, 2), (std::vector<Triplet>{{1, 0, 12}, {1, 2, 3}, {3, 4, 2}, {0, 0, 999}}));
}

TEST_F(NeutralTest, TripletsRunAcrossRecords)
{
    const std::string path = connect(13);
    kirontr::PLOTS(0, 13);
    // Header, 66 moves and the end triplet make 68 triplets or 204 words, four more than a record
    // holds.
    for (int k = 1; k <= 66; ++k)
        kirontr::PLTMOV(static_cast<float>(k), 0.5f, 2);
    kirontr::PLTMOV(0.0f, 0.0f, 999);
    platform::close_unit(13);
    const auto file = records(path);
    ASSERT_EQ(file.size(), 4u);  // two of the plot, two end records
    // Triplet 67 (the 66th move) has its code in the next record.
    EXPECT_EQ(file[0][198], 66.0f);
    EXPECT_EQ(file[0][199], 0.5f);
    EXPECT_EQ(file[1][0], 2.0f);
    EXPECT_EQ(file[1][3], 999.0f);
    EXPECT_EQ(file[1][4], 0.0f);
    EXPECT_EQ(file[1][199], 0.0f);
}

TEST_F(NeutralTest, LinesPensFramesAndThePaperLimits)
{
    const std::string path = connect(13);
    plot([](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        centimetres(pc);
        move(pc, 10.0f, 20.0f);
        draw(pc, 30.0f, 20.0f);
        pc.ints(11, 0, {9});     // no pen 9: pen 1, unchanged
        draw(pc, 30.0f, 95.0f);  // across the paper: kept at 80
        pc.ints(11, 0, {3});
        move(pc, -5.0f, 10.0f);  // before the paper: kept at 0
        draw(pc, 5.0f, 10.0f);
        pc.sub(8, 4, 0);  // a new frame with the next pen move
        pc.sub(8, 1, 2);  // dots
        draw(pc, 6.0f, 11.0f);
    });
    platform::close_unit(13);
    // A pen that does not exist writes no code 12. The frame is written only when the next line
    // comes, and the dotted line gives a dot, a move and a draw to the same point.
    EXPECT_EQ(triplets(records(path)), (std::vector<Triplet>{{0, 13, 6},
                                                             {1, 0, 12},
                                                             {10, 20, 3},
                                                             {30, 20, 2},
                                                             {30, 80, 2},
                                                             {3, 0, 12},
                                                             {0, 10, 3},
                                                             {5, 10, 2},
                                                             {0, 0, 16},
                                                             {6, 11, 3},
                                                             {6, 11, 2},
                                                             {0, 0, 999}}));
}

TEST_F(NeutralTest, DashPatternsGoOnAcrossSegmentsAndAMoveRestartsThem)
{
    const std::string path = connect(13);
    plot([](kirotest::PictureCode& pc) {
        centimetres(pc);
        pc.sub(8, 1, 4);  // dashes of 0.25 cm
        move(pc, 0.0f, 1.0f);
        draw(pc, 1.0f, 1.0f);
        draw(pc, 1.625f, 1.0f);
        move(pc, 2.0f, 1.0f);
        draw(pc, 2.375f, 1.0f);
    });
    platform::close_unit(13);
    // The first segment holds dash, gap, dash, gap and ends exactly with the gap, so the next dash
    // opens with a draw of no length at (1, 1). The second segment cuts its last dash at 1.625.
    // After the move the pattern starts again with a full dash to 2.25, and the rest up to 2.375
    // is gap.
    EXPECT_EQ(triplets(records(path)), (std::vector<Triplet>{{0, 13, 6},
                                                             {1, 0, 12},
                                                             {0, 1, 3},
                                                             {0.25f, 1, 2},
                                                             {0.5f, 1, 3},
                                                             {0.75f, 1, 2},
                                                             {1, 1, 3},
                                                             {1, 1, 2},
                                                             {1.25f, 1, 2},
                                                             {1.5f, 1, 3},
                                                             {1.625f, 1, 2},
                                                             {2, 1, 3},
                                                             {2.25f, 1, 2},
                                                             {2.375f, 1, 3},
                                                             {0, 0, 999}}));
}

TEST_F(NeutralTest, StrokeTextStaysInItsCellAndDegenerateTextDrawsNothing)
{
    const std::string path = connect(13);
    plot([](kirotest::PictureCode& pc) {
        centimetres(pc);
        move(pc, 10.0f, 10.0f);
        pc.reals(5, 5, {12.0f, 10.0f, 0.0f});
        pc.reals(5, 9, {10.0f, 11.0f, 0.0f});
        pc.text(1, "HI");
        // Even the move to (50, 50) must leave no triplet, or the limits checked below would fail.
        move(pc, 50.0f, 50.0f);  // a base line of no length
        pc.reals(5, 5, {50.0f, 50.0f, 0.0f});
        pc.reals(5, 9, {50.0f, 51.0f, 0.0f});
        pc.text(1, "X");
    });
    platform::close_unit(13);
    const auto t = triplets(records(path));
    ASSERT_GT(t.size(), 6u);
    int draws = 0;
    // Two characters on a 2 cm base line: cells 0.7 wide, 0.5 high.
    for (std::size_t i = 2; i + 1 < t.size(); ++i) {
        EXPECT_GE(t[i].x, 10.0f - 1e-4f) << t[i];
        EXPECT_LE(t[i].x, 11.7f + 1e-4f) << t[i];
        EXPECT_GE(t[i].y, 10.0f - 1e-4f) << t[i];
        EXPECT_LE(t[i].y, 10.5f + 1e-4f) << t[i];
        draws += t[i].code == 2.0f;
    }
    EXPECT_GT(draws, 4);
    // "H" has strokes at both sides of its cell, "I" in its own.
    const auto reaches = [&](float x) {
        for (const Triplet& p : t)
            if (std::fabs(p.x - x) < 1e-3f && p.code == 2.0f)
                return true;
        return false;
    };
    EXPECT_TRUE(reaches(10.0f));
    // Only the right stroke of the "H" can reach 10.7, as the cell of the "I" starts at 11.
    EXPECT_TRUE(reaches(10.7f));
}

TEST_F(NeutralTest, AnOpenCallOnAnotherUnitIsReportedAndEndsTheOldPlot)
{
    const std::string first = connect(13);
    const std::string second = connect(14, "second.plo");
    testing::internal::CaptureStdout();
    kirontr::PLOTS(0, 13);
    kirontr::PLTMOV(1.0f, 1.0f, 3);
    // No end was sent for unit 13, yet its file is expected to finish with (0, 0, 999): the second
    // open writes it.
    kirontr::PLOTS(0, 14);
    kirontr::PLTMOV(0.0f, 0.0f, 999);
    // Unit 6 has to be flushed before the capture ends, or text still in its buffer would be
    // missed.
    platform::flush_unit(6);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, " **IRREGULAR OPEN CALL ENCOUNTERED TO PLOT FILE:   14\n");
    platform::close_unit(13);
    platform::close_unit(14);
    EXPECT_EQ(triplets(records(first)), (std::vector<Triplet>{{0, 13, 6}, {1, 1, 3}, {0, 0, 999}}));
    EXPECT_EQ(triplets(records(second)), (std::vector<Triplet>{{0, 14, 6}, {0, 0, 999}}));
}

TEST_F(NeutralTest, ANegativeUnitListsEveryRecordBeforeWritingIt)
{
    const std::string path = connect(13);
    testing::internal::CaptureStdout();
    // The sign only asks for the listing: the records still go to unit 13, while the header keeps
    // -13.
    kirontr::PLOTS(0, -13);
    kirontr::PLTMOV(0.0f, 0.0f, 999);
    platform::flush_unit(6);
    const std::string shown = testing::internal::GetCapturedStdout();
    platform::close_unit(13);
    EXPECT_EQ(triplets(records(path)), (std::vector<Triplet>{{0, -13, 6}, {0, 0, 999}}));
    // Three records of 200 words, six to a line.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3 * 34);
    // Each number takes a blank and 13 characters, so 28 characters cover the first two words of
    // the header.
    EXPECT_EQ(shown.substr(0, 28), " " + kiro::FMTREA('E', 0.0f, 13, 5) + " " + kiro::FMTREA('E', -13.0f, 13, 5));
}

TEST_F(NeutralTest, AFailedWriteBecomesTheDriverStatus)
{
    connect(13);
    kirotest::PictureCode pc(kirontr::DRV013);
    const std::array<std::int32_t, 1> options = {13};
    ASSERT_EQ(pc.open(13, 0, options), 0);
    // Set after the open, which has to succeed, and before the close, which writes the records.
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    pc.close();
    EXPECT_NE(kiro::DRVBLK().status, 0);
    // The failure is kept in the driver, and this later call hands it back as 233 in its first
    // parameter.
    pc.control(1, 'C', {0});
    EXPECT_EQ(kiro::DRVBLK().param(1), 233);
}

}  // namespace
