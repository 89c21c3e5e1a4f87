// The program's entry: the version routines are registered, the shell starts
// on the command line "/INTERFACE=PICK /STATUS=OLD /NAME=QUBRIX" followed by
// the user's qualifiers, and the run goes through the main initialisation and
// the main program.

#include "application/application.h"
#include "application/commands.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "drawing/drawing.h"
#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "graphics/drivers/cgm/drv035.h"
#include "graphics/drivers/commandrecord/drv008.h"
#include "graphics/drivers/hpgl/drvhpgl.h"
#include "graphics/drivers/hpgl2/drv093.h"
#include "graphics/drivers/neutral/drv013.h"
#include "graphics/drivers/postscript/drv090.h"
#include "graphics/drivers/vector/drvvec.h"
#include "graphics/drivers/printer/drv006.h"
#include "graphics/drivers/window/drv072.h"
#include "graphics/hidden/hlhs.h"
#include "graphics/kernel/kiro.h"
#include "interfacefile/interfacefile.h"
#include "picture/ylda.h"
#include "platform/qtshell/qtshell.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/system.h"
#include "renumbering/renumbering.h"
#include "reports/reports.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <exception>
#include <new>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The commands that live in modules above the application.
class ProgramCommands : public application::CommandSide {
public:
    application::CommandEnd READCM(int mode, int& status) override { return interfacefile::READCM(mode, status); }
    application::CommandEnd OPTICM() override
    {
        renumbering::OPTICM();
        return vestul::TRMNAT() ? application::CommandEnd::NotLogged : application::CommandEnd::Logged;
    }
    application::CommandEnd WRITCM(int mode, int at_exit, int& status) override
    {
        return interfacefile::WRITCM(mode, at_exit, status);
    }
    application::CommandEnd PRINT(int count) override { return reports::PRINT(count); }
};

// The graphics side: the graphics system, the picture module and the model
// drawing.
class ProgramGraphics final : public application::GraphicsSide {
public:
    ProgramGraphics()
    {
        // The command input's readers hand their prompts to the picture
        // module, whose graphics window answers while interaction is on.
        zantip::set_picture_hand_over(&ylda::hand_over());
        kiro::set_error_hook(ylda::GERHOK);
        kiro::set_hidden_line_sink(&hlhs::collector());
        // A test switch: the hidden-line collection's memory budget in
        // bytes, so that a small picture is drawn in pieces as one that
        // runs out of memory is.
        if (const char* budget = std::getenv("QUBRIX_TEST_HIDDEN_MEMORY"); budget != nullptr)
            hlhs::set_memory_budget(std::strtoull(budget, nullptr, 10));
        // A test switch for the benchmark that measures what collecting a
        // drawing costs: lines, polygons, symbols and labels send nothing,
        // on any device, as on the dummy display.
        if (const char* collect = std::getenv("QUBRIX_TEST_COLLECT_ONLY");
            collect != nullptr && std::string_view(collect) == "on")
            ylda::set_collect_only_for_tests(true);
        // The plot-file drivers, by device code.
        kiro::set_driver(90, kirops::DRV090);
        kiro::set_point_run(90, kirops::DRV090_RUN);
        kiro::set_driver(94, kirovec::DRV094);
        kiro::set_point_run(94, kirovec::DRV094_RUN);
        kiro::set_driver(95, kirovec::DRV095);
        kiro::set_point_run(95, kirovec::DRV095_RUN);
        kiro::set_driver(93, kirohp2::DRV093);
        kiro::set_driver(4, kirohpgl::DRV004);
        kiro::set_driver(9, kirohpgl::DRV009);
        kiro::set_driver(18, kirohpgl::DRV018);
        kiro::set_driver(80, kirohpgl::DRV080);
        kiro::set_driver(83, kirohpgl::DRV083);
        kiro::set_driver(35, kirocgm::DRV035);
        kiro::set_driver(13, kirontr::DRV013);
        kiro::set_driver(8, kirocr::DRV008);
        // The default printer is offered in every mode, so a command log
        // written in a windowed run replays in line mode: there its open
        // fails, and PLOT says the device cannot be opened.
        kiro::set_driver(6, kiroprn::DRV006);
    }

