// The PDF and SVG drivers' files: the PDF's cross-reference table and pages,
// device texts escaped in both formats, colours, and an SVG file read back.

#include "graphics/drivers/vector/drvvec.h"

#include "tests/graphics/drivers/support/plot_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

}  // namespace
