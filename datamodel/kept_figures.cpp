// Degree-of-freedom figures kept in a superelement's directory for later
// runs, and the witness in the administration directory that tells whether
// a run of another build may have changed the model since they were kept.

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"
#include "store/dorvel.h"

#include <array>
#include <cstdint>

namespace {

using pg::DataType;
using pg::Ptr;
namespace kf = pg::layout::kept_figures;
namespace wt = pg::layout::witness;

constexpr std::size_t kKeptWords = kf::Size - 1;  // the store's word 0 aside

// The witness instance, the administration directory current; none when the
// file has no witness or one of another layout.
Ptr witness_instance()
{
    int missing = 1, length = 0, own = 0, links = 0, tree = 0, keys = 0, ierr = 0;
    dorvel::INQTYP(pg::number(DataType::KeptFiguresWitness), missing, length, own, links, tree, keys, ierr);
    if (ierr != 0 || missing != 0 || length != 1 || own != 1 || links != 0 || tree != 0 || keys != 0)
        return Ptr::none();
    const Ptr witness(dorvel::GPTNXT(pg::number(DataType::KeptFiguresWitness), 1));
    if (witness.is_none() || witness.value <= 0)
        return Ptr::none();
    const pg::View words(DataType::KeptFiguresWitness, witness);
    return words.length() == wt::Size ? witness : Ptr::none();
}

// A new epoch in the witness, made when missing, with no log length known:
// every figure kept under an earlier epoch is dropped. 0 when the witness
// cannot be made.
std::int32_t next_epoch()
{
    Ptr witness = witness_instance();
    std::int32_t epoch = 1;
    if (witness.is_none()) {
        int ierr = 0;
        dorvel::NEWTYP(pg::number(DataType::KeptFiguresWitness), 2, 1, 1, 0, 0, 0, 0, ierr);
        if (ierr != 0 || !witness_instance().is_none())
            return 0;  // a type 1040 of another layout: nothing is kept in this file
        witness = Ptr(dorvel::NEWDAT(pg::number(DataType::KeptFiguresWitness), wt::Size, ierr));
        if (ierr != 0 || witness.value <= 0)
            return 0;
    } else {
        epoch = pg::View(DataType::KeptFiguresWitness, witness).geti(wt::Epoch) + 1;
        if (epoch <= 0)
            epoch = 1;  // wrapped round after 2^31 epochs: figures of epoch 1 are long dropped
    }
    pg::View words(DataType::KeptFiguresWitness, witness);
    words.puti(wt::Epoch, epoch);
    words.puti(wt::LogLength, -1);
    return epoch;
}

}  // namespace

bool pg::kept_dof_figures(std::span<std::int64_t, 4> figures)
{
    const State& s = state();
    if (s.kept_epoch == 0 || s.current_directory < 0)
        return false;
    std::array<std::int32_t, kKeptWords> words{};
    if (!dorvel::GETKEP(words) || words[kf::Epoch - 1] != s.kept_epoch)
        return false;
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const auto low = static_cast<std::uint32_t>(words[kf::Figures - 1 + 2 * k]);
        const auto high = static_cast<std::uint32_t>(words[kf::Figures + 2 * k]);
        figures[k] = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
    }
    return true;
}

void pg::keep_dof_figures(std::span<const std::int64_t, 4> figures)
{
    State& s = state();
    if (s.current_directory < 0 || s.unit == 0)
        return;
    if (s.kept_epoch == 0) {
        // No epoch trusted in this run: figures kept now start a new one,
        // under which none kept before holds.
        AdministrationScope admin("KEPTFG");
        s.kept_epoch = next_epoch();
        admin.restore();
        if (s.kept_epoch == 0)
            return;
    }
    std::array<std::int32_t, kKeptWords> words{};
    words[kf::Epoch - 1] = s.kept_epoch;
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const auto value = static_cast<std::uint64_t>(figures[k]);
        words[kf::Figures - 1 + 2 * k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        words[kf::Figures + 2 * k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32));
    }
    int ierr = 0;
    dorvel::PUTKEP(words, ierr);  // a directory that cannot take them keeps none
}

void pg::trust_kept_figures(std::int32_t header_log_length)
{
    State& s = state();
    s.kept_epoch = 0;
    if (s.unit == 0)
        return;
    AdministrationScope admin("KEPTFG");
    if (const Ptr witness = witness_instance(); !witness.is_none()) {
        const View words(DataType::KeptFiguresWitness, witness);
        const std::int32_t kept_length = words.geti(wt::LogLength);
        if (header_log_length >= 0 && kept_length == header_log_length)
            s.kept_epoch = words.geti(wt::Epoch);
        else
            s.kept_epoch = next_epoch();  // another build saved the model since: nothing kept holds
    }
    admin.restore();
}

void pg::witness_kept_figures(std::int32_t header_log_length)
{
    State& s = state();
    if (s.unit == 0 || s.kept_epoch == 0)
        return;
    AdministrationScope admin("KEPTFG");
    if (const Ptr witness = witness_instance(); !witness.is_none()) {
        View words(DataType::KeptFiguresWitness, witness);
        if (words.geti(wt::Epoch) == s.kept_epoch)
            words.puti(wt::LogLength, header_log_length);
    }
    admin.restore();
}
