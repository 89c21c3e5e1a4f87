// PLOT: the current assembly on the hardcopy device, with a frame and a
// title block, into the plot file; the plot file's name; the title block.

#include "drawing/drawing.h"
#include "drawing/plot_state.h"
#include "drawing/state.h"

#include "application/application.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"
#include "foundation/utility/jurvak.h"
#include "graphics/kernel/kiro.h"
#include "picture/ylda.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using drawing::detail::geti;
using drawing::detail::getr;

namespace setting = application::setting;
using application::ask_alternative;

drawing::detail::PlotState the_state;  // the plot's one state; reset_plot_for_tests() rebuilds it

constexpr int kDummyDevice = 1;
constexpr int kSvgDevice = 95;  // one file a plot
constexpr int kForegroundColour = 19;
constexpr int kTextLines = 4;
constexpr int kTextLength = 24;
constexpr std::size_t kPrefixLength = 260;
constexpr std::size_t kNameLength = 40;

std::string getc(int number, int length)
{
    std::string text;
    application::GETC(number, text, length);
    return text;
}

std::string trimmed(std::string_view text)
{
    return std::string(text.substr(0, static_cast<std::size_t>(jurvak::TRMLEN(text))));
}

// The text cut or blank-filled to width characters, left-justified.
std::string left(int width, std::string_view text)
{
    std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
    out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return out;
}

void message(int number, int level = -1)
{
    application::QBXMSG(number);
    zantip::MSGUSE(level);
}

std::string value_prompt(int number)
{
    std::string prompt;
    application::QBXNXT(number, prompt);
    return prompt;
}

// --- Node number options ----------------------------------------------------------------

// The occurrence (type, index) exists; with first_level also that it is a
// first-level occurrence. Says why not (messages 214, 215, 216).
bool occurrence_ok(std::int32_t type, std::int32_t index, bool first_level)
{
    pg::Ptr occurrence;
    int ierr = 0;
    pg::GIPASU(type, index, occurrence, ierr);
    if (ierr != 0 || occurrence.is_none()) {
        application::QBXMSG(index == 1 ? -214 : -216);
        zantip::MSGINT(type);
        if (index != 1)
            zantip::MSGINT(index);
        zantip::MSGUSE(-1);
        return false;
    }
    if (!first_level)
        return true;
    std::int32_t level = 0;
    pg::GASUDT(occurrence, 312, level, ierr);
    if (ierr != 0 || level != 1) {
        application::QBXMSG(-215);
        zantip::MSGINT(type);
        zantip::MSGUSE(-1);
        return false;
    }
    return true;
}

struct NodeNumbers {
    int option = 0;
    std::int32_t type = 0;
    std::int32_t index = 0;
};

// EXTERNAL-NODE-NUMBER: a first-level type and an index of it. False after an abort.
bool external_numbers(NodeNumbers& numbers)
{
    const std::string type_prompt = value_prompt(-5102);
    const std::string index_prompt = value_prompt(-5103);
    for (;;) {
        vestul::NODEFT();
        int type = 0;
        vestul::NXTINT(type, 0, type_prompt);
        if (vestul::TRMNAT())
            return false;
        if (!occurrence_ok(type, 1, true)) {
            vestul::NEWTRY(1);
            continue;
        }
        vestul::NODEFT();
        int index = 0;
        vestul::NXTINT(index, 0, index_prompt);
        if (vestul::TRMNAT())
            return false;
        if (!occurrence_ok(type, index, false)) {
            vestul::NEWTRY(2);
            continue;
        }
        numbers = {6, type, index};
        return true;
    }
}

// NODE-NUMBER-TRIPLET: one or all triplets of every node, or those of one
// first-level type (one triplet of it, or of one of its occurrences).
bool triplet_numbers(NodeNumbers& numbers)
{
    for (;;) {
        vestul::ALWINT();
        const int choice = ask_alternative(-504);
        vestul::OFFINT();
        if (vestul::TRMNAT())
            return false;
        if (choice == 1 || choice == 2) {
            numbers = {choice == 1 ? 5 : 7, 0, 0};
            return true;
        }
        const std::int32_t type = vestul::ANSINT();
        if (!occurrence_ok(type, 1, true)) {
            vestul::NEWTRY(1);
            continue;
        }
        for (;;) {
            vestul::ALWINT();
            vestul::NODEFT();
            const int which = ask_alternative(-505, {}, 0);
            vestul::OFFINT();
            if (vestul::TRMNAT())
                return false;
            if (which == 1) {
                numbers = {5, type, 0};
                return true;
            }
            const std::int32_t index = vestul::ANSINT();
            if (occurrence_ok(type, index, false)) {
                numbers = {7, type, index};
                return true;
            }
            vestul::NEWTRY(1);
        }
    }
}

