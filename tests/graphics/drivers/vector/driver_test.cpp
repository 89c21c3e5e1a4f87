// The PDF and SVG drivers' files: the PDF's cross-reference table and pages,
// its paths where the SVG file has them, device texts escaped in both
// formats and set where PostScript sets them, colours, an SVG file read
// back, and pages rendered as readers that smooth edges show them: fills
// that meet without a seam, the dots of the lettering at screen resolution.

#include "graphics/drivers/vector/drvvec.h"
#include "graphics/drivers/vector/state.h"

#include "graphics/drivers/postscript/drv090.h"
#include "tests/graphics/drivers/support/plot_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using drvtest::begin_segment;
using drvtest::draw;
using drvtest::end_segment;
using drvtest::move;

class VectorTest : public drvtest::PlotFileTest {
protected:
    VectorTest() : PlotFileTest("kirovec") {}
    void SetUp() override
    {
        PlotFileTest::SetUp();
        kirovec::reset_for_tests();
        drvtest::fix_local_time();
    }

    // A4 upright, in colour: options 2..4 (no showpage, colour, paper).
    std::string write(int code, const drvtest::Body& body, const std::string& name)
    {
        return write_plot(code == 94 ? kiro::DriverEntry(kirovec::DRV094) : kiro::DriverEntry(kirovec::DRV095), code,
                          0, {0, 1, 1}, body, name);
    }
};

// A red line, a text with the characters that could end a string or an
// element, and a second page with one line.
void two_pages(kirotest::PictureCode& pc)
{
    begin_segment(pc);
    pc.ints(11, 0, {2});
    move(pc, 0.1f, 0.1f);
    draw(pc, 0.9f, 0.1f);
    move(pc, 0.2f, 0.5f);
    pc.reals(5, 5, {0.8f, 0.5f, 0.0f});
    pc.reals(5, 9, {0.2f, 0.6f, 0.0f});
    pc.sub(8, 12, 0);  // no national characters: the backslash stays
    pc.text(1, "(a)\\<&>");
    end_segment(pc);
    pc.sub(8, 4, 1);
    begin_segment(pc);
    move(pc, 0.1f, 0.9f);
    draw(pc, 0.9f, 0.9f);
    end_segment(pc);
}

TEST_F(VectorTest, PdfCrossReferenceNamesEveryObjectAndEveryPage)
{
    const std::string pdf = write(94, two_pages, "P.PDF");
    ASSERT_EQ(open_status, 0);
    ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    ASSERT_TRUE(pdf.ends_with("%%EOF\n"));
    const std::size_t start = pdf.rfind("startxref\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t xref = std::stoul(pdf.substr(start + 10));
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    const std::size_t count = std::stoul(pdf.substr(xref + 7));
    EXPECT_GE(count, 8u);  // catalogue, tree, resources, information, a font, two pages of two objects
    const std::size_t entries = pdf.find('\n', xref + 5) + 1;  // 20 bytes each, from object 0
    for (std::size_t k = 1; k < count; ++k) {
        const std::size_t offset = std::stoul(pdf.substr(entries + 20 * k, 10));
        const std::string object = std::to_string(k) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(offset, object.size(), object), 0) << "object " << k;
    }
    EXPECT_NE(pdf.find("/Count 2>>"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox[0 0 595.28 841.89]"), std::string::npos);
    if (drvtest::installed(QUBRIX_QPDF)) {
        EXPECT_EQ(drvtest::run({QUBRIX_QPDF, "--check", path.string()}, folder / "qpdf.log"), 0)
            << read(folder / "qpdf.log");
    }
}

// The first page's content stream of a PDF file, inflated.
std::string first_page_contents(const std::string& pdf)
{
    const std::size_t start = pdf.find("stream\n", pdf.find("/FlateDecode")) + 7;
    const std::size_t end = pdf.find("\nendstream", start);
    if (start < 7 || end == std::string::npos)
        return {};
    z_stream zlib{};
    inflateInit(&zlib);
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + start));
    zlib.avail_in = static_cast<uInt>(end - start);
    std::string contents;
    char piece[4096];
    int result = Z_OK;
    while (result == Z_OK) {
        zlib.next_out = reinterpret_cast<Bytef*>(piece);
        zlib.avail_out = sizeof piece;
        result = inflate(&zlib, Z_NO_FLUSH);
        contents.append(piece, sizeof piece - zlib.avail_out);
    }
    inflateEnd(&zlib);
    return result == Z_STREAM_END ? contents : std::string();
}

