// Starting the windowed form: the one QApplication, made when a display can
// be opened, and the seams the program registers.

#include "platform/qtshell/qtshell.h"
#include "platform/qtshell/state.h"

#include "platform/shell.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace qtshell::detail {

State& state()
{
    static State instance;
    return instance;
}

}  // namespace qtshell::detail

namespace {

using qtshell::detail::state;

bool named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

QtMessageHandler toolkit_handler = nullptr;  // the one in place before ours

// The toolkit tells of a broken connection to the window system in a
// warning, and ends the process right after it; the run is stopped in order
// first (see platform::report_display_lost), from the thread that serves
// the events. Every message goes on to the handler before ours.
void on_toolkit_message(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (toolkit_handler != nullptr)
        toolkit_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    const bool broke = message.startsWith(QLatin1String("The X11 connection broke")) ||
                       message.startsWith(QLatin1String("The Wayland connection broke"));
    const QCoreApplication* application = QCoreApplication::instance();
    if (broke && application != nullptr && QThread::currentThread() == application->thread())
        platform::report_display_lost();
}

// At exit the toolkit is already partly gone (its caches end before this
// runs), so the windows and the application are left to the end of the
// process rather than taken down.
extern "C" void note_exit() { state().exiting = true; }

// The application, made once. The platform QT_QPA_PLATFORM names is tried,
// else the display named by the environment; the offscreen platform is the
// fallback of either and only says that the display could not be opened
// (Qt would otherwise end the program), unless it is the one asked for.
bool start_application(std::string_view program)
{
    if (QCoreApplication::instance() != nullptr)
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    qtshell::detail::State& s = state();
    std::string platforms;
    if (named("QT_QPA_PLATFORM"))
        platforms = std::getenv("QT_QPA_PLATFORM");
    else if (named("DISPLAY"))
        platforms = "xcb";
    else if (named("WAYLAND_DISPLAY"))
        platforms = "wayland";
    else
        return false;  // no display: no toolkit
    const bool offscreen_asked = platforms.starts_with("offscreen");
    if (!offscreen_asked)
        platforms += ";offscreen";
    s.words = {std::string(program), "-platform", platforms};
    s.argc = 3;
    for (int i = 0; i < s.argc; ++i)
        s.argv[static_cast<std::size_t>(i)] = s.words[static_cast<std::size_t>(i)].data();
    s.argv[static_cast<std::size_t>(s.argc)] = nullptr;
    if (toolkit_handler == nullptr)
        toolkit_handler = qInstallMessageHandler(on_toolkit_message);
    s.application = new QApplication(s.argc, s.argv.data());
    if (!offscreen_asked && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        delete s.application;
        s.application = nullptr;
        return false;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

}  // namespace

std::unique_ptr<platform::ShellUi> qtshell::open_windowed_form(std::string_view program)
{
    if (!start_application(program))
        return nullptr;
    detail::State& s = state();
    if (!s.exit_hook) {
        s.exit_hook = std::atexit(note_exit) == 0;
    }
    return std::make_unique<detail::QtShell>(program);
}

void qtshell::register_windowed_form() { platform::set_windowed_form_factory(open_windowed_form); }

QWidget* qtshell::outside_window(int handle)
{
    if (handle != kMainWindowHandle || state().form == nullptr)
        return nullptr;
    return state().form->main_window();
}

void qtshell::set_box_hook(BoxHook hook) { state().box_hook = std::move(hook); }

void qtshell::set_hardcopy_file(std::string path) { state().hardcopy_file = std::move(path); }

QWidget* qtshell::frame_widget(platform::TextWindowKind kind)
{
    return state().form != nullptr ? state().form->frame(kind) : nullptr;
}

QPlainTextEdit* qtshell::text_area(platform::TextWindowKind kind)
{
    const detail::TextFrame* frame = state().form != nullptr ? state().form->frame(kind) : nullptr;
    return frame != nullptr ? frame->edit() : nullptr;
}

QWidget* qtshell::main_window() { return state().form != nullptr ? state().form->main_window() : nullptr; }

void qtshell::reset_for_tests()
{
    state().box_hook = {};
    state().hardcopy_file.clear();
}
