#pragma once
// What the tests of the plot-file drivers share: a fresh folder per test,
// plot files written through a driver entry with the picture-code builder,
// the fixed clock of the header dates, and a program run to read a file
// back (Ghostscript, hp2xx).

#include "graphics/kernel/kiro.h"
#include "tests/graphics/kernel/support/capture.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <span>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace drvtest {

using Body = std::function<void(kirotest::PictureCode&)>;

// The clock the header dates are written with: Thursday 3 December 2026,
// 09:05:07.
inline void fix_local_time()
{
    std::tm fixed = support::local_time(2026, 12, 3, 9, 5, 7);
    fixed.tm_wday = 4;
    kiro::set_local_time_for_tests(fixed);
}

// Runs a program with an argument vector, standard input from /dev/null and
// standard output and error into the file log; its exit code, -1 when it
// could not start or did not exit.
inline int run(const std::vector<std::string>& args, const std::filesystem::path& log)
{
    const std::string log_path = log.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program found when the build was configured (find_program), not a
// NOTFOUND.
inline bool installed(const std::string& program)
{
    return !program.empty() && program.find("NOTFOUND") == std::string::npos;
}

// A fresh folder per test, <temp>/<prefix>_<process>_<test>, removed after
// the test unless QUBRIX_KEEP_TEST_FILES is set (to look at the files).
class PlotFileTest : public testing::Test {
protected:
    explicit PlotFileTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / (prefix_ + "_" + std::to_string(::getpid()) + "_" +
                                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (std::getenv("QUBRIX_KEEP_TEST_FILES") == nullptr)
            std::filesystem::remove_all(folder);
    }

    // The whole file, byte for byte.
    static std::string read(const std::filesystem::path& file) { return support::read_file(file.string()); }

    // Opens the driver (device code, variant and the integer options, the
    // first of them the file's descriptor, put in here) on the new file
    // `path` in the folder, runs the body, ends the plot with the last page
    // end and returns the file's bytes. open_status: what the status control
    // said after the open.
    std::string write_plot(kiro::DriverEntry driver, int code, int variant, std::vector<std::int32_t> options,
                           const Body& body, const std::string& name)
    {
        path = folder / name;
        const int fd = kiro::OpenWrite(path.string());
        EXPECT_GE(fd, 0);
        options.insert(options.begin(), fd);
        kirotest::PictureCode pc(std::move(driver));
        open_status = pc.open(code, variant, options);
        body(pc);
        pc.sub(8, 4, 255);
        pc.close();
        kiro::CloseFd(fd);
        return read(path);
    }

    std::filesystem::path folder;
    std::filesystem::path path;
    int open_status = -1;  // until a plot is written

private:
    std::string prefix_;
};

// Points in window coordinates 0..1 on the default window and viewport.
inline void move(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 1, {x, y, 0.0f}); }
inline void draw(kirotest::PictureCode& pc, float x, float y) { pc.reals(5, 3, {x, y, 0.0f}); }
inline void begin_segment(kirotest::PictureCode& pc) { pc.value(10, 1); }
inline void end_segment(kirotest::PictureCode& pc) { pc.value(10, 0); }

}  // namespace drvtest