using Polyline = std::vector<std::pair<double, double>>;

// The subpaths of a content stream in dots of the page, read through the
// translations each path is moved by (the page's own scale, the first cm,
// taken as a tenth of a dot a unit); every q must have its Q.
std::vector<Polyline> pdf_polylines(const std::string& contents)
{
    std::vector<Polyline> lines;
    std::vector<std::pair<double, double>> saved;
    std::pair<double, double> origin{0.0, 0.0};
    std::vector<double> operands;
    bool page_scale = true;
    std::istringstream words(contents);
    for (std::string word; words >> word;) {
        if (word.find_first_not_of("-0123456789.") == std::string::npos) {
            operands.push_back(std::stod(word));
            continue;
        }
        if (word == "q") {
            saved.push_back(origin);
        } else if (word == "Q") {
            EXPECT_FALSE(saved.empty()) << "a Q without its q";
            if (!saved.empty()) {
                origin = saved.back();
                saved.pop_back();
            }
        } else if (word == "cm" && operands.size() == 6) {
            if (page_scale)
                EXPECT_DOUBLE_EQ(operands[0], 0.024) << "the page's unit is a tenth of a dot";
            else
                origin = {origin.first + operands[4], origin.second + operands[5]};
            page_scale = false;
        } else if ((word == "m" || word == "l") && operands.size() == 2) {
            if (word == "m")
                lines.emplace_back();
            lines.back().emplace_back((origin.first + operands[0]) / 10.0, (origin.second + operands[1]) / 10.0);
        }
        operands.clear();
    }
    EXPECT_TRUE(saved.empty()) << "a q without its Q";
    return lines;
}

// The subpaths of the path elements of an SVG file: "Mx yLx y x y".
std::vector<Polyline> svg_polylines(const std::string& svg)
{
    std::vector<Polyline> lines;
    for (std::size_t at = svg.find("<path d=\""); at != std::string::npos; at = svg.find("<path d=\"", at + 1)) {
        const std::size_t start = at + 9;
        std::string data = svg.substr(start, svg.find('"', start) - start);
        std::replace(data.begin(), data.end(), 'L', ' ');
        std::replace(data.begin(), data.end(), 'Z', ' ');
        std::istringstream words(data);
        for (std::string word; words >> word;) {
            if (word[0] == 'M') {
                lines.emplace_back();
                word.erase(0, 1);
            }
            double y = 0.0;
            words >> y;
            lines.back().emplace_back(std::stod(word), y);
        }
    }
    return lines;
}

// A polyline that turns back on itself, a line type that makes its dots
// stand alone, a marker and a filled square: each PDF path is written from
// its first point, and read back through its translation it lies where the
// SVG file puts the same lines, point for point.
TEST_F(VectorTest, PdfPathsLieWhereTheSvgPathsLie)
{
    const auto body = [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        move(pc, 0.5f, 0.5f);
        draw(pc, 0.9f, 0.45f);
        draw(pc, 0.1f, 0.05f);
        draw(pc, 0.3f, 0.95f);
        move(pc, 0.7f, 0.2f);
        draw(pc, 0.123f, 0.456f);
        pc.sub(8, 1, 2);  // dots
        move(pc, 0.2f, 0.2f);
        draw(pc, 0.25f, 0.3f);
        draw(pc, 0.35f, 0.3f);
        pc.sub(8, 1, 1);
        move(pc, 0.6f, 0.6f);
        pc.sub(8, 0, 5);  // a square marker
        pc.sub(8, 11, 1);  // a filled square
        move(pc, 0.8f, 0.1f);
        draw(pc, 0.9f, 0.1f);
        draw(pc, 0.9f, 0.2f);
        draw(pc, 0.8f, 0.2f);
        pc.sub(8, 11, 0);
        end_segment(pc);
    };
    const std::string svg = write(95, body, "L.SVG");
    const std::string pdf = write(94, body, "L.PDF");
    const std::string contents = first_page_contents(pdf);
    ASSERT_FALSE(contents.empty()) << "the page's contents do not inflate";
    // After the page's own cm on the first line, every cm starts a path.
    const std::size_t first_line = contents.find('\n');
    for (std::size_t at = contents.find(" cm\n", first_line); at != std::string::npos; at = contents.find(" cm\n", at + 1))
        EXPECT_EQ(contents.compare(at + 4, 6, "0 0 m "), 0) << "a path not from its first point:\n" << contents;
    const std::vector<Polyline> expected = svg_polylines(svg);
    const std::vector<Polyline> lines = pdf_polylines(contents);
    ASSERT_GE(expected.size(), 6u) << svg;
    ASSERT_EQ(lines.size(), expected.size()) << contents << svg;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        ASSERT_EQ(lines[k].size(), expected[k].size()) << "subpath " << k;
        for (std::size_t i = 0; i < lines[k].size(); ++i) {
            EXPECT_NEAR(lines[k][i].first, expected[k][i].first, 1e-9) << "subpath " << k << " point " << i;
            EXPECT_NEAR(lines[k][i].second, expected[k][i].second, 1e-9) << "subpath " << k << " point " << i;
        }
    }
}

