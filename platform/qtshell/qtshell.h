#pragma once
// The windowed form of the shell on Qt 6 Widgets. It owns the program's one
// QApplication, which it creates at start and never runs: window events are
// served only when the program polls (platform::ShellUi::pump_events, the
// boxes, and the graphics window's input wait).
//
// What it shows:
//   main window    a hidden widget titled "<program>: System window"; it owns
//                  nothing and is named to the graphics-window driver by the
//                  handle kMainWindowHandle (the HWND named argument)
//   text windows   the message and print windows: a read-only, unwrapped text
//                  area in a fixed-pitch face (Courier New, else Liberation
//                  Mono, else DejaVu Sans Mono, else the system's fixed face)
//                  sized in character cells, light grey, with the print
//                  window's buttons in a row below; shown when text arrives.
//                  A closed window is forgotten and made again, empty, where
//                  it was, by the next text
//   boxes          QMessageBox, application-modal, one OK button; the abort
//                  question has YES and NO
//   abort key      Shift+Esc on any window other than the text windows and
//                  the boxes (the graphics windows) raises the abort request;
//                  it is a key of this program's windows, not of the desktop
//   hardcopy       QPrinter on the default printer, one line of the text per
//                  printer line, a new page when one is full
//
// Events are served at most every kPumpInterval while the program is busy;
// appending text serves only paint and window events, so a click is handled
// where the program polls and never inside an append.
//
// Without a display no toolkit is started: with QT_QPA_PLATFORM set, Qt is
// started on the platform it names; otherwise a display must be named by
// DISPLAY (X11) or WAYLAND_DISPLAY. A platform or display that cannot be
// opened counts as none.

#include "platform/shell.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QMessageBox;
class QPlainTextEdit;
class QWidget;

namespace qtshell {

inline constexpr int kMainWindowHandle = 1;  // the value StartShell gives HWND
inline constexpr std::chrono::milliseconds kPumpInterval{20};

// The windowed form, or none when no display can be opened.
std::unique_ptr<platform::ShellUi> open_windowed_form(std::string_view program);
// Hands open_windowed_form to the shell's start (platform::set_windowed_form_factory).
void register_windowed_form();
// The main window for its handle, else none (kirowin::set_outside_windows).
QWidget* outside_window(int handle);

// --- For tests ---------------------------------------------------------------------
// Runs once a box is up, inside its wait, with the box; it answers it by
// pressing a button. Without one a box waits for the user.
using BoxHook = std::function<void(QMessageBox&)>;
void set_box_hook(BoxHook hook);
// Hardcopies go to this PDF file instead of the default printer, when set.
void set_hardcopy_file(std::string path);
QWidget* frame_widget(platform::TextWindowKind kind);      // none while no frame exists
QPlainTextEdit* text_area(platform::TextWindowKind kind);  // the frame's text, or none
QWidget* main_window();                                    // none without the form
void reset_for_tests();                                    // forgets the hooks; the QApplication stays

}  // namespace qtshell
