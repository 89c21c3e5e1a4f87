// The window half of the back-end: the display, the device windows as Qt
// widgets with their backing images, clearing, window operations, cursors.

#include "graphics/drivers/window/state.h"

#include "platform/shell.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <vector>

namespace kirowin::detail {

namespace {
// Null until state() is first called and again after reset_state(), so the pointer itself tells
// whether a state exists.
std::unique_ptr<State> g_state;
}

State& state()
{
    if (!g_state)
        g_state = std::make_unique<State>();
    return *g_state;
}

// Asks without making a state, which state() would do as a side effect.
bool state_exists() { return g_state != nullptr; }

void reset_state()
{
    // The windows go first: State's destructor only lets go of widgets and filters, so without
    // this step a reset in mid-run would leave the widgets undeleted.
    if (g_state)
        destroy_windows_of(*g_state);
    g_state.reset();
}

// The state outlives the program's last call only at the end of the process,
// when the window system may already be torn down: closing a widget then
// crashes inside the platform. The widgets and filters are left to the
// process's end instead of being deleted.
State::~State()
{
    // release() gives up the filter without deleting it; otherwise the windows' own destructors,
    // which run after this body, would delete it.
    for (Window& w : windows) {
        (void)w.filter.release();
        w.widget.clear();
    }
}

// Windows are numbered from 1, slots from 0. Outside 1..kWindows the result is null, and the
// functions below that dereference it at once need a number already known to be in range.
Window* window(int n)
{
    if (n < 1 || n > kWindows)
        return nullptr;
    return &state().windows[static_cast<std::size_t>(n - 1)];
}

// Adds a line to the log if one is attached. Callers build the text either way, so a note costs
// its string even without a log.
void note(std::string line)
{
    State& s = state();
    if (s.log != nullptr)
        s.log->push_back(std::move(line));
}

// --- The drawing target -----------------------------------------------------------

double State::unit() const
{
    // A nonzero setup goes before current; background() and drawn() choose the same way. If the
    // chosen number is no window, the unit is a neutral 1.0.
    const int n = setup != 0 ? setup : current;
    if (n < 1 || n > kWindows)
        return 1.0;
    return windows[static_cast<std::size_t>(n - 1)].unit;
}

// The screen's millimetres per pixel step times the window's unit. With 508 mm, largest_x 1920 and
// a unit of 1079 this gives 508 * 1079 / 1920, about 285.5 mm. A screen without a width gives 0
// instead of a division by zero.
double State::millimetres_per_unit() const
{
    if (screen.largest_x <= 0)
        return 0.0;
    return static_cast<double>(screen.width_mm) * unit() / screen.largest_x;
}

int State::background() const
{
    const int n = setup != 0 ? setup : current;
    if (n < 1 || n > kWindows)
        return 0;
    return windows[static_cast<std::size_t>(n - 1)].background;
}

void State::drawn()
{
    const int n = setup != 0 ? setup : current;
    if (n < 1 || n > kWindows)
        return;
    // update() only schedules a paint event, and Qt merges several requests into one, so calling
    // this after each drawing step stays cheap.
    if (QWidget* w = windows[static_cast<std::size_t>(n - 1)].widget)
        w->update();
}

// --- Widgets ----------------------------------------------------------------------

namespace {

WindowEvent window_event(WindowEvent::Type type, int n)
{
    WindowEvent event;
    event.type = type;
    event.window = n;
    return event;
}

}  // namespace

GraphWidget::GraphWidget(Window& window, int number, QWidget* parent)
    : QWidget(parent), window_(window), number_(number)
{
    // Qt no longer erases the widget before a paint event, which avoids flicker but obliges
    // paintEvent to cover the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
}

// The driver forgets a widget before it deletes one; a widget that goes while
// the table still holds it was destroyed from outside (with an outside parent).
GraphWidget::~GraphWidget()
{
    if (window_.widget.data() == this && state_exists())
        deliver(window_event(WindowEvent::Type::destroy, number_));
}

namespace {

// The background goes down first because the backing may be missing or smaller than the widget.
// Widget and image share their top left corner, so one rectangle serves as both source and target.
void paint_backing(QWidget& widget, const Window& window, const QRect& area)
{
    QPainter painter(&widget);
    painter.fillRect(area, state().painter.colours.colour(window.background));
    if (!window.backing.isNull())
        painter.drawImage(area.topLeft(), window.backing, area);
}

}  // namespace

void GraphWidget::paintEvent(QPaintEvent* event)
{
    // Only a window without a backing has to tell the program that it was exposed; otherwise the
    // picture is restored from the image and no event is sent.
    if (window_.backing.isNull()) {
        paint_backing(*this, window_, event->rect());
        deliver(window_event(WindowEvent::Type::expose, number_));
        return;
    }
    if (!has_band(number_)) {
        paint_backing(*this, window_, event->rect());
        return;
    }
    // The band is drawn over a copy of the picture, never into it.
    QImage shown(size(), QImage::Format_RGB32);
    // The copy has the widget's size, which may exceed the backing's, so the rest must hold the
    // background. Since the backing never contains the band, a repaint is enough to move or remove
    // it.
    shown.fill(state().painter.colours.colour(window_.background));
    {
        QPainter painter(&shown);
        painter.drawImage(0, 0, window_.backing);
        draw_band(painter, number_);
    }
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), shown, event->rect());
}