TEST_F(VectorTest, SvgIsAStandaloneDocumentWithEscapedTextAndCssColours)
{
    const std::string svg = write(95, two_pages, "S.SVG");
    ASSERT_EQ(open_status, 0);
    EXPECT_NE(svg.find("width=\"210mm\" height=\"297mm\" viewBox=\"0 0 595.28 841.89\""), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"#ff0000\""), std::string::npos) << svg;
    EXPECT_NE(svg.find(">(a)\\&lt;&amp;&gt;</text>"), std::string::npos) << svg;
    EXPECT_TRUE(svg.ends_with("</g>\n</svg>\n"));
    if (drvtest::installed(QUBRIX_XMLLINT)) {
        EXPECT_EQ(drvtest::run({QUBRIX_XMLLINT, "--noout", path.string()}, folder / "xmllint.log"), 0)
            << read(folder / "xmllint.log");
    }
}

// Moves and draws handed over a run at a time give the bytes they give one
// instruction each, in both formats: paths cut into pieces, joined by
// moves, with line types between the runs.
TEST_F(VectorTest, RunsOfPointsWriteWhatTheirInstructionsWrite)
{
    std::mt19937 random(95);
    std::uniform_real_distribution<float> coordinate(-0.2f, 1.2f);
    std::vector<kiro::RunPoint> points;
    for (int k = 0; k < 2000; ++k)
        points.push_back({coordinate(random), coordinate(random), 0.0f, random() % 9 == 0 ? 1 : 3});
    for (const int code : {94, 95}) {
        SCOPED_TRACE(testing::Message() << "device " << code);
        const auto written = [&](bool runs) {
            std::mt19937 lengths(96);
            return write(
                code,
                [&](kirotest::PictureCode& pc) {
                    begin_segment(pc);
                    for (std::size_t first = 0, n = 1; first < points.size(); first += n, n = 1 + lengths() % 150) {
                        const auto run =
                            std::span<const kiro::RunPoint>(points).subspan(first, std::min(n, points.size() - first));
                        if (runs) {
                            int status = -1;
                            EXPECT_EQ((code == 94 ? kirovec::DRV094_RUN : kirovec::DRV095_RUN)(run, status), run.size());
                            EXPECT_EQ(status, 0);
                        } else {
                            for (const kiro::RunPoint& p : run)
                                EXPECT_EQ(pc.reals(5, p.sub_code, {p.x, p.y, p.z}), 0);
                        }
                        pc.sub(8, 1, 1 + lengths() % 3);  // a line type ends the path under way
                    }
                    end_segment(pc);
                },
                runs ? "runs" : "instructions");
        };
        const std::string by_runs = written(true);
        const std::string by_instructions = written(false);
        EXPECT_GT(by_instructions.size(), 10000u);
        EXPECT_TRUE(by_runs == by_instructions);
    }
}

