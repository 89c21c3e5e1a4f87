// SET GRAPHICS and SET PLOT: the viewing, presentation and symbol settings,
// the display and hardcopy devices, the plot file and the paper.

#include "drawing/drawing.h"
#include "drawing/plot_state.h"
#include "drawing/state.h"

#include "application/application.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "graphics/kernel/kiro.h"
#include "picture/ylda.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

using drawing::detail::geti;
using drawing::detail::getr;

namespace setting = application::setting;
using application::ask_alternative;

// Puts up the message with this number and ends it with MSGUSE(-1), the call that also ends the
// message ask_device builds by hand. The range refusals of this file come through here.
void message(int number)
{
    application::QBXMSG(number);
    zantip::MSGUSE(-1);
}

std::string value_prompt(int number)
{
    std::string prompt;
    application::QBXNXT(number, prompt);
    return prompt;
}

// A value prompt whose "$" field takes a text.
std::string prompt_with(int number, std::string_view field)
{
    // The numbered prompt serves as the message pattern: MSGPUT sets it, MSGTXT fills its field
    // and MSGGET reads the finished line back as a string. MSGCLR comes last, once the line has
    // been copied out. For the eye direction this gives one prompt text for the three axes, with
    // X, Y or Z filled in.
    zantip::MSGPUT(value_prompt(number));
    zantip::MSGTXT(field);
    std::string line;
    int length = 0;
    zantip::MSGGET(line, length);
    zantip::MSGCLR();
    // The line is cut to the length MSGGET reported. A negative length counts as 0 and gives an
    // empty prompt; cast unchecked to an unsigned size it would become a huge count and keep the
    // whole buffer.
    return line.substr(0, static_cast<std::size_t>(std::max(length, 0)));
}

// A real read until it lies in [low, high]; false after an abort.
bool ask_real(int prompt_number, float present, float low, float high, int refusal, float& value)
{
    const std::string prompt = value_prompt(prompt_number);
    for (;;) {
        // The present value is offered as the default, and an accepted default goes through the
        // same range test as a typed value. After an abort the caller must not use `value`, so the
        // abort is tested before the range.
        vestul::NXTREA(value, present, prompt);
        if (vestul::TRMNAT())
            return false;
        // Both limits are accepted: with 0.1 and 1.0 as limits, exactly 1.0 passes and 1.01 is
        // refused. A value that is not a number fails both comparisons and is refused too.
        if (value >= low && value <= high)
            return true;
        message(refusal);
        vestul::NEWTRY(1);
    }
}

// One of a device list, or a device number typed in its place. A typed
// number is taken only when it is in the list, or is a variant of a listed
// device whose driver is present, so that a typing error cannot make the
// next drawing stop the run or send it to a device of the other kind. False after
// an abort.
bool ask_device(std::string_view prompt, std::span<const std::string> names, std::span<const int> numbers, int count,
                int default_index, int& device)
{
    for (;;) {
        // ALWINT lets an integer be typed where an alternative is expected, and OFFINT ends that.
        // OFFINT stands before the abort test so that both ways out leave integers switched off
        // for the prompts that follow.
        vestul::ALWINT();
        int index = 0;
        vestul::NXTALT(index, default_index, prompt, names.first(static_cast<std::size_t>(count)), count);
        vestul::OFFINT();
        if (vestul::TRMNAT())
            return false;
        // An index inside the list is a chosen name, and its number is taken from the same place
        // in `numbers`. Any other index means that the answer has to be read as a typed device
        // number.
        if (index >= 1 && index <= count) {
            device = numbers[static_cast<std::size_t>(index - 1)];
            return true;
        }
        const int typed = vestul::ANSINT();
        const auto listed = numbers.first(static_cast<std::size_t>(count));
        bool known = std::find(listed.begin(), listed.end(), typed) != listed.end();
        // Another variant of a listed device is taken when its driver is
        // present; a device of the other kind (a plot format as the display,
        // a window as the plot format) is not.
        const bool listed_code = std::any_of(listed.begin(), listed.end(),
                                             [&](int number) { return number % 100 == typed % 100; });
        // The last two digits are the device code and the hundreds its variant. With 3 in the
        // list, a typed 203 is not listed itself, but 203 % 100 is 3, so the driver of device 3 is
        // asked for and 203 is taken if it is present. A typed 204 is refused without asking,
        // unless some listed number ends in 04. Zero and negative numbers get no such second
        // chance.
        if (!known && typed >= 1 && listed_code) {
            int present = 0;
            kiro::INQDRV(typed % 100, present);
            known = present == 1;
        }
        if (known) {
            device = typed;
            return true;
        }
        zantip::MSGPUT("NO DRIVER FOR DEVICE NUMBER");
        zantip::MSGAPI(1, typed);
        zantip::MSGUSE(-1);
        vestul::NEWTRY(1);
    }
}

