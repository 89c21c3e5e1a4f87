#pragma once
// The raster core shared by the drivers that draw pixels with Qt (the
// graphics window, and the printer): the colour table, the painter that draws
// polylines, polygons, cell rows and texts onto a QImage or any other Qt paint
// device, the drawing state that turns picture code into those calls, and
// the driver entry around them that both drivers decode alike.
//
// Coordinates. The core works in device pixels with the origin at the bottom
// left and y upward. A Canvas says how such a point reaches the paint device
// (for a window: x stays, y becomes largest y - y; for a printer page also a
// margin and perhaps a quarter turn).
//
// What the painter draws, and how:
//   polyline   line type 0 draws nothing, 2 a one-pixel dot at the last point,
//              3 dots, 4 dashes, 5 dash-dot, every other type solid; width the
//              line width, at least 1 pixel; no antialiasing
//   polygon    filled even-odd in its colour; the one-pixel outline is in the
//              colour for a solid fill (kind 1) and in colour 0, the
//              background, for a patterned one; any number of points
//   cell row   one pixel per cell, each cell's colour index through the table
//   text       ISO 8859-1 bytes in a Liberation face (Mono for the Courier
//              faces, Sans for Arial, Serif for Times); the font's cell
//              (ascent + descent) is twice the given height; the point is the
//              start of the base line, shifted left by width * alignment / 1000
//              and turned about by the escapement (tenths of a degree)
//   arc        computed by the drawing state but drawn as nothing
// A colour override (highlighting) replaces the colour of every polyline,
// polygon and text while it is set.
//
// Colour indexes: 0 the background, 1 the foreground, 2..256 set by the
// program; -1 black, -2 white and -3 light grey are fixed.

#include "graphics/kernel/kiro.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QTransform>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPaintDevice;
class QPainter;

namespace kiroras {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The default colours 2..19 of a screen with more than two colours.
// clang-format off
inline constexpr std::array<Rgb, 18> kDefaultColours = {{
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
    {219, 147, 112}, {35, 107, 142}, {255, 127, 0}, {219, 112, 219}, {204, 127, 50}, {204, 50, 50},
    {142, 35, 107}, {165, 42, 42}, {0, 0, 0}, {192, 192, 192}, {128, 128, 128}, {255, 255, 255},
}};
// clang-format on

// --- The colour table -------------------------------------------------------------
class ColourTable {
public:
    static constexpr int kEntries = 257;  // 0..256
    // Colours 0 and 1; every other entry starts as the foreground.
    void open(bool white_background);
    void set(int first, std::span<const Rgb> colours);  // entries outside 0..256 are skipped
    QColor colour(int index) const;                     // -1..-3 fixed; outside the table the foreground
    bool white_background() const { return white_background_; }

private:
    std::array<QRgb, kEntries> table_{};
    bool white_background_ = false;
};

// --- Where the pixels go -------------------------------------------------------------
struct Canvas {
    QPaintDevice* device = nullptr;  // none: nothing is drawn (the calls are still logged)
    // When set, every drawing goes through the painter this returns, and the
    // device is not used: a printer draws a whole page with one painter, which
    // it opens at the first drawing. None returned: nothing is drawn. It is
    // called only when something is about to be drawn.
    std::function<QPainter*()> painter;
    QTransform to_device;      // driver pixels (y up) to device pixels
    int width_scale = 1;       // line widths are multiplied by this
    int extra_escapement = 0;  // tenths of a degree added to every text's
};
// The canvas of an image whose largest y is largest_y: y becomes largest_y - y.
Canvas image_canvas(QPaintDevice* device, int largest_y);

struct LineStyle {
    int colour = 1;
    int type = 1;
    int width = 0;  // 0 thin
};

struct TextPlacement {
    int x = 0;  // the start of the base line, driver pixels
    int y = 0;
    int colour = 1;
    int face = 0;        // 0..15
    int height = 0;      // half the font's cell, pixels
    bool slant = false;  // italic
    int alignment = 0;   // thousandths of the text's width
};

inline constexpr int kFaces = 16;

// --- The painter (the back-end's drawing operations) ---------------------------------
class Painter {
public:
    ColourTable colours;
    int override_colour = -1;                 // -1 off
    std::vector<std::string>* log = nullptr;  // when set, every call is noted here

