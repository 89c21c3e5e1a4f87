// Stands between the program and time() when preloaded (LD_PRELOAD), for the
// whole runs that compare files holding the date and time of the run:
//
//   QUBRIX_FIXED_TIME=seconds  time() answers these seconds since 1970
//
// Without it, time() goes through to the C library's.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" std::time_t time(std::time_t* out)
{
    std::time_t now = 0;
    if (const char* fixed = std::getenv("QUBRIX_FIXED_TIME"); fixed != nullptr) {
        now = static_cast<std::time_t>(std::strtoll(fixed, nullptr, 10));
    } else {
        using Time = std::time_t (*)(std::time_t*);
        Time next = nullptr;
        void* symbol = ::dlsym(RTLD_NEXT, "time");
        std::memcpy(&next, &symbol, sizeof next);
        if (next == nullptr) {
            errno = ENOSYS;
            return static_cast<std::time_t>(-1);
        }
        now = next(nullptr);
    }
    if (out != nullptr)
        *out = now;
    return now;
}
