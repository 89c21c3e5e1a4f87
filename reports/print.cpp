// The PRINT command: the menu of reports, where each goes (print file or
// print window), the complete listings, and the set-name prompt.

#include "reports/frame.h"

#include "application/application.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

namespace setting = application::setting;
using application::CommandEnd;

constexpr std::int32_t kSetCategory = 170;

// Answers of the PRINT prompt.
enum Answer {
    kAll = 1,
    kStatus,
    kOverview,
    kEstimates,
    kHierarchy,
    kNode,
    kTransformation,
    kElement,
    kLoad,
    kSet,
    kEnd
};

int geti(int number)
{
    int value = 0;
    application::GETI(number, value);
    return value;
}

std::string text_setting(int number)
{
    std::string text;
    application::GETC(number, text, 80);
    text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
    return text;
}

// The number format of the reports: setting 28 with decimals_f for "F",
// else 7 (4 for the assembly report's coordinates).
struct Format {
    std::string letter;
    int decimals;
};

Format number_format(int decimals_f, int decimals_other = 7)
{
    std::string letter;
    application::GETC(setting::kPrintNumberFormat, letter, 1);
    if (letter.empty() || letter == " ")
        letter = "F";
    return {letter, letter == "F" ? decimals_f : decimals_other};
}

// The column width, spacing and line width of the hierarchy report.
std::array<int, 3> hierarchy_width(int screen)
{
    return {std::max(geti(setting::kHierarchyColumnWidth), 5), 1, screen != 0 ? 79 : 131};
}

void message_with_integers(int number, std::initializer_list<std::int32_t> values)
{
    application::QBXMSG(number);
    for (std::int32_t v : values)
        zantip::MSGINT(v);
    zantip::MSGUSE(-1);
}

// The superelement type just answered into type; false, after message -204
// naming it and a new try, when the store has no superelement of that type.
bool read_existing_type(std::int32_t& type)
{
    type = vestul::ANSINT();
    int exists = 0;
    int ierr = 0;
    pg::EXSSEL(type, 0, exists, ierr);
    if (ierr != 0 || exists == 0) {
        message_with_integers(-204, {type});
        vestul::NEWTRY(1);
        return false;
    }
    return true;
}

enum class Choice { kChosen, kNothing, kEndChoice, kAborted };

// One PRINT command: where its output goes and the print file it opened.
class Command {
public:
    explicit Command(int count) : count_(count) {}

    ~Command()
    {
        if (file_open_)
            close_file();
        if (picking_)
            application::graphics().PCKSWT(kSetCategory, 0);
    }

    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void run();

private:
    bool aborted() const { return vestul::TRMNAT(); }
    bool open_file();
    void close_file() const;
    void complete_listing(std::int32_t type);
    void superelement_reports(bool all);
    void estimates();
    // The node loads of the load type (0 all) on the chosen nodes, of the
    // marked load case only when marked is 1.
    void node_loads(int screen, int load_type, int digit, int value, int marked) const;
    void assembly_report(int screen) const;
    void hierarchy();
    Choice node_selection(int count, int& digit, int& value);
    bool node();
    bool transformation();
    bool load();
    void set();

    int count_;
    int screen_ = 0;
    int page_length_ = 0;
    bool file_open_ = false;
    std::string file_name_;  // the print file's full name, while it is open
    bool replaces_ = false;  // it takes its name whole at its close (not the lineprinter file)
    bool picking_ = false;
    bool ended_ = false;  // the whole command ends
};

