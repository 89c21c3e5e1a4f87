// The picture device table, the opening of devices and the hardcopy page.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace {

using ylda::detail::DeviceSlot;
using ylda::detail::State;
using ylda::detail::state;

constexpr int kWindow = 72;
constexpr int kNeutral = 13;
constexpr int kPostScript = 90;
constexpr int kHpgl2 = 93;
constexpr int kPdf = 94;
constexpr int kSvg = 95;

// The devices that draw on the PostScript driver's page: its sizes and
// orientations, and its options.
bool on_postscript_page(int device) { return device == kPostScript || device == kPdf || device == kSvg; }

// INIDEV opens 101 as device 1 too; the two differ in that 101, chosen while another device is
// current, leaves the layout and the scaling alone.
bool is_dummy(int device) { return device == 1 || device == 101; }

// Slot numbers run from 1 to kSlots, and 0 stands for no slot. A k of 0 would index far outside
// the table, so callers test s.current or its saved copy against 0 first.
DeviceSlot& slot_at(int k) { return state().slots[static_cast<std::size_t>(k - 1)]; }

// One integer option n alone.
void option(int n, int value)
{
    const std::array<int, 1> v{value};
    // The negated option number goes where a call that passes several values gives their count.
    kiro::DEVOPT(v, -n, {}, 0, {}, 0);
}

// The message is posted before SYSERR, which must not return: IGDEV ends with this call and has no
// value to give after it.
[[noreturn]] void no_current_device(std::string_view routine)
{
    ylda::PICMSG(-1013);
    zantip::SYSERR(routine);
}

// The integer options of the device about to be opened, and its colour kind.
void set_options(DeviceSlot& slot)
{
    State& s = state();
    const int device = slot.device;
    const int code = device % 100;
    if (device == 34) {
        std::array<int, 10> options{0, 0, 14};
        // Fourteen characters and fourteen blanks make 28, exactly the seven words of four
        // characters that the loop packs into options 4 to 10. A title of another length would
        // need its padding changed.
        const std::string title = "TARNO Graphics" + std::string(14, ' ');
        for (int w = 0; w < 7; ++w) {
            int word = 0;
            for (int c = 0; c < 4; ++c)
                word = word * 256 + static_cast<unsigned char>(title[static_cast<std::size_t>(w * 4 + c)]);
            // The first character lands in the highest byte: codes 84, 65, 82, 78 become
            // 0x5441524E. Only characters below 128 keep the word within a positive int.
            options[static_cast<std::size_t>(3 + w)] = word;
        }
        kiro::NITOPT(options, 10);
    } else if (device == kWindow) {
        const std::array<int, 10> options{0, 0, s.geometry[0], s.geometry[1], s.geometry[2], s.geometry[3], 0, 0,
                                          0, 15};
        kiro::NITOPT(options, 10);
        // 21 characters hold the ten of the name, a blank and the ten of the version, as SETPRG
        // pads them.
        const std::array<std::string, 2> texts{(s.program_name + " " + s.program_version).substr(0, 21),
                                               s.program_name.substr(0, 21)};
        kiro::DEVOPT({}, 0, {}, 0, texts, 2);
        // The window handles stand for a native window to adopt; there is
        // none here, and a user's qualifier must not name one.
        option(14, 0);
        option(15, 0);
        slot.colour_kind = 3;
        s.last_option8 = 0;
    } else if (device == 80 || device == 87 || on_postscript_page(device) || device == kHpgl2 || device == 9 ||
               device == 6 || device == kNeutral || code == 35) {
        // The branches below fill this table by option number, and the loop at the end sends
        // options 2 up to last one at a time. An option in that range that no branch sets is sent
        // as 0, and a last of 1 sends nothing.
        std::array<int, 10> options{};  // options 1 to 10
        auto set = [&](int n, int v) { options[static_cast<std::size_t>(n - 1)] = v; };
        // Kind 4 stands unless a branch finds plot_colour set and changes it to 2. This replaces
        // the kind INIDEV gave the slot just before the call.
        slot.colour_kind = 4;
        const bool colour = s.plot_colour != 0;
        int last = 7;
        if (device == 6) {
            if (colour) {
                slot.colour_kind = 2;
                // In colour nothing is sent. Otherwise options 2 to 10 go out, and option 8
                // repeats the value left by whichever of the window, the code 35 or the kHpgl2
                // branch ran last, so the order in which devices are opened matters here.
                last = 1;
            } else {
                set(8, s.last_option8);
                set(9, 0);
                set(10, 1);
                last = 10;
            }
        } else if (device == 80 || device == 87 || device == 9) {
            set(3, 1);
            last = 3;
        } else if (code == 35) {
            set(2, 1);
            set(3, device / 100);
            set(6, s.page_width / 10);
            set(7, s.page_height / 10);
            set(8, 1);
            // For this family the hundreds of the device number became option 3, so 235 sends 2.
            // The page went out in whole centimetres with the rest dropped: 297 mm gives 29.
            if (colour)
                slot.colour_kind = 2;
            last = 8;
            s.last_option8 = 1;
        } else if (on_postscript_page(device)) {
            set(3, s.plot_colour);
            set(4, s.portrait);
            set(6, s.page_width);
            set(7, s.page_height);
            if (colour)
                slot.colour_kind = 2;
        } else if (device == kHpgl2) {
            // The driver's paper is its longer side by its shorter; portrait
            // mode turns it upright. A landscape page is taken as it lies,
            // so the PCL wrapper asks for a landscape page that the picture
            // frame fits.
            set(5, s.plot_colour);
            set(6, std::max(s.page_height, s.page_width));
            set(7, std::min(s.page_height, s.page_width));
            set(8, s.portrait != 0 ? 1 : 0);
            if (colour)
                slot.colour_kind = 2;
            // An A4 page sends 297 and 210 in either orientation; only option 8 tells the two
            // apart.
            last = 8;
            s.last_option8 = s.portrait != 0 ? 1 : 0;
        } else {
            last = 1;  // the neutral file: none
        }
        for (int n = 2; n <= last; ++n)
            option(n, options[static_cast<std::size_t>(n - 1)]);
    } else if (device == 33) {
        const std::array<int, 10> options{0, 0, 55, 140, 15, 100, 1, 0, 0, 0};
        kiro::NITOPT(options, 10);
    }
}

