#pragma once
// Writes metafiles through the driver entry with the picture-code builder
// and reads the clear-text encoding back to its element list.

#include "graphics/drivers/cgm/drv035.h"

#include "graphics/kernel/kiro.h"
#include "platform/units.h"
#include "tests/graphics/drivers/support/plot_file.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cgmtest {

using drvtest::draw;
using drvtest::move;

// Integer device options 2..8 as the picture module sets them.
struct Options {
    int metric = 1;    // option 2
    int encoding = 4;  // option 3
    int cells_x = 0, cells_y = 0;
    int width = 27, height = 19;  // options 6, 7
    int white_background = 1;     // option 8
};

// One element: its name and its parameter lines, leading blanks removed.
struct Element {
    std::string name;
    std::vector<std::string> params;
};

// Reads the clear-text encoding: a name line, parameter lines, " ;".
inline std::vector<Element> decode_clear_text(const std::string& text)
{
    std::vector<Element> elements;
    std::istringstream in(text);
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        if (line == " ;") {
            open = false;
            continue;
        }
        const std::size_t first = line.find_first_not_of(' ');
        const std::string trimmed = first == std::string::npos ? "" : line.substr(first);
        if (!open) {
            elements.push_back({trimmed, {}});
            open = true;
        } else {
            elements.back().params.push_back(trimmed);
        }
    }
    return elements;
}

class CgmTest : public drvtest::PlotFileTest {
protected:
    CgmTest() : PlotFileTest("kirocgm") {}

    void SetUp() override
    {
        drvtest::fix_local_time();
        PlotFileTest::SetUp();
    }

    // Opens the driver on a new file, runs the body, ends the metafile and
    // returns the file's bytes. The clear text goes to a sequential unit,
    // the other encodings to a descriptor.
    std::string write(const Options& o, const drvtest::Body& body, const std::string& name = "plot.cgmt")
    {
        std::vector<std::int32_t> options{o.metric, o.encoding, o.cells_x,         o.cells_y,
                                          o.width,  o.height,   o.white_background};
        const std::string file = o.encoding == 4 ? write_clear_text(options, body, name)
                                                 : write_plot(kirocgm::DRV035, 35, o.encoding, options, body, name);
        EXPECT_EQ(open_status, 0);
        return file;
    }

    static constexpr int kUnit = 17;

    std::string write_clear_text(std::vector<std::int32_t> options, const drvtest::Body& body, const std::string& name)
    {
        path = folder / name;
        platform::OpenRequest request;
        request.path = path.string();
        request.disposition = platform::Disposition::New;
        EXPECT_EQ(platform::open_unit(kUnit, request), platform::kIoOk);
        options.insert(options.begin(), kUnit);
        kirotest::PictureCode pc(kirocgm::DRV035);
        open_status = pc.open(35, 4, options);
        body(pc);
        pc.sub(8, 4, 255);
        pc.close();
        EXPECT_EQ(platform::close_unit(kUnit), platform::kIoOk);
        return read(path);
    }

    // Compares with a file under expected/; QUBRIX_CGM_UPDATE=1 rewrites it.
    static void expect_file(const std::string& text, const std::string& name)
    {
        const std::filesystem::path file = std::filesystem::path(QUBRIX_CGM_EXPECTED) / name;
        if (std::getenv("QUBRIX_CGM_UPDATE") != nullptr) {
            std::ofstream(file, std::ios::binary) << text;
            return;
        }
        EXPECT_EQ(text, read(file));
    }

private:
    support::ResetGuard<support::reset_driver_cgm> resets_;
};

// The names of the elements after BegPicBody of the first picture.
inline std::vector<std::string> body_names(const std::vector<Element>& elements)
{
    std::vector<std::string> names;
    bool in_body = false;
    for (const Element& e : elements) {
        if (e.name == "EndPic")
            break;
        if (in_body)
            names.push_back(e.name);
        in_body = in_body || e.name == "BegPicBody";
    }
    return names;
}

}  // namespace cgmtest
