// The parts of the shell that are functions over text and numbers: box styles,
// the window line, the text windows' trimming, hardcopy lines and pages, and
// the window geometry. Every form shares them.

#include "platform/shell.h"

#include <algorithm>

namespace {

bool is_trailing_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
}

}  // namespace

platform::BoxStyle platform::box_style(int code)
{
    switch (code) {
    // clang-format off
    case kBoxInformation: return {"Information", BoxIcon::information, false};
    case kBoxWarning: return {"Warning", BoxIcon::exclamation, false};
    case kBoxError: return {"Error", BoxIcon::error, true};
    case kBoxHelp: return {"Help", BoxIcon::question, false};
    default: return {"", BoxIcon::error, false};
        // clang-format on
    }
}

std::string_view platform::trim_window_text(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && is_trailing_blank(text[n - 1]))
        --n;
    return text.substr(0, n);
}

std::string platform::window_line(std::string_view text)
{
    std::string line(trim_window_text(text));
    line += "\r\n";
    return line;
}

// Appends text to a window's text. A line feed that does not follow a carriage
// return gets one. With a limit, older text makes room: everything up to the
// first line feed at or after the middle goes, or, when the new text needs
// more, up to the first line feed at or after the point that makes it fit; a
// text without such a line feed loses its characters up to that point. So the
// new text is never cut; a text of the limit or more replaces the window's.
void platform::append_text(std::string& window_text, std::string_view text, std::size_t limit)
{
    std::string added;
    added.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            added += '\r';
        added += text[i];
    }

    if (window_text.empty() || (limit > 0 && added.size() >= limit)) {
        window_text = std::move(added);
        return;
    }
    if (limit > 0 && window_text.size() + added.size() > limit) {
        const std::size_t middle = window_text.size() / 2;
        const std::size_t overflow = window_text.size() + added.size() - limit;
        const std::size_t cut = std::max(middle, overflow);
        const std::size_t line_end = window_text.find('\n', cut);
        if (line_end != std::string::npos)
            window_text.erase(0, line_end + 1);
        else
            window_text.erase(0, std::min(cut, window_text.size()));
    }
    window_text += added;
}

std::vector<std::string> platform::hardcopy_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::vector<std::vector<std::string>> platform::hardcopy_pages(std::span<const std::string> lines, int lines_per_page)
{
    const std::size_t per_page = static_cast<std::size_t>(std::max(lines_per_page, 1));
    std::vector<std::vector<std::string>> pages;
    for (std::size_t i = 0; i < lines.size(); i += per_page) {
        const std::size_t end = std::min(lines.size(), i + per_page);
        pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                           lines.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pages;
}

std::string platform::main_window_title(std::string_view program)
{
    std::string title(program);
    title += ": System window";
    return title;
}

// Line mode parks a small window at the top left (shown minimised); the
// windowed mode lies just below the visible desktop.
platform::Rect platform::main_window_rect(bool line_mode, Rect desktop)
{
    if (line_mode)
        return {0, 0, 500, 100};
    return {0, desktop.bottom, 100, desktop.bottom + 500};
}

int platform::edit_font_points(int desktop_height, int dpi_x, int dpi_y)
{
    return desktop_height > 1024 && dpi_x == 120 && dpi_y == 120 ? 7 : 8;
}

int platform::button_font_points(int desktop_height) { return desktop_height > 1024 ? 9 : 8; }

platform::FrameLayout platform::layout_text_frame(Size client, int edit_line_height, int button_char_width,
                                                  int button_line_height, std::span<const TextButton> buttons)
{
    constexpr int margin = 4;
    FrameLayout layout;
    layout.edit = {0, 0, client.width, client.height};
    if (buttons.empty())
        return layout;

    const int button_height = button_line_height + 8;
    const int edit_height = client.height - button_height - 2 * margin;
    if (edit_line_height <= 0 || edit_height / edit_line_height < 4)
        return layout;

    layout.edit.bottom = edit_height;
    int x = margin;
    const int y = edit_height + margin;
    for (const TextButton& button : buttons) {
        const int width = static_cast<int>(button.label.size()) * button_char_width + 10;
        layout.buttons.push_back({x, y, x + width, y + button_height});
        x += width + margin;
    }
    return layout;
}

// The i-th window (from 1, in creation order) sits at the desktop's left edge
// with its top at the desktop's bottom minus i times its height.
std::vector<platform::Rect> platform::stack_text_windows(Rect desktop, std::span<const Size> frames)
{
    std::vector<Rect> rects;
    int i = 0;
    for (const Size& frame : frames) {
        ++i;
        const int top = desktop.bottom - i * frame.height;
        rects.push_back({desktop.left, top, desktop.left + frame.width, top + frame.height});
    }
    return rects;
}