    void KIRO() override { kiro::KIRO(); }

    void CLSDEV(int device) override
    {
        // Releasing every device ends the run's plot file too.
        if (device == 0)
            drawing::end_plot_file();
        ylda::CLSDEV(device);
    }
    void DEFEYE(std::span<const float, 3> eye) override { ylda::DEFEYE(eye); }
    void DEVLST(std::string_view key, std::span<std::string> names, std::span<int> numbers, int maximum, int& count,
                int& status) override
    {
        ylda::DEVLST(key, names, numbers, maximum, count, status);
    }
    std::string listed_display_name(int device) override { return ylda::listed_display_name(device); }
    float GSYSIZ(int item) override { return ylda::GSYSIZ(item); }
    int IGDEV() override { return ylda::IGDEV(); }
    void INIPIC(int device, std::span<const float, 3> eye, std::span<const int> colours, std::span<const int> switches,
                int up_axis, std::span<const float> sizes, int viewports) override
    {
        ylda::INIPIC(device, eye, colours, switches, up_axis, sizes, viewports);
    }
    void KRIORI(std::span<std::string> names, int& count, int& default_index, int maximum) override
    {
        ylda::KRIORI(names, count, default_index, maximum);
    }
    void KRISIZ(std::span<std::string> names, int& count, int& default_index, int maximum) override
    {
        ylda::KRISIZ(names, count, default_index, maximum);
    }
    void PWVBTN(std::function<void()> redraw) override { ylda::PWVBTN(std::move(redraw)); }
    void ADDLST(std::string_view category, std::string_view name) override
    {
        ylda::ADDLST(category, name, static_cast<int>(name.size()));
    }
    void DELLST(std::string_view category, std::string_view name) override
    {
        ylda::DELLST(category, name, static_cast<int>(name.size()));
    }
    void PCKSWT(int category, int on) override { ylda::PCKSWT(category, on); }
    void PCKTXT(int mode, std::string_view before, std::string_view after) override
    {
        ylda::PCKTXT(mode, before, after);
    }
    void SETDEV(int device) override { ylda::SETDEV(device); }
    void SETPAP(std::string_view orientation, std::string_view size) override { ylda::SETPAP(orientation, size); }
    void SETPCL(int colour) override { ylda::SETPCL(colour); }
    void SETPRG(std::string_view name, std::string_view version) override { ylda::SETPRG(name, version); }
    void SETRSC(int rescale) override { ylda::SETRSC(rescale); }
    void SETVPT(std::span<const float> eye, int up_axis, int viewports) override
    {
        const std::array<int, 4> up{up_axis, up_axis, up_axis, up_axis};
        ylda::SETVPT(eye, up, viewports);
    }
    void INIDEV() override { ylda::INIDEV(); }
    int IGRSC() override { return ylda::IGRSC(); }
    int IGNVP() override { return ylda::IGNVP(); }
    void GSPHRE(int n, float& size, std::span<float, 3> centre) override { ylda::GSPHRE(n, size, centre); }
    void SCLTRN(float size, std::span<const float, 3> centre, int n) override { ylda::SCLTRN(size, centre, n); }

