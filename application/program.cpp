// The program frame: version routines, the command line handed to the
// shell, the main initialisation (INIAPP) and the main program (MAINPR).

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/felqua.h"
#include "datamodel/pg.h"
#include "foundation/callout/rosnak.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using application::detail::getc_trimmed;
using application::detail::geti;
using application::detail::state;
namespace setting = application::setting;

// The picture module and the model drawing lie above the application, which
// does not link them: their version routines are registered in their place in
// the list through these, which give the texts of ylda::YLDVRS and
// drawing::DRWVRS.
void picture_version(std::string& name, std::string& description, std::string& version, std::string& information,
                     std::string& remark, std::string& date)
{
    name = "YLDA";
    description = "TARNO Picture Module";
    version = "7.1-02";
    information = " ";
    remark = " ";
    date = "10-FEB-2004";
}

void drawing_version(std::string& name, std::string& description, std::string& version, std::string& information,
                     std::string& remark, std::string& date)
{
    name = "KLUDA";
    description = "TARNO PUT/GET application routines";
    version = "7.5-02";
    information = " ";
    remark = " ";
    date = "14-JUN-2007";
}

// A start that failed is told outside the run log as well: on standard
// error in every mode, and in a box in the window, whose windows would
// otherwise close before anyone read them.
void tell_failed_start(std::string_view program, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        if (line.find_first_not_of(' ') != std::string::npos)
            text += line.substr(line.find_first_not_of(' ')) + "\n";
    if (text.empty())
        text = "NO MODEL FILE WAS OPENED\n";
    const std::string told = std::string(program) + " COULD NOT START:\n" + text;
    std::fputs(told.c_str(), stderr);
    std::fflush(stderr);
    if (platform::WindowSystemContext() != nullptr)
        platform::ShowMsgBox(platform::kBoxError, told);
}

// The message lines issued while it lives, kept in `lines`. Its end, by a
// return or by an exception passing (memory that ran out while the model
// opened), ends the capture: the stop that follows must not add to lines
// whose frame is gone.
class CapturedLines {
public:
    explicit CapturedLines(std::vector<std::string>& lines) { zantip::capture_lines(&lines); }
    ~CapturedLines() { zantip::capture_lines(nullptr); }
    CapturedLines(const CapturedLines&) = delete;
    CapturedLines& operator=(const CapturedLines&) = delete;
};

// A run whose command input an abort request ended: exit code 3 for
// Ctrl+C, and for SIGTERM or SIGHUP what a shell gives a job ended by that
// signal, 128 plus its number, so that a scheduler reads it as it would.
int interrupted_exit_code()
{
    const int signal = platform::stop_signal();
    return signal != 0 ? 128 + signal : application::kExitInputAbandoned;
}

std::string interruption()
{
    const std::string_view signal = platform::signal_name(platform::stop_signal());
    return signal.empty() ? std::string("THE RUN WAS INTERRUPTED") : "THE RUN WAS ENDED BY " + std::string(signal);
}

