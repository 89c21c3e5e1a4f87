// The shell's start: the qualifiers are parsed, line mode or the windowed
// mode is chosen, and the shell's form and its text windows are set up.

#include "commandinput/vestul.h"

#include "foundation/callout/rosnak.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"

#include <array>
#include <string>

namespace {

// Line mode: INTERFACE matches LINE and FORCED-EXIT is given; otherwise the
// caller's default.
bool line_mode_of(int line_mode_default)
{
    int status = 0;
    const std::optional<std::string> interface = jurvak::GetArgText("INTERFACE", status);
    if (status == 0 && interface && vestul::MATWRD(*interface, "LINE") && jurvak::HasArg("FORCED-EXIT") == 1)
        return true;
    return line_mode_default != 0;
}

}  // namespace

// The program instance of the original windowing platform has no meaning
// here; the windowed form keeps what its toolkit needs, and the graphics
// window reaches it through platform::WindowSystemContext(). The named
// arguments HWND and HINST only say that the main window exists; HWND's
// value 1 is the handle by which the windowed form names its main window
// to the graphics-window driver.
int vestul::StartShell(int, std::string_view program, std::string_view command_line, int line_mode_default)
{
    const std::array<std::string, 2> argv = {std::string(program), std::string(command_line)};
    jurvak::ParseArgs(program, argv);
    const bool line_mode = line_mode_of(line_mode_default);

    std::unique_ptr<platform::ShellUi> form;
    if (!line_mode)
        form = platform::open_windowed_form(program);
    if (!form) {
        // A batch run asks nobody: Ctrl+C there stops the run.
        platform::TerminalOptions options = platform::default_terminal_options();
        if (vestul::batch_input())
            options.interactive = false;
        platform::install_shell(platform::make_terminal_shell(options));
        if (!line_mode) {
            // Windowed mode without a display goes on as in line mode, and
            // says why and how after the window system's own line.
            platform::ShowMsgBox(0, "Vesmain: Could not register main window");
            platform::ShowMsgBox(0, "No display could be opened: the run goes on in line mode");
        }
        return 0;
    }
    platform::install_shell(std::move(form));
    jurvak::SetArgInt("HWND", 1);
    jurvak::SetArgInt("HINST", 1);

    std::string prefix(program);
    prefix += "  ";
    prefix += rosnak::GetVersionItem("Version_0", "Version").value_or("");
    platform::CreateTextWindows(prefix);
    platform::ArrangeTextWindows();
    return 0;
}
