// Starting the command input, the start-up input of the qualifiers, the "#"
// command, the model-file prompts and the library's version routine.

#include "commandinput/state.h"
#include "commandinput/vestul.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>
#include <vector>

using vestul::detail::State;
using vestul::detail::state;

namespace {

constexpr int kAllCommands = 100000000;
constexpr std::size_t kFileNameWidth = 260;
constexpr const char* kDontAsk = "_NOT_ASK_";

using wimpel::upper_copy;

void issue(std::string_view text, int level)
{
    vestul::detail::put_message(text);
    vestul::detail::issue_message(level);
}

// The command file's name: a name that already ends with the extension (in
// any letter case) is not given it twice.
std::string composed_command_file(std::string_view typed, std::string_view extension)
{
    const std::string name(vestul::detail::trimmed(typed));
    const std::string ext(vestul::detail::trimmed(extension));
    std::string base = name;
    const std::string upper_name = upper_copy(name);
    const std::string upper_ext = upper_copy(ext);
    if (!ext.empty() && upper_name.size() >= upper_ext.size() &&
        upper_name.compare(upper_name.size() - upper_ext.size(), upper_ext.size(), upper_ext) == 0)
        base.resize(name.size() - ext.size());
    return base + ext;
}

// The file the open will reach, so that the name shown is the file's own: a
// file whose name differs only in letter case is found as the unit layer
// finds it; a name given with the extension that only exists without it is
// taken as it stands.
std::string command_file_name(std::string_view typed, std::string_view extension)
{
    const std::string name(vestul::detail::trimmed(typed));
    const std::string composed = composed_command_file(typed, extension);
    const auto existing = [](const std::string& wanted, std::string& found) {
        std::error_code error;
        return platform::resolve_letter_case(wanted, found) == platform::kIoOk && std::filesystem::exists(found, error);
    };
    std::string found;
    if (existing(composed, found))
        return found;
    if (composed != name && existing(name, found))
        return found;
    return composed;
}

void open_command_file(int unit, const std::string& file)
{
    int iostat = 0;
    jurvak::OPNJOU(unit, "", file, "", "OLD", iostat);
    if (iostat == 0) {
        vestul::SETCMF(unit, kAllCommands);
        issue("READING COMMAND INPUT FILE: " + file, 0);
    } else {
        issue("COMMAND INPUT FILE NOT FOUND: " + file, 2);
        vestul::abandon_command_input();
    }
}

}  // namespace

void vestul::INICOM(int tries, int largest_integer, int terminal_input_unit, int terminal_output_unit)
{
    State& s = state();
    s.abort_line_key = '$';
    s.abort_command_key = "..";
    s.accept_all_key = ';';
    TXTCAS("UPPER");
    s.largest_integer = static_cast<float>(largest_integer);
    s.tries = tries;
    s.terminal_input_unit = terminal_input_unit;
    s.terminal_output_unit = terminal_output_unit;
    zantip::picture().PWIUNI(terminal_input_unit);
    RETTRM();
    ENDLOG();
    DEFTON();
    s.allow_integer = s.allow_real = s.allow_text = false;
    s.names_first = nullptr;
    s.log_line.clear();
    s.parameter_start = 0;
    s.complete_length = -1;
    s.comments.clear();
    s.parameter_read = false;
    s.made_up_line = false;
    s.line_mode = 2;
    s.abort_test_passed = true;
    s.command_running = true;
    s.prompt_output = true;
    s.default_text = " ";
    zantip::set_command_log_hook([](int kind, std::string_view text) { LOGMSG(kind, text); });

    s.help_entries.clear();
    int status = 0;
    HLPADD(
        "SUPPORT", [](std::string& word) { HLPSUP(word); }, status);
    HLPADD(
        "GENERAL-SYNTAX", [](std::string& word) { HLPSYN(word); }, status);
    HLPADD(
        "SPECIAL-KEYS", [](std::string& word) { HLPKEY(word); }, status);
    HLPADD(
        "STATUS-LIST", [](std::string& word) { HLPSTA(word); }, status);
}

