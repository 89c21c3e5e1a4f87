#pragma once
// The application's calls into the graphics side: the graphics system, the
// picture module and the model drawing with its display commands.
//
// The graphics side links the application (it reads the settings), so the
// application reaches it through this interface, which the program
// registers at start. Without it a default answers (see
// default_graphics.cpp): one dummy display device, always current; fixed
// device lists; no windows, so nothing is drawn or picked.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace application {

class GraphicsSide {
public:
    virtual ~GraphicsSide() = default;

    // --- Graphics system ------------------------------------------------------
    virtual void KIRO() = 0;  // (re)initialises the graphics system

    // --- Picture module ---------------------------------------------------------
    virtual void CLSDEV(int device) = 0;  // releases the open devices of that code, every one for 0
    virtual void DEFEYE(std::span<const float, 3> eye) = 0;
    // By key: "DISPLAY-LIST" and "HARDCOPY-LIST" give at most maximum names and
    // numbers, count, and status the default's position (1 when not among
    // them, -1 when the list is longer than maximum). "DISPLAY-DEFAULT" and
    // "HARDCOPY-DEFAULT": numbers[0] of 1 or more becomes the default; the
    // default's name and number come back in names[0] and numbers[0], status
    // 0, or "UNKNOWN" and status -2 when it is not in the list. Other keys:
    // status -99. Names come without trailing blanks.
    virtual void DEVLST(std::string_view key, std::span<std::string> names, std::span<int> numbers, int maximum,
                        int& count, int& status) = 0;
    // The name the display list gives a device number, whether or not this
    // run has its driver (a model's device kept from another run); empty for
    // a number the list does not hold.
    virtual std::string listed_display_name(int device) = 0;
    virtual float GSYSIZ(int item) = 0;  // size in millimetres of a symbol or label item
    virtual int IGDEV() = 0;             // the current device number
    virtual void INIPIC(int device, std::span<const float, 3> eye, std::span<const int> colours,
                        std::span<const int> switches, int up_axis, std::span<const float> sizes, int viewports) = 0;
    // Orientation and page-size names of the hardcopy default device.
    virtual void KRIORI(std::span<std::string> names, int& count, int& default_index, int maximum) = 0;
    virtual void KRISIZ(std::span<std::string> names, int& count, int& default_index, int maximum) = 0;
    virtual void PWVBTN(std::function<void()> redraw) = 0;  // the redraw routine; the View buttons
    // Pick lists and picking. A category of the pick list is named ("SET");
    // a pick category is numbered (10 nodes, 170 sets).
    virtual void ADDLST(std::string_view category, std::string_view name) = 0;  // adds a name to a pick list
    virtual void DELLST(std::string_view category, std::string_view name) = 0;  // removes a name from it
    virtual void PCKSWT(int category, int on) = 0;  // picking of the category on (1) or off (0)
    // Mode not 0: the texts put before and after a picked item typed into the
    // command line; mode 0 clears them.
    virtual void PCKTXT(int mode, std::string_view before, std::string_view after) = 0;
    virtual void SETDEV(int device) = 0;
    virtual void SETPAP(std::string_view orientation, std::string_view size) = 0;
    virtual void SETPCL(int colour) = 0;
    virtual void SETPRG(std::string_view name, std::string_view version) = 0;
    virtual void SETRSC(int rescale) = 0;
    virtual void SETVPT(std::span<const float> eye, int up_axis, int viewports) = 0;
    // Scaling of the viewports: the current device opened or reselected; the
    // rescale switch; viewport n's sphere (size and centre) read and set.
    virtual void INIDEV() = 0;
    virtual int IGRSC() = 0;
    virtual int IGNVP() = 0;  // the number of viewports
    virtual void GSPHRE(int n, float& size, std::span<float, 3> centre) = 0;
    virtual void SCLTRN(float size, std::span<const float, 3> centre, int n) = 0;

    // --- Model drawing and display commands ---------------------------------------
    virtual void ANNSYM(int mode) = 0;        // LABEL
    virtual void CLRDLD() = 0;                // clears the two load-display switches
    virtual void DEFBTN() = 0;                // the program's button bars
    virtual void DISPCM(int& displayed) = 0;  // DISPLAY
    virtual void NITDSP() = 0;                // no extra superelement, identity transformation
    virtual void PCKINT(int on) = 0;          // the pick interface on (1) or off
    virtual void PCKSET(int& status) = 0;     // refreshes the pick list of sets
    // The progress bar of a long write: mode 1 starts it (and becomes 2), 2
    // steps the counter, 3 ends it; shown only when total is above minimum.
    virtual void PRGBAR(std::string_view text, int& counter, int total, int minimum, int& mode) = 0;
    virtual void PLOTCM(int& displayed) = 0;             // PLOT
    virtual void QBXSEG(int& graphics_changed) = 0;      // SET GRAPHICS
    virtual void QBXSPL() = 0;                           // SET PLOT
    virtual void ROTACM(int mode, int& redraw) = 0;      // ROTATE
    virtual void SETDSP(int mode) = 0;                   // what the display shows
    virtual void ZOOMCM(int mode, int& zoom_state) = 0;  // ZOOM
    virtual void RDWMOD() = 0;                           // redraws the current picture
    // The display of INCLUDE: the assembly's box (its diagonal and centre;
    // ierr a data-model status), the assembly displayed with the included
    // superelement as extra type, placed by its trial T-MATRIX, then drawn.
    virtual void SELBOX(std::int32_t type, float& size, std::span<float, 3> centre, int& ierr) = 0;
    virtual void SELDSP(std::int32_t type, std::int32_t index, std::int32_t extra_type) = 0;
    virtual void TRFDSP(std::span<const float, 12> matrix) = 0;
    virtual void DRWDSP(int draw_elements, int keep_labels, int new_picture) = 0;
    // The run stops (a system error): the plot file's finished plots are put
    // in place as at the end of a run; one whose PLOT was cut short is
    // discarded. Nothing without a plot file.
    virtual void end_plot_file_at_stop() {}
};

void set_graphics_side(GraphicsSide* graphics);  // nullptr: the default again
GraphicsSide& graphics();                        // the registered side or the default

}  // namespace application