// --- SET GRAPHICS sub-commands ------------------------------------------------------
// Each returns false when the command is to end (an abort, a model-file error).

bool eye_direction(int& changed)
{
    // Viewport 1 supplies the offered defaults, although the answer is later given to all
    // viewports.
    std::array<float, 3> present{};
    ylda::GEYDIR(1, present);
    constexpr std::array<std::string_view, 3> kAxes{"X", "Y", "Z"};
    std::array<float, 3> eye{};
    for (;;) {
        // Cleared on each pass, so that a direction refused as too short does not count as a
        // change when the next one equals the present direction.
        changed = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            vestul::NXTREA(eye[k], present[k], prompt_with(-5501, kAxes[k]));
            if (vestul::TRMNAT())
                return false;
            // An exact comparison is enough here: an accepted default comes back as the same
            // number, and any other number is a change, however small.
            if (eye[k] != present[k])
                changed = 1;
        }
        // The squared length is compared with the tolerance, without a square root. (0, 0, 0)
        // gives 0 and (1, 1, 1) gives 3. A vector below the tolerance has no usable direction, and
        // all three components are asked for again. The vector is not brought to unit length here.
        const float square = eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2];
        if (square >= getr(setting::kUnitVectorTolerance))
            break;
        message(-703);
        vestul::NEWTRY(3);
    }
    // Reached only with a complete and accepted direction, so an abort halfway through the three
    // components leaves the viewports as they were.
    for (int n = 1; n <= ylda::IGNVP(); ++n)
        ylda::SEYDIR(n, eye, 3);
    return true;
}

// One kind of symbol size and the three places that keep it: the application's setting, the
// picture module's size item and the real slot of the model file's header.
struct SizeItem {
    int setting;
    int picture_item;
    int header_slot;
};

// The rows stand in the order of the alternatives of prompt -603, since the choice less one is the
// row: choice 5 takes the node numbers, picture item 8 and header slot 12. A new alternative needs
// its row at the same position. In these rows the header slot is the picture item plus 4.
constexpr std::array<SizeItem, 6> kSizeItems{{
    // clang-format off
    {setting::kSizeNodeSymbols, 1, 5},
    {setting::kSizeBoundaryConditionSymbols, 2, 6},
    {setting::kSizeOneNodedElementSymbols, 3, 7},
    {setting::kSizeOriginSymbol, 4, 8},
    {setting::kSizeNodeNumbers, 8, 12},
    {setting::kSizeLoadNumbers, 9, 13},
    // clang-format on
}};

// Asks for one size after another until the answer is outside the table, which ends the
// sub-command normally with true. False comes from an abort or from a failed write to the model
// file and ends SET GRAPHICS as well.
bool size_symbols()
{
    for (;;) {
        const int choice = ask_alternative(-603);
        if (vestul::TRMNAT())
            return false;
        if (choice < 1 || choice > static_cast<int>(kSizeItems.size()))
            return true;
        const SizeItem& item = kSizeItems[static_cast<std::size_t>(choice - 1)];
        float size = 0.0F;
        if (!ask_real(-5503, getr(item.setting), 2.0F, 100.0F, -702, size))
            return false;
        // The setting and the picture are changed before the header is written. If that write
        // fails, the new size still holds for this run although the command ends.
        application::PUTR(item.setting, size);
        ylda::SSYSIZ(item.picture_item, size);
        int ierr = 0;
        // PDBVDT takes an integer with its slot and a real with its slot; a slot of 0 marks the
        // pair that is not used. Here only the real is stored, while display_device stores only
        // the integer.
        pg::PDBVDT(0, 0, size, item.header_slot, ierr);
        if (ierr != 0)
            return false;
        vestul::SKPCOM();
    }
}