void display_fallback_message()
{
    zantip::MSGPUT("Cannot open display");
    zantip::MSGPUT("Display may be undefined or protected");
    zantip::MSGPUT("Use \"setenv DISPLAY xxx\" on unix,");
    zantip::MSGPUT("    \"SET DISP/CREATE/NODE=xxx\" on VMS");
    zantip::MSGPUT(" ");
    zantip::MSGPUT("Using dummy device for display");
    zantip::MSGUSE(3);
}

}  // namespace

ylda::detail::State ylda::detail::the_state;  // the module's one state; reset_for_tests() rebuilds it

void ylda::detail::describe(std::span<int> ints, int n, std::span<float> reals, int m)
{
    // Presetting the answers lets callers go on without a current device: they read integers of 0
    // and reals of 1. Either count may be 0 when a caller wants only the other kind, but each span
    // must hold at least its count.
    std::fill(ints.begin(), ints.begin() + n, 0);
    std::fill(reals.begin(), reals.begin() + m, 1.0F);
    if (kiro::current_device_code() >= 0)
        kiro::DATDEV(ints, n, reals, m);
}

void ylda::DEFEYE(std::span<const float, 3> eye)
{
    std::copy(eye.begin(), eye.end(), detail::state().default_eye.begin());
}

void ylda::INIPIC(int device, std::span<const float, 3> eye, std::span<const int> colours,
                  std::span<const int> switches, int up_axis, std::span<const float> sizes, int viewports)
{
    INIGST(switches, viewports);
    INIITM(device, colours, sizes);
    const std::array<int, 1> up{up_axis};
    // A viewport count of 0 or less still sets up one viewport, whereas INIGST receives the count
    // as it was passed.
    SETVPT(eye, up, std::max(viewports, 1));
}

