// The display state and the drawing of the whole display: NITDSP, CLRDLD,
// SETDSP, SELDSP, TRFDSP, DRWDSP, the redraw call-out RDRDSP, SHWDSP and the
// module's version routine.
//
// Drawing walks other superelements and makes them current; every routine
// here leaves the superelement it is to leave current on each path out,
// an abort included, and the real device current after a hidden-line
// collection on the dummy.

#include "drawing/drawing.h"
#include "drawing/plot_state.h"
#include "drawing/state.h"

#include "application/application.h"
#include "commandinput/vestul.h"
#include "graphics/kernel/kiro.h"
#include "picture/ylda.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using drawing::detail::geti;
using drawing::detail::getr;

using drawing::detail::Display;
using drawing::detail::state;
namespace setting = application::setting;

// Item colours and sizes of the picture the display uses.
constexpr int kElementColourItem = 4;
constexpr int kExtraColourItem = 3;
constexpr int kNodeColourItem = 8;
constexpr int kFillColour = 6;
constexpr int kExtraLineType = 4;
constexpr int kNodePickNames = 13;  // drawing option: node pick names
constexpr int kTriplets = 3;        // its value: the whole triplet names a node
constexpr int kNodeSelectionOn = 1;

// Which of the three routines' prompt-line positions.
enum PromptOwner { kDrwdsp = 0, kRdrdsp = 1, kZoomcm = 2 };

// The settings and modes every drawing of elements starts from.
struct ElementStyle {
    float shrink = 1.0F;
    float symbol_size = 0.0F;
    int presentation_mode = 0;
    int interior_style = 0;
};

// Makes (type, index) current again when it leaves scope.
class RestoreCurrent {
public:
    RestoreCurrent(std::int32_t type, std::int32_t index) : type_(type), index_(index) {}
    RestoreCurrent(const RestoreCurrent&) = delete;
    RestoreCurrent& operator=(const RestoreCurrent&) = delete;
    ~RestoreCurrent()
    {
        int ierr = 0;
        pg::CURSEL(type_, index_, ierr);
    }

private:
    std::int32_t type_;
    std::int32_t index_;
};

// The real device made current and reselected again when it leaves scope,
// after a piece was collected on the hidden-line dummy.
class RestoreDevice {
public:
    RestoreDevice(int device, int hidden) : device_(device), hidden_(hidden) {}
    RestoreDevice(const RestoreDevice&) = delete;
    RestoreDevice& operator=(const RestoreDevice&) = delete;
    ~RestoreDevice()
    {
        if (hidden_ == 0 || ylda::IGDEV() == device_)
            return;
        if (ylda::SETDEV(device_) == 0)
            ylda::INIDEV();
    }

private:
    int device_;
    int hidden_;
};

// The load selection is taken once per drawing: the first LODDSP builds it
// (or keeps it, in a redraw), and every later piece and the extra
// superelement keep it, so that in NEXT-CONTRIBUTING-LOAD mode one drawing
// shows one contributing load case. The caller's keep flag comes back at
// the end.
class HoldLoadSelection {
public:
    HoldLoadSelection() : keep_(drawing::load_view().keep) {}
    HoldLoadSelection(const HoldLoadSelection&) = delete;
    HoldLoadSelection& operator=(const HoldLoadSelection&) = delete;
    ~HoldLoadSelection()
    {
        drawing::LoadView view = drawing::load_view();
        view.keep = keep_;
        drawing::set_load_view(view);
    }
    // The load data and the legend of one piece or of the extra superelement.
    void prepare()
    {
        drawing::LODDSP();
        drawing::LEGDSP();
        drawing::SETDSP(5);
    }

private:
    int keep_;
};

// Whether NXTPCE will split the current piece again or has reached its depth.
bool can_split()
{
    int depth = 0;
    for (int code = ylda::piece_code(); code != 0; code /= 5)
        ++depth;
    return depth < ylda::kMaxPieceDepth;
}

// The end of one piece: the collected hidden-line output is drawn unless the
// piece is split again; true when the picture is done.
bool end_piece(int device, int hidden)
{
    int error = 0;
    ylda::GSVERR(error);
    const bool split = drawing::detail::worth_splitting(error);
    if (!split || !can_split())
        ylda::ENDHID(device, hidden);
    int end = 0;
    ylda::NXTPCE(0, split ? 1 : 0, end);
    return end != 0;
}

