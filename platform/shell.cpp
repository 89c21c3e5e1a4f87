// The shell in use: the installed form, the text window records, the print
// window's stop flag, and the routines the computing side calls.

#include "platform/shell.h"
#include "platform/signals.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

struct ShellState {
    std::unique_ptr<platform::ShellUi> form;
    platform::WindowedFormFactory windowed_factory;
    std::vector<platform::TextWindow> windows;         // creation order, at most ten
    std::vector<platform::TextButton> queued_buttons;  // for the next window created
    bool print_stopped = false;                        // Stop pressed during this report
    bool restore_print_once = true;                    // the first print text restores the window
    bool abort_raised = false;                         // an abort key seen outside the form's windows
    platform::DisplayLostHook display_lost_hook = nullptr;
    bool display_lost = false;
    int event_holds = 0;
};

ShellState& state()
{
    static ShellState instance;
    return instance;
}

platform::ShellUi& form()
{
    ShellState& s = state();
    if (!s.form) {
        platform::TerminalOptions options = platform::default_terminal_options();
        options.catch_interrupt = false;
        s.form = platform::make_terminal_shell(options);
    }
    return *s.form;
}

// A window exists only while the form can show windows; a terminal form
// installed after the windows were made drops their text.
platform::TextWindow* window_of(platform::TextWindowKind kind)
{
    if (!form().has_text_windows())
        return nullptr;
    for (platform::TextWindow& window : state().windows)
        if (window.kind == kind)
            return &window;
    return nullptr;
}

}  // namespace

void platform::install_shell(std::unique_ptr<ShellUi> form) { state().form = std::move(form); }

platform::ShellUi& platform::shell() { return form(); }

void platform::set_windowed_form_factory(WindowedFormFactory factory) { state().windowed_factory = std::move(factory); }

void platform::set_display_lost_hook(DisplayLostHook hook) { state().display_lost_hook = hook; }

void platform::report_display_lost()
{
    ShellState& s = state();
    if (s.display_lost)
        return;
    s.display_lost = true;
    if (s.display_lost_hook != nullptr)
        s.display_lost_hook();
}

bool platform::display_lost() { return state().display_lost; }

platform::EventHold::EventHold() { ++state().event_holds; }

platform::EventHold::~EventHold() { --state().event_holds; }

bool platform::events_held() { return state().event_holds > 0 || platform::stop_signal() != 0; }

std::unique_ptr<platform::ShellUi> platform::open_windowed_form(std::string_view program)
{
    if (!state().windowed_factory)
        return nullptr;
    return state().windowed_factory(program);
}

void platform::ShowMsgBox(int code, std::string_view text)
{
    const BoxStyle style = box_style(code);
    if (style.beep)
        form().beep(440, 100);
    form().message_box(style.caption, style.icon, trim_window_text(text));
}

void platform::GetDesktopRect(Rect& rect)
{
    const std::optional<Rect> desktop = form().desktop_rect();
    rect = desktop.value_or(Rect{0, 0, 1024, 768});
}

void platform::WriteMsgWin(std::string_view text)
{
    TextWindow* window = window_of(TextWindowKind::message);
    if (window == nullptr)
        return;
    AppendText(*window, window_line(text), window->limit);
}

int platform::WritePrintWin(std::string_view text)
{
    // Serving the window events here lets a press on Stop take effect while
    // a long report keeps the program busy.
    form().pump_events();
    if (state().print_stopped)
        return 0;
    if (!form().has_text_windows()) {
        form().screen_report(trim_window_text(text));
        return 0;
    }
    TextWindow* window = window_of(TextWindowKind::print);
    if (window == nullptr)
        return 0;
    AppendText(*window, window_line(text), window->limit);
    if (state().restore_print_once) {
        state().restore_print_once = false;
        form().restore_frame(*window);
    }
    return 0;
}

int platform::MsgWinExists(int& flag)
{
    flag = window_of(TextWindowKind::message) != nullptr ? 1 : 0;
    return flag;
}

void platform::AddTextButton(std::string_view label, std::string_view tooltip, ButtonAction action)
{
    state().queued_buttons.push_back({std::string(label), std::string(tooltip), action});
}

