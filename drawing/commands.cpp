// The display commands DISPLAY (DISPCM with its load dialogue DSPLOD),
// LABEL (ANNSYM), ROTATE (ROTACM) and ZOOM (ZOOMCM).
//
// Each asks through the application's numbered prompts; after every read
// the abort test ends the command at once. A refused answer is reported,
// taken back from the command log line (NEWTRY with the number of answers
// it drops) and asked again, so that the log holds only what was accepted.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "application/application.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "graphics/kernel/kiro.h"
#include "picture/ylda.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

using drawing::detail::geti;
using drawing::detail::getr;

using drawing::detail::Display;
using drawing::detail::state;
namespace setting = application::setting;

constexpr int kNodeColourItem = 8;
constexpr int kNodePickNames = 13;
constexpr int kTriplets = 3;
constexpr int kOccurrenceLevel = 312;  // GASUDT item

void message(int number)
{
    application::QBXMSG(number);
    zantip::MSGUSE(-1);
}

void message(int number, std::int32_t value)
{
    application::QBXMSG(number);
    zantip::MSGINT(value);
    zantip::MSGUSE(-1);
}

void message(int number, std::int32_t first, std::int32_t second)
{
    application::QBXMSG(number);
    zantip::MSGINT(first);
    zantip::MSGINT(second);
    zantip::MSGUSE(-1);
}

void illegal_load_case(std::int32_t load_case)
{
    zantip::MSGPUT("Illegal assembly load case");
    zantip::MSGAPI(1, load_case);
    zantip::MSGUSE(-1);
}

// An alternative of the prompt; with integers allowed, 0 means one was given
// (read it with ANSINT).
int ask(int prompt_number, bool integers = false)
{
    if (integers)
        vestul::ALWINT();
    return application::ask_alternative(prompt_number);
}

int ask_integer(int prompt_number)
{
    std::string prompt;
    application::QBXNXT(prompt_number, prompt);
    vestul::NODEFT();
    int value = 0;
    vestul::NXTINT(value, 0, prompt);
    return value;
}

enum class Answer { Taken, Again, Ended };

// A superelement type that exists, through prompt 5101; Ended after an
// abort or a data-model error.
Answer existing_type(std::int32_t& type)
{
    const int value = ask_integer(-5101);
    if (vestul::TRMNAT())
        return Answer::Ended;
    const int largest = geti(setting::kLargestInteger);
    if (value < 1 || value > largest) {
        message(-201, largest);
        vestul::NEWTRY(1);
        return Answer::Again;
    }
    int exists = 0;
    int ierr = 0;
    pg::EXSSEL(value, 0, exists, ierr);
    if (ierr != 0)
        return Answer::Ended;
    if (exists == 0) {
        message(-204, value);
        vestul::NEWTRY(1);
        return Answer::Again;
    }
    type = value;
    return Answer::Taken;
}

// Whether occurrence (type, index) stands in the superelement tree; its
// level when it does. false also after a data-model error.
bool occurrence(std::int32_t type, std::int32_t index, std::int32_t& level)
{
    if (type < 1 || index < 1)
        return false;
    pg::Ptr found;
    int ierr = 0;
    pg::GIPASU(type, index, found, ierr);
    if (ierr != 0 || found.is_none())
        return false;
    pg::GASUDT(found, kOccurrenceLevel, level, ierr);
    return ierr == 0;
}

// A type whose first occurrence is a first-level one; messages 214 and 215
// otherwise, with the answer taken back.
bool first_level_type(std::int32_t type)
{
    std::int32_t level = 0;
    if (!occurrence(type, 1, level)) {
        message(-214, type);
    } else if (level != 1) {
        message(-215, type);
    } else {
        return true;
    }
    vestul::NEWTRY(1);
    return false;
}

