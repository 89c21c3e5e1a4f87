// The graphics side the application answers with when no program has
// registered one with set_graphics_side(): the application's own tests and
// tools that run it without the graphics modules. It does the least each
// caller relies on.
//
// - One display device, the dummy device 1 named "DUMMY", is always current,
//   so IGDEV never stops the program and the device named at start-up is
//   always the same.
// - The device lists are fixed: the dummy display and the hardcopy devices
//   by name. A default may be changed as the callers expect. A display
//   device is named as the full display list names it (WINDOWS, DUMMY).
// - There are no windows: nothing is drawn, picked or redrawn; the display
//   commands change none of their flags, and the set-ups succeed without
//   effect. The symbol sizes given at set-up are kept for GSYSIZ.
// - Page sizes and orientations are those of a device without choices:
//   "A4" (and "US-LETTER" but for the neutral plot file) and "PORTRAIT".

#include "application/graphics.h"
#include "application/state.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct Device {
    std::string_view name;
    int number;
};

constexpr int kDummyDevice = 1;
constexpr int kNeutralPlotFile = 13;

constexpr Device kDisplayDevices[] = {{"DUMMY", kDummyDevice}};
// The display list's rows, drivers or not: a model may keep the window's.
constexpr Device kListedDisplays[] = {{"WINDOWS", 72}, {"DUMMY", kDummyDevice}};
// clang-format off
constexpr Device kHardcopyDevices[] = {
    {"TARNO-NEUTRAL", kNeutralPlotFile}, {"POSTSCRIPT", 90}, {"HPGL-7550", 80}, {"WINDOWS-PRINTER", 6},
    {"HPGL-2", 93},        {"LN03-PLUS", 87}, {"CGM-BINARY", 335}, {"PDF", 94}, {"SVG", 95},
};
// clang-format on

