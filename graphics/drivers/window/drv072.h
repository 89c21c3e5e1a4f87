#pragma once
// The graphics-window driver (device code 72, "WINDOWS"): shows pictures in
// device windows on the screen, up to 30 of them, numbered 1..30; window 1 is
// opened with the device. Each device window is a Qt widget that paints
// itself from a backing QImage; the driver draws into the backing with the
// raster core (graphics/drivers/raster). The program registers it with
// kiro::set_driver(72, kirowin::DRV072).
//
// Opening needs a window system: without the shell's window-system context
// (platform::WindowSystemContext) or a QApplication the open answers the
// kernel's error 23 (status 233), and the picture module goes on with the
// dummy device.
//
// Device windows:
//   kind 1 top-level, 2 child of a device window, 3 child of an outside
//   window, 4 an outside window adopted unchanged. Outside windows are named
//   by integer handles that the windowed shell resolves (set_outside_windows);
//   a child of the application window whose handle is unknown is made
//   top-level instead.
//   A window's unit is the smaller of its largest x and largest y (client
//   size minus 1); positions, sizes and viewports are given in it. A window
//   that is resized keeps its picture at its top left: the backing grows with
//   it, and stays as it is when the window shrinks both ways.
//
// Rules the code keeps:
//  1. Every device window has its backing, whatever its options ask: the
//     widget can show the picture only from there. Nothing else records.
//  2. Window numbers outside 1..30 are refused (1051), and a window that
//     cannot be made leaves its number free (1001); no window is drawn into
//     through a number that does not name one.
//  3. The windows stay on the screen, with their pictures, when the device
//     is released; opening the device again closes them.
//
// Status codes (read by the kernel with control 'C'):
//   1001 the device window is not open, or could not be made
//   1011 opening a window that is open       1021 releasing window 1
//   1031 reparenting to a window that is not open
//   1041 reparenting a top-level window      1051 window number outside 1..30
//   1061 moving or resizing an adopted window
//   1071 opening a child of a window that is not open
//
// Input (controls 'F', 'H' and 'I': the tools) belongs to the input side:
// the driver's own input tools unless set_input_side puts another in their
// place; with none, 'F' answers "not served".
//
// Input tools (the driver sees class * 256 + index; numbers here are
// class * 100 + index). A request ('F') looks at the first tool of its list
// only: the hit tool (3) and the locators (201, 211) wait for an event of an
// input window and answer 1; another tool answers 0 (not served); an empty
// input window list, or a window system that went away, answers -1 (nothing
// came) at once. The time limit is not looked at.
//
// Event data ('H'; n = parameter 2 integers wanted; reals from the real word
// of parameter 5, as many as the tool has, whatever was asked):
//   3        integers 1..n: -1 each right after a request or when sampled
//            (0 each when there is no input window), else the last event
//            record; n + 1: the input window (the fixed window when the
//            position is fixed with one); reals: x, y (window units), the
//            aperture width and height (3 mm unless set), with -10.5, -20.5
//            or -30.5 in place of the width for the polygon searches 1..3
//   201, 211 integers 1..min(n, 4): the last event record (value, kind,
//            modifiers, press or key code; tool 201 adds 32 to each of the
//            value's bytes 2..4: "A" comes as "A   "); n + 1: the input
//            window; reals: x, y, anchor x, anchor y
//   401..405 integer 1: 1 when sampled with the button (401 left, 402 right)
//            held; integer 2: the input window
//   811      integer 1: the inquiry window's handle (its number while the
//            window system has it, else 0); 2: 1 when its client size
//            differs from the stored one (looked at while it needs no
//            refresh)
//   812      integers: left, right, bottom, top of the inquiry window in its
//            parent (pixels, y upward); reals: largest x and y in its units,
//            10000.0, metres per unit
// A tool that was set to sample mode (option -2) polls first: the input
// window becomes the listed window under the mouse, or none (0), and the
// hit position (unless fixed) or the locator position comes from the mouse.
// Sample mode ends with every event data.
//
// Tool options ('I'; word 1, word 2 ... the integers, reals 1 ...):
//   3        -2 sample; -3 a piece of the hit polygon (word 4 > 0 the last);
//            5 the aperture from the reals, echo -1 (-2 when word 2 is 1);
//            31 fixed position off, or on (word 2 = 1) at reals 1, 2 in
//            window word 3; 32 nothing; others set the position from the
//            reals and box search, 4 echo -1, 8..10 echo -2 (-3 and polygon
//            search 1..3 once a polygon is defined; echo -1 unless word 2 is
//            1, the search staying)
//   201, 211 -2 sample; else the reals set the position (not with 6 or 31),
//            then 7, 8 echo line or rectangle, 17, 18 the same starting at
//            the position, 31 report moves (word 2 = 1), 11 report presses,
//            32 nothing, any other no echo
//   401..405 -2 sample         4 the bell
//   801      word 1 becomes the inquiry window
//   802      -1 the current window only; 0 none, or every open window when
//            word 2 is not 0; 1..30 added (word 2 = 1) or removed
//   901      window word 1 gets the cursor shape word 2 (two words only)
//   902      window word 1 needs its size read again, unless word 2 is 1
//   others   WindowSpecial (911, 912)
// Refusals: 411 a tool not served by 'H' or 'I' (or sampled and not
// samplable), 1051 a window number outside 1..30, 1001 a window not open.
//
// Events. The device windows' widgets (and, in tests, a scripted source) hand
// what the window system reports to deliver(), which acts as the windows'
// window procedure: a resize or exposure changes the window's state at once,
// a close request only marks it (the window stays), and mouse buttons,
// moves, keys and the close and destroy notices are queued in order, with
// the mouse and key state of their moment. The queue is read only by
// WaitForInput; PumpMessages (a sample) and pumping the window system at any
// other time (the shell does so while a command runs) only add to it, so
// nothing the user did is lost. Shift+Esc in a graphics window, once a top-level one
// exists, is the abort key: it raises the shell's abort request
// (platform::RaiseAbortRequest), which the command's abort test asks with
// the Yes/No box, and is not queued.
//
//   event kinds queued: 3 button down, 4 button up, 5 mouse move, 7 character,
//   9 function key (F1..F16 as 1..16), 10 navigation key (value 33..47, the
//   key codes of page up, page down, end, home, left, up, right, down, select,
//   print, execute, print screen, insert, delete, help), 98 close request,
//   99 window destroyed
//   WaitForInput result kinds: 1 button, 2 character, 3 function key,
//   4 navigation key, 5 mouse move, 11 resized, 12 exposed, 13 close request
//   or destroyed
//   modifier bits: 1 Shift, 2 Caps Lock (never known on Qt), 4 Ctrl, 8 Alt
//
// Ctrl+V pastes the clipboard's text as typed characters: at most
// kPasteLimit of them, line ends as carriage returns, tabs kept, every other
// control character dropped; a pasted character never pastes again.

