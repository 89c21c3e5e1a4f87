#include "foundation/utility/jurvak.h"

#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/state.h"
#include "platform/shell.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kRunLogNameLength = 90;
constexpr std::size_t kIdentificationLength = 72;
constexpr int kMaxRunLogs = 99;  // the run logs of one folder's runs at one time

void tell_on_standard_error(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

using wimpel::upper_copy;

using wimpel::trimmed;

// The text cut or blank-padded to a width, as a fixed-length text field.
std::string fixed(std::string_view text, std::size_t width)
{
    std::string field(text.substr(0, std::min(width, text.size())));
    field.resize(width, ' ');
    return field;
}

void place(std::string& line, std::size_t column, std::string_view text, std::size_t width)
{
    const std::string field = fixed(text, width);
    line.replace(column - 1, width, field);
}

}  // namespace

void jurvak::BGNRUN(std::string_view name, std::string_view description, std::string_view version,
                    std::string_view information, std::string_view remark, std::string_view release_date,
                    std::string_view banner_size, int& done)
{
    int input_unit = 0;
    int log_unit = 0;
    IOUNIT(2, input_unit, log_unit);
    std::string program(name);
    PRGNAM("PUT", program);
    OPNLOG(trimmed(name), log_unit);
    // The size word is a text of 5 characters: a longer word arrives cut.
    PRTBAN(log_unit, name, description, version, information, remark, release_date,
           banner_size.substr(0, std::min<std::size_t>(5, banner_size.size())));
    // The qualifier parser's complaints went to standard output only, before
    // any window or log existed; the run log and message window keep them.
    // On a terminal they are on the screen already: the run log's copy to
    // standard output is held back for them.
    platform::set_echo_to_standard_output(log_unit, false);
    for (const std::string& message : ArgMessages()) {
        LOGLIN(0, "Cmd.Line: " + message);
        platform::WriteMsgWin("Cmd.Line: " + message);
    }
    platform::set_echo_to_standard_output(log_unit, !platform::shell().has_text_windows());
    done = 1;
}

void jurvak::ENDRUN(std::string_view /*program*/)
{
    int input_unit = 0;
    int log_unit = 0;
    IOUNIT(2, input_unit, log_unit);
    platform::sync_log_at_end(log_unit);
    int iostat = 0;
    CLSPRT(log_unit, iostat);
}

void jurvak::OPNLOG(std::string_view program, int unit)
{
    detail::RunStart& s = detail::state().run;
    const std::string base(trimmed(program));
    FILNAM("", base, ".MLG", s.run_log_name, kRunLogNameLength);
    int iostat = 0;
    {
        // The run log another run of this folder is writing stays its own:
        // this run writes "<program>-2.MLG" (or the next number no live run
        // holds) instead. Runs starting together take turns at the choice.
        const platform::FolderHold hold(s.run_log_name);
        std::string name = base;
        for (int number = 2; platform::held_by_another_run(s.run_log_name) && number <= kMaxRunLogs; ++number) {
            name = base + "-" + std::to_string(number);
            FILNAM("", name, ".MLG", s.run_log_name, kRunLogNameLength);
        }
        // The run log is read while the run goes on, and after a run that
        // was killed: it is in place from its opening, not only from its
        // close.
        if (platform::held_by_another_run(s.run_log_name))
            iostat = platform::kIoReadOnly;  // every name taken
        else
            OPNSEQ(unit, "", name, ".MLG", "NEW", "FORMATTED", iostat);
        // Held until the run ends. A folder whose files take no locks
        // leaves the run log unguarded, not the run unstarted.
        if (iostat == 0)
            platform::lock_unit(unit);
        if (iostat == 0 && name != base)
            tell_on_standard_error("THE RUN LOG " + base + ".MLG IS WRITTEN BY ANOTHER RUN: THIS RUN'S LOG IS " +
                                   s.run_log_name + "\n");
    }
    if (iostat == 0) {
        // Without text windows (line mode) the run log is also the screen.
        platform::set_echo_to_standard_output(unit, !platform::shell().has_text_windows());
        // Each line reaches the file as it is written, in every mode: a run
        // that is killed, or waits in its windows, leaves its log readable.
        platform::set_write_through(unit, true);
        return;
    }
    const std::string name = fixed(s.run_log_name, kRunLogNameLength);
    const std::string opening(trimmed("Error opening " + name.substr(0, 76)));
    std::string reason;
    IOSTXT(iostat, reason);
    reason = trimmed(reason);
    const std::string shown_reason = reason.substr(std::min(reason.find_first_not_of(' '), reason.size()));
    // A start that fails says so on standard error in every mode, with its
    // reason. On a terminal the boxes are standard error's lines already.
    const bool boxes_on_terminal = !platform::shell().has_text_windows();
    std::string told = base + " COULD NOT START:\n";
    if (!boxes_on_terminal)
        told += opening + "\n" + shown_reason + "\n";
    tell_on_standard_error(told);
    platform::ShowMsgBox(platform::kBoxError, opening);
    if (ISBTCH() == 0)
        platform::ShowMsgBox(platform::kBoxError, reason);
    else if (boxes_on_terminal)
        tell_on_standard_error(shown_reason + "\n");
    zantip::EXITRN(1);
}

