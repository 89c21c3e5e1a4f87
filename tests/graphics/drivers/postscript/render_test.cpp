// Whole pictures rendered by Ghostscript: every procedure the bodies use runs
// without a PostScript error, ink lands where the picture code put it, and
// the trailer's box holds all of it.

#include "tests/graphics/drivers/postscript/fixture.h"
#include "tests/support/iterations.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <regex>

namespace {

using pstest::begin_segment;
using pstest::draw;
using pstest::end_segment;
using pstest::move;
using pstest::Options;
using pstest::PostScriptTest;

// The two direction values are absolute points, not offsets: the first is the far end of the
// baseline, the second lies one character height above the start. Both are therefore built from x
// and y, and the move must come first to fix the start.
void text_at(kirotest::PictureCode& pc, float x, float y, float length, float height, const char* text)
{
    move(pc, x, y);
    pc.reals(5, 5, {x + length, y, 0.0f});
    pc.reals(5, 9, {x, y + height, 0.0f});
    pc.text(1, text);
}

// Three sides are enough, since the fill closes the outline back to the start. Style 1 is solid,
// 128 and up are predefined patterns, and user patterns go by their own number. Going back to
// style 0 ends the area, so what is drawn next is not collected into it.
void square(kirotest::PictureCode& pc, int style, float x, float y, float side)
{
    pc.sub(8, 11, static_cast<std::uint32_t>(style));
    move(pc, x, y);
    draw(pc, x + side, y);
    draw(pc, x + side, y + side);
    draw(pc, x, y + side);
    pc.sub(8, 11, 0);
}

// One picture that uses every kind of output the driver writes.
void picture(kirotest::PictureCode& pc)
{
    begin_segment(pc);
    // A frame of solid lines and a diagonal.
    move(pc, 0.0f, 0.0f);
    draw(pc, 1.0f, 0.0f);
    draw(pc, 1.0f, 1.0f);
    draw(pc, 0.0f, 1.0f);
    draw(pc, 0.0f, 0.0f);
    move(pc, 0.05f, 0.95f);
    draw(pc, 0.3f, 0.7f);
    // Dashed lines of every type, one of them far wider than its pattern.
    for (int type = 2; type <= 9; ++type) {
        // Each type gets its own height, from 0.84 for type 2 down to 0.63 for type 9, so the
        // lines stay apart.
        pc.sub(8, 1, static_cast<std::uint32_t>(type));
        pc.sub(12, 2, type == 7 ? 210 : 20);
        const float y = 0.9f - 0.03f * static_cast<float>(type);
        move(pc, 0.4f, y);
        draw(pc, 0.9f, y);
    }
    // Back to solid lines of the usual width, or the shapes below would inherit the last dash
    // type.
    pc.sub(8, 1, 1);
    pc.sub(12, 2, 20);
    // Colours 2..5 in solid squares.
    for (int c = 2; c <= 5; ++c) {
        // The squares start at 0.05, 0.13, 0.21 and 0.29 with a side of 0.06, leaving gaps of
        // 0.02. The first one, in colour 2, has its centre at (0.08, 0.53), where the render test
        // samples it.
        pc.ints(11, 0, {c});
        square(pc, 1, 0.05f + 0.08f * static_cast<float>(c - 2), 0.5f, 0.06f);
    }
    pc.ints(11, 0, {1});
    // A predefined pattern and a user pattern.
    square(pc, 128 + 5, 0.4f, 0.45f, 0.12f);
    // Defines style 4 as a grid of 4 by 2 whose eight values follow, half of them 1. It must come
    // before the square that uses the style.
    pc.ints(11, 2, {4, 4, 2, 1, 0, 0, 1, 0, 1, 1, 0});
    square(pc, 4, 0.6f, 0.45f, 0.12f);
    // Raster rows of a checker.
    kiro::DriverBlock& block = kiro::DRVBLK();
    // Builds each raster instruction by hand and calls the driver directly. The 42 operands are
    // the column, the row and 40 pixels; with the instruction word that makes a word count of 43.
    // A raster pixel is two dots wide here, so column 400 begins at dot 800, or 0.346 of the
    // square.
    for (int row = 0; row < 40; ++row) {
        block.words[0] = kiro::instruction(11, 6, 42);
        block.set_int(2, 400);
        block.set_int(3, 560 + row);
        for (int k = 0; k < 40; ++k)
            block.set_int(4 + k, ((k / 8 + row / 8) % 2) == 0 ? 1 : 2);
        block.word_count = 43;
        block.status = 0;
        kirops::DRV090(kiro::DRVBUF);
    }
    // Markers 0..8.
    pc.reals(4, 6, {0.02f});
    for (int type = 0; type <= 8; ++type) {
        move(pc, 0.1f + 0.09f * static_cast<float>(type), 0.3f);
        pc.sub(8, 0, static_cast<std::uint32_t>(type));
    }
    // Texts: plain and continued, narrow with extra spacing, justified,
    // an outline font, the symbol font and national characters.
    text_at(pc, 0.05f, 0.15f, 0.3f, 0.04f, "Plot (1)");
    // No move comes first, so this text continues the one before. Its points fit a start at (0.35,
    // 0.15), the far end of that text's baseline: writing runs straight up, with the character
    // height pointing left.
    pc.reals(5, 5, {0.35f, 0.25f, 0.0f});
    pc.reals(5, 9, {0.31f, 0.15f, 0.0f});
    pc.text(1, "up");
    pc.reals(4, 7, {0.5f, 1.0f});
    text_at(pc, 0.5f, 0.15f, 0.3f, 0.04f, "narrow");
    pc.reals(4, 4, {0.5f, 0.0f});
    text_at(pc, 0.5f, 0.08f, 0.3f, 0.04f, "centred");
    pc.reals(4, 7, {0.7f, 1.0f});
    text_at(pc, 0.5f, 0.02f, 0.3f, 0.04f, "centred");
    // Only the justification is put back; the character settings with 0.7 are not sent again
    // before the remaining texts.
    pc.reals(4, 4, {0.0f, 0.0f});
    pc.sub(8, 13, 7);
    text_at(pc, 0.05f, 0.05f, 0.2f, 0.05f, "Out");
    pc.sub(8, 13, 18);
    text_at(pc, 0.3f, 0.05f, 0.1f, 0.04f, "abg");
    pc.sub(8, 13, 1);
    text_at(pc, 0.05f, 0.22f, 0.3f, 0.03f, "[\\]{|}~");
    // Parentheses and backslashes delimit or escape PostScript strings, so the driver has to
    // escape them even where it breaks the text.
    text_at(pc, 0.05f, 0.4f, 0.9f, 0.015f,
            "A text long enough to be broken inside its string, (with) \\ and more of it.");
    end_segment(pc);
    // A second page with a single line.
    pc.sub(8, 4, 0);
    begin_segment(pc);
    move(pc, 0.2f, 0.2f);
    draw(pc, 0.8f, 0.8f);
    end_segment(pc);
}

// Pixel of a point of the 2312-dot square at 72 dpi on A4 portrait.
int px(double x) { return static_cast<int>(20.0 + x * 2312.0 * 0.24); }
// Image rows count down from the top while the picture's y grows upwards, so y = 0 gives row 817
// and y = 1 row 262. Rectangles passed to ink_share() therefore name the larger y first. Cutting
// to whole pixels can miss by one, which ink_at() absorbs by looking at the neighbours.
int py(double y) { return static_cast<int>(842.0 - (25.0 + y * 2312.0 * 0.24)); }

TEST_F(PostScriptTest, GhostscriptRendersEveryProcedureWithInkInPlace)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript is not installed (tools/install-deps.sh)";
    Options colour;
    colour.colour = 1;
    for (const Options& o : {Options{}, colour}) {
        SCOPED_TRACE(o.colour ? "colour" : "grey");
        const std::string file = write(o, picture, o.colour ? "colour.ps" : "grey.ps");
        const pstest::Image image = render(path);
        // Stops the test on a wrong width, because at() and ink_share() index the pixels without a
        // range check.
        ASSERT_EQ(image.width, 595);
        EXPECT_TRUE(image.ink_at(px(0.5), py(0.0)));  // the frame
        EXPECT_TRUE(image.ink_at(px(0.0), py(0.5)));
        EXPECT_TRUE(image.ink_at(px(0.175), py(0.825)));                          // the diagonal
        // This point lies between the markers at 0.3 and the long text at 0.4, where nothing is
        // drawn.
        EXPECT_FALSE(image.ink_at(px(0.2), py(0.36)));                            // paper
        EXPECT_GT(image.ink_share(px(0.06), py(0.412), px(0.9), py(0.4)), 0.05);  // the long text
        EXPECT_TRUE(image.ink_at(px(0.08), py(0.53)));                            // the first solid square
        // The patterns are part ink, part paper; the raster checker is half
        // black in grey and colour alike.
        const double predefined = image.ink_share(px(0.41), py(0.56), px(0.51), py(0.46));
        // The sampled rectangle lies 0.01 inside the square's lower and left edges, so its border
        // does not count. An unfilled area would fall below the lower limit and a solid one above
        // the upper.
        EXPECT_GT(predefined, 0.1);
        EXPECT_LT(predefined, 0.9);
        const double user = image.ink_share(px(0.61), py(0.56), px(0.71), py(0.46));
        EXPECT_GT(user, 0.1);
        EXPECT_LT(user, 0.9);
        // The checker's cells are 8 pixels wide, so 40 by 40 pixels make 25 cells, 13 of them in
        // colour 1: a share of 0.52. The rectangle stays just inside the raster, which spans 0.346
        // to 0.381 across.
        EXPECT_NEAR(image.ink_share(px(0.347), py(0.517), px(0.38), py(0.485)), 0.5, 0.15);
        if (o.colour) {
            const auto red = image.at(px(0.08), py(0.53));
            EXPECT_GT(red[0], 200);
            EXPECT_LT(red[1], 60);
        }
        EXPECT_NE(file.find("%%Pages: 2"), std::string::npos);
    }
}

