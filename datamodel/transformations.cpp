// Transformations (70): numbered T-MATRIX records; named coordinate
// systems are kept as their local-to-global transformation.

#include "datamodel/numbered.h"
#include "datamodel/pg.h"
#include "datamodel/support.h"

#include "store/dorvel.h"

namespace {

using pg::DataType;
using pg::Ptr;
namespace trn = pg::layout::transformation;

constexpr DataType kTransformation = DataType::Transformation;

// The word of an item code of the item routines: 114 or 115.
int item(int code, std::string_view routine)
{
    // Any other code goes to stop_illegal_value, and no return follows it, so callers use the word
    // without testing it.
    if (code == pg::lip::Item114)
        return trn::Item114;
    if (code == pg::lip::Name)
        return trn::Name;
    pg::stop_illegal_value("LIP", code, routine);
}

// Entry i goes to word trn::Matrix + i, so entry 0 lands on trn::Matrix itself and entry 11 on
// trn::Matrix + 11. GTRNDT reads with the same offsets, so the two loops must change together.
void put_matrix(pg::View& words, std::span<const float, 12> matrix)
{
    for (int i = 0; i < 12; ++i)
        words.putr(trn::Matrix + i, matrix[static_cast<std::size_t>(i)]);
}

}  // namespace

void pg::NEWTRN(std::int32_t number, std::span<const float, 12> matrix, Ptr& pointer, int& ierr)
{
    // create gets the number and the duplicate status. A none pointer means that no record was
    // made, so nothing is written and ierr is left as create set it.
    pointer = numbered::create(kTransformation, number, trn::Size, kDuplicateTransformation, "NEWTRN", ierr);
    if (pointer.is_none())
        return;
    {
        // The inner block ends the view's lifetime before set_number works on the same record.
        View words(kTransformation, pointer);
        words.puti(trn::Number, number);
        words.putp(trn::Item114, Ptr::none());
        words.putp(trn::Name, Ptr::none());
        // Kind is 1 until PTRNKD stores another value.
        words.puti(trn::Kind, 1);
        put_matrix(words, matrix);
        words.puti(trn::Unused, 0);
    }
    numbered::set_number(kTransformation, pointer, number);
}

// Overwrites the number and the matrix only. The Item114, Name and Kind words keep what they held,
// and the new number is passed on to set_number after the view has ended.
void pg::PTRNDT(Ptr pointer, std::int32_t number, std::span<const float, 12> matrix)
{
    {
        View words(kTransformation, pointer);
        words.puti(trn::Number, number);
        put_matrix(words, matrix);
    }
    numbered::set_number(kTransformation, pointer, number);
}

void pg::GTRNDT(Ptr pointer, std::int32_t& number, std::span<float, 12> matrix)
{
    const View words(kTransformation, pointer);
    number = words.geti(trn::Number);
    for (int i = 0; i < 12; ++i)
        matrix[static_cast<std::size_t>(i)] = words.getr(trn::Matrix + i);
}

void pg::PTRNKD(Ptr pointer, std::int32_t kind) { View(kTransformation, pointer).puti(trn::Kind, kind); }

void pg::GTRNKD(Ptr pointer, std::int32_t& kind) { kind = View(kTransformation, pointer).geti(trn::Kind); }

void pg::PTRNIP(Ptr pointer, int code, Ptr value)
{
    // The code is resolved before the record is opened, so an illegal one leaves the record
    // untouched.
    const int word = item(code, "PTRNIP");
    View(kTransformation, pointer).putp(word, value);
}

void pg::GTRNIP(Ptr pointer, int code, Ptr& value)
{
    const int word = item(code, "GTRNIP");
    value = View(kTransformation, pointer).getp(word);
}

// Forwards to GTRNIP, so an illegal code is reported under that routine's name.
void pg::GTRNI2(Ptr pointer, int code, Ptr& value) { GTRNIP(pointer, code, value); }

void pg::GIPTRN(std::int32_t number, Ptr& pointer) { pointer = numbered::find(kTransformation, number); }

void pg::GNTTRN(std::int32_t n, Ptr& pointer) { pointer = numbered::nth(kTransformation, n); }

void pg::CNTTRN(int& count) { count = numbered::count(kTransformation); }

void pg::DELTRN(Ptr pointer) { dorvel::DELDAT(number(kTransformation), pointer.value); }
