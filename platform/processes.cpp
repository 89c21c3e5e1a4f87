#include "platform/system.h"
#include "platform/signals.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace {

int exit_code_of(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return platform::kCannotStart;
}

// Spawn attributes that give a child the default action of the file-size
// signal, which this program ignores: a child over the limit ends as it
// would have, started from a shell.
class ChildAttributes {
public:
    ChildAttributes()
    {
        ready_ = posix_spawnattr_init(&attributes_) == 0;
        if (!ready_)
            return;
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        if (posix_spawnattr_setsigdefault(&attributes_, &defaults) != 0 ||
            posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF) != 0) {
            posix_spawnattr_destroy(&attributes_);
            ready_ = false;
        }
    }
    ChildAttributes(const ChildAttributes&) = delete;
    ChildAttributes& operator=(const ChildAttributes&) = delete;
    ~ChildAttributes()
    {
        if (ready_)
            posix_spawnattr_destroy(&attributes_);
    }
    const posix_spawnattr_t* get() const { return ready_ ? &attributes_ : nullptr; }

private:
    posix_spawnattr_t attributes_{};
    bool ready_ = false;
};

int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return platform::kCannotStart;
    return exit_code_of(status);
}

}  // namespace

int platform::run_program(std::span<const std::string> argv, bool wait)
{
    if (argv.empty() || argv.front().empty())
        return kCannotStart;
    // Built before any fork: the intermediate process below must not allocate.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    const char* path = argv.front().c_str();

    // What this program has written so far comes before what the child writes.
    std::fflush(nullptr);
    const ChildAttributes attributes;

    if (wait) {
        pid_t pid = 0;
        if (posix_spawn(&pid, path, nullptr, attributes.get(), args.data(), environ) != 0)
            return kCannotStart;
        // SIGTERM or SIGHUP that ends the run ends the child it waits for.
        set_signal_child(pid);
        const int code = wait_for(pid);
        set_signal_child(0);
        return code;
    }

    // A child that nobody waits for is started from an intermediate process
    // that ends at once; the child is then adopted and reaped by init. The
    // intermediate's exit status says whether the start succeeded.
    const pid_t middle = fork();
    if (middle < 0)
        return kCannotStart;
    if (middle == 0) {
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, path, nullptr, attributes.get(), args.data(), environ);
        _exit(rc == 0 ? 0 : 127);
    }
    return wait_for(middle) == 0 ? 0 : kCannotStart;
}

void platform::fail_writes_past_size_limit() { ::signal(SIGXFSZ, SIG_IGN); }

int platform::run_shell(std::string_view line, bool wait)
{
    const std::string argv[] = {"/bin/sh", "-c", std::string(line)};
    return run_program(argv, wait);
}

std::vector<std::string> platform::split_windows_arguments(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (in_word)
                words.push_back(std::move(word));
            word.clear();
            in_word = false;
            ++i;
            continue;
        }
        in_word = true;
        if (c == '\\') {
            std::size_t run = 0;
            while (i + run < line.size() && line[i + run] == '\\')
                ++run;
            i += run;
            if (i < line.size() && line[i] == '"') {
                word.append(run / 2, '\\');
                if (run % 2 == 1) {
                    word += '"';
                    ++i;
                }
            } else {
                word.append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                word += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            continue;
        }
        word += c;
        ++i;
    }
    if (in_word)
        words.push_back(std::move(word));
    return words;
}