void place_prompt(PromptOwner owner) { ylda::TXTPOS(state().display.prompt_positions[owner], 20); }

void draw_nodes(const Display& d, std::span<const float, 12> matrix, std::int32_t filter_type, std::int32_t filter_index)
{
    drawing::DWNNSY(matrix, 0, 0, d.node_symbols, d.node_symbol_size, d.boundary, d.boundary_size, d.node_numbers,
                    d.node_number_size, filter_type, filter_index, d.coordinate_mode, ylda::ICLITM(kNodeColourItem));
}

// One piece of the display; false when the drawing is to end (an abort or
// a data-model error).
bool draw_piece(int draw_elements, int keep_labels, const ElementStyle& style, HoldLoadSelection& loads)
{
    Display& d = state().display;
    if (draw_elements != 0) {
        kiro::BGNPIC(1);
        ylda::SETCOL(ylda::ICLITM(kElementColourItem));
        kiro::ENDPIC();
        int colour = ylda::ICLITM(kElementColourItem);
        int fill_colour = kFillColour;
        ylda::INILEG(1, 0.0F);
        loads.prepare();
        int ierr = 0;
        drawing::DRWASM(drawing::kIdentity, d.type, 0, 0, style.shrink, 1, style.interior_style, colour, fill_colour,
                        style.presentation_mode, style.symbol_size, ierr);
        if (ierr != 0 || vestul::TRMNAT())
            return false;
        pg::CURSEL(d.type, d.index, ierr);
        if (ierr != 0)
            return false;
    }

    if (keep_labels == 0) {
        d.node_symbol_size = getr(setting::kSizeNodeSymbols);
        d.boundary_size = getr(setting::kSizeBoundaryConditionSymbols);
        d.node_number_size = getr(setting::kSizeNodeNumbers);
        d.coordinate_mode = 0;
        d.boundary = 0;
        d.node_numbers = 0;
        d.origin = 0;
        if (geti(setting::kNodeSelection) == kNodeSelectionOn) {
            d.node_symbols = 1;
            d.labels = 1;
            d.node_symbol_size /= 5.0F;
        } else {
            d.node_symbols = 0;
            d.labels = 0;
        }
    }

    drawing::DWESIN(kNodePickNames, kTriplets);
    if (d.labels != 0 && (d.node_symbols != 0 || d.boundary != 0 || d.node_numbers != 0)) {
        draw_nodes(d, drawing::kIdentity, d.filter_type, d.filter_index);
        if (vestul::TRMNAT())
            return false;
    }

    if (d.extra_type != 0) {
        int colour = ylda::ICLITM(kExtraColourItem);
        int fill_colour = kFillColour;
        ylda::INILEG(1, 0.0F);
        loads.prepare();
        int ierr = 0;
        drawing::DRWASM(d.extra, d.extra_type, 0, 0, style.shrink, kExtraLineType, style.interior_style, colour,
                        fill_colour, style.presentation_mode, style.symbol_size, ierr);
        if (ierr != 0)
            return false;
        kiro::BGNPIC(1);
        ylda::DRWLEG("Loads", 1);
        kiro::ENDPIC();
        pg::CURSEL(d.extra_type, 0, ierr);
        if (ierr != 0)
            return false;
        if (d.labels != 0 && (d.node_symbols != 0 || d.boundary != 0 || d.node_numbers != 0))
            draw_nodes(d, d.extra, d.extra_type, 0);
        pg::CURSEL(d.type, d.index, ierr);
        if (ierr != 0 || vestul::TRMNAT())
            return false;
    }
    return true;
}

// A new picture with its frames and axes, drawn in picture segment 1.
void begin_picture()
{
    ylda::NEWPIC();
    int error = 0;
    ylda::CHKVPT(error);
    kiro::BGNPIC(1);
    ylda::DRWFRM();
    ylda::CMPANC();
    ylda::DRWAXS();
    kiro::ENDPIC();
}

