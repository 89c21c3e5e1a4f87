#pragma once
// The graphics-window driver's state; included by graphics/drivers/window/*.cpp only.

#include "graphics/drivers/raster/kiroras.h"
#include "graphics/drivers/window/drv072.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kirowin::detail {

inline constexpr int kNotOpen = 1001;
inline constexpr int kAlreadyOpen = 1011;
inline constexpr int kFirstWindow = 1021;
inline constexpr int kNoNewParent = 1031;
inline constexpr int kTopLevelParent = 1041;
inline constexpr int kBadNumber = 1051;
inline constexpr int kAdopted = 1061;
inline constexpr int kNoParent = 1071;
inline constexpr int kNoDisplay = 233;  // the kernel's error 23: the device cannot be opened

struct Window;

// A device window of kinds 1 to 3: paints itself from the backing, with a
// rubber band over it, and hands what the window system reports to deliver().
class GraphWidget : public QWidget {
public:
    GraphWidget(Window& window, int number, QWidget* parent);
    ~GraphWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mouse(WindowEvent::Type type, const QMouseEvent& event);

    Window& window_;
    int number_;
};

// An adopted outside window (kind 4) paints the backing through this filter.
class BackingFilter : public QObject {
public:
    explicit BackingFilter(Window& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window& window_;
};

struct Window {
    int kind = 0;    // 0 not open
    int parent = 0;  // device window (kind 2), minus the outside handle (kind 3)
    int largest_x = 0;
    int largest_y = 0;
    double unit = 1.0;
    int background = 0;
    bool refresh = false;
    int cursor = -1;
    int state = 0;  // what the event side reports: 1 resized, 10 + a close request
    std::string title;
    QSize client;                           // the client size last reported
    QPointer<QWidget> widget;               // made by the driver (kinds 1-3) or adopted (4)
    std::unique_ptr<BackingFilter> filter;  // kind 4 only
    QImage backing;
};

struct Screen {
    int largest_x = 0;  // HORZRES - 1
    int largest_y = 0;
    int width_mm = 0;  // HORZSIZE
    int highest_colour = 1;
    bool colour = false;  // more than two colours
    int highest_pattern = 0;
};

// An event as the window procedure queues it.
struct QueuedEvent {
    int kind = 0;  // 3 down, 4 up, 5 move, 7 character, 9 function key, 10 navigation key, 98 close, 99 destroyed
    int value = 0;
    int x = 0;  // the mouse, client pixels, y downward
    int y = 0;
    int window = 0;
    int buttons = 0;  // held: 1 left + 2 right
    int modifiers = 0;
};

// Qt's event loop as the event source. A stop signal (SIGTERM, SIGHUP)
// wakes a wait through the signals' wake-up pipe, watched by a notifier in
// the event loop, and the wait then says that nothing more will come: the
// run is ending.
class QtEvents final : public EventSource {
public:
    void pump() override;
    bool wait() override;
    std::string clipboard_text() override;

private:
    QPointer<QSocketNotifier> wake_;  // a child of the application, gone with it
};

struct RubberBand {
    int window = 0;  // 0: none in progress
    int echo = 0;    // 7 line, 8 rectangle
    QPoint anchor;
    QPoint end;
};

struct Events {
    std::deque<QueuedEvent> queue;
    bool hotkey = false;                // a top-level window takes Shift+Esc as the abort key
    bool report_window_events = false;  // tool 911
    QueuedEvent mouse;                  // the last mouse event queued: where the mouse is
    QueuedEvent last;                   // the last event taken from the queue
    bool left = false;                  // the buttons as the taken events left them
    bool right = false;
    RubberBand band;
    EventSource* source = nullptr;  // none: qt
    QtEvents qt;
};

// The input tools' state; the defaults are those of an open device.
struct HitTool {
    double x = 0.5;  // window units of the input window
    double y = 0.5;
    bool explicit_aperture = false;
    double width = 0.0;  // the explicit aperture, window units
    double height = 0.0;
    int echo = -1;   // -1, -2 or -3
    int search = 0;  // 0 box, 1 polygon, 2 elements inside, 3 named groups inside
    bool fixed = false;
    double fixed_x = 0.0;
    double fixed_y = 0.0;
    int fixed_window = 0;   // 0: the input window
    bool polygon = false;   // a hit polygon was defined
    bool answered = false;  // a request has just been answered
};

struct Locator {     // tools 201 and 211
    double x = 0.5;  // window units of the input window
    double y = 0.5;
    double anchor_x = 0.5;
    double anchor_y = 0.5;
    int echo = 0;  // 0 none, 7 rubber band line, 8 rubber band rectangle
    LocatorOptions options;
};

struct Input {
    std::vector<int> list;     // the input windows, when not the current window only
    bool current_only = true;  // the list is the current window at each request
    int window = 1;            // the window of the last event; 0 when none
    HitTool hit;
    Locator locator;
    bool sample = false;         // the next event data are sampled
    std::array<int, 4> event{};  // the last event: value, kind, modifiers, press or key code
    int inquiry = 0;             // the window of the window inquiries (tool 801)
};

// Controls 'F', 'H' and 'I': the driver's own input side.
class InputTools final : public InputSide {
public:
    void control(kiro::DriverBlock& block) override;
    void released(int window) override;
    void opened() override;
};

struct State final : kiroras::Driver {
    Screen screen;
    std::array<Window, kWindows> windows;
    int current = 0;
    int setup = 0;

