// Element properties, each a numbered record: cross sections (30), materials
// (40), eccentricities (80), hinges (90) and nodal initial conditions (250).

#include "datamodel/pg.h"
#include "datamodel/numbered.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>

namespace {

using pg::DataType;
using pg::Ptr;
using pg::View;
namespace sct = pg::layout::section;
namespace mat = pg::layout::material;
namespace ecc = pg::layout::eccentricity;
namespace hng = pg::layout::hinge;
namespace ico = pg::layout::initial_condition;

// Copies n reals into consecutive words from first on. The size of reals is not tested here, so
// callers settle it beforehand, through require_fits or a span fixed at six. An n of zero writes
// nothing.
void put_reals(View& words, int first, std::span<const float> reals, int n)
{
    for (int i = 0; i < n; ++i)
        words.putr(first + i, reals[static_cast<std::size_t>(i)]);
}

// The reverse of put_reals, with the same duty on the caller: n must fit both the record and the
// array, which is why the getters pass a count from returned_count or a fixed six.
void get_reals(const View& words, int first, std::span<float> reals, int n)
{
    for (int i = 0; i < n; ++i)
        reals[static_cast<std::size_t>(i)] = words.getr(first + i);
}

// A count given with a value array must fit the array.
void require_fits(std::size_t size, int n, std::string_view what, std::string_view routine)
{
    // For an array of 6, an n of 0 or 6 passes, while 7 and -1 both stop. The array may be longer
    // than n; the surplus is ignored.
    if (n < 0 || static_cast<std::size_t>(n) > size)
        pg::stop_illegal_value(what, n, routine);
}

// What a getter with a capacity returns: min(capacity, stored), never more
// than the caller's array holds.
int returned_count(int capacity, std::size_t size, int stored)
{
    // With 5 reals stored and an array of 8, a capacity of 10 gives 5, a capacity of 3 gives 3 and
    // a capacity of -1 gives 0. The clamp needs stored to be zero or more, which holds for counts
    // that passed require_fits when they were written.
    return std::clamp(std::min(capacity, static_cast<int>(size)), 0, stored);
}

// The material items kept in the shared pointer word, with the codes that
// say which of them it holds.
int shared_code(int lip)
{
    // The result 0 means that the item is not one of the sharing ones. material_word relies on
    // this, so no sharing item may be given the code 0.
    switch (lip) {
    // clang-format off
    case 117: return 20;
    case 130: return 120;
    case 131: return 130;
    case 132: return 140;
    case 133: return 150;
    default: return 0;
        // clang-format on
    }
}

int material_word(int lip)
{
    // Four items have a word of their own; 117 and 130 to 133 all lead to mat::Shared. Whoever
    // gets mat::Shared back must also handle the code word, since the word alone does not tell the
    // five apart. The result -1 marks an unknown item and must be tested before it is used as a
    // word index.
    switch (lip) {
    // clang-format off
    case pg::lip::Item114: return mat::Item114;
    case pg::lip::Name: return mat::Name;
    case pg::lip::Continuation: return mat::Continuation;
    case pg::lip::Transformation: return mat::Transformation;
    default: return shared_code(lip) != 0 ? mat::Shared : -1;
        // clang-format on
    }
}

// Sections have just two pointer items and no shared word. As in material_word, -1 stands for an
// unknown item.
int section_word(int lip) { return lip == pg::lip::Item114 ? sct::Item114 : lip == pg::lip::Name ? sct::Name : -1; }

// Creation shared by eccentricities and hinges: ten words, with the number
// in word 0 and six reals from word 4.
template <typename Fill>
void create_ten(DataType type, std::int32_t number, int duplicate, std::string_view routine,
                std::span<const float, 6> reals, Ptr& pointer, int& ierr, Fill fill)
{
    // On a nonzero ierr nothing is filled in, and pointer stays as numbered::create returned it.
    pointer = pg::numbered::create(type, number, ecc::Size, duplicate, routine, ierr);
    if (ierr != 0)
        return;
    {
        View words(type, pointer);
        // The eccentricity layout serves hinges here too, while GHNGIP reads them back through the
        // hinge layout. Number, Values and Size must therefore agree in both layouts; moving one
        // of them in a single layout would break hinges.
        words.puti(ecc::Number, number);
        // The caller writes just the words that differ between the two types; the number and the
        // six reals are handled here.
        fill(words);
        put_reals(words, ecc::Values, reals, 6);
    }
    // Runs after the block has closed the View, and only for a record that was created and filled.
    pg::numbered::set_number(type, pointer, number);
}

}  // namespace