// --- The plot run -------------------------------------------------------------------------

// What a PLOT has changed that must be put back however it ends: the
// device it started from, viewport 1's view and the plot flag.
class PlotRun {
public:
    // A plot draws its texts from the kernel's start-up attributes, not from
    // what the screen last set (the window's title page leaves font 1, its
    // legend layout taller glyphs): the same plot in every mode. The
    // screen's attributes come back when the plot ends.
    explicit PlotRun(int noted_device)
        : noted_(noted_device), screen_text_(kiro::text_attributes()), exceptions_(std::uncaught_exceptions())
    {
        the_state.cut_by_exception = false;
        ylda::set_plot_flag(1);
        kiro::set_text_attributes(kiro::startup_text_attributes());
        the_state.plotting = true;
    }
    PlotRun(const PlotRun&) = delete;
    PlotRun& operator=(const PlotRun&) = delete;
    ~PlotRun()
    {
        if (finished_)
            return;
        finish();
        if (drawing_started_) {
            // The page stays as drawn; the next PLOT starts a new one.
            zantip::MSGPUT("PLOT NOT COMPLETED");
            zantip::MSGUSE(-1);
            // An interrupted batch run takes the PLOT back whole and ends,
            // as at a stop in the middle of a PLOT.
            if (vestul::input_interrupted())
                drawing::detail::give_up_plot_file();
            // Left by an exception, as when memory runs out: the command is
            // taken back by the stop that follows, which gives the file up.
            else if (std::uncaught_exceptions() > exceptions_)
                the_state.cut_by_exception = true;
        }
    }
    void drawing_started() { drawing_started_ = true; }
    ylda::Matrix& saved_view()
    {
        view_fitted_ = true;
        return saved_view_;
    }
    void finish()
    {
        finished_ = true;
        ylda::SETDEV(noted_);
        if (view_fitted_)
            ylda::RSTVPT(1, saved_view_);
        ylda::set_plot_flag(0);
        kiro::set_text_attributes(screen_text_);
        the_state.plotting = false;
    }

private:
    int noted_;
    kiro::TextAttributes screen_text_;
    ylda::Matrix saved_view_{};
    bool view_fitted_ = false;
    bool drawing_started_ = false;
    bool finished_ = false;
    int exceptions_;  // under way when the plot began
};

// The reason of the failed step of the plot file `name`: the system's text,
// and what stands at the name when that refused it.
void say_reason(int ierr, const std::string& name)
{
    if (ierr > 0)  // an I/O status; the negative ones carry no system text
        zantip::MSGOPR(ierr);
    if (ierr == ylda::kPlotFileIsLink) {
        zantip::MSGPUT("A SYMBOLIC LINK STANDS AT THAT NAME: IT IS NOT FOLLOWED");
    } else if (ierr == ylda::kPlotFileIsFolder) {
        zantip::MSGPUT("A FOLDER STANDS AT THAT NAME");
    } else if (ierr == ylda::kPlotTemporaryIsLink) {
        zantip::MSGPUT("A SYMBOLIC LINK STANDS AT THE NAME IT IS WRITTEN UNDER: IT IS NOT FOLLOWED");
        zantip::MSGPUT(name + ".tmp");
    } else if (ierr == ylda::kPlotTemporaryIsFolder) {
        zantip::MSGPUT("A FOLDER STANDS AT THE NAME IT IS WRITTEN UNDER");
        zantip::MSGPUT(name + ".tmp");
    }
    zantip::say_missing_folder(ierr, name);
}