// NODE-NUMBERS of LABEL: prompt 503 and what it leads to; false after an
// abort.
bool node_numbers(Display& d)
{
    const int choice = ask(-503);
    if (vestul::TRMNAT())
        return false;
    if (choice == 3) {  // INTERNAL-NODE-NUMBER
        d.node_numbers = 1;
        return true;
    }
    if (choice == 2) {  // EXTERNAL-NODE-NUMBER
        for (;;) {
            const std::int32_t type = ask_integer(-5102);
            if (vestul::TRMNAT())
                return false;
            if (!first_level_type(type))
                continue;
            const std::int32_t index = ask_integer(-5103);
            if (vestul::TRMNAT())
                return false;
            std::int32_t level = 0;
            if (!occurrence(type, index, level)) {
                message(-216, type, index);
                vestul::NEWTRY(2);
                continue;
            }
            d.node_numbers = 6;
            d.filter_type = type;
            d.filter_index = index;
            return true;
        }
    }
    // NODE-NUMBER-TRIPLET
    for (;;) {
        const int triplets = ask(-504, true);
        if (vestul::TRMNAT())
            return false;
        if (triplets != 0) {
            d.node_numbers = triplets == 1 ? 5 : 7;
            d.filter_type = 0;
            d.filter_index = 0;
            return true;
        }
        const std::int32_t type = vestul::ANSINT();
        if (!first_level_type(type))
            continue;
        for (;;) {
            const int index_choice = ask(-505, true);
            if (vestul::TRMNAT())
                return false;
            if (index_choice != 0) {  // ALL
                d.node_numbers = 5;
                d.filter_type = type;
                d.filter_index = 0;
                return true;
            }
            const std::int32_t index = vestul::ANSINT();
            std::int32_t level = 0;
            if (occurrence(type, index, level)) {
                d.node_numbers = 7;
                d.filter_type = type;
                d.filter_index = index;
                return true;
            }
            message(-216, type, index);
            vestul::NEWTRY(1);
        }
    }
}

// The nodes of the current superelement with every label option set so far.
void draw_labels(Display& d)
{
    d.labels = 1;
    const bool device_characters = geti(setting::kCharacterType) == 1;
    if (device_characters)
        kiro::SOFCHA(0);
    drawing::DWESIN(kNodePickNames, kTriplets);
    drawing::DWNNSY(drawing::kIdentity, 0, 0, d.node_symbols, d.node_symbol_size, d.boundary, d.boundary_size,
                    d.node_numbers, d.node_number_size, d.filter_type, d.filter_index, d.coordinate_mode,
                    ylda::ICLITM(kNodeColourItem));
    ylda::ENDDSP();
    kiro::SOFCHA(1);
}

}  // namespace

void drawing::DISPCM(int& shown)
{
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    if (ierr != 0)
        return;
    shown = 0;
    const int choice = ask(-514);
    if (vestul::TRMNAT())
        return;
    switch (choice) {
    case 1:  // CURRENT-SUPERELEMENT
        SETDSP(2);
        SELDSP(type, index, 0);
        break;
    case 2:  // LOAD
        DSPLOD();
        if (vestul::TRMNAT())
            return;
        SELDSP(type, index, 0);
        break;
    case 3: {  // SPECIFIED-SUPERELEMENT
        std::int32_t specified = 0;
        for (Answer answer = Answer::Again; answer != Answer::Taken;) {
            answer = existing_type(specified);
            if (answer == Answer::Ended)
                return;
        }
        int status = 0;
        application::graphics().PCKSET(status);
        if (status != 0)
            return;
        if (geti(setting::kScalingAutomatic) == 1)
            ylda::SETRSC(1);
        SETDSP(2);
        SELDSP(specified, 0, 0);
        pg::CURSEL(type, 0, ierr);
        if (ierr != 0)
            return;
        break;
    }
    case 4: {  // LOCATE-SUPERELEMENT
        std::int32_t located = 0;
        for (Answer answer = Answer::Again; answer != Answer::Taken;) {
            SELDSP(type, index, 0);
            answer = existing_type(located);
            if (answer == Answer::Ended)
                return;
        }
        SETDSP(2);
        set_located_type(located);
        break;
    }
    default:
        return;
    }
    SHWDSP(shown, 1);
}

