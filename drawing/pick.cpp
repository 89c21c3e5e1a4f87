// The application's part of the graphics window: its button bars, the pick
// interface with the categories NODE and SET and the list of set names, and
// the title page with the program's figure.

#include "drawing/drawing.h"

#include "application/application.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "picture/ylda.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kNodeKey = 10;
constexpr int kSetKey = 170;
constexpr int kNodeNumberItem = 9;
constexpr int kSetItem = 11;

// --- The button bars ------------------------------------------------------------

struct CommandButton {
    const char* label;
    const char* line;
};

constexpr CommandButton kLabelButtons[] = {
    // clang-format off
    {"NODE SYM", "LABEL NODE-SYMBOLS ALL-NODES;;"},
    {"SUPN SYM", "LABEL NODE-SYMBOLS SUPER-NODES-ONLY;;"},
    {"NODE TRI", "LABEL NODE-NUMBERS NODE-NUMB-TRIP ONE-NODE-NUMBER;;"},
    {"BOUNDARY", "LABEL BOUNDARY-CONDITION;;"},
    {"COUPLED", "LABEL COUPLED-NODES;;"},
    {"NONCOUPL", "LABEL NON-COUPLED-NODES;;"},
    // clang-format on
};

struct ToggleButton {
    const char* first_label;
    std::vector<std::string> first;
    const char* second_label;
    std::vector<std::string> second;
    int second_shown;  // 1: the second state is shown at start
};

const ToggleButton kDisplayModes[] = {
    // clang-format off
    {"Col Sup ", {"SET GRAP PRES COL-SUP ON;;;", "DISPLAY;"}, "Col Sup ", {"SET GRAP PRES COL-SUP OFF;;;"}, 0},
    {"Sel node", {"SET GRAP NODE-SELECTION ON;;", "DISPLAY;"}, "Sel node", {"SET GRAP NODE-SELECTION OFF;;"}, 1},
    {"Filled ", {"SET GRAP PRES FILLED ON;;;", "DISPLAY;"}, "Wire    ", {"SET GRAP PRES FILLED OFF;;;", "DISPLAY;"}, 0},
    {"Hidden ", {"SET GRAP HIDDEN ON;;;", "DISPLAY;"}, "Not hidd", {"SET GRAP HIDDEN OFF;;;", "DISPLAY;"}, 0},
    // clang-format on
};

constexpr CommandButton kDisplayButtons[] = {
    // clang-format off
    {"Current", "DISPLAY;"},
    {"Specify", "DISPLAY SPEC"},
    {"Locate ", "DISPLAY loc"},
    // clang-format on
};

void command_buttons(std::span<const CommandButton> buttons)
{
    for (const CommandButton& b : buttons) {
        const std::string line[] = {b.line};
        ylda::PWBCMD(b.label, line, 1);
    }
}

// --- The figure beside the title page ---------------------------------------------
//
// A square panel with dashed inner lines, and to its right and above it two
// narrow strips with dashed cross lines, joined to the panel at their ends;
// markers stand where the panel and the strips face each other.

constexpr std::array<float, 44> kFigureX{
    0.0F, 1.0F, 1.0F, 0.0F, 0.2F, 0.4F, 0.6F, 0.8F, 1.0F, 1.0F, 1.0F, 1.0F, 0.2F, 0.4F, 0.6F,
    0.8F, 0.0F, 0.0F, 0.0F, 0.0F, 1.1F, 1.3F, 1.3F, 1.1F, 1.1F, 1.1F, 1.1F, 1.1F, 1.3F, 1.3F,
    1.3F, 1.3F, 0.0F, 1.0F, 1.0F, 0.0F, 0.2F, 0.4F, 0.6F, 0.8F, 0.2F, 0.4F, 0.6F, 0.8F,
};
constexpr std::array<float, 44> kFigureY{
    0.0F, 0.0F, 1.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.2F, 0.4F, 0.6F, 0.8F, 1.0F, 1.0F, 1.0F,
    1.0F, 0.2F, 0.4F, 0.6F, 0.8F, 0.0F, 0.0F, 1.0F, 1.0F, 0.2F, 0.4F, 0.6F, 0.8F, 0.2F, 0.4F,
    0.6F, 0.8F, 1.1F, 1.1F, 1.3F, 1.3F, 1.1F, 1.1F, 1.1F, 1.1F, 1.3F, 1.3F, 1.3F, 1.3F,
};
// Point numbers from 1, with the line type of the stroke to each point:
// 0 a move, 1 solid, 4 dashed.
constexpr std::array<int, 54> kStrokePoints{
    1,  2,  3,  4,  1,                                   // the panel
    5,  13, 6,  14, 7,  15, 8,  16,                      // its dashed verticals
    17, 9,  18, 10, 19, 11, 20, 12,                      // and horizontals
    21, 22, 23, 24, 21, 25, 29, 26, 30, 27, 31, 28, 32,  // the right strip
    33, 34, 35, 36, 33, 37, 41, 38, 42, 39, 43, 40, 44,  // the upper strip
    24, 3,  34, 2,  21, 4,  33,                          // the joints at the strips' ends
};
constexpr std::array<int, 54> kStrokeTypes{
    0, 1, 1, 1, 1,                          //
    0, 4, 0, 4, 0, 4, 0, 4,                 //
    0, 4, 0, 4, 0, 4, 0, 4,                 //
    0, 1, 1, 1, 1, 0, 4, 0, 4, 0, 4, 0, 4,  //
    0, 1, 1, 1, 1, 0, 4, 0, 4, 0, 4, 0, 4,  //
    0, 1, 1, 0, 1, 0, 1,                    //
};
constexpr std::array<int, 23> kMarkers{
    2,  9,  10, 11, 12, 3,  13, 14, 15, 16, 4,       // the panel's right and top edges
    21, 25, 26, 27, 28, 24, 33, 37, 38, 39, 40, 34,  // the strips' facing edges
};

}  // namespace