// Stands in for paintEvent on an adopted widget, whose class is not ours. Returning true ends the
// paint event here, so the widget's own painting does not cover the picture; other events pass
// through untouched.
bool BackingFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || watched != window_.widget)
        return false;
    paint_backing(*window_.widget, window_, static_cast<QPaintEvent*>(event)->rect());
    return true;
}

namespace {

// Shift is 1, Control 4 and Alt 8, added together: Shift with Control gives 5. The value 2 is not
// used.
int modifier_bits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 4 : 0) |
           (modifiers & Qt::AltModifier ? 8 : 0);
}

// The one button that caused an event: 1 left, 2 right, 0 for others. A move is caused by no
// button and so gives 0.
int button_number(Qt::MouseButton button) { return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 0; }

// Unlike button_number this is a set of bits, the buttons down at the time: left and right
// together give 3.
int held_buttons(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0);
}

}  // namespace

// Reports the new size only. The backing is not touched here; it follows when GetWindowSize is
// called with `store`.
void GraphWidget::resizeEvent(QResizeEvent* event)
{
    WindowEvent resize = window_event(WindowEvent::Type::resize, number_);
    resize.width = event->size().width();
    resize.height = event->size().height();
    deliver(resize);
}

// The window stays open: closing is a request the program answers.
void GraphWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    deliver(window_event(WindowEvent::Type::close, number_));
}

void GraphWidget::mouse(WindowEvent::Type type, const QMouseEvent& event)
{
    // The position is in widget pixels, counted from the top left with y downwards, and is rounded
    // because Qt gives it in fractions.
    const QPoint at = event.position().toPoint();
    WindowEvent mouse = window_event(type, number_);
    mouse.x = at.x();
    mouse.y = at.y();
    mouse.button = button_number(event.button());
    mouse.buttons = held_buttons(event.buttons());
    mouse.modifiers = modifier_bits(event.modifiers());
    deliver(mouse);
}

void GraphWidget::mousePressEvent(QMouseEvent* event) { mouse(WindowEvent::Type::button_down, *event); }

void GraphWidget::mouseReleaseEvent(QMouseEvent* event) { mouse(WindowEvent::Type::button_up, *event); }

void GraphWidget::mouseMoveEvent(QMouseEvent* event) { mouse(WindowEvent::Type::mouse_move, *event); }

void GraphWidget::keyPressEvent(QKeyEvent* event)
{
    // The text is ISO 8859-1, one byte a character: an e acute (233) is kept, a euro sign (8364)
    // is dropped. Keys such as the arrows may leave it empty, so the key code is sent as well.
    std::string text;
    for (const QChar c : event->text())
        if (c.unicode() <= 255)
            text += static_cast<char>(c.unicode());
    WindowEvent typed = window_event(WindowEvent::Type::key, number_);
    typed.modifiers = modifier_bits(event->modifiers());
    typed.key = event->key();
    typed.text = std::move(text);
    deliver(typed);
}

// --- The display ------------------------------------------------------------------

