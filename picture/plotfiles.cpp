// The display and hardcopy device lists, the plot file of a hardcopy device,
// and the plot's size, scale and viewport.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/mathematics/qalmik.h"
#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace {

using ylda::Matrix;
using ylda::detail::State;
using ylda::detail::state;
using Row = std::pair<std::string, int>;

constexpr int kNeutral = 13;
constexpr int kPrinter = 6;
constexpr int kCgm = 35;
constexpr int kCgmClearText = 435;
constexpr std::string_view kPlotKey = "HCPY-DEVICE";
constexpr std::size_t kPlotFileName = 120;  // the longest name the kernel creates a plot file under
constexpr int kNameTooLong = 43;

constexpr std::size_t at(int row, int column)  // 1-based, by columns
{
    return static_cast<std::size_t>((column - 1) * 4 + (row - 1));
}

bool driver_present(int code)
{
    int result = 0;
    kiro::INQDRV(code, result);
    return result == 1;
}

// Both lists keep, in their order, the named rows whose driver is present;
// each default is then its list's first row.
void make_lists()
{
    State& s = state();
    if (s.lists_made)
        return;
    s.lists_made = true;
    const Row display[] = {{"WINDOWS", 72}, {"DUMMY", 1}};
    const Row hardcopy[] = {{"TARNO-NEUTRAL", kNeutral},
                            {"POSTSCRIPT", 90},
                            {"HPGL-7550", 80},
                            {"WINDOWS-PRINTER", kPrinter},
                            {"HPGL-2", 93},
                            {"LN03-PLUS", 87},
                            {"", 235},
                            {"CGM-BINARY", 335},
                            {"", kCgmClearText}};
    s.display_list.clear();
    s.hardcopy_list.clear();
    for (const Row& row : display)
        if (!row.first.empty() && driver_present(row.second))
            s.display_list.push_back(row);
    for (const Row& row : hardcopy)
        if (!row.first.empty() && driver_present(row.second % 100))
            s.hardcopy_list.push_back(row);
    s.display_default = s.display_list.empty() ? 0 : s.display_list.front().second;
    s.hardcopy_default_device = s.hardcopy_list.empty() ? 0 : s.hardcopy_list.front().second;
}

const Row* find(const std::vector<Row>& list, int number)
{
    const auto found = std::find_if(list.begin(), list.end(), [number](const Row& r) { return r.second == number; });
    return found != list.end() ? &*found : nullptr;
}

void give_list(const std::vector<Row>& list, int default_number, std::span<std::string> names, std::span<int> numbers,
               int maximum, int& count, int& status)
{
    const std::size_t n = std::min(
        {list.size(), static_cast<std::size_t>(std::max(maximum, 0)), names.size(), numbers.size()});
    status = 1;
    for (std::size_t i = 0; i < n; ++i) {
        names[i] = list[i].first;
        numbers[i] = list[i].second;
        if (list[i].second == default_number)
            status = static_cast<int>(i) + 1;
    }
    if (list.size() > static_cast<std::size_t>(std::max(maximum, 0)))
        status = -1;
    count = static_cast<int>(n);
}

// A number typed by a user may name a device that cannot be opened: it
// becomes the default only when its list has it or its driver is present.
void give_default(const std::vector<Row>& list, int& default_number, std::span<std::string> names,
                  std::span<int> numbers, int& count, int& status)
{
    count = 1;
    if (names.empty() || numbers.empty()) {
        status = -2;
        return;
    }
    const int wanted = numbers[0];
    if (wanted >= 1) {
        if (find(list, wanted) == nullptr && !driver_present(wanted % 100)) {
            names[0] = "UNKNOWN";
            status = -2;
            return;
        }
        default_number = wanted;
    }
    const Row* row = find(list, default_number);
    names[0] = row != nullptr ? row->first : "UNKNOWN";
    numbers[0] = default_number;
    status = row != nullptr ? 0 : -2;
}

std::string plot_entry(char kind, int number) { return std::string(1, kind) + fortran::I(9, number); }

