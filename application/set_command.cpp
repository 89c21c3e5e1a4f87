// The SET command (SETCOM): a menu of settings that repeats until END.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
using application::detail::getc_trimmed;
using application::detail::geti;
using application::detail::state;
namespace setting = application::setting;
namespace menu = application::choice;

constexpr int kNameLength = 260;

// A page must hold a report's heading lines and some of its text: a smaller
// positive page size would stop the program at the next report.

// What ends the SET command: an abort, or a step that stops the menu.
enum class Next { Menu, End };

Next stop_on_abort() { return vestul::TRMNAT() ? Next::End : Next::Menu; }

// An integer value prompt with the current setting as default.
bool ask_integer(int prompt_number, int current, int& value)
{
    std::string prompt;
    application::QBXNXT(prompt_number, prompt);
    vestul::NXTINT(value, current, prompt);
    return !vestul::TRMNAT();
}

// A file name's value prompt: the answer as typed, without trailing blanks.
bool ask_text(int prompt_number, std::string_view default_text, std::string& value)
{
    std::string prompt;
    application::QBXNXT(prompt_number, prompt);
    std::string answer(kNameLength, ' ');
    int length = 0;
    if (default_text.empty())
        vestul::NODEFT();
    vestul::next_name(answer, length, default_text, prompt);
    if (vestul::TRMNAT())
        return false;
    answer.resize(static_cast<std::size_t>(jurvak::TRMLEN(answer)));
    value = answer;
    return true;
}

Next print_pagesize()
{
    const int choice = ask_alternative(application::prompt::kSetPrintPagesize);
    if (vestul::TRMNAT())
        return Next::End;
    if (choice != menu::kPagesizeScreen && choice != menu::kPagesizeFile)
        return Next::Menu;
    const int number = choice == menu::kPagesizeScreen ? setting::kScreenPagesize : setting::kFilePagesize;
    int lines = 0;
    if (!ask_integer(value_prompt::kNumberOfLines, geti(number), lines))
        return Next::End;
    // Any size is kept, a negative one as 0 (no paging); the print module
    // pages only where a page can hold its headings.
    application::PUTI(number, lines < 0 ? 0 : lines);
    vestul::skip_rest_of_line();
    return Next::Menu;
}

Next print_menu()
{
    for (;;) {
        const int choice = ask_alternative(application::prompt::kSetPrint);
        if (vestul::TRMNAT())
            return Next::End;
        switch (choice) {
        case menu::kPrintDestination: {
            const int destination = ask_alternative(application::prompt::kSetPrintDestination);
            if (vestul::TRMNAT())
                return Next::End;
            application::PUTI(setting::kPrintDestination, destination == menu::kDestinationScreen ? 1 : 0);
            vestul::skip_rest_of_line();
            break;
        }
        case menu::kPrintFile: {
            const int kind = ask_alternative(application::prompt::kSetPrintFile);
            if (vestul::TRMNAT())
                return Next::End;
            if (kind == menu::kFileLineprinter) {
                application::PUTI(setting::kPrintFileKind, 0);
            } else {
                std::string name;
                if (!ask_text(value_prompt::kFileName, getc_trimmed(setting::kPrintFileName, kNameLength), name))
                    return Next::End;
                application::PUTC(setting::kPrintFileName, name);
                application::PUTI(setting::kPrintFileKind, 1);
            }
            vestul::skip_rest_of_line();
            break;
        }
        case menu::kPrintFormat: {
            const int format = ask_alternative(application::prompt::kSetPrintFormat);
            if (vestul::TRMNAT())
                return Next::End;
            application::PUTC(setting::kPrintNumberFormat, format == menu::kFormatF   ? "F"
                                                           : format == menu::kFormatG ? "G"
                                                                                      : "E");
            break;
        }
        case menu::kPrintTable: {
            const int table = ask_alternative(application::prompt::kSetPrintTable);
            if (vestul::TRMNAT())
                return Next::End;
            if (table == menu::kTableHierarchy) {
                int width = 0;
                if (!ask_integer(value_prompt::kColumnWidth, geti(setting::kHierarchyColumnWidth), width))
                    return Next::End;
                application::PUTI(setting::kHierarchyColumnWidth, width < 5 ? 5 : width);
            } else {
                const int form = ask_alternative(application::prompt::kBoundaryConditionsGivenWith);
                if (vestul::TRMNAT())
                    return Next::End;
                application::PUTI(setting::kBoundaryTableForm, form == menu::kGivenWithDigits ? 2 : 1);
            }
            vestul::skip_rest_of_line();
            break;
        }
        case menu::kPrintPagesize:
            if (print_pagesize() == Next::End)
                return Next::End;
            break;
        default:  // END
            return Next::Menu;
        }
    }
}

