// The windowed form of the shell: the main window, the text windows, the
// boxes, the abort key, event serving and the text hardcopy.

#include "platform/qtshell/state.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <thread>

namespace qtshell::detail {

namespace {

std::size_t index_of(platform::TextWindowKind kind) { return kind == platform::TextWindowKind::message ? 0 : 1; }

// The first of the faces that is installed, else the system's own.
QFont pick_font(std::initializer_list<const char*> families, QFontDatabase::SystemFont fallback)
{
    const QStringList installed = QFontDatabase::families();
    for (const char* family : families) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive))
            return QFont(QLatin1String(family));
    }
    return QFontDatabase::systemFont(fallback);
}

QMessageBox::Icon icon_of(platform::BoxIcon icon)
{
    switch (icon) {
    // clang-format off
    case platform::BoxIcon::information: return QMessageBox::Information;
    case platform::BoxIcon::exclamation: return QMessageBox::Warning;
    case platform::BoxIcon::question: return QMessageBox::Question;
    case platform::BoxIcon::error: break;
        // clang-format on
    }
    return QMessageBox::Critical;
}

// Shows a box and waits until it is answered; a test hook, when set, answers
// it from inside the wait.
int run_box(QMessageBox& box)
{
    if (platform::display_lost())
        return QMessageBox::No;  // no one can see it: answered as refused, waited for by no one
    box.setWindowModality(Qt::ApplicationModal);
    if (state().box_hook) {
        QTimer::singleShot(0, &box, [&box] {
            const BoxHook hook = state().box_hook;
            if (hook)
                hook(box);
        });
    }
    return box.exec();
}

// Shift+Esc on a window that is not one of the shell's own asks to abort the
// command; the key goes no further.
class AbortKeyFilter final : public QObject {
public:
    explicit AbortKeyFilter(QtShell& form) : form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || !key->modifiers().testFlag(Qt::ShiftModifier))
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget == nullptr || form_.is_own_window(widget->window()))
            return false;
        form_.raise_abort();
        return true;
    }

private:
    QtShell& form_;
};

}  // namespace

QtShell::QtShell(std::string_view program)
{
    const platform::Rect desktop = desktop_rect().value_or(platform::Rect{0, 0, 1024, 768});
    const int desktop_height = desktop.bottom - desktop.top;
    int dpi_x = 96;
    int dpi_y = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpi_x = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
        dpi_y = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    }
    edit_font_ = pick_font({"Courier New", "Liberation Mono", "DejaVu Sans Mono"}, QFontDatabase::FixedFont);
    edit_font_.setFixedPitch(true);
    edit_font_.setStyleHint(QFont::TypeWriter);
    edit_font_.setPointSize(platform::edit_font_points(desktop_height, dpi_x, dpi_y));
    button_font_ = pick_font({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"}, QFontDatabase::GeneralFont);
    button_font_.setPointSize(platform::button_font_points(desktop_height));

    // The main window owns nothing and shows nothing; it is there to be
    // named to the graphics window as the program's own window.
    main_window_ = new QWidget;
    main_window_->setWindowTitle(display_text(platform::main_window_title(program)));
    const platform::Rect place = platform::main_window_rect(false, desktop);
    main_window_->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);

    key_filter_ = std::make_unique<AbortKeyFilter>(*this);
    QCoreApplication::instance()->installEventFilter(key_filter_.get());
    state().form = this;
}