#include "graphics/kernel/kiro.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QImage;
class QWidget;

namespace kirowin {

inline constexpr int kWindows = 30;

void DRV072(int function_code);  // the driver entry (kiro::DRVOPN .. kiro::DRVCTL)

// --- Back-end operations the input side uses as well ------------------------------
void SetWindowCursor(int n, int shape);  // 0..16 a shape; -1 back to the arrow, or unset when it is the arrow
void SoundBell();

// --- The seam to the input side ---------------------------------------------------
class InputSide {
public:
    virtual ~InputSide() = default;
    virtual void control(kiro::DriverBlock& block) = 0;  // 'F', 'H' and 'I'
    virtual void released(int /*window*/) {}             // a device window was released
    virtual void opened() {}                             // the device was opened again
};
void set_input_side(InputSide* side);  // nullptr: none

// --- The event side ---------------------------------------------------------------
inline constexpr std::size_t kPasteLimit = 1024;  // characters one paste types at most

// What the window system reports about a device window, before translation.
// Positions are client pixels with y downward.
struct WindowEvent {
    enum class Type { button_down, button_up, mouse_move, key, resize, expose, close, destroy };
    Type type = Type::mouse_move;
    int window = 0;  // the device window's number
    int x = 0;
    int y = 0;
    int button = 0;     // the button pressed or released: 1 left, 2 right, 0 another
    int buttons = 0;    // the buttons held after the event: 1 left + 2 right
    int modifiers = 0;  // 1 Shift, 2 Caps Lock, 4 Ctrl, 8 Alt
    int key = 0;        // a key's Qt::Key code
    std::string text;   // what the key types, ISO 8859-1
    int width = 0;      // the new client size of a resize
    int height = 0;
};

// Where the window system's events come from: Qt by default, a script in tests.
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual void pump() = 0;  // delivers what has arrived; never blocks
    virtual bool wait() = 0;  // blocks until something arrives and delivers it; false when nothing ever will
    virtual std::string clipboard_text() = 0;  // ISO 8859-1; empty when the clipboard holds no text
};
void set_event_source(EventSource* source);  // nullptr: Qt's
void deliver(const WindowEvent& event);      // the window procedure of every device window

struct LocatorOptions {
    bool start_from_point = false;  // the rubber band starts at the start point, not at the press
    bool report_moves = false;
    bool report_presses = false;
};
// Waits for an event of a listed window (or of any window, for the window
// events while they are reported). echo: below 0 the hit echo (up-arrow
// cursor), 0 none (size-all cursor), above 0 the cross cursor, 7 with a rubber
// band line, 8 a rubber band rectangle. The start point is given in fractions
// of the window's smaller side, y upward. Out: position and anchor in client
// pixels (y downward); the event (value, kind, modifiers, 1 for a press or the
// key code of a navigation key); the event window as its position in the list
// (from 1), or its number for kinds 11 to 13. An empty list answers at once
// with kind 0, and so does a wait after which nothing can come.
void WaitForInput(int echo, const LocatorOptions& options, double start_x, double start_y, std::span<const int> windows,
                  int& x, int& y, int& anchor_x, int& anchor_y, std::span<int, 4> event, int& event_window);
// Delivers what the window system reported and leaves every queued event
// for the next wait; answers the last mouse position, its window (0 when
// none) and for button 1 or 2 whether it is held now (1) or not (0).
void PumpMessages(int& x, int& y, int& window, int button, int& state);
// Tool 911 reports window events (first integer not 0) in WaitForInput or not;
// tool 912 scrolls window (first integer) down by the second integer in
// pixels (up when negative). Status 411 for another tool, 1051 for a window
// number outside 1..30, 1001 for a window that is not open.
void WindowSpecial(int tool, std::span<const int> integers, std::span<const float> reals, int& status);

// --- What the driver shows, for the input side and the tests ------------------------
QWidget* window_widget(int n);      // none when window n is not open
const QImage* window_image(int n);  // the picture of window n; none when not open
int current_window();               // 0 before the open
int window_kind(int n);             // 0 when not open

// Outside windows by their handles; the windowed shell registers the lookup.
using OutsideWindows = std::function<QWidget*(int handle)>;
void set_outside_windows(OutsideWindows find);

// Every back-end call is noted here while set ("polyline 1 1 0: 10,10 20,20",
// "create 1 1 0: 246,0 491x294 KIRO-F 01", "clear 1", ...).
void set_call_log(std::vector<std::string>* log);

void reset_for_tests();  // closes every device window and forgets the seams

}  // namespace kirowin
