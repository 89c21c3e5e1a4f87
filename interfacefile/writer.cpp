// The WRITE command (WRITCM), the writer driver (WSUPEL) and the file that
// is written whole or not at all.
//
// A file is written beside its target (opened "PRINT"); only a file whose
// every record and sync succeeded takes the target's name at its close, the
// older file kept as ".bak". A failure or an ended command discards it, so
// the target keeps what it held and no file ending in IEND can be incomplete.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "application/application.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

using interfacefile::detail::Writing;

constexpr int kWrittenDigit = 4;  // tag digit of occurrence (u, 1): written by this WRITE
constexpr int kDimension = 3;

std::string setting_text(int number, int length = jurvak::kFullNameLength)
{
    std::string text;
    application::GETC(number, text, length);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void message(int number, int level)
{
    application::QBXMSG(number);
    zantip::MSGUSE(level);
}

void message_with_integer(int number, std::int32_t value, int level)
{
    application::QBXMSG(number);
    zantip::MSGINT(value);
    zantip::MSGUSE(level);
}

void WIDENT(Writing& w)
{
    const std::array<float, 4> values{static_cast<float>(w.level), static_cast<float>(w.type),
                                      static_cast<float>(kDimension), 0.0F};
    w.put("IDENT", values);
}

void WDATE(Writing& w, std::string_view program, std::string_view version, std::string_view release)
{
    std::array<std::string, 4> lines;
    for (std::string& line : lines)
        line.assign(interfacefile::kLineWidth, ' ');
    jurvak::LOGHDR(program, version, release, 4, lines);
    const std::array<float, 4> values{1.0F, 0.0F, 4.0F, static_cast<float>(interfacefile::kLineWidth)};
    w.put("DATE", values, lines);
}

void WIEND(Writing& w)
{
    const std::array<float, 1> values{0.0F};
    w.put("IEND", values);
}

// The names of one interface file: the target and the temporary one.
struct FileNames {
    std::string prefix;
    std::string name;
    std::string extension;
    std::string full;
};

FileNames file_names(std::int32_t type)
{
    FileNames f;
    f.prefix = setting_text(application::setting::kFilePrefix);
    f.name = setting_text(application::setting::kInterfaceFileLetter) + std::to_string(type);
    f.extension = setting_text(application::setting::kInterfaceFileExtension);
    jurvak::FILNAM(f.prefix, f.name, f.extension, f.full);
    return f;
}

// Message 5 for a file that could not be opened or made whole.
void file_failed(const std::string& full_name, int iostat)
{
    application::QBXMSG(application::msg::kOpenError);
    zantip::MSGTXT("INTERFACE");
    zantip::MSGTXT(full_name);
    zantip::MSGOPR(iostat);
    zantip::say_missing_folder(iostat, full_name);
    zantip::MSGUSE(-1);
}

// A step of putting the new file in place failed: the step, the file it
// concerned and the system's reason.
void replace_failed(std::string_view step, const std::string& named, int iostat)
{
    zantip::MSGPUT(step);
    zantip::MSGPUT(named);
    zantip::MSGOPR(iostat);
    zantip::MSGUSE(-1);
}

// The occurrence that follows p's subtree in pre-order (none at the end).
pg::Ptr after_subtree(pg::Ptr p, int& ierr)
{
    pg::Ptr next;
    pg::SPRASU(p, next, ierr);
    return next;
}

}  // namespace

bool interfacefile::detail::Writing::put(std::string_view identifier, std::span<const float> values,
                                         std::span<const std::string> text)
{
    int iostat = 0;
    WRTREC(unit, 1, identifier, values, static_cast<int>(values.size()), text, lines, iostat);
    if (iostat == 0)
        return true;
    status = iostat;
    WRIMSG(-99);
    zantip::MSGOPR(iostat);
    zantip::MSGUSE(3);
    return false;
}

namespace {

constexpr int kProgressMinimum = 100;

}  // namespace

interfacefile::detail::Progress::Progress(std::string_view text, int total) : text_(text), total_(total)
{
    application::graphics().PRGBAR(text_, counter_, total_, kProgressMinimum, mode_);
}

interfacefile::detail::Progress::~Progress()
{
    int end = 3;
    application::graphics().PRGBAR(text_, counter_, total_, kProgressMinimum, end);
}

void interfacefile::detail::Progress::step()
{
    application::graphics().PRGBAR(text_, counter_, total_, kProgressMinimum, mode_);
}

bool interfacefile::detail::Writing::going() const { return status == 0 && !vestul::TRMNAT(); }

