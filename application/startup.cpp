// The start-up dialogue (OPNMOD): the model file and its command log are
// opened, the data model is brought up on the file, the file's maker and
// version are checked and the kept settings are written or restored.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include <sys/stat.h>
#include <string>
#include <string_view>

namespace {

using application::detail::getc_trimmed;
using application::detail::geti;
using application::detail::state;
namespace setting = application::setting;
namespace slot = application::header_slot;

constexpr int kNameLength = 260;

std::string trimmed(std::string text)
{
    text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
    return text;
}

// Message 5: a file of that kind could not be opened, with its full name and
// the text of the I/O status.
void report_open_failure(std::string_view kind, std::string_view prefix, std::string_view name,
                         std::string_view extension, int iostat)
{
    std::string full_name;
    jurvak::FILNAM(prefix, name, extension, full_name);
    application::QBXMSG(application::msg::kOpenError);
    zantip::MSGTXT(kind);
    zantip::MSGTXT(trimmed(full_name));
    zantip::MSGOPR(iostat);
    zantip::say_missing_folder(iostat, trimmed(full_name));
    zantip::MSGUSE(-1);
}

// The model file and its command log closed again after a refused file; the
// log gets no closing note. A model and a log made anew never take their
// names: the older ones stay there.
void close_refused_model()
{
    const int model_unit = geti(setting::kModelUnit);
    dorvel::CLSFIL(model_unit, -1);
    platform::discard_unit(model_unit);
    vestul::ENDLOG();
    const int log_unit = geti(setting::kCommandLogUnit);
    if (platform::unit_awaits_place(log_unit)) {
        platform::discard_unit(log_unit);
        return;
    }
    int iostat = 0;
    jurvak::CLSJOU(log_unit, iostat);
}

// The opening's lines handed to the log's file (and made durable, with
// `sync`): a write of them that failed (now, or earlier in the opening)
// stops the run as any failed write of the log does. The run goes no further than its opening: an old model keeps
// what it held, with the log said to be cut short at the next opening; a
// model made anew never takes its name. The log ends at its last whole line
// and gets no closing note. 0, or the failure's status.
int stop_at_failed_log_write(int log_unit, bool new_file, const std::string& log_file, bool sync)
{
    int status = sync ? platform::sync_unit(log_unit) : platform::flush_unit(log_unit);
    if (status == 0)
        status = platform::unit_write_failure(log_unit);
    if (status == 0)
        return 0;
    zantip::MSGPUT("FAILED TO WRITE ON LOG FILE " + log_file);
    zantip::MSGOPR(status);
    zantip::MSGUSE(-1);
    if (!new_file)
        static_cast<void>(application::detail::put_integer(slot::kLogCutShort, 1));
    close_refused_model();
    vestul::SKPCOM();
    return status;
}

// A new model and its new command log, each made whole beside its name,
// take their names: both are readied first (written, synced, the older file
// at each name kept as ".bak"), so that a failure up to there leaves both
// names as they were; then the log is renamed into place, then the model,
// which has only its rename left to fail. A run killed between the two
// renames leaves the older model beside the new log, the older log kept as
// ".bak". 0, or the first failure's status (reported).
int place_new_model(int model_unit, int log_unit, const std::string& prefix, const std::string& name,
                    const std::string& model_extension, const std::string& log_extension)
{
    // What would refuse either file is found before either name changes:
    // a start that fails leaves the older files and their ".bak" names.
    if (const int status = platform::check_place(model_unit); status != 0) {
        report_open_failure("MODEL", prefix, name, model_extension, status);
        return status;
    }
    if (const int status = platform::check_place(log_unit); status != 0) {
        report_open_failure("LOG", prefix, name, log_extension, status);
        return status;
    }
    // The new log is synced before the model keeps its older file: a log
    // that cannot be written whole (a full disk) changes no name.
    if (const int status = platform::sync_to_place(log_unit); status != 0) {
        report_open_failure("LOG", prefix, name, log_extension, status);
        return status;
    }
    int iostat = dorvel::ready_model_file(model_unit);
    if (iostat != 0) {
        report_open_failure("MODEL", prefix, name, model_extension, iostat);
        return iostat;
    }
    iostat = platform::ready_to_place(log_unit);
    if (iostat != 0) {
        report_open_failure("LOG", prefix, name, log_extension, iostat);
        return iostat;
    }
    const int log_status = platform::put_in_place(log_unit);
    if (log_status != 0) {
        report_open_failure("LOG", prefix, name, log_extension, log_status);
        // Renamed into place with only its folder's sync failed, the new
        // log is followed by the new model: both names hold new files.
        if (platform::unit_awaits_place(log_unit))
            return log_status;
    }
    iostat = dorvel::place_model_file(model_unit);
    if (iostat != 0)
        report_open_failure("MODEL", prefix, name, model_extension, iostat);
    return log_status != 0 ? log_status : iostat;
}

// "CURRENT DEVICE IS : <name>" for the current device, which becomes the
// display default.
void show_current_device(int device)
{
    std::array<std::string, 1> names;
    std::array<int, 1> numbers = {device};
    int count = 0;
    int status = 0;
    application::graphics().DEVLST("DISPLAY-DEFAULT", names, numbers, 1, count, status);
    zantip::MSGPUT("CURRENT DEVICE IS : $$$$$$$$$$$$$$$$$$$$$$$$$");
    zantip::MSGTXT(names[0]);
    zantip::MSGUSE(0);
}

using application::detail::get_integer;
using application::detail::get_real;
using application::detail::put_integer;
using application::detail::put_real;

// The display device a run draws on is the run's own: the graphics window
// where the run has one, else the dummy device, or what DISPLAY-DEVICE
// chose. A model keeps the device of the run that closed it, so a model
// made in a window and run in batch, or the other way round, keeps one this
// run cannot open or should not draw on. The kept device is made current
// only when it is a variant of the run's own (the same device code, as
// ALTERNATIVE-SCREEN-DEVICE makes); otherwise the run says so once and
// keeps its own.
void make_kept_device_current(std::int32_t kept)
{
    application::GraphicsSide& graphics = application::graphics();
    if (kept > 0 && kept % 100 == graphics.IGDEV() % 100) {
        graphics.SETDEV(kept);
        return;
    }
    // Named as the display list names it, whether or not this run has its
    // driver; a number the list does not hold stays bare.
    std::string name = std::to_string(kept);
    if (const std::string known = graphics.listed_display_name(kept); !known.empty())
        name += " (" + known + ")";
    zantip::MSGPUT("THE MODEL'S DISPLAY DEVICE " + name + " IS NOT USED IN THIS RUN");
    zantip::MSGUSE(2);
}

// The kept settings written into the header of a new model file.
int write_new_header()
{
    int ierr = 0;
    for (int k = 0; k < 3 && ierr == 0; ++k)
        ierr = put_integer(slot::kKeptSettings + k, geti(setting::kKeptValues + k));
    if (ierr == 0)
        ierr = put_integer(slot::kOpenCounter, 0);
    if (ierr == 0)
        ierr = put_integer(slot::kWindupCounter, 0);
    if (ierr == 0)
        ierr = put_integer(slot::kCurrentSuperelement, 0);
    const int device = application::graphics().IGDEV();
    if (ierr == 0)
        ierr = put_integer(slot::kCurrentDevice, device);
    if (ierr != 0)
        return ierr;
    show_current_device(device);
    return application::detail::write_picture_items();
}

// The size settings and the picture items that keep them in the header.
constexpr std::array<std::array<int, 2>, 6> kSizedItems = {{{setting::kSizeNodeSymbols, 1},
                                                            {setting::kSizeBoundaryConditionSymbols, 2},
                                                            {setting::kSizeOneNodedElementSymbols, 3},
                                                            {setting::kSizeOriginSymbol, 4},
                                                            {setting::kSizeNodeNumbers, 8},
                                                            {setting::kSizeLoadNumbers, 9}}};

// The kept settings restored from the header of an old model file; message
// 17 when an earlier run did not close it in order.
int read_old_header(std::int32_t& open_counter)
{
    application::detail::State& s = state();
    application::GraphicsSide& graphics = application::graphics();
    std::int32_t windup_counter = 0;
    int ierr = get_integer(slot::kOpenCounter, open_counter);
    // A counter below 0 (a close that lowered it twice) counts no run.
    open_counter = std::max(open_counter, 0);
    if (ierr == 0)
        ierr = get_integer(slot::kWindupCounter, windup_counter);
    for (int k = 0; k < 3 && ierr == 0; ++k) {
        std::int32_t value = 0;
        ierr = get_integer(slot::kKeptSettings + k, value);
        if (ierr == 0)
            application::PUTI(setting::kKeptValues + k, value);
    }
    if (ierr != 0)
        return ierr;

    if (!s.device_restored) {
        std::int32_t device = 0;
        if ((ierr = get_integer(slot::kCurrentDevice, device)) != 0)
            return ierr;
        make_kept_device_current(device);
    } else if ((ierr = put_integer(slot::kCurrentDevice, graphics.IGDEV())) != 0) {
        return ierr;
    }
    show_current_device(graphics.IGDEV());

    for (int k = 0; k < slot::kPictureItems && ierr == 0; ++k)
        ierr = get_integer(slot::kItemColours + k, s.item_colours[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 4 && ierr == 0; ++k) {
        float value = 0.0F;
        ierr = get_real(slot::kTolerances + k, value);
        if (ierr == 0)
            application::PUTR(setting::kCoordinateTolerance + k, value);
    }
    for (int k = 0; k < slot::kPictureItems && ierr == 0; ++k)
        ierr = get_real(slot::kItemSizes + k, s.item_sizes[static_cast<std::size_t>(k)]);
    if (ierr != 0)
        return ierr;

    // The symbol and label sizes the drawing uses follow the kept item sizes.
    for (const auto& [number, item] : kSizedItems)
        application::PUTR(number, s.item_sizes[static_cast<std::size_t>(item - 1)]);

    if (open_counter != 0 || windup_counter != 0) {
        application::QBXMSG(application::msg::kModelAbnormallyClosed);
        zantip::MSGINT(open_counter);
        zantip::MSGINT(windup_counter);
        zantip::MSGUSE(-1);
    }
    return 0;
}

// A model whose open counter is raised: when the run before did not save
// its work at its close, the model was rolled back to that run's opening,
// and the commands it logged become comments of the log, so that the log
// read back gives the model.
void mark_unsaved_commands(int log_unit, std::int32_t open_counter)
{
    int lines = 0;
    int iostat = 0;
    jurvak::mark_unsaved_commands(log_unit, open_counter, lines, iostat);
    if (iostat != 0) {
        zantip::MSGPUT("THE COMMANDS NOT SAVED IN THE MODEL FILE ARE NOT MARKED IN ITS LOG");
        zantip::MSGOPR(iostat);
        zantip::MSGUSE(-1);
    } else if (lines > 0) {
        zantip::MSGPUT("$$$$$$ LINES OF THE LOG NOT SAVED IN THE MODEL FILE ARE MADE COMMENTS");
        zantip::MSGINT(lines);
        zantip::MSGUSE(-1);
    }
}

// What ties a model to its command log, as its header keeps it: the log's
// length at the last whole command the model holds (0 when an older build
// made the model), the stamp of the log's first lines (0: none), and
// whether a write of the log failed in the run before.
struct LogTie {
    std::int32_t length = 0;
    std::int32_t stamp = 0;
    std::int32_t cut_short = 0;
};

int read_log_tie(LogTie& tie)
{
    int ierr = get_integer(slot::kLogLength, tie.length);
    if (ierr == 0)
        ierr = get_integer(slot::kLogStamp, tie.stamp);
    if (ierr == 0)
        ierr = get_integer(slot::kLogCutShort, tie.cut_short);
    return ierr;
}

// The stamp of a log from its first bytes: FNV-1a of its first two lines
// (the opening note of the run that made it, with its date and time), never
// 0. Those lines are comments, which no marking changes.
std::int32_t log_stamp(std::string_view head)
{
    std::size_t end = head.find('\n');
    if (end != std::string_view::npos)
        end = head.find('\n', end + 1);
    head = head.substr(0, end == std::string_view::npos ? head.size() : end + 1);
    std::uint32_t hash = 2166136261u;
    for (const char c : head)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash == 0 ? 1 : static_cast<std::int32_t>(hash);
}

constexpr std::size_t kStampBytes = 512;

std::int32_t log_stamp_of_unit(int unit)
{
    std::string head;
    platform::flush_unit(unit);
    platform::read_unit_head(unit, kStampBytes, head);
    return log_stamp(head);
}

// The stamp and length of a log file by its name; false when it cannot be
// read.
bool log_file_tie(const std::string& path, std::int32_t& stamp, std::int64_t& length)
{
    int handle = -1;
    if (platform::file_open(path, false, handle, false) != 0)
        return false;
    std::string head(kStampBytes, '\0');
    std::size_t got = 0;
    const int status = platform::file_read_at(handle, 0, std::as_writable_bytes(std::span(head)), got);
    std::vector<std::byte> all;
    length = -1;
    if (status == 0) {
        head.resize(got);
        stamp = log_stamp(head);
        struct stat st {};
        if (::fstat(handle, &st) == 0)
            length = static_cast<std::int64_t>(st.st_size);
    }
    platform::file_close(handle);
    return status == 0 && length >= 0;
}

std::string full_name_of(const std::string& prefix, const std::string& name, const std::string& extension)
{
    std::string full_name;
    jurvak::FILNAM(prefix, name, extension, full_name);
    return trimmed(full_name);
}

// The command log opened for an old model must be the one the model was
// made with: its stamp, and at least the length the model keeps. A run of
// STATUS NEW stopped between putting its new log in place and putting its
// new model in place leaves the older model beside the new log, whose
// older one it kept as ".bak": that one is put back (the new log kept
// beside it as ".new", the new model left beside its name removed), the
// opening lines of this run written to it, and the run goes on. A log that
// is not the model's and has no such older one is said.
void check_log_belongs(const LogTie& tie, int log_unit, std::int64_t length, const std::string& prefix,
                       const std::string& name, const std::string& model_extension, const std::string& log_extension)
{
    if (tie.stamp == 0 && tie.length <= 0)
        return;
    const std::int32_t stamp = log_stamp_of_unit(log_unit);
    if ((tie.stamp == 0 || stamp == tie.stamp) && (length < 0 || length >= tie.length))
        return;
    const std::string log_file = full_name_of(prefix, name, log_extension);
    const std::string model_file = full_name_of(prefix, name, model_extension);
    const std::string older = log_file + ".bak";
    std::int32_t older_stamp = 0;
    std::int64_t older_length = -1;
    const bool older_fits = tie.stamp != 0 && log_file_tie(older, older_stamp, older_length) &&
                            older_stamp == tie.stamp && older_length >= tie.length;
    if (!older_fits && (tie.stamp == 0 || stamp == tie.stamp)) {
        zantip::MSGPUT("THE COMMAND LOG " + log_file + " IS SHORTER THAN THE MODEL FILE " + model_file);
        zantip::MSGPUT("KEEPS IT: THE LOG WAS CUT SHORT, AND READ BACK IT GIVES LESS THAN THE MODEL");
        zantip::MSGUSE(-1);
        return;
    }
    if (!older_fits) {
        zantip::MSGPUT("THE COMMAND LOG " + log_file + " WAS NOT MADE WITH THE MODEL FILE " + model_file);
        zantip::MSGPUT("READ BACK, IT DOES NOT GIVE THE MODEL");
        zantip::MSGUSE(-1);
        return;
    }
    const std::string aside = log_file + ".new";
    int iostat = 0;
    jurvak::CLSJOU(log_unit, iostat);
    // The new model the stopped run left is its own, whatever comes next.
    // The new log is copied aside before the older one replaces it in one
    // step: a run killed between them finds a log at the name, and the same
    // pair to mend.
    platform::remove_leftover(model_file + ".tmp");
    iostat = platform::file_copy(log_file, aside);
    if (iostat == 0)
        iostat = platform::file_rename(older, log_file);
    int reopened = 0;
    jurvak::OPNJOU(log_unit, prefix, name, log_extension, "APPEND", reopened);
    if (reopened == 0) {
        std::string program, description, version, information, remark, date;
        application::APPVRS(program, description, version, information, remark, date);
        jurvak::JOUHDR(log_unit, program, version, date, reopened);
    }
    if (iostat != 0 || reopened != 0) {
        zantip::MSGPUT("THE COMMAND LOG " + log_file + " WAS NOT MADE WITH THE MODEL FILE " + model_file + ";");
        zantip::MSGPUT("ITS OLDER LOG " + older + " COULD NOT BE PUT BACK");
        zantip::MSGOPR(iostat != 0 ? iostat : reopened);
        zantip::MSGUSE(-1);
        return;
    }
    zantip::MSGPUT("THE COMMAND LOG " + log_file + " WAS NOT MADE WITH THE MODEL FILE " + model_file + ":");
    zantip::MSGPUT("A RUN WAS STOPPED BEFORE ITS NEW MODEL TOOK THE NAME. THE MODEL'S OWN LOG IS PUT");
    zantip::MSGPUT("BACK FROM " + older + "; THE NEW LOG IS KEPT AS " + aside);
    zantip::MSGUSE(-1);
}

// A command the run before was stopped in, which its windup took back: the
// lines it logged become comments. A log cut short by a failed write is
// said.
void mark_stopped_command(int log_unit, const LogTie& tie)
{
    int lines = 0;
    int nul_runs = 0;
    int iostat = 0;
    std::int64_t length = -1;
    jurvak::mark_commands_past(log_unit, tie.length, lines, nul_runs, length, iostat);
    if (iostat != 0) {
        zantip::MSGPUT("THE COMMANDS NOT SAVED IN THE MODEL FILE ARE NOT MARKED IN ITS LOG");
        zantip::MSGOPR(iostat);
        zantip::MSGUSE(-1);
    } else if (lines > 0) {
        zantip::MSGPUT("$$$$$$ LINES OF THE LOG PAST THE LAST WHOLE COMMAND ARE MADE COMMENTS");
        zantip::MSGINT(lines);
        zantip::MSGUSE(-1);
    }
    if (iostat == 0 && nul_runs > 0) {
        zantip::MSGPUT("$$$$$$ RUNS OF NUL BYTES PAST THE LAST WHOLE COMMAND ARE CUT FROM THE LOG,");
        zantip::MSGINT(nul_runs);
        zantip::MSGPUT("EACH WITH A NOTE: WRITES OF IT THAT NEVER REACHED THE DISK (A POWER LOSS)");
        zantip::MSGUSE(-1);
    }
    if (tie.cut_short != 0) {
        zantip::MSGPUT("THE COMMAND LOG WAS CUT SHORT: A WRITE OF IT FAILED IN THE RUN BEFORE, WHICH");
        zantip::MSGPUT("ENDED AT THE LAST WHOLE COMMAND IT LOGGED; THE MODEL FILE HOLDS NO MORE");
        zantip::MSGUSE(-1);
    }
}

// The command file or input file named on the command line (the one the
// run starts reading) when it would be read from the run's own command log:
// it is that file (the same file system object), or it has the name the log
// is opened under. Reading it would replay the log while the run appends to
// it, never reaching its end, or read a log just made empty. Empty when it
// is not.
std::string start_file_if_log(const std::string& prefix, const std::string& name, const std::string& log_extension,
                              const std::string& status)
{
    namespace fs = std::filesystem;
    std::string command_file = vestul::start_input_file();
    if (command_file.empty())
        command_file = vestul::start_command_file(log_extension);
    if (command_file.empty())
        return {};
    std::string log_file;
    jurvak::FILNAM(prefix, name, log_extension, log_file);
    log_file = trimmed(log_file);
    std::error_code error;
    const auto normal = [&error](const std::string& file) {
        return fs::absolute(fs::path(file), error).lexically_normal();
    };
    if (normal(command_file) == normal(log_file))
        return command_file;
    // An existing log (status OLD) and the file the command file's name
    // reaches, each found as the unit layer finds it.
    std::string command_found;
    std::string log_found;
    if (platform::resolve_letter_case(command_file, command_found) != platform::kIoOk)
        return {};
    if (status == "OLD" && platform::resolve_letter_case(log_file, log_found) == platform::kIoOk)
        log_file = log_found;
    const bool same = fs::exists(command_found, error) && fs::exists(log_file, error) &&
                      fs::equivalent(command_found, log_file, error);
    return same ? command_file : std::string();
}

// Opens the model file named by prefix and name with the status, its command
// log, and brings the data model up on it: 0 when the model is open, else
// the failure's status (reported).
int open_named_model(const std::string& prefix, const std::string& given_name, const std::string& status)
{
    application::detail::State& s = state();
    const std::string model_extension = getc_trimmed(setting::kModelFileExtension, 10);
    // A name given with the model file's extension ("JOB.MOD") means the
    // model JOB: its log is JOB.JNL, not JOB.MOD.JNL.
    std::string name = given_name;
    if (name.size() > model_extension.size() &&
        wimpel::upper_copy(name.substr(name.size() - model_extension.size())) == wimpel::upper_copy(model_extension))
        name.resize(name.size() - model_extension.size());
    application::PUTC(setting::kFilePrefix, prefix);
    application::PUTC(setting::kModelName, name);
    application::PUTC(setting::kPrintFileName, name);
    application::PUTC(setting::kPlotfileName, name);

    const std::string log_extension = getc_trimmed(setting::kJournalExtension, 10);
    if (const std::string own_log = start_file_if_log(prefix, name, log_extension, status); !own_log.empty()) {
        application::QBXMSG(application::msg::kInputFileIsLogFile);
        zantip::MSGPUT("COMMAND INPUT FILE NOT READ: " + own_log);
        zantip::MSGUSE(-1);
        vestul::skip_rest_of_line();
        return application::detail::kCommandFileIsLog;
    }
    std::string model_file;
    jurvak::FILNAM(prefix, name, model_extension, model_file);
    model_file = trimmed(model_file);
    std::error_code no_file;
    const bool older_model = status == "NEW" && std::filesystem::exists(model_file, no_file);
    const int model_unit = geti(setting::kModelUnit);
    int iostat = 0;
    jurvak::OPNDIR(model_unit, prefix, name, model_extension, status, geti(setting::kModelRecordLength), iostat);
    if (iostat == 0) {
        // A journal left by a run that did not finish is rolled back now; one
        // that cannot be leaves the model closed and both files as they are.
        iostat = dorvel::recover_model_file(model_unit);
        if (iostat != 0) {
            int ignored = 0;
            jurvak::CLSDIR(model_unit, ignored);
        }
    }
    if (iostat != 0) {
        report_open_failure("MODEL", prefix, name, model_extension, iostat);
        if (iostat == platform::kIoNotFound && status == "OLD") {
            zantip::MSGPUT("A NEW MODEL IS MADE WITH /STATUS=NEW /NAME=" + std::string(trimmed(prefix)) + name);
            zantip::MSGUSE(0);
        }
        vestul::skip_rest_of_line();
        return iostat;
    }
    application::PUTI(setting::kModelUnit, model_unit);

    // A model made anew and its new command log are made beside their
    // names, and take them only once both are whole (place_new_model): a
    // start that fails leaves the older model and log at their names.
    std::string maker;
    int file_version = 0;
    int ierr = 0;
    const bool new_file = status == "NEW";
    if (new_file)
        pg::NPGFIL(model_unit, geti(setting::kBackupUnit), 1, maker, file_version, ierr);

    const int log_unit = geti(setting::kCommandLogUnit);
    // The old log's length before this opening appends to it.
    std::error_code no_size;
    const auto found_size = std::filesystem::file_size(full_name_of(prefix, name, log_extension), no_size);
    const std::int64_t log_length_found = no_size ? -1 : static_cast<std::int64_t>(found_size);
    if (new_file)
        jurvak::open_new_journal_beside(log_unit, prefix, name, log_extension, iostat);
    else
        jurvak::OPNJOU(log_unit, prefix, name, log_extension, status == "OLD" ? "APPEND" : status, iostat);
    if (iostat != 0) {
        report_open_failure("LOG", prefix, name, log_extension, iostat);
        dorvel::CLSFIL(model_unit, -1);
        platform::discard_unit(model_unit);  // a model made anew never takes the name
        vestul::skip_rest_of_line();
        return iostat;
    }

    vestul::STAINP(geti(setting::kCommandInputUnit), log_extension);

    std::string program, description, version, information, remark, date;
    application::APPVRS(program, description, version, information, remark, date);
    int header_status = 0;
    jurvak::JOUHDR(log_unit, program, version, date, header_status);
    vestul::SETLOG(log_unit);

    if (!new_file)
        pg::NPGFIL(model_unit, geti(setting::kBackupUnit), 0, maker, file_version, ierr);
    if (ierr != 0) {
        application::QBXMSG(application::msg::kModelInitialisationError);
        zantip::MSGUSE(-1);
        close_refused_model();
        return ierr;
    }

    std::string own_code = getc_trimmed(setting::kProductCode, 6);
    own_code.resize(10, ' ');
    std::string file_code = maker;
    file_code.resize(10, ' ');
    if (file_code != own_code) {
        application::QBXMSG(application::msg::kModelNotMadeByQubrix);
        zantip::MSGTXT(trimmed(maker));
        zantip::MSGUSE(-1);
        close_refused_model();
        return -8;
    }
    if (file_version != geti(setting::kModelFileVersion)) {
        application::QBXMSG(application::msg::kWrongModelVersion);
        zantip::MSGINT(geti(setting::kModelFileVersion));
        zantip::MSGINT(file_version);
        zantip::MSGUSE(-1);
        close_refused_model();
        return -9;
    }

    std::int32_t open_counter = 0;
    ierr = new_file ? write_new_header() : read_old_header(open_counter);
    s.counter_at_opening = open_counter;
    LogTie tie;
    if (ierr == 0 && !new_file)
        ierr = read_log_tie(tie);
    // Before this run writes the log's length: a length that a run of
    // another build wrote drops every figure kept in the model.
    if (ierr == 0 && !new_file)
        pg::trust_kept_figures(tie.length);
    const std::string log_file = full_name_of(prefix, name, log_extension);
    if (ierr == 0) {
        if (const int log_status = stop_at_failed_log_write(log_unit, new_file, log_file, false); log_status != 0)
            return log_status;
    }
    if (ierr == 0 && !new_file)
        check_log_belongs(tie, log_unit, log_length_found, prefix, name, model_extension, log_extension);
    if (ierr == 0 && open_counter > 0)
        mark_unsaved_commands(log_unit, open_counter);
    if (ierr == 0 && !new_file) {
        mark_stopped_command(log_unit, tie);
        // What a marking cut off halfway left beside the log: the marking
        // is done again by every opening until it is in place, each from
        // the log itself.
        platform::remove_leftover(log_file + ".tmp");
    }
    if (ierr == 0)
        ierr = put_integer(slot::kOpenCounter, open_counter + 1);
    if (ierr != 0) {
        close_refused_model();
        return ierr;
    }
    // The log's opening lines are durable before the save of the raised
    // counter and the log's length: a run cut off after that save and
    // before its first command is then seen in the log by the next opening,
    // which reads the counter it left from them, and a power loss leaves no
    // hole in the log before the length the model keeps.
    if (const int log_status = stop_at_failed_log_write(log_unit, new_file, log_file, true); log_status != 0)
        return log_status;
    // The same save ties the model to its log: the log's length now, and
    // its stamp when the model has none yet.
    ierr = application::detail::keep_log_length(application::detail::command_log_length());
    if (ierr == 0 && tie.stamp == 0)
        ierr = put_integer(slot::kLogStamp, log_stamp_of_unit(log_unit));
    if (ierr == 0 && tie.cut_short != 0)
        ierr = put_integer(slot::kLogCutShort, 0);
    if (ierr != 0) {
        close_refused_model();
        return ierr;
    }
    if (new_file) {
        if (iostat = place_new_model(model_unit, log_unit, prefix, name, model_extension, log_extension); iostat != 0) {
            close_refused_model();
            vestul::skip_rest_of_line();
            return iostat;
        }
        if (older_model) {
            zantip::MSGPUT("THE OLDER MODEL FILE IS KEPT AS " + model_file + ".bak");
            zantip::MSGUSE(0);
        }
    }
    dorvel::SAVFIL();
    s.model_open = true;

    s.eye = application::detail::eye_direction();
    application::graphics().SETVPT(s.eye, 3, 1);
    s.device_restored = true;
    return 0;
}

// One pass of the dialogue: 0 when the model is open, else the failure's
// status. aborted is set when the user ended the dialogue.
int open_model(int& from_qualifiers, bool& aborted)
{
    aborted = false;
    std::string prefix = getc_trimmed(setting::kFilePrefix, kNameLength);
    std::string name = getc_trimmed(setting::kModelName, kNameLength);
    std::string status = "OLD";
    int code = 0;
    vestul::ASKDBF(std::string(20, ' '), prefix, name, status, from_qualifiers, code);
    if (vestul::TRMNAT()) {
        aborted = true;
        return 0;
    }
    prefix = trimmed(prefix);
    name = trimmed(name);
    if (code != 0) {
        // A qualifier value too long for a file name.
        from_qualifiers = 1;
        report_open_failure("MODEL", prefix, name, getc_trimmed(setting::kModelFileExtension, 10), 43);
        return code;
    }
    return open_named_model(prefix, name, status);
}

}  // namespace

int application::detail::reopen_model(const std::string& prefix, const std::string& name)
{
    return open_named_model(prefix, name, "OLD");
}

int application::detail::put_integer(int slot, std::int32_t value)
{
    int ierr = 0;
    pg::PDBVDT(value, slot, 0.0F, 0, ierr);
    return ierr;
}

int application::detail::put_real(int slot, float value)
{
    int ierr = 0;
    pg::PDBVDT(0, 0, value, slot, ierr);
    return ierr;
}

int application::detail::get_integer(int slot, std::int32_t& value)
{
    int ierr = 0;
    float unused = 0.0F;
    pg::GDBVDT(value, slot, unused, 0, ierr);
    return ierr;
}

int application::detail::get_real(int slot, float& value)
{
    int ierr = 0;
    std::int32_t unused = 0;
    pg::GDBVDT(unused, 0, value, slot, ierr);
    return ierr;
}

int application::detail::write_picture_items()
{
    State& s = state();
    int ierr = 0;
    for (int k = 0; k < slot::kPictureItems && ierr == 0; ++k)
        ierr = put_integer(slot::kItemColours + k, s.item_colours[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 4 && ierr == 0; ++k) {
        float value = 0.0F;
        GETR(setting::kCoordinateTolerance + k, value);
        ierr = put_real(slot::kTolerances + k, value);
    }
    // The sizes the settings hold are the ones in use: their defaults in a
    // new model, SET GRAPHICS SIZE-SYMBOLS's answers since.
    for (const auto& [number, item] : kSizedItems) {
        float size = 0.0F;
        GETR(number, size);
        s.item_sizes[static_cast<std::size_t>(item - 1)] = size;
    }
    for (int k = 0; k < slot::kPictureItems && ierr == 0; ++k)
        ierr = put_real(slot::kItemSizes + k, s.item_sizes[static_cast<std::size_t>(k)]);
    return ierr;
}

void application::OPNMOD(int& status)
{
    // With the answers from the command line a failure ends the dialogue;
    // answers typed at the prompts are asked for again.
    for (;;) {
        int from_qualifiers = 0;
        bool aborted = false;
        status = open_model(from_qualifiers, aborted);
        if (status == 0 || aborted) {
            status = 0;
            return;
        }
        if (from_qualifiers != 0)
            return;
    }
}

std::string application::detail::display_device_name(int device)
{
    constexpr int kMaximum = 16;
    std::array<std::string, kMaximum> names;
    std::array<int, kMaximum> numbers{};
    int count = 0;
    int status = 0;
    application::graphics().DEVLST("DISPLAY-LIST", names, numbers, kMaximum, count, status);
    for (int k = 0; k < std::min(count, kMaximum); ++k)
        if (numbers[static_cast<std::size_t>(k)] == device)
            return trimmed(names[static_cast<std::size_t>(k)]);
    return {};
}