ElementStyle element_style()
{
    ElementStyle style;
    style.shrink = getr(setting::kShrinkFactor);
    style.symbol_size = getr(setting::kSizeOneNodedElementSymbols);
    const int basic_elements = geti(setting::kBasicElementMode);
    ylda::HIDMOD(ylda::IGHID(), ylda::IGFIL(), basic_elements != 0 ? 1 : 0, style.presentation_mode,
                 style.interior_style);
    return style;
}

}  // namespace

void drawing::detail::zoomed_picture(std::int32_t type, std::int32_t index, int device)
{
    ylda::PICWIN(1);
    begin_picture();
    const ElementStyle style = element_style();
    const int hidden = ylda::IGHID();
    {
        const RestoreCurrent noted(type, index);
        const RestoreDevice real(device, hidden);
        for (;;) {
            ylda::BGNHID(hidden);
            ylda::RSTERR();
            kiro::BGNPIC(1);
            ylda::SETCOL(ylda::ICLITM(kElementColourItem));
            kiro::ENDPIC();
            int colour = ylda::ICLITM(kElementColourItem);
            int fill_colour = kFillColour;
            SETDSP(5);
            int ierr = 0;
            DRWASM(kIdentity, type, 0, 0, style.shrink, 1, style.interior_style, colour, fill_colour,
                   style.presentation_mode, style.symbol_size, ierr);
            if (ierr != 0 || vestul::TRMNAT())
                return;
            if (end_piece(device, hidden))
                break;
            ylda::PICWIN(1);
        }
        ylda::draw_held_legends();
        ylda::ZOMFRM();
    }
    ylda::ENDDSP();
}

void drawing::NITDSP()
{
    Display& d = state().display;
    d.type = 0;
    d.index = 0;
    d.extra_type = 0;
    d.valid = 0;
    d.extra = kIdentity;
}

void drawing::CLRDLD()
{
    LoadView view = load_view();
    view.colour_superelements = 0;
    view.type_legend = 0;
    set_load_view(view);
}

void drawing::SETDSP(int request)
{
    LoadView view = load_view();
    switch (request) {
    case 1:
        view.first_value = 0;
        view.last_value = 0;
        view.next_first_value = 0;
        view.other_code = 0;
        view.assembly_case = 0;
        view.contributing_case = 0;
        break;
    case 2:
    case 3:
        view.mode = request == 2 ? kModeCurrent : kModeLoaded;
        view.first_value = view.type_legend != 0 ? view.next_first_value : 0;
        break;
    case 4:
    case 6:
        view.mode = request == 4 ? kModeFirstLoad : kModeNextLoad;
        view.first_value = 0;
        break;
    case 5:
        view.keep = 1;
        break;
    default:
        return;
    }
    if (request != 1 && request != 5) {
        view.keep = 0;
        view.last_value = 0;
        view.other_code = 0;
    }
    set_load_view(view);
}

void drawing::SELDSP(std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t extra_type)
{
    Display& d = state().display;
    d.type = ISUTP;
    d.index = ISUIN;
    d.extra_type = extra_type;
    d.extra = kIdentity;
    d.valid = 1;
}

void drawing::TRFDSP(std::span<const float, 12> matrix)
{
    std::copy(matrix.begin(), matrix.end(), state().display.extra.begin());
}

void drawing::DRWDSP(int draw_elements, int keep_labels, int new_picture)
{
    const Display& d = state().display;
    if (d.valid == 0)
        return;
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    const int device = ylda::IGDEV();
    ylda::INIDEV();

    ElementStyle style;
    if (draw_elements != 0) {
        ylda::PICWIN(1);
        if (new_picture != 0)
            begin_picture();
        style = element_style();
    }

    const int hidden = ylda::IGHID();
    {
        // Every way out, an abort included, leaves the displayed superelement
        // current and the real device current again.
        const RestoreCurrent displayed(d.type, d.index);
        const RestoreDevice real(device, hidden);
        HoldLoadSelection loads;
        for (;;) {
            ylda::BGNHID(hidden);
            ylda::RSTERR();
            if (vestul::TRMNAT())
                return;
            if (!draw_piece(draw_elements, keep_labels, style, loads))
                return;
            if (end_piece(device, hidden))
                break;
            ylda::PICWIN(1);
        }
        // The legend of a picture drawn with hidden lines or in pieces,
        // drawn once over the whole picture.
        ylda::draw_held_legends();
    }
    // The origin symbol LABEL drew is part of a drawing that keeps the
    // labels, drawn once on the real device after the pieces.
    if (keep_labels != 0 && d.origin != 0) {
        kiro::BGNPIC(1);
        drawing::DRWORI(2, getr(setting::kSizeOriginSymbol));
        kiro::ENDPIC();
    }
    ylda::ENDDSP();
    place_prompt(kDrwdsp);
}