// Opens the plot file of the hardcopy device when none is open. False when
// it cannot be opened: said with message 5 and the file's name.
bool open_plot_file(int device, int unit)
{
    if (geti(setting::kPlotFileOpen) == 1)
        return true;
    const std::string prefix = trimmed(getc(setting::kPlotfilePrefix, static_cast<int>(kPrefixLength)));
    const std::string name = trimmed(getc(setting::kPlotfileName, static_cast<int>(kNameLength)));
    std::string extension = trimmed(getc(setting::kPlotfileExtension, 10));
    jurvak::PUTIDN("PUT-IDENT", "QUBRIX-PLOT", prefix, name);
    int ierr = 0;
    int file_unit = unit;
    ylda::OPNPLF(" ", device, file_unit, prefix, name, extension, ierr);
    if (ierr != 0) {
        std::string full_name;
        jurvak::FILNAM(prefix, name, trimmed(extension), full_name);
        application::QBXMSG(-5);
        zantip::MSGTXT("PLOT");
        zantip::MSGTXT(full_name);
        say_reason(ierr, full_name);
        zantip::MSGUSE(-1);
        vestul::skip_rest_of_line();
        application::note_lost_output(
            application::LostOutput::Plot);  // the plot asked for is not made: the exit code shows it
        return false;
    }
    application::PUTI(setting::kPlotFileOpen, 1);
    drawing::detail::plot_state().page_drawn = false;
    return true;
}

struct Choices {
    int mesh = 1;  // 1 YES, 2 NO, 3 AS-LAST-DISPLAY
    bool origin = false;
    int boundary = 0;
    int symbols = 0;
    NodeNumbers numbers;
    float width = 0.0F;
};

// The answers of PLOT's prompts; false after an abort.
bool ask_choices(Choices& c)
{
    c.mesh = ask_alternative(-506);
    if (vestul::TRMNAT())
        return false;
    if (c.mesh != 3) {
        c.origin = ask_alternative(-510) == 1;
        if (vestul::TRMNAT())
            return false;
        c.boundary = ask_alternative(-508) == 1 ? 1 : 0;
        if (vestul::TRMNAT())
            return false;
        const int symbols = ask_alternative(-507);
        if (vestul::TRMNAT())
            return false;
        c.symbols = symbols == 1 ? 2 : symbols == 2 ? 1 : 0;
        switch (ask_alternative(-509)) {
        case 1:
            c.numbers.option = 3;
            break;
        case 2:
            c.numbers.option = 8;
            break;
        case 3:
            if (!vestul::TRMNAT() && !triplet_numbers(c.numbers))
                return false;
            break;
        case 4:
            if (!vestul::TRMNAT() && !external_numbers(c.numbers))
                return false;
            break;
        case 5:
            c.numbers.option = 1;
            break;
        default:
            c.numbers.option = 0;
            break;
        }
        if (vestul::TRMNAT())
            return false;
    }
    bool cut_said = false;
    for (int k = 1; k <= kTextLines; ++k) {
        zantip::MSGPUT(value_prompt(-5504));
        zantip::MSGINT(k);
        std::string prompt;
        int length = 0;
        zantip::MSGGET(prompt, length);
        zantip::MSGCLR();
        std::string text;
        int answer_length = 0;
        vestul::NXTTXT(text, answer_length, trimmed(getc(setting::kPlotTextLines - 1 + k, kTextLength)),
                       prompt.substr(0, static_cast<std::size_t>(std::max(length, 0))));
        if (vestul::TRMNAT())
            return false;
        application::PUTC(setting::kPlotTextLines - 1 + k,
                          std::string_view(text).substr(0, static_cast<std::size_t>(std::max(answer_length, 0))));
        if (jurvak::TRMLEN(text) > kTextLength && !cut_said) {
            // The title block holds 24 characters a line; the rest is not drawn.
            cut_said = true;
            zantip::MSGPUT("TEXT LINES ARE CUT TO 24 CHARACTERS");
            zantip::MSGUSE(2);
        }
    }
    const int paper = ask_alternative(-511);
    if (vestul::TRMNAT())
        return false;
    if (paper >= 1 && paper <= 5) {
        ylda::GMXPLT(paper, c.width);
        return true;
    }
    float largest = 0.0F;
    ylda::GMXPLT(1, largest);
    // The prompt names the limits that hold for the device; a refused
    // width never becomes the default offered next.
    const std::string limit = fortran::F(8, 3, largest);
    const std::string prompt = "PAPER WIDTH 0.1 .. " + limit.substr(std::min(limit.find_first_not_of(' '), limit.size()));
    const float offered = c.width;
    for (;;) {
        vestul::NXTREA(c.width, offered, prompt);
        if (vestul::TRMNAT())
            return false;
        if (c.width >= 0.1F && c.width <= largest)
            return true;
        message(-704);
        vestul::NEWTRY(1);
    }
}

