// The pen-plotter driver: plot files by model, positioning, pens, labels with
// national characters, the read-back with a fake plotter, and hp2xx.

#include "graphics/drivers/hpgl/drvhpgl.h"

#include "graphics/kernel/kiro.h"
#include "tests/graphics/drivers/support/plot_file.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using drvtest::draw;
using drvtest::move;

const std::string esc = "\x1b";

class PlotterTest : public drvtest::PlotFileTest {
protected:
    PlotterTest() : PlotFileTest("kirohpgl") {}

    // Opens the device on a new file with options 2.., runs the body and ends
    // the plot; the file's bytes. `open_status` is what the status control said.
    std::string write(int code, std::vector<std::int32_t> options, const drvtest::Body& body)
    {
        return write_plot(entry(code), code, 0, std::move(options), body, "plot.hp70");
    }

    // Picks the entry for a model's code; a code without a case of its own gets DRV080.
    static kiro::DriverEntry entry(int code)
    {
        switch (code) {
        // clang-format off
        case 4: return kirohpgl::DRV004;
        case 9: return kirohpgl::DRV009;
        case 18: return kirohpgl::DRV018;
        case 83: return kirohpgl::DRV083;
        default: return kirohpgl::DRV080;
            // clang-format on
        }
    }

private:
    support::ResetGuard<support::reset_driver_hpgl> resets_;
};

TEST_F(PlotterTest, A7550PlotFileHasTheHandshakeAndRelativeSteps)
{
    // With 1 as the second option the driver asks the plotter nothing, hence no OH; in the file.
    // Steps are differences of positions already turned into whole plotter units: 0.25 gives 2717
    // and 0.5 gives 5435, so the step is 2718. Rounding therefore does not add up along a line.
    const std::string file = write(80, {0, 1}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        move(pc, 0.25f, 0.25f);
        draw(pc, 0.5f, 0.25f);
        draw(pc, 0.5f, 0.5f);
        pc.value(10, 0);
    });
    EXPECT_EQ(open_status, 0);
    EXPECT_EQ(file, esc + ".(" + esc + ".I30;;17:" + esc + ".N;19:" + esc + ".M;0;10:DFAP7CA5DT\x07VS;CV0;" +
                        "SP1PA2717,2717LTPDPR2718,0,0,2718PU;SPPG;" + esc + ".)");
    EXPECT_EQ(file.find("OH;"), std::string::npos);
}

TEST_F(PlotterTest, PensLineTypesAndPages)
{
    const std::string file = write(80, {0, 1}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        pc.ints(11, 0, {9});  // beyond 8 pens: pen 1
        move(pc, 0.25f, 0.25f);
        draw(pc, 0.5f, 0.25f);
        pc.ints(11, 0, {3});
        pc.sub(8, 1, 5);
        draw(pc, 0.5f, 0.5f);
        pc.sub(8, 4, 0);  // a new page before the next drawing; pen 3 stays
        pc.sub(8, 1, 2);  // dots: pen up and down at every point
        draw(pc, 0.75f, 0.5f);
        draw(pc, 0.75f, 0.75f);
        pc.value(10, 0);
    });
    // Cuts off the handshake and set-up, which end with CV0;. After the new page the position is
    // given afresh as PA8152,5435. A dot is a pen-down with a step of 0,0, and the way to the next
    // one, 8152 - 5435 = 2717, is made with the pen up.
    const std::string body = file.substr(file.find("CV0;") + 4);
    EXPECT_EQ(body, "SP1PA2717,2717LTPDPR2718,0PUSP3LT5,2.198PDPR0,2718PUPG1;LTPA8152,5435PDPR0,0PUPR0,2717PDPR0,0"
                    "PU;SPPG;" +
                        esc + ".)");
}

TEST_F(PlotterTest, The7440GetsNoPlotterOnOrOff)
{
    const std::string file = write(83, {0, 1}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        move(pc, 0.25f, 0.25f);
        draw(pc, 0.5f, 0.25f);
        pc.value(10, 0);
    });
    // The file starts straight with the handshake, where the 7550 has ESC .( in front of it.
    EXPECT_EQ(file.rfind(esc + ".I30;;17:", 0), 0u) << file;
    EXPECT_EQ(file.find(esc + ".("), std::string::npos);
    EXPECT_EQ(file.find(esc + ".)"), std::string::npos);
    EXPECT_NE(file.find("DFDT\x07VS;"), std::string::npos);
}

