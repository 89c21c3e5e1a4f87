// The event side of the graphics windows: the window procedure that turns
// what the window system reports into window states and queued events, the
// input wait with its echo cursors and rubber band, the pump that sampling
// uses, and the special tools 911 and 912.

#include "graphics/drivers/window/drv072.h"
#include "graphics/drivers/window/state.h"

#include "platform/shell.h"
#include "platform/signals.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kirowin::detail {

// --- The Qt source ------------------------------------------------------------------

// Once the display is lost no event is served: the toolkit would end the
// process at the first.
void QtEvents::pump()
{
    if (QCoreApplication::instance() != nullptr && !platform::display_lost() && !platform::events_held())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtEvents::wait()
{
    if (QCoreApplication::instance() == nullptr || platform::stop_requested() || platform::display_lost())
        return false;
    // The pipe stays readable until the stop is taken: the notifier wakes
    // the loop once and is then switched off, so that it does not fire
    // again and again while the caller ends its wait.
    if (!wake_ && platform::signal_wake_fd() >= 0) {
        wake_ = new QSocketNotifier(platform::signal_wake_fd(), QSocketNotifier::Read, QCoreApplication::instance());
        QSocketNotifier* notifier = wake_;
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] { notifier->setEnabled(false); });
    }
    if (wake_)
        wake_->setEnabled(true);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !platform::stop_requested();
}

std::string QtEvents::clipboard_text()
{
    const QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                      ? QGuiApplication::clipboard()
                                      : nullptr;
    std::string text;
    if (clipboard == nullptr)
        return text;
    for (const QChar c : clipboard->text())
        if (c.unicode() <= 255)
            text += static_cast<char>(c.unicode());
    return text;
}