// Acts once in a run: a later call (a new model file) must not restart the
// batch input or a command file.
void vestul::STAINP(int unit, std::string_view extension)
{
    State& s = state();
    if (s.start_input_done)
        return;
    s.start_input_done = true;

    std::string input;
    const int input_status = detail::argument_text("INPUT", input, 255);
    if ((input_status == 0 || input_status == -4) && !detail::trimmed(input).empty()) {
        const std::string file(detail::trimmed(input));
        int iostat = 0;
        jurvak::OPNRED(s.terminal_input_unit, "", file, "", "FORMATTED", iostat);
        if (iostat == 0) {
            s.input_file = true;
            issue("INPUT FILE FOUND: " + file, 0);
            FRCEXT("OFF");
            SETPCK(0);
        } else {
            issue("INPUT FILE NOT FOUND: " + file, 2);
            s.abandoned = true;
        }
        return;
    }

    std::string command_file;
    const int file_status = detail::argument_text("COMMAND-FILE", command_file, kFileNameWidth);
    if ((file_status != 0 && file_status != -4) || detail::trimmed(command_file).empty())
        return;
    const std::string file = command_file_name(command_file, extension);
    if (!TRMINP() && s.current_unit == unit) {
        // The start-up command file is still being read on this unit: the
        // command file follows it.
        s.queued_command_file = file;
        s.queued_command_unit = unit;
        return;
    }
    open_command_file(unit, file);
}

std::string vestul::start_input_file()
{
    if (state().start_input_done)
        return {};
    std::string input;
    const int input_status = detail::argument_text("INPUT", input, 255);
    if ((input_status == 0 || input_status == -4) && !detail::trimmed(input).empty())
        return std::string(detail::trimmed(input));
    return {};
}

std::string vestul::start_command_file(std::string_view extension)
{
    if (state().start_input_done || !start_input_file().empty())
        return {};
    std::string command_file;
    const int file_status = detail::argument_text("COMMAND-FILE", command_file, kFileNameWidth);
    if ((file_status != 0 && file_status != -4) || detail::trimmed(command_file).empty())
        return {};
    return composed_command_file(command_file, extension);
}

namespace {

// Gives command input up: input returns to the terminal, and a command file
// waiting behind it is not read. The lines that say so are returned.
std::vector<std::string> give_up()
{
    State& s = state();
    s.abandoned = true;
    std::vector<std::string> notes;
    // A command file given up in its middle is named with the line it
    // stopped at, so that the user can find the line that was refused.
    if (!vestul::TRMINP()) {
        const std::string file = platform::unit_path(s.current_unit);
        if (!file.empty())
            notes.push_back("COMMAND FILE " + file + " GIVEN UP AT LINE " +
                            std::to_string(vestul::detail::line_number(s.current_unit)) + "; ITS REST IS NOT RUN");
    }
    vestul::RETTRM();
    if (!s.queued_command_file.empty()) {
        notes.push_back("COMMAND INPUT FILE NOT READ: " + s.queued_command_file);
        s.queued_command_file.clear();
    }
    return notes;
}

}  // namespace

void vestul::abandon_command_input()
{
    for (const std::string& note : give_up())
        issue(note, 2);
}

void vestul::detail::give_up_after_refusal()
{
    std::vector<std::string> notes = give_up();
    State& s = state();
    s.given_up_notes.insert(s.given_up_notes.end(), notes.begin(), notes.end());
}

// The command log ends the command with its ".." where the file was given
// up; the note is for the user, as the refusal's error lines are.
void vestul::detail::say_given_up()
{
    State& s = state();
    if (s.given_up_notes.empty())
        return;
    const std::vector<std::string> notes = std::exchange(s.given_up_notes, {});
    const bool journal = std::exchange(s.journal, false);
    for (const std::string& note : notes)
        issue(note, 2);
    s.journal = journal;
}

bool vestul::command_input_abandoned() { return state().abandoned; }

bool vestul::batch_input()
{
    std::string value;
    int status = detail::argument_text("FORCED-EXIT", value, 3);
    detail::to_upper_case(value);
    if (status == 0 && value == "ON ")
        return true;
    status = detail::argument_text("INPUT", value, 1);
    return (status == 0 || status == -4) && !detail::trimmed(value).empty();
}

bool vestul::input_interrupted() { return state().interrupted; }

bool vestul::input_interrupted_in_command() { return state().interrupted_in_command; }

bool vestul::detail::open_queued_command_file()
{
    State& s = state();
    if (s.queued_command_file.empty())
        return false;
    const std::string file = std::move(s.queued_command_file);
    s.queued_command_file.clear();
    open_command_file(s.queued_command_unit, file);
    return !TRMINP();
}

