/*
 * Finds an INI file by name and reads single values from one. ini_find turns a name into the path
 * of an existing regular file, and ini_read scans a path line by line up to the first matching
 * key. Nothing is cached, so each read opens the file again. A file that can't be opened, a
 * missing section and a missing key all give nullopt, so a caller can't tell them apart.
 */
#include "platform/system.h"

#include <sys/stat.h>

#include <fstream>

namespace {

std::string_view trim(std::string_view text)
{
    // The carriage return matters because ini_read opens files in binary mode, which leaves it at
    // the end of CRLF lines.
    const std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool is_regular_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::optional<std::string> platform::ini_read(const std::string& path, std::string_view section, std::string_view key)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    bool in_section = false;
    std::string line;
    for (bool first = true; std::getline(in, line); first = false) {
        // A mark left in place would hide a "[" or ";" at the start of the first line. The view
        // points into line, so it holds only until the next getline.
        const std::string_view text = trim(first ? without_byte_order_mark(line) : std::string_view(line));
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            // For "[ab]" close is 3, so two characters are taken; without a closing bracket the
            // rest of the line is the name.
            const std::string_view name = text.substr(1, close == std::string_view::npos ? text.npos : close - 1);
            in_section = equal_ignoring_case(trim(name), section);
            continue;
        }
        if (!in_section)
            continue;
        const std::size_t equals = text.find('=');
        // The first equals sign splits the line, so "a=b=c" has the value "b=c".
        if (equals == std::string_view::npos || !equal_ignoring_case(trim(text.substr(0, equals)), key))
            continue;
        std::string_view value = trim(text.substr(equals + 1));
        // The size test keeps a lone quote from counting as both ends. One matching pair is
        // removed, and blanks inside it stay.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::string> platform::ini_find(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    const std::string file(name);
    // A name with a slash is taken as a path and never searched for elsewhere.
    if (file.find('/') != std::string::npos)
        return is_regular_file(file) ? std::optional<std::string>(file) : std::nullopt;

    std::vector<std::string> candidates{file};
    const std::optional<std::string> config = environment("XDG_CONFIG_HOME");
    const std::optional<std::string> home = environment("HOME");
    // An empty variable counts as unset. Once XDG_CONFIG_HOME is used, the .config directory under
    // HOME is not tried, even if the file is missing there.
    if (config && !config->empty())
        candidates.push_back(*config + "/" + file);
    else if (home && !home->empty())
        candidates.push_back(*home + "/.config/" + file);
    candidates.push_back("/etc/" + file);
    for (const std::string& candidate : candidates)
        if (is_regular_file(candidate))
            return candidate;
    return std::nullopt;
}

std::string_view platform::without_byte_order_mark(std::string_view first_line)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (first_line.starts_with(kMark))
        first_line.remove_prefix(kMark.size());
    return first_line;
}