    void set_canvas(const Canvas& canvas) { canvas_ = canvas; }
    const Canvas& canvas() const { return canvas_; }

    void DrawPolyline(std::span<const QPoint> points, const LineStyle& style);
    void FillPolygon(std::span<const QPoint> points, int colour, int fill_kind);
    void DrawCellRow(int x, int y, std::span<const int> cells);
    // Draws (draw true) or only measures the text; returns its width in pixels.
    int DrawGraphText(std::string_view text, const TextPlacement& placement, int escapement, bool draw);
    void DrawGraphArc(int left, int top, int side, int start, int sweep, const LineStyle& style);
    void Fill(int colour);  // the whole device, as clearing does
    void CreateDefaultFont();
    void DeleteFont();

    // The font of a face and cell height in pixels, as the text is drawn with.
    static QFont face_font(int face, int cell_height);

private:
    QColor drawing_colour(int index) const;
    void note(std::string line);
    const QFont& font(int face, int cell_height, bool slant);

    Canvas canvas_;
    struct CachedFont {
        int face = -1;
        int cell_height = 0;
        bool slant = false;
        QFont font;
    };
    std::optional<CachedFont> font_;  // the one-entry font cache
};

// --- The drawing state ----------------------------------------------------------------
// What the drawing needs to know of the device it draws on.
class Target {
public:
    virtual ~Target() = default;
    virtual double unit() const = 0;                  // pixels per side of the unit square
    virtual double millimetres_per_unit() const = 0;  // length of one unit on the device
    virtual int background() const = 0;               // the colour index erase mode draws in
    virtual int highest_colour() const = 0;
    virtual int highest_pattern() const = 0;
    virtual bool colour_screen() const = 0;  // more than two colours
    virtual void drawn() {}                  // something was drawn
};

struct RealPoint {
    double x = 0.0;
    double y = 0.0;
};

enum class Pen { drawing = 0, after_text = 1, lifted = 2 };
enum class Mode { normal = 0, erase = 1, highlight = 2 };

class Core {
public:
    static constexpr int kBufferPoints = 200;
    static constexpr int kCellPiece = 200;

    Core(Target& target, Painter& painter) : target_(target), painter_(painter) {}

    void reset();  // the defaults of an open device

    // Decodes the instructions the raster drivers share; false for the
    // others (device windows, clears, begin and end, opcode 13), which the
    // driver decodes itself.
    bool decode(const kiro::DriverBlock& block);

    void draw_buffer();  // when it holds 2 or more points; empties it and lifts the pen
    void flush();        // ends a polygon being collected, else draws the buffer
    void recompute_scale();
    void begin();  // line type 1, width 0, colour for the mode
    void save();
    void restore();
    void set_mode(int mode);                 // 13.3: erase on or off
    void set_highlight(int on, int colour);  // 13.4
    // The width of a text (one character per code) with the given base-line
    // and up vectors in pixels; 0 when the text would not be drawn.
    int measure(std::span<const unsigned char> text, RealPoint baseline, RealPoint up);

    // The state, read by the drivers.
    std::array<double, 4> window{1.0, 0.5, 1.0, 0.5};  // width, centre x, height, centre y
    std::array<double, 4> viewport{1.0, 0.5, 1.0, 0.5};
    bool scale_valid = false;
    double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0;
    RealPoint current, second, third;
    Pen pen = Pen::drawing;
    int colour = 1;
    int line_type = 1;
    int line_width = 0;
    int marker_full = -1;  // marker size in pixels; -1 until a size came
    double alignment = 0.0;
    double width_factor = 0.7;
    double height_factor = 0.5;
    int face = 0;
    int national = 0;
    int fill = 0;  // 0 none, 1 solid, else a pattern number
    int bank = 0;
    bool collecting = false;
    Mode mode = Mode::normal;
    int highlight_colour = 1;
    RealPoint text_end;  // where a left-aligned text ended

