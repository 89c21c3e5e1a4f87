#pragma once
// The windowed form's own state and its pieces; included by platform/qtshell/*.cpp only.

#include "platform/qtshell/qtshell.h"

#include <QFont>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#include <string>
#include <vector>

class QApplication;
class QPlainTextEdit;
class QPushButton;

namespace qtshell::detail {

class QtShell;

struct State {
    QApplication* application = nullptr;  // the one we made; it lives until the process ends
    int argc = 0;                         // QApplication keeps a reference to these
    std::array<char*, 4> argv{};
    std::array<std::string, 3> words;
    bool exit_hook = false;   // note_exit is registered
    bool exiting = false;     // the process is ending: no widget is touched any more
    QtShell* form = nullptr;  // the live windowed form
    BoxHook box_hook;
    std::string hardcopy_file;
};
State& state();

// Bytes to screen text: each line as UTF-8 when it is valid, else as
// ISO 8859-1; CR LF and a lone CR end nothing, LF ends a line.
QString display_text(std::string_view bytes);
// Screen text back to bytes: UTF-8, lines ending in CR LF.
std::string window_bytes(const QString& text);

// One text window: the text area and the buttons below it.
class TextFrame final : public QWidget {
public:
    TextFrame(QtShell& form, const platform::TextWindow& window, const QFont& edit_font, const QFont& button_font);

    platform::TextWindowKind kind() const { return kind_; }
    QPlainTextEdit* edit() const { return edit_; }
    void show_text(const std::string& text);  // make the area hold text, last line in view
    static QSize client_size(const platform::TextWindow& window, const QFont& edit_font);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void lay_out();

    QtShell& form_;
    platform::TextWindowKind kind_;
    std::vector<platform::TextButton> specs_;
    QPlainTextEdit* edit_ = nullptr;
    std::vector<QPushButton*> buttons_;
    std::string shown_;  // the bytes the area shows
};

class QtShell final : public platform::ShellUi {
public:
    explicit QtShell(std::string_view program);
    ~QtShell() override;
    QtShell(const QtShell&) = delete;
    QtShell& operator=(const QtShell&) = delete;

    bool has_text_windows() const override { return true; }
    void create_frame(platform::TextWindow& window) override;
    void update_frame(const platform::TextWindow& window) override;
    void restore_frame(const platform::TextWindow& window) override;
    platform::Size frame_size(const platform::TextWindow& window) override;
    void move_frame(const platform::TextWindow& window, platform::Rect where) override;
    void screen_report(std::string_view) override {}

    void beep(int hertz, int milliseconds) override;
    void message_box(std::string_view caption, platform::BoxIcon icon, std::string_view text) override;
    bool ask_yes_no(std::string_view caption, std::string_view question) override;

    void pump_events() override;
    bool take_abort_request() override;
    bool hardcopy(std::string_view document, std::span<const std::string> lines) override;

    std::optional<platform::Rect> desktop_rect() override;
    platform::WindowContext* window_context() override { return &context_; }

    // From the widgets.
    void frame_closed(TextFrame& frame);
    void raise_abort() { abort_requested_ = true; }
    bool is_own_window(const QWidget* window) const;  // a text window or a box

    TextFrame* frame(platform::TextWindowKind kind) const;
    QWidget* main_window() const { return main_window_; }

private:
    void serve(bool user_input);  // throttled
    void wait_until_exposed(QWidget& frame);
    QSize decoration() const { return decoration_; }
    void note_decoration(const QWidget& frame);

    platform::WindowContext context_;
    QPointer<QWidget> main_window_;
    std::array<QPointer<TextFrame>, 2> frames_{};  // by kind: message, print
    QFont edit_font_;
    QFont button_font_;
    QSize decoration_;  // frame size minus client size, once a frame has been shown
    std::unique_ptr<QObject> key_filter_;
    bool restacked_ = false;  // the windows were stacked again with the decoration's size
    bool abort_requested_ = false;
    bool paint_pending_ = false;  // text was added since events were last served
    std::chrono::steady_clock::time_point last_pump_{};
    std::chrono::steady_clock::time_point last_paint_{};
    int boxes_up_ = 0;
};

}  // namespace qtshell::detail
