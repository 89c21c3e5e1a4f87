// The display and hardcopy device lists, the plot file of a hardcopy device,
// and the plot's size, scale and viewport.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/mathematics/qalmik.h"
#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <utility>

namespace {

using ylda::Matrix;
using ylda::detail::State;
using ylda::detail::state;
using Row = std::pair<std::string, int>;

constexpr int kNeutral = 13;
constexpr int kPrinter = 6;

// The display list, before it is compacted to the drivers present.
constexpr std::array<std::pair<std::string_view, int>, 2> kDisplayRows{{{"WINDOWS", 72}, {"DUMMY", 1}}};
constexpr int kCgm = 35;
constexpr int kCgmClearText = 435;
constexpr int kPdf = 94;
constexpr int kSvg = 95;
// A one-page file's name leaves room for its number in the run: "-" and five
// digits.
constexpr std::size_t kRunNumberRoom = 6;
constexpr std::string_view kPlotKey = "HCPY-DEVICE";
constexpr std::size_t kPlotFileName = 120;  // the longest name the kernel creates a plot file under
constexpr int kNameTooLong = 43;
constexpr std::string_view kTemporary = ".tmp";  // the plot file's name while it is written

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

// The hardcopy rows, in their order; a row without a name is never listed.
std::vector<Row> hardcopy_rows()
{
    return {{"TARNO-NEUTRAL", kNeutral}, {"POSTSCRIPT", 90}, {"HPGL-7550", 80}, {"WINDOWS-PRINTER", kPrinter},
            {"HPGL-2", 93},           {"LN03-PLUS", 87}, {"", 235},         {"CGM-BINARY", 335},
            {"", kCgmClearText},      {"PDF", kPdf},     {"SVG", kSvg}};
}

std::vector<Row> present_hardcopy_rows()
{
    std::vector<Row> present;
    for (const Row& row : hardcopy_rows())
        if (!row.first.empty() && driver_present(row.second % 100))
            present.push_back(row);
    return present;
}

// Both lists keep, in their order, the named rows whose driver is present;
// each default is then its list's first row.
void make_lists()
{
    State& s = state();
    if (s.lists_made)
        return;
    s.lists_made = true;
    s.display_list.clear();
    for (const auto& [name, number] : kDisplayRows)
        if (driver_present(number))
            s.display_list.emplace_back(name, number);
    s.hardcopy_list = present_hardcopy_rows();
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

// What stands at a plot file's name: nothing or a plain file (0), or the
// status that refuses it.
int check_plot_name(const std::string& name)
{
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : platform::io_status_of_errno(errno, platform::SystemOp::Open);
    if (S_ISLNK(st.st_mode))
        return ylda::kPlotFileIsLink;
    if (S_ISDIR(st.st_mode))
        return ylda::kPlotFileIsFolder;
    return 0;
}

// A leftover of a run that stopped while it wrote: the name is free again.
// A link or a folder there was put by someone else: it is named and left,
// and refuses the plot file.
int clear_temporary(const std::string& name)
{
    const int status = platform::remove_leftover(name);
    if (status == platform::io_status_of_errno(ELOOP, platform::SystemOp::Open))
        return ylda::kPlotTemporaryIsLink;
    if (status == platform::io_status_of_errno(EISDIR, platform::SystemOp::Other))
        return ylda::kPlotTemporaryIsFolder;
    return status;
}

// Closes the open plot file's unit or descriptor: 0, or the status of the
// close.
int close_plot_handle(const State::PlotFile& file)
{
    if (file.unit)
        return platform::close_unit(file.handle);
    const int closed = kiro::CloseFd(file.handle);
    return closed != 0 ? platform::io_status_of_errno(closed, platform::SystemOp::Write) : 0;
}

ylda::PlotCloseStep failed_step(platform::ReplaceStep step)
{
    switch (step) {
    case platform::ReplaceStep::KeepBackup:
        return ylda::PlotCloseStep::KeepOlder;
    case platform::ReplaceStep::PutInPlace:
        return ylda::PlotCloseStep::PutInPlace;
    case platform::ReplaceStep::MakeDurable:
        return ylda::PlotCloseStep::SyncFolder;
    case platform::ReplaceStep::None:
        break;
    }
    return ylda::PlotCloseStep::Write;
}

// The first file of a run of one-page files stands in place: the numbered
// files of an earlier run under that name, NAME-k.SVG, are no part of the
// new run and are kept as ".bak" (a link among them is left alone).
void keep_older_run(const std::string& start, const std::string& extension)
{
    namespace fs = std::filesystem;
    const fs::path first(start);
    const fs::path folder = first.has_parent_path() ? first.parent_path() : fs::path(".");
    const std::string stem = first.filename().string();
    std::error_code error;
    std::vector<fs::path> older;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= stem.size() + extension.size() || !name.starts_with(stem) || !name.ends_with(extension))
            continue;
        const std::string_view number = std::string_view(name).substr(stem.size(),
                                                                      name.size() - stem.size() - extension.size());
        if (number.find_first_not_of("0123456789") != std::string_view::npos || number.front() == '0')
            continue;
        if (entry.is_regular_file(error) && !entry.is_symlink(error))
            older.push_back(entry.path());
    }
    for (const fs::path& path : older)
        std::rename(path.c_str(), (path.string() + ".bak").c_str());
}