    Events events;
    Input tools;
    InputTools input_tools;
    InputSide* input = &input_tools;
    OutsideWindows outside;

    double unit() const override;
    double millimetres_per_unit() const override;
    int background() const override;
    int highest_colour() const override { return screen.highest_colour; }
    int highest_pattern() const override { return screen.highest_pattern; }
    bool colour_screen() const override { return screen.colour; }
    void drawn() override;

    void open_device(kiro::DriverBlock& block) override;
    void describe_device(kiro::DriverBlock& block) override;  // the current window set up first
    void other_control(kiro::DriverBlock& block) override;    // 'F', 'H' and 'I': the input side
    void window_instruction(kiro::DriverBlock& block) override;
    void clear() override;                               // every open window
    void final_clear() override;                         // the windows stay with their pictures
    bool ready_to_draw() override;                       // the current window set up, unless it is; false without one
    void restored() override;                            // the current window set up again
    void other_mode(kiro::DriverBlock& block) override;  // erase and highlighting
    void before_measure() override;                      // a window set up, when none is

    ~State() override;
};

State& state();
bool state_exists();  // false while the state is being made or destroyed
void reset_state();

Window* window(int n);  // none outside 1..30
void note(std::string line);

// The back-end's window operations.
bool OpenDisplay(int palette, int scheme);
// Makes window n with its backing; false when it cannot be made. The border
// flag draws nothing: a child is a plain area of its parent.
bool CreateGraphWindow(int n, int kind, int parent, int hidden, int background, int x, int y, int width, int height,
                       int border, const std::string& title);
void SelectGraphWindow(int n);
void WindowOperation(int operation, int n, int value1, int value2);
void GetWindowSize(int n, bool store, int& largest_x, int& largest_y);
void ClearGraphWindow(int n);
void destroy_windows_of(State& s);  // every widget the driver made; adopted windows are let go
// The backing after the client became width x height: kept when it is no
// smaller in either direction, else a new one of the client size, in the
// background colour, with the old picture at its top left.
void resize_backing(Window& w, int width, int height);
// The event side's part of releasing window n and of opening the display.
void forget_events_of(int n);
void reset_events();
bool has_band(int n);                      // a rubber band is drawn in window n
void draw_band(QPainter& painter, int n);  // the rubber band of window n, over what the painter holds

// The size of the parent of a window of this kind and parent.
void parent_size(int kind, int parent, int& largest_x, int& largest_y);

}  // namespace kirowin::detail