// A PDF page whose contents grow past what a page holds whole goes on as a
// zlib stream a piece at a time: its contents inflate to those of the page
// compressed whole, and the file is as sound.
TEST_F(VectorTest, PdfPagePastTheHeldLimitInflatesToTheSameContents)
{
    const auto body = [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        for (int k = 0; k < 400; ++k) {
            move(pc, 0.001f * static_cast<float>(k), 0.1f);
            draw(pc, 0.9f, 0.002f * static_cast<float>(k));
        }
        move(pc, 0.2f, 0.5f);
        pc.reals(5, 5, {0.8f, 0.5f, 0.0f});
        pc.reals(5, 9, {0.2f, 0.6f, 0.0f});
        pc.text(1, "(held)");
        end_segment(pc);
    };
    const std::string whole = first_page_contents(write(94, body, "W.PDF"));
    kirovec::set_held_page_limit_for_tests(100);
    const std::string pdf = write(94, body, "S.PDF");
    const std::string streamed = first_page_contents(pdf);
    kirovec::reset_for_tests();
    ASSERT_GT(whole.size(), 4000u);
    EXPECT_TRUE(streamed == whole);
    if (drvtest::installed(QUBRIX_QPDF)) {
        EXPECT_EQ(drvtest::run({QUBRIX_QPDF, "--check", path.string()}, folder / "qpdf.log"), 0)
            << read(folder / "qpdf.log");
    }
}

// A coordinate's text made in place is the one number_text makes: signs
// about 0, tenths that round away, whole numbers, and values past the fast
// path's range.
TEST(VectorNumbersTest, TenthsInPlaceAreNumberText)
{
    const double values[] = {0.0,    -0.0,   0.04,   -0.04,  0.05,     -0.05,   0.95,  -0.95, 1.0,
                             -1.0,   12.3,   -12.3,  99.96,  1234.5,   -9999.9, 1e5,   12345.67,
                             999999999.9, -999999999.9, 1e9, -1e9, 3.5e12, std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (const double value : values) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        char text[kirovec::detail::kTenthsRoom + 1];
        const char* end = kirovec::detail::put_tenths(text, value);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), kirovec::detail::number_text(value, 1));
    }
}

// Justified device text stands where PostScript sets it: moved back along
// its baseline by the factor times the width its glyphs take (Courier's are
// 0.6 of the font's size each) and the extra spacing between them, from the
// anchor PostScript writes before GtxJ and GaxJ.
TEST_F(VectorTest, JustifiedTextEndsAtPostScriptsAnchor)
{
    struct Case {
        float justification;
        float width_factor;  // 0.7: no extra spacing
    };
    const Case cases[] = {{1.0f, 0.7f}, {0.5f, 0.7f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "justification " << c.justification << ", width " << c.width_factor);
        const std::string characters = "Wide HgQ";
        const auto body = [&](kirotest::PictureCode& pc) {
            begin_segment(pc);
            pc.sub(8, 13, 0);  // Courier
            pc.reals(4, 4, {c.justification});
            pc.reals(4, 7, {c.width_factor, 0.5f});
            move(pc, 0.2f, 0.5f);
            pc.reals(5, 5, {0.8f, 0.5f, 0.0f});
            pc.reals(5, 9, {0.2f, 0.6f, 0.0f});
            pc.text(1, characters);
            end_segment(pc);
        };
        kirovec::reset_for_tests();
        const std::string svg = write(95, body, "J.SVG");
        const std::string ps = write_plot(kirops::DRV090, 90, 0, {0, 1, 1}, body, "J.PS");

        // PostScript: ... factor x y GtxJ (or GaxJ); the anchor is x.
        const std::size_t op = std::min(ps.find(" GtxJ"), ps.find(" GaxJ"));
        ASSERT_NE(op, std::string::npos) << ps;
        std::vector<double> numbers;
        std::istringstream words(ps.substr(ps.rfind(')', op) + 1, op - ps.rfind(')', op) - 1));
        for (double v = 0; words >> v;)
            numbers.push_back(v);
        ASSERT_GE(numbers.size(), 3u);
        const double anchor = numbers[numbers.size() - 2];

        // SVG: matrix(a b c d e f), a horizontal baseline from e; the
        // letter spacing is in hundredths of the font's size.
        const std::string opening = "<text transform=\"matrix(";
        const std::size_t matrix = svg.find(opening);
        ASSERT_NE(matrix, std::string::npos) << svg;
        std::istringstream m(svg.substr(matrix + opening.size()));
        double a = 0, b = 0, cc = 0, d = 0, e = 0;
        m >> a >> b >> cc >> d >> e;
        double spacing = 0.0;
        if (const std::size_t at = svg.find("letter-spacing=\"", matrix); at != std::string::npos)
            spacing = std::stod(svg.substr(at + 16)) / 100.0;
        const double n = static_cast<double>(characters.size());
        const double shown = a * (0.6 * n + (n - 1.0) * spacing);
        EXPECT_NEAR(e + c.justification * shown, anchor, 0.2) << svg << ps;
    }
}