// Offers the display devices, makes the chosen code the default of the list, switches the picture
// to it and notes the device in the model file's header. An abort at the prompt comes before any
// of these steps and changes nothing.
bool display_device()
{
    constexpr int kMaximum = 16;
    std::array<std::string, kMaximum> names;
    std::array<int, kMaximum> numbers{};
    int count = 0;
    int default_index = 0;
    ylda::DEVLST("DISPLAY-LIST", names, numbers, kMaximum, count, default_index);
    if (default_index < 0)
        zantip::SYSERR("QBXSEG");
    std::string prompt;
    {
        // Only the prompt text of -605 is wanted. The alternatives come from the device list, so
        // the name and the counts QBXNXA returns are dropped.
        std::array<std::string, 1> none;
        int unused_default = 0;
        int unused_count = 0;
        application::QBXNXA(-605, 1, unused_default, prompt, none, unused_count);
    }
    int code = 0;
    if (!ask_device(prompt, names, numbers, count, default_index, code))
        return false;
    std::array<std::string, 1> chosen_name;
    std::array<int, 1> chosen{code};
    int unused = 0;
    int status = 0;
    ylda::DEVLST("DISPLAY-DEFAULT", chosen_name, chosen, 1, unused, status);
    // A positive variant is in force and goes into the hundreds: variant 2 with code 3 gives
    // device 203. A variant of 0 or below leaves the code as it is.
    const int variant = geti(setting::kAlternativeScreenDevice);
    const int device = variant >= 1 ? 100 * variant + code : code;
    // A device that is already current is not set again, but its number is still written to the
    // header below.
    if (device != ylda::IGDEV())
        ylda::SETDEV(device);
    int ierr = 0;
    pg::PDBVDT(device, application::header_slot::kCurrentDevice, 0.0F, 0, ierr);
    return ierr == 0;
}

// Switches the variant of the screen device on or off by the sign of its setting, so that the
// variant's number survives while it is off. With variant 2 on device 203, OFF stores -2 and sets
// device 3; ON later stores 2 and sets 203 again.
bool alternative_screen_device()
{
    int variant = geti(setting::kAlternativeScreenDevice);
    const int present = variant > 0 ? 1 : 2;
    const int answer = ask_alternative(-607, {}, present);
    if (vestul::TRMNAT())
        return false;
    // The default is the present state, so accepting it changes nothing, and neither does an
    // answer that is not 1 or 2.
    if (answer == present || (answer != 1 && answer != 2))
        return true;
    variant = -variant;
    application::PUTI(setting::kAlternativeScreenDevice, variant);
    // The remainder strips a variant still contained in the current device. Without it, switching
    // on from 203 would add the hundreds a second time.
    const int code = ylda::IGDEV() % 100;
    ylda::SETDEV(variant > 0 ? 100 * variant + code : code);
    return true;
}

// An ON/OFF prompt offering the opposite of the present state; -1 after an abort.
int on_off(int prompt_number, bool on_now)
{
    const int answer = ask_alternative(prompt_number, {}, on_now ? 2 : 1);
    if (vestul::TRMNAT())
        return -1;
    return answer == 1 ? 1 : 0;
}

// The default, 3, matches neither branch and leaves the presentation as it is.
bool presentation()
{
    const int choice = ask_alternative(-609, {}, 3);
    if (vestul::TRMNAT())
        return false;
    if (choice == 1) {
        const int on = on_off(-610, ylda::IGFIL() != 0);
        if (on < 0)
            return false;
        ylda::SETFIL(on);
    } else if (choice == 2) {
        // The view is fetched as a copy, changed in one field and stored whole, so the other load
        // view settings keep their values.
        drawing::LoadView view = drawing::load_view();
        const int on = on_off(-615, view.colour_superelements != 0);
        if (on < 0)
            return false;
        view.colour_superelements = on;
        drawing::set_load_view(view);
    }
    return true;
}

// Lets the user change the colours of six picture items. It returns nothing: the caller asks
// TRMNAT afterwards to learn of an abort.
void colours()
{
    struct Item {
        std::string_view name;
        int picture_item;
    };
    constexpr std::array<Item, 6> kItems{{{"node-symbol", 8},
                                          // clang-format off
                                          {"boundary-condition", 12},
                                          {"included-superelem", 3},
                                          {"element-lines", 4},
                                          {"node-number", 9},
                                          // clang-format on
                                          {"super-nodes", 10}}};
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (const Item& item : kItems) {
        std::string name(item.name);
        // Names are padded with blanks to a common width of 18, the length of the two longest,
        // "boundary-condition" and "included-superelem". A longer new name would be cut here.
        // Names and numbers must stay in step, as CHGCOL gets them as parallel lists.
        name.resize(18, ' ');
        names.push_back(name);
        numbers.push_back(item.picture_item);
    }
    int chosen = 0;
    ylda::CHGCOL(names, numbers, static_cast<int>(kItems.size()), chosen);
}

}  // namespace

