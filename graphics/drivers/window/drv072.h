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
//   that is resized keeps its picture; the backing grows with it.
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
// Input (controls 'F', 'H' and 'I': events, the input wait and the tools)
// belongs to the input side, which registers itself; without one 'F' answers
// "not served".

#include "graphics/kernel/kiro.h"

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
    virtual void released(int /*window*/) {}            // a device window was released
    virtual void opened() {}                             // the device was opened again
};
void set_input_side(InputSide* side);  // nullptr: none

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