// The mesh of the current type, piece by piece. False when the drawing
// ended early (an abort, a data-model error).
bool plot_mesh(std::int32_t type, int device)
{
    int ierr = 0;
    pg::CURSEL(type, 0, ierr);
    if (ierr != 0)
        return false;
    const float shrink = getr(setting::kShrinkFactor);
    const int element_mode = geti(setting::kBasicElementMode);
    const float symbol_size = getr(setting::kSizeOneNodedElementSymbols);
    const int hidden = ylda::IGHID();
    int mode = 0;
    int style = 0;
    ylda::HIDMOD(hidden, ylda::IGFIL(), element_mode != 0 ? 1 : 0, mode, style);
    for (;;) {
        ylda::BGNHID(hidden);
        ylda::RSTERR();
        int colour = ylda::ICLITM(4);
        int fill = 6;
        kiro::BGNPIC(1);
        ylda::SETCOL(colour);
        kiro::ENDPIC();
        drawing::PLTASM(drawing::kIdentity, type, 0, 0, shrink, 1, style, colour, fill, mode, symbol_size, ierr);
        if (ierr != 0 || vestul::TRMNAT())
            return false;
        if (ylda::plot_file_failure() != 0)
            return false;
        int error = 0;
        ylda::GSVERR(error);
        int end = 0;
        if (!drawing::detail::worth_splitting(error)) {
            ylda::ENDHID(device, hidden);
            ylda::NXTPCE(0, 0, end);
        } else {
            ylda::NXTPCE(0, 1, end);
        }
        if (end != 0) {
            // The walk left the last occurrence's type current; the nodes
            // drawn next are the plotted assembly's.
            pg::CURSEL(type, 0, ierr);
            return ierr == 0;
        }
        ylda::PICWIN(1);
    }
}

// The widest frame that fits the device's picture area (W x H window
// units): the frame is 1.4 times as tall as wide and keeps the title block
// upright, so on a landscape page its height limits it. A paper's plot
// width fits an upright page as it is.
float fitting_width(std::span<const float, 4> description)
{
    return 0.99F * std::min(description[0], description[1] / 1.4F) * description[3];
}

}  // namespace

drawing::detail::PlotState& drawing::detail::plot_state() { return the_state; }

bool drawing::detail::close_plot_file()
{
    if (geti(setting::kPlotFileOpen) != 1)
        return true;
    const int device = geti(setting::kPlotFormat);
    const int unit = geti(setting::kPlotUnit);
    const std::string name = ylda::plot_file_name();
    // The device is released by its code; the file is closed under the
    // plain device number, which tells how it was written.
    ylda::CLSDEV(100 * unit + device);
    int ierr = 0;
    ylda::CLSPLF(device, unit, ierr);
    application::PUTI(setting::kPlotFileOpen, 0);
    the_state.page_drawn = false;
    if (ierr == 0)
        return true;
    // The message names the step that failed: a write, keeping the older
    // file, putting the new one in its place, or syncing its folder.
    const ylda::PlotCloseStep step = ylda::plot_close_step();
    switch (step) {
    case ylda::PlotCloseStep::KeepOlder:
        zantip::MSGPUT("ERROR WHEN KEEPING THE OLDER PLOT FILE AS");
        zantip::MSGPUT(name + ".bak");
        break;
    case ylda::PlotCloseStep::PutInPlace:
        zantip::MSGPUT("ERROR WHEN RENAMING THE NEW PLOT FILE TO");
        zantip::MSGPUT(name);
        break;
    case ylda::PlotCloseStep::SyncFolder:
        zantip::MSGPUT("ERROR WHEN SYNCING THE FOLDER OF THE NEW PLOT FILE");
        zantip::MSGPUT(name);
        break;
    case ylda::PlotCloseStep::None:
    case ylda::PlotCloseStep::Write:
        zantip::MSGPUT("ERROR WHEN WRITING PLOT FILE");
        zantip::MSGPUT(name);
        break;
    }
    say_reason(ierr, name);
    if (step == ylda::PlotCloseStep::SyncFolder) {
        // The whole new file stands under its name; only its durability
        // is in doubt.
        zantip::MSGPUT("THE PLOTS ARE IN THE FILE, BUT A SYSTEM CRASH MAY STILL LOSE THEM");
    } else {
        // The file was discarded: its name keeps the older file, or none.
        bool kept = false;
        std::uint64_t identity = 0;
        platform::file_status(name, kept, identity);
        zantip::MSGPUT(kept ? "ITS PLOTS ARE LOST; AN OLDER FILE OF THAT NAME IS KEPT" : "ITS PLOTS ARE LOST");
    }
    zantip::MSGUSE(-1);
    application::note_lost_output(application::LostOutput::Plot);
    return false;
}

