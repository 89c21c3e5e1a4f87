#pragma once
// Model drawing (module KLUDA): the current assembly turned into pictures.
// The walk over an assembly's first-level occurrences with their accumulated
// placements, the elements of one superelement as outlines, side polygons
// and stroke symbols, node symbols, boundary arrows, node labels and the
// origin, and the colouring of occurrences by type, located type or load
// case with its legend. Drawing goes through the picture module; the model
// is read through the data model. No toolkit.
//
// A T-MATRIX is twelve reals: the rotation R by columns, then the
// translation t (x' = R x + t). Point arrays hold x, y, z per point.
//
// Rules the code keeps:
//  1. The walk stores every occurrence's placement relative to the walk's
//     start in the occurrence itself before any child of it is reached.
//  2. Every routine that makes another superelement current says so; the
//     caller restores its own afterwards.

#include "datamodel/pg.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace drawing {

using TMatrix = std::array<float, 12>;
inline constexpr TMatrix kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

inline constexpr int kMaxElementNodes = 27;  // an element with more nodes is not drawn
inline constexpr int kLegendItems = 15;      // items of a colour legend at most

// Display modes (display state word).
inline constexpr int kModeCurrent = 1;    // the current superelement
inline constexpr int kModeLoaded = 2;     // occurrences by contribution count
inline constexpr int kModeFirstLoad = 3;  // the first contributing load case
inline constexpr int kModeLocate = 4;     // one located superelement type
inline constexpr int kModeNextLoad = 5;   // the next contributing load case

// --- Walk over an assembly -----------------------------------------------------
// first 1 starts at `given`, 0 continues after it; end 1 when done (then the
// occurrence is none, type and index 0 and the matrix the identity).
void DRWLOP(int first, int first_level_only, int ITAGNO, int tag_value, pg::Ptr given, int& end, pg::Ptr& occurrence,
            std::int32_t& ISUTP, std::int32_t& ISUIN, std::span<float, 12> matrix, int& IERR);
// Box of every first-level occurrence below (ISUTP, 1): size the diagonal
// (at least 1.0) and the centre. Leaves tag digit 4 and the type boxes set.
void SELBOX(std::int32_t ISUTP, int ITAGNO, int tag_value, float& size, std::span<float, 3> centre, int& IERR);
void NODBOX(int ITAGNO, int tag_value, std::span<float, 6> box);  // minimum x y z, maximum x y z
// Widens result by the eight corners of box under matrix; a set first flag
// makes the first corner replace result, and is cleared.
void TRFBOX(int& first, std::span<const float, 12> matrix, std::span<const float, 6> box, std::span<float, 6> result);

// --- Elements of one superelement --------------------------------------------------
void DRWSEL(std::span<const float, 12> matrix, int ITAGNO, int tag_value, float shrink, int line_type, int interior_style,
            int colour, int fill_colour, int presentation_mode, int coordinate_mode, float symbol_size);
void SHRELM(std::span<float> points, int count, float shrink);  // p := s p + (1 - s) centroid
void ENDMSK(std::span<int, 3> mask, int& count);                // 1, 0, 1 and 2
// One DRAWLN per entry: pen 0 for a move entry, the line type for a draw.
void DRWEDG(std::span<const float> points, int entries, std::span<const int> point_numbers, std::span<const int> pens,
            int line_type);
// Draw assembly occurrence (ISUTP, 1) on the screen (with the load colours,
// factor labels and the legend) or for a plot (without them). IERR is a
// data-model status; a graphics error is left for the caller (GSVERR).
void DRWASM(std::span<const float, 12> base, std::int32_t ISUTP, int ITAGNO, int tag_value, float shrink, int line_type,
            int interior_style, int& colour, int& fill_colour, int presentation_mode, float symbol_size, int& IERR);
void PLTASM(std::span<const float, 12> base, std::int32_t ISUTP, int ITAGNO, int tag_value, float shrink, int line_type,
            int interior_style, int& colour, int& fill_colour, int presentation_mode, float symbol_size, int& IERR);