void interfacefile::WSUPEL(int /*node_flag*/, float /*tolerance*/, std::int32_t type, int level, int /*dimension*/,
                           std::string_view program, std::string_view version, std::string_view release, int unit,
                           int /*formatted*/, int& status)
{
    namespace d = detail;
    Writing w;
    w.unit = unit;
    w.type = type;
    w.level = level;
    // Each step runs only while the ones before it went well.
    auto step = [&w](auto&& writer) {
        if (w.going())
            writer();
    };
    step([&] { WIDENT(w); });
    step([&] { WDATE(w, program, version, release); });
    if (level > 1)
        step([&] { d::WHIERA(w); });
    step([&] { d::WGNODE(w); });
    step([&] { d::WGCOOR(w); });
    // BNMASS: node masses exist only in models of another program; BNINCO:
    // no initial conditions are ever made here. Neither step writes.
    step([&] { d::WBNBCD(w); });
    step([&] { d::WBNTRC(w); });
    step([&] { d::WBNDOF(w); });
    step([&] { d::WBLDEP(w); });
    step([&] { d::WBNIEQ(w); });
    if (level > 1) {
        step([&] {
            int count = 0;
            d::WGELM2(w, count);
            if (w.going()) {
                WRIMSG(-6);
                zantip::MSGINT(count);
                zantip::MSGUSE(0);
            }
        });
    }
    step([&] {
        int count = 0;
        d::WGELM1(w, count);
        if (w.going()) {
            WRIMSG(-7);
            zantip::MSGINT(count);
            zantip::MSGUSE(0);
        }
    });
    // Sections, materials, eccentricities, fixations and unit vectors belong
    // to basic elements, which an assembly has none of; the element
    // references' walk only shows its progress.
    step([&] { d::WGELR1(w); });
    if (level > 1)
        step([&] { d::WBSELL(w); });
    // Global loads and sandwich data: an assembly holds none.
    step([&] { d::WNLOAD(w); });
    step([&] { d::WELOAD(w); });
    step([&] { d::WSET(w); });
    step([&] { WIEND(w); });
    status = w.status;
}

int interfacefile::write_superelement_file(std::int32_t type, int level)
{
    int unit = 0;
    application::GETI(application::setting::kWriteUnit, unit);
    const FileNames f = file_names(type);
    int iostat = 0;
    jurvak::OPNINP(unit, "", f.full, "", "PRINT", setting_text(application::setting::kInterfaceFileForm), iostat);
    if (iostat != 0) {
        file_failed(f.full, iostat);
        return iostat;
    }
    detail::state().abort_said = false;
    int ierr = 0;
    pg::CURSEL(type, 0, ierr);
    int status = ierr;
    if (status == 0) {
        WSUPEL(1, 0.0F, type, level, kDimension, setting_text(application::setting::kProgramName, 10),
               setting_text(application::setting::kProgramVersion, 10),
               setting_text(application::setting::kReleaseDate, 11), unit, 1, status);
    }
    const bool ended = vestul::TRMNAT();
    if (status == 0 && !ended) {
        if (const int sync_status = platform::sync_unit(unit); sync_status != 0) {
            WRIMSG(-99);
            zantip::MSGOPR(sync_status);
            zantip::MSGUSE(3);
            status = sync_status;
        }
    }
    if (status == 0 && !ended) {
        int close_status = 0;
        jurvak::CLSINP(unit, close_status);  // the whole file takes the target's name
        if (close_status == 0) {
            detail::say_file_done("WRITTEN", f.full);
            return 0;
        }
        // The message names the step that failed: keeping the older file,
        // putting the new one in its place, or syncing its folder.
        switch (platform::last_failed_replace_step()) {
        case platform::ReplaceStep::KeepBackup:
            replace_failed("ERROR WHEN KEEPING THE OLDER INTERFACE FILE AS", f.full + ".bak", close_status);
            break;
        case platform::ReplaceStep::PutInPlace:
            replace_failed("ERROR WHEN RENAMING THE NEW INTERFACE FILE TO", f.full, close_status);
            break;
        case platform::ReplaceStep::MakeDurable:
            // The whole new file is in place; only its folder's sync failed.
            replace_failed("ERROR WHEN SYNCING THE FOLDER OF THE NEW INTERFACE FILE", f.full, close_status);
            return close_status;
        case platform::ReplaceStep::None:
            file_failed(f.full, close_status);
            break;
        }
        status = close_status;
    } else {
        platform::discard_unit(unit);
    }
    // The abort is said once: after a writer that gave up on a look-up said
    // it, what became of the file follows as a line of its own.
    const bool said = detail::state().abort_said;
    if (!said)
        WRIMSG(-2);
    zantip::MSGPUT("THE FILE " + f.full + " IS LEFT AS IT WAS");
    zantip::MSGUSE(said ? 0 : -1);
    return status != 0 ? status : -1;
}