// A run ended by a signal says so on standard error as well: the job's
// owner reads that first, and the terminal the run log went to may be gone.
void tell_signal(std::string_view said)
{
    if (platform::stop_signal() == 0)
        return;
    const std::string line = std::string(said) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// A qualifier's value, upper-cased and cut to length; empty when not given.
std::string qualifier_upper(std::string_view name, int length)
{
    std::string value(static_cast<std::size_t>(length), ' ');
    int status = 0;
    jurvak::ARGTXT(name, value, status);
    if (status != 0 && status != -4)
        return {};
    jurvak::UPCASE(value);
    value.resize(static_cast<std::size_t>(jurvak::TRMLEN(value)));
    return value;
}

// A qualifier value matched against the first `count` names of a device
// list, abbreviated while unique as the command line's check matches it:
// the index of the name, or -1.
int find_name(std::span<const std::string> names, int count, std::string_view value)
{
    std::vector<std::string> trimmed;
    for (int k = 0; k < count; ++k) {
        std::string name = names[static_cast<std::size_t>(k)];
        name.resize(static_cast<std::size_t>(jurvak::TRMLEN(name)));
        trimmed.push_back(std::move(name));
    }
    return std::max(application::detail::match_choice(trimmed, value), -1);
}

void illegal_plot_choice(std::string_view what, std::string_view value)
{
    zantip::MSGPUT("Illegal plot " + std::string(what) + " specified $$$$$$$$$$$$");
    zantip::MSGTXT(value);
    zantip::MSGUSE(1);
}

// DISPLAY-DEVICE from the command line chooses the run's display device:
// DUMMY the dummy device, X-WINDOW the graphics window. It becomes the
// display default before the picture module takes DISPLAY-DEVICE-NUMBER,
// so the run starts on it. A device this run has no driver for (every
// other keyword names one, and X-WINDOW without a display) is said, and the
// run keeps its own display default.
void apply_display_qualifier()
{
    const std::string value = qualifier_upper("DISPLAY-DEVICE", 30);
    if (value.empty())
        return;
    constexpr int kDummy = 1;
    constexpr int kWindow = 72;
    const int device = value == "DUMMY" ? kDummy : value == "X-WINDOW" ? kWindow : 0;
    if (device == 0 || application::detail::display_device_name(device).empty()) {
        zantip::MSGPUT("Display device not available in this run: $$$$$$$$$$$$$$$$");
        zantip::MSGTXT(value);
        zantip::MSGUSE(1);
        return;
    }
    std::array<std::string, 1> name;
    std::array<int, 1> number = {device};
    int count = 0;
    int status = 0;
    application::graphics().DEVLST("DISPLAY-DEFAULT", name, number, 1, count, status);
    application::PUTI(setting::kDisplayDeviceNumber, device);
}

// PLOT-FORMAT, PLOT-COLOUR, PLOT-PAGE-SIZE and PLOT-ORIENTATION from the
// command line.
void apply_plot_qualifiers()
{
    application::GraphicsSide& graphics = application::graphics();
    constexpr int kMaximum = 20;  // room for every hardcopy device of the windowed program
    constexpr int kNameLength = 30;

    if (const std::string format = qualifier_upper("PLOT-FORMAT", kNameLength); !format.empty()) {
        std::array<std::string, kMaximum> names;
        std::array<int, kMaximum> numbers{};
        int count = 0;
        int status = 0;
        graphics.DEVLST("HARDCOPY-LIST", names, numbers, kMaximum, count, status);
        const int found = find_name(names, std::min(count, kMaximum), format);
        if (found >= 0) {
            std::array<std::string, 1> name = {names[static_cast<std::size_t>(found)]};
            std::array<int, 1> number = {numbers[static_cast<std::size_t>(found)]};
            graphics.DEVLST("HARDCOPY-DEFAULT", name, number, 1, count, status);
            application::PUTI(setting::kPlotFormat, numbers[static_cast<std::size_t>(found)]);
        } else {
            illegal_plot_choice("device", format);
        }
    }

    const std::string colour = qualifier_upper("PLOT-COLOUR", kNameLength);
    if (colour == "ON" || colour == "OFF") {
        const int on = colour == "ON" ? 1 : 0;
        application::PUTI(setting::kPlotColour, on);
        graphics.SETPCL(on);
    }

    if (const std::string size = qualifier_upper("PLOT-PAGE-SIZE", kNameLength); !size.empty()) {
        std::array<std::string, kMaximum> names;
        int count = 0;
        int default_index = 0;
        graphics.KRISIZ(names, count, default_index, kMaximum);
        const int found = find_name(names, std::min(count, kMaximum), size);
        if (found >= 0)
            graphics.SETPAP(" ", names[static_cast<std::size_t>(found)]);
        else
            illegal_plot_choice("size", size);
    }

    if (const std::string orientation = qualifier_upper("PLOT-ORIENTATION", kNameLength); !orientation.empty()) {
        std::array<std::string, kMaximum> names;
        int count = 0;
        int default_index = 0;
        graphics.KRIORI(names, count, default_index, kMaximum);
        const int found = find_name(names, std::min(count, kMaximum), orientation);
        if (found >= 0)
            graphics.SETPAP(names[static_cast<std::size_t>(found)], " ");
        else
            illegal_plot_choice("orientation", orientation);
    }
}

}  // namespace