// Any nonzero colour becomes 1, because set_options sends the flag itself as an option. It is read
// while a device is being opened, so one already open keeps its colour kind.
void ylda::SETPCL(int colour) { detail::state().plot_colour = colour != 0 ? 1 : 0; }

void ylda::set_hardcopy_default_source(std::function<int()> source)
{
    detail::state().hardcopy_default = std::move(source);
}

namespace {

// Appends a name while both the caller's maximum and the span have room. Further names are dropped
// silently, and count stays the number really stored.
void add(std::span<std::string> names, int maximum, int& count, std::string_view name)
{
    if (count < maximum && static_cast<std::size_t>(count) < names.size())
        names[static_cast<std::size_t>(count++)] = name;
}

}  // namespace

// KRISIZ computes its default as a position in the PostScript list, A1 being 1 and A5 being 5, so
// a change of order here needs the same change there.
std::vector<std::string> ylda::page_size_names(int device)
{
    if (device == kNeutral)
        return {"A4"};
    if (on_postscript_page(device))
        return {"A1", "A2", "A3", "A4", "A5", "US-LETTER"};
    return {"A4", "US-LETTER"};
}

std::vector<std::string> ylda::orientation_names(int device)
{
    if (on_postscript_page(device) || device == kHpgl2)
        return {"LANDSCAPE", "PORTRAIT"};
    return {"PORTRAIT"};
}

void ylda::KRISIZ(std::span<std::string> names, int& count, int& default_index, int maximum)
{
    const State& s = state();
    const int device = hardcopy_default();
    count = 0;
    default_index = 1;
    if (on_postscript_page(device)) {
        // The default can be as high as 5, so the caller must have room for five names. With
        // exactly five, the sixth, US-LETTER, is left off.
        if (maximum < 5)
            zantip::SYSERR("KRISIZ");
        const int longer = std::max(s.page_width, s.page_height);
        // The longer side is compared with the next smaller sheet's longer side, so orientation
        // plays no part. A3 at 420 is not above 420 but is above 297, giving 3; US Letter at 279
        // gives 4, the entry for A4.
        default_index = longer > 594 ? 1 : longer > 420 ? 2 : longer > 297 ? 3 : longer > 210 ? 4 : 5;
    }
    for (const std::string& name : page_size_names(device))
        add(names, maximum, count, name);
}

void ylda::KRIORI(std::span<std::string> names, int& count, int& default_index, int maximum)
{
    const int device = hardcopy_default();
    count = 0;
    default_index = 1;
    const std::vector<std::string> choices = orientation_names(device);
    if (choices.size() > 1) {
        if (maximum < 5)
            zantip::SYSERR("KRIORI");
        // The portrait flag is 0 or 1 and the list puts LANDSCAPE first, so 0 gives entry 1 and 1
        // gives entry 2.
        default_index = 1 + state().portrait;
    }
    for (const std::string& name : choices)
        add(names, maximum, count, name);
}

// Sets page size and orientation independently: an unknown size keeps the present page, and an
// orientation not starting with a capital P or L keeps the present one. Throughout, the page's
// width and height must agree with the portrait flag, since the drivers get both.
void ylda::SETPAP(std::string_view orientation, std::string_view size)
{
    struct Page {
        std::string_view name;
        int width;
        int height;
    };
    // Whole millimetres, portrait. US Letter (215.9 x 279.4 mm) is kept as
    // the nearest, 216 x 279; a driver that names sheets knows it by them.
    constexpr Page kPages[] = {{"A0", 840, 1188}, {"A1", 594, 840}, {"A2", 420, 594},       {"A3", 297, 420},
                               {"A4", 210, 297},  {"A5", 148, 210}, {"US-LETTER", 216, 279}};
    State& s = state();
    const std::size_t end = size.find_last_not_of(' ');
    const std::string_view name = end == std::string_view::npos ? std::string_view{} : size.substr(0, end + 1);
    for (const Page& page : kPages) {
        if (page.name != name)
            continue;
        s.page_width = page.width;
        s.page_height = page.height;
        // The table is portrait, so the sheet is first turned to the orientation still in force;
        // the swap further down then handles a change. From landscape, a request for portrait A4
        // goes 210 x 297, 297 x 210 and back to 210 x 297.
        if (s.portrait == 0)
            std::swap(s.page_width, s.page_height);
    }
    const char first = orientation.empty() ? ' ' : orientation.front();
    if (first != 'P' && first != 'L')
        return;
    const int wanted = first == 'P' ? 1 : 0;
    if (wanted != s.portrait)
        std::swap(s.page_width, s.page_height);
    s.portrait = wanted;
}

