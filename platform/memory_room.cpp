// The room left under the process's memory limits (platform/memory.h).
#include "platform/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::optional<std::size_t> limit_of(int resource)
{
    rlimit limit{};
    // The soft limit is read, the one the kernel enforces. A failed query counts as no limit.
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}

// A file that cannot be opened gives an empty line, which number_of turns into none, so a group
// without a readable memory.max counts as unlimited.
std::string first_line(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<std::size_t> number_of(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number that fits: "4096" is taken, while "max", "12 kB", an empty
    // text and a value too large for std::size_t all give none.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The unified (version 2) control group of the process: its folder under
// /sys/fs/cgroup, from the "0::" line of /proc/self/cgroup.
std::string group_path()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    // A line "0::/a/b" gives "/a/b". With no such line the result is empty, and memory_room then
    // looks at no groups.
    while (std::getline(in, line))
        if (line.starts_with("0::"))
            return line.substr(3);
    return {};
}

}  // namespace

std::optional<std::size_t> platform::group_limit_of(std::string_view text) { return number_of(text); }

std::optional<std::size_t> platform::memory_room_of(const MemoryFigures& figures)
{
    std::optional<std::size_t> room;
    const auto lower = [&room](std::size_t limit, std::size_t held) {
        // Use already past its limit leaves 0; the unsigned subtraction would otherwise wrap to a
        // huge room. A limit of 100 with 130 held gives 0.
        const std::size_t left = limit > held ? limit - held : 0;
        room = room ? std::min(*room, left) : left;
    };
    if (figures.address_space_limit)
        lower(*figures.address_space_limit, figures.address_space);
    if (figures.data_limit)
        lower(*figures.data_limit, figures.data);
    for (const MemoryFigures::Group& group : figures.groups)
        if (group.limit)
            lower(*group.limit, group.used);
    return room;
}

std::optional<std::size_t> platform::memory_room()
{
    MemoryFigures figures;
    figures.address_space_limit = limit_of(RLIMIT_AS);
    figures.data_limit = limit_of(RLIMIT_DATA);
    // The sizes in use matter only against a limit, so statm is left unread when neither is set.
    if (figures.address_space_limit || figures.data_limit) {
        // statm: sizes in pages; the first is the address space, the sixth
        // the data and stack.
        std::istringstream statm(first_line("/proc/self/statm"));
        // Zeroed first, so fields that cannot be read count as nothing held and the room is then
        // the whole limit.
        std::size_t pages[6] = {};
        for (std::size_t& field : pages)
            statm >> field;
        const long page = ::sysconf(_SC_PAGESIZE);
        const std::size_t page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
        figures.address_space = pages[0] * page_size;
        figures.data = pages[5] * page_size;
    }
    std::string path = group_path();
    if (!path.empty()) {
        for (;;) {
            const std::string folder = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
            const std::optional<std::size_t> limit = number_of(first_line(folder + "/memory.max"));
            // A group whose use cannot be read counts as using 0, so its limit still bounds the
            // room.
            if (limit)
                figures.groups.push_back({limit, number_of(first_line(folder + "/memory.current")).value_or(0)});
            // Tested after the reading, so that the topmost folder is looked at too: "/a/b" is
            // followed by "/a" and then "/".
            if (path == "/" || path.empty())
                break;
            const std::size_t slash = path.find_last_of('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return memory_room_of(figures);
}