void jurvak::LOGHDR(std::string_view program, std::string_view version, std::string_view third, int count,
                    std::span<std::string> lines)
{
    for (std::string& line : lines)
        line.assign(line.size(), ' ');
    if (count < 4 || lines.size() < 4)
        return;
    for (std::size_t k = 0; k < 4; ++k)
        if (lines[k].size() < kIdentificationLength)
            return;

    std::string date, time, installation, processor, os, user;
    int letter_case = 0, batch = 0;
    DATTXT(date);
    TIMTXT(time);
    GINSTL(installation, processor, os, letter_case);
    USRINF(user, batch);

    const auto fill = [&](std::size_t k, std::string_view label1, std::string_view value1, std::string_view label2,
                          std::string_view value2) {
        place(lines[k], 9, label1, 10);
        place(lines[k], 19, value1, 20);
        place(lines[k], 39, label2, 14);
        place(lines[k], 53, value2, 20);
    };
    fill(0, "DATE:", date, "TIME:", time);
    fill(1, "PROGRAM:", "TARNO " + std::string(trimmed(program)),
         "VERSION:", std::string(trimmed(version)) + " " + std::string(third));
    fill(2, "COMPUTER:", std::string(trimmed(fixed(processor, 16))) + " " + os, "INSTALLATION:", fixed(installation, 16));
    fill(3, "USER:", user, "", "");
    for (std::string& line : lines)
        UPCASE(line);
}

void jurvak::USRINF(std::string& name, int& batch)
{
    USRNAM(name);
    batch = ISBTCH();
}

void jurvak::SHOWST(int& status)
{
    std::string argument;
    std::optional<std::string> program = rosnak::GetVersionItem("VERSION_0", "P");
    if (program) {
        if (upper_copy(*program) == "TARNO MANAGER")
            program.reset();
    }
    if (program) {
        argument = "/program=" + *program;
        std::string version = rosnak::GetVersionItem("VERSION_0", "V").value_or("");
        version = version.substr(0, version.find(' '));
        if (!version.empty() && version[0] == 'V')
            version.erase(0, 1);
        if (!version.empty() && version[0] != 'D' && version[0] != 'M')
            argument += "/version=" + version;
    }
    std::optional<std::string> path = FindSiblingExe(0, "STATUS_MOTIF");
    if (!path)
        path = FindSiblingExe(0, "status");
    if (!path) {
        status = 1;
        return;
    }
    RunProgram(0, *path, argument, 0, 1);
    status = 0;
}

int jurvak::ISBTCH()
{
    detail::RunStart& s = detail::state().run;
    if (!s.batch) {
        std::string mode(10, ' ');
        int status = 0;
        ARGTXT("RUN-MODE", mode, status);
        mode = upper_copy(trimmed(mode));
        s.batch = status == 0 && mode == "BATCH" ? 1 : 0;
    }
    return *s.batch;
}
