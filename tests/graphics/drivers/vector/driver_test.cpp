// The PDF and SVG drivers' files: the PDF's cross-reference table and pages,
// its paths where the SVG file has them, device texts escaped in both
// formats and set where PostScript sets them, colours, and an SVG file read
// back.

#include "graphics/drivers/vector/drvvec.h"

#include "graphics/drivers/postscript/drv090.h"
#include "tests/graphics/drivers/support/plot_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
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

}  // namespace