void application::note_lost_output(LostOutput kind) { state().lost_outputs[static_cast<std::size_t>(kind)] = true; }

void application::note_read_given_up() { state().read_given_up = true; }

// A batch run (the forced exit, or answers from an input file) whose command
// input was given up: the job did not run to its end.
bool application::detail::batch_input_abandoned() { return vestul::command_input_abandoned() && vestul::batch_input(); }

int application::detail::geti(int number)
{
    int value = 0;
    GETI(number, value);
    return value;
}

std::string application::detail::getc_trimmed(int number, int length)
{
    std::string text;
    GETC(number, text, length);
    text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
    return text;
}

void application::detail::start_model_store()
{
    // The store sizes its pool now, from the memory size configured for this
    // program ("MSIZE-QUBRIX-BUFFER"): the program's name is kept before the
    // store asks for it. The run's start-up, later, keeps the same name.
    std::string name, description, version, information, remark, date;
    APPVRS(name, description, version, information, remark, date);
    jurvak::PRGNAM("PUT", name);

    dorvel::IFILST(geti(setting::kFileStoreSizes), geti(setting::kFileStoreSizes + 1),
                   geti(setting::kFileStoreSizes + 2), geti(setting::kFileStoreSizes + 3),
                   geti(setting::kFileStoreSizes + 4), geti(setting::kFileStoreSizes + 5));

    const std::string code = getc_trimmed(setting::kProductCode, 6);
    const int real_words = geti(setting::kWordCounts);
    const int pointer_words = geti(setting::kWordCounts + 1);
    pg::declare_all_types(code, geti(setting::kModelFileVersion), real_words, pointer_words,
                          geti(setting::kFileStoreSizes), geti(setting::kLargestInteger));
}

void application::APPVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                         std::string& remark, std::string& date)
{
    wimpel::give_version({"QUBRIX", "Preprocessor for Assembly of Super Elements", "7.4-03", " ", " ", "18-JAN-2011"},
                         name, description, version, information, remark, date);
}

void application::REGMOD()
{
    jurvak::CWNDUP();
    const rosnak::VersionRoutine routines[] = {
        APPVRS,         drawing_version, vestul::VESVRS, picture_version, pg::PGVRS,
        dorvel::FILVRS, zantip::MSGVRS,  trevin::PRTVRS, qalmik::QALVRS,  hosper::MEMVRS,
        jurvak::UTLVRS, wimpel::TXTVRS,  rosnak::CALVRS, felqua::FELVRS,
    };
    for (const rosnak::VersionRoutine& routine : routines)
        rosnak::REGVRS(routine);
}

std::string application::program_command_line(std::string_view program, std::string_view user_text)
{
    std::string line = "/INTERFACE=PICK /STATUS=OLD /NAME=";
    line += program;
    line += user_text;
    return line;
}

namespace {

// A run with a benchmark's test switch set says so at its end: its outputs
// are not those of a normal run (a stopped command kept in part, pages
// without their drawing, damage unchecked).
void say_test_switches()
{
    struct TestSwitch {
        const char* name;
        std::string_view value;
        const char* said;
    };
    static constexpr TestSwitch kSwitches[] = {
        {"QUBRIX_TEST_COMMAND_ROLLBACK", "off", "QUBRIX_TEST_COMMAND_ROLLBACK=off: A STOPPED COMMAND IS NOT TAKEN BACK"},
        {"QUBRIX_TEST_COLLECT_ONLY", "on", "QUBRIX_TEST_COLLECT_ONLY=on: NOTHING WAS DRAWN ON ANY DEVICE"},
        {"QUBRIX_TEST_READ_CHECKS", "off", "QUBRIX_TEST_READ_CHECKS=off: DATA RECORDS READ WERE NOT CHECKED"},
    };
    for (const TestSwitch& t : kSwitches) {
        if (const char* value = std::getenv(t.name); value != nullptr && value == t.value) {
            zantip::MSGPUT(t.said);
            zantip::MSGUSE(2);
        }
    }
}

}  // namespace