void set_plot_entry(std::string value) { jurvak::KEYSTO("PUT", kPlotKey, value); }

std::string trimmed(std::string_view text) { return std::string(wimpel::trimmed(text)); }

// An existing plot file is kept as "<name>.bak", as for every file opened
// new; false when it is there and cannot be moved aside.
bool keep_backup(const std::string& name)
{
    std::error_code error;
    if (!std::filesystem::exists(name, error))
        return true;
    return jurvak::RenameFile(name, name + ".bak") == 1;
}

}  // namespace

void ylda::DEVLST(std::string_view key, std::span<std::string> names, std::span<int> numbers, int maximum, int& count,
                  int& status)
{
    make_lists();
    State& s = state();
    const std::string word = trimmed(key);
    if (word == "DISPLAY-LIST") {
        give_list(s.display_list, s.display_default, names, numbers, maximum, count, status);
    } else if (word == "HARDCOPY-LIST") {
        give_list(s.hardcopy_list, s.hardcopy_default_device, names, numbers, maximum, count, status);
    } else if (word == "DISPLAY-DEFAULT") {
        give_default(s.display_list, s.display_default, names, numbers, count, status);
    } else if (word == "HARDCOPY-DEFAULT") {
        give_default(s.hardcopy_list, s.hardcopy_default_device, names, numbers, count, status);
    } else if (word == "DEVICE-NAME") {
        count = 1;
        if (names.empty() || numbers.empty()) {
            status = -3;
            return;
        }
        if (const Row* row = find(s.display_list, numbers[0])) {
            names[0] = row->first;
            status = 1;
        } else if (const Row* hard = find(s.hardcopy_list, numbers[0])) {
            names[0] = hard->first;
            status = 2;
        } else {
            names[0] = "UNKNOWN";
            status = -3;
        }
    } else {
        status = -99;
    }
}

int ylda::hardcopy_default()
{
    const State& s = state();
    if (s.hardcopy_default)
        return s.hardcopy_default();
    make_lists();
    return state().hardcopy_default_device;
}

void ylda::OPNPLF(std::string_view, int device, int& unit, std::string_view prefix, std::string_view name,
                  std::string& extension, int& ierr)
{
    const int code = device % 100;
    const int variant = std::max(device / 100, 2);
    enum class Way { None, Bytes, Unit };
    Way way = Way::Bytes;
    std::string_view form;
    switch (code) {
    case kNeutral:
        extension = ".PLO";
        way = Way::Unit;
        form = "UNFORMATTED";
        break;
    case 90:
        extension = ".PS";
        break;
    case 80:
        extension = ".HP70";
        break;
    case 9:
        extension = ".HP74";
        break;
    case 87:
        extension = ".LN03";
        break;
    case 93:
        extension = ".HPG2";
        break;
    case kCgm:
        if (variant > 4) {
            extension = " ";
            ierr = -3;
            return;
        }
        extension = variant == 2 ? ".CGMC" : variant == 3 ? ".CGM" : ".CGMT";
        if (variant == 4) {
            way = Way::Unit;
            form = "FORMATTED";
        }
        break;
    case kPrinter:
        extension = " ";
        way = Way::None;
        break;
    default:
        extension = " ";
        ierr = -3;
        return;
    }
    ierr = 0;
    set_plot_entry("N" + std::string(9, ' '));
    if (way == Way::None)
        return;
    if (way == Way::Bytes) {
        // The whole name or none: a name cut to fit would write, and
        // truncate, another file.
        std::string file;
        if (jurvak::FILNAM(prefix, name, extension, file, kPlotFileName) != jurvak::kNameFits) {
            ierr = kNameTooLong;
            return;
        }
        unit = keep_backup(file) ? kiro::DEVFIL(code, file) : -1;
        if (unit < 0)
            ierr = -1;
        set_plot_entry(plot_entry('C', unit));
    } else {
        set_plot_entry(plot_entry('F', unit));
        jurvak::OPNSEQ(unit, prefix, name, extension, "NEW", form, ierr);
    }
    if (code == kCgm) {
        const std::array<int, 3> options{unit, 1, variant};
        kiro::NITOPT(options, 3);
    } else {
        const std::array<int, 1> options{unit};
        kiro::NITOPT(options, 1);
    }
}