// A grey map (PGM, P5) as a renderer wrote it.
struct GreyMap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

std::optional<GreyMap> read_grey_map(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    in >> magic;
    std::vector<int> header;
    while (in && header.size() < 3) {
        in >> std::ws;
        if (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            continue;
        }
        int value = 0;
        in >> value;
        header.push_back(value);
    }
    if (magic != "P5" || header.size() != 3 || header[2] != 255)
        return std::nullopt;
    in.get();
    GreyMap map{header[0], header[1], {}};
    map.pixels.resize(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height));
    in.read(reinterpret_cast<char*>(map.pixels.data()), static_cast<std::streamsize>(map.pixels.size()));
    if (!in)
        return std::nullopt;
    return map;
}

class RenderedTest : public VectorTest {
protected:
    void SetUp() override
    {
        VectorTest::SetUp();
        if (!drvtest::installed(QUBRIX_PDFTOPPM) || !drvtest::installed(QUBRIX_RSVG) || !drvtest::installed(QUBRIX_CONVERT))
            GTEST_SKIP() << "pdftoppm, rsvg-convert or convert is not installed (tools/install-deps.sh)";
    }

    // The body's page as PDF and as SVG, each rendered in grey at the
    // resolution by the reader of its format (poppler, librsvg), smoothing
    // edges as they do on a screen.
    std::vector<GreyMap> render(const drvtest::Body& body, int dpi)
    {
        write(94, body, "R.PDF");
        write(95, body, "R.SVG");
        const std::string r = std::to_string(dpi);
        EXPECT_EQ(drvtest::run({QUBRIX_PDFTOPPM, "-r", r, "-gray", (folder / "R.PDF").string(), (folder / "pdf").string()},
                               folder / "pdftoppm.log"),
                  0);
        EXPECT_EQ(drvtest::run({QUBRIX_RSVG, "-d", r, "-p", r, "-b", "white", (folder / "R.SVG").string(), "-o",
                                (folder / "svg.png").string()},
                               folder / "rsvg.log"),
                  0);
        EXPECT_EQ(drvtest::run({QUBRIX_CONVERT, (folder / "svg.png").string(), "-flatten", "-colorspace", "gray", "-depth",
                                "8", (folder / "svg.pgm").string()},
                               folder / "convert.log"),
                  0);
        std::vector<GreyMap> maps;
        for (const char* name : {"pdf-1.pgm", "svg.pgm"}) {
            std::optional<GreyMap> map = read_grey_map(folder / name);
            EXPECT_TRUE(map.has_value()) << name;
            if (map)
                maps.push_back(std::move(*map));
        }
        return maps;
    }
};

