#pragma once
// A message module set up as the application sets it up (NSTARS 5, MSTARU
// 4), with a recording shell and its message window, and stops that throw.

#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MessagesTest : public testing::Test {
protected:
    // SetUp and TearDown reset only what a stop ends (the units, the shell,
    // the messages and the run state): a fixture built on this one sets the
    // messages up again after a stop through them and keeps its own state.
    // The guard below resets every foundation module around the whole test.
    void SetUp() override
    {
        platform::reset_for_tests();
        platform::reset_shell_for_tests();
        auto form = std::make_unique<platform::RecordingShell>();
        shell = form.get();
        platform::install_shell(std::move(form));
        platform::CreateTextWindows("QUBRIX");
        zantip::reset_for_tests();
        jurvak::reset_run_state_for_tests();
        jurvak::throw_on_exit_for_tests(true);
        int nstars = 5;
        int mstaru = 4;
        zantip::ZANTIP(log_unit(), nstars, mstaru);
    }
    void TearDown() override
    {
        zantip::reset_for_tests();
        jurvak::reset_run_state_for_tests();
        platform::reset_shell_for_tests();
        platform::reset_for_tests();
    }

    virtual int log_unit() const { return 6; }

    // The message window's lines, each without its CR LF.
    static std::vector<std::string> window_lines()
    {
        std::vector<std::string> lines;
        const std::string& text = platform::FindTextWindow(platform::TextWindowKind::message)->text;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    std::vector<std::string> boxes() const
    {
        std::vector<std::string> found;
        for (const std::string& event : shell->events)
            if (event.starts_with("box "))
                found.push_back(event);
        return found;
    }

    // The buffer's lines, taken out with MSGGET.
    static std::vector<std::string> take_lines()
    {
        std::vector<std::string> lines;
        std::string line;
        int length = 0;
        for (zantip::MSGGET(line, length); length >= 0; zantip::MSGGET(line, length))
            lines.push_back(line);
        return lines;
    }

    // Runs f; returns its exit code (-1 when it returned) and what unit 6 got.
    static int run_capturing(const std::function<void()>& f, std::string& log)
    {
        testing::internal::CaptureStdout();
        int code = -1;
        try {
            f();
        } catch (const jurvak::ExitRequested& exit) {
            code = exit.code;
        }
        platform::flush_unit(6);
        log = testing::internal::GetCapturedStdout();
        return code;
    }

    platform::RecordingShell* shell = nullptr;

private:
    support::ResetGuard<support::reset_foundation> resets_;
};
