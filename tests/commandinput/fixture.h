#pragma once
// A command input reading from a file in a fresh temporary directory, with
// prompts and the command log going to files there and the message window of
// the recording shell showing what ECHLIN shows.

#include "commandinput/state.h"
#include "commandinput/vestul.h"
#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "tests/support/resets.h"
#include "tests/support/stop_seam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vestul_test {

inline constexpr int kInputUnit = 21;
inline constexpr int kPromptUnit = 22;
inline constexpr int kLogUnit = 23;
inline constexpr int kFileUnit = 24;

struct Parameter {
    std::string text;
    int help = 0;
    bool operator==(const Parameter&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Parameter& p)
{
    return out << '[' << p.text << (p.help != 0 ? "]?" : "]");
}

class CommandInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qubrix-vestul-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        auto form = std::make_unique<platform::RecordingShell>();
        shell = form.get();
        platform::install_shell(std::move(form));
        platform::CreateTextWindows("QUBRIX");
        int nstars = 5;
        int mstaru = 4;
        zantip::ZANTIP(0, nstars, mstaru);
        read_terminal();
        open_output(kPromptUnit, "prompts");
    }

    // The reader takes the terminal input unit as its input, and its prompts
    // go to the prompt unit.
    static void read_terminal()
    {
        vestul::detail::State& s = vestul::detail::state();
        s.terminal_input_unit = s.current_unit = kInputUnit;
        s.terminal_output_unit = kPromptUnit;
    }
    // The reader reset, reading the terminal again.
    static void fresh_reader()
    {
        vestul::reset_for_tests();
        read_terminal();
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    void write_file(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    std::string read_file(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void open_output(int unit, const std::string& name) const
    {
        platform::OpenRequest request;
        request.path = path(name);
        request.disposition = platform::Disposition::Unknown;
        ASSERT_EQ(platform::open_unit(unit, request), 0);
    }

    void open_input(int unit, const std::string& name, const std::string& text) const
    {
        write_file(name, text);
        platform::OpenRequest request;
        request.path = path(name);
        request.disposition = platform::Disposition::Old;
        request.read_only = true;
        ASSERT_EQ(platform::open_unit(unit, request), 0);
    }

    // The terminal input holds these lines.
    void type(const std::string& text) const { open_input(kInputUnit, "terminal", text); }

    // The command log on a file, logging on.
    void open_log()
    {
        open_output(kLogUnit, "log");
        vestul::SETLOG(kLogUnit);
        vestul::LOGCON();
    }

    std::string log_file()
    {
        platform::flush_unit(kLogUnit);
        return read_file("log");
    }

    std::string prompts()
    {
        platform::flush_unit(kPromptUnit);
        return read_file("prompts");
    }

    // Reads parameters as a reader does (GETPAR, then the abort test) until
    // the command ends or `count` were read.
    std::vector<Parameter> read(int count, std::string_view prompt = "P")
    {
        std::vector<Parameter> found;
        for (int i = 0; i < count; ++i) {
            int help = 0;
            vestul::GETPAR(prompt, help);
            vestul::detail::state().line_mode = 0;
            found.push_back({vestul::parameter(), help});
            if (vestul::TRMNAT())
                break;
        }
        return found;
    }

    std::string message_window() const { return platform::FindTextWindow(platform::TextWindowKind::message)->text; }

    std::filesystem::path dir;
    platform::RecordingShell* shell = nullptr;

private:
    support::ResetGuard<support::reset_commandinput> resets_;  // made before the stop seam, which it would undo
    support::ThrowingExit stop_seam_;                          // a stop throws instead of ending the test
};

}  // namespace vestul_test