// --- Symbols and labels at points ------------------------------------------------------
void NDSYMB(int code, float size, std::span<const float, 3> point);  // node symbols 1 .. 7
void DISYMB(int code, float size, float offset, std::span<const float, 3> point,
            std::span<const float, 3> direction);  // direction symbols 101 .. 112
void ELSYMB(int code, std::span<const float, 3> first, std::span<const float, 3> second,
            float size);             // element symbols 201 .. 203
void DWESIN(int option, int value);  // drawing option 1 .. 15; 13: node pick names
int drawing_option(int option);      // the value DWESIN set, 0 at start
// Node symbol class 1 .. 3 of a boundary condition's six codes; 0 when no
// code counts (all -1).
int node_class(const pg::Bndcod& codes);
// The nodes of the current superelement, each in a pick segment of its own.
void DWNNSY(std::span<const float, 12> matrix, int ITAGNO, int tag_value, int node_symbol_option, float node_symbol_size,
            int boundary_option, float boundary_symbol_size, int node_number_option, float node_number_size,
            std::int32_t ISUTP_filter, std::int32_t ISUIN_filter, int coordinate_mode, int colour);
// The same for a plot, into the caller's segment; node number options 0 .. 8.
void DRWNSY(std::span<const float, 12> matrix, int ITAGNO, int tag_value, int node_symbol_option,
            float node_symbol_size, int boundary_option, float boundary_symbol_size, int node_number_option,
            float node_number_size, std::int32_t ISUTP_filter, std::int32_t ISUIN_filter, int coordinate_mode);
void DRWORI(int text_option, float size);  // 1 no text, 2 " O", 3 " ORIGIN"

// --- Load-case, locate and colour-superelement displays -------------------------------
// Trees are handles of the in-memory B-tree index (0: no tree).
void LODDSP();
void COLSUP(int& type_set, int& count, int& status);
// status 0 done, -1 the load case is not in the current assembly, 1 failure.
void EXPLOD(std::int32_t load_case, int& contributions, int& contribution_count, int& lower_cases, int& lower_count,
            int& status);
void CNTCON(int one_case, std::int32_t lower_case, int contributions, int contribution_count, int& occurrences,
            int& occurrence_count, int& load_cases, int& load_case_count, int& status);
void LEGDSP();
void COLOCC(std::int32_t ISUTP, std::int32_t ISUIN, int& colour, int& fill_colour);
void LABFAC(std::int32_t ISUTP, std::int32_t ISUIN, std::span<const float, 3> minimum, std::span<const float, 3> maximum);
void set_located_type(std::int32_t ISUTP);   // the type set holds ISUTP only; display mode 4
void GDSPLC(int item, std::int32_t& value);  // 1 assembly load case, 2 contributing load case
void PDSPLC(int item, std::int32_t value);

// The load part of the display state, read and set by the display commands
// and the settings.
struct LoadView {
    int mode = kModeCurrent;
    int keep = 0;
    int colour_superelements = 0;
    int type_legend = 0;
    std::int32_t assembly_case = 0;
    std::int32_t contributing_case = 0;
    int first_value = 0;
    int last_value = 0;
    int other_code = 0;
    int next_first_value = 0;
    std::string legend_title = std::string(10, ' ');
};
LoadView load_view();
void set_load_view(const LoadView& view);

void reset_for_tests();  // back to the state before start-up