    void ANNSYM(int mode) override { drawing::ANNSYM(mode); }
    void CLRDLD() override { drawing::CLRDLD(); }
    void DEFBTN() override { drawing::DEFBTN(); }
    void DISPCM(int& displayed) override { drawing::DISPCM(displayed); }
    void NITDSP() override { drawing::NITDSP(); }
    void PCKINT(int on) override { drawing::PCKINT(on); }
    void PCKSET(int& status) override { drawing::PCKSET(status); }
    void PRGBAR(std::string_view text, int& counter, int total, int minimum, int& mode) override
    {
        ylda::PRGBAR(text, counter, total, minimum, mode);
    }
    void PLOTCM(int& displayed) override { drawing::PLOTCM(displayed); }
    void QBXSEG(int& graphics_changed) override { drawing::QBXSEG(graphics_changed); }
    void QBXSPL() override { drawing::QBXSPL(); }
    void ROTACM(int mode, int& redraw) override { drawing::ROTACM(mode, redraw); }
    void SETDSP(int mode) override { drawing::SETDSP(mode); }
    void ZOOMCM(int mode, int& zoom_state) override { drawing::ZOOMCM(mode, zoom_state); }
    void RDWMOD() override { drawing::RDRDSP(); }
    void SELBOX(std::int32_t type, float& size, std::span<float, 3> centre, int& ierr) override
    {
        drawing::SELBOX(type, 0, 0, size, centre, ierr);
    }
    void SELDSP(std::int32_t type, std::int32_t index, std::int32_t extra_type) override
    {
        drawing::SELDSP(type, index, extra_type);
    }
    void TRFDSP(std::span<const float, 12> matrix) override { drawing::TRFDSP(matrix); }
    void DRWDSP(int draw_elements, int keep_labels, int new_picture) override
    {
        drawing::DRWDSP(draw_elements, keep_labels, new_picture);
    }
    void end_plot_file_at_stop() override { drawing::end_plot_file_at_stop(); }
};

// The plot formats the drivers above give, and each one's page sizes and
// orientations, for the check of the plot qualifiers.
application::PlotChoices plot_choices()
{
    application::PlotChoices choices;
    const std::vector<std::pair<std::string, int>> formats = ylda::plot_formats();
    for (const auto& format : formats)
        choices.formats.push_back(format.first);
    const auto device = [formats](std::string_view name) {
        for (const auto& format : formats)
            if (format.first == name)
                return format.second;
        return 0;
    };
    choices.sizes = [device](std::string_view name) { return ylda::page_size_names(device(name)); };
    choices.orientations = [device](std::string_view name) { return ylda::orientation_names(device(name)); };
    return choices;
}

[[noreturn]] void end_at_terminate()
{
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            zantip::stop_for_memory("");
        } catch (...) {
        }
    }
    std::abort();
}

}  // namespace

int main(int argc, char** argv)
{
    // Memory that runs out outside a command (the start, the opening, the
    // close), or where no exception may pass (it ends in std::terminate),
    // stops the run as a system error does: never an abort that loses the
    // model's work. From the first line: the start allocates too.
    std::set_terminate(end_at_terminate);
    const std::string program = "QUBRIX";
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    platform::fail_writes_past_size_limit();  // a file past ulimit -f is a failed write, told and survived
    platform::catch_stop_signals();           // SIGTERM and SIGHUP take the command under way back and end the run

    application::REGMOD();
    qtshell::register_windowed_form();  // the shell's windows, when a display opens
    // A display that goes away stops the run in order, keeping its work.
    platform::set_display_lost_hook(zantip::stop_for_lost_display);
    kirowin::set_outside_windows(qtshell::outside_window);
    ProgramCommands commands;  // lives until the program ends through EXITRN
    application::set_command_side(&commands);
    ProgramGraphics graphics;  // lives until the program ends through EXITRN
    application::set_graphics_side(&graphics);
    // --help, --version and refused words are answered before anything is
    // opened. Each argument word is one qualifier word; a value holding a
    // blank or a "/" is quoted so that it stays one value.
    const application::CommandLineAnswer answer = application::answer_command_line(program, words, plot_choices());
    if (answer.exit_code >= 0) {
        std::fputs(answer.output.c_str(), stdout);
        std::fputs(answer.error.c_str(), stderr);
        return std::fflush(stdout) == 0 ? answer.exit_code : application::kExitFailed;
    }
    std::string user_text = answer.qualifier_text;
    if (!user_text.empty())
        user_text.insert(user_text.begin(), ' ');
    const std::string command_line = application::program_command_line(program, user_text);
    if (vestul::StartShell(0, program, command_line, 0) != 0)
        zantip::EXITRN(application::kExitFailed);
    // The graphics window needs the window system's application; without it
    // (line mode) the display list holds the dummy device alone.
    if (platform::WindowSystemContext() != nullptr)
        kiro::set_driver(72, kirowin::DRV072);  // the graphics window

    try {
        application::INIAPP();
        zantip::EXITRN(application::MAINPR());
    } catch (const std::bad_alloc&) {
        zantip::stop_for_memory("");
    }
}