// Nodes are keyed by their coordinates within the coordinate tolerance: the
// node-coordinate trees of the assemblies are built again under the new one.
Next rebuild_node_trees()
{
    int count = 0;
    int occurrences = 0;
    int ierr = 0;
    pg::CNTSEL(count, occurrences, ierr);
    std::int32_t noted_type = -1;
    std::int32_t noted_index = -1;
    if (ierr == 0)
        pg::WHCSEL(noted_type, noted_index, ierr);
    for (int k = 1; k <= count && ierr == 0; ++k) {
        std::int32_t type = 0;
        std::int32_t index = 0;
        pg::GSELNO(k, type, index, ierr);
        pg::Ptr occurrence;
        if (ierr == 0)
            pg::GIPASU(type, 1, occurrence, ierr);
        std::int32_t level = 0;
        if (ierr == 0 && !occurrence.is_none())
            pg::GASUDT(occurrence, 312, level, ierr);
        if (ierr == 0 && level > 1) {
            pg::CURSEL(type, index, ierr);
            if (ierr == 0)
                pg::BLDNBT();
        }
    }
    if (ierr != 0)
        return Next::End;
    pg::CURSEL(noted_type, noted_index, ierr);
    return ierr == 0 ? Next::Menu : Next::End;
}

// A tolerance: at least 0 and, when limit is above 0, below it.
Next set_tolerance(int number, float limit)
{
    std::string prompt;
    application::QBXNXT(value_prompt::kTolerance, prompt);
    for (;;) {
        float current = 0.0F;
        application::GETR(number, current);
        float value = 0.0F;
        vestul::NXTREA(value, current, prompt);
        if (vestul::TRMNAT())
            return Next::End;
        if (value < 0.0F || (limit > 0.0F && value >= limit)) {
            application::QBXMSG(application::msg::kIllegalTolerance);
            zantip::MSGUSE(-1);
            vestul::NEWTRY(1);
            continue;
        }
        application::PUTR(number, value);
        return number == setting::kCoordinateTolerance ? rebuild_node_trees() : Next::Menu;
    }
}

Next command_input_file()
{
    for (;;) {
        std::string name;
        if (!ask_text(value_prompt::kFileName, "", name))
            return Next::End;
        if (!vestul::TRMINP()) {
            // Nothing is done, and the rest of the line is read on. The log
            // still breaks the line here, as the skip at the terminal does,
            // so that a run and its log read again log alike.
            vestul::WRTLOG();
            return Next::Menu;
        }
        if (application::detail::names_the_command_log(name)) {
            application::QBXMSG(application::msg::kInputFileIsLogFile);
            zantip::MSGUSE(-1);
            vestul::NEWTRY(1);
            continue;
        }
        if (application::detail::open_command_input(getc_trimmed(setting::kFilePrefix, kNameLength), name))
            return Next::Menu;
        vestul::NEWTRY(1);
    }
}

// Closes the model and asks for the next one; an abort at that question, or
// the end of input, opens the model just closed again. Without a model the
// SET command and the command loop end.
Next model_file(int& another_model)
{
    if (!vestul::TRMINP())
        return Next::End;
    const std::string prefix = getc_trimmed(setting::kFilePrefix, kNameLength);
    const std::string name = getc_trimmed(setting::kModelName, kNameLength);
    int status = 0;
    application::CLSMOD(status);
    application::DEFSET();
    pg::NCMADM(getc_trimmed(setting::kProductCode, 6), geti(setting::kModelFileVersion), 100, 100,
               geti(setting::kWordCounts), geti(setting::kWordCounts + 1), geti(setting::kFileStoreSizes));
    application::OPNMOD(status);
    if (state().model_open) {
        another_model = 1;
        // The rest of this SET command changes the model just opened, so it
        // goes to that model's log, begun as SET (always logged); the answers
        // that named the model belong to no model's log.
        vestul::begin_log_line("SET");
        vestul::LOGCON();
        return Next::Menu;
    }
    if (application::detail::reopen_model(prefix, name) == 0)
        another_model = 1;
    return Next::End;
}

