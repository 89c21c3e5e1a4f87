// The recording form of the shell: it shows nothing and notes what it was
// asked to show, so tests of any module can check windows, boxes and the
// abort query without a display.

#include "platform/shell.h"

#include <string>

// Requests to show something become lines of text in events, in call order, so a test can compare
// strings. Replies come from the fields frame, answers, printer and pending_aborts. Size queries,
// event pumping and abort checks add no entry themselves, so polling does not disturb the list.
void platform::RecordingShell::create_frame(TextWindow& window) { events.push_back("frame " + window.name); }

void platform::RecordingShell::update_frame(const TextWindow& window) { events.push_back("show " + window.name); }

void platform::RecordingShell::restore_frame(const TextWindow& window) { events.push_back("restore " + window.name); }

platform::Size platform::RecordingShell::frame_size(const TextWindow&) { return frame; }

void platform::RecordingShell::move_frame(const TextWindow& window, Rect where)
{
    events.push_back("move " + window.name + ' ' + std::to_string(where.left) + ' ' + std::to_string(where.top) + ' ' +
                     std::to_string(where.right) + ' ' + std::to_string(where.bottom));
}

void platform::RecordingShell::screen_report(std::string_view line) { events.push_back("report " + std::string(line)); }

void platform::RecordingShell::beep(int hertz, int milliseconds)
{
    events.push_back("beep " + std::to_string(hertz) + ' ' + std::to_string(milliseconds));
}

// The icon is dropped: boxes differing only in it record the same event.
void platform::RecordingShell::message_box(std::string_view caption, BoxIcon, std::string_view text)
{
    events.push_back("box " + std::string(caption) + ": " + std::string(text));
}

bool platform::RecordingShell::ask_yes_no(std::string_view caption, std::string_view question)
{
    events.push_back("ask " + std::string(caption) + ": " + std::string(question));
    // Answers are used in order, then yes is the default: with {false}, the first call gives
    // false, the second true.
    if (next_answer_ < answers.size())
        return answers[next_answer_++];
    return true;
}

void platform::RecordingShell::pump_events()
{
    // The hook runs before this returns, so an abort it adds is seen by the next
    // take_abort_request.
    if (on_pump)
        on_pump();
}

bool platform::RecordingShell::take_abort_request()
{
    // A count of 2 gives true, true, then false.
    if (pending_aborts <= 0)
        return false;
    --pending_aborts;
    return true;
}

bool platform::RecordingShell::hardcopy(std::string_view document, std::span<const std::string> lines)
{
    // A refused hardcopy leaves no event.
    if (!printer)
        return false;
    events.push_back("hardcopy " + std::string(document) + ' ' + std::to_string(lines.size()));
    hardcopies.emplace_back(lines.begin(), lines.end());
    return true;
}
