// The handlers of SIGINT, SIGTERM, SIGHUP and SIGPIPE, and the state they may touch.

#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// What a handler may touch: flags, the signal number, the pipe's write end
// and the child's process id.
volatile std::sig_atomic_t interrupt_pending = 0;
volatile std::sig_atomic_t stop_number = 0;
volatile std::sig_atomic_t stop_taken = 0;
volatile std::sig_atomic_t wake_write_fd = -1;
volatile std::sig_atomic_t child_pid = 0;

struct Catches {
    int interrupt_holders = 0;
    struct sigaction previous_interrupt {};
    bool stop_caught = false;
    int wake_read_fd = -1;
};
Catches catches;

void wake()
{
    if (wake_write_fd < 0)
        return;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write_fd, &byte, 1);
    errno = saved;
}

extern "C" void on_interrupt(int)
{
    if (interrupt_pending != 0) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    interrupt_pending = 1;
    wake();
}

extern "C" void on_stop_signal(int signal)
{
    if (stop_number != 0)
        return;
    stop_number = signal;
    if (child_pid > 0) {
        const int saved = errno;
        ::kill(static_cast<pid_t>(child_pid), signal);
        errno = saved;
    }
    wake();
}

// Both ends non-blocking: a full pipe drops the byte (one is enough), and
// draining it never waits. Opened once, kept for the life of the process.
void open_wake_pipe()
{
    if (catches.wake_read_fd >= 0)
        return;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    catches.wake_read_fd = ends[0];
    wake_write_fd = ends[1];
}

}  // namespace

void platform::hold_interrupt()
{
    if (catches.interrupt_holders++ > 0)
        return;
    interrupt_pending = 0;
    open_wake_pipe();
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &catches.previous_interrupt);
}

void platform::release_interrupt()
{
    if (catches.interrupt_holders <= 0 || --catches.interrupt_holders > 0)
        return;
    sigaction(SIGINT, &catches.previous_interrupt, nullptr);
    interrupt_pending = 0;
}

bool platform::take_interrupt()
{
    if (interrupt_pending == 0)
        return false;
    drain_signal_wake();
    interrupt_pending = 0;
    return true;
}

void platform::catch_stop_signals()
{
    if (catches.stop_caught)
        return;
    open_wake_pipe();
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaddset(&action.sa_mask, SIGPIPE);
    action.sa_flags = SA_RESTART;
    // A run started with a signal ignored (nohup) keeps it ignored.
    for (const int signal : {SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
    catches.stop_caught = true;
}

int platform::stop_signal() { return stop_number; }

bool platform::take_stop_request()
{
    if (stop_number == 0 || stop_taken != 0)
        return false;
    stop_taken = 1;
    drain_signal_wake();
    return true;
}

bool platform::stop_requested() { return stop_number != 0 && stop_taken == 0; }

std::string_view platform::signal_name(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGPIPE:
        return "SIGPIPE";
    default:
        return {};
    }
}

int platform::signal_wake_fd() { return catches.wake_read_fd; }

void platform::drain_signal_wake()
{
    if (catches.wake_read_fd < 0)
        return;
    char bytes[16];
    while (::read(catches.wake_read_fd, bytes, sizeof bytes) > 0) {}
    // A stop signal not yet taken keeps the pipe readable: a read that
    // waits must still wake for it.
    if (stop_number != 0 && stop_taken == 0)
        wake();
}

void platform::set_signal_child(int pid)
{
    child_pid = pid;
    if (pid > 0 && stop_number != 0)
        ::kill(static_cast<pid_t>(pid), stop_number);
}

void platform::reset_signals_for_tests()
{
    interrupt_pending = 0;
    stop_number = 0;
    stop_taken = 0;
    child_pid = 0;
    drain_signal_wake();
}

void platform::raise_for_tests(int signal)
{
    if (signal == SIGINT)
        on_interrupt(signal);
    else
        on_stop_signal(signal);
}