void drawing::DEFBTN()
{
    ylda::PWBSEC("Label:", 3);
    command_buttons(kLabelButtons);
    ylda::PWBSEC("DispMod:", 2);
    for (const ToggleButton& t : kDisplayModes)
        ylda::PWBTGL(t.first_label, t.first, static_cast<int>(t.first.size()), t.second_label, t.second,
                     static_cast<int>(t.second.size()), t.second_shown);
    ylda::PWBSEC("Display:", 2);
    command_buttons(kDisplayButtons);
    ylda::PWBSEC(" ", 1);
}

void drawing::PCKINT(int on)
{
    vestul::SETPCK(on);
    if (on == 0)
        return;
    ylda::DEFPCK(kNodeKey, "NODE", ylda::ICLITM(kNodeNumberItem), 1);
    ylda::DEFPCK(kSetKey, "SET", ylda::ICLITM(kSetItem), 2);
    ylda::NEWLST("SET", 8, kSetKey);
    int ierr = 0;
    PCKSET(ierr);
    // Where the display gives no graphic input, interaction stayed off and
    // there is no window to show the title page in.
    int interaction = 0;
    vestul::GETPCK(interaction);
    if (interaction == 0)
        return;
    std::string name, description, version, information, remark, date;
    application::APPVRS(name, description, version, information, remark, date);
    const std::array<float, 4> unit{0.0F, 1.0F, 0.0F, 1.0F};
    kiro::WINDW(unit);
    kiro::VPORT(unit);
    float x1 = 0.0F;
    float x2 = 0.0F;
    float y1 = 0.0F;
    float y2 = 0.0F;
    ylda::DRWTIT(name, description, version, information, remark, date, 1, x1, x2, y1, y2);
    DRWFIG(x1, x2, y1, y2, 0);
    int flag = 1;
    ylda::PWIFLG(1, flag);
}

void drawing::PCKSET(int& IERR)
{
    std::int32_t type = 0;
    std::int32_t index = 0;
    IERR = 0;
    pg::WHCSEL(type, index, IERR);
    if (type <= 0 || IERR != 0)
        return;
    ylda::CLRLST("SET");
    pg::Ptr set;
    for (pg::GNXSET(set); !set.is_none(); pg::GNXSET(set)) {
        std::string name;
        int n = 0;
        pg::DMGNAM(set, name, n);
        if (n > 0)
            ylda::ADDLST("SET", name, std::min(n, 8));
    }
}

void drawing::DRWFIG(float x_minimum, float x_maximum, float y_minimum, float y_maximum, int colour_index)
{
    const float sx = (x_maximum - x_minimum) / 1.3F;
    const float sy = (y_maximum - y_minimum) / 1.3F;
    const auto at = [&](int point, int line_type) {
        const auto p = static_cast<std::size_t>(point - 1);
        kiro::LINE(x_minimum + sx * kFigureX[p], y_minimum + sy * kFigureY[p], line_type);
    };
    kiro::BGNPIC(1);
    kiro::COTIND(colour_index);
    kiro::LINWID(3.0F);
    for (std::size_t k = 0; k < kStrokePoints.size(); ++k)
        at(kStrokePoints[k], kStrokeTypes[k]);
    for (const int p : kMarkers) {
        at(p, 0);
        kiro::MARKER(7);
    }
    kiro::LINWID(1.0F);
    kiro::ENDPIC();
}

drawing::Figure drawing::figure() { return {kFigureX, kFigureY, kStrokePoints, kStrokeTypes, kMarkers}; }
