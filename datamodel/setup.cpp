#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <cmath>

namespace {

using pg::DataType;
using pg::Ptr;

// After a refusal the data model is open on no file, so nothing is ever
// written to it; status -2000.
void forget_refused_file(int& ierr)
{
    pg::State& s = pg::state();
    s.unit = 0;
    s.backup = 0;
    ierr = pg::kBadModelFile;
}

// Refuses a file that is not a model file of this library, or one too old:
// message -114 with the value found, at the default level.
void refuse_model_file(std::int32_t found, int& ierr)
{
    pg::SPGMSG(-114);
    zantip::MSGINT(found);
    zantip::MSGUSE(-1);
    forget_refused_file(ierr);
}

// Refuses a file whose first record is no directory of the store: it is not
// a model file at all, so it is not called too old.
void refuse_foreign_file(int& ierr)
{
    zantip::MSGPUT("THE FILE IS NOT A MODEL FILE");
    zantip::MSGUSE(-1);
    forget_refused_file(ierr);
}

// Refuses a model file whose length disagrees with its record 1's count of
// records: cut short, reads of the missing records would fail all through
// the run; longer, the next record made would overwrite one in use.
void refuse_file_length(int counted, std::int64_t held, int& ierr)
{
    zantip::MSGPUT(held < counted ? "THE MODEL FILE IS DAMAGED: IT HOLDS $$$$$$$$$ OF ITS $$$$$$$$$ RECORDS"
                                  : "THE MODEL FILE IS DAMAGED: IT HOLDS $$$$$$$$$ RECORDS, NOT $$$$$$$$$");
    zantip::MSGINT(static_cast<std::int32_t>(held));
    zantip::MSGINT(counted);
    zantip::MSGUSE(-1);
    forget_refused_file(ierr);
}

// Defines a data-type in mode 1 (it must be new) with a length word and an
// own pointer.
void define_new(DataType type, int keys, int& ierr) { dorvel::NEWTYP(pg::number(type), 1, 1, 1, 0, 0, keys, 0, ierr); }

void create_file(int unit, int backup, std::string& program, int& version, int& ierr)
{
    pg::State& s = pg::state();
    dorvel::NITFIL(unit, backup, ierr);
    if (ierr != 0) {
        // Nothing of the data model was made: a status the error exit lets
        // through goes back to the caller as it is.
        pg::PGERRX(ierr, "NPGFIL");
        return;
    }
    const int record = dorvel::NEWDIR(unit, backup, pg::kAdministrationDirectoryId, ierr);
    if (ierr != 0) {
        pg::PGERRX(ierr, "NPGFIL");
        return;
    }
    if (record != pg::kAdministrationRecord) {
        pg::SPGMSG(-104);
        zantip::MSGINT(record);
        zantip::SYSERR("NPGFIL");
    }
    if ((ierr = pg::make_current(record)) != 0)
        return pg::PGERRX(ierr, "NPGFIL");
    for (auto [type, keys] : {std::pair{DataType::Header, 0}, std::pair{DataType::Auxiliary, 1},
                              std::pair{DataType::Prototype, 1}, std::pair{DataType::ActualSuperelement, 1}}) {
        define_new(type, keys, ierr);
        if (ierr != 0)
            return pg::PGERRX(ierr, "NPGFIL");
    }

    namespace h = pg::layout::header;
    const Ptr header(dorvel::NEWDAT(pg::number(DataType::Header), h::Size, ierr));
    if (ierr != 0)
        return pg::PGERRX(ierr, "NPGFIL");
    {
        pg::View words(DataType::Header, header);
        words.puti(h::LayoutNumber, pg::kLayoutNumber);
        words.puti(h::Version, s.version);
        words.puttext(h::ProgramId, s.program_id, pg::kProgramIdLength);
        words.puti(h::IntegerSlots, s.integer_slots);
        words.puti(h::RealSlots, s.real_slots);
    }

    // The root of the ASU tree: type 0, instance 1, level 1. Its tag and
    // matrix words stay as the store made them.
    namespace a = pg::layout::asu;
    const Ptr root(dorvel::NEWDAT(pg::number(DataType::ActualSuperelement), a::Size, ierr));
    if (ierr != 0)
        return pg::PGERRX(ierr, "NPGFIL");
    {
        pg::View words(DataType::ActualSuperelement, root);
        words.putp(a::Back, Ptr::none());
        words.putp(a::FirstChild, Ptr::none());
        words.putp(a::NextSibling, Ptr::none());
        words.puti(a::Type, 0);
        words.puti(a::Index, 1);
        words.puti(a::Position, 0);
        words.puti(a::Level, 1);
        words.puti(a::Origin, 0);
    }
    dorvel::CNGKEY(pg::number(DataType::ActualSuperelement), root.value, 1, 0);

    program = s.program_id;
    version = s.version;
}

// Every failure to read or check the administration directory or the header
// refuses the file: a wrong or damaged file must send the user back to the
// dialogue, never stop the run.
void check_file(std::string& program, int& version, int& ierr)
{
    int counted = 0;
    std::int64_t held = 0;
    if (dorvel::check_file_length(pg::state().unit, counted, held) == dorvel::kCreatedRecordsWrong)
        return refuse_file_length(counted, held, ierr);
    if (pg::make_current(pg::kAdministrationRecord) != 0)
        return refuse_foreign_file(ierr);
    int missing = 1, length_word = 0, own_pointer = 0, links = 0, tree = 0, keys = 0, status = 0;
    dorvel::INQTYP(pg::number(DataType::Header), missing, length_word, own_pointer, links, tree, keys, status);
    if (status != 0 || missing != 0 || length_word == 0 || own_pointer == 0 || links != 0 || keys != 0)
        return refuse_model_file(0, ierr);
    const Ptr header = pg::header_instance();
    if (header.is_none())
        return refuse_model_file(0, ierr);

    namespace h = pg::layout::header;
    pg::View words(DataType::Header, header);
    if (words.length() < h::ProgramId + h::ProgramIdWords)
        return refuse_model_file(0, ierr);
    const std::int32_t layout = words.geti(h::LayoutNumber);
    version = words.geti(h::Version);
    program = words.gettext(h::ProgramId, pg::kProgramIdLength);
    if (layout != pg::kLayoutNumber)
        refuse_model_file(layout, ierr);
}

}  // namespace