bool Command::open_file()
{
    if (file_open_)
        return true;
    const int unit = geti(setting::kPrintUnit);
    std::string prefix;
    std::string name;
    std::string extension;
    std::string status;
    if (geti(setting::kPrintFileKind) != 0) {
        prefix = text_setting(setting::kFilePrefix);
        name = text_setting(setting::kPrintFileName);
        extension = text_setting(setting::kPrintFileExtension);
        status = "NEW";
        replaces_ = true;
    } else {
        name = text_setting(setting::kLineprinterFileName);
        status = "UNKNOWN";
    }
    int iostat = 0;
    jurvak::FILNAM(prefix, name, extension, file_name_);
    jurvak::OPNPRT(unit, prefix, name, extension, status, iostat);
    if (iostat != 0) {
        // The reports asked for are not written: the run's exit code says so,
        // as it does for a plot file that cannot be opened.
        application::note_lost_output(application::LostOutput::Print);
        application::QBXMSG(application::msg::kOpenError);
        zantip::MSGTXT("PRINT");
        zantip::MSGTXT(file_name_);
        zantip::MSGOPR(iostat);
        zantip::say_missing_folder(iostat, file_name_);
        zantip::MSGUSE(-1);
        vestul::skip_rest_of_line();
        return false;
    }
    file_open_ = true;
    // A new print file starts at page 1 and sub page 1; within it the
    // counts run on from report to report. Pages shown on the screen or
    // written to an earlier print file must not count.
    trevin::MAIHDG({}, 0, 1);
    trevin::SUBHDG({}, 0, 1);
    return true;
}

// Closes the print file. One whose writes, sync or replacement failed is
// said to be so: a named print file's reports are lost and, unless only its
// folder's sync failed after it took its name, the name keeps the older file.
void Command::close_file() const
{
    int iostat = 0;
    jurvak::CLSPRT(geti(setting::kPrintUnit), iostat);
    if (iostat == 0)
        return;
    application::note_lost_output(application::LostOutput::Print);
    if (platform::last_failed_replace_step() == platform::ReplaceStep::MakeDurable) {
        zantip::MSGPUT("ERROR WHEN SYNCING THE FOLDER OF THE NEW PRINT FILE");
        zantip::MSGPUT(file_name_);
        zantip::MSGOPR(iostat);
    } else {
        zantip::MSGPUT("ERROR WHEN WRITING PRINT FILE");
        zantip::MSGPUT(file_name_);
        zantip::MSGOPR(iostat);
        if (replaces_) {
            // The new file was discarded: the name keeps the older file, or none.
            bool kept = false;
            std::uint64_t identity = 0;
            platform::file_status(file_name_.substr(0, static_cast<std::size_t>(jurvak::TRMLEN(file_name_))), kept,
                                  identity);
            zantip::MSGPUT(kept ? "ITS REPORTS ARE LOST; AN OLDER FILE OF THAT NAME IS KEPT" : "ITS REPORTS ARE LOST");
        }
    }
    zantip::MSGUSE(-1);
}

void Command::run()
{
    for (;;) {
        vestul::ALWINT();
        const int answer = application::ask_alternative(application::prompt::kPrint);
        if (aborted() || answer == kEnd)
            return;
        std::int32_t type = 0;
        if (answer == 0 && !read_existing_type(type))
            continue;
        if (answer >= kNode && answer <= kSet) {
            int current = 0;
            application::CHKASU(0, 0, current);
            if (current == 0) {
                vestul::NEWTRY(1);
                continue;
            }
        }
        const bool to_file = answer == kAll || answer == 0 || geti(setting::kPrintDestination) == 0;
        screen_ = to_file ? 0 : 1;
        page_length_ = geti(to_file ? setting::kFilePagesize : setting::kScreenPagesize);
        if (to_file && !open_file())
            continue;
        application::PAGSET(screen_);
        switch (answer) {
        case 0:
            complete_listing(type);
            break;
        case kAll:
            complete_listing(0);
            break;
        case kStatus: {
            const Format f = number_format(4);
            reports::PRISTA(screen_, f.letter, f.decimals);
            break;
        }
        case kOverview: {
            int status = 0;
            reports::PRISEL(screen_, 2, page_length_, status);
            break;
        }
        case kEstimates:
            estimates();
            break;
        case kHierarchy:
            hierarchy();
            break;
        case kNode:
            if (!node())
                return;
            continue;  // its own END goes back to the PRINT prompt
        case kTransformation:
            if (!transformation())
                return;
            continue;
        case kElement:
            assembly_report(screen_);
            break;
        case kLoad:
            if (!load())
                return;
            continue;
        case kSet:
            set();
            return;
        default:
            break;
        }
        if (aborted() || ended_)
            return;
        vestul::skip_rest_of_line();
    }
}

