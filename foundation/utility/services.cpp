/*
 * Chooses a size from configuration identifiers, finds and runs a neighbouring program, and writes
 * lines to the run log. GMSIZE builds up to three identifiers from the work area and the program
 * name and reads each through sizes_of, which splits the values into one for this computer and one
 * for everybody. FNDEXE locates a program with FindSiblingExe, runs it with SpawnProgram and tells
 * a bad outcome through LOGLIN. The timer and idle hooks do nothing.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/state.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr int kSizeValues = 30;
constexpr std::size_t kSizeValueLength = 50;

using wimpel::trimmed;

using wimpel::upper_copy;

// A whole number, or 0 when the text is not one.
int whole_number(std::string_view text)
{
    int status = 0;
    // A text TXTINT refuses counts as 0, which GMSIZE takes as no size given.
    const std::int32_t value = wimpel::TXTINT(text, status);
    return status == 0 ? value : 0;
}

struct Sizes {
    int computer = 0;
    int general = 0;
};

// The sizes one identifier gives: its first value, and the last value
// "<computer>=n" for this computer (the name compared ignoring letter case).
Sizes sizes_of(const std::string& identifier, std::string_view computer)
{
    std::array<std::string, kSizeValues> values;
    values.fill(std::string(kSizeValueLength, ' '));
    int found = 0;
    jurvak::IDGET("GET", identifier, values, kSizeValues, found);
    Sizes sizes;
    if (found <= 0)
        return sizes;
    sizes.general = whole_number(values[0]);
    const std::string prefix = upper_copy(computer) + "=";
    // A later match replaces an earlier one: for computer PC1 the values "100", "PC1=200" and
    // "pc1=300" give general 100 and computer 300. The count handed back may exceed the array,
    // hence the bound.
    for (int k = 0; k < std::min(found, kSizeValues); ++k) {
        const std::string_view value = trimmed(values[static_cast<std::size_t>(k)]);
        if (!computer.empty() && value.size() >= prefix.size() && upper_copy(value.substr(0, prefix.size())) == prefix)
            sizes.computer = whole_number(value.substr(prefix.size()));
    }
    return sizes;
}

std::string number_text(int value)
{
    // The right-justified field of 12 holds any 32-bit value with its sign, so stripping the
    // blanks leaves the digits: 3 becomes "3".
    const std::string field = fortran::I(12, value);
    return field.substr(field.find_first_not_of(' '));
}

}  // namespace

void jurvak::TIMBGN(int /*timer*/, std::string_view /*routine*/) {}

void jurvak::TIMEND(int /*timer*/, std::string_view /*routine*/) {}

void jurvak::IDLEHK() {}

void jurvak::GMSIZE(std::string_view work_area, int& size)
{
    std::string program;
    std::string computer;
    PRGNAM("GET", program);
    CMPNAM(computer);
    const std::string p(trimmed(program));
    const std::string_view c = trimmed(computer);
    const std::string_view area = trimmed(work_area);

    std::array<Sizes, 3> found{};
    if (!area.empty())
        found[0] = sizes_of("MSIZE-" + p + "-" + std::string(area), c);
    found[1] = sizes_of("MSIZE-" + p, c);
    found[2] = sizes_of("MSIZE", c);
    size = 0;
    // The narrower identifier wins before the computer does: a general 100 under the program's own
    // identifier beats a "<computer>=200" under plain MSIZE. Size stays 0 when nothing is found.
    for (const Sizes& sizes : found) {
        for (int value : {sizes.computer, sizes.general}) {
            if (value != 0) {
                size = value;
                return;
            }
        }
    }
}

// On return program holds the full path, or blanks in its old length when nothing was found. Only
// run == 0 starts the program; other values just locate it. A nonzero exit_code comes only with
// kProgramFailed.
void jurvak::FNDEXE(int run, std::string& program, int& status, int& exit_code)
{
    exit_code = 0;
    const std::optional<std::string> path = FindSiblingExe(1, trimmed(program));
    if (!path) {
        status = kProgramNotFound;
        program.assign(program.size(), ' ');
        return;
    }
    program = *path;
    status = kProgramFound;
    if (run != 0)
        return;
    // Run directly, without a shell, and hand the exit code back.
    const int code = SpawnProgram(*path, std::nullopt, 0);
    if (code == -1) {
        status = kProgramNotStarted;
        LOGLIN(0, " Program " + *path + " could not be started");
    } else if (code != 0) {
        status = kProgramFailed;
        exit_code = code;
        LOGLIN(0, " Program " + *path + " ended with exit code " + number_text(code));
    }
}

void jurvak::UTLVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"JURVAK", "Utility module", "8.2-02", " ", " ", " 3-NOV-2010"}, name, description, version,
                         information, remark, date);
}

void jurvak::LOGLIN(int flag, std::string_view line)
{
    if (flag != 0)
        return;
    int input_unit = 0;
    int log_unit = 0;
    // The log unit is asked for at each call, not kept here.
    IOUNIT(2, input_unit, log_unit);
    const int status = platform::write_line(log_unit, line);
    if (status != 0)
        platform::report_unchecked_failure(log_unit, status);
}