    std::vector<QPoint> buffer;         // the polyline buffer, or the polygon being collected
    LineStyle buffered{-99, -99, -99};  // the attributes of the buffered points

private:
    struct Saved {
        RealPoint current;
        double height_factor = 0.5;
        int line_type = 1;
        int line_width = 0;
        int colour = 1;
        int marker_full = -1;
        int face = 0;
        int national = 0;
    };

    RealPoint transform(float x, float y) const;
    void move(RealPoint p);
    void draw_to(RealPoint p);
    void polygon(int value);
    void marker(int type);
    void text(const kiro::DriverBlock& block);
    int place_text(std::span<const unsigned char> text, RealPoint baseline, RealPoint up, bool draw);
    void arc(int value);
    void colours(const kiro::DriverBlock& block);
    void cell_row(const kiro::DriverBlock& block);
    LineStyle style() const { return {colour, line_type, line_width}; }

    Target& target_;
    Painter& painter_;
    Saved saved_;
};

// Pixels from a real pixel position: the offsets already hold the +0.5, so
// this takes the floor.
int pixel(double v);

// --- The driver entry the raster drivers share ------------------------------------------
// What the graphics window and the printer decode alike around the core.
// Instructions: device windows (opcode 2) go to the driver; a clear (8.4)
// clears, or with a count of 255 or more is the final clear before the close;
// begin and end (10) keep the update mode, value 0 draws the buffer and any
// other begins drawing once the driver is ready; mode instructions: 13.0
// clears, 13.1 begins again keeping the update mode and lifts the pen, 13.2
// saves (count 1) or restores the drawing state, the others go to the driver;
// every other instruction goes to the core.
// Control operations: '@' opens, 'C' hands over the status and clears it;
// while open 'A' describes the device, 'G' flushes, 'J' measures a text and
// the others go to the driver.
class Driver : public Target {
public:
    bool open = false;
    int status = 0;
    int update_mode = 0;
    int application_window = 0;  // handles of device options 14 and 15
    int application_instance = 0;
    std::array<float, 6> reals{};  // the description reals
    Painter painter;
    Core core{*this, painter};
    std::vector<std::string>* log = nullptr;  // every back-end call is noted here while set

    void instruction(kiro::DriverBlock& block);  // while open
    void control(kiro::DriverBlock& block);
    void begin(std::uint32_t value);  // opcode 10
    void set_log(std::vector<std::string>* calls);

    // The first part of an open: the open's answers (engine kind and the
    // capability words, the second being 35 for both), the integer device
    // options into options, and the state of a device not yet open.
    void start_open(kiro::DriverBlock& block, std::uint32_t capability, std::span<int> options);
    // The last part: open, with the default font and, on a colour device,
    // the default colours from 2 up to last_default_colour.
    void finish_open(int last_default_colour);
    // The description reals of a picture area of largest_x x largest_y
    // pixels with this unit, and the smallest step (relative to the unit).
    void describe(int largest_x, int largest_y, double unit, double step);
    // The first min(parameter 1, integers) description integers and the first
    // min(parameter 3, 6) description reals into the block.
    void answer_description(kiro::DriverBlock& block, std::span<const int> integers) const;

private:
    // What each driver decodes itself.
    virtual void open_device(kiro::DriverBlock& block) = 0;           // '@'
    virtual void describe_device(kiro::DriverBlock& block) = 0;       // 'A'
    virtual void other_control(kiro::DriverBlock& /*block*/) {}       // the letters not named above
    virtual void window_instruction(kiro::DriverBlock& /*block*/) {}  // opcode 2
    virtual void clear() = 0;                                         // 8.4 and 13.0
    virtual void final_clear() = 0;                                   // 8.4 with a count of 255 or more
    // Before a begin draws: false when there is nothing to draw on. By
    // default the scale is recomputed when it is not valid.
    virtual bool ready_to_draw();
    virtual void restored() {}                                // after 13.2 restored the drawing state
    virtual void other_mode(kiro::DriverBlock& /*block*/) {}  // 13.3 and up
    virtual void before_measure() {}                          // before 'J' measures a text
    void text_extent(kiro::DriverBlock& block);
    void mode_instruction(kiro::DriverBlock& block);
};

}  // namespace kiroras