// --- Cross sections (30) --------------------------------------------------------------

void pg::NEWSCT(std::int32_t number, std::int32_t type, std::int32_t sub_type, std::span<const float> reals, int n,
                Ptr& pointer, int& IERR)
{
    // Tested before anything is created, so an illegal count leaves no half-made record behind.
    require_fits(reals.size(), n, "N", "NEWSCT");
    // The record is made just long enough for its n reals, so its capacity is fixed from here on;
    // PSCTP depends on that.
    pointer = numbered::create(DataType::Section, number, sct::Values + n, kDuplicateSection, "NEWSCT", IERR);
    if (IERR != 0)
        return;
    {
        View words(DataType::Section, pointer);
        pg::require_known_length(words, "NEWSCT");
        words.puti(sct::Number, number);
        words.puti(sct::Type, type);
        words.puti(sct::SubType, sub_type);
        // GSCTIP gives back these empty pointers until PSCTIP stores something.
        words.putp(sct::Item114, Ptr::none());
        words.putp(sct::Name, Ptr::none());
        words.puti(sct::Count, n);
        put_reals(words, sct::Values, reals, n);
    }
    numbered::set_number(DataType::Section, pointer, number);
}

// On entry count is the capacity of the caller's array, on return the number of reals copied. A
// section with 5 reals read with a count of 3 returns 3, so the caller is not told that more are
// stored. Elements past the returned count are left as they were.
void pg::GSCTP(Ptr pointer, std::int32_t& number, std::int32_t& type, std::int32_t& sub_type, std::span<float> reals,
               int& count)
{
    const View words(DataType::Section, pointer);
    pg::require_known_length(words, "GSCTP");
    number = words.geti(sct::Number);
    type = words.geti(sct::Type);
    sub_type = words.geti(sct::SubType);
    count = returned_count(count, reals.size(), words.geti(sct::Count));
    get_reals(words, sct::Values, reals, count);
}

// Rewrites a section in place. The type and the count of reals must equal the stored ones; the
// number, the sub-type and the values may change. The two pointer items are not touched.
void pg::PSCTP(Ptr pointer, std::int32_t number, std::int32_t type, std::int32_t sub_type, std::span<const float> reals,
               int n)
{
    {
        View words(DataType::Section, pointer);
        pg::require_known_length(words, "PSCTP");
        if (words.geti(sct::Type) != type) {
            SPGMSG(-11);
            zantip::SYSERR("PSCTP");
        }
        const int stored = words.geti(sct::Count);
        // The record was created with room for exactly the stored count, so a larger n would run
        // past its end. The message carries both counts, the given one first.
        if (n != stored) {
            SPGMSG(-9);
            zantip::MSGTXT("ARRSCT");
            zantip::MSGINT(n);
            zantip::MSGINT(stored);
            zantip::SYSERR("PSCTP");
        }
        // The test above compares n with the record; this one compares it with the caller's array.
        require_fits(reals.size(), n, "N", "PSCTP");
        words.puti(sct::Number, number);
        words.puti(sct::Type, type);
        words.puti(sct::SubType, sub_type);
        words.puti(sct::Count, n);
        put_reals(words, sct::Values, reals, n);
    }
    // The number may differ from the one the section had before, so it is set anew.
    numbered::set_number(DataType::Section, pointer, number);
}

void pg::PSCTIP(Ptr pointer, int LIP, Ptr value)
{
    const int word = section_word(LIP);
    if (word < 0)
        stop_illegal_value("LIP", LIP, "PSCTIP");
    View(DataType::Section, pointer).putp(word, value);
}

void pg::GSCTIP(Ptr pointer, int LIP, Ptr& value)
{
    const int word = section_word(LIP);
    if (word < 0)
        stop_illegal_value("LIP", LIP, "GSCTIP");
    value = View(DataType::Section, pointer).getp(word);
}