QtShell::~QtShell()
{
    if (state().form == this)
        state().form = nullptr;
    if (QCoreApplication::instance() == nullptr || state().exiting) {
        (void)key_filter_.release();  // installed on an application that may be half gone
        return;
    }
    QCoreApplication::instance()->removeEventFilter(key_filter_.get());
    for (QPointer<TextFrame>& frame : frames_)
        delete frame.data();
    delete main_window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TextFrame* QtShell::frame(platform::TextWindowKind kind) const { return frames_[index_of(kind)].data(); }

bool QtShell::is_own_window(const QWidget* window) const
{
    if (qobject_cast<const QMessageBox*>(window) != nullptr)
        return true;
    return std::any_of(frames_.begin(), frames_.end(),
                       [window](const QPointer<TextFrame>& frame) { return frame.data() == window; });
}

void QtShell::note_decoration(const QWidget& frame)
{
    const QSize around = frame.frameGeometry().size() - frame.size();
    if (around.width() > 0 || around.height() > 0)
        decoration_ = around;
}

void QtShell::create_frame(platform::TextWindow& window)
{
    QPointer<TextFrame>& slot = frames_[index_of(window.kind)];
    delete slot.data();
    auto* frame = new TextFrame(*this, window, edit_font_, button_font_);
    slot = frame;
    const platform::Rect& saved = window.saved;
    QSize client = TextFrame::client_size(window, edit_font_);
    const QSize kept(saved.right - saved.left - decoration_.width(), saved.bottom - saved.top - decoration_.height());
    if (kept.width() > 0 && kept.height() > 0)
        client = kept;
    frame->resize(client);
    frame->move(saved.left, saved.top);
}

void QtShell::update_frame(const platform::TextWindow& window)
{
    TextFrame* frame = this->frame(window.kind);
    if (frame == nullptr)
        return;
    frame->show_text(window.text);
    if (!frame->isVisible()) {
        frame->show();
        wait_until_exposed(*frame);
    }
    paint_pending_ = true;
    serve(false);
    // The window system tells the size of a frame's decoration only once a
    // frame is on the screen; the windows were stacked without it, so they
    // are stacked again when it first becomes known.
    const QSize before = decoration_;
    if (const TextFrame* shown = this->frame(window.kind))
        note_decoration(*shown);
    if (decoration_ != before && !restacked_) {
        restacked_ = true;
        platform::ArrangeTextWindows();
    }
}

void QtShell::restore_frame(const platform::TextWindow& window)
{
    TextFrame* frame = this->frame(window.kind);
    if (frame != nullptr && frame->isMinimized())
        frame->showNormal();
}

platform::Size QtShell::frame_size(const platform::TextWindow& window)
{
    if (const TextFrame* frame = this->frame(window.kind))
        note_decoration(*frame);
    const QSize client = TextFrame::client_size(window, edit_font_);
    return {client.width() + decoration_.width(), client.height() + decoration_.height()};
}

void QtShell::move_frame(const platform::TextWindow& window, platform::Rect where)
{
    TextFrame* frame = this->frame(window.kind);
    if (frame == nullptr)
        return;
    const QSize client(where.right - where.left - decoration_.width(), where.bottom - where.top - decoration_.height());
    if (client.width() > 0 && client.height() > 0)
        frame->resize(client);
    frame->move(where.left, where.top);
}

void QtShell::frame_closed(TextFrame& frame)
{
    note_decoration(frame);
    const QRect at = frame.frameGeometry();
    const platform::TextWindowKind kind = frame.kind();
    frames_[index_of(kind)] = nullptr;
    frame.deleteLater();
    platform::TextWindowClosed(kind, {at.left(), at.top(), at.left() + at.width(), at.top() + at.height()});
}

void QtShell::beep(int, int) { QApplication::beep(); }

void QtShell::message_box(std::string_view caption, platform::BoxIcon icon, std::string_view text)
{
    QMessageBox box(icon_of(icon), display_text(caption), display_text(text), QMessageBox::Ok);
    run_box(box);
}

bool QtShell::ask_yes_no(std::string_view caption, std::string_view question)
{
    QMessageBox box(QMessageBox::Question, display_text(caption), display_text(question),
                    QMessageBox::Yes | QMessageBox::No);
    return run_box(box) == QMessageBox::Yes;
}

// Serving every event at every line would make long output slow; serving
// them a few dozen times a second keeps the windows live. An append serves
// no keyboard or mouse input, so no button runs while text is being added.
// Text added since the last time events were served is painted by the next
// poll, whenever it comes.
void QtShell::serve(bool user_input)
{
    if (platform::display_lost() || platform::events_held())
        return;
    const auto now = std::chrono::steady_clock::now();
    auto& last = user_input ? last_pump_ : last_paint_;
    if (now - last < kPumpInterval && !(user_input && paint_pending_))
        return;
    last = now;
    paint_pending_ = false;
    QCoreApplication::processEvents(user_input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window that has just been shown is on the screen only once the window
// system says so; until then it could not be painted. A display that does
// not answer is waited for a moment only.
void QtShell::wait_until_exposed(QWidget& frame)
{
    if (platform::display_lost() || platform::events_held())
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    QPointer<QWidget> watched(&frame);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (!watched || watched->windowHandle() == nullptr || watched->windowHandle()->isExposed())
            break;
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    last_paint_ = std::chrono::steady_clock::now();
}

void QtShell::pump_events() { serve(true); }

bool QtShell::take_abort_request()
{
    const bool requested = abort_requested_;
    abort_requested_ = false;
    return requested;
}

std::optional<platform::Rect> QtShell::desktop_rect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return std::nullopt;
    const QRect area = screen->availableGeometry();
    if (area.width() <= 0 || area.height() <= 0)
        return std::nullopt;
    return platform::Rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// One text line per printer line, from the top of the printable area; a new
// page when the page is full. A printer that cannot start the document
// prints nothing, and a box says so.
bool QtShell::hardcopy(std::string_view document, std::span<const std::string> lines)
{
    std::unique_ptr<QPrinter> printer;
    if (!state().hardcopy_file.empty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(state().hardcopy_file));
    } else {
        const QPrinterInfo default_printer = QPrinterInfo::defaultPrinter();
        if (default_printer.isNull())
            return false;
        printer = std::make_unique<QPrinter>(default_printer, QPrinter::HighResolution);
    }
    printer->setDocName(display_text(document));
    QPainter painter;
    if (!painter.begin(printer.get())) {
        // There is a printer, but it took nothing: say so rather than let
        // the user look for a page that never comes.
        message_box("Warning", platform::BoxIcon::exclamation, "The printer could not start: the text was not printed");
        return true;
    }
    QFont font = edit_font_;
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line_height = std::max(metrics.lineSpacing(), 1);
    const int per_page = printer->pageRect(QPrinter::DevicePixel).toRect().height() / line_height;
    bool first = true;
    for (const std::vector<std::string>& page : platform::hardcopy_pages(lines, per_page)) {
        if (!first && !printer->newPage())
            break;
        first = false;
        int y = metrics.ascent();
        for (const std::string& line : page) {
            painter.drawText(0, y, display_text(line));
            y += line_height;
        }
    }
    painter.end();
    return true;
}

}  // namespace qtshell::detail
