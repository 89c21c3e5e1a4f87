// The marker strokes and the national replacement characters.

#include "graphics/drivers/common/kirodrv.h"

#include <string_view>

namespace {

using kirodrv::MarkerStroke;

// Holds the marker outlines and the national replacement codes as constant tables, with one lookup
// for each. M and D build the strokes at compile time, and kShapes picks a shape by its number. A
// national character is found in two steps: its place among the replaceable characters gives the
// column, the set number gives the row.
constexpr MarkerStroke M(int x, int y) { return {x, y, false}; }
constexpr MarkerStroke D(int x, int y) { return {x, y, true}; }

constexpr MarkerStroke kSmallSquare[] = {M(1, 1), D(1, 3), D(3, 3), D(3, 1), D(1, 1)};
constexpr MarkerStroke kTriangle[] = {M(0, 0), D(4, 0), D(2, 4), D(0, 0)};
constexpr MarkerStroke kInverted[] = {M(2, 0), D(4, 4), D(0, 4), D(2, 0)};
constexpr MarkerStroke kPlus[] = {M(2, 0), D(2, 4), M(0, 2), D(4, 2)};
constexpr MarkerStroke kCross[] = {M(0, 0), D(4, 4), M(0, 4), D(4, 0)};
constexpr MarkerStroke kSquare[] = {M(0, 0), D(4, 0), D(4, 4), D(0, 4), D(0, 0)};
constexpr MarkerStroke kDiamond[] = {M(2, 0), D(4, 2), D(2, 4), D(0, 2), D(2, 0)};
constexpr MarkerStroke kOctagon[] = {M(1, 0), D(3, 0), D(4, 1), D(4, 3), D(3, 4), D(1, 4), D(0, 3), D(0, 1), D(1, 0)};

// Indexed by shape number, so the order is part of the interface: 3 must stay the plus and 4 the
// cross.
constexpr std::span<const MarkerStroke> kShapes[kirodrv::kMarkerShapes] = {
    kSmallSquare, kTriangle, kInverted, kPlus, kCross, kSquare, kDiamond, kOctagon};

// The replaceable characters, and per set 2..11 what each becomes.
constexpr std::string_view kReplaceable = "#$@[\\]^`{|}~";
// The columns follow kReplaceable character by character, so both must change together.
constexpr unsigned char kNational[10][12] = {
    {35, 36, 64, 198, 216, 197, 94, 96, 230, 248, 229, 175},      // 2
    {35, 164, 64, 196, 214, 197, 94, 96, 228, 246, 229, 175},     // 3
    {35, 36, 167, 196, 214, 220, 94, 96, 228, 246, 252, 223},     // 4
    {163, 36, 224, 176, 231, 167, 94, 96, 233, 249, 232, 168},    // 5
    {163, 36, 64, 91, 92, 93, 94, 96, 123, 124, 125, 175},        // 6
    {163, 36, 167, 176, 231, 233, 94, 249, 224, 242, 232, 236},   // 7
    {163, 36, 167, 161, 209, 191, 94, 96, 176, 241, 231, 126},    // 8
    {35, 36, 167, 195, 199, 213, 94, 96, 227, 231, 245, 176},     // 9
    {167, 36, 64, 198, 216, 197, 94, 96, 230, 248, 229, 126},     // 10
    {35, 164, 201, 196, 214, 197, 220, 233, 228, 246, 229, 252},  // 11
};

}  // namespace

std::span<const MarkerStroke> kirodrv::marker_strokes(int shape)
{
    // Both ends are tested because the number is used directly as an index.
    if (shape < 0 || shape >= kMarkerShapes)
        return {};
    return kShapes[shape];
}

unsigned char kirodrv::national_char(int set, unsigned char c)
{
    if (set < 2 || set >= kNationalSets)
        return c;
    const std::size_t column = kReplaceable.find(static_cast<char>(c));
    if (column == std::string_view::npos)
        return c;
    // Rows begin at set 2. For set 4 and '[', the column is 3 and kNational[2][3] gives 196.
    return kNational[set - 2][column];
}
