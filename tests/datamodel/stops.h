#pragma once
// Messages set up as the program sets them up, with a recording shell whose
// message window keeps what was shown, and a process exit that throws, so
// that stop paths of the data model run inside a test.

#include "datamodel/pg.h"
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

class StopSeam {
public:
    StopSeam()
    {
        support::reset_datamodel();
        arm();
    }
    ~StopSeam() { support::reset_datamodel(); }
    StopSeam(const StopSeam&) = delete;
    StopSeam& operator=(const StopSeam&) = delete;

    // A fresh message module (NSTARS 5, MSTARU 4, no log unit), an empty
    // message window, units 5 and 6 connected and the exit seam throwing. A
    // stop leaves the message module ended and every unit closed, so each
    // stop path needs this again. It resets only what a stop ends, so the
    // model and the store stay as the stop left them.
    void arm()
    {
        platform::reset_for_tests();
        platform::reset_shell_for_tests();
        platform::install_shell(std::make_unique<platform::RecordingShell>());
        platform::CreateTextWindows("QUBRIX");
        zantip::reset_for_tests();
        jurvak::reset_run_state_for_tests();
        jurvak::throw_on_exit_for_tests(true);
        int nstars = 5, mstaru = 4;
        zantip::ZANTIP(0, nstars, mstaru);
    }

    // The message window's lines so far, trailing blanks cut.
    static std::vector<std::string> shown()
    {
        std::vector<std::string> lines;
        const std::string& text = platform::FindTextWindow(platform::TextWindowKind::message)->text;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            std::string line = text.substr(at, end - at);
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }

    // Runs `body`, which must stop the program through the system-error stop
    // of `routine`; returns the lines the stop showed after its starred line.
    std::vector<std::string> expect_stop(const std::function<void()>& body, std::string_view routine)
    {
        int code = 0;
        try {
            body();
        } catch (const jurvak::ExitRequested& exit) {
            code = exit.code;
        }
        EXPECT_EQ(code, 1) << "no stop of " << routine;
        const std::string star = "***** SYSTEM ERROR IN ROUTINE: " + std::string(routine) + " *****";
        std::vector<std::string> after;
        bool seen = false;
        for (const std::string& line : shown()) {
            if (seen)
                after.push_back(line);
            seen = seen || line == star;
        }
        EXPECT_TRUE(seen) << "no stop line for " << routine;
        if (!after.empty() && after.back().empty())
            after.pop_back();  // the blank line that ends the stop's report
        arm();
        return after;
    }

    // The lines still in the message buffer, trailing blanks cut.
    static std::vector<std::string> buffered()
    {
        std::vector<std::string> out;
        for (;;) {
            std::string line;
            int length = 0;
            zantip::MSGGET(line, length);
            if (length < 0)
                return out;
            out.push_back(line.substr(0, static_cast<std::size_t>(length)));
        }
    }
};
