/*
 * Answers questions about the host and the running process through POSIX calls: environment,
 * programs, names, processor, system version and clocks. The processor and version queries work in
 * two steps: one function asks uname, and its partner turns the text into the result, so the
 * mapping also works on a string from elsewhere. When uname fails, the processor is 0 and the
 * version text has zeros for its numbers. No state is kept between calls.
 */
#include "platform/system.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

std::optional<std::string> platform::environment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    // A variable that is set but empty gives an empty string, not nullopt. The copy stays valid if
    // the environment changes later.
    return std::string(value);
}

bool platform::is_executable_file(const std::string& path)
{
    struct stat info {};
    // S_ISREG is needed because directories also carry execute permission, where it means search.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string platform::computer_name()
{
    char name[256] = {};
    // The last byte is held back and stays zero, so a name cut to fit is still terminated.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    std::string text(name);
    if (text.size() > 49)
        text.resize(49);
    return text;
}

std::string platform::user_name()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return of 0 with found null, so both are tested.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    return environment("USER").value_or("");
}

int platform::processor_type_of(std::string_view machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return 8664;
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686")
        return 586;
    if (machine == "aarch64" || machine == "arm64")
        return 43620;
    return 0;
}

std::string platform::os_version_text_of(std::string_view release)
{
    // "6.1.0-18-amd64": major, minor and patch are the leading numbers
    // separated by dots; a missing one counts as 0.
    unsigned parts[3] = {0, 0, 0};
    std::size_t i = 0;
    for (unsigned& part : parts) {
        if (i >= release.size() || release[i] < '0' || release[i] > '9')
            break;
        // The bound stops a part at six digits, since 99999 can still take one more, and so
        // prevents overflow. "6.1.0-18-amd64" ends at the hyphen with 6, 1 and 0, giving "Linux
        // 6.1 [0]".
        while (i < release.size() && release[i] >= '0' && release[i] <= '9' && part < 100000)
            part = part * 10 + static_cast<unsigned>(release[i++] - '0');
        if (i >= release.size() || release[i] != '.')
            break;
        ++i;
    }
    return "Linux " + std::to_string(parts[0]) + "." + std::to_string(parts[1]) + " [" + std::to_string(parts[2]) + "]";
}

int platform::processor_type()
{
    utsname names{};
    if (uname(&names) != 0)
        return 0;
    return processor_type_of(names.machine);
}

std::string platform::os_version_text()
{
    utsname names{};
    if (uname(&names) != 0)
        return os_version_text_of("");
    return os_version_text_of(names.release);
}

std::int64_t platform::wall_clock_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

double platform::cpu_seconds()
{
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
        return 0.0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}