namespace {

EventSource& source()
{
    Events& e = state().events;
    return e.source != nullptr ? *e.source : e.qt;
}

// --- Translation ----------------------------------------------------------------------

constexpr int kShift = 1;
constexpr int kCtrl = 4;
constexpr int kAlt = 8;

int function_key(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F16 ? key - Qt::Key_F1 + 1 : 0; }

// The key codes 33..47 of the navigation keys.
int navigation_key(int key)
{
    switch (key) {
    // clang-format off
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Select: return 41;
    case Qt::Key_Printer: return 42;
    case Qt::Key_Execute: return 43;
    case Qt::Key_Print: return 44;  // print screen
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    default: return 0;
        // clang-format on
    }
}

// The characters a key types. Ctrl with a letter types its control code, as
// do Return, Backspace, Tab and Escape when the window system gave no text;
// with Alt a key types nothing.
std::string typed(const WindowEvent& event)
{
    if ((event.modifiers & kAlt) != 0)
        return {};
    if ((event.modifiers & kCtrl) != 0 && event.key >= Qt::Key_A && event.key <= Qt::Key_Z)
        return std::string(1, static_cast<char>(event.key - Qt::Key_A + 1));
    if (!event.text.empty())
        return event.text;
    switch (event.key) {
    // clang-format off
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Tab: return "\t";
    case Qt::Key_Escape: return "\x1b";
    default: return {};
        // clang-format on
    }
}

// Clipboard text as typed characters: line ends become carriage returns,
// tabs stay, other control characters (Ctrl+V among them) are dropped.
std::string pasted(std::string_view clipboard)
{
    std::string text;
    for (std::size_t i = 0; i < clipboard.size() && text.size() < kPasteLimit; ++i) {
        const auto c = static_cast<unsigned char>(clipboard[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < clipboard.size() && clipboard[i + 1] == '\n')
                ++i;
            text += '\r';
        } else if (c == '\t' || (c >= 32 && c != 127 && (c < 128 || c >= 160))) {
            text += static_cast<char>(c);
        }
    }
    return text;
}

void enqueue(Events& e, QueuedEvent event)
{
    // A move replaces a move of the same window just before it: only where
    // the mouse went matters, and a busy program would gather thousands.
    if (event.kind == 5 && !e.queue.empty() && e.queue.back().kind == 5 && e.queue.back().window == event.window &&
        e.queue.back().buttons == event.buttons)
        e.queue.back() = event;
    else
        e.queue.push_back(event);
}

void type_characters(Events& e, const WindowEvent& event, std::string_view text)
{
    for (const char c : text)
        enqueue(e, {.kind = 7,
                    .value = static_cast<unsigned char>(c),
                    .x = e.mouse.x,
                    .y = e.mouse.y,
                    .window = event.window,
                    .buttons = e.mouse.buttons,
                    .modifiers = event.modifiers});
}

void key(Events& e, const WindowEvent& event)
{
    if (event.key == Qt::Key_Escape && (event.modifiers & kShift) != 0 && e.hotkey) {
        platform::RaiseAbortRequest();
        return;
    }
    const QueuedEvent at{
        .x = e.mouse.x, .y = e.mouse.y, .window = event.window, .buttons = e.mouse.buttons, .modifiers = event.modifiers};
    if (const int f = function_key(event.key); f != 0) {
        QueuedEvent queued = at;
        queued.kind = 9;
        queued.value = f;
        enqueue(e, queued);
        return;
    }
    if (const int code = navigation_key(event.key); code != 0) {
        QueuedEvent queued = at;
        queued.kind = 10;
        queued.value = code;
        enqueue(e, queued);
        return;
    }
    const std::string text = typed(event);
    if (text == "\x16") {
        type_characters(e, event, pasted(source().clipboard_text()));
        return;
    }
    type_characters(e, event, text);
}

void resized(Window& w, const WindowEvent& event)
{
    const QSize size(event.width, event.height);
    if (!w.backing.isNull()) {
        if (size == w.client)
            return;
        resize_backing(w, event.width, event.height);
    }
    w.client = size;
    w.state = w.state >= 10 ? 11 : 1;
}

// What the window procedure does with a queued event when it is taken.
void take(Events& e, const QueuedEvent& event)
{
    e.last = event;
    switch (event.kind) {
    case 3:
    case 4:
        (event.value == 1 ? e.left : e.right) = event.kind == 3;
        break;
    case 5:
        e.left = (event.buttons & 1) != 0;
        e.right = (event.buttons & 2) != 0;
        break;
    default:
        break;
    }
}

Qt::CursorShape echo_cursor(int echo)
{
    return echo > 0 ? Qt::CrossCursor : echo == 0 ? Qt::SizeAllCursor : Qt::UpArrowCursor;
}

// The cursor of each listed window whose shape the program has not set.
void show_cursor(std::span<const int> windows, Qt::CursorShape shape)
{
    for (const int n : windows) {
        const Window* w = window(n);
        if (w != nullptr && w->kind != 0 && w->cursor == -1 && w->widget)
            w->widget->setCursor(QCursor(shape));
    }
}

QSize client_size(const Window& w)
{
    if (w.widget)
        return w.widget->size();
    return w.client;
}

void update_band(const RubberBand& band)
{
    const Window* w = window(band.window);
    if (w != nullptr && w->widget)
        w->widget->update();
}

struct Result {
    bool done = false;
    int kind = 0;
    int value = 0;
    int modifiers = 0;
    int fourth = 0;
    int window = 0;  // the event window as the caller gets it
    QPoint at;
    QPoint anchor;
};

}  // namespace

void reset_events()
{
    Events& e = state().events;
    e.queue.clear();
    e.report_window_events = false;
    e.mouse = {};
    e.last = {};
    e.left = false;
    e.right = false;
    e.band = {};
}

// Events of a released window go with it.
void forget_events_of(int n)
{
    Events& e = state().events;
    std::erase_if(e.queue, [n](const QueuedEvent& event) { return event.window == n; });
    if (e.band.window == n)
        e.band = {};
    if (e.mouse.window == n)
        e.mouse.window = 0;
}

bool has_band(int n) { return state().events.band.window == n; }

void draw_band(QPainter& painter, int n)
{
    const RubberBand& band = state().events.band;
    if (band.window != n)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Inverted, so the band shows on any picture; the picture itself is never touched.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    if (band.echo == 7) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(band.anchor, band.end);
    } else {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The outline runs through both corners.
        const QPoint corner(std::min(band.anchor.x(), band.end.x()), std::min(band.anchor.y(), band.end.y()));
        painter.drawRect(
            QRect(corner, QSize(std::abs(band.end.x() - band.anchor.x()), std::abs(band.end.y() - band.anchor.y()))));
    }
}

}  // namespace kirowin::detail