void ylda::YLDVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                  std::string& remark, std::string& date)
{
    wimpel::give_version({"YLDA", "TARNO Picture Module", "7.1-02", " ", " ", "10-FEB-2004"}, name, description,
                         version, information, remark, date);
}

// Items count from 1; a number outside 1 to kItems yields 0 instead of reading past the table.
float ylda::GSYSIZ(int item)
{
    if (item < 1 || item > kItems)
        return 0.0F;
    return state().item_sizes[static_cast<std::size_t>(item - 1)];
}

void ylda::SETPRG(std::string_view name, std::string_view version)
{
    // Cuts or pads to exactly ten characters, the width on which the window title in set_options
    // counts.
    auto fixed = [](std::string_view text) {
        std::string out(text.substr(0, 10));
        out.resize(10, ' ');
        return out;
    };
    State& s = state();
    s.program_name = fixed(name);
    s.program_version = fixed(version);
}

// Chooses the device without opening it; INIDEV does that. Slot states are 1 for open but not
// current, 2 for chosen but not yet open, and 3 for open and current. Devices are matched by their
// last two digits, so 101 finds the slot of 1. Returns 0 when the device has a slot, or 1 when the
// table is full.
int ylda::SETDEV(int device)
{
    State& s = state();
    // The loop changes slots as it goes, for instance demoting the current device, before it knows
    // whether a place will be found. This copy undoes all of that on failure.
    const std::array<DeviceSlot, kSlots> before = s.slots;
    const int k = device % 100;
    bool taken = false;
    for (DeviceSlot& slot : s.slots) {
        const int c = slot.device < 0 ? -1 : slot.device % 100;
        if (c == k && (slot.state == 2 || slot.state == 3)) {
            slot.device = device;
            return 0;
        }
        // The device that was current stays open and can be chosen again later without reopening.
        if (slot.state == 3) {
            slot.state = 1;
        } else if (slot.state == 2) {
            // A device chosen but never opened has nothing to release, so its slot can simply be
            // handed to the new one, or emptied if the new one already has a place.
            if (!taken) {
                slot.device = device;
                taken = true;
            } else {
                slot = DeviceSlot{};
            }
        } else if (c == k && slot.state == 1) {
            slot.state = 3;
            slot.device = device;
            taken = true;
        } else if (!taken && (c == k || slot.device == -1)) {
            slot.device = device;
            slot.state = 2;
            taken = true;
        }
    }
    if (taken)
        return 0;
    s.slots = before;
    PICMSG(-1012);
    zantip::MSGUSE(4);
    return 1;
}

