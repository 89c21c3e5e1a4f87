// The title page: the logo box, the outline routines, the free area left
// for a figure, and the whole page drawn to PostScript. Ghostscript, when
// present, must render it; QUBRIX_KEEP_RENDER names a folder to copy the
// file and its PNG to for a look.

#include "tests/picture/fixture.h"

#include "graphics/drivers/postscript/drv090.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using picturetest::PictureTest;

class TitleTest : public PictureTest {};

TEST_F(TitleTest, TheLogoBoxKeepsItsAspectAndSitsByItsAnchor)
{
    // A box of height 0.588 is 0.376 wide.
    struct Case {
        const char* anchor;
        const char* wh;
        float s;
        std::array<float, 4> box;  // x1, x2, y1, y2
    };
    const Case cases[] = {
        // clang-format off
        {"UL", "H", 0.588F, {1.0F, 1.376F, 1.412F, 2.0F}},
        {"UR", "h", 0.588F, {0.624F, 1.0F, 1.412F, 2.0F}},
        {"LL", "W", 0.376F, {1.0F, 1.376F, 2.0F, 2.588F}},
        {"LR", "w", 0.376F, {0.624F, 1.0F, 2.0F, 2.588F}},
        {"C", "H", 0.588F, {0.812F, 1.188F, 1.706F, 2.294F}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anchor) + " " + c.wh);
        std::array<float, 4> b{};
        ylda::HKZSIZ(c.anchor, 1.0F, 2.0F, c.wh, c.s, b[0], b[1], b[2], b[3]);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(b[k], c.box[k], 1.0E-5F) << k;
    }
    float x1 = 0.0F, x2 = 0.0F, y1 = 0.0F, y2 = 0.0F;
    EXPECT_THROW(ylda::HKZSIZ("ul", 0.0F, 0.0F, "H", 1.0F, x1, x2, y1, y2), jurvak::ExitRequested);
    after_stop();
    EXPECT_THROW(ylda::HKZSIZ("C", 0.0F, 0.0F, "X", 1.0F, x1, x2, y1, y2), jurvak::ExitRequested);
}

TEST_F(TitleTest, OutlinesMapIntoTheBoxDropNearPointsAndFlattenBeziersInTenSteps)
{
    start(72);
    ylda::INIDEV();
    // The logo's box (8..384, 12..600) onto (0..376, 0..588): one logo unit
    // is one window unit; the display's step is 1.0, so the tolerance 0.5.
    ylda::LOGDRW(0.0F, 376.0F, 0.0F, 588.0F, 16, 17, 1);
    ylda::LogoPoint cur{8.0F, 12.0F};
    ylda::LOGBGN(cur);
    ylda::LOGLIN(cur, {8.4F, 12.3F});  // within the tolerance: dropped, but the pen moves on
    EXPECT_EQ(cur, (ylda::LogoPoint{8.4F, 12.3F}));
    ylda::LOGLIN(cur, {18.0F, 12.0F});
    ylda::LOGBEZ(cur, {18.0F, 42.0F}, {48.0F, 42.0F}, {48.0F, 12.0F});
    EXPECT_EQ(cur, (ylda::LogoPoint{48.0F, 12.0F}));
    const auto& points = ylda::logo_outline();
    ASSERT_EQ(points.size(), 12U);  // the start, the line's end and ten Bezier points
    EXPECT_THAT(points.front(), testing::ElementsAre(0.0F, 0.0F, 0.0F));
    EXPECT_THAT(points[1], testing::ElementsAre(10.0F, 0.0F, 0.0F));
    EXPECT_NEAR(points[6][0], 25.0F, 1.0E-4F);  // t = 0.5: the curve's middle
    EXPECT_NEAR(points[6][1], 22.5F, 1.0E-4F);
    EXPECT_NEAR(points.back()[0], 40.0F, 1.0E-4F);
    EXPECT_NEAR(points.back()[1], 0.0F, 1.0E-4F);

    // The table holds kMaxOutline points; further ones are not kept.
    for (int i = 0; i < ylda::kMaxOutline + 10; ++i)
        ylda::LOGLIN(cur, {static_cast<float>(100 + i), 100.0F});
    EXPECT_EQ(ylda::logo_outline().size(), static_cast<std::size_t>(ylda::kMaxOutline));
    EXPECT_TRUE(errors.empty());
}