void drawing::detail::discard_plot_file()
{
    if (geti(setting::kPlotFileOpen) != 1)
        return;
    ylda::CLSDEV(100 * geti(setting::kPlotUnit) + geti(setting::kPlotFormat));
    ylda::discard_plot_file();
    application::PUTI(setting::kPlotFileOpen, 0);
    the_state.page_drawn = false;
}

void drawing::detail::give_up_plot_file()
{
    if (geti(setting::kPlotFileOpen) != 1)
        return;
    if (!the_state.pages_before) {
        discard_plot_file();
        return;
    }
    zantip::MSGPUT("THE PLOT FILE KEEPS THE PLOTS BEFORE; ITS LAST PAGE IS NOT COMPLETE");
    zantip::MSGUSE(-1);
    close_plot_file();
}

void drawing::end_plot_file() { detail::close_plot_file(); }

void drawing::end_plot_file_at_stop()
{
    if (the_state.plotting || the_state.cut_by_exception)
        detail::give_up_plot_file();
    else
        detail::close_plot_file();
}

void drawing::reset_plot_for_tests() { the_state = detail::PlotState{}; }

void drawing::PLTNAM()
{
    const std::string old_prefix = trimmed(getc(setting::kPlotfilePrefix, static_cast<int>(kPrefixLength)));
    const std::string old_name = trimmed(getc(setting::kPlotfileName, static_cast<int>(kPrefixLength)));
    std::string prefix;
    std::string name;
    int length = 0;
    bool asked = false;
    vestul::next_name(prefix, length, old_prefix, value_prompt(-5004));
    if (!vestul::TRMNAT()) {
        if (static_cast<std::size_t>(length) > kPrefixLength) {
            message(-608);
        } else {
            prefix = prefix.substr(0, static_cast<std::size_t>(std::max(length, 0)));
            vestul::next_name(name, length, old_name, value_prompt(-5005));
            if (!vestul::TRMNAT()) {
                if (static_cast<std::size_t>(length) > kNameLength)
                    message(-608);
                else
                    asked = true;
                name = name.substr(0, static_cast<std::size_t>(std::max(length, 0)));
            }
        }
    }
    // A change anywhere in either text is a change: letters in another case
    // name another file here. Trailing blanks are not part of a name, as in
    // the stored texts, so a name typed again as it stands is no change.
    prefix = trimmed(prefix);
    name = trimmed(name);
    if (asked && (prefix != old_prefix || name != old_name)) {
        application::PUTC(setting::kPlotfilePrefix, prefix);
        application::PUTC(setting::kPlotfileName, name);
        detail::close_plot_file();
    }
    vestul::WRTLOG();
    if (!vestul::TRMNAT())
        vestul::SKPCOM();
}

std::string drawing::scale_row(float scale, int standard)
{
    if (!(scale > 0.0F))
        return {};
    constexpr std::string_view kLabel = "SCALE";
    const int e = static_cast<int>(std::trunc(std::log10(static_cast<double>(scale))));
    const int w = e >= 0 ? e + 3 : e - 3;
    const int size = std::abs(w);
    auto label = [&](int length) { return left(length, kLabel); };
    if (standard == 0)
        return label(20 - size - 2) + "1:" + fortran::I(size, std::lround(scale));
    std::string value;
    int label_length = 20 - size - 2;
    if (w > 3) {
        if (size + 2 < 15)
            value = fortran::F(size + 2, 2, scale);
    } else if (w == 3) {
        value = fortran::F(6, 3, scale);
        label_length -= 1;
    } else if (3 - w < 15) {
        value = fortran::F(3 - w, -w, scale);
        label_length -= 1;
    }
    if (value.empty()) {
        value = fortran::E(14, 3, scale);
        label_length = 20 - 14;
    }
    return label(label_length) + value;
}