void drawing::DSPLOD()
{
    for (;;) {
        const int choice = ask(-133);
        if (vestul::TRMNAT() || choice == 4)  // END: DISPLAY draws in the mode it had
            return;
        if (choice == 3) {  // NEXT-CONTRIBUTING-LOAD
            std::int32_t load_case = 0;
            GDSPLC(1, load_case);
            if (load_case < 1) {
                zantip::MSGPUT("No active assembly load case");
                zantip::MSGUSE(-1);
                vestul::NEWTRY(1);
                continue;
            }
            pg::Ptr found;
            pg::GIPLCA(load_case, found);
            if (found.is_none()) {
                illegal_load_case(load_case);
                vestul::NEWTRY(1);
                continue;
            }
            SETDSP(6);
            return;
        }
        std::int32_t load_case = 0;
        for (;;) {
            const int answer = ask(-326, true);
            if (vestul::TRMNAT())
                return;
            if (answer != 0) {  // END: the command ends without a picture
                vestul::ABTCOM();
                return;
            }
            load_case = vestul::ANSINT();
            pg::Ptr found;
            pg::GIPLCA(load_case, found);
            if (!found.is_none())
                break;
            illegal_load_case(load_case);
            vestul::NEWTRY(1);
        }
        if (choice == 1) {  // LOADED-SUPERELEMENT
            SETDSP(3);
            PDSPLC(1, load_case);
        } else {  // FIRST-CONTRIBUTING-LOAD
            SETDSP(4);
            PDSPLC(1, load_case);
            PDSPLC(2, 0);
        }
        return;
    }
}

void drawing::ANNSYM(int /*mode*/)
{
    Display& d = state().display;
    d.node_symbols = 0;
    d.boundary = 0;
    d.node_numbers = 0;
    d.filter_type = 0;
    d.filter_index = 0;
    d.coordinate_mode = 0;
    d.origin = 0;
    d.node_symbol_size = getr(setting::kSizeNodeSymbols);
    d.boundary_size = getr(setting::kSizeBoundaryConditionSymbols);
    d.node_number_size = getr(setting::kSizeNodeNumbers);

    for (;;) {
        const int choice = ask(-501);
        if (vestul::TRMNAT() || choice == 8)  // END
            return;
        bool nodes = true;
        switch (choice) {
        case 1: {  // NODE-SYMBOLS
            const int which = ask(-502);
            if (vestul::TRMNAT())
                return;
            d.node_symbols = which == 1 ? 2 : 1;
            break;
        }
        case 2:  // BOUNDARY-CONDITION-SYMBOLS
            d.boundary = 1;
            break;
        case 3:  // ORIGIN-SYMBOL
            kiro::BGNPIC(1);
            DRWORI(2, getr(setting::kSizeOriginSymbol));
            kiro::ENDPIC();
            ylda::ENDDSP();
            d.origin = 1;
            nodes = false;
            break;
        case 4:  // NODE-NUMBERS
            if (!node_numbers(d))
                return;
            break;
        case 5:  // COUPLED-NODES
            d.node_numbers = 10;
            break;
        case 6:  // NON-COUPLED-NODES
            d.node_numbers = 9;
            break;
        case 7:  // NODE-ELEMENT-CONNECTION
            d.node_numbers = 2;
            break;
        default:
            return;
        }
        if (nodes)
            draw_labels(d);
        // Each option is a line of its own in the command log; what followed
        // it on the input line is passed over.
        vestul::SKPCOM();
    }
}

void drawing::ROTACM(int /*mode*/, int& turned)
{
    turned = 0;
    const int axis = ask(-604);
    if (vestul::TRMNAT())
        return;
    std::string prompt;
    application::QBXNXT(-5203, prompt);
    float angle = 0.0F;
    for (;;) {
        vestul::NXTREA(angle, 0.0F, prompt);
        if (vestul::TRMNAT())
            return;
        if (angle >= -360.0F && angle <= 360.0F)
            break;
        message(-319);
        vestul::NEWTRY(1);
    }
    turned = 1;
    ylda::Rotation rotation{};
    ylda::ROTMAT(axis, angle, rotation);
    for (int n = 1; n <= ylda::IGNVP(); ++n)
        ylda::ROTVPT(n, rotation, 1);
}

void drawing::ZOOMCM(int /*mode*/, int& displayed)
{
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    if (displayed == 0) {
        message(-707);
        return;
    }
    const int device = ylda::IGDEV();
    ylda::INIDEV();
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    if (ierr != 0)
        return;
    const int choice = ask(-513);
    if (vestul::TRMNAT())
        return;
    if (choice == 3) {  // FRAME
        ylda::FITSCL();
        RDRDSP();
        return;
    }
    ylda::ZOMINP(choice, ierr);
    if (ierr == 0 && !vestul::TRMNAT()) {
        detail::zoomed_picture(type, index, device);
    } else if (ierr >= -3 && ierr <= -1) {
        // Corners that were refused end the command: the log line ends with
        // "..", so that a replay ends it where this run did instead of
        // reading the next line as corners.
        vestul::take_back_and_end();
    }
    ylda::TXTPOS(state().display.prompt_positions[2], 20);
}