Next journalling_menu(int& graphics_journal, int& print_journal)
{
    for (;;) {
        const int choice = ask_alternative(application::prompt::kSetJournalling);
        if (vestul::TRMNAT())
            return Next::End;
        if (choice != menu::kJournallingGraphics && choice != menu::kJournallingPrint)
            return Next::Menu;
        const bool graphics = choice == menu::kJournallingGraphics;
        int& journal = graphics ? graphics_journal : print_journal;
        const int answer = ask_alternative(application::prompt::kSetJournallingOf,
                                           graphics ? "Set journalling graphics" : "Set journalling print",
                                           journal != 0 ? menu::kJournallingOff : menu::kJournallingOn);
        if (vestul::TRMNAT())
            return Next::End;
        journal = answer == menu::kJournallingOn ? 1 : 0;
    }
}

}  // namespace

bool application::detail::names_the_command_log(std::string_view name)
{
    return wimpel::upper_copy(wimpel::trimmed(name)) ==
           wimpel::upper_copy(getc_trimmed(setting::kModelName, kNameLength));
}

bool application::detail::open_command_input(const std::string& prefix, const std::string& name)
{
    application::PUTC(setting::kCommandInputFile, name);
    vestul::skip_rest_of_line();
    const int unit = geti(setting::kCommandInputUnit);
    if (geti(setting::kCommandInputOpen) == 1) {
        int iostat = 0;
        jurvak::CLSJOU(unit, iostat);
        application::PUTI(setting::kCommandInputOpen, 0);
    }
    const std::string extension = getc_trimmed(setting::kJournalExtension, 10);
    int iostat = 0;
    jurvak::OPNJOU(unit, prefix, name, extension, "OLD", iostat);
    if (iostat == 0) {
        application::PUTI(setting::kCommandInputOpen, 1);
        return true;
    }
    std::string full_name;
    jurvak::FILNAM(prefix, name, extension, full_name);
    full_name.resize(static_cast<std::size_t>(jurvak::TRMLEN(full_name)));
    application::QBXMSG(application::msg::kOpenError);
    zantip::MSGTXT("INPUT");
    zantip::MSGTXT(full_name);
    zantip::MSGOPR(iostat);
    zantip::say_missing_folder(iostat, full_name);
    zantip::MSGUSE(-1);
    return false;
}

void application::SETCOM(int, int& another_model, int& graphics_changed, int& graphics_journal, int& print_journal)
{
    another_model = 0;
    graphics_changed = 0;
    for (;;) {
        const int choice = detail::ask_alternative(application::prompt::kSet);
        if (vestul::TRMNAT())
            return;
        Next next = Next::Menu;
        switch (choice) {
        case menu::kSetPrint:
            next = print_menu();
            break;
        case menu::kSetGraphics: {
            int eye_changed = 0;
            graphics().QBXSEG(eye_changed);
            if (eye_changed != 0)
                graphics_changed = 1;
            break;
        }
        case menu::kSetCoordinateTolerance:
            next = set_tolerance(setting::kCoordinateTolerance, 0.0F);
            break;
        case menu::kSetAngleTolerance:
            next = set_tolerance(setting::kAngleTolerance, 45.0F);
            break;
        case menu::kSetUnitVectorTolerance:
            next = set_tolerance(setting::kUnitVectorTolerance, 0.5F);
            break;
        case menu::kSetCommandInputFile:
            next = command_input_file();
            break;
        case menu::kSetModelFile:
            next = model_file(another_model);
            break;
        case menu::kSetPlot:
            graphics().QBXSPL();
            break;
        case menu::kSetJournalling:
            next = journalling_menu(graphics_journal, print_journal);
            break;
        default:  // END
            return;
        }
        if (next == Next::End || stop_on_abort() == Next::End)
            return;
    }
}
