// Stroke symbols at single points: node symbols, direction symbols (boundary
// arrows, springs, dampers, the origin's axes) and the symbols of one- and
// two-noded elements, drawn through the picture module's symbol frame.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "foundation/messages/zantip.h"
#include "picture/ylda.h"

#include <cmath>
#include <numbers>

namespace drawing {
namespace {

// One stroke in symbol units: pen 0 moves, 1 draws from the previous
// position; the first position is the symbol's origin.
struct Stroke {
    // Positions are absolute in the symbol's frame, not steps from the previous stroke. For
    // direction symbols x runs along the given direction.
    float x;
    float y;
    int pen;
};

constexpr int M = 0;
constexpr int D = 1;
// Half the side of an equilateral triangle of height 1. With its corners at y 2/3 and -1/3 the
// triangle's centre lies on the point.
constexpr float kR = 0.57735026919F;  // 1 / sqrt(3)
constexpr float kThird = 1.0F / 3.0F;
constexpr float kSixth = 1.0F / 6.0F;
constexpr float kFifteenth = 1.0F / 15.0F;

// Node symbols 1 to 3 are a triangle, a square and a diamond around the point. Each starts with a
// move, so no line leaves the centre, and ends at its first corner to close the outline.
constexpr Stroke kNode1[] = {{0, 2.0F / 3.0F, M}, {kR, -kThird, D}, {-kR, -kThird, D}, {0, 2.0F / 3.0F, D}};
constexpr Stroke kNode2[] = {{0.5F, 0.5F, M}, {0.5F, -0.5F, D}, {-0.5F, -0.5F, D}, {-0.5F, 0.5F, D}, {0.5F, 0.5F, D}};
constexpr Stroke kNode3[] = {{0, 0.5F, M}, {0.5F, 0, D}, {0, -0.5F, D}, {-0.5F, 0, D}, {0, 0.5F, D}};
// The diamond of kNode3, but its first stroke draws, which adds a line from the centre to the top
// corner. kNode6 differs from kNode1 in the same way.
constexpr Stroke kNode4[] = {{0, 0.5F, D}, {0.5F, 0, D}, {0, -0.5F, D}, {-0.5F, 0, D}, {0, 0.5F, D}};
// An eight-sided outline that starts and ends in the middle of its top side, with a line from the
// centre to that point.
constexpr Stroke kNode5[] = {{0, 0.5F, D},       {kSixth, 0.5F, D},   {0.5F, kSixth, D},   {0.5F, -kSixth, D},
                             {kSixth, -0.5F, D}, {-kSixth, -0.5F, D}, {-0.5F, -kSixth, D}, {-0.5F, kSixth, D},
                             {-kSixth, 0.5F, D}, {0, 0.5F, D}};
constexpr Stroke kNode6[] = {{0, 2.0F / 3.0F, D}, {kR, -kThird, D}, {-kR, -kThird, D}, {0, 2.0F / 3.0F, D}};
constexpr Stroke kNode7[] = {{0, -0.5F, M}, {0, 0.5F, D}, {-0.5F, 0, M}, {0.5F, 0, D}};

constexpr Stroke kDir101[] = {{0.4F, 0, D}, {0.4F, 0.15F, M}, {0.4F, -0.15F, D}};
constexpr Stroke kDir102[] = {{1, 0, D},       {1, 0.1F, M},    {1, -0.1F, D}, {0.8F, -0.1F, M}, {1, 0, D},
                              {0.8F, 0.1F, D}, {0.6F, 0.1F, M}, {0.8F, 0, D},  {0.6F, -0.1F, D}};
constexpr Stroke kDir103[] = {{0, 0, D}, {0, 0.1F, M}, {0, -0.1F, D}, {0.2F, 0, D}, {0, 0.1F, D}};
constexpr Stroke kDir104[] = {{0, 0, D}, {0, -0.1F, M}, {0.2F, 0, D}, {0, 0.1F, D}};
constexpr Stroke kDir105[] = {{0, 0, D},       {0, 0.1F, M},     {0, -0.1F, D}, {0.2F, 0, D},   {0, 0.1F, D},
                              {0.2F, 0.1F, M}, {0.2F, -0.1F, D}, {0.4F, 0, D},  {0.2F, 0.1F, D}};
constexpr Stroke kDir106[] = {{0, 0, D},       {0, -0.1F, M}, {0.2F, 0, D},    {0, 0.1F, D},
                              {0.2F, 0.1F, M}, {0.4F, 0, D},  {0.2F, -0.1F, D}};
// Two open arrowheads in a row; kDir105 has the same two closed by a bar at the back.
constexpr Stroke kDir107[] = {{0.4F, 0, D},     {0.45F, -0.1F, D},   {0.55F, 0.1F, D},   {0.65F, -0.1F, D},
                              {0.75F, 0.1F, D}, {0.8F, 0, D},        {0.9F, 0, D},       {0.9F, 0.1F, M},
                              {0.9F, -0.1F, D}, {0.95F, -0.075F, M}, {0.95F, 0.075F, D}, {1, 0.05F, M},
                              {1, -0.05F, D}};
// A line into a box that is open towards the origin, a line out of its closed side and three bars
// of falling length at 0.9, 0.95 and 1. kDir107 ends in the same bars after a zigzag.
constexpr Stroke kDir108[] = {{0.5F, 0, D},     {0.3F, -0.1F, M},    {0.7F, -0.1F, D},   {0.7F, 0.1F, D},
                              {0.3F, 0.1F, D},  {0.7F, 0, M},        {0.9F, 0, D},       {0.9F, 0.1F, M},
                              {0.9F, -0.1F, D}, {0.95F, -0.075F, M}, {0.95F, 0.075F, D}, {1, 0.05F, M},
                              {1, -0.05F, D}};
constexpr Stroke kDir109[] = {{1, 0, D}};
constexpr Stroke kDir110[] = {{0.3F, 0, D},       {0.3F, 0.1F, M},  {0.3F, -0.1F, D}, {0.35F, -0.075F, M},
                              {0.35F, 0.075F, D}, {0.4F, 0.05F, M}, {0.4F, -0.05F, D}};
constexpr Stroke kDir111[] = {{1, 0, D}};
// A small triangle behind the origin, at negative x, with its tip on the point.
constexpr Stroke kDir112[] = {{-0.1F, 0.1F, D}, {-0.1F, -0.1F, D}, {0, 0, D}};

// Element symbols run from x 0 at the first point to x 1 at the second. The last stroke has to end
// at (1, 0) for the symbol to reach the second point.
constexpr Stroke kElement201[] = {{kThird, 0, D},
                                  // clang-format off
                                  {11.0F / 30.0F, -kFifteenth, D},
                                  {13.0F / 30.0F, kFifteenth, D},
                                  {0.5F, -kFifteenth, D},
                                  {17.0F / 30.0F, kFifteenth, D},
                                  {19.0F / 30.0F, -kFifteenth, D},
                                  {2.0F / 3.0F, 0, D},
                                  // clang-format on
                                  {1, 0, D}};
constexpr Stroke kElement202[] = {{0.5F, 0, D},
                                  // clang-format off
                                  {kThird, -kFifteenth, M},
                                  {2.0F / 3.0F, -kFifteenth, D},
                                  {2.0F / 3.0F, kFifteenth, D},
                                  {kThird, kFifteenth, D},
                                  {2.0F / 3.0F, 0, M},
                                  // clang-format on
                                  {1, 0, D}};

// The place in each of these three tables follows from the code: code less 1, 101 or 201. A symbol
// added or removed must go with the range test of the function that reads the table.
constexpr std::span<const Stroke> kNodeSymbols[] = {kNode1, kNode2, kNode3, kNode4, kNode5, kNode6, kNode7};
constexpr std::span<const Stroke> kDirectionSymbols[] = {kDir101, kDir102, kDir103, kDir104, kDir105, kDir106,
                                                         kDir107, kDir108, kDir109, kDir110, kDir111, kDir112};
constexpr std::span<const Stroke> kElementSymbols[] = {kElement201, kElement202};

// Adds dx to every position of the table. The pen's starting place at the origin is not shifted,
// so a first stroke that draws bridges the gap.
void strokes(std::span<const Stroke> table, float dx = 0.0F)
{
    for (const Stroke& s : table)
        ylda::SYMDRW(s.x + dx, s.y, s.pen);
}

}  // namespace

// Draws node symbol 1 to 7 centred on the point. SYMNIT starts a fresh symbol frame, and the point
// and size must be set before the strokes that use them.
void NDSYMB(int code, float size, std::span<const float, 3> point)
{
    if (code < 1 || code > 7)
        zantip::SYSERR("NDSYMB");
    ylda::SYMNIT();
    ylda::SYMSTR(point);
    ylda::SYMSIZ(size);
    strokes(kNodeSymbols[code - 1]);
}

void DISYMB(int code, float size, float offset, std::span<const float, 3> point, std::span<const float, 3> direction)
{
    if (code < 101 || code > 112)
        zantip::SYSERR("DISYMB");
    ylda::SYMNIT();
    ylda::SYMSTR(point);
    ylda::SYMSIZ(size);
    ylda::SYMDIR(direction);
    // Only the arrowheads 103 to 106 are moved out by the offset; the other codes ignore it and
    // start at the point.
    strokes(kDirectionSymbols[code - 101], code >= 103 && code <= 106 ? offset : 0.0F);
}

// Codes 201 and 202 are stretched between the two points and ignore `size`. Code 203 uses it for
// the circle at the second point.
void ELSYMB(int code, std::span<const float, 3> first, std::span<const float, 3> second, float size)
{
    if (code == 201 || code == 202) {
        ylda::SYMNIT();
        ylda::SYMSTR(first);
        ylda::SYMEND(second);
        strokes(kElementSymbols[code - 201]);
        return;
    }
    if (code != 203)
        zantip::SYSERR("ELSYMB");
    // A line to the second point, then a circle of radius 0.5 symbol units
    // around it in 36 steps of 10 degrees.
    ylda::DRAWLN(first, 0);
    ylda::DRAWLN(second, 1);
    ylda::SYMNIT();
    ylda::SYMSTR(second);
    ylda::SYMSIZ(size);
    // Moves to the circle's rightmost point with the pen up. Step 9 reaches (0, 0.5), and step 36,
    // at 360 degrees, comes back to the start and closes the circle.
    ylda::SYMDRW(0.5F, 0.0F, 0);
    for (int k = 1; k <= 36; ++k) {
        const double angle = 10.0 * k * std::numbers::pi / 180.0;
        ylda::SYMDRW(static_cast<float>(0.5 * std::cos(angle)), static_cast<float>(0.5 * std::sin(angle)), 1);
    }
}

// Stores an option in the module's state, where it stays until it is set again or the state is
// reset. The value is not checked; only the option number is.
void DWESIN(int option, int value)
{
    if (option < 1 || option > 15)
        zantip::SYSERR("DWESIN");
    detail::state().options[static_cast<std::size_t>(option - 1)] = value;
}

// Reading is more lenient than setting: a number outside 1 to 15 gives 0, the same answer as an
// option that was not set.
int drawing_option(int option)
{
    if (option < 1 || option > 15)
        return 0;
    return detail::state().options[static_cast<std::size_t>(option - 1)];
}

}  // namespace drawing