TEST_F(TitleTest, NearPointsAreMeasuredInLogoUnitsWhateverTheBoxsSize)
{
    start(72);
    ylda::INIDEV();
    // A box a tenth of the logo's size: the tolerance 0.5 is still compared
    // with distances in logo units, not with their image in the window.
    ylda::LOGDRW(0.0F, 37.6F, 0.0F, 58.8F, 16, 17, 1);
    ylda::LogoPoint cur{8.0F, 12.0F};
    ylda::LOGBGN(cur);
    ylda::LOGLIN(cur, {10.0F, 12.0F});  // 2 logo units on: kept
    ylda::LOGLIN(cur, {10.4F, 12.3F});  // within 0.5 of the kept point: dropped
    ylda::LOGLIN(cur, {10.4F, 13.0F});  // 1 unit above the kept point: kept
    const auto& points = ylda::logo_outline();
    ASSERT_EQ(points.size(), 3U);
    EXPECT_NEAR(points[1][0], 0.2F, 1.0E-5F);
    EXPECT_NEAR(points[2][0], 0.24F, 1.0E-5F);
    EXPECT_NEAR(points[2][1], 0.1F, 1.0E-5F);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TitleTest, ModeOneLeavesASquareBelowTheTextsAnyOtherTheWholePage)
{
    start(72);
    ylda::INIDEV();
    float x1 = 0.0F, x2 = 0.0F, y1 = 0.0F, y2 = 0.0F;
    kiro::BGNPIC(1);
    kiro::ENDPIC();
    ylda::DRWTIT("QUBRIX", "Preprocessor", "7.4-03", " ", " ", "18-JAN-2011", 1, x1, x2, y1, y2);
    // Box bottom 0.769; family 0.699, rule 0.684, program 0.624, version
    // 0.594; the square's top 0.544, its side 0.344.
    EXPECT_NEAR(y2, 0.544F, 1.0E-5F);
    EXPECT_NEAR(y1, 0.2F, 1.0E-6F);
    EXPECT_NEAR(x2 - x1, y2 - y1, 1.0E-6F);
    EXPECT_NEAR(x1 + x2, 1.0F, 1.0E-6F);
    ylda::DRWTIT("QUBRIX", "Preprocessor", "7.4-03", " ", " ", "18-JAN-2011", 2, x1, x2, y1, y2);
    EXPECT_EQ((std::array<float, 4>{x1, x2, y1, y2}), (std::array<float, 4>{0.0F, 1.0F, 0.0F, 1.0F}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(TitleTest, TheTitlePageDrawnToPostScriptRenders)
{
    kirops::reset_for_tests();  // a driver beside the picture's layers, not under them
    kiro::set_driver(90, kirops::DRV090);
    const std::filesystem::path file = folder / "title.ps";
    const int fd = kiro::DEVFIL(90, file.string());
    ASSERT_GE(fd, 0);
    const std::array<int, 4> options = {fd, 0, 0, 1};
    kiro::NITOPT(options, 4);
    kiro::NITDEV(90);
    ylda::LOGCOL(16, 17);
    const std::array<float, 4> unit{0.0F, 1.0F, 0.0F, 1.0F};
    kiro::WINDW(unit);
    kiro::VPORT(unit);
    float x1 = 0.0F, x2 = 0.0F, y1 = 0.0F, y2 = 0.0F;
    // An "@" in a text is no escape: the version line is drawn whole.
    ylda::DRWTIT("QUBRIX", "Preprocessor for Assembly of Super Elements", "7.4-03", "a@.b", " ", "18-JAN-2011", 1, x1,
                 x2, y1, y2);
    kiro::BGNPIC(1);
    kiro::COTIND(0);
    kiro::LINE(x1, y1, 0);
    kiro::LINE(x2, y1, 1);
    kiro::LINE(x2, y2, 1);
    kiro::LINE(x1, y2, 1);
    kiro::LINE(x1, y1, 1);
    kiro::ENDPIC();
    kiro::RLSDEV(90);
    kiro::CloseFd(fd);
    EXPECT_TRUE(errors.empty());

    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_THAT(text.str(), testing::HasSubstr("%%Trailer"));

    const std::string gs = QUBRIX_GHOSTSCRIPT;
    std::filesystem::path png = file;
    png.replace_extension(".png");
    if (!gs.empty()) {
        const std::string command = gs +
                                    " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile=" + png.string() +
                                    " " + file.string() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    if (const char* keep = std::getenv("QUBRIX_KEEP_RENDER"))
        for (const std::filesystem::path& f : {file, png})
            if (std::filesystem::exists(f))
                std::filesystem::copy_file(f, std::filesystem::path(keep) / f.filename(),
                                           std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