// Runs the sub-commands of SET GRAPHICS until END, an abort or an error. Each setting takes effect
// at once, so an abort in a later sub-command does not undo the earlier ones. `eye_changed` is
// cleared on entry and, once set, stays 1 for the rest of the call.
void drawing::QBXSEG(int& eye_changed)
{
    eye_changed = 0;
    for (;;) {
        const int choice = ask_alternative(-601);
        if (vestul::TRMNAT())
            return;
        // After the first group the rest of the line is skipped; after the
        // second the line so far is written to the command log first.
        bool log_first = false;
        // Each case reports here whether the command goes on, and the one test below the switch
        // acts on it. SIZE-SYMBOLS goes round that test, as it has already skipped the rest of its
        // own lines.
        bool go_on = true;
        switch (choice) {
        case 1: {  // EYE-DIRECTION
            int changed = 0;
            go_on = eye_direction(changed);
            if (changed != 0)
                eye_changed = 1;
            break;
        }
        case 2: {  // BASIC-ELEMENT-MODE
            const int mode = geti(setting::kBasicElementMode);
            if (mode != 0 && mode != 1)
                zantip::SYSERR("QBXSEG");
            // The present mode is the default: alternative 1 is on, 2 is off. An abort is tested
            // before storing, because the answer would otherwise be taken as off.
            const int answer = ask_alternative(-602, {}, mode == 1 ? 1 : 2);
            go_on = !vestul::TRMNAT();
            if (go_on)
                application::PUTI(setting::kBasicElementMode, answer == 1 ? 1 : 0);
            break;
        }
        case 3: {  // SHRINK-FACTOR
            float factor = 0.0F;
            go_on = ask_real(-5502, getr(setting::kShrinkFactor), 0.1F, 1.0F, -701, factor);
            if (go_on)
                application::PUTR(setting::kShrinkFactor, factor);
            break;
        }
        case 4:  // SIZE-SYMBOLS: each size skips its own line
            if (!size_symbols())
                return;
            continue;
        case 5: {  // CHARACTER-TYPE
            const int type = geti(setting::kCharacterType);
            // The stored type is one less than the alternative: type 1 is alternative 2. The
            // default is thus the present type.
            const int answer = ask_alternative(-606, {}, type == 1 ? 2 : 1);
            go_on = !vestul::TRMNAT();
            if (go_on)
                application::PUTI(setting::kCharacterType, answer == 2 ? 1 : 0);
            break;
        }
        case 6:  // DEVICE
            go_on = display_device();
            break;
        case 7:  // ALTERNATIVE-SCREEN-DEVICE
            go_on = alternative_screen_device();
            break;
        case 8:  // PLOT-FILE
            PLTNAM();
            go_on = !vestul::TRMNAT();
            log_first = true;
            break;
        case 9: {  // HIDDEN
            const int on = on_off(-608, ylda::IGHID() != 0);
            go_on = on >= 0;
            if (go_on)
                ylda::SETHID(on);
            log_first = true;
            break;
        }
        case 10:  // PRESENTATION
            go_on = presentation();
            log_first = true;
            break;
        case 11: {  // INPUT
            const int answer = ask_alternative(-611, {}, 1);
            go_on = !vestul::TRMNAT();
            if (go_on)
                application::graphics().PCKINT(answer == 1 ? 1 : 0);
            log_first = true;
            break;
        }
        case 12: {  // AUTO
            const int answer = ask_alternative(-612, {}, 1);
            go_on = !vestul::TRMNAT();
            if (go_on) {
                int flag = answer == 1 ? 1 : 0;
                ylda::PWIFLG(1, flag);
            }
            log_first = true;
            break;
        }
        case 13:    // NODE-SELECTION: 1 ON, 2 OFF
        case 14: {  // SCALING-AUTOMATIC: 1 ON, 2 OFF
            // These two settings hold 1 for on and 2 for off, unlike the 0 and 1 of the other
            // switches. The 0 that on_off returns for OFF is therefore turned into 2 before it is
            // stored.
            const int number = choice == 13 ? setting::kNodeSelection : setting::kScalingAutomatic;
            const int on = on_off(choice == 13 ? -613 : -614, geti(number) == 1);
            go_on = on >= 0;
            if (go_on)
                application::PUTI(number, on == 1 ? 1 : 2);
            log_first = true;
            break;
        }
        case 15:  // COLOUR
            colours();
            go_on = !vestul::TRMNAT();
            log_first = true;
            break;
        default:  // END
            return;
        }
        // Tested before the log call, so a line that was aborted is not written by it, even where
        // `log_first` is already set.
        if (!go_on)
            return;
        if (log_first)
            vestul::WRTLOG();
        vestul::SKPCOM();
    }
}