void drawing::RDRDSP()
{
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    if (ierr != 0)
        return;
    const RestoreCurrent noted(type, index);
    const int device = ylda::IGDEV();
    ylda::INIDEV();
    SETDSP(5);
    DRWDSP(1, 1, 1);
    if (ylda::IGHID() != 0 && ylda::IGDEV() != device && ylda::SETDEV(device) == 0)
        ylda::INIDEV();
    ylda::ENDDSP();
    place_prompt(kRdrdsp);
}

bool drawing::detail::scale_to_display()
{
    if (ylda::IGRSC() == 0)
        return true;
    float size = 0.0F;
    std::array<float, 3> centre{};
    int ierr = 0;
    SELBOX(state().display.type, 0, 0, size, centre, ierr);
    if (ierr != 0)
        return false;
    for (int n = 1; n <= ylda::IGNVP(); ++n)
        ylda::SCLTRN(1.05F * size, centre, n);
    ylda::SETRSC(0);
    return true;
}

namespace {

// What SHWDSP draws: the view scaled to the display first, with the label
// options begun anew; or the view as the caller has set it, with the labels
// as displayed.
enum class Scaling { ToDisplay, AsSet };

void show(int& shown, int new_picture, Scaling scaling)
{
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    if (ierr != 0)
        return;
    const RestoreCurrent noted(type, index);
    const int device = ylda::IGDEV();
    ylda::INIDEV();
    const Display& d = state().display;

    if (scaling == Scaling::ToDisplay) {
        if (!drawing::detail::scale_to_display())
            return;
        if (ylda::IGZOOM() != 0) {
            float radius = 0.0F;
            std::array<float, 3> centre{};
            ylda::GSPHRE(1, radius, centre);
            for (int n = 1; n <= ylda::IGNVP(); ++n)
                ylda::SCLTRN(radius, centre, n);
        }
    }

    pg::CURSEL(d.type, index, ierr);
    if (ierr != 0)
        return;
    drawing::DRWDSP(1, scaling == Scaling::AsSet ? 1 : 0, new_picture);
    pg::CURSEL(type, index, ierr);
    if (ylda::IGHID() != 0 && ylda::IGDEV() != device && ylda::SETDEV(device) == 0)
        ylda::INIDEV();
    ylda::ENDDSP();
    std::array<float, 2> top{-1.0F, 0.0F};
    ylda::TXTPOS(top, 20);
    shown = 1;
}

}  // namespace

void drawing::SHWDSP(int& shown, int new_picture) { show(shown, new_picture, Scaling::ToDisplay); }

void drawing::detail::show_as_set(int& shown) { show(shown, 0, Scaling::AsSet); }

drawing::LabelView drawing::label_view()
{
    const Display& d = state().display;
    LabelView view;
    view.node_symbols = d.node_symbols;
    view.boundary = d.boundary;
    view.node_numbers = d.node_numbers;
    view.filter_type = d.filter_type;
    view.filter_index = d.filter_index;
    view.labels = d.labels;
    view.origin = d.origin;
    view.node_symbol_size = d.node_symbol_size;
    view.boundary_size = d.boundary_size;
    view.node_number_size = d.node_number_size;
    return view;
}

drawing::DisplayView drawing::display_view()
{
    const Display& d = state().display;
    return DisplayView{d.type, d.index, d.extra_type, d.valid, d.extra};
}

void drawing::DRWVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                     std::string& remark, std::string& date)
{
    name = "KLUDA";
    description = "TARNO PUT/GET application routines";
    version = "7.5-02";
    information = " ";
    remark = " ";
    date = "14-JUN-2007";
}