bool OpenDisplay(int palette, int scheme)
{
    (void)palette;  // colours are true colour: the 256-entry table needs no palette
    State& s = state();
    // Widgets need a QApplication; a plain QCoreApplication will not do. This and the checks after
    // it come before anything is destroyed, so a failed open leaves existing windows as they were.
    if (platform::WindowSystemContext() == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    // At least two pixels each way keeps largest_x and largest_y above 0; largest_x is a divisor
    // in millimetres_per_unit().
    const QSize size = screen->size();
    if (size.width() < 2 || size.height() < 2)
        return false;
    destroy_windows_of(s);
    s.screen.largest_x = size.width() - 1;
    s.screen.largest_y = size.height() - 1;
    s.screen.width_mm = static_cast<int>(screen->physicalSize().width());
    // A screen that does not know its physical size is taken to have 96 dots an inch: 1920 pixels
    // become 508 mm.
    if (s.screen.width_mm <= 0)
        s.screen.width_mm = static_cast<int>(size.width() * 25.4 / 96.0);
    // Depth counts up to 8 bits: a 24-bit screen gives 256 colours with 255 the highest, a 1-bit
    // screen 2 colours and no colour flag.
    const int bits = std::clamp(screen->depth(), 1, 8);
    const int colours = 1 << bits;
    s.screen.highest_colour = colours - 1;
    s.screen.colour = colours > 2;
    // The cap at 26 bounds the pattern numbers: 255 colours give 26 * 27 / 2 * 24 = 8424, while a
    // 4-bit screen with n = 15 gives 2880.
    const int n = std::min(s.screen.highest_colour, 26);
    s.screen.highest_pattern = n * (n + 1) / 2 * 24;
    // The scheme reads the other way round on a two-colour screen: scheme 0 is white there but
    // black on a screen of more colours.
    const bool white = colours < 3 ? scheme == 0 || scheme == 3 : scheme == 1 || scheme == 2;
    s.painter.colours.open(white);
    s.painter.override_colour = -1;
    // Resets each slot in place. destroy_windows_of has to come earlier, since overwriting a slot
    // would lose the only pointer to its widget.
    for (Window& w : s.windows)
        w = Window{};
    reset_events();
    note("display " + std::to_string(size.width()) + "x" + std::to_string(size.height()) + " " +
         std::to_string(colours) + (white ? " white" : " black"));
    return true;
}

// --- Windows ----------------------------------------------------------------------

namespace {

QWidget* outside_window(int handle)
{
    State& s = state();
    if (!s.outside || handle == 0)
        return nullptr;
    return s.outside(handle);
}

}  // namespace

// An image large enough both ways is kept, so making a window smaller costs no picture. Otherwise
// a new one of the wanted size gets the background and then the old picture at its top left. The
// QImage object in the slot stays the same one, so a pointer to it remains valid.
void resize_backing(Window& w, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!w.backing.isNull() && w.backing.width() >= width && w.backing.height() >= height)
        return;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return;  // keeps the old one: drawing is cut at its edge
    image.fill(state().painter.colours.colour(w.background));
    if (!w.backing.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, w.backing);
    }
    w.backing = std::move(image);
}

void destroy_windows_of(State& s)
{
    // Without the application the widgets are gone or cannot be touched.
    const bool alive = QCoreApplication::instance() != nullptr;
    // Every widget is forgotten before any is deleted, so none reports its
    // end as a window destroyed from outside.
    std::vector<QPointer<QWidget>> made;
    for (Window& w : s.windows) {
        // An adopted widget belongs to someone else: it loses the filter but is not deleted. The
        // driver's own widgets are collected for deletion below.
        if (alive && w.kind == 4 && w.widget && w.filter)
            w.widget->removeEventFilter(w.filter.get());
        else if (alive && w.kind != 0 && w.widget)
            made.push_back(w.widget);
        w.filter.reset();
        w.widget.clear();
    }
    for (const QPointer<QWidget>& widget : made)
        delete widget.data();  // none when it went with its parent
}