namespace {

// The title block's drawing: points and texts in fractions of the block
// width, turned when the orientation is 0.
class TitleBlock {
public:
    TitleBlock(float width, int orientation) : w_(width), turned_(orientation == 0)
    {
        kiro::CROTAD(turned_ ? -90.0F : 0.0F);
    }
    TitleBlock(const TitleBlock&) = delete;
    TitleBlock& operator=(const TitleBlock&) = delete;
    ~TitleBlock() { kiro::CROTAD(0.0F); }

    void line(float x, float y, int pen) const
    {
        const auto [u, v] = place(x, y);
        kiro::LINE(u, v, pen);
    }

    void text(float x, float y, float size, std::string_view text) const
    {
        const std::string shown = trimmed(text);
        if (shown.empty())
            return;
        kiro::CSIZES(size * w_, size * w_);
        line(x, y, 0);
        std::vector<int> codes;
        codes.reserve(shown.size());
        for (const char c : shown)
            codes.push_back(static_cast<unsigned char>(c));
        kiro::CHARA(codes, static_cast<int>(codes.size()));
    }

    std::array<float, 2> place(float x, float y) const
    {
        return turned_ ? std::array<float, 2>{y * w_, (1.0F - x) * w_} : std::array<float, 2>{x * w_, y * w_};
    }

private:
    float w_;
    bool turned_;
};

// The frame and the title block's lines.
void title_lines(const TitleBlock& block)
{
    block.line(0.0F, 0.0F, 0);
    block.line(0.0F, 1.4F, 1);
    block.line(1.0F, 1.4F, 1);
    block.line(1.0F, 0.0F, 1);
    block.line(0.0F, 0.0F, 1);
    block.line(0.0F, 0.4F, 0);
    block.line(1.0F, 0.4F, 1);
    block.line(1.0F, 0.15F, 0);
    block.line(0.3F, 0.15F, 1);
    block.line(0.3F, 0.4F, 0);
    block.line(0.3F, 0.0F, 1);
}

// The text centred in a field of the width, cut to it.
std::string centred(std::string_view text, std::size_t width)
{
    const std::string shown = trimmed(text).substr(0, width);
    const std::size_t before = (width - shown.size()) / 2;
    return std::string(before, ' ') + shown;
}

// A row of the title block: the label cut so that the value ends the row.
std::string row(std::string_view label, std::string_view value)
{
    constexpr std::size_t kRow = 20;
    const std::size_t room = value.size() >= kRow ? 0 : kRow - value.size();
    return left(static_cast<int>(room), label) + std::string(value);
}

std::string digits(int value) { return std::to_string(value); }

}  // namespace

void drawing::PLTTIT(float W, float scale, int standard, int type, int index, int level, int load_case,
                     std::span<const std::string> lines, int line_length, int count, std::string_view family,
                     std::string_view program, std::string_view version, int orientation, std::array<float, 3>& axis,
                     std::array<float, 4>& area)
{
    const TitleBlock block(W, orientation);
    title_lines(block);

    block.text(0.35F, 0.075F, 0.05F, centred(family, 12));
    const std::string name_and_version = trimmed(program) + " " + trimmed(version);
    block.text(0.35F, 0.025F, 0.025F,
               centred(name_and_version, std::max<std::size_t>(23, std::min<std::size_t>(name_and_version.size(), 24))));
    const std::size_t length = static_cast<std::size_t>(std::clamp(line_length, 0, kTextLength));
    const int shown = std::min({count, kTextLines, static_cast<int>(lines.size())});
    for (int k = 0; k < shown; ++k) {
        const std::string text = ylda::user_text(
            std::string_view(lines[static_cast<std::size_t>(k)])
                .substr(0, std::min(length, lines[static_cast<std::size_t>(k)].size())));
        block.text(0.35F, 0.35F - 0.05F * static_cast<float>(k), 0.025F, text);
    }

    constexpr float kRowSize = 0.0125F;
    std::string date;
    std::string time;
    jurvak::DATTXT(date);
    jurvak::TIMTXT(time);
    block.text(0.025F, 0.175F, kRowSize, row("DATE", date));
    block.text(0.025F, 0.15F, kRowSize, row("TIME", time));
    block.text(0.025F, 0.125F, kRowSize, scale_row(scale, standard));
    const std::array<std::pair<std::string_view, int>, 4> numbered{
        {{"SUP.EL.TYPE", type}, {"SUP.EL.INDEX", index}, {"SUP.EL.LEVEL", level}, {"LOADCASE", load_case}}};
    for (std::size_t k = 0; k < numbered.size(); ++k) {
        if (numbered[k].second > 0)
            block.text(0.025F, 0.1F - 0.025F * static_cast<float>(k), kRowSize,
                       row(numbered[k].first, digits(numbered[k].second)));
    }

    if (orientation == 0) {
        axis = {0.3F * W, 0.85F * W, 0.1F * W};
        area = {0.4F * W, 1.4F * W, 0.0F, W};
    } else {
        axis = {0.15F * W, 0.3F * W, 0.1F * W};
        area = {0.0F, W, 0.4F * W, 1.4F * W};
    }
}

