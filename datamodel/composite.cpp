// Composite (sandwich) data (390): layer lists, plates, stiffeners and
// separations, each keyed (type, number) in the composite B-tree (391),
// whose root is the first node instance in address order.
//
// Words 0 and 1 are the type and the number; the rest by type:
//   2 layers     2 integer, 3 nl, 4 .. 3+nl layers                  4 + nl
//   3 plate      2 integer, 3 real, 4 integer, 5 ne, 6 nt,
//                7 .. eccentricities, then nt thickness reals,
//                7+ne+nt integer                                    9 + ne + nt
//   4 stiffener  as a plate with nt section integers, then
//                7+ne+nt integer, 8+ne+nt real                      11 + ne + nt
//   5 separation 2 integer, 3 nd, 4 real, 5 .. 4+nd distances        5 + nd

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>

namespace {

using pg::DataType;
using pg::Ptr;
using pg::View;

constexpr DataType kData = DataType::CompositeData;
constexpr DataType kTree = DataType::CompositeBtree;

enum Type : std::int32_t { kLayers = 2, kPlate = 3, kStiffener = 4, kSeparation = 5 };

// Words of a plate or stiffener.
constexpr int kInteger = 2, kReal = 3, kInteger2 = 4, kNe = 5, kNt = 6, kFirst = 7;
// Words of a layer list and a separation.
constexpr int kCount = 3, kLayerFirst = 4, kSeparationReal = 4;

Ptr tree_root() { return Ptr(dorvel::GPTNXT(pg::number(kTree), 1)); }

// A count above its maximum: the two lines (the count's own, then the
// maximum's), filled with both, and the stop.
[[noreturn]] void stop_count(std::string_view line, std::string_view maximum_line, int count, int maximum,
                             std::string_view routine)
{
    zantip::MSGPUT(line);
    zantip::MSGPUT(maximum_line);
    zantip::MSGINT(count);
    zantip::MSGINT(maximum);
    zantip::SYSERR(routine);
}

constexpr std::string_view kPutMaximum = "than maximum : $$$$$$$$. ";
constexpr std::string_view kGetMaximum = "maximum: $$$$$$$. ";

// A putter's count against the caller's maximum, which must also fit the
// array given.
void check_put_count(std::string_view line, int count, int maximum, std::size_t size, std::string_view routine)
{
    if (count > maximum)
        stop_count(line, kPutMaximum, count, maximum, routine);
    if (count < 0 || static_cast<std::size_t>(count) > size)
        pg::stop_illegal_value("N", count, routine);
}

// A getter's stored count against the caller's maximum; no more than the
// caller's array holds is ever written.
void check_get_count(std::string_view line, int count, int maximum, std::size_t size, std::string_view routine)
{
    const int room = std::min(maximum, static_cast<int>(std::min<std::size_t>(size, 0x7fffffff)));
    if (count > room)
        stop_count(line, kGetMaximum, count, room, routine);
}

void check_type(const View& words, Type type, std::string_view line, std::string_view routine)
{
    const std::int32_t stored = words.geti(pg::layout::composite::Type);
    if (stored == type)
        return;
    zantip::MSGPUT(line);
    zantip::MSGINT(stored);
    zantip::SYSERR(routine);
}

void put_ints(View& words, int first, std::span<const std::int32_t> values, int n)
{
    for (int i = 0; i < n; ++i)
        words.puti(first + i, values[static_cast<std::size_t>(i)]);
}

void put_reals(View& words, int first, std::span<const float> values, int n)
{
    for (int i = 0; i < n; ++i)
        words.putr(first + i, values[static_cast<std::size_t>(i)]);
}

void get_ints(const View& words, int first, std::span<std::int32_t> values, int n)
{
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = words.geti(first + i);
}

void get_reals(const View& words, int first, std::span<float> values, int n)
{
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = words.getr(first + i);
}

// Makes an instance of `size` words with its type and number. A full
// directory comes back in ierr; other store failures stop.
Ptr create(std::int32_t type, std::int32_t number, int size, std::string_view routine, int& ierr)
{
    const Ptr made(dorvel::NEWDAT(pg::number(kData), size, ierr));
    if (ierr != 0) {
        pg::PGERRX(ierr, routine);
        return Ptr::none();
    }
    View words(kData, made);
    words.puti(pg::layout::composite::Type, type);
    words.puti(pg::layout::composite::Number, number);
    return made;
}

// Enters (type, number) in the composite B-tree; a key already there keeps
// its instance, and the new one stays out of the tree with a warning.
void enter(Ptr instance, std::int32_t type, std::int32_t number)
{
    const std::array<std::int32_t, 2> key{type, number};
    const std::array<std::int32_t, 1> data{instance.value};
    int entered = 0;
    pg::PNWBTR(kTree, tree_root(), key, data, {}, entered);
    if (entered != 0)
        return;
    zantip::MSGPUT("Key for COMPOSITE (GSW) data type is already present");
    zantip::MSGPUT("in B-tree. Pointer not inserted");
    zantip::MSGPUT("KEY(1): $$$$$$$$$,  KEY(2): $$$$$$$$ ");
    zantip::MSGINT(type);
    zantip::MSGINT(number);
    zantip::MSGUSE(2);
}

constexpr std::string_view kEccentricitiesLine = "Number of eccentricities: $$$$$$$$, is greater";
constexpr std::string_view kThicknessesLine = "Number of thicknesses : $$$$$$$$, is greater ";
constexpr std::string_view kEccentricitiesGet = "Number of ecc.: $$$$$$$, are larger than ";

// The head a plate and a stiffener share: the integer, the real, the
// second integer, the counts ne and nt, then the ne eccentricities from
// kFirst.
void put_head(View& words, std::int32_t integer, float real, std::int32_t integer2,
              std::span<const std::int32_t> eccentricities, int ne, int nt)
{
    words.puti(kInteger, integer);
    words.putr(kReal, real);
    words.puti(kInteger2, integer2);
    words.puti(kNe, ne);
    words.puti(kNt, nt);
    put_ints(words, kFirst, eccentricities, ne);
}

void get_head(const View& words, std::int32_t& integer, float& real, std::int32_t& integer2,
              std::span<std::int32_t> eccentricities, int ne)
{
    integer = words.geti(kInteger);
    real = words.getr(kReal);
    integer2 = words.geti(kInteger2);
    get_ints(words, kFirst, eccentricities, ne);
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------

void pg::NGSGSW(std::int32_t type, std::int32_t number, std::int32_t integer, std::span<const std::int32_t> layers,
                int nl, int maximum, int& IERR)
{
    const Ptr made = create(type, number, kLayerFirst + nl, "NGSGSW", IERR);
    if (IERR != 0)
        return;
    PGSGSW(made, kLayerFirst + nl, integer, layers, nl, maximum);
    enter(made, type, number);
}

void pg::NPLGSW(std::int32_t type, std::int32_t number, std::int32_t integer, float real,
                std::span<const std::int32_t> eccentricities, int ne, std::int32_t integer2, int maximum_ne,
                std::span<const float> thicknesses, int nt, std::int32_t integer3, int maximum_nt, int& IERR)
{
    const Ptr made = create(type, number, kFirst + 2 + ne + nt, "NPLGSW", IERR);
    if (IERR != 0)
        return;
    PPLGSW(made, integer, real, eccentricities, ne, integer2, maximum_ne, thicknesses, nt, integer3, maximum_nt);
    enter(made, type, number);
}

void pg::NSTGSW(std::int32_t type, std::int32_t number, std::int32_t integer, float real,
                std::span<const std::int32_t> eccentricities, int ne, std::int32_t integer2, int maximum_ne,
                std::span<const std::int32_t> sections, int nt, int maximum_nt, std::int32_t integer3, float real2,
                int& IERR)
{
    const Ptr made = create(type, number, kFirst + 4 + ne + nt, "NSTGSW", IERR);
    if (IERR != 0)
        return;
    PSTGSW(made, integer, real, eccentricities, ne, integer2, maximum_ne, sections, nt, maximum_nt, integer3, real2);
    enter(made, type, number);
}

void pg::NSPGSW(std::int32_t type, std::int32_t number, int maximum, std::int32_t integer, int nd,
                std::span<const float> reals, int& IERR)
{
    const Ptr made = create(type, number, kSeparationReal + 1 + nd, "NSPGSW", IERR);
    if (IERR != 0)
        return;
    PSPGSW(made, maximum, integer, nd, reals);
    enter(made, type, number);
}

// --- Putters -----------------------------------------------------------------------------

// The length argument is the instance's, which its creation fixed; it is
// not used here.
void pg::PGSGSW(Ptr pointer, int, std::int32_t integer, std::span<const std::int32_t> layers, int nl, int maximum)
{
    check_put_count("Number of layers: $$$$$$$$, is greater ", nl, maximum, layers.size(), "PGSGSW");
    View words(kData, pointer);
    check_type(words, kLayers, "Unknown TYPE: $$$$$$$$,is not GSLAYER.  ", "PGSGSW");
    words.puti(kInteger, integer);
    words.puti(kCount, nl);
    put_ints(words, kLayerFirst, layers, nl);
}

void pg::PPLGSW(Ptr pointer, std::int32_t integer, float real, std::span<const std::int32_t> eccentricities, int ne,
                std::int32_t integer2, int maximum_ne, std::span<const float> thicknesses, int nt,
                std::int32_t integer3, int maximum_nt)
{
    check_put_count(kEccentricitiesLine, ne, maximum_ne, eccentricities.size(), "PPLGSW");
    check_put_count(kThicknessesLine, nt, maximum_nt, thicknesses.size(), "PPLGSW");
    View words(kData, pointer);
    check_type(words, kPlate, "Unknown TYPE: $$$$$$$$,is not GSLPLATE.  ", "PPLGSW");
    put_head(words, integer, real, integer2, eccentricities, ne, nt);
    put_reals(words, kFirst + ne, thicknesses, nt);
    words.puti(kFirst + ne + nt, integer3);
}

void pg::PSTGSW(Ptr pointer, std::int32_t integer, float real, std::span<const std::int32_t> eccentricities, int ne,
                std::int32_t integer2, int maximum_ne, std::span<const std::int32_t> sections, int nt, int maximum_nt,
                std::int32_t integer3, float real2)
{
    check_put_count(kEccentricitiesLine, ne, maximum_ne, eccentricities.size(), "PSTGSW");
    check_put_count(kThicknessesLine, nt, maximum_nt, sections.size(), "PSTGSW");
    View words(kData, pointer);
    check_type(words, kStiffener, "UNKNOWN TYPE: $$$$$$$$, IS NOT STIFFENER.  ", "PSTGSW");
    put_head(words, integer, real, integer2, eccentricities, ne, nt);
    put_ints(words, kFirst + ne, sections, nt);
    words.puti(kFirst + ne + nt, integer3);
    words.putr(kFirst + ne + nt + 1, real2);
}

// reals: the real of word 4, then the nd distances.
void pg::PSPGSW(Ptr pointer, int maximum, std::int32_t integer, int nd, std::span<const float> reals)
{
    check_put_count("Number of Dist. between stiffeners : $$$$$$$$, is greater ", nd, maximum,
                    reals.empty() ? 0 : reals.size() - 1, "PSPGSW");
    // The real of word 4 comes first in the array, also when there are no
    // distances.
    if (reals.empty())
        stop_illegal_value("N", nd, "PSPGSW");
    View words(kData, pointer);
    check_type(words, kSeparation, "UNKNOWN TYPE: $$$$$$$$, IS NOT SEPARATION CARD.", "PSPGSW");
    words.puti(kInteger, integer);
    words.puti(kCount, nd);
    put_reals(words, kSeparationReal, reals, 1 + nd);
}

// --- Getters -----------------------------------------------------------------------------

void pg::GGSGSW(Ptr pointer, int& length, std::int32_t& integer, std::span<std::int32_t> layers, int& nl, int maximum)
{
    const View words(kData, pointer);
    const int stored = words.geti(kCount);
    check_get_count("Number of layers: $$$$$$$, are larger than ", stored, maximum, layers.size(), "GGSGSW");
    length = words.length();
    integer = words.geti(kInteger);
    nl = stored;
    get_ints(words, kLayerFirst, layers, nl);
}

void pg::GPLGSW(Ptr pointer, std::int32_t& integer, float& real, std::span<std::int32_t> eccentricities, int& ne,
                std::int32_t& integer2, int maximum_ne, std::span<float> thicknesses, int& nt, std::int32_t& integer3,
                int maximum_nt)
{
    const View words(kData, pointer);
    const int stored_ne = words.geti(kNe);
    const int stored_nt = words.geti(kNt);
    check_get_count(kEccentricitiesGet, stored_ne, maximum_ne, eccentricities.size(), "GPLGSW");
    check_get_count("Number of Thick.ref.: $$$$$$$, are larger than ", stored_nt, maximum_nt, thicknesses.size(),
                    "GPLGSW");
    ne = stored_ne;
    nt = stored_nt;
    get_head(words, integer, real, integer2, eccentricities, ne);
    get_reals(words, kFirst + ne, thicknesses, nt);
    integer3 = words.geti(kFirst + ne + nt);
}

void pg::GSTGSW(Ptr pointer, std::int32_t& integer, float& real, std::span<std::int32_t> eccentricities, int& ne,
                std::int32_t& integer2, int maximum_ne, std::span<std::int32_t> sections, int& nt, int maximum_nt,
                std::int32_t& integer3, float& real2)
{
    const View words(kData, pointer);
    const int stored_ne = words.geti(kNe);
    const int stored_nt = words.geti(kNt);
    check_get_count(kEccentricitiesGet, stored_ne, maximum_ne, eccentricities.size(), "GSTGSW");
    check_get_count("Number of Sections: $$$$$$$, are larger than ", stored_nt, maximum_nt, sections.size(), "GSTGSW");
    ne = stored_ne;
    nt = stored_nt;
    get_head(words, integer, real, integer2, eccentricities, ne);
    get_ints(words, kFirst + ne, sections, nt);
    integer3 = words.geti(kFirst + ne + nt);
    real2 = words.getr(kFirst + ne + nt + 1);
}

void pg::GSPGSW(Ptr pointer, int maximum, std::int32_t& integer, int& nd, std::span<float> reals)
{
    const View words(kData, pointer);
    const int stored = words.geti(kCount);
    check_get_count("Number of dist.: $$$$$$$, are larger than ", stored, maximum, reals.empty() ? 0 : reals.size() - 1,
                    "GSPGSW");
    integer = words.geti(kInteger);
    nd = stored;
    if (!reals.empty())
        get_reals(words, kSeparationReal, reals, 1 + nd);
}

// --- Keys and look-up ----------------------------------------------------------------------

void pg::GGSWKY(Ptr pointer, std::int32_t& type, std::int32_t& number)
{
    const View words(kData, pointer);
    type = words.geti(layout::composite::Type);
    number = words.geti(layout::composite::Number);
}

void pg::GFSGSW(Ptr& pointer) { pointer = Ptr(dorvel::GPTNXT(pg::number(kData), 1)); }

void pg::GNXGSW(Ptr pointer, Ptr& next) { next = Ptr(dorvel::GPTNXT(pg::number(kData), pointer.value)); }

void pg::GIPGSW(std::int32_t number, Ptr& pointer)
{
    const std::array<std::int32_t, 2> key{kLayers, number};
    std::array<std::int32_t, 1> data{dorvel::kNoPointer};
    std::int32_t sequence = 0;
    int found = 0;
    GETBTR(kTree, tree_root(), key, sequence, data, {}, found);
    pointer = found != 0 ? Ptr(data[0]) : Ptr::none();
}