TEST_F(PlotterTest, LabelsCarryTheirSetAndNoControlCharacters)
{
    struct Case {
        int code;
        int national;
        // The literals with \x07 are written in two pieces because the hexadecimal escape would
        // take the B as a further digit.
        std::string text;
        // In set 3 the 7470 writes [ as A{, ] as A| and _ as a blank and _, so four characters
        // become seven. The 0x07 inside the first text comes out as a blank.
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {80, 2, "A\x07" "B", "CS32"},   // the set of the open
        {80, 2, "A\x07" "B", "LBA B\x07"},
        {9, 3, "[x]_", "CS3"},          // the 7470 writes base and accent
        {9, 3, "[x]_", "LBA{xA| _\x07"},
        {9, 8, "#{", "LB  \x07"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        kirohpgl::reset_for_tests();
        const std::string file = write(c.code, {0, 1}, [&](kirotest::PictureCode& pc) {
            pc.value(10, 1);
            if (c.national != 2)
                pc.sub(8, 12, static_cast<std::uint32_t>(c.national));
            move(pc, 0.1f, 0.1f);
            pc.reals(5, 5, {0.5f, 0.1f, 0.0f});
            pc.reals(5, 9, {0.1f, 0.2f, 0.0f});
            pc.text(1, c.text);
            pc.value(10, 0);
        });
        EXPECT_NE(file.find(c.expected), std::string::npos) << file;
        // DT makes 0x07 the character that ends a label, so one left in the text would cut the
        // label short and the rest would be read as instructions.
        EXPECT_EQ(std::count(file.begin(), file.end(), '\x07'), 2) << "DT and the one label end";
    }
}

TEST_F(PlotterTest, ReadBackAsksThePlotterAndGivesUpWhenItIsSilent)
{
    struct Case {
        const char* what;
        std::vector<std::string> replies;  // then end of input, or "0" for ever
        bool answers_for_ever;
        int status;
    };
    const Case cases[] = {
        {"a plotter that answers", {"1024", "1024", "8", "0,0,15000,10000"}, false, 0},
        {"a dead line", {}, false, 233},
        {"a plotter that never gets ready", {"1024", "1024"}, true, 233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kirohpgl::reset_for_tests();
        std::deque<std::string> replies(c.replies.begin(), c.replies.end());
        // Pauses are counted and not waited out, so the plotter that never gets ready costs no
        // time. The bound below shows that the driver stops polling.
        int pauses = 0;
        // Takes the place of reading a line from the plotter: true with a line, false for end of
        // input. The scripted replies go first, then either nothing or 0 without end.
        kirohpgl::set_link_for_tests({[&](int, std::string& line) {
                                          if (!replies.empty()) {
                                              line = replies.front();
                                              replies.pop_front();
                                              return true;
                                          }
                                          line = "0";
                                          return c.answers_for_ever;
                                      },
                                      [&](int) { ++pauses; }});
        const std::string file = write(80, {0, 0}, [](kirotest::PictureCode& pc) {
            // Asked while the plot is open; the answer stays in the shared block until it is
            // checked below. 15000 by 10000 units give 1.5 as the first real.
            pc.control(4, 'A', {24, 1, 6, 81});
        });
        EXPECT_EQ(open_status, c.status);
        EXPECT_LE(pauses, kirohpgl::kMaxPolls + 3);
        if (c.status == 0) {
            EXPECT_NE(file.find("OH;"), std::string::npos);
            EXPECT_FLOAT_EQ(kiro::DRVBLK().real_word(kiro::kFirstReal), 1.5f);
        }
    }
}

TEST_F(PlotterTest, ADigitisedPointIsReadAfterTheButton)
{
    // The first four replies serve the open. Then 4 answers OS; and the last line answers OD; with
    // the point.
    std::deque<std::string> replies = {"1024", "1024", "8", "0,0,15000,10000", "4", "1100,-2200,1"};
    kirohpgl::set_link_for_tests({[&](int, std::string& line) {
                                      if (replies.empty())
                                          return false;
                                      line = replies.front();
                                      replies.pop_front();
                                      return true;
                                  },
                                  [](int) {}});
    int fired = -1;
    const std::string file = write(80, {0, 0}, [&](kirotest::PictureCode& pc) {
        kiro::DriverBlock& block = kiro::DRVBLK();
        // The F call answers with the place in this list of the entry that fired, 2, and not with
        // its number 513.
        block.set_int(1, 7);
        block.set_int(2, 513);
        pc.control(5, 'F', {0, 2});
        fired = block.param(3);
        // The point comes back divided by 10000, the shorter side of the area: 1100 gives 0.11 and
        // -2200 gives -0.22.
        pc.control(5, 'H', {513, 1, 1, 2, 81});
        EXPECT_EQ(block.int_word(1), 1);
        EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal), 0.11f);
        EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal + 1), -0.22f);
    });
    EXPECT_EQ(open_status, 0);
    EXPECT_EQ(fired, 2);
    EXPECT_NE(file.find("DP;OS;OD;"), std::string::npos) << file;
}

TEST_F(PlotterTest, LetteredMarkersStartSmall)
{
    const std::string file = write(80, {0, 1}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        move(pc, 0.5f, 0.5f);
        // The marker is drawn as a label of one letter, D, in the alternate character set. SI sets
        // its size to .3 by .4 and DI its direction before the label is written.
        pc.sub(8, 0, 3);
        pc.value(10, 0);
    });
    EXPECT_NE(file.find("SASI.3,.4DI20.0,.0LBD\x07"), std::string::npos) << file;
}

TEST_F(PlotterTest, Hp2xxReadsA7550PlotFile)
{
    // hp2xx is a separate program, so a machine without it skips the test and does not fail it.
    if (!drvtest::installed(QUBRIX_HP2XX))
        GTEST_SKIP() << "hp2xx is not installed";
    write(80, {0, 1}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        move(pc, 0.1f, 0.1f);
        draw(pc, 0.9f, 0.1f);
        draw(pc, 0.9f, 0.9f);
        pc.sub(8, 1, 4);
        draw(pc, 0.1f, 0.9f);
        pc.sub(8, 0, 3);
        move(pc, 0.2f, 0.5f);
        pc.reals(5, 5, {0.6f, 0.5f, 0.0f});
        pc.reals(5, 9, {0.2f, 0.6f, 0.0f});
        pc.text(1, "PLOT");
        pc.value(10, 0);
    });
    const std::filesystem::path out = folder / "out.svg";
    // An exit status of 0 alone would not show that anything was drawn, so the SVG is searched for
    // a path as well.
    EXPECT_EQ(drvtest::run({QUBRIX_HP2XX, "-q", "-m", "svg", "-f", out.string(), path.string()}, folder / "hp2xx.log"),
              0);
    const std::string svg = read(out);
    EXPECT_NE(svg.find("<path"), std::string::npos) << svg;
}

}  // namespace