// ALL (type 0) or one superelement type: everything about the model on the
// print file. The superelement current before is current again afterwards.
void Command::complete_listing(std::int32_t type)
{
    const int unit = geti(setting::kPrintUnit);
    std::array<std::string, 6> version;
    application::APPVRS(version[0], version[1], version[2], version[3], version[4], version[5]);
    jurvak::PRTBAN(unit, version[0], version[1], version[2], version[3], version[4], version[5], "");
    jurvak::CPYFIL(unit, geti(setting::kMessageFileUnit), text_setting(setting::kMessageFilePrefix),
                   text_setting(setting::kProgramName), text_setting(setting::kNoticeFileExtension));
    application::PAGSET(0);

    std::int32_t current_type = -1;
    std::int32_t current_index = -1;
    int ierr = 0;
    pg::WHCSEL(current_type, current_index, ierr);

    const Format status = number_format(4);
    reports::PRISTA(0, status.letter, status.decimals);
    if (!aborted()) {
        int status = 0;
        reports::PRIASU(0, 1, 0, hierarchy_width(0), page_length_, status);
    }
    if (!aborted()) {
        int status = 0;
        reports::PRISEL(0, 2, page_length_, status);
    }
    if (!aborted()) {
        int status = 0;
        reports::PRIMRE(0, 1, type, status);
    }
    if (!aborted()) {
        if (type != 0) {
            pg::CURSEL(type, 0, ierr);
            if (ierr == 0)
                superelement_reports(false);
        } else {
            int superelements = 0;
            int actual = 0;
            pg::CNTSEL(superelements, actual, ierr);
            for (int n = 1; ierr == 0 && n <= superelements && !aborted(); ++n) {
                std::int32_t t = 0;
                std::int32_t index = 0;
                pg::GSELNO(n, t, index, ierr);
                if (ierr != 0)
                    break;
                application::PAGSET(0);
                pg::CURSEL(t, index, ierr);
                if (ierr == 0)
                    superelement_reports(true);
            }
        }
    }
    int restore = 0;
    pg::CURSEL(current_type, current_index, restore);
}

// The reports of the current superelement in a complete listing; all adds
// the load overview and the node loads.
void Command::superelement_reports(bool all)
{
    const Format coordinates = number_format(6);
    reports::PRINDC(0, page_length_, coordinates.letter, coordinates.decimals, 0, 0);
    if (!aborted())
        reports::PRINDB(geti(setting::kBoundaryTableForm), 0, page_length_, 0, 0);
    if (!aborted())
        reports::PRINNO(0, page_length_, 0, 0);
    if (!aborted())
        reports::PRILDP(1, 0, page_length_, "F", 3, 0, 0);
    if (!aborted())
        reports::PRIIEQ(1, 0, page_length_, "F", 3, 0, 0);
    if (!aborted())
        reports::PRITRN(2, 0, page_length_, "F", 3, 0.0F, 0.0F, pg::Ptr::none(), 0);
    if (!aborted())
        assembly_report(0);
    if (all && !aborted())
        reports::PRILOV(2, 0, page_length_, 0, 0, 0);
    if (all && !aborted())
        node_loads(0, 0, 0, 0, 0);
    if (!aborted())
        reports::PRILCC(0, page_length_, "F", 3);
}

void Command::assembly_report(int screen) const
{
    const Format origin = number_format(3, 4);
    float tolerance1 = 0.0F;
    float tolerance2 = 0.0F;
    application::GETR(setting::kAssemblyReportTolerance, tolerance1);
    application::GETR(setting::kAngleTolerance, tolerance2);
    reports::PRIASS(screen, page_length_, origin.letter, origin.decimals, "F", 1, tolerance1, tolerance2);
}