application::CommandEnd interfacefile::WRITCM(int /*mode*/, int at_exit, int& status)
{
    status = 0;
    int largest = 0;
    application::GETI(application::setting::kLargestInteger, largest);
    std::int32_t given = 0;
    bool has_given = application::write_superelement_qualifier(given);
    if (has_given) {
        zantip::MSGPUT("Super element number given on the command line : $$$$$$$$$$$");
        zantip::MSGINT(given);
        zantip::MSGUSE(0);
        if (given < 1 || given > largest) {
            zantip::MSGPUT("must be between 1 and $$$$$$$$$$$");
            zantip::MSGINT(largest);
            zantip::MSGUSE(2);
            has_given = false;
        }
    }
    if (at_exit != 0 && !has_given) {
        status = 1;
        return application::CommandEnd::NotLogged;
    }

    std::string prompt;
    if (at_exit == 0)
        application::QBXNXT(-5403, prompt);
    std::int32_t type = 0;
    pg::Ptr root;
    for (;;) {
        if (at_exit != 0) {
            type = given;
        } else {
            if (has_given)
                vestul::DEFTON();
            else
                vestul::NODEFT();
            int value = 0;
            vestul::NXTINT(value, has_given ? given : 0, prompt);
            if (vestul::TRMNAT())
                return application::CommandEnd::NotLogged;
            if (value < 1 || value > largest) {
                message_with_integer(-201, largest, -1);
                vestul::NEWTRY(1);
                continue;
            }
            type = value;
        }
        int exists = 0;
        int ierr = 0;
        pg::EXSSEL(type, 0, exists, ierr);
        std::int32_t level = 0;
        if (ierr == 0 && exists != 0) {
            pg::GIPASU(type, 1, root, ierr);
            if (ierr == 0 && !root.is_none())
                pg::GASUDT(root, 312, level, ierr);
        }
        if (ierr != 0) {
            status = ierr;
            return application::CommandEnd::NotLogged;
        }
        if (exists == 0 || root.is_none())
            message_with_integer(-129, type, -1);
        else if (level <= 1)
            message(-144, -1);
        else
            break;
        if (at_exit != 0) {
            status = 1;
            return application::CommandEnd::NotLogged;
        }
        vestul::NEWTRY(1);
    }

    int ierr = 0;
    const pg::Ptr end = after_subtree(root, ierr);
    // The marks of this WRITE start cleared over the whole subtree.
    dorvel::WalkGuard marking = pg::walk_guard(pg::DataType::ActualSuperelement, "WRITCM");
    for (pg::Ptr p = root; ierr == 0 && !p.is_none() && p != end;) {
        marking.step();
        std::int32_t u = 0;
        pg::GASUDT(p, 204, u, ierr);
        pg::Ptr first;
        if (ierr == 0)
            pg::GIPASU(u, 1, first, ierr);
        if (ierr == 0 && !first.is_none())
            pg::PASUTG(first, kWrittenDigit, 0, ierr);
        pg::Ptr next;
        if (ierr == 0)
            pg::PREASU(p, next, ierr);
        p = next;
    }
    std::int32_t current_type = -1;
    std::int32_t current_index = -1;
    if (ierr == 0)
        pg::WHCSEL(current_type, current_index, ierr);
    dorvel::WalkGuard writing = pg::walk_guard(pg::DataType::ActualSuperelement, "WRITCM");
    for (pg::Ptr p = root; ierr == 0 && status == 0 && !p.is_none() && p != end;) {
        writing.step();
        std::int32_t u = 0;
        std::int32_t l = 0;
        pg::GASUDT(p, 204, u, ierr);
        if (ierr == 0)
            pg::GASUDT(p, 312, l, ierr);
        pg::Ptr first;
        if (ierr == 0)
            pg::GIPASU(u, 1, first, ierr);
        int written = 1;
        if (ierr == 0 && !first.is_none())
            pg::GASUTG(first, kWrittenDigit, written, ierr);
        if (ierr == 0 && written == 0 && l > 1) {
            pg::PASUTG(first, kWrittenDigit, 1, ierr);
            application::QBXMSG(application::msg::kWritingSuperelement);
            zantip::MSGINT(u);
            zantip::MSGINT(l);
            zantip::MSGUSE(0);
            status = write_superelement_file(u, l);
            if (status == 0 && vestul::TRMNAT())
                status = -1;
        }
        pg::Ptr next;
        if (ierr == 0)
            pg::PREASU(p, next, ierr);
        p = next;
    }
    int restore = 0;
    pg::CURSEL(current_type, current_index, restore);
    if (ierr != 0)
        status = ierr;
    if (vestul::TRMNAT())
        return application::CommandEnd::NotLogged;
    return application::CommandEnd::Logged;
}