void application::INIAPP()
{
    DEFSET();
    zantip::set_windup_hook([] { detail::save_by_windup(); });
    // A test switch for the benchmark that measures what taking a stopped
    // command back costs: the same job with the marking off.
    if (const char* rollback = std::getenv("QUBRIX_TEST_COMMAND_ROLLBACK");
        rollback != nullptr && std::string_view(rollback) == "off") {
        dorvel::set_command_rollback_for_tests(false);
    }

    int stars = geti(setting::kMessageStars);
    int levels = geti(setting::kMessageMaxLevel);
    zantip::ZANTIP(geti(setting::kTerminalOutputUnit), stars, levels);
    zantip::MSGDSU(geti(setting::kMessageDefaultLevel));
    zantip::MSGJOU(1, -1);

    trevin::INIPRT();

    vestul::INICOM(geti(setting::kInputTries), geti(setting::kLargestInteger), geti(setting::kTerminalInputUnit),
                   geti(setting::kTerminalOutputUnit));

    // The start-up command file, when there is one, is read first.
    const int command_unit = geti(setting::kCommandInputUnit);
    int iostat = 0;
    jurvak::OPNJOU(command_unit, getc_trimmed(setting::kFilePrefix, 2), getc_trimmed(setting::kStartUpFileName, 6),
                   getc_trimmed(setting::kStartUpFileExtension, 4), "OLD", iostat);
    if (iostat == 0)
        vestul::SETCMF(command_unit, 100000);
    else if (iostat != platform::kIoNotFound)
        state().start_up_file_status = iostat;  // reported once the run log is open

    detail::start_model_store();

    GraphicsSide& graphics = application::graphics();
    graphics.KIRO();

    detail::State& s = state();
    s.eye = detail::eye_direction(true);
    graphics.DEFEYE(s.eye);

    s.item_colours.fill(0);
    s.item_sizes.fill(0.0F);
    constexpr std::array<int, 12> kColours = {8, 19, 11, 17, 19, 19, 2, 11, 8, 5, 5, 5};
    std::copy(kColours.begin(), kColours.end(), s.item_colours.begin());
    constexpr std::array<float, 6> kSizes = {4.0F, 7.5F, 20.0F, 10.0F, 4.0F, 10.0F};
    std::copy(kSizes.begin(), kSizes.end(), s.item_sizes.begin());
    s.item_sizes[7] = 4.0F;
    s.picture_switches.fill(1);
    apply_display_qualifier();
    graphics.INIPIC(geti(setting::kDisplayDeviceNumber), s.eye, s.item_colours, s.picture_switches, 3, s.item_sizes, 1);

    apply_plot_qualifiers();
}

std::string application::detail::eye_component_refusal(std::string_view name, double value)
{
    const double size = std::fabs(value);
    if (std::isfinite(value) && (value == 0.0 || (size >= std::numeric_limits<float>::min() &&
                                                  size <= std::numeric_limits<float>::max())))
        return {};
    return "/" + std::string(name) + " takes 0 or a number from 1.2E-38 to 3.4E+38 in size";
}