// --- The window procedure ----------------------------------------------------------------

void kirowin::deliver(const WindowEvent& event)
{
    using namespace detail;
    if (!state_exists())
        return;
    Window* w = window(event.window);
    if (w == nullptr || w->kind == 0)
        return;  // not a device window
    Events& e = state().events;
    const int n = event.window;
    switch (event.type) {
    case WindowEvent::Type::button_down:
    case WindowEvent::Type::button_up:
    case WindowEvent::Type::mouse_move: {
        const bool move = event.type == WindowEvent::Type::mouse_move;
        if (!move && event.button != 1 && event.button != 2)
            return;
        const QueuedEvent queued{.kind = move                                           ? 5
                                         : event.type == WindowEvent::Type::button_down ? 3
                                                                                        : 4,
                                 .value = move ? 0 : event.button,
                                 .x = event.x,
                                 .y = event.y,
                                 .window = n,
                                 .buttons = event.buttons,
                                 .modifiers = event.modifiers};
        e.mouse = queued;
        enqueue(e, queued);
        return;
    }
    case WindowEvent::Type::key:
        key(e, event);
        return;
    case WindowEvent::Type::resize:
        resized(*w, event);
        return;
    case WindowEvent::Type::expose:
        if (w->backing.isNull() && w->state % 10 == 0)
            w->state += 2;
        return;
    case WindowEvent::Type::close:
        if (w->state < 10) {
            w->state += 10;
            enqueue(e, {.kind = 98, .value = n, .x = e.mouse.x, .y = e.mouse.y, .window = n});
        }
        return;
    case WindowEvent::Type::destroy:
        enqueue(e, {.kind = 99, .value = n, .x = e.mouse.x, .y = e.mouse.y, .window = n});
        w->widget.clear();  // the handle is forgotten; the picture stays in the backing
        return;
    }
}

void kirowin::set_event_source(EventSource* source) { detail::state().events.source = source; }

// --- The input wait -------------------------------------------------------------------------

