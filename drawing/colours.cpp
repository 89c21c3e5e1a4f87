// The colour of one occurrence by the legend of the display mode, and the
// load factor written at its centre.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "foundation/btindex/btindex.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "graphics/kernel/kiro.h"
#include "picture/ylda.h"

#include <array>
#include <string>

namespace drawing {
namespace {

using detail::LoadDisplay;

constexpr int kLoadNumberSize = 221;  // real setting: load numbers, millimetres
constexpr int kLabelItem = 9;         // picture item of node numbers and load labels

// Looks up the pair (ISUTP, ISUIN). No tree and no entry both give false, so callers treat them
// alike. When found, data[0] is the value COLOCC compares with the legend range, and data[1] is
// the word LABFAC turns into the load factor.
bool occurrence_data(std::int32_t ISUTP, std::int32_t ISUIN, std::array<std::int32_t, 2>& data)
{
    const int tree = detail::state().load.occurrences;
    if (tree == 0)
        return false;
    const std::array<std::int32_t, 2> key{ISUTP, ISUIN};
    int sequence = 0, found = 0;
    btindex::IBTGET(tree, key, sequence, data, found);
    return found != 0;
}

float factor_of(std::int32_t word)
{
    float value = 0.0F;
    qalmik::CPYITR(word, value);
    return value;
}

}  // namespace

// Reduces the occurrence to a legend code by display mode, then has GCLLEG turn the code into the
// two colours.
void COLOCC(std::int32_t ISUTP, std::int32_t ISUIN, int& colour, int& fill_colour)
{
    LoadDisplay& load = detail::state().load;
    LoadView& v = load.view;
    int code = 0;
    if ((v.mode == kModeCurrent && v.colour_superelements != 0) || v.mode == kModeLocate) {
        std::array<std::int32_t, 1> data{};
        int sequence = 0, found = 0;
        // Without a type set, found stays 0 and the code below becomes other_code.
        if (load.type_set != 0) {
            const std::array<std::int32_t, 1> key{ISUTP};
            btindex::IBTGET(load.type_set, key, sequence, data, found);
        }
        // With a range of 3 to 7, a stored 5 gives code 5, while a 9 or a missing type gives
        // other_code.
        code = found == 0 || data[0] > v.last_value || data[0] < v.first_value ? v.other_code : data[0];
        v.type_legend = 1;
    } else if (v.mode == kModeLoaded) {
        std::array<std::int32_t, 2> data{};
        // An occurrence without data gets code 0, which keeps it apart from one whose value is
        // outside the range and gets other_code.
        if (!occurrence_data(ISUTP, ISUIN, data))
            code = 0;
        else
            code = data[0] >= v.first_value && data[0] <= v.last_value ? data[0] : v.other_code;
        v.type_legend = 0;
    } else if (v.mode == kModeFirstLoad || v.mode == kModeNextLoad) {
        std::array<std::int32_t, 2> data{};
        code = occurrence_data(ISUTP, ISUIN, data) ? 1 : 0;
        v.type_legend = 0;
    } else {
        // In any other mode both colours and type_legend keep their values.
        return;
    }
    ylda::GCLLEG(code, ylda::IGFIL(), colour, fill_colour);
}

void LABFAC(std::int32_t ISUTP, std::int32_t ISUIN, std::span<const float, 3> minimum, std::span<const float, 3> maximum)
{
    std::array<std::int32_t, 2> data{};
    // An occurrence without data gets no label, and no segment is opened for it.
    if (!occurrence_data(ISUTP, ISUIN, data))
        return;
    // Midpoint of the box on each axis: 2 and 6 give 4.
    const std::array<float, 3> centre{(minimum[0] + maximum[0]) / 2.0F, (minimum[1] + maximum[1]) / 2.0F,
                                      (minimum[2] + maximum[2]) / 2.0F};
    // The buffer's 15 characters must match the width passed to REATXT.
    std::string text(15, ' ');
    int length = 0;
    wimpel::REATXT(factor_of(data[1]), "Left", "Pretty", 0, text, 15, length);
    float size = 0.0F;
    zantip::GETR(kLoadNumberSize, size);
    ylda::SETCSZ(size);
    kiro::BGNPIC(1);  // the colour and the move reach the kernel only inside a segment
    ylda::SETCOL(ylda::ICLITM(kLabelItem));
    ylda::DRAWLN(centre, 0);
    // The first two arguments follow the character size: a size of 4 gives 1 for each.
    ylda::LABTXT(0.25F * size, 0.25F * size, size, text, length);
    kiro::ENDPIC();
}

}  // namespace drawing
