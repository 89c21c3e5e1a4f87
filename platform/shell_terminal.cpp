// The terminal form of the shell, for line mode and for a windowed run that
// finds no display. There are no text windows: message lines reach standard
// output with the run log, screen reports are written to standard output, a
// box becomes "Caption: text" on standard error and never waits, and Ctrl+C
// asks to abort the current command.

#include "platform/shell.h"
#include "platform/signals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// "YES" or an abbreviation of it, letters in either case, blanks around.
bool is_yes(std::string_view answer)
{
    while (!answer.empty() && (answer.front() == ' ' || answer.front() == '\t'))
        answer.remove_prefix(1);
    while (!answer.empty() &&
           (answer.back() == ' ' || answer.back() == '\t' || answer.back() == '\r' || answer.back() == '\n'))
        answer.remove_suffix(1);
    constexpr std::string_view yes = "YES";
    if (answer.empty() || answer.size() > yes.size())
        return false;
    for (std::size_t i = 0; i < answer.size(); ++i) {
        char c = answer[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != yes[i])
            return false;
    }
    return true;
}

class TerminalShell final : public platform::ShellUi {
public:
    explicit TerminalShell(const platform::TerminalOptions& options) : options_(options)
    {
        if (!options_.catch_interrupt)
            return;
        platform::hold_interrupt();
        catching_ = true;
    }

    ~TerminalShell() override
    {
        if (catching_)
            platform::release_interrupt();
    }

    TerminalShell(const TerminalShell&) = delete;
    TerminalShell& operator=(const TerminalShell&) = delete;

    bool has_text_windows() const override { return false; }
    void create_frame(platform::TextWindow&) override {}
    void update_frame(const platform::TextWindow&) override {}
    void restore_frame(const platform::TextWindow&) override {}
    platform::Size frame_size(const platform::TextWindow&) override { return {}; }
    void move_frame(const platform::TextWindow&, platform::Rect) override {}

    void screen_report(std::string_view line) override
    {
        std::string record(line);
        record += '\n';
        if (!write_all(options_.output_fd, record) && !output_failed_) {
            output_failed_ = true;  // said once; the report itself has no status
            const int error = errno;
            std::string note = "Screen output failed: ";
            note += std::strerror(error);
            note += '\n';
            write_all(options_.error_fd, note);
        }
    }

    void beep(int, int) override
    {
        if (::isatty(options_.error_fd) == 1)
            write_all(options_.error_fd, "\a");
    }

    void message_box(std::string_view caption, platform::BoxIcon, std::string_view text) override
    {
        std::string line;
        if (!caption.empty()) {
            line += caption;
            line += ": ";
        }
        line += text;
        line += '\n';
        write_all(options_.error_fd, line);
    }

    // Asked on the terminal itself, so that standard input (perhaps a command
    // file) is not consumed; without a terminal to ask, the request stands.
    bool ask_yes_no(std::string_view caption, std::string_view question) override
    {
        if (!options_.interactive)
            return true;
        const int tty_in = ::open(options_.tty_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        const int tty_out = ::open(options_.tty_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
        // On a line of its own: the terminal has just echoed the key ("^C")
        // where the cursor stood, perhaps after a prompt.
        std::string prompt = "\n";
        prompt += caption;
        prompt += ": ";
        prompt += question;
        prompt += "? ";
        std::string answer;
        bool answered = false;
        if (tty_in >= 0 && tty_out >= 0 && write_all(tty_out, prompt)) {
            char c = 0;
            for (;;) {
                const ssize_t n = ::read(tty_in, &c, 1);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                answered = true;
                if (c == '\n')
                    break;
                if (answer.size() < 80)
                    answer += c;
            }
        }
        if (tty_in >= 0)
            ::close(tty_in);
        if (tty_out >= 0)
            ::close(tty_out);
        return !answered || is_yes(answer);
    }

    void pump_events() override {}

    bool take_abort_request() override { return catching_ && platform::take_interrupt(); }

    int abort_wake_fd() override { return catching_ ? platform::signal_wake_fd() : -1; }

    bool hardcopy(std::string_view, std::span<const std::string>) override { return false; }
    std::optional<platform::Rect> desktop_rect() override { return std::nullopt; }
    platform::WindowContext* window_context() override { return nullptr; }

private:
    platform::TerminalOptions options_;
    bool catching_ = false;
    bool output_failed_ = false;
};

}  // namespace

platform::TerminalOptions platform::default_terminal_options()
{
    TerminalOptions options;
    options.interactive = ::isatty(0) == 1 && ::isatty(2) == 1;
    options.catch_interrupt = true;
    return options;
}

std::unique_ptr<platform::ShellUi> platform::make_terminal_shell(const TerminalOptions& options)
{
    return std::make_unique<TerminalShell>(options);
}