bool platform::CreateTextWindow(TextWindowKind kind, std::string_view name, std::string_view title,
                                std::string_view icon, int columns, int rows)
{
    ShellState& s = state();
    if (s.windows.size() >= kMaxTextWindows)
        return false;
    TextWindow window;
    window.kind = kind;
    window.name = name;
    window.title = title;
    window.icon = icon;
    window.columns = columns;
    window.rows = rows;
    window.buttons = std::move(s.queued_buttons);
    s.queued_buttons.clear();
    s.windows.push_back(std::move(window));
    if (form().has_text_windows()) {
        form().create_frame(s.windows.back());
        s.windows.back().frame = true;
    }
    return true;
}

void platform::CreateTextWindows(std::string_view title_prefix)
{
    const std::string prefix(title_prefix);
    CreateTextWindow(TextWindowKind::message, "Message", prefix + "    Message", "MSGWIN", 80, 8);
    AddTextButton(" Clear ", "Remove all text from window", ButtonAction::clear);
    AddTextButton(" Stop ", "Stop adding text to window", ButtonAction::stop);
    AddTextButton(" Print All ", "Hardcopy of all text", ButtonAction::print_all);
    AddTextButton(" Print Selected ", "Hardcopy of selected text", ButtonAction::print_selected);
    CreateTextWindow(TextWindowKind::print, "Print", prefix + "    Print", "PRINTWIN", 80, 24);
}

void platform::ArrangeTextWindows()
{
    if (!form().has_text_windows())
        return;
    Rect desktop;
    GetDesktopRect(desktop);
    std::vector<TextWindow>& windows = state().windows;
    std::vector<Size> frames;
    for (const TextWindow& window : windows)
        frames.push_back(form().frame_size(window));
    const std::vector<Rect> places = stack_text_windows(desktop, frames);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i].saved = places[i];
        if (windows[i].frame)
            form().move_frame(windows[i], places[i]);
    }
}

// A window the user closed comes back empty at its saved place.
void platform::AppendText(TextWindow& window, std::string_view text, std::size_t limit)
{
    if (!window.frame) {
        window.text.clear();
        form().create_frame(window);
        window.frame = true;
    }
    append_text(window.text, text, limit);
    form().update_frame(window);
    window.shown = true;
}

void platform::HardcopyText(const TextWindow* window, std::string_view text)
{
    const std::vector<std::string> lines = hardcopy_lines(text);
    if (lines.empty())
        return;
    const std::string_view document = window != nullptr && !window->name.empty() ? std::string_view(window->name)
                                                                                 : "Hardcopy";
    if (!form().hardcopy(document, lines))
        ShowMsgBox(kBoxWarning, "No default printer: the text was not printed");
}

int platform::QueryAbortRequest()
{
    // SIGTERM or SIGHUP ends the run without a question: the terminal may
    // be gone, and nobody is there to answer in a batch scheduler.
    if (take_stop_request())
        return 1;
    form().pump_events();
    // Both are taken, so a request that came both ways is asked once.
    const bool raised = std::exchange(state().abort_raised, false);
    const bool requested = form().take_abort_request();
    if (!raised && !requested)
        return 0;
    return form().ask_yes_no(kAbortCaption, kAbortQuestion) ? 1 : 0;
}

void platform::RaiseAbortRequest() { state().abort_raised = true; }

// A form that has no wake-up file of its own (the windowed one) still
// wakes a read at the terminal for a stop signal.
int platform::abort_wake_fd()
{
    const int fd = form().abort_wake_fd();
    return fd >= 0 ? fd : signal_wake_fd();
}

void platform::StartPrintReport() { state().print_stopped = false; }

bool platform::PrintOutputStopped() { return state().print_stopped; }

platform::WindowContext* platform::WindowSystemContext() { return form().window_context(); }

platform::TextWindow* platform::FindTextWindow(TextWindowKind kind) { return window_of(kind); }

void platform::PressTextButton(TextWindowKind kind, std::size_t index, std::string_view selection)
{
    TextWindow* window = window_of(kind);
    if (window == nullptr || index >= window->buttons.size())
        return;
    switch (window->buttons[index].action) {
    case ButtonAction::clear:
        window->text.clear();
        if (window->frame)
            form().update_frame(*window);
        break;
    case ButtonAction::stop:
        state().print_stopped = true;
        break;
    case ButtonAction::print_all:
        HardcopyText(window, window->text);
        break;
    case ButtonAction::print_selected:
        HardcopyText(window, selection);
        break;
    }
}

void platform::TextWindowClosed(TextWindowKind kind, Rect where)
{
    TextWindow* window = window_of(kind);
    if (window == nullptr)
        return;
    window->saved = where;
    window->frame = false;
    window->shown = false;
    window->text.clear();
}

void platform::reset_shell_for_tests() { state() = ShellState{}; }
