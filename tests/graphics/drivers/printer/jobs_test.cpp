// The open and its answers, the missing printer, and the print jobs: one per
// used page, none for a page without ink.

#include "tests/graphics/drivers/printer/fixture.h"

#include <cstdio>

namespace {

using prntest::PrinterDriverTest;

TEST_F(PrinterDriverTest, WithoutADefaultPrinterTheOpenFailsWithError23AndSaysWhy)
{
    kiroprn::TestOutput none;
    none.printer = false;
    kiroprn::set_test_output(none);
    EXPECT_EQ(code.open(prntest::kCode), 233);
    EXPECT_EQ(recording->events,
              std::vector<std::string>{"box Warning: There is no default printer: the picture is not printed"});
    // Nothing is drawn and nothing breaks afterwards.
    begin();
    move(0.1f, 0.1f);
    draw(0.9f, 0.9f);
    end();
    release();
    EXPECT_TRUE(calls("polyline").empty());
    EXPECT_TRUE(calls("job").empty());
}

TEST_F(PrinterDriverTest, AJobThatCannotStartFailsTheDrawingOnceAndIsReported)
{
    kiroprn::TestOutput output;
    output.folder = folder / "missing";  // the PDF file cannot be made there
    kiroprn::set_test_output(output);
    kiro::DEVOPT(std::vector<int>(20, 0), 20, {}, 0, {}, 0);
    ASSERT_EQ(code.open(prntest::kCode), 0);
    begin();
    move(0.1f, 0.1f);
    draw(0.9f, 0.9f);
    EXPECT_EQ(code.value(10, 0), 233);  // the end draws the line: the job is refused
    EXPECT_EQ(recording->events, std::vector<std::string>{
                                     "box Warning: The printer did not accept the print job: the page is not printed"});
    // The rest of the page is dropped quietly; the next page tries again.
    move(0.1f, 0.9f);
    draw(0.9f, 0.1f);
    EXPECT_EQ(code.value(10, 0), 0);
    EXPECT_EQ(recording->events.size(), 1u);
    clear();
    draw(0.5f, 0.5f);
    EXPECT_EQ(code.value(10, 0), 233);
    release();
}

TEST_F(PrinterDriverTest, TheOpenAnswersAPageDeviceAndItsDescription)
{
    ASSERT_EQ(open(), 0);
    code.control(16, '@', {0, 0, prntest::kCode * 256 + 2});
    kiro::DriverBlock& block = kiro::DRVBLK();
    EXPECT_EQ(block.param(4), 4);
    EXPECT_EQ(block.param(5), 289);
    EXPECT_EQ(block.param(6), 35);
    code.control(4, 'A', {25, 1, 6, 81});
    const std::vector<int> integers = {0,  0, 10, 0, 0,   0, 0, 4, 1, 1, 1,    0, 33,
                                       16, 1, 3,  0, 255, 2, 2, 0, 0, 1, 4095, 1};
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(block.int_word(i + 1), integers[static_cast<std::size_t>(i)]) << "integer " << i + 1;
    // The printable area as the printer reported it; one millimetre margins.
    const std::vector<std::string> printer = calls("printer ");
    ASSERT_FALSE(printer.empty());
    int hres = 0, vres = 0, hmm = 0, vmm = 0;
    ASSERT_EQ(std::sscanf(printer.back().c_str(), "printer %dx%d %dx%d", &hres, &vres, &hmm, &vmm), 4);
    EXPECT_EQ(hmm, 210);  // A4, no printer margins
    EXPECT_EQ(vmm, 297);
    const double largest_x = hres - 2 * (hres / hmm) - 1;
    const double largest_y = vres - 2 * (vres / vmm) - 1;
    EXPECT_NEAR(block.real_word(81), 1.0, 1e-6);  // portrait: the unit is the width
    EXPECT_NEAR(block.real_word(82), largest_y / largest_x, 1e-5);
    EXPECT_FLOAT_EQ(block.real_word(83), 10000.0f);
    EXPECT_NEAR(block.real_word(84), 0.208, 1e-6);  // 210 mm less the margins, in metres
    EXPECT_NEAR(block.real_word(85), 1.0 / largest_x, 1e-9);
    EXPECT_FLOAT_EQ(block.real_word(86), 0.1f);
}

TEST_F(PrinterDriverTest, ColourOptionSetsTheHighestColourIndex)
{
    struct Case {
        int option;
        int highest;
    };
    for (const Case& c : {Case{0, 255}, Case{1, 1}, Case{7, 7}, Case{-1, 255}}) {
        SCOPED_TRACE(c.option);
        kiroprn::reset_for_tests();
        ASSERT_EQ(open(0, c.option), 0);
        code.control(4, 'A', {25, 1, 0, 81});
        const kiro::DriverBlock& block = kiro::DRVBLK();
        EXPECT_EQ(block.int_word(18), c.highest);
        EXPECT_EQ(block.int_word(17), c.highest == 1 ? 1 : 0);
        code.close();
    }
}

TEST_F(PrinterDriverTest, EveryUsedPageIsAJobOfItsOwnAndAPageWithoutInkIsNone)
{
    ASSERT_EQ(open(), 0);
    clear();  // right after the open: nothing to end
    begin();
    move(0.1f, 0.1f);
    draw(0.9f, 0.1f);
    end();
    clear();
    clear();  // a second clear without drawing starts no page
    begin();
    code.sub(8, 1, 0);  // line type 0: the page is used, but gets no ink
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    end();
    clear();
    code.sub(8, 1, 1);
    begin();
    move(0.1f, 0.9f);
    draw(0.9f, 0.9f);
    end();
    release();
    EXPECT_EQ(calls("job"), (std::vector<std::string>{"job 1", "job 2"}));
    EXPECT_EQ(calls("end job"), (std::vector<std::string>{"end job 1", "end job 2"}));
    ASSERT_EQ(jobs(), (std::vector<std::string>{"job-1.pdf", "job-2.pdf"}));
    if (have_poppler()) {
        EXPECT_EQ(info(1, "Pages"), "1");
        EXPECT_EQ(info(2, "Pages"), "1");
    }
}

TEST_F(PrinterDriverTest, AnOpenAndACloseWithNothingDrawnPrintNothing)
{
    ASSERT_EQ(open(), 0);
    begin();
    end();
    release();
    EXPECT_TRUE(jobs().empty());
    EXPECT_TRUE(recording->events.empty());
}

TEST_F(PrinterDriverTest, TheFinalClearKeepsThePageAndTheBufferedLine)
{
    ASSERT_EQ(open(), 0);
    begin();
    move(0.1f, 0.1f);
    draw(0.9f, 0.1f);  // still in the buffer
    release();
    EXPECT_EQ(calls("polyline").size(), 1u);
    EXPECT_EQ(jobs(), std::vector<std::string>{"job-1.pdf"});
}

}  // namespace
