#pragma once
// The kernel's test set-up with the picture module's hook in place of the
// recording one, and capture devices that answer as a display (code 72) or
// as a hardcopy device (code 90).

#include "picture/ylda.h"
#include "tests/graphics/kernel/fixture.h"

#include "foundation/messages/zantip.h"
#include "platform/shell.h"
#include "tests/support/resets.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace picturetest {

// The terminal's unit, whose reads the picture module answers while graphic
// interaction is on.
inline constexpr int kTerminal = 5;

// One read of the graphics window's loop for the terminal: its status and
// the line without trailing blanks.
inline std::pair<int, std::string> read_window_line()
{
    std::string line;
    int status = 9;
    ylda::PWILIN(kTerminal, line, status);
    line.erase(line.find_last_not_of(' ') + 1);
    return {status, line};
}

class PictureTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        auto form = std::make_unique<platform::RecordingShell>();
        shell = form.get();
        platform::install_shell(std::move(form));
        int nstars = 5;
        int mstaru = 4;
        zantip::ZANTIP(kLogUnit, nstars, mstaru);
        kiro::set_error_hook(ylda::GERHOK);
        display.integers = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 16};  // tools, screen, 16 colours
        display.reals = {1.4F, 1.0F, 1.0F, 0.25F};
        hardcopy.integers = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 256};
        hardcopy.reals = {1.0F, 1.414F, 1.0F, 0.21F};
        display.b = kiro::kCapColourTable;
        hardcopy.b = kiro::kCapColourTable;
        display.install(72);
        hardcopy.install(90);
    }

    // A fresh picture module and kernel with the picture's hook, and no
    // device, for the next case of a table: the messages, the run log and
    // the stop seam stay as they are.
    static void fresh_picture()
    {
        ylda::reset_for_tests();
        kiro::reset_for_tests();
        kiro::set_error_hook(ylda::GERHOK);
    }

    // The start-up: slot 1 holds the device in state 2.
    void start(int device)
    {
        const std::vector<int> colours{8, 19, 11, 17, 19, 19, 2, 11, 8, 5, 5, 5};
        const std::vector<int> switches(10, 1);
        const std::vector<float> sizes{4.0F, 7.5F};
        const float eye[3] = {1.0F, 2.0F, 3.0F};
        ylda::INIPIC(device, eye, colours, switches, 3, sizes, 1);
    }

    // Device number and state of each slot, as "72:3".
    static std::vector<std::string> table()
    {
        std::vector<std::string> out;
        for (int k = 1; k <= ylda::kSlots; ++k) {
            const ylda::SlotView s = ylda::device_slot(k);
            out.push_back(std::to_string(s.device) + ":" + std::to_string(s.state));
        }
        return out;
    }

    bool logged(std::string_view text) const
    {
        const std::vector<std::string> lines = log_lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // After a stop has closed every unit: the log goes on where it ended,
    // and the next stop throws again.
    void after_stop()
    {
        platform::OpenRequest request;
        request.path = (folder / "run.log").string();
        request.append = true;
        ASSERT_EQ(platform::open_unit(kLogUnit, request), platform::kIoOk);
        jurvak::reset_run_state_for_tests();
        jurvak::throw_on_exit_for_tests(true);
        zantip::reset_for_tests();
        int nstars = 5;
        int mstaru = 4;
        zantip::ZANTIP(kLogUnit, nstars, mstaru);
    }

    std::vector<std::string> boxes() const
    {
        std::vector<std::string> found;
        for (const std::string& event : shell->events)
            if (event.find("box") != std::string::npos)
                found.push_back(event);
        return found;
    }

    platform::RecordingShell* shell = nullptr;
    kirotest::CaptureDriver display;
    kirotest::CaptureDriver hardcopy;

private:
    support::ResetGuard<support::reset_picture> resets_;
};

// The picture module with the terminal's reads handed to it; switch_on
// opens a device at start-up with graphic interaction on.
class InteractiveTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        ylda::PWIUNI(kTerminal);
    }
    void switch_on(int device = 72)
    {
        start(device);
        ylda::PWISWT(1);
    }
};

}  // namespace picturetest
