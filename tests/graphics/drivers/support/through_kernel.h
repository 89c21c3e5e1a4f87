#pragma once
// A plot-file driver behind the kernel: the kernel's fixture, and one line
// drawn through the kernel as a program draws it.

#include "graphics/kernel/kiro.h"
#include "tests/graphics/kernel/fixture.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace drvtest {

class ThroughKernelTest : public kirotest::KernelTest {
protected:
    // Puts the driver in for the device code, opens the device on the new
    // file `name` in the folder with the integer options (the descriptor,
    // put in here, first), draws a line across the middle in an open
    // segment and releases the device: the file's bytes.
    std::string draw_line(int code, kiro::DriverEntry driver, const std::string& name, std::vector<int> options)
    {
        kiro::set_driver(code, std::move(driver));
        const std::filesystem::path file = folder / name;
        const int fd = kiro::DEVFIL(code, file.string());
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return "";
        options.insert(options.begin(), fd);
        kiro::NITOPT(options, static_cast<int>(options.size()));
        kiro::NITDEV(code);
        open_segment();
        kiro::LINE(0.25f, 0.5f, 0);
        kiro::LINE(0.75f, 0.5f, 1);
        kiro::RLSDEV(code);
        kiro::CloseFd(fd);
        return support::read_file(file.string());
    }
};

}  // namespace drvtest
