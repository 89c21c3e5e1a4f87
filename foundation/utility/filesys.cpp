// File access tests, renaming and deleting by pattern.

#include "foundation/utility/jurvak.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kMaxRenameName = 255;

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

int jurvak::FileAccess(std::string_view path, std::string_view mode)
{
    if (path.empty())
        return 0;
    int wanted = F_OK;
    for (const char letter : mode) {
        if (letter == 'R' || letter == 'r' || letter == 'X' || letter == 'x')
            wanted |= R_OK;
        else if (letter == 'W' || letter == 'w')
            wanted |= W_OK;
    }
    return ::access(std::string(path).c_str(), wanted) == 0 ? 1 : 0;
}

int jurvak::RenameFile(std::string_view from, std::string_view to)
{
    const std::string source(from);
    const std::string target(to);
    if (!exists(source))
        return 0;
    // rename replaces an existing target in one step; only a rename that
    // happened counts, never a target that was there before.
    if (std::rename(source.c_str(), target.c_str()) != 0)
        return 0;
    return exists(target) ? 1 : 0;
}

void jurvak::DeleteFiles(std::string_view pattern)
{
    glob_t found{};
    if (::glob(std::string(pattern).c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            struct stat st {};
            if (::lstat(found.gl_pathv[i], &st) == 0 && !S_ISDIR(st.st_mode))
                ::unlink(found.gl_pathv[i]);
        }
    }
    ::globfree(&found);
}

void jurvak::RENFIL(std::string_view old_name, std::string_view new_name, int& status)
{
    const std::string source(old_name.substr(0, static_cast<std::size_t>(jurvak::TRMLEN(old_name))));
    const std::string target(new_name.substr(0, static_cast<std::size_t>(jurvak::TRMLEN(new_name))));
    if (source.size() > kMaxRenameName || target.size() > kMaxRenameName) {
        status = -2;
        return;
    }
    if (!exists(source)) {
        status = 1;
        return;
    }
    // One rename replaces the target: there is no moment without either file.
    status = std::rename(source.c_str(), target.c_str()) == 0 ? 0 : -1;
}
