// qubrix-ifbuild DESCRIPTION OUTPUT: builds an interface file from its
// description, one record a line in free format (see builder.h), writing
// every value in its fixed 16-column field.

#include "tools/ifbuild/builder.h"

#include "platform/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

namespace {

// The list of entries mirrors what build_from_description accepts, and the exit codes what main
// returns, so a change there needs one here.
constexpr std::string_view kUsage =
    "usage: qubrix-ifbuild DESCRIPTION OUTPUT\n"
    "\n"
    "Builds the interface file OUTPUT (T<type>.FEM for READ) from DESCRIPTION,\n"
    "a text of one entry a line, values separated by blanks:\n"
    "  # ...                  a comment\n"
    "  NAME v1 v2 ...         a record: its identifier (at most 8 characters,\n"
    "                         \"-\" for a blank one) and its values, written four\n"
    "                         to a line in 16-column fields, zeros after the last\n"
    "  > text                 a text line of the record above (DATE, TEXT, TD...)\n"
    "  RAW text               a line exactly as given\n"
    "  CRLF | NOEOL           line ends CR LF from here on | no last line end\n"
    "  REPEAT n ... END       the lines between, n times; \"@\" in them is the\n"
    "                         turn (1 .. n), \"@+k\" the turn plus k\n"
    "\n"
    "Example: IDENT 1 2 3 0 / GNODE 1 1 6 123456 / GCOORD 1 0 0 0 / ... / IEND 0\n"
    "The interface-file page of the QUBRIX guide describes the records.\n"
    "Exit codes: 0 written, 1 a line of the description is wrong or a file\n"
    "could not be read or written, 2 wrong arguments.\n";

// Writes the file as the program writes its outputs: beside its name as
// "<path>.tmp" (never through a link), synced, then put in place by one
// rename with the older file kept as "<path>.bak".
bool write_in_place(const std::string& path, const std::string& bytes, std::string& why)
{
    const std::string temporary = path + ".tmp";
    // lstat looks at the name itself, not at what a link points to. Only a regular file is
    // removed; anything else stays and makes the exclusive open below fail.
    struct stat left {};
    if (lstat(temporary.c_str(), &left) == 0 && S_ISREG(left.st_mode))
        unlink(temporary.c_str());  // left by a run that was stopped
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = temporary + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so each turn goes on from what is done. An
        // interrupted call is repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            why = temporary + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The bytes must be on disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (fsync(fd) != 0 || close(fd) != 0) {
        why = temporary + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // Until this call the file at the final name is untouched, so the failures above leave the
    // older output as it was.
    if (const int status = platform::replace_file(temporary, path); status != 0) {
        why = path + ": I/O status " + std::to_string(status) + " (a link or a folder at the name, or at its .bak?)";
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

// The description is read and built completely in memory before the output is touched, so a wrong
// line leaves an existing OUTPUT alone. Messages go to standard error; only the help text goes to
// standard output.
int main(int argc, char** argv)
{
    // Help is recognised only as the sole argument; with two arguments, "--help" would be taken as
    // a file name.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: qubrix-ifbuild DESCRIPTION OUTPUT (qubrix-ifbuild --help says more)\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "qubrix-ifbuild: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    // An empty description sets the fail bit of text here, but str() still returns an empty
    // string, and an empty OUTPUT is written.
    text << in.rdbuf();
    ifbuild::FileBuilder builder;
    std::string error;
    if (!ifbuild::build_from_description(text.str(), builder, error)) {
        std::cerr << "qubrix-ifbuild: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    // The reason already begins with the path concerned, the temporary one or the final one, so no
    // name is added here.
    if (std::string why; !write_in_place(argv[2], builder.text(), why)) {
        std::cerr << "qubrix-ifbuild: cannot write " << why << "\n";
        return 1;
    }
    return 0;
}
