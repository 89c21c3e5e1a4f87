#pragma once
// Writes PostScript files through the driver entry with the picture-code
// builder, and renders them with Ghostscript when it is installed.

#include "graphics/drivers/postscript/drv090.h"

#include "graphics/kernel/kiro.h"
#include "tests/graphics/drivers/support/plot_file.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pstest {

using drvtest::begin_segment;
using drvtest::draw;
using drvtest::end_segment;
using drvtest::move;

// Integer device options 2..10 (option 1, the descriptor, is the file's).
struct Options {
    int no_showpage = 0;  // option 2
    int colour = 0;       // option 3
    int paper = 1;        // option 4: A4 portrait
    int pixels = 0;       // option 5
    int width_mm = 0, height_mm = 0, margin_x = 0, margin_y = 0;
};

// One rendered page as 8-bit RGB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    bool ink_at(int x, int y) const  // anything darker than white near (x, y), from the top left
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const std::size_t at = (static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(px)) *
                                       3;
                if (rgb[at] < 200 || rgb[at + 1] < 200 || rgb[at + 2] < 200)
                    return true;
            }
        return false;
    }
    // The share of black pixels in a rectangle (pixels, from the top left).
    double ink_share(int x0, int y0, int x1, int y1) const
    {
        int dark = 0, all = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++all)
                if (const auto c = at(x, y); c[0] < 40 && c[1] < 40 && c[2] < 40)
                    ++dark;
        return all == 0 ? 0.0 : static_cast<double>(dark) / all;
    }
    std::array<int, 3> at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

class PostScriptTest : public drvtest::PlotFileTest {
protected:
    PostScriptTest() : PlotFileTest("kirops") {}

    void SetUp() override
    {
        drvtest::fix_local_time();
        PlotFileTest::SetUp();
    }

    // Opens the driver on a new file, runs the body, ends the document and
    // returns the file's text.
    std::string write(const Options& o, const drvtest::Body& body, const std::string& name = "plot.ps")
    {
        const std::string file = write_plot(
            kirops::DRV090, 90, 0,
            {o.no_showpage, o.colour, o.paper, o.pixels, o.width_mm, o.height_mm, o.margin_x, o.margin_y}, body, name);
        EXPECT_EQ(open_status, 0);
        return file;
    }

    // The page bodies: what lies between "%%EndProlog" and "%%Trailer".
    static std::string body_of(const std::string& file)
    {
        const std::size_t start = file.find("%%EndProlog\n");
        const std::size_t end = file.find("%%Trailer");
        if (start == std::string::npos || end == std::string::npos)
            return "";
        return file.substr(start + 12, end - start - 12);
    }

    // Runs a program with an argument vector; its exit code, and what it
    // wrote on standard output and error in `errors`.
    static int run(const std::vector<std::string>& args, std::string& errors)
    {
        const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                          ("kirops_gs_" + std::to_string(::getpid()) + ".log");
        const int code = drvtest::run(args, log);
        errors = read(log);
        std::filesystem::remove(log);
        return code;
    }

    static bool have_ghostscript() { return drvtest::installed(QUBRIX_GHOSTSCRIPT); }

    // Renders page 1 at 72 dots per inch (one pixel per point); fails the
    // test when Ghostscript reports an error.
    Image render(const std::filesystem::path& file)
    {
        Image image;
        const std::filesystem::path out = folder / "page.ppm";
        std::string errors;
        const int code = run({QUBRIX_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dFirstPage=1",
                              "-dLastPage=1", "-r72", "-sPAPERSIZE=a4", "-dFIXEDMEDIA", "-sDEVICE=ppmraw",
                              "-sOutputFile=" + out.string(), file.string()},
                             errors);
        EXPECT_EQ(code, 0) << errors;
        EXPECT_EQ(errors.find("Error"), std::string::npos) << errors;
        std::ifstream in(out, std::ios::binary);
        std::string magic;
        in >> magic;
        const auto number = [&in]() {  // the header may hold comment lines
            in >> std::ws;
            while (in.peek() == '#') {
                std::string comment;
                std::getline(in, comment);
                in >> std::ws;
            }
            int value = 0;
            in >> value;
            return value;
        };
        image.width = number();
        image.height = number();
        number();  // the largest sample value, 255
        in.get();
        image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
        in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
        return image;
    }

private:
    support::ResetGuard<support::reset_driver_postscript> resets_;
};

}  // namespace pstest