// Makes the device chosen by SETDEV current, opening it if its slot is in state 2 or selecting it
// if in state 3. Returns 0 on success and 1 when the device did not open. The loop runs again
// after a window was resized or the dummy device was put in the window's place.
int ylda::INIDEV(int)
{
    State& s = state();
    int saved = 0;
    // An error 23 left from earlier work must be cleared first, or the check after NITDEV would
    // take it for a failure of this opening.
    GSVERR(saved);
    if (saved == 23)
        RSTERR();
    const int previous = s.current;
    for (;;) {
        int k = 1;
        while (k <= kSlots && slot_at(k).state != 3 && slot_at(k).state != 2)
            ++k;
        if (k > kSlots)
            no_current_device("INIDEV");
        DeviceSlot& slot = slot_at(k);

        bool reference = false;
        float kept = 1.0F;
        // Device 0 and the dummies are measured against the device current until now. Its fourth
        // real has to be read here, because once the new device is opened or selected, describe()
        // answers for that one.
        if (previous != 0 && (slot.device == 0 || is_dummy(slot.device)) && kiro::current_device_code() >= 0) {
            std::array<int, 1> ints{};
            std::array<float, 4> reals{};
            detail::describe(ints, 0, reals, 4);
            kept = reals[3];
            reference = true;
        }

        if (slot.state == 3) {
            if (slot.device == kWindow && s.geometry_changed != 0) {
                kiro::RSZDWI(1, s.geometry[1] - s.geometry[0], s.geometry[3] - s.geometry[2], 0);
                kiro::MOVDWI(1, s.geometry[0], s.geometry[2], 0, 4);
                // Clearing the flag before going round again makes the next pass reach SELDEV;
                // left set, it would repeat the resize forever.
                s.geometry_changed = 0;
                continue;
            }
            kiro::SELDEV(slot.device % 100);
            // The colour table is set up again only when the slot really changes, not when the
            // current device is selected once more.
            if (k != s.current)
                ICLTAB(0, slot.colour_kind);
            s.current = k;
        } else {
            slot.colour_kind = is_dummy(slot.device) ? 6 : 1;
            set_options(slot);
            const int opened = slot.device == 101 ? 1 : slot.device;
            kiro::NITDEV(opened);
            GSVERR(saved);
            // An opening counts as good only if no error 23 is recorded and the driver reports the
            // code asked for; device 235 must come back as 35.
            const bool failed = saved == 23 || kiro::current_device_code() != opened % 100;
            if (failed && slot.device == kWindow) {
                display_fallback_message();
                RSTERR();
                // The window's slot is still in state 2, so SETDEV can pass it to device 1, which
                // the next pass then takes up.
                SETDEV(1);
                continue;
            }
            if (failed) {
                // The device did not open: its slot is freed and the device
                // current before stays current, so nothing is drawn on
                // another device in its name.
                if (saved == 23)
                    RSTERR();
                slot = DeviceSlot{};
                // SETDEV had demoted the earlier device to state 1 when the new one was chosen;
                // this makes it the current one again in the table. s.current was not touched yet
                // and still names it.
                if (previous != 0 && slot_at(previous).state == 1)
                    slot_at(previous).state = 3;
                return 1;
            }
            slot.state = 3;
            // Dummies and device 0 take over the colour count of the device before them, and
            // device 0 its colour kind and screen flag as well. With no earlier device, the
            // defaults of an empty slot serve.
            const DeviceSlot before = previous != 0 ? slot_at(previous) : DeviceSlot{};
            if (is_dummy(slot.device)) {
                s.interactive = 0;
                slot.colours = before.colours;
                slot.screen = 0;
            } else if (slot.device == 0) {
                s.interactive = 0;
                slot.colours = before.colours;
                slot.colour_kind = before.colour_kind;
                slot.screen = before.screen;
            } else {
                std::array<int, 18> ints{};
                std::array<float, 1> reals{};
                detail::describe(ints, 18, reals, 1);
                s.interactive = ints[1] > 0 ? 1 : 0;
                slot.screen = ints[15] == 0 || ints[15] == 2 ? 1 : 0;
                slot.colours = ints[17];
                // With plot colour off, a device of these two types is treated as having two
                // colours, whatever number the driver reports.
                if ((ints[15] == 1 || ints[15] == 3) && s.plot_colour == 0)
                    slot.colours = 2;
            }
            s.current = k;
            ICLTAB(1, slot.colour_kind);
            if (slot.device == kWindow) {
                PWDCRE();
                PWDSIZ();
            }
        }

        // Device 101 chosen after another device keeps that device's layout and scale. In the
        // other cases the scale is computed anew, and the slot layout too on a device of type 0 or
        // 2.
        if (!(previous != 0 && slot.device == 101)) {
            std::array<int, 16> ints{};
            std::array<float, 1> reals{};
            detail::describe(ints, 16, reals, 0);
            if (ints[15] == 0 || ints[15] == 2)
                SLTLAY();
            SCLPIC();
        }
        s.size_factor = 1.0F;
        if (reference && kept != 0.0F) {
            std::array<int, 1> ints{};
            std::array<float, 4> reals{};
            detail::describe(ints, 0, reals, 4);
            // The ratio of new to old: 0.5 before and 1.0 now give 2. It stays 1 where no
            // reference was taken or the old value was 0, which avoids a division by zero.
            s.size_factor = reals[3] / kept;
        }
        return 0;
    }
}

