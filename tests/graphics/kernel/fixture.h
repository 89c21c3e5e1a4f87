#pragma once
// A kernel reset for each test, with a hook that records every error and a
// process exit that throws.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"
#include "tests/graphics/kernel/support/capture.h"

#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kirotest {

class KernelTest : public testing::Test {
protected:
    void SetUp() override
    {
        support::reset_graphics_kernel();
        jurvak::throw_on_exit_for_tests(true);
        folder = std::filesystem::temp_directory_path() / ("kiro_" + std::to_string(::getpid()) + "_" +
                                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        platform::OpenRequest request;
        request.path = (folder / "run.log").string();
        ASSERT_EQ(platform::open_unit(kLogUnit, request), platform::kIoOk);
        int input = 5;
        int log = kLogUnit;
        jurvak::IOUNIT(1, input, log);
        kiro::set_error_hook([this](kiro::ErrorRecord& record) {
            errors.push_back(record);
            if (lower_to > 0)
                record[3] = lower_to;
            if (corrected)
                record[5] = *corrected;
        });
    }
    void TearDown() override
    {
        support::reset_graphics_kernel();
        std::filesystem::remove_all(folder);
    }

    // The lines the kernel wrote to the run log so far.
    std::vector<std::string> log_lines() const
    {
        platform::flush_unit(kLogUnit);
        std::ifstream in(folder / "run.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Error numbers * 10 + severity as raised, in order.
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const kiro::ErrorRecord& r : errors)
            out.push_back(r[0] * 10 + r[3]);
        return out;
    }

    // Puts a capture device of the code into slot 1 and makes it current,
    // as an open would, without the open's traffic.
    void attach(CaptureDriver& driver, int code, int slot = 1)
    {
        driver.install(code);
        kiro::ENTCHK(0, -1);
        kiro::detail::State& s = kiro::detail::state();
        s.slots[slot - 1] = {kiro::device_type_of_code(code), code, 0, driver.kind, driver.a, driver.b};
        kiro::detail::make_current(slot);
    }

    static constexpr int kLogUnit = 77;
    std::filesystem::path folder;
    // Opens device number n on the capture driver through the kernel.
    void open(CaptureDriver& driver, int n)
    {
        driver.install(n % 100);
        kiro::NITDEV(n);
    }

    // A segment stands open, as its begin leaves the state (the segment
    // routines are not needed to test drawing).
    void open_segment(std::uint32_t number = 1)
    {
        kiro::ENTCHK(0, -1);
        kiro::detail::State& s = kiro::detail::state();
        s.open_segment = number;
        s.once_flag = 0;
    }

    std::vector<kiro::ErrorRecord> errors;  // as the hook saw them (before it changed them)
    int lower_to = 0;                       // the hook lowers the severity to this when above 0
    std::optional<int> corrected;           // the hook's corrected value
};

}  // namespace kirotest