// Runs the sub-commands of SET PLOT until END or an abort. The test after the switch catches an
// abort inside PLTNAM, which hands back no result of its own.
void drawing::QBXSPL()
{
    for (;;) {
        const int choice = ask_alternative(-409);
        if (vestul::TRMNAT())
            return;
        switch (choice) {
        case 1:  // FILE
            PLTNAM();
            break;
        case 2: {  // FORMAT
            constexpr int kMaximum = 20;
            std::array<std::string, kMaximum> names;
            std::array<int, kMaximum> numbers{};
            int count = 0;
            int default_index = 0;
            ylda::DEVLST("HARDCOPY-LIST", names, numbers, kMaximum, count, default_index);
            // Must come before the lists are cut to `count`: ask_device converts it to an unsigned
            // size, and a negative count would reach far beyond the arrays.
            if (count < 0)
                zantip::SYSERR("QBXSPL");
            // Cuts names to at most 30 characters; taking the smaller length keeps resize from
            // padding the shorter ones.
            for (std::string& name : names)
                name.resize(std::min<std::size_t>(name.size(), 30));
            int device = 0;
            // A default index of 0 or below becomes the first device. An abort here leaves the
            // open plot file and the format untouched.
            if (!ask_device(value_prompt(-5305), names, numbers, count, std::max(default_index, 1), device))
                return;
            std::array<std::string, 1> chosen_name;
            std::array<int, 1> chosen{device};
            int unused = 0;
            int status = 0;
            ylda::DEVLST("HARDCOPY-DEFAULT", chosen_name, chosen, 1, unused, status);
            // The open file is closed while the old format is still set, so pages of two formats
            // do not end up in one file. The result can be dropped, as a file that could not be
            // written has already been reported.
            drawing::detail::close_plot_file();
            application::PUTI(setting::kPlotFormat, device);
            // A new format starts again with orientation P on A4, whatever was chosen before.
            // ORIENTATION and PAGE-SIZE therefore have to follow FORMAT.
            ylda::SETPAP("P", "A4");
            break;
        }
        case 3: {  // COLOUR
            const int answer = ask_alternative(-410, {}, 1);
            if (vestul::TRMNAT())
                return;
            const int colour = answer == 1 ? 1 : 0;
            application::PUTI(setting::kPlotColour, colour);
            ylda::SETPCL(colour);
            break;
        }
        case 4:    // ORIENTATION
        case 5: {  // PAGE-SIZE
            constexpr int kMaximum = 10;
            std::array<std::string, kMaximum> names;
            int count = 0;
            int default_index = 0;
            if (choice == 4)
                ylda::KRIORI(names, count, default_index, kMaximum);
            else
                ylda::KRISIZ(names, count, default_index, kMaximum);
            int index = 0;
            vestul::NXTALT(index, default_index, value_prompt(choice == 4 ? -5306 : -5307),
                           std::span(names).first(static_cast<std::size_t>(count)), count);
            if (vestul::TRMNAT())
                return;
            // An index outside the list changes nothing and leads back to the menu.
            if (index < 1 || index > count)
                break;
            const std::string& name = names[static_cast<std::size_t>(index - 1)];
            // SETPAP takes the orientation first and the size second; a blank goes in for the one
            // that was not asked about. For the orientation only the first letter of the name is
            // passed.
            if (choice == 4)
                ylda::SETPAP(std::string_view(name).substr(0, 1), " ");
            else
                ylda::SETPAP(" ", name);
            break;
        }
        default:  // END
            return;
        }
        if (vestul::TRMNAT())
            return;
    }
}