void pg::GIPSCT(std::int32_t number, Ptr& pointer) { pointer = numbered::find(DataType::Section, number); }

void pg::GNTSCT(int n, Ptr& pointer) { pointer = numbered::nth(DataType::Section, n); }

void pg::CNTSCT(int& count) { count = numbered::count(DataType::Section); }

// Deletion goes directly to the store, which takes the data-type's number and the bare pointer
// value.
void pg::DELSCT(Ptr pointer) { dorvel::DELDAT(number(DataType::Section), pointer.value); }

// --- Materials (40) ------------------------------------------------------------------------

void pg::NEWMAT(std::int32_t number, std::int32_t type, std::span<const float> reals, int n, Ptr& pointer, int& IERR)
{
    require_fits(reals.size(), n, "N", "NEWMAT");
    pointer = numbered::create(DataType::Material, number, mat::Values + n, kDuplicateMaterial, "NEWMAT", IERR);
    if (IERR != 0)
        return;
    {
        View words(DataType::Material, pointer);
        pg::require_known_length(words, "NEWMAT");
        words.puti(mat::Number, number);
        words.puti(mat::Type, type);
        // Clears every word from Item114 to Shared, so this range of the layout must hold pointers
        // only.
        for (int w = mat::Item114; w <= mat::Shared; ++w)
            words.putp(w, Ptr::none());
        // shared_code never returns -1, so GMATIP finds none of the five sharing items in a new
        // material.
        words.puti(mat::SharedCode, -1);
        words.puti(mat::Count, n);
        put_reals(words, mat::Values, reals, n);
    }
    numbered::set_number(DataType::Material, pointer, number);
}

// As in GSCTP, count goes in as a capacity and comes back as the number of reals copied.
void pg::GMATP(Ptr pointer, std::int32_t& number, std::int32_t& type, std::span<float> reals, int& count)
{
    const View words(DataType::Material, pointer);
    pg::require_known_length(words, "GMATP");
    number = words.geti(mat::Number);
    type = words.geti(mat::Type);
    count = returned_count(count, reals.size(), words.geti(mat::Count));
    get_reals(words, mat::Values, reals, count);
}

// Items 117 and 130 .. 133 share one word; the code beside it says which of
// them it holds, so a material holds at most one of the five.
void pg::PMATIP(Ptr pointer, int LIP, Ptr value)
{
    const int word = material_word(LIP);
    if (word < 0)
        stop_illegal_value("LIP", LIP, "PMATIP");
    View words(DataType::Material, pointer);
    words.putp(word, value);
    // Pointer and code must change together. Storing item 131 sets the code to 130; storing 117
    // afterwards replaces the pointer and sets the code to 20, so 131 then reads as none. Items
    // with their own word leave the code alone.
    if (word == mat::Shared)
        words.puti(mat::SharedCode, shared_code(LIP));
}

// Identical to PMATIP, so an illegal LIP is reported under that name.
void pg::PMATI2(Ptr pointer, int LIP, Ptr value) { PMATIP(pointer, LIP, value); }

void pg::GMATIP(Ptr pointer, int LIP, Ptr& value)
{
    const int word = material_word(LIP);
    if (word < 0)
        stop_illegal_value("LIP", LIP, "GMATIP");
    const View words(DataType::Material, pointer);
    // Without this test, asking for item 132 while 130 is held would hand back the pointer of 130.
    // A sharing item that is not the one held reads as none, not as an error.
    if (word == mat::Shared && words.geti(mat::SharedCode) != shared_code(LIP))
        value = Ptr::none();
    else
        value = words.getp(word);
}

void pg::GIPMAT(std::int32_t number, Ptr& pointer) { pointer = numbered::find(DataType::Material, number); }

void pg::GNTMAT(int n, Ptr& pointer) { pointer = numbered::nth(DataType::Material, n); }

void pg::CNTMAT(int& count) { count = numbered::count(DataType::Material); }

// --- Eccentricities (80) ---------------------------------------------------------------------