namespace {

// The plot itself, from its file's opening to its last picture; true when
// the plot was made whole. `started` tells whether the hardcopy device was
// selected for drawing; `type` is the plotted superelement's type.
bool make_plot(int noted, Choices& c, bool& started, std::int32_t& type)
{
    using drawing::kIdentity;
    namespace detail = drawing::detail;
    int end = 0;
    const int device = geti(setting::kPlotFormat);
    const int unit = geti(setting::kPlotUnit);
    PlotRun run(noted);
    if (!open_plot_file(device, unit))
        return false;

    // The current superelement, its occurrence and its level.
    std::int32_t level = 0;
    {
        std::int32_t index = 0;
        int ierr = 0;
        pg::WHCSEL(type, index, ierr);
        pg::Ptr occurrence;
        if (ierr == 0)
            pg::GIPASU(type, 1, occurrence, ierr);
        if (ierr == 0 && !occurrence.is_none())
            pg::GASUDT(occurrence, 312, level, ierr);
        if (ierr != 0 || occurrence.is_none())
            return false;
    }
    if (c.mesh != 3) {
        int ierr = 0;
        if (ylda::IGRSC() != 0) {
            float size = 0.0F;
            std::array<float, 3> centre{};
            drawing::SELBOX(type, 0, 0, size, centre, ierr);
            if (ierr != 0)
                return false;
            for (int n = 1; n <= ylda::IGNVP(); ++n)
                ylda::SCLTRN(1.1F * size, centre, n);
            ylda::SETRSC(0);
        }
    } else if (!detail::scale_to_display()) {
        return false;
    }

    // The hardcopy device, on a page of its own.
    ylda::SETDEV(device);
    if (ylda::INIDEV() != 0) {
        zantip::MSGPUT("THE PLOT DEVICE CANNOT BE OPENED");
        zantip::MSGUSE(-1);
        // A file holding earlier plots keeps them; one opened for this plot
        // holds nothing and never replaces an older file.
        if (the_state.page_drawn)
            detail::close_plot_file();
        else
            detail::discard_plot_file();
        return false;
    }
    run.drawing_started();
    started = true;
    the_state.pages_before = the_state.page_drawn;
    if (the_state.page_drawn)
        ylda::NEWPIC();
    the_state.page_drawn = true;
    std::array<float, 4> description{};
    ylda::GDVDAT(description);
    const float u = description[3];
    c.width = std::min(c.width, fitting_width(description));
    const int hidden = ylda::IGHID();
    ylda::SETHID(0);
    ylda::PICWIN(1);
    ylda::RSTERR();
    int standard = 0;
    float scale = 0.0F;
    float factor = 1.0F;
    ylda::PLTSCL(c.width, u, 1, standard, scale, factor);
    std::array<std::string, kTextLines> lines;
    for (int k = 0; k < kTextLines; ++k)
        lines[static_cast<std::size_t>(k)] = getc(setting::kPlotTextLines + k, kTextLength);
    std::array<float, 3> axis{};
    std::array<float, 4> area{};
    std::array<float, 6> page_window{};
    kiro::DATWIN(page_window);
    kiro::BGNPIC(1);
    drawing::PLTTIT(c.width / u, scale, standard, type, 0, level, 0, lines, kTextLength, kTextLines,
                    getc(setting::kFamilyName, 8), getc(setting::kProgramName, 6), getc(setting::kProgramVersion, 8), 1,
                    axis, area);
    ylda::PLTVPT(area, factor, 1, run.saved_view());
    const float axis_size = ylda::GSYSIZ(6);
    ylda::PLTPOS(axis[0], axis[1], 0.75F * axis[2] * u * 1000.0F, 1);
    ylda::DRWAXS();
    kiro::ENDPIC();
    ylda::SSYSIZ(6, axis_size);
    ylda::SETHID(hidden);
    ylda::NXTPCE(1, 0, end);
    ylda::PICWIN(1);

    if (c.mesh == 1) {
        if (!plot_mesh(type, device)) {
            // A file that lost a write is given up at this PLOT, with its
            // reason, not left open to fail every later one.
            if (ylda::plot_file_failure() != 0)
                detail::close_plot_file();
            return false;
        }
    } else if (c.mesh == 3) {
        // The display as it was shown, zoomed or not, in the view fitted to
        // the page above: the view the title block's scale belongs to.
        int shown = 0;
        detail::show_as_set(shown);
        if (vestul::TRMNAT())
            return false;
    }
    if (c.origin) {
        kiro::BGNPIC(1);
        drawing::DRWORI(3, getr(setting::kSizeOriginSymbol));
        kiro::ENDPIC();
    }
    if (c.symbols != 0 || c.boundary != 0 || c.numbers.option != 0) {
        kiro::BGNPIC(1);
        drawing::DRWNSY(kIdentity, 0, 0, c.symbols, getr(setting::kSizeNodeSymbols), c.boundary,
                        getr(setting::kSizeBoundaryConditionSymbols), c.numbers.option, getr(setting::kSizeNodeNumbers),
                        c.numbers.type, c.numbers.index, 0);
        kiro::ENDPIC();
    }
    if (vestul::TRMNAT())
        return false;
    if (c.mesh != 2 && ylda::IGFIL() != 0) {
        // Filled elements run up to the drawing area's edge and would cover
        // the inner half of the frame's line: the frame and the title
        // block's lines are drawn again over them, in the page's window.
        const std::array<float, 4> rect{page_window[0], page_window[1], page_window[2], page_window[3]};
        kiro::WINDW(rect);
        kiro::VPORT(rect);
        kiro::CLICTL(0);
        kiro::BGNPIC(1);
        kiro::BGNTRN();
        kiro::IDEN();
        ylda::SETCOL(kForegroundColour);
        title_lines(TitleBlock(c.width / u, 1));
        kiro::ENDTRN();
        kiro::ENDPIC();
    }
    if (ylda::flush_plot_file() != 0) {
        // The file cannot hold this plot whole: it is given up now, not at
        // its close, and the plot is not reported as done.
        detail::close_plot_file();
        return false;
    }

    // The page stays open: the next PLOT or the release of the device ends
    // it. A format without pages (SVG) ends its file with each plot, so that
    // a later failure loses only that plot.
    if (device == kSvgDevice && !detail::close_plot_file())
        return false;
    run.finish();
    return true;
}

}  // namespace