void Command::node_loads(int screen, int load_type, int digit, int value, int marked) const
{
    const Format f = number_format(4);
    reports::PRILND(5, screen, 0, page_length_, f.letter, f.decimals, 0, load_type, digit, value, marked, 1);
}

void Command::estimates()
{
    for (;;) {
        vestul::NODEFT();
        vestul::ALWINT();
        const int answer = application::ask_alternative(application::prompt::kPrintCpuEstimateType);
        if (aborted())
            return;
        std::int32_t type = 0;  // ALL
        if (answer == 0 && !read_existing_type(type))
            continue;
        int status = 0;
        reports::PRIMRE(screen_, 1, type, status);
        return;
    }
}

void Command::hierarchy()
{
    for (;;) {
        std::string prompt;
        int type = 0;
        application::QBXNXT(-5401, prompt);
        vestul::NXTINT(type, 0, prompt);
        if (aborted())
            return;
        int index = 1;
        application::QBXNXT(-5402, prompt);
        vestul::NXTINT(index, 1, prompt);
        if (aborted())
            return;
        pg::Ptr actual;
        int ierr = 0;
        pg::GIPASU(type, index, actual, ierr);
        if (actual.is_none()) {
            message_with_integers(-504, {type, index});
            vestul::NEWTRY(2);
            continue;
        }
        int status = 0;
        reports::PRIASU(type, index, screen_, hierarchy_width(screen_), page_length_, status);
        return;
    }
}

// TAGGED, UNTAGGED or SELECT: the tag digit and its value that choose the
// nodes. kChosen, kNothing (a selection that changed no digit), kEndChoice
// or kAborted.
Choice Command::node_selection(int count, int& digit, int& value)
{
    const int answer = application::ask_alternative(application::prompt::kWhichNodes);
    if (aborted())
        return Choice::kAborted;
    if (answer == 4)
        return Choice::kEndChoice;
    if (answer == 1 || answer == 2) {
        digit = application::kUserTagDigit;
        value = answer == 1 ? 1 : 0;
        return Choice::kChosen;
    }
    int changed = 0;
    application::SELNOD(count, application::kWorkingDigit, 1, 1, changed);
    if (aborted())
        return Choice::kAborted;
    if (changed == 0)
        return Choice::kNothing;
    digit = application::kWorkingDigit;
    value = 1;
    return Choice::kChosen;
}

// PRINT NODE until its END (true) or an abort (false).
bool Command::node()
{
    for (;;) {
        const int report = application::ask_alternative(application::prompt::kPrintNode);
        if (aborted())
            return false;
        if (report == 6)
            return true;
        int digit = 0;
        int value = 0;
        const Choice choice = node_selection(count_ + 3, digit, value);
        if (choice == Choice::kAborted)
            return false;
        if (choice == Choice::kEndChoice) {
            vestul::skip_rest_of_line();
            return true;  // back to the PRINT prompt
        }
        if (choice == Choice::kNothing)
            continue;
        application::PAGSET(screen_);
        switch (report) {
        case 1: {
            const Format f = number_format(6);
            reports::PRINDC(screen_, page_length_, f.letter, f.decimals, digit, value);
            break;
        }
        case 2:
            reports::PRINDB(geti(setting::kBoundaryTableForm), screen_, page_length_, digit, value);
            break;
        case 3:
            reports::PRINNO(screen_, page_length_, digit, value);
            break;
        case 4:
            reports::PRILDP(1, screen_, page_length_, "F", 3, digit, value);
            break;
        default:
            reports::PRIIEQ(1, screen_, page_length_, "F", 3, digit, value);
            break;
        }
        if (aborted())
            return false;
        vestul::skip_rest_of_line();
    }
}