// Ends the open plot file: its writes checked, synced and closed; put in
// place when all of that went through, else removed. 0, or the status of
// the first step that failed, whose kind goes to `step`.
int finish_plot_file(const State::PlotFile& file, ylda::PlotCloseStep& step)
{
    if (!file.unit)
        kiro::FlushFd(file.handle);  // a failure is kept for plot_file_failure
    int status = ylda::plot_file_failure();
    if (status == 0)
        status = file.unit ? platform::sync_unit(file.handle) : platform::file_sync(file.handle);
    if (const int closed = close_plot_handle(file); status == 0)
        status = closed;
    step = status != 0 ? ylda::PlotCloseStep::Write : ylda::PlotCloseStep::None;
    if (status == 0) {
        status = platform::replace_file(file.temporary, file.target);  // the older file kept as ".bak"
        if (status != 0)
            step = failed_step(platform::last_failed_replace_step());
    }
    // After a rename whose folder sync failed the new file stands in place
    // and the name written to is gone: nothing to remove.
    if (status != 0 && step != ylda::PlotCloseStep::SyncFolder)
        ::unlink(file.temporary.c_str());
    if (status == 0 && !file.run_start.empty())
        keep_older_run(file.run_start, file.run_extension);
    return status;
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

std::vector<std::pair<std::string, int>> ylda::plot_formats() { return present_hardcopy_rows(); }

std::string ylda::listed_display_name(int device)
{
    for (const auto& [name, number] : kDisplayRows)
        if (number == device)
            return std::string(name);
    return {};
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
    case kPdf:
        extension = ".PDF";
        break;
    case kSvg:
        extension = ".SVG";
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
    // The whole name or none: a name cut to fit would write, and replace,
    // another file. The name written to until the close is 4 longer.
    std::string file;
    State& s = state();
    const std::size_t room = kPlotFileName - kTemporary.size();
    std::string run_start;
    if (code != kSvg) {
        s.page_run_name.clear();
        if (jurvak::FILNAM(prefix, name, extension, file, room) != jurvak::kNameFits) {
            ierr = kNameTooLong;
            return;
        }
    } else {
        // Each plot is a file of its own: the k-th of the run is NAME-k.SVG,
        // the first NAME.SVG, whose name leaves room for the number.
        if (jurvak::FILNAM(prefix, name, extension, file, room - kRunNumberRoom) != jurvak::kNameFits) {
            ierr = kNameTooLong;
            return;
        }
        const std::string run = std::string(prefix) + '\n' + std::string(name);
        if (run != s.page_run_name) {
            s.page_run_name = run;
            s.page_run_count = 0;
        }
        ++s.page_run_count;
        if (s.page_run_count == 1) {
            jurvak::FILNAM(prefix, std::string(name) + "-", extension, run_start, room);
            run_start.resize(run_start.size() - extension.size());
        } else {
            const std::string numbered = std::string(name) + "-" + std::to_string(s.page_run_count);
            if (jurvak::FILNAM(prefix, numbered, extension, file, room) != jurvak::kNameFits) {
                ierr = kNameTooLong;
                return;
            }
        }
    }
    if (s.plot_file) {
        // A file left open by its caller is ended before another starts.
        int unused = 0;
        CLSPLF(device, s.plot_file->handle, unused);
    }
    State::PlotFile plot{file,
                         file + std::string(kTemporary),
                         way == Way::Unit,
                         -1,
                         run_start,
                         run_start.empty() ? std::string() : extension};
    ierr = check_plot_name(plot.target);
    if (ierr == 0)
        ierr = clear_temporary(plot.temporary);
    if (ierr != 0) {
        if (way == Way::Bytes)
            set_plot_entry(plot_entry('C', -1));
        return;
    }
    if (way == Way::Bytes) {
        unit = kiro::DEVFIL(code, plot.temporary);
        if (unit < 0) {
            const int reason = kiro::OpenFailure();
            ierr = reason != 0 ? platform::io_status_of_errno(reason, platform::SystemOp::Open) : -1;
        }
        set_plot_entry(plot_entry('C', unit));
    } else {
        set_plot_entry(plot_entry('F', unit));
        platform::OpenRequest request;
        request.path = plot.temporary;
        request.disposition = platform::Disposition::New;
        request.form = form == "FORMATTED" ? platform::Form::Formatted : platform::Form::Unformatted;
        ierr = platform::open_unit(unit, request);
    }
    if (ierr != 0)
        return;
    plot.handle = unit;
    s.plot_file = std::move(plot);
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
    State& s = state();
    s.plot_close_step = ylda::PlotCloseStep::None;
    if (s.plot_file) {
        const State::PlotFile file = *s.plot_file;
        ierr = finish_plot_file(file, s.plot_close_step);
        s.plot_file.reset();
    } else {
        // Nothing of this module's is open: what the key names is closed.
        std::string entry;
        jurvak::KEYSTO("GET", kPlotKey, entry);
        entry.resize(10, ' ');
        std::int64_t number = 0;
        const bool numbered = fortran::read_int(std::string_view(entry).substr(1, 9), number) == 0;
        if (device == kCgmClearText || device % 100 == kNeutral || entry[0] == 'F')
            jurvak::CLSSEQ(entry[0] == 'F' && numbered ? static_cast<int>(number) : unit, ierr);
        else if (entry[0] == 'C' && numbered && number > 0)
            kiro::CloseFd(static_cast<int>(number));
    }
    set_plot_entry(std::string(10, ' '));
}

ylda::PlotCloseStep ylda::plot_close_step() { return state().plot_close_step; }

void ylda::discard_plot_file()
{
    State& s = state();
    if (!s.plot_file)
        return;
    const State::PlotFile file = *s.plot_file;
    s.plot_file.reset();
    close_plot_handle(file);
    ::unlink(file.temporary.c_str());
    set_plot_entry(std::string(10, ' '));
}

int ylda::plot_file_failure()
{
    const auto& file = state().plot_file;
    if (!file)
        return 0;
    if (file->unit)
        return platform::unit_write_failure(file->handle);
    const int reason = kiro::WriteFailure(file->handle);
    return reason != 0 ? platform::io_status_of_errno(reason, platform::SystemOp::Write) : 0;
}

int ylda::flush_plot_file()
{
    const auto& file = state().plot_file;
    if (!file)
        return 0;
    // The device is current while it plots: its buffer goes to the file,
    // then the unit's or the descriptor's to the system, so that a full
    // disk shows now.
    kiro::DriverBlock& block = kiro::DRVBLK();
    block.params.fill(0);
    kiro::SNDCTL(0, 'G');
    if (file->unit)
        platform::flush_unit(file->handle);
    else
        kiro::FlushFd(file->handle);
    return plot_file_failure();
}

std::string ylda::plot_file_name()
{
    const auto& file = state().plot_file;
    return file ? file->target : std::string();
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
    const float s = detail::plot_view(n).scale;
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
    std::array<float, 4> shown{};
    SLTBOX(n, shown);
    const detail::PlotView plot = detail::plot_view(n);
    const std::array<float, 4>& slot = plot.slot;
    const float width = slot[1] - slot[0];
    const float m = width != 0.0F ? a * (rect[1] - rect[0]) / width : 1.0F;
    Matrix& t = v.transform;
    t = plot.transform;
    t[at(1, 4)] -= (slot[0] + slot[1]) / 2.0F;
    t[at(2, 4)] -= (slot[2] + slot[3]) / 2.0F;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i)
            t[at(i, j)] *= m;
    t[at(1, 4)] += (rect[0] + rect[1]) / 2.0F;
    t[at(2, 4)] += (rect[2] + rect[3]) / 2.0F;
    s.slot_before_plot = shown;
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