// Kind 4 draws in an existing outside widget, 2 makes a child of another device window, 3 a child
// of an outside one, and other kinds a top-level window. The kind is not stored in the slot here,
// though destroy_windows_of and SelectGraphWindow read it there.
bool CreateGraphWindow(int n, int kind, int parent, int hidden, int background, int x, int y, int width, int height,
                       int /*border*/, const std::string& title)
{
    State& s = state();
    Window& w = *window(n);
    w.background = std::clamp(background, -3, 256);
    note("create " + std::to_string(n) + " " + std::to_string(kind) + " " + std::to_string(parent) + ": " +
         std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height) +
         " " + title);
    // Made before any widget, so that running out of memory leaves nothing to undo. A side of 0
    // would give a null image, hence the minimum of 1.
    QImage backing(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    if (backing.isNull())
        return false;
    backing.fill(s.painter.colours.colour(w.background));

    if (kind == 4) {
        QWidget* adopted = outside_window(parent);
        if (adopted == nullptr)
            return false;
        w.widget = adopted;
        w.filter = std::make_unique<BackingFilter>(w);
        adopted->installEventFilter(w.filter.get());
        w.backing = std::move(backing);
        // The adopted widget keeps its own size, whatever was asked for: 400x300 requested in an
        // 800x600 widget ends with an 800x600 backing.
        resize_backing(w, adopted->width(), adopted->height());
        w.client = adopted->size();
        adopted->update();
        return true;
    }

    QWidget* parent_widget = nullptr;
    if (kind == 2) {
        // Kind 2 needs `parent` to be a window number from 1 to kWindows, as it is used directly
        // as an index.
        parent_widget = s.windows[static_cast<std::size_t>(parent - 1)].widget;
        if (parent_widget == nullptr)
            return false;
    } else if (kind == 3) {
        parent_widget = outside_window(parent);  // unknown: the window is made top-level
    }
    // With a parent, Qt deletes this widget along with it; that is why the destroying code holds
    // QPointers and forgets inner windows first.
    auto* widget = new GraphWidget(w, n, parent_widget);
    if (parent_widget == nullptr) {
        widget->setWindowTitle(QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())));
        widget->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    widget->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
    // Keys go to the device window a child sits in: a click on the child
    // leaves the focus where it is. A window in an outside window takes it.
    widget->setFocusPolicy(kind == 2 ? Qt::NoFocus : Qt::StrongFocus);
    w.client = widget->size();
    if (parent_widget == nullptr)
        s.events.hotkey = true;
    // Slot and backing are filled before show(), so the first paint finds the image and restores
    // it instead of reporting an expose.
    w.widget = widget;
    w.backing = std::move(backing);
    if (hidden != 0) {
        widget->hide();
    } else {
        widget->show();
        widget->update();
    }
    w.state = 0;
    return true;
}

// Gives the largest coordinates, not the size: an 800x600 widget yields 799 and 599, a missing one
// 0 and 0. With `store` the slot's size, unit and backing are brought up to date as well.
void GetWindowSize(int n, bool store, int& largest_x, int& largest_y)
{
    Window& w = *window(n);
    largest_x = 0;
    largest_y = 0;
    if (w.widget) {
        largest_x = std::max(w.widget->width() - 1, 0);
        largest_y = std::max(w.widget->height() - 1, 0);
    }
    if (store) {
        w.largest_x = largest_x;
        w.largest_y = largest_y;
        // The shorter side is the unit, 599 for an 800x600 window, and never less than 1, so it
        // can be divided by.
        w.unit = std::min(largest_x, largest_y);
        if (w.unit < 1.0)
            w.unit = 1.0;
        resize_backing(w, largest_x + 1, largest_y + 1);
    }
}

void parent_size(int kind, int parent, int& largest_x, int& largest_y)
{
    State& s = state();
    largest_x = s.screen.largest_x;
    largest_y = s.screen.largest_y;
    // The screen's size stands unless a real parent is found. Asking without `store` leaves the
    // parent's recorded size, unit and backing alone.
    if (kind == 2 && window(parent) != nullptr && window(parent)->kind != 0) {
        GetWindowSize(parent, false, largest_x, largest_y);
    } else if (kind == 3 || kind == 4) {
        // For kind 3 the handle arrives negated: a parent of -7 looks up handle 7. Kind 4 passes
        // it unchanged.
        if (const QWidget* outside = outside_window(kind == 3 ? -parent : parent)) {
            largest_x = std::max(outside->width() - 1, 0);
            largest_y = std::max(outside->height() - 1, 0);
        }
    }
}

void SelectGraphWindow(int n)
{
    State& s = state();
    Window& w = *window(n);
    note("select " + std::to_string(n));
    // The painter gets the slot's own image and the largest_y last stored by GetWindowSize, which
    // need not be the widget's present height.
    s.painter.set_canvas(kiroras::image_canvas(w.backing.isNull() ? nullptr : &w.backing, w.largest_y));
    if (w.widget && w.kind != 4)
        w.widget->raise();
}

void ClearGraphWindow(int n)
{
    State& s = state();
    Window& w = *window(n);
    note("clear " + std::to_string(n));
    if (!w.backing.isNull())
        w.backing.fill(s.painter.colours.colour(w.background));
    if (w.widget)
        w.widget->update();
    // The last digit of the state is cleared and the tens are kept: 2 becomes 0, 12 becomes 10.
    if (w.state == 2 || w.state == 12)
        w.state -= 2;
}

