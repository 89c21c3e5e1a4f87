#pragma once
// The shell: message boxes, the message and print windows, the abort query,
// event pumping, text hardcopy and the desktop size, behind one interface
// (`ShellUi`) with several forms:
//
//   form        text windows   boxes                     abort request
//   terminal    none           "Caption: text" on        Ctrl+C, confirmed on the
//                              standard error, no wait   terminal when interactive
//   recording   kept in the    recorded                  scripted
//               window records
//   windowed    toolkit windows, built in the window target and installed
//               through the windowed-form factory
//
// The computing side reaches the shell only through the routines below; the
// forms differ only in how they show what these routines decide.
//
// Text windows. The message window (80 x 8 characters) shows every message
// line, the print window (80 x 24, with the buttons Clear, Stop, Print All and
// Print Selected) shows screen reports. Both hold at most 30000 characters:
// when a new text does not fit, the older text is dropped up to the end of a
// line at or after the middle (more when the new text needs it). Every line
// ends in CR LF. The print window's stop flag drops screen reports until the
// next report starts (StartPrintReport).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// --- Message boxes -------------------------------------------------------
inline constexpr int kBoxInformation = 100;
inline constexpr int kBoxWarning = 101;
inline constexpr int kBoxError = 102;  // beeps 440 Hz for 100 ms first
inline constexpr int kBoxHelp = 110;

enum class BoxIcon { information, exclamation, error, question };

struct BoxStyle {
    std::string_view caption;  // empty for an unknown code
    BoxIcon icon;
    bool beep;
};
BoxStyle box_style(int code);

// --- Text windows ------------------------------------------------------
enum class TextWindowKind { message, print };
enum class ButtonAction { clear, stop, print_all, print_selected };

struct TextButton {
    std::string label;
    std::string tooltip;
    ButtonAction action;
};

inline constexpr std::size_t kTextLimit = 30000;  // characters a text window holds
inline constexpr std::size_t kMaxTextWindows = 10;

struct TextWindow {
    TextWindowKind kind;
    std::string name;   // "Message" or "Print"; also a hardcopy's document name
    std::string title;  // frame title
    std::string icon;   // "MSGWIN" or "PRINTWIN"
    int columns = 80;
    int rows = 8;
    std::size_t limit = kTextLimit;
    std::vector<TextButton> buttons;
    Rect saved{10, 10, 10, 10};  // where the frame is (re)created
    bool frame = false;          // the frame exists
    bool shown = false;          // the frame has been shown
    std::string text;            // what the window holds, lines ending in CR LF
};

// An opaque window-system context, handed to the graphics-window driver in
// place of the main window and program instance handles. The windowed form
// derives its own.
class WindowContext {
public:
    virtual ~WindowContext() = default;
};

// What a form of the shell does. The routines below decide; a form shows.
class ShellUi {
public:
    virtual ~ShellUi() = default;

    // Text windows. A form without them gets screen reports line by line.
    virtual bool has_text_windows() const = 0;
    virtual void create_frame(TextWindow& window) = 0;         // hidden, at window.saved, empty
    virtual void update_frame(const TextWindow& window) = 0;   // show, last line in view
    virtual void restore_frame(const TextWindow& window) = 0;  // un-minimise
    virtual Size frame_size(const TextWindow& window) = 0;     // frame around columns x rows
    virtual void move_frame(const TextWindow& window, Rect where) = 0;
    virtual void screen_report(std::string_view line) = 0;  // a print line, no window

    // Boxes: never owned, one OK button.
    virtual void beep(int hertz, int milliseconds) = 0;
    virtual void message_box(std::string_view caption, BoxIcon icon, std::string_view text) = 0;
    virtual bool ask_yes_no(std::string_view caption, std::string_view question) = 0;

    // Events and the abort request.
    virtual void pump_events() = 0;         // serve pending window events; throttled by the form
    virtual bool take_abort_request() = 0;  // true once per request; clears it
    // A file that becomes readable when an abort request comes, for a read
    // that waits at the terminal to wait on as well; -1 when the form has none.
    virtual int abort_wake_fd() { return -1; }

    // Hardcopy on the default printer: false when there is none.
    virtual bool hardcopy(std::string_view document, std::span<const std::string> lines) = 0;

    virtual std::optional<Rect> desktop_rect() = 0;  // none when unknown
    virtual WindowContext* window_context() = 0;     // none without a window system
};

// --- The terminal form ---------------------------------------------------
struct TerminalOptions {
    int output_fd = 1;                  // screen reports
    int error_fd = 2;                   // boxes
    std::string tty_path = "/dev/tty";  // where an abort is confirmed
    bool interactive = false;           // confirm an abort by asking; otherwise accept it
    bool catch_interrupt = false;       // Ctrl+C (SIGINT) raises an abort request
};
// The standard streams, interactive when stdin and stderr are terminals, Ctrl+C caught.
TerminalOptions default_terminal_options();
std::unique_ptr<ShellUi> make_terminal_shell(const TerminalOptions& options);

// --- The recording form (tests) --------------------------------------------
class RecordingShell : public ShellUi {
public:
    explicit RecordingShell(bool text_windows = true) : text_windows_(text_windows) {}

    // What the shell did, in order: "frame Message", "show Message",
    // "restore Print", "move Print 0 0 10 10", "report <line>", "beep 440 100",
    // "box Error: <text>", "ask Abort command: <question>", "hardcopy Print <n>".
    std::vector<std::string> events;
    std::vector<std::vector<std::string>> hardcopies;  // the lines of each one printed
    int pending_aborts = 0;                            // requests take_abort_request answers
    std::vector<bool> answers;                         // answers of ask_yes_no, first first; YES when used up
    std::function<void()> on_pump;                     // runs inside pump_events (a click, say)
    std::optional<Rect> desktop;
    bool printer = true;
    Size frame{660, 140};  // every frame's size

