#pragma once
// Writes HP-GL/2 files through the driver entry with the picture-code
// builder, and reads them back with hp2xx when it is installed.

#include "graphics/drivers/hpgl2/drv093.h"

#include "graphics/kernel/kiro.h"
#include "tests/graphics/drivers/support/plot_file.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace hp2test {

// Points in window coordinates 0..1 on the default window and viewport; on
// the default paper one unit is 7800 plotter units.
using drvtest::begin_segment;
using drvtest::draw;
using drvtest::end_segment;
using drvtest::move;

// Integer device options 2..8 (option 1, the descriptor, is the file's).
struct Options {
    int source = 0;
    int no_pcl = 1;  // option 3: 0 writes the PCL wrapper
    int paper = 0;   // option 4: 0 the smallest paper, 11200 x 7800 units
    int mode = 0;    // option 5: colour mode
    int width_mm = 0, height_mm = 0;
    int portrait = 0;
};

class Hpgl2Test : public drvtest::PlotFileTest {
public:
    // What follows the preamble "...;DT<7>" (and the palette).
    static std::string drawing_of(const std::string& file)
    {
        const std::size_t at = file.find("DT\x07");
        if (at == std::string::npos)
            return "";
        std::size_t from = at + 3;
        while (file.compare(from, 2, "PC") == 0)  // the default palette
            from = file.find_first_not_of("0123456789,", from + 2);
        return file.substr(from);
    }

protected:
    Hpgl2Test() : PlotFileTest("kirohp2") {}

    void SetUp() override { PlotFileTest::SetUp(); }

    // Opens the driver on a new file, runs the body, ends the plot with the
    // last page end and returns the file's bytes.
    std::string write(const Options& o, const drvtest::Body& body, const std::string& name = "plot.hpg2")
    {
        const std::string file = write_plot(kirohp2::DRV093, 93, 0,
                                            {o.source, o.no_pcl, o.paper, o.mode, o.width_mm, o.height_mm, o.portrait},
                                            body, name);
        EXPECT_EQ(open_status, 0);
        return file;
    }

    static bool have_hp2xx() { return drvtest::installed(QUBRIX_HP2XX); }

    // Converts the file to SVG with hp2xx; its exit code, the SVG in `svg`
    // and what it logged in `log`.
    int hp2xx(const std::filesystem::path& file, std::string& svg, std::string& log)
    {
        const std::filesystem::path out = folder / "out.svg";
        const std::filesystem::path log_path = folder / "hp2xx.log";
        const int code = drvtest::run({QUBRIX_HP2XX, "-q", "-m", "svg", "-f", out.string(), file.string()}, log_path);
        svg = read(out);
        log = read(log_path);
        return code;
    }

private:
    support::ResetGuard<support::reset_driver_hpgl2> resets_;
};

}  // namespace hp2test