// PRINT TRANSFORMATION until its END (true) or an abort (false).
bool Command::transformation()
{
    for (;;) {
        vestul::ALWINT();
        const int answer = application::ask_alternative(application::prompt::kPrintTransformation);
        if (aborted())
            return false;
        if (answer == 2)
            return true;
        pg::Ptr chosen;
        if (answer == 0) {
            const std::int32_t number = vestul::ANSINT();
            pg::GIPTRN(number, chosen);
            if (chosen.is_none()) {
                message_with_integers(-7024, {number});
                vestul::NEWTRY(1);
                continue;
            }
        }
        application::PAGSET(screen_);
        reports::PRITRN(2, screen_, page_length_, "F", 3, 0.0F, 0.0F, chosen, 0);
        if (aborted())
            return false;
        vestul::skip_rest_of_line();
    }
}

// Item 217 of every load case of the current superelement: 1 for the chosen
// one, 0 for the others.
void mark_load_case(pg::Ptr chosen)
{
    pg::Ptr load_case;
    pg::GFSLCA(load_case);
    while (!load_case.is_none()) {
        pg::PLCADT(load_case, 217, load_case == chosen ? 1 : 0);
        pg::Ptr next;
        pg::GNXLCA(load_case, next);
        load_case = next;
    }
}

// A load case number answered: the load case, or none after its message.
pg::Ptr load_case_of_answer()
{
    const std::int32_t number = vestul::ANSINT();
    pg::Ptr load_case;
    pg::GIPLCA(number, load_case);
    if (load_case.is_none()) {
        message_with_integers(-7001, {number});
        vestul::NEWTRY(1);
    }
    return load_case;
}

// PRINT LOAD until its END (true) or the end of the whole command (false).
bool Command::load()
{
    for (;;) {
        vestul::ALWINT();
        const int answer = application::ask_alternative(application::prompt::kPrintLoad);
        if (aborted())
            return false;
        if (answer == 3)
            return true;
        if (answer == 1) {
            application::PAGSET(screen_);
            node_loads(screen_, 0, 0, 0, 0);
            if (!aborted())
                reports::PRILCC(screen_, page_length_, "F", 3);
            if (aborted())
                return false;
            vestul::skip_rest_of_line();
            continue;
        }
        if (answer == 2) {
            for (;;) {
                vestul::ALWINT();
                const int which = application::ask_alternative(application::prompt::kLoadcase);
                if (aborted())
                    return false;
                if (which == 2)
                    break;
                if (which == 0) {
                    const pg::Ptr load_case = load_case_of_answer();
                    if (load_case.is_none())
                        continue;
                    mark_load_case(load_case);
                }
                application::PAGSET(screen_);
                reports::PRILOV(2, screen_, page_length_, 0, which == 0 ? 1 : 0, 1);
                if (aborted())
                    return false;
                vestul::skip_rest_of_line();
            }
            continue;
        }
        const pg::Ptr load_case = load_case_of_answer();
        if (load_case.is_none())
            continue;
        mark_load_case(load_case);
        for (;;) {
            const int kind = application::ask_alternative(application::prompt::kLoadType);
            if (aborted())
                return false;
            if (kind == 5)
                break;
            application::PAGSET(screen_);
            if (kind == 1) {
                node_loads(screen_, 0, 0, 0, 1);
                if (aborted())
                    return false;
                int stop = 0;
                application::PAGCHK(screen_, 0, stop);
                if (stop != 0 || aborted())
                    return false;
                reports::PRILCC(screen_, page_length_, "F", 3);
            } else if (kind == 2 || kind == 3) {
                int digit = 0;
                int value = 0;
                const Choice choice = node_selection(0, digit, value);
                if (choice == Choice::kAborted)
                    return false;
                if (choice != Choice::kChosen)
                    continue;
                application::PAGSET(screen_);
                node_loads(screen_, kind == 2 ? 3 : 1, digit, value, 1);
            } else {
                reports::PRILCC(screen_, page_length_, "F", 3);
            }
            if (aborted())
                return false;
            vestul::skip_rest_of_line();
        }
    }
}

// The set of that name; none when the name is unknown or names another kind
// of object.
pg::Ptr set_named(std::string_view name)
{
    pg::Ptr found;
    int status = 0;
    pg::GPENAM(name, static_cast<int>(name.size()), found, status);
    std::int32_t kind = 0;
    pg::Ptr object;
    if (!found.is_none())
        pg::GNAMP(found, kind, object);
    return kind == pg::number(pg::DataType::Set) ? object : pg::Ptr::none();
}

