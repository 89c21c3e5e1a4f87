#pragma once
// Writes HP-GL/2 files through the driver entry with the picture-code
// builder, and reads them back with hp2xx when it is installed.

#include "graphics/drivers/hpgl2/drv093.h"

#include "graphics/kernel/kiro.h"
#include "tests/graphics/kernel/support/capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace hp2test {

// Integer device options 2..8 (option 1, the descriptor, is the file's).
struct Options {
    int source = 0;
    int no_pcl = 1;  // option 3: 0 writes the PCL wrapper
    int paper = 0;   // option 4: 0 the smallest paper, 11200 x 7800 units
    int mode = 0;    // option 5: colour mode
    int width_mm = 0, height_mm = 0;
    int portrait = 0;
};

class Hpgl2Test : public testing::Test {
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
    void SetUp() override
    {
        kiro::reset_for_tests();
        kirohp2::reset_for_tests();
        folder = std::filesystem::temp_directory_path() /
                 ("kirohp2_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (std::getenv("QUBRIX_KEEP_TEST_FILES") == nullptr)
            std::filesystem::remove_all(folder);
    }

    // Opens the driver on a new file, runs the body, ends the plot with the
    // last page end and returns the file's bytes.
    std::string write(const Options& o, const std::function<void(kirotest::PictureCode&)>& body,
                      const std::string& name = "plot.hpg2")
    {
        path = folder / name;
        const int fd = kiro::OpenWrite(path.string());
        EXPECT_GE(fd, 0);
        kirotest::PictureCode pc(kirohp2::DRV093);
        const std::array<std::int32_t, 8> options = {fd,    o.source,   o.no_pcl,    o.paper,
                                                     o.mode, o.width_mm, o.height_mm, o.portrait};
        EXPECT_EQ(pc.open(93, 0, options), 0);
        body(pc);
        pc.sub(8, 4, 255);
        pc.close();
        kiro::CloseFd(fd);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool have_hp2xx()
    {
        const std::string tool = QUBRIX_HP2XX;
        return !tool.empty() && tool.find("NOTFOUND") == std::string::npos;
    }

    // Converts the file to SVG with hp2xx; its exit code, the SVG in `svg`
    // and what it logged in `log`.
    int hp2xx(const std::filesystem::path& file, std::string& svg, std::string& log)
    {
        const std::filesystem::path out = folder / "out.svg";
        const std::string log_path = (folder / "hp2xx.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args = {QUBRIX_HP2XX, "-q", "-m", "svg", "-f", out.string(), file.string()};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        const auto slurp = [](const std::filesystem::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        };
        svg = slurp(out);
        log = slurp(log_path);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path folder;
    std::filesystem::path path;
};

// Points in window coordinates 0..1 on the default window and viewport; on
// the default paper one unit is 7800 plotter units.
inline void move(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 1, {x, y, 0.0f}); }
inline void draw(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 3, {x, y, 0.0f}); }
inline void begin_segment(kirotest::PictureCode& pc) { pc.value(10, 1); }
inline void end_segment(kirotest::PictureCode& pc) { pc.value(10, 0); }

}  // namespace hp2test