void kirowin::WaitForInput(int echo, const LocatorOptions& options, double start_x, double start_y,
                           std::span<const int> windows, int& x, int& y, int& anchor_x, int& anchor_y,
                           std::span<int, 4> event, int& event_window)
{
    using namespace detail;
    Events& e = state().events;
    Result result;
    const auto position_of = [&](int n) {
        const auto found = std::find(windows.begin(), windows.end(), n);
        return found == windows.end() ? 0 : static_cast<int>(found - windows.begin()) + 1;
    };
    const auto finish = [&](const QueuedEvent& taken, int kind, int value, int fourth, int window_out) {
        result = {.done = true,
                  .kind = kind,
                  .value = value,
                  .modifiers = taken.modifiers,
                  .fourth = fourth,
                  .window = window_out,
                  .at = QPoint(taken.x, taken.y),
                  .anchor = QPoint(taken.x, taken.y)};
    };

    // Step by step as each event is taken, so the events after the one that
    // ends the wait stay queued for the next.
    const auto handle = [&](const QueuedEvent& taken) {
        RubberBand& band = e.band;
        const bool banding = band.window != 0;
        const int position = position_of(taken.window);
        if (position == 0 && !banding)
            return;
        switch (taken.kind) {
        case 3:
            if (echo == 0 && options.report_presses) {
                finish(taken, 1, taken.value, 1, position);
            } else if ((echo == 7 || echo == 8) && !banding) {
                const Window& w = *window(taken.window);
                QPoint anchor(taken.x, taken.y);
                if (options.start_from_point) {
                    const QSize size = client_size(w);
                    const int side = std::max(std::min(size.width(), size.height()) - 1, 0);
                    anchor = QPoint(static_cast<int>(start_x * side),
                                    size.height() - 1 - static_cast<int>(start_y * side));
                }
                band = {.window = taken.window, .echo = echo, .anchor = anchor, .end = QPoint(taken.x, taken.y)};
                update_band(band);
            }
            return;
        case 4:
            if (banding) {
                if (taken.window != band.window)
                    return;
                const QPoint anchor = band.anchor;
                update_band(band);
                band = {};
                finish(taken, 1, taken.value, 0, position_of(taken.window));
                result.anchor = anchor;
            } else if (echo <= 0) {
                finish(taken, 1, taken.value, 0, position);
            }
            return;
        case 5:
            if (banding) {
                if (taken.window != band.window)
                    return;
                const QSize size = client_size(*window(band.window));
                band.end = QPoint(std::clamp(taken.x, 0, std::max(size.width() - 1, 0)),
                                  std::clamp(taken.y, 0, std::max(size.height() - 1, 0)));
                update_band(band);
            } else if (options.report_moves) {
                finish(taken, 5, 0, 0, position);
            }
            return;
        case 7:
        case 9:
        case 10:
            if (banding)
                return;
            if (taken.kind == 10)
                finish(taken, 4, (e.left ? 1 : 0) + (e.right ? 2 : 0), taken.value, position);
            else
                finish(taken, taken.kind == 7 ? 2 : 3, taken.value, 0, position);
            return;
        case 98:
        case 99:
            if (e.report_window_events)
                finish(taken, 13, taken.value, 0, taken.window);
            return;
        default:
            return;
        }
    };

    if (!windows.empty()) {
        show_cursor(windows, echo_cursor(echo));
        e.band = {};
        source().pump();
        for (;;) {
            while (!result.done && !e.queue.empty()) {
                const QueuedEvent taken = e.queue.front();
                e.queue.pop_front();
                take(e, taken);
                handle(taken);
            }
            if (!result.done && e.report_window_events) {
                for (int n = 1; n <= kWindows && !result.done; ++n) {
                    Window& w = *window(n);
                    if (w.kind == 0 || w.state <= 0)
                        continue;
                    result.done = true;
                    result.kind = w.state >= 10 ? 13 : 10 + w.state;
                    result.value = n;
                    result.window = n;
                    if (w.state < 10)
                        w.state = 0;
                }
            }
            if (result.done || !source().wait())
                break;
        }
        if (e.band.window != 0) {  // nothing more came: the band goes
            update_band(e.band);
            e.band = {};
        }
        show_cursor(windows, Qt::ArrowCursor);
    }

    x = result.at.x();
    y = result.at.y();
    anchor_x = result.anchor.x();
    anchor_y = result.anchor.y();
    event[0] = result.value;
    event[1] = result.kind;
    event[2] = result.modifiers;
    event[3] = result.fourth;
    event_window = result.window;
}

void kirowin::PumpMessages(int& x, int& y, int& window, int button, int& state)
{
    using namespace detail;
    const Events& e = detail::state().events;
    source().pump();
    // A sample looks only at where the mouse is and which buttons it holds
    // now: the keys and clicks that arrived stay queued, in order, for the
    // next wait, so a sample taken while they wait loses none of them.
    x = e.mouse.x;
    y = e.mouse.y;
    window = e.mouse.window;
    state = button == 1 ? e.mouse.buttons & 1 : button == 2 ? (e.mouse.buttons >> 1) & 1 : 0;
}

// --- Special tools ----------------------------------------------------------------------------

void kirowin::WindowSpecial(int tool, std::span<const int> integers, std::span<const float> /*reals*/, int& status)
{
    using namespace detail;
    status = 0;
    const auto integer = [&](std::size_t i) { return i < integers.size() ? integers[i] : 0; };
    if (tool == 911) {
        state().events.report_window_events = integer(0) != 0;
        return;
    }
    if (tool != 912) {
        status = 411;
        return;
    }
    const int n = integer(0);
    Window* w = window(n);
    if (w == nullptr) {
        status = kBadNumber;
        return;
    }
    if (w->kind == 0) {
        status = kNotOpen;
        return;
    }
    const int amount = integer(1);
    note("scroll " + std::to_string(n) + " " + std::to_string(amount));
    // The picture moves down by the amount; the strip it leaves keeps what
    // the window showed there.
    if (!w->backing.isNull() && amount != 0) {
        const QImage before = w->backing.copy();
        QPainter painter(&w->backing);
        painter.drawImage(0, amount, before);
    }
    if (w->widget)
        w->widget->update();
    w->state -= w->state % 10;  // a close request stays until the window is released
}