void WindowOperation(int operation, int n, int value1, int value2)
{
    Window& w = *window(n);
    QWidget* widget = w.widget;
    switch (operation) {
    case 1:
        note("release " + std::to_string(n) + (value1 != 0 ? " destroy" : ""));
        forget_events_of(n);
        // An adopted widget outlives the release whatever value1 says; the update lets it paint
        // its own contents over the picture again.
        if (w.kind == 4 && widget && w.filter) {
            widget->removeEventFilter(w.filter.get());
            widget->update();
        } else if (value1 != 0 && widget) {
            // The device windows inside go with it; they are forgotten first,
            // so none reports its end as a window destroyed from outside.
            for (Window& other : state().windows)
                if (other.widget && widget->isAncestorOf(other.widget))
                    other.widget.clear();
            // Cleared before the delete, so that the widget's destructor does not find itself in
            // the slot and report a destroy event.
            w.widget.clear();
            delete widget;
        }
        // Reached for every kind of release. When value1 is 0 the widget is not deleted, only
        // forgotten by the slot.
        w.filter.reset();
        w.widget.clear();
        w.backing = QImage();
        return;
    case 4:
        note("show " + std::to_string(n) + " " + std::to_string(value1));
        if (widget != nullptr) {
            // A nonzero value1 shows the window, and showNormal() also brings a minimized one
            // back. With 0, value2 decides between minimizing (1) and hiding.
            if (value1 != 0) {
                if (widget->isWindow())
                    widget->showNormal();
                else
                    widget->show();
            } else if (value2 == 1) {
                widget->showMinimized();
            } else {
                widget->hide();
            }
        }
        // Drops the last digit of the state and keeps the tens, so 12 becomes 10; moving and
        // resizing do the same.
        w.state -= w.state % 10;
        return;
    case 6:
        note("top " + std::to_string(n));
        if (widget != nullptr && value1 != 0)
            widget->raise();
        return;
    case 7:
        note("move " + std::to_string(n) + " " + std::to_string(value1) + "," + std::to_string(value2));
        if (widget != nullptr)
            widget->move(value1, value2);
        w.state -= w.state % 10;
        return;
    case 8:
        note("resize " + std::to_string(n) + " " + std::to_string(value1) + "x" + std::to_string(value2));
        // Only the widget changes size here; the backing grows at the next GetWindowSize with
        // `store`.
        if (widget != nullptr)
            widget->resize(std::max(value1, 1), std::max(value2, 1));
        w.state -= w.state % 10;
        return;
    default:
        return;
    }
}

}  // namespace kirowin::detail

// --- Cursors and the bell ----------------------------------------------------------

namespace {

// `shape` must be 0 to 16, which SetWindowCursor checks before calling.
Qt::CursorShape cursor_shape(int shape)
{
    constexpr Qt::CursorShape kShapes[17] = {
        Qt::ArrowCursor,     Qt::CrossCursor,     Qt::CrossCursor,     Qt::UpArrowCursor,   Qt::CrossCursor,
        Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::SizeBDiagCursor, Qt::IBeamCursor,     Qt::CrossCursor,
        Qt::WhatsThisCursor, Qt::BusyCursor,      Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeAllCursor,
        Qt::SizeVerCursor,   Qt::SizeHorCursor};
    return kShapes[shape];
}

}  // namespace

void kirowin::SetWindowCursor(int n, int shape)
{
    detail::Window* w = detail::window(n);
    if (w == nullptr || shape < -1 || shape > 16)
        return;
    // Shape -1 takes the cursor back in two steps: from shape 3 the first call sets the arrow,
    // shape 0, and a second one marks the cursor unset without touching the widget.
    if (shape == -1) {
        if (w->cursor == 0) {
            w->cursor = -1;
            detail::note("cursor " + std::to_string(n) + " unset");
            return;
        }
        shape = 0;
    }
    // Setting the same shape again leaves no line in the log and does not reach the widget.
    if (shape == w->cursor)
        return;
    w->cursor = shape;
    detail::note("cursor " + std::to_string(n) + " " + std::to_string(shape));
    if (w->widget)
        w->widget->setCursor(QCursor(cursor_shape(shape)));
}

void kirowin::SoundBell()
{
    detail::note("bell");
    QApplication::beep();
}