TEST_F(PostScriptTest, TheTrailersBoxHoldsAllTheInk)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript is not installed (tools/install-deps.sh)";
    Options landscape;
    landscape.paper = 0;
    for (const Options& o : {Options{}, landscape}) {
        SCOPED_TRACE(o.paper);
        const std::string file = write(o, [](kirotest::PictureCode& pc) {
            begin_segment(pc);
            move(pc, 0.2f, 0.3f);
            draw(pc, 0.7f, 0.3f);
            draw(pc, 0.7f, 0.9f);
            end_segment(pc);
        });
        std::smatch declared;
        // Digits are required after the keyword, so a header line that merely defers the box to
        // the end would not match.
        ASSERT_TRUE(std::regex_search(file, declared, std::regex("%%BoundingBox: (\\d+) (\\d+) (\\d+) (\\d+)\n")));
        std::string errors;
        // The bbox device paints nothing and reports the box of the real ink as text on standard
        // error, which run() collects in `errors` together with any messages.
        ASSERT_EQ(run({QUBRIX_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sPAPERSIZE=a4", "-sDEVICE=bbox",
                       path.string()},
                      errors),
                  0)
            << errors;
        std::smatch inked;
        ASSERT_TRUE(std::regex_search(errors, inked, std::regex("%%BoundingBox: (\\d+) (\\d+) (\\d+) (\\d+)"))) << errors;
        // The box may be a line's half width short of the ink: 1.5 dots.
        EXPECT_LE(std::stoi(declared[1]), std::stoi(inked[1]) + 1);
        // Lower edges may be at most one point too high and upper edges one point too low; 1.5
        // dots are only 0.36 points, but rounding to whole points can turn that into one.
        EXPECT_LE(std::stoi(declared[2]), std::stoi(inked[2]) + 1);
        EXPECT_GE(std::stoi(declared[3]), std::stoi(inked[3]) - 1);
        EXPECT_GE(std::stoi(declared[4]), std::stoi(inked[4]) - 1);
        EXPECT_LT(std::stoi(declared[3]) - std::stoi(inked[3]), 3) << "the box fits the ink closely";
    }
}

}  // namespace