void pg::NEWECC(std::int32_t number, std::int32_t kind, Ptr pointer1, Ptr pointer2, std::span<const float, 6> reals,
                Ptr& pointer, int& IERR)
{
    // The lambda captures by reference, which works because create_ten calls it before returning.
    create_ten(DataType::Eccentricity, number, kDuplicateEccentricity, "NEWECC", reals, pointer, IERR, [&](View& words) {
        words.puti(ecc::Kind, kind);
        words.putp(ecc::Pointer1, pointer1);
        words.putp(ecc::Pointer2, pointer2);
    });
}

void pg::GECCIP(Ptr pointer, std::int32_t& number, std::int32_t& kind, Ptr& pointer1, Ptr& pointer2,
                std::span<float, 6> reals)
{
    const View words(DataType::Eccentricity, pointer);
    number = words.geti(ecc::Number);
    kind = words.geti(ecc::Kind);
    pointer1 = words.getp(ecc::Pointer1);
    pointer2 = words.getp(ecc::Pointer2);
    get_reals(words, ecc::Values, reals, 6);
}

void pg::GIPECC(std::int32_t number, Ptr& pointer) { pointer = numbered::find(DataType::Eccentricity, number); }

void pg::GNTECC(int n, Ptr& pointer) { pointer = numbered::nth(DataType::Eccentricity, n); }

void pg::CNTECC(int& count) { count = numbered::count(DataType::Eccentricity); }

// --- Hinges (90) ---------------------------------------------------------------------------------

void pg::NEWHNG(std::int32_t number, std::int32_t integer1, std::int32_t integer2, Ptr link,
                std::span<const float, 6> reals, Ptr& pointer, int& IERR)
{
    // Only the two integers and the link are particular to hinges; the number and reals are
    // written by create_ten.
    create_ten(DataType::Hinge, number, kDuplicateHinge, "NEWHNG", reals, pointer, IERR, [&](View& words) {
        words.puti(hng::Integer1, integer1);
        words.puti(hng::Integer2, integer2);
        words.putp(hng::Pointer, link);
    });
}

void pg::GHNGIP(Ptr pointer, std::int32_t& number, std::int32_t& integer1, std::int32_t& integer2, Ptr& link,
                std::span<float, 6> reals)
{
    const View words(DataType::Hinge, pointer);
    number = words.geti(hng::Number);
    integer1 = words.geti(hng::Integer1);
    integer2 = words.geti(hng::Integer2);
    link = words.getp(hng::Pointer);
    get_reals(words, hng::Values, reals, 6);
}

void pg::GIPHNG(std::int32_t number, Ptr& pointer) { pointer = numbered::find(DataType::Hinge, number); }

void pg::GNTHNG(int n, Ptr& pointer) { pointer = numbered::nth(DataType::Hinge, n); }

void pg::CNTHNG(int& count) { count = numbered::count(DataType::Hinge); }

// --- Nodal initial conditions (250) --------------------------------------------------------------
// No set-up of this program defines data-type 250, so on a model made here
// these end in the store's stop for a data-type that does not exist.

void pg::NEWICO(std::int32_t number, std::int32_t integer, std::span<const float, 6> reals, Ptr& pointer, int& IERR)
{
    // Asks the store directly for a record of fixed size, without numbered::create and so without
    // a duplicate code.
    pointer = Ptr(dorvel::NEWDAT(pg::number(DataType::InitialCondition), ico::Size, IERR));
    if (IERR != 0) {
        PGERRX(IERR, "NEWICO");
        // The caller gets an empty pointer on failure, whatever the store returned.
        pointer = Ptr::none();
        return;
    }
    {
        View words(DataType::InitialCondition, pointer);
        words.puti(ico::Number, number);
        words.putp(ico::Pointer1, Ptr::none());
        words.putp(ico::Pointer2, Ptr::none());
        words.puti(ico::Integer, integer);
        put_reals(words, ico::Values, reals, 6);
    }
    numbered::set_number(DataType::InitialCondition, pointer, number);
}

// Hands out the number, the integer and the six reals; the two pointer words that NEWICO sets to
// none are not returned.
void pg::GICOIP(Ptr pointer, std::int32_t& number, std::int32_t& integer, std::span<float, 6> reals)
{
    const View words(DataType::InitialCondition, pointer);
    number = words.geti(ico::Number);
    integer = words.geti(ico::Integer);
    get_reals(words, ico::Values, reals, 6);
}