    bool has_text_windows() const override { return text_windows_; }
    void create_frame(TextWindow& window) override;
    void update_frame(const TextWindow& window) override;
    void restore_frame(const TextWindow& window) override;
    Size frame_size(const TextWindow& window) override;
    void move_frame(const TextWindow& window, Rect where) override;
    void screen_report(std::string_view line) override;
    void beep(int hertz, int milliseconds) override;
    void message_box(std::string_view caption, BoxIcon icon, std::string_view text) override;
    bool ask_yes_no(std::string_view caption, std::string_view question) override;
    void pump_events() override;
    bool take_abort_request() override;
    bool hardcopy(std::string_view document, std::span<const std::string> lines) override;
    std::optional<Rect> desktop_rect() override { return desktop; }
    WindowContext* window_context() override { return nullptr; }

private:
    bool text_windows_;
    std::size_t next_answer_ = 0;
};

// --- The shell in use ------------------------------------------------------
// Until a form is installed the terminal form on the standard streams serves
// (without catching Ctrl+C), so boxes raised before start-up are not lost.
void install_shell(std::unique_ptr<ShellUi> form);
ShellUi& shell();
// The windowed form, registered by the window target; the factory returns none
// when no display can be opened.
using WindowedFormFactory = std::function<std::unique_ptr<ShellUi>(std::string_view program)>;
void set_windowed_form_factory(WindowedFormFactory factory);
std::unique_ptr<ShellUi> open_windowed_form(std::string_view program);  // none without factory or display

// --- A display that goes away ------------------------------------------------
// When the window system's connection breaks (its server ended, a remote
// session dropped), the toolkit would end the process at once, and the
// run's work with it. The windowed form hands over to the program's hook
// first: the hook stops the run in order (the command under way taken
// back, the commands before saved) and does not return. From the moment
// the display is lost the forms serve no events and wait for no one.
using DisplayLostHook = void (*)();
void set_display_lost_hook(DisplayLostHook hook);
void report_display_lost();  // marks the display lost and runs the hook, once
bool display_lost();
// While a hold lives (a command taken back, the model saved) and once a
// stop signal came (the run is ending), the forms serve no window events:
// a display lost meanwhile is noticed only where nothing is half done.
class EventHold {
public:
    EventHold();
    ~EventHold();
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;
};
bool events_held();

// --- Routines ----------------------------------------------------------------
void ShowMsgBox(int code, std::string_view text);  // modal where the form allows; the 102 box beeps first
void GetDesktopRect(Rect& rect);                   // the desktop, else 0, 0, 1024, 768
void WriteMsgWin(std::string_view text);           // append one line to the message window
int WritePrintWin(std::string_view text);          // append one line to the print window; returns 0
int MsgWinExists(int& flag);                       // 1 when the message window is set up
void AddTextButton(std::string_view label, std::string_view tooltip, ButtonAction action);  // for the next window
bool CreateTextWindow(TextWindowKind kind, std::string_view name, std::string_view title, std::string_view icon,
                      int columns, int rows);           // false when ten exist
void CreateTextWindows(std::string_view title_prefix);  // the message and the print window
void ArrangeTextWindows();                              // stack them up from the desktop's bottom left
void AppendText(TextWindow& window, std::string_view text, std::size_t limit);
void HardcopyText(const TextWindow* window, std::string_view text);  // window may be none
int QueryAbortRequest();   // 1 when the user asked to abort and confirmed, else 0
void RaiseAbortRequest();  // an abort key seen in a window outside the shell (Shift+Esc in a graphics window)
int abort_wake_fd();       // the form's wake-up file for reads at the terminal; -1 when none
void StartPrintReport();   // clears the print window's stop flag
WindowContext* WindowSystemContext();  // none without a window system

// Window events the windowed form hands back.
void PressTextButton(TextWindowKind kind, std::size_t index, std::string_view selection);
void TextWindowClosed(TextWindowKind kind, Rect where);
TextWindow* FindTextWindow(TextWindowKind kind);  // none when not set up
bool PrintOutputStopped();

// --- Pure parts, over text ---------------------------------------------------
std::string_view trim_window_text(std::string_view text);  // cut after the last character neither white space nor NUL
std::string window_line(std::string_view text);            // trimmed, with CR LF added
void append_text(std::string& window_text, std::string_view text, std::size_t limit);
std::vector<std::string> hardcopy_lines(std::string_view text);  // cut at each CR; LF after it skipped
std::vector<std::vector<std::string>> hardcopy_pages(std::span<const std::string> lines, int lines_per_page);
std::string main_window_title(std::string_view program);  // "<program>: System window"
Rect main_window_rect(bool line_mode, Rect desktop);
int edit_font_points(int desktop_height, int dpi_x, int dpi_y);
int button_font_points(int desktop_height);
struct FrameLayout {
    Rect edit;
    std::vector<Rect> buttons;  // empty when the edit area would keep fewer than 4 lines
};
FrameLayout layout_text_frame(Size client, int edit_line_height, int button_char_width, int button_line_height,
                              std::span<const TextButton> buttons);
std::vector<Rect> stack_text_windows(Rect desktop, std::span<const Size> frames);

inline constexpr std::string_view kAbortCaption = "Abort command";
inline constexpr std::string_view kAbortQuestion = "Enter YES to abort command, NO to continue";

void reset_shell_for_tests();  // no windows, no buttons queued, the default form

}  // namespace platform