void pg::NPGFIL(int iunit, int backup, int new_file, std::string& program, int& version, int& ierr)
{
    ierr = 0;
    State& s = state();
    s.unit = iunit;
    s.backup = backup;
    s.last_child = {};
    s.directory_owners = {};
    s.kept_epoch = 0;
    if (new_file == 1)
        create_file(iunit, backup, program, version, ierr);
    else
        check_file(program, version, ierr);
}

namespace {

// The header words of integer slot n and real slot n, after checking n
// against the counts the header holds.
int integer_slot_word(const pg::View& header, int n, std::string_view routine)
{
    if (header.geti(pg::layout::header::IntegerSlots) < n)
        pg::stop_illegal_value("IXIARR", n, routine);
    return pg::layout::header::integer_slot(n);
}

int real_slot_word(const pg::View& header, int n, std::string_view routine)
{
    if (header.geti(pg::layout::header::RealSlots) < n)
        pg::stop_illegal_value("IXRARR", n, routine);
    return pg::layout::header::real_slot(1) + (n - 1) * pg::state().real_words;
}

// Runs `access` on the header's words with the administration directory
// current, then makes the selected directory current again. Status -2000
// when the data model is open on no model file (a refused one, say) or the
// file has no header: the windup may ask after a refused open.
template <typename Access>
void with_header(std::string_view routine, int& ierr, Access access)
{
    ierr = 0;
    if (pg::state().unit == 0) {
        ierr = pg::kBadModelFile;
        return;
    }
    pg::AdministrationScope admin(routine);
    if (const pg::Ptr header = pg::header_instance(); header.is_none()) {
        ierr = pg::kBadModelFile;
    } else {
        pg::View words(pg::DataType::Header, header);
        access(words);
    }
    admin.restore();
}

}  // namespace

void pg::GDBVDT(std::int32_t& ivalue, int ixiarr, float& rvalue, int ixrarr, int& ierr)
{
    with_header("GDBVDT", ierr, [&](const View& words) {
        if (ixiarr > 0)
            ivalue = words.geti(integer_slot_word(words, ixiarr, "GDBVDT"));
        if (ixrarr > 0) {
            rvalue = words.getr(real_slot_word(words, ixrarr, "GDBVDT"));
            // A setting is a number: NaN or infinity is no value the
            // program kept.
            if (!std::isfinite(rvalue))
                damaged_instances(DataType::Header, "GDBVDT");
        }
    });
}

void pg::PDBVDT(std::int32_t ivalue, int ixiarr, float rvalue, int ixrarr, int& ierr)
{
    with_header("PDBVDT", ierr, [&](View& words) {
        if (ixiarr > 0)
            words.puti(integer_slot_word(words, ixiarr, "PDBVDT"), ivalue);
        if (ixrarr > 0)
            words.putr(real_slot_word(words, ixrarr, "PDBVDT"), rvalue);
    });
}