void ylda::CLSPLF(int device, int unit, int& ierr)
{
    ierr = 0;
    std::string entry;
    jurvak::KEYSTO("GET", kPlotKey, entry);
    entry.resize(10, ' ');
    std::int64_t number = 0;
    const bool numbered = fortran::read_int(std::string_view(entry).substr(1, 9), number) == 0;
    if (device == kCgmClearText || device % 100 == kNeutral || entry[0] == 'F') {
        // The unit recorded at the open is the one closed: a caller that
        // hands in a composite number still closes the file it opened.
        jurvak::CLSSEQ(entry[0] == 'F' && numbered ? static_cast<int>(number) : unit, ierr);
    } else if (entry[0] == 'C' && numbered && number > 0) {
        kiro::CloseFd(static_cast<int>(number));
    }
    set_plot_entry(std::string(10, ' '));
}

void ylda::GMXPLT(int paper, float& size)
{
    const State& s = state();
    if (hardcopy_default() == kNeutral) {
        constexpr std::array<float, 5> kSizes{0.56F, 0.40F, 0.28F, 0.20F, 0.14F};
        size = kSizes[static_cast<std::size_t>(std::clamp(paper, 1, 5) - 1)];
        return;
    }
    size = 0.92F * static_cast<float>(std::min(s.page_width, s.page_height)) / 1000.0F;
}

void ylda::PLTSCL(float a, float b, int n, int& round, float& scale, float& factor)
{
    PSZSET();
    float s = 0.0F;
    GETSCL(n, s);
    const float r = b != 0.0F ? s * PSZGET() * a / b : 0.0F;
    factor = 1.0F;
    if (IGFSCL(n) != 0 && IGZOOM() == 0 && r > 0.0F && r < 0.1F) {
        // A standard scale 1 : m, with m the next nice number above 1 / r.
        const float k = 1.0F / r;
        float m = 0.0F;
        qalmik::NICNUM(k, m);
        scale = m;
        round = 0;
        factor = k / m;
        return;
    }
    scale = r;
    round = 1;
}

void ylda::PLTVPT(std::span<const float, 4> rect, float a, int n, Matrix& old)
{
    State& s = state();
    auto& v = s.viewports[static_cast<std::size_t>(std::clamp(n, 1, kViewportSlots) - 1)];
    old = v.transform;
    std::array<float, 4> slot{};
    SLTBOX(n, slot);
    const float width = slot[1] - slot[0];
    const float m = width != 0.0F ? a * (rect[1] - rect[0]) / width : 1.0F;
    Matrix& t = v.transform;
    t[at(1, 4)] -= (slot[0] + slot[1]) / 2.0F;
    t[at(2, 4)] -= (slot[2] + slot[3]) / 2.0F;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i)
            t[at(i, j)] *= m;
    t[at(1, 4)] += (rect[0] + rect[1]) / 2.0F;
    t[at(2, 4)] += (rect[2] + rect[3]) / 2.0F;
    s.slot_before_plot = slot;
    SLTSET(rect, n);
}

// The slot's box goes back with the transformation: a view rebuilt later
// (a turn, a new eye direction) centres the model on the slot it is drawn
// in, not on the plot's drawing area.
void ylda::RSTVPT(int n, const Matrix& old)
{
    State& s = state();
    s.viewports[static_cast<std::size_t>(std::clamp(n, 1, kViewportSlots) - 1)].transform = old;
    if (s.slot_before_plot)
        SLTSET(*s.slot_before_plot, n);
    s.slot_before_plot.reset();
    PSZSET();
}

void ylda::PLTPOS(float x, float y, float size, int n)
{
    const std::array<float, 3> p{x, y, 0.0F};
    set_pen_point(n, p);
    SSYSIZ(6, size);
}