// PRINT SET: node coordinates of named sets until END, which ends the
// whole command.
void Command::set()
{
    application::graphics().PCKSWT(kSetCategory, 1);
    picking_ = true;
    const Format f = number_format(6);
    for (;;) {
        std::string name(64, ' ');
        int length = 0;
        int wildcard = 0;
        int answer = 0;
        reports::PRISNM(-157, 1, name, length, wildcard, answer);
        if (aborted() || answer == 2)
            return;
        if (answer == 0) {
            const std::string typed = name.substr(0, static_cast<std::size_t>(length));
            const pg::Ptr object = set_named(typed);
            if (object.is_none()) {
                zantip::MSGPUT("SET " + typed + " does not exist. Please give a new name");
                zantip::MSGUSE(1);
                vestul::NEWTRY(1);
                continue;
            }
            application::PAGSET(screen_);
            reports::PRINDS(screen_, f.letter, f.decimals, object);
        } else {
            pg::Ptr set;
            pg::GNXSET(set);
            if (set.is_none()) {
                // ALL-SETS is a right answer in a model without sets: said,
                // and the SET prompt asked again as after printed sets, so
                // the END after it ends PRINT on every model.
                zantip::MSGPUT("No set exists.");
                zantip::MSGUSE(1);
            }
            while (!set.is_none() && !aborted()) {
                application::PAGSET(screen_);
                reports::PRINDS(screen_, f.letter, f.decimals, set);
                pg::GNXSET(set);
            }
        }
        if (aborted())
            return;
        vestul::skip_rest_of_line();
    }
}

}  // namespace

application::CommandEnd reports::PRINT(int count)
{
    {
        Command command(count);
        command.run();
    }
    return vestul::TRMNAT() ? CommandEnd::NotLogged : CommandEnd::Logged;
}

// The characters a set name is checked against: letters (always allowed),
// digits (not first) and the wildcards (mode 2 only), in this order.
constexpr std::string_view kNameTable = "ABCDEFGHIJKLMNOPRSTYZQUVWX0123456789*&";

void reports::PRISNM(int prompt, int mode, std::string& name, int& length, int& wildcard, int& answer)
{
    const std::size_t room = name.size();
    name.assign(room, ' ');
    length = 0;
    wildcard = 0;
    for (;;) {
        vestul::ALWTXT();
        // A set named E or AL is printed by its name; without one, the word
        // abbreviates END or ALL-SETS as usual.
        vestul::take_names_first([](std::string_view word) { return !set_named(word).is_none(); });
        answer = application::ask_alternative(prompt);
        if (vestul::TRMNAT() || answer != 0) {
            length = 0;
            return;
        }
        std::string text;
        int typed = 0;
        vestul::ANSTXT(text, typed);
        typed = std::clamp(typed, 0, static_cast<int>(std::min(text.size(), room)));
        name = detail::fitted(text.substr(0, static_cast<std::size_t>(typed)), room);
        length = typed;
        int bad = -1;
        for (int i = 0; i < typed && bad < 0; ++i) {
            const std::size_t where = kNameTable.find(name[static_cast<std::size_t>(i)]);
            if (where == std::string_view::npos || where < 26)
                continue;  // a letter, or a character the table does not hold
            if (where < 36) {
                if (i == 0)
                    bad = i;
            } else if (mode == 2) {
                wildcard = 1;
            } else {
                bad = i;
            }
        }
        if (bad < 0)
            return;
        std::string caret(static_cast<std::size_t>(std::max(typed, 39)), ' ');
        caret[static_cast<std::size_t>(bad)] = '^';
        zantip::MSGPUT("Illegal character in " + detail::fitted(name, 39));
        zantip::MSGPUT(std::string(21, ' ') + caret.substr(0, 39));
        zantip::MSGUSE(1);
        vestul::NEWTRY(1);
        name.assign(room, ' ');
        wildcard = 0;
    }
}