// A square filled as two triangles that share its diagonal, as an element
// of four corners is filled: one path, filled nonzero, and no pixel inside
// the square lighter than the rest, in either reader. A polygon that
// crosses itself keeps its even-odd fill, on its own.
TEST_F(RenderedTest, FillsThatMeetShowNoSeam)
{
    const auto triangle = [](kirotest::PictureCode& pc, std::array<float, 6> p) {
        pc.sub(8, 11, 1);
        move(pc, p[0], p[1]);
        draw(pc, p[2], p[3]);
        draw(pc, p[4], p[5]);
        pc.sub(8, 11, 0);
    };
    const auto square = [&](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.ints(11, 0, {2});
        triangle(pc, {0.2f, 0.2f, 0.6f, 0.23f, 0.57f, 0.6f});
        triangle(pc, {0.2f, 0.2f, 0.57f, 0.6f, 0.22f, 0.58f});  // the other way round
        end_segment(pc);
    };
    const std::string contents = first_page_contents(write(94, square, "S.PDF"));
    EXPECT_EQ(contents.find("f*"), std::string::npos) << contents;
    std::size_t fills = 0;
    for (std::size_t at = contents.find("\nf Q"); at != std::string::npos; at = contents.find("\nf Q", at + 1))
        ++fills;
    EXPECT_EQ(fills, 1u) << contents;
    const std::string svg = write(95, square, "S.SVG");
    EXPECT_EQ(svg.find("evenodd"), std::string::npos) << svg;

    for (const GreyMap& map : render(square, 100)) {
        // The square's inside: three pixels in from the box of its ink.
        int x0 = map.width, x1 = -1, y0 = map.height, y1 = -1;
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x)
                if (map.at(x, y) < 250) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        ASSERT_GT(x1 - x0, 20) << "no square drawn";
        const int inside = map.at((x0 + x1) / 2, (y0 + y1) / 2);
        int lighter = 0;
        // The diagonal runs from corner to corner; the sides lean a little,
        // so only the middle part of the box is surely inside.
        for (int y = y0 + (y1 - y0) / 5; y <= y1 - (y1 - y0) / 5; ++y)
            for (int x = x0 + (x1 - x0) / 5; x <= x1 - (x1 - x0) / 5; ++x)
                if (map.at(x, y) > inside + 2)
                    ++lighter;
        EXPECT_EQ(lighter, 0) << "a seam of " << lighter << " lighter pixels inside the square";
    }

    const auto crossed = [&](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.sub(8, 11, 1);
        move(pc, 0.2f, 0.2f);
        draw(pc, 0.6f, 0.6f);
        draw(pc, 0.6f, 0.2f);
        draw(pc, 0.2f, 0.6f);
        pc.sub(8, 11, 0);
        end_segment(pc);
    };
    EXPECT_NE(first_page_contents(write(94, crossed, "X.PDF")).find("f* Q"), std::string::npos);
    EXPECT_NE(write(95, crossed, "X.SVG").find("fill-rule=\"evenodd\""), std::string::npos);
}

// The dots of a stroked "." or ":" (lines of no length among the other
// strokes of the lettering) show at 72 dpi in both readers about as dark as
// the lines beside them, where a butt-ended square of the line's width
// would be a tenth of a pixel's ink.
TEST_F(RenderedTest, DotsOfTheLetteringShowAtScreenResolution)
{
    const auto dots = [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        for (int k = 0; k < 6; ++k) {
            const float x = 0.3f + 0.05f * static_cast<float>(k);
            move(pc, x, 0.5f);
            draw(pc, x, 0.5f);
        }
        end_segment(pc);
    };
    const std::string contents = first_page_contents(write(94, dots, "D.PDF"));
    EXPECT_NE(contents.find("1 J"), std::string::npos) << "no round ends:\n" << contents;
    for (const GreyMap& map : render(dots, 72)) {
        // Marks: groups of touching pixels with at least a sixth of full ink.
        std::vector<bool> seen(map.pixels.size(), false);
        int marks = 0;
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) {
                if (map.at(x, y) >= 215 || seen[static_cast<std::size_t>(y * map.width + x)])
                    continue;
                ++marks;
                std::vector<std::pair<int, int>> todo{{x, y}};
                while (!todo.empty()) {
                    const auto [u, v] = todo.back();
                    todo.pop_back();
                    if (u < 0 || v < 0 || u >= map.width || v >= map.height || map.at(u, v) >= 215 ||
                        seen[static_cast<std::size_t>(v * map.width + u)])
                        continue;
                    seen[static_cast<std::size_t>(v * map.width + u)] = true;
                    for (const auto& [du, dv] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                        todo.emplace_back(u + du, v + dv);
                }
            }
        EXPECT_EQ(marks, 6) << "dots seen at 72 dpi";
    }
}

}  // namespace