std::string_view without_trailing_blanks(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

class DefaultGraphics final : public application::GraphicsSide {
public:
    void KIRO() override {}

    void CLSDEV(int) override {}
    void DEFEYE(std::span<const float, 3>) override {}

    void DEVLST(std::string_view key, std::span<std::string> names, std::span<int> numbers, int maximum, int& count,
                int& status) override
    {
        const std::string_view word = without_trailing_blanks(key);
        if (word == "DISPLAY-LIST") {
            list(kDisplayDevices, display_default_, names, numbers, maximum, count, status);
        } else if (word == "HARDCOPY-LIST") {
            list(kHardcopyDevices, hardcopy_default_, names, numbers, maximum, count, status);
        } else if (word == "DISPLAY-DEFAULT") {
            choose_default(kDisplayDevices, display_default_, names, numbers, count, status);
        } else if (word == "HARDCOPY-DEFAULT") {
            choose_default(kHardcopyDevices, hardcopy_default_, names, numbers, count, status);
        } else {
            status = -99;
        }
    }

    std::string listed_display_name(int device) override
    {
        for (const Device& d : kListedDisplays)
            if (d.number == device)
                return std::string(d.name);
        return {};
    }

    float GSYSIZ(int item) override
    {
        return item >= 1 && item <= static_cast<int>(sizes_.size()) ? sizes_[static_cast<std::size_t>(item - 1)] : 0.0F;
    }

    int IGDEV() override { return kDummyDevice; }

    void INIPIC(int, std::span<const float, 3>, std::span<const int>, std::span<const int>, int,
                std::span<const float> sizes, int) override
    {
        sizes_.fill(0.0F);
        std::copy_n(sizes.begin(), std::min(sizes.size(), sizes_.size()), sizes_.begin());
    }

    void KRIORI(std::span<std::string> names, int& count, int& default_index, int maximum) override
    {
        count = 0;
        add(names, maximum, count, "PORTRAIT");
        default_index = 1;
    }

    void KRISIZ(std::span<std::string> names, int& count, int& default_index, int maximum) override
    {
        count = 0;
        add(names, maximum, count, "A4");
        if (hardcopy_default_ != kNeutralPlotFile)
            add(names, maximum, count, "US-LETTER");
        default_index = 1;
    }

    void PWVBTN(std::function<void()>) override {}
    void SETDEV(int) override {}
    void SETPAP(std::string_view, std::string_view) override {}
    void SETPCL(int) override {}
    void SETPRG(std::string_view, std::string_view) override {}
    void SETRSC(int) override {}
    void SETVPT(std::span<const float>, int, int) override {}
    void INIDEV() override {}
    int IGRSC() override { return 0; }
    int IGNVP() override { return 1; }
    void GSPHRE(int, float& size, std::span<float, 3> centre) override
    {
        size = 1.0F;
        std::fill(centre.begin(), centre.end(), 0.0F);
    }
    void SCLTRN(float, std::span<const float, 3>, int) override {}

    void ANNSYM(int) override {}
    void CLRDLD() override {}
    void DEFBTN() override {}
    void DISPCM(int&) override {}
    void NITDSP() override {}
    void PCKINT(int) override {}
    void ADDLST(std::string_view, std::string_view) override {}
    void DELLST(std::string_view, std::string_view) override {}
    void PCKSWT(int, int) override {}
    void PCKTXT(int, std::string_view, std::string_view) override {}
    void PCKSET(int& status) override { status = 0; }
    void PRGBAR(std::string_view, int&, int, int, int&) override {}
    void PLOTCM(int&) override {}
    void QBXSEG(int& graphics_changed) override { graphics_changed = 0; }
    void QBXSPL() override {}
    void ROTACM(int, int& redraw) override { redraw = 0; }
    void SETDSP(int) override {}
    void ZOOMCM(int, int&) override {}
    void RDWMOD() override {}
    void SELBOX(std::int32_t, float& size, std::span<float, 3> centre, int& ierr) override
    {
        size = 1.0F;
        std::fill(centre.begin(), centre.end(), 0.0F);
        ierr = 0;
    }
    void SELDSP(std::int32_t, std::int32_t, std::int32_t) override {}
    void TRFDSP(std::span<const float, 12>) override {}
    void DRWDSP(int, int, int) override {}

private:
    template <std::size_t N>
    static void list(const Device (&devices)[N], int default_number, std::span<std::string> names,
                     std::span<int> numbers, int maximum, int& count, int& status)
    {
        const std::size_t wanted = static_cast<std::size_t>(std::max(maximum, 0));
        const std::size_t n = std::min({N, wanted, names.size(), numbers.size()});
        status = 1;  // also when the default is not among those given
        for (std::size_t i = 0; i < n; ++i) {
            names[i] = devices[i].name;
            numbers[i] = devices[i].number;
            if (devices[i].number == default_number)
                status = static_cast<int>(i) + 1;
        }
        if (N > wanted)
            status = -1;
        count = static_cast<int>(n);
    }

    template <std::size_t N>
    static void choose_default(const Device (&devices)[N], int& default_number, std::span<std::string> names,
                               std::span<int> numbers, int& count, int& status)
    {
        if (!numbers.empty() && numbers[0] >= 1)
            default_number = numbers[0];
        const Device* found = std::find_if(devices, devices + N,
                                           [&](const Device& d) { return d.number == default_number; });
        const bool known = found != devices + N;
        if (!names.empty())
            names[0] = known ? found->name : "UNKNOWN";
        if (!numbers.empty())
            numbers[0] = default_number;
        count = 1;
        status = known ? 0 : -2;
    }

    static void add(std::span<std::string> names, int maximum, int& count, std::string_view name)
    {
        if (count < maximum && static_cast<std::size_t>(count) < names.size())
            names[static_cast<std::size_t>(count++)] = name;
    }

    int display_default_ = kDummyDevice;
    int hardcopy_default_ = kNeutralPlotFile;
    std::array<float, 25> sizes_{};
};

}  // namespace

std::unique_ptr<application::GraphicsSide> application::detail::make_default_graphics()
{
    return std::make_unique<DefaultGraphics>();
}