void drawing::PLOTCM(int& displayed)
{
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    Choices c;
    if (!ask_choices(c))
        return;
    // The last display, when nothing has been displayed yet, is nothing too.
    const bool no_display = c.mesh == 3 && detail::state().display.type == 0;
    if (no_display || (c.mesh == 2 && !c.origin && c.boundary == 0 && c.symbols == 0 && c.numbers.option == 0)) {
        message(-705);
        return;
    }

    // The device the plot starts from; the dummy when nothing is displayed.
    const int noted = ylda::IGDEV();
    if (displayed == 0)
        ylda::SETDEV(kDummyDevice);
    ylda::INIDEV();
    bool started = false;
    std::int32_t type = 0;
    const bool made = make_plot(noted, c, started, type);
    if (!made && !started) {
        // Nothing was drawn, but with nothing displayed the plot was begun
        // on the dummy device: the noted device is selected again, so the
        // window's next wait for input is on the window.
        if (displayed == 0)
            ylda::INIDEV();
        return;
    }
    // A plot that ended early with its file still open leaves the devices
    // as they are; one whose file was given up released the plot device.
    if (!made && geti(setting::kPlotFileOpen) == 1)
        return;
    if (made && type != 0) {
        int ierr = 0;
        pg::CURSEL(type, 0, ierr);
    }
    // The plot drew on the hardcopy device, made or not: with picking on,
    // the window is selected again and the display redrawn in its view, so
    // what comes next (the wait for a line typed in the window too) is on
    // the window, not on the released plot device.
    int picking = 0;
    vestul::GETPCK(picking);
    if (picking != 0) {
        ylda::INIDEV();
        ylda::NEWPIC();
    }
    if (made)
        message(-706, 0);
    if (picking == 0) {
        if (made)
            displayed = 0;
    } else {
        drawing::RDRDSP();
    }
}