namespace {

// Random picture code, within what the kernel may send, never breaks the
// file: Ghostscript reads every page without an error.
TEST_F(PostScriptTest, RandomPictureCodeAlwaysGivesAReadableFile)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript is not installed (tools/install-deps.sh)";
    // At least two files are written, so that both the grey and the colour variant run even when
    // the iteration count is turned down.
    const int files = std::max(2, support::iterations(500) / 100);
    // A fixed seed repeats the same pictures from run to run on one build, so the file number in a
    // failure message is enough to find the case again.
    std::mt19937 random(20261203);
    // Coordinates reach 0.2 beyond the unit square on each side, so lines and texts also cross the
    // edges of the page.
    const auto coordinate = [&] { return std::uniform_real_distribution<float>(-0.2f, 1.2f)(random); };
    const auto pick = [&](int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(random);
    };
    for (int f = 0; f < files; ++f) {
        Options o;
        o.colour = f % 2;
        o.paper = pick(0, 3);
        o.pixels = pick(0, 1) == 0 ? 0 : pick(50, 600);
        std::string log;
        const std::string file = write(o, [&](kirotest::PictureCode& pc) {
            begin_segment(pc);
            for (int k = 0; k < 400; ++k) {
                // Sixteen equally likely choices, four of them draws, so a file of 400 steps holds
                // about 100 lines and 25 page changes.
                switch (pick(0, 15)) {
                // clang-format off
                case 0: move(pc, coordinate(), coordinate()); break;
                case 1: case 2: case 3: case 4: draw(pc, coordinate(), coordinate()); break;
                case 5: pc.sub(8, 1, static_cast<std::uint32_t>(pick(0, 12))); break;
                case 6: pc.sub(pick(0, 1) == 0 ? 8 : 12, 2, static_cast<std::uint32_t>(pick(0, 300))); break;
                case 7: pc.sub(12, 3, static_cast<std::uint32_t>(pick(0, 40))); break;
                case 8: pc.ints(11, 0, {pick(-1, 300)}); break;
                case 9: pc.sub(8, 11, static_cast<std::uint32_t>(pick(0, 3) == 0 ? pick(128, 160) : pick(0, 8))); break;
                case 10: pc.sub(8, 0, static_cast<std::uint32_t>(pick(0, 12))); break;
                case 11: {
                    pc.reals(5, 5, {coordinate(), coordinate(), 0.0f});
                    pc.reals(5, 9, {coordinate(), coordinate(), 0.0f});
                    pc.sub(8, 13, static_cast<std::uint32_t>(pick(0, 22)));
                    // Any byte may occur, including zero, control characters, parentheses and
                    // backslashes.
                    std::string text;
                    for (int c = pick(1, 30); c > 0; --c)
                        text.push_back(static_cast<char>(pick(0, 255)));
                    pc.text(1, text);
                    break;
                }
                case 12: pc.reals(4, pick(0, 1) == 0 ? 4 : 7, {coordinate(), coordinate()}); break;
                case 13:
                    // The grid's sides run from 0 to 5 but four values always follow, so empty
                    // grids and grids with too few or too many values are sent as well.
                    pc.ints(11, 2, {pick(3, 7), pick(0, 5), pick(0, 5), pick(0, 20), pick(0, 20), pick(0, 20),
                                    pick(0, 20)});
                    break;
                case 14: pc.ints(11, 6, {pick(0, 1000), pick(0, 1000), pick(0, 20), pick(0, 20), pick(0, 300)}); break;
                // Unlike in picture(), the page changes with the segment still open and perhaps in
                // the middle of an area or a raster, which the driver must close first.
                default: pc.sub(8, 4, 0); break;
                    // clang-format on
                }
            }
            end_segment(pc);
        });
        // Every page closes each state it opens: raster saves and clips.
        const std::string body = body_of(file);
        // Checks page by page rather than over the whole body, so that a state left open on one
        // page cannot be balanced by an extra close on another.
        for (std::size_t start = body.find("PgSta"); start != std::string::npos;) {
            const std::size_t end = body.find("PgEnd", start);
            ASSERT_NE(end, std::string::npos);
            const std::string page = body.substr(start, end - start);
            const auto count = [&page](const char* word) {
                std::size_t n = 0;
                for (std::size_t at = page.find(word); at != std::string::npos; at = page.find(word, at + 1))
                    ++n;
                return n;
            };
            EXPECT_EQ(count("PsS"), count("PxE")) << page;
            EXPECT_EQ(count("ClP"), count("Fudf") + count("Fpdf")) << page;
            start = body.find("PgSta", end);
        }
        std::string errors;
        // The nullpage device interprets the pages without producing output, and no page range is
        // given, so all of them are run.
        const int code = run({QUBRIX_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sPAPERSIZE=a4", "-r20",
                              "-sDEVICE=nullpage", path.string()},
                             errors);
        ASSERT_EQ(code, 0) << "file " << f << ": " << errors;
        ASSERT_EQ(errors.find("Error"), std::string::npos) << "file " << f << ": " << errors;
    }
}

}  // namespace
