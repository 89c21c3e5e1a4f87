#pragma once
// Writes metafiles through the driver entry with the picture-code builder
// and reads the clear-text encoding back to its element list.

#include "graphics/drivers/cgm/drv035.h"

#include "graphics/kernel/kiro.h"
#include "tests/graphics/kernel/support/capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace cgmtest {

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

class CgmTest : public testing::Test {
protected:
    void SetUp() override
    {
        kiro::reset_for_tests();
        kirocgm::reset_for_tests();
        std::tm fixed{};
        fixed.tm_year = 2026 - 1900;
        fixed.tm_mon = 11;
        fixed.tm_mday = 3;
        fixed.tm_wday = 4;
        fixed.tm_hour = 9;
        fixed.tm_min = 5;
        fixed.tm_sec = 7;
        kiro::set_local_time_for_tests(fixed);
        folder = std::filesystem::temp_directory_path() /
                 ("kirocgm_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Opens the driver on a new file, runs the body, ends the metafile and
    // returns the file's bytes.
    std::string write(const Options& o, const std::function<void(kirotest::PictureCode&)>& body,
                      const std::string& name = "plot.cgmt")
    {
        const std::filesystem::path path = folder / name;
        const int fd = kiro::OpenWrite(path.string());
        EXPECT_GE(fd, 0);
        kirotest::PictureCode pc(kirocgm::DRV035);
        const std::array<std::int32_t, 8> options = {fd,          o.metric, o.encoding, o.cells_x,
                                                     o.cells_y, o.width,  o.height,   o.white_background};
        EXPECT_EQ(pc.open(35, o.encoding, options), 0);
        body(pc);
        pc.sub(8, 4, 255);
        pc.close();
        kiro::CloseFd(fd);
        return read(path);
    }

    static std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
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

    std::filesystem::path folder;
};

// Points in window coordinates 0..1 on the default window and viewport.
inline void move(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 1, {x, y, 0.0f}); }
inline void draw(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 3, {x, y, 0.0f}); }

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