std::array<float, 3> application::detail::eye_direction(bool say)
{
    std::array<float, 3> eye{};
    int given = 0;
    const std::array<const char*, 3> names = {"EYEDIR-X", "EYEDIR-Y", "EYEDIR-Z"};
    for (std::size_t k = 0; k < names.size(); ++k) {
        int status = 0;
        double value = 0.0;
        jurvak::ARGDBL(names[k], value, status);
        // Only an argument file's value reaches here out of range: the
        // command line's is refused before the run starts.
        const std::string refusal = status == 0 ? eye_component_refusal(names[k], value) : std::string();
        if (!refusal.empty() && say) {
            std::string text(40, ' ');
            int text_status = 0;
            jurvak::ARGTXT(names[k], text, text_status);
            text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
            zantip::MSGPUT("Cmd.Line: /" + std::string(names[k]) + "=" + text + " passed over: out of range");
            zantip::MSGUSE(1);
        }
        if (status == 0 && refusal.empty()) {
            eye[k] = static_cast<float>(value);
            ++given;
        } else {
            eye[k] = 0.0F;
        }
    }
    if (given == 0)
        eye = {0.5F, -1.0F, 0.5F};
    return eye;
}

int application::MAINPR()
{
    std::string name, description, version, information, remark, date;
    APPVRS(name, description, version, information, remark, date);

    std::string banner(5, ' ');
    int status = 0;
    jurvak::ARGTXT("HEADER", banner, status);
    jurvak::UPCASE(banner);
    if (jurvak::TRMLEN(banner) == 0)
        banner = "SHORT";
    banner.resize(static_cast<std::size_t>(jurvak::TRMLEN(banner)));

    int done = 0;
    jurvak::BGNRUN(name, description, version, information, remark, date, banner, done);

    SMDEFS();

    GraphicsSide& graphics = application::graphics();
    graphics.NITDSP();
    graphics.PWVBTN([] { application::graphics().RDWMOD(); });
    graphics.DEFBTN();
    graphics.SETPRG(name, version);

    // The notice file: "TARNO:QUBRIX.MSG", copied to the terminal when it exists.
    jurvak::CPYFIL(geti(setting::kTerminalOutputUnit), geti(setting::kMessageFileUnit),
                   getc_trimmed(setting::kMessageFilePrefix, 8), getc_trimmed(setting::kProgramName, 10),
                   getc_trimmed(setting::kNoticeFileExtension, 4));

    // A start-up command file that is there but cannot be opened is command
    // input given up, as any command file that cannot be opened is.
    if (const int start_up_status = state().start_up_file_status; start_up_status != 0) {
        std::string full_name;
        jurvak::FILNAM(getc_trimmed(setting::kFilePrefix, 2), getc_trimmed(setting::kStartUpFileName, 6),
                       getc_trimmed(setting::kStartUpFileExtension, 4), full_name);
        QBXMSG(msg::kOpenError);
        zantip::MSGTXT("INPUT");
        zantip::MSGTXT(full_name);
        zantip::MSGOPR(start_up_status);
        zantip::MSGUSE(-1);
        vestul::abandon_command_input();
    }

    int exit_code = kExitDone;
    int opened = 0;
    std::vector<std::string> start_lines;
    {
        const CapturedLines capture(start_lines);
        OPNMOD(opened);
    }
    if (opened != 0 || !state().model_open)
        tell_failed_start(name, start_lines);
    if (opened == detail::kCommandFileIsLog) {
        // The command file would have been the run's own command log: the
        // run ended before anything was opened.
        exit_code = kExitInputAbandoned;
    } else if (opened == 0 && !state().model_open && vestul::input_interrupted()) {
        // An abort request ended the opening's dialogue: the model is as it
        // was, and the run ends as an interrupted batch run does.
        exit_code = interrupted_exit_code();
        zantip::MSGPUT(interruption() + " BEFORE A MODEL FILE WAS OPENED: EXIT CODE " + std::to_string(exit_code));
        zantip::MSGUSE(-1);
        tell_signal(interruption() + " BEFORE A MODEL FILE WAS OPENED");
    } else if (opened != 0 || !state().model_open) {
        // No model file: the run failed, whatever the reason.
        exit_code = kExitFailed;
    } else {
        say_test_switches();
        if (!vestul::TRMNAT())
            MS5821();
        // A batch run stopped by an abort request ends its command loop at
        // once; the command it stopped is taken back whole, as the windup
        // takes back a command a stop cut short.
        // After EXIT every command has run and is kept: an abort request
        // then stops only what EXIT writes.
        bool taken_back = false;
        const bool interrupted = vestul::input_interrupted();
        const bool at_exit = state().loop.at_exit;
        if (interrupted) {
            taken_back = dorvel::command_marked() && !at_exit && vestul::input_interrupted_in_command();
            detail::take_back_command();
        }
        exit_code = state().exit_code;
        // An abort skips the command loop, never the close of an open model.
        // A loop that ends without a model (SET MODEL-FILE could open none)
        // is a failed run.
        if (state().model_open) {
            int closed = 0;
            CLSMOD(closed);
            if (closed != 0)
                exit_code = kExitFailed;
        } else {
            exit_code = kExitFailed;
        }
        graphics.CLSDEV(0);
        // A record that could not be read left a report or a file without
        // what it held: the run did not do what it was asked, which outranks
        // a superelement EXIT could not write.
        if (exit_code != kExitFailed && dorvel::model_read_failed())
            exit_code = kExitFailed;
        // SIGTERM and SIGHUP give the code a shell gives a job they end,
        // whatever else the run met short of a failure; Ctrl+C gives 3 where
        // nothing lower applies.
        const bool by_signal = platform::stop_signal() != 0;
        if (interrupted && (by_signal ? exit_code != kExitFailed : exit_code == kExitDone)) {
            exit_code = interrupted_exit_code();
            const std::string how = interruption();
            const std::string said = at_exit ? how + " AFTER ITS LAST COMMAND: NO COMMAND WAS TAKEN BACK"
                                     : !vestul::input_interrupted_in_command()
                                         ? how + " BETWEEN COMMANDS: NO COMMAND WAS TAKEN BACK"
                                     : taken_back ? how + ": THE COMMAND UNDER WAY WAS TAKEN BACK"
                                                  : how;
            zantip::MSGPUT(said);
            zantip::MSGUSE(-1);
            tell_signal(said);
            std::int32_t type = 0;
            if (!at_exit && write_superelement_qualifier(type)) {
                zantip::MSGPUT(how + ": NO SUPERELEMENT IS WRITTEN AT EXIT");
                zantip::MSGUSE(-1);
            }
            zantip::MSGPUT((at_exit ? how : std::string("COMMAND INPUT WAS GIVEN UP BEFORE ITS END")) +
                           ": EXIT CODE " + std::to_string(exit_code));
            zantip::MSGUSE(-1);
        } else if (exit_code == kExitDone && detail::batch_input_abandoned()) {
            exit_code = kExitInputAbandoned;
            zantip::MSGPUT("COMMAND INPUT WAS GIVEN UP BEFORE ITS END: EXIT CODE 3");
            zantip::MSGUSE(-1);
        }
        if (exit_code == kExitDone) {
            static constexpr std::array<const char*, 3> kSaid = {
                "A PLOT FILE COULD NOT BE WRITTEN: EXIT CODE 4",
                "A PRINT FILE COULD NOT BE WRITTEN: EXIT CODE 4",
                "AN INTERFACE FILE COULD NOT BE WRITTEN: EXIT CODE 4",
            };
            for (std::size_t kind = 0; kind < kSaid.size(); ++kind) {
                if (!state().lost_outputs[kind])
                    continue;
                exit_code = kExitOutputLost;
                zantip::MSGPUT(kSaid[kind]);
                zantip::MSGUSE(-1);
            }
        }
        if (exit_code == kExitDone && state().read_given_up) {
            exit_code = kExitReadGivenUp;
            zantip::MSGPUT("A SUPERELEMENT COULD NOT BE READ: EXIT CODE 5");
            zantip::MSGUSE(-1);
        }
    }

    jurvak::ENDRUN(name);
    return exit_code;
}