// Accepts a device that is chosen but not yet open, so IGDEV can answer between SETDEV and INIDEV,
// while IGOPEN counts only state 3. The result points into the table itself, so later SETDEV or
// CLSDEV calls change what it shows.
const ylda::detail::DeviceSlot* ylda::detail::table_current()
{
    for (const DeviceSlot& slot : state().slots)
        if (slot.state == 2 || slot.state == 3)
            return &slot;
    return nullptr;
}

int ylda::detail::screen_flag()
{
    const DeviceSlot* slot = table_current();
    return slot != nullptr ? slot->screen : 0;
}

int ylda::IGDEV()
{
    if (const DeviceSlot* slot = detail::table_current())
        return slot->device;
    no_current_device("IGDEV");
}

int ylda::IGOPEN()
{
    const auto& slots = state().slots;
    return std::any_of(slots.begin(), slots.end(), [](const DeviceSlot& d) { return d.state == 3; }) ? 1 : 0;
}

void ylda::ENDDSP() {}

// The keyboard line is input tool 2 of the graphics window, which has it
// only once the pick interface has laid the window out; a window opened
// bare for the displays of a run without picking (/INTERFACE=WINDOWS or
// COMMAND) has no keyboard line to place or read.
namespace {
bool has_keyboard_line()
{
    const State& s = state();
    return s.interactive != 0 && s.window_open != 0;
}
}  // namespace

void ylda::TXTPOS(std::span<float, 2> pos, int n)
{
    State& s = state();
    if (!has_keyboard_line())
        return;
    // An x of exactly -1 is the caller's request for the starting position: x becomes 0 and y the
    // second real that the device reports. The caller's pos is updated in either branch and can be
    // passed back for the next line.
    if (pos[0] == -1.0F) {
        std::array<int, 1> ints{};
        std::array<float, 2> reals{};
        detail::describe(ints, 0, reals, 2);
        pos[0] = 0.0F;
        pos[1] = reals[1];
    } else if (n > 0) {
        // Moves down by one n-th of the first slot box's extent: an extent of 20 with n of 40
        // lowers y by 0.5. An n of 0 or less writes the position as given.
        const auto& box = s.slot_boxes[0];
        pos[1] -= (box[4] - box[0]) / static_cast<float>(n);
    }
    kiro::WRITOL(2, {}, 0, pos, 2);
}

void ylda::GTXPOS(std::span<float, 2> pos)
{
    // Without a keyboard line the caller's values stay as they were, so pos should hold something
    // sensible beforehand.
    if (!has_keyboard_line())
        return;
    kiro::REATOL(2, {}, 0, pos, 2);
}

// Closes the open devices whose last two digits match, or every open device when those digits are
// 0. No other device is made current in their place; that takes a new SETDEV.
void ylda::CLSDEV(int device)
{
    State& s = state();
    const int code = device % 100;
    for (int k = 1; k <= kSlots; ++k) {
        DeviceSlot& slot = slot_at(k);
        // Slots that are only current, never opened, are left alone.
        if ((slot.state != 1 && slot.state != 3) || (code != 0 && slot.device % 100 != code))
            continue;
        // The release needs the device number, so it comes before the slot is emptied.
        kiro::RLSDEV(slot.device == 101 ? 1 : slot.device % 100);
        slot = DeviceSlot{};
        // A stale number here would make the next INIDEV treat an emptied slot as the previous
        // device.
        if (s.current == k)
            s.current = 0;
    }
}

float ylda::device_size_factor() { return state().size_factor; }

int ylda::interactive() { return state().interactive; }

ylda::SlotView ylda::device_slot(int slot)
{
    // Slot numbers out of range are pulled to the nearest end, so 0 shows slot 1. The caller gets
    // a copy of the values.
    const DeviceSlot& d = slot_at(std::clamp(slot, 1, kSlots));
    return {d.device, d.state, d.colour_kind, d.colours, d.screen};
}

int ylda::current_slot() { return state().current; }