// --- Display state and redraw -----------------------------------------------------------
// Display requests of SETDSP: 1 clears the legend words and both load cases;
// 2 .. 4 and 6 set display modes 1, 2, 3 and 5; 5 keeps the load selection
// for a redraw. Any other request changes nothing.
void NITDSP();  // nothing displayed, no extra superelement, its placement the identity
void CLRDLD();  // colour-superelements and the type legend off
void SETDSP(int request);
// The displayed superelement and an extra type (0 none) drawn over it; the
// extra placement becomes the identity and the display valid.
void SELDSP(std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t extra_type);
void TRFDSP(std::span<const float, 12> matrix);  // the extra superelement's placement
// The whole display on the current device: elements (callers pass 1), the
// label options kept (1) or set anew from the settings (0), in a new picture.
// Nothing while no superelement was selected. The current superelement is
// the displayed one afterwards.
void DRWDSP(int draw_elements, int keep_labels, int new_picture);
void RDRDSP();  // the redraw call-out "YLDA-REDRAW": the display again, labels and load selection kept
// Scales the viewports to the displayed assembly when asked to, ends a zoom
// and draws the display; shown 1 when it was drawn.
void SHWDSP(int& shown, int new_picture);
void DRWVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);
// The node label options of the display state, as LABEL and a new DISPLAY
// leave them.
struct LabelView {
    int node_symbols = 0;
    int boundary = 0;
    int node_numbers = 0;
    std::int32_t filter_type = 0;
    std::int32_t filter_index = 0;
    int labels = 0;
    int origin = 0;  // 1 when LABEL drew the origin symbol
    float node_symbol_size = 0.0F;
    float boundary_size = 0.0F;
    float node_number_size = 0.0F;
};
LabelView label_view();
struct DisplayView {
    std::int32_t type = 0;
    std::int32_t index = 0;
    std::int32_t extra_type = 0;
    int valid = 0;
    TMatrix extra = kIdentity;
};
DisplayView display_view();

// --- Display commands DISPLAY, LABEL, ROTATE and ZOOM ---------------------------------------
void DISPCM(int& shown);                // shown 1 when a picture was drawn
void DSPLOD();                          // the load dialogue of DISPLAY LOAD
void ANNSYM(int mode);                  // LABEL; the command loop refuses it while nothing is displayed
void ROTACM(int mode, int& turned);     // turned 1 when the views were turned; nothing is redrawn
void ZOOMCM(int mode, int& displayed);  // refused while displayed is 0

// --- Plot and the graphics and plot settings -------------------------------------
// PLOT: the current assembly on the hardcopy device, into the plot file,
// which stays open for further plots until its name or the hardcopy device
// changes. displayed: the command loop's display-current flag; 0 after the
// plot while graphic picking is off.
void PLOTCM(int& displayed);
void PLTNAM();         // the plot file's prefix and name; a change closes an open plot file
void end_plot_file();  // at the end of the run: the open plot file closed, a failure said
// The run stops: the open plot file is closed and put in place as by
// end_plot_file, unless a PLOT was cut short in it: then it is discarded.
void end_plot_file_at_stop();
// The frame and title block of a plot, drawn with the kernel in the current
// window: W the block width in window units; standard 0 when scale is the n
// of a 1:n scale; orientation 1 normal, 0 turned. Out: the axis symbol's
// place (x, y, size) and the drawing area (x min, x max, y min, y max).
void PLTTIT(float W, float scale, int standard, int type, int index, int level, int load_case,
            std::span<const std::string> lines, int line_length, int count, std::string_view family,
            std::string_view program, std::string_view version, int orientation, std::array<float, 3>& axis,
            std::array<float, 4>& area);
// The 20-character SCALE row of the title block; empty when scale is not above 0.
std::string scale_row(float scale, int standard);
void QBXSEG(int& eye_changed);  // SET GRAPHICS; eye_changed 1 when the eye direction changed
void QBXSPL();                  // SET PLOT
void reset_plot_for_tests();

// --- Button bars and the pick interface -------------------------------------------
void DEFBTN();  // the sections Label:, DispMod: and Display: of the panel
// On (1): graphic interaction on, the pick categories NODE and SET with the
// list of set names, and, where interaction came on, the title page with
// the figure. Off (0): graphic interaction off.
void PCKINT(int on);
void PCKSET(int& IERR);  // the SET pick list from the current superelement's named sets
// The fixed figure into the rectangle, in colour index colour_index.
void DRWFIG(float x_minimum, float x_maximum, float y_minimum, float y_maximum, int colour_index);
// The figure's tables: points in a 1.3 x 1.3 square, strokes by point number
// (from 1) with their line types (0 move, 1 solid, 4 dashed), marker points.
struct Figure {
    std::span<const float> x;
    std::span<const float> y;
    std::span<const int> strokes;
    std::span<const int> line_types;
    std::span<const int> markers;
};
Figure figure();

}  // namespace drawing