void vestul::RUNCMF(int unit)
{
    State& s = state();
    if (!TRMINP()) {
        // "#" in a command file hands input back to the terminal. Words
        // after it on its line are left over as after any command: said,
        // they give the file up at that line, which a batch run reports.
        if (s.position >= 0 && s.position < s.line_length &&
            detail::say_left_over(std::string_view(s.line).substr(
                static_cast<std::size_t>(s.position), static_cast<std::size_t>(s.line_length - s.position)))) {
            s.line_mode = 2;  // the rest of the line went with the file
            return;
        }
        RETTRM();
        return;
    }
    if (!platform::unit_is_open(unit)) {
        issue("NO COMMAND INPUT FILE IS OPEN", 2);
        return;
    }
    ALWINT();
    DEFINT(1);
    const std::array<std::string, 1> all = {"ALL"};
    int index = 0;
    NXTALT(index, 1, "NUMBER OF COMMANDS", all, 1);
    if (!s.command_running)
        return;
    const long long n = index == 1 ? kAllCommands : std::max(ANSINT(), 0);
    SETCMF(unit, static_cast<int>(std::min<long long>(n + 1, 2147483647LL)));
}

void vestul::ASKDBF(std::string_view prompt_prefix, std::string& prefix, std::string& name, std::string& status,
                    int& from_qualifiers, int& code)
{
    State& s = state();
    from_qualifiers = 0;
    code = 0;
    const bool first_call = !s.model_file_asked;
    s.model_file_asked = true;
    if (status != "OLD" && status != "NEW" && status != kDontAsk)
        status = "OLD";

    // The qualifiers answer only the first time; afterwards the user is asked.
    std::array<std::string, 3> given;
    std::array<bool, 3> found{};
    const std::array<const char*, 3> names = {"PREFIX", "NAME", "STATUS"};
    if (first_call) {
        for (std::size_t k = 0; k < 3; ++k) {
            const int result = detail::argument_text(names[k], given[k], kFileNameWidth);
            if (result == -4) {
                code = -4;
                return;
            }
            found[k] = result == 0;
            if (found[k])
                from_qualifiers = 1;
        }
    }

    const std::string head(detail::trimmed(prompt_prefix.substr(0, std::min<std::size_t>(prompt_prefix.size(), 40))));
    auto prompt_for = [&](const char* item) {
        return head.empty() ? std::string("Database File ") + item : head + ' ' + item;
    };
    const std::array<std::string, 2> statuses = {"OLD", "NEW"};
    std::array<std::string*, 2> texts = {&prefix, &name};
    const std::array<const char*, 2> items = {"Prefix", "Name"};

    for (std::size_t k = 0; k < 2; ++k) {
        std::string& text = *texts[k];
        if (detail::trimmed(text) == kDontAsk)
            continue;
        if (from_qualifiers != 0) {
            if (found[k]) {
                const std::string value(detail::trimmed(given[k]));
                text = value;
                text.resize(std::max(text.size(), kFileNameWidth), ' ');
            }
            continue;
        }
        std::string answer(kFileNameWidth, ' ');
        int length = 0;
        next_name(answer, length, text, prompt_for(items[k]));
        if (TRMNAT())
            return;
        text = answer;
    }

    if (status == kDontAsk)
        return;
    if (from_qualifiers != 0) {
        if (found[2]) {
            const int match = MATLST(detail::trimmed(given[2]), statuses, 2);
            if (match > 0)
                status = statuses[static_cast<std::size_t>(match - 1)];
            else
                issue("STATUS MUST BE OLD OR NEW: " + std::string(detail::trimmed(given[2])), 2);
        }
        return;
    }
    // A model file is opened NEW over an existing one only when the user says
    // so: after the first time the default is OLD.
    const int default_index = first_call && status == "NEW" ? 2 : 1;
    int index = 0;
    NXTALT(index, default_index, prompt_for("Status"), statuses, 2);
    if (TRMNAT())
        return;
    if (index >= 1)
        status = statuses[static_cast<std::size_t>(index - 1)];
}

void vestul::VESVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"VESTUL", "HKZS Command Input Library", "7.1-02", "", "", " 2-DEC-2005"}, name, description,
                         version, information, remark, date);
}

// Before the command loop a pending abort request is dropped; nothing the
// readers use changes.
void vestul::BGNCOM(int) { platform::shell().take_abort_request(); }
