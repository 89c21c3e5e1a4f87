// Structural concepts (700) and their attributes (701), which interface
// files of other programs of the family carry. No set-up of this program
// defines these data-types, so on a model made here every routine ends in
// the store's stop for a data-type that does not exist; on a model whose
// superelement has them, the words are laid out as below.
//
// Concept, 14 words, in the order of its items' letters:
//   0 reference word, 1 B, 2 C, 3 D, 4 E, 5 F, 6 G, 7 H, 8 I, 9 J, 10 K,
//   11 L, 12 M, 13 N
//   (C, D, G, H, I integers; the others pointers)
// Attribute, 5 + n words:
//   0 name, 1 reference word, 2 description line, 3 kind, 4 n, 5 .. reals

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "store/dorvel.h"

#include <algorithm>

namespace {

using pg::DataType;
using pg::Ptr;
using pg::View;

constexpr DataType kConcept = DataType::Concept;
constexpr DataType kAttribute = DataType::ConceptAttribute;

namespace co {
inline constexpr int Reference = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7, I = 8, J = 9, K = 10, L = 11,
                     M = 12, N = 13, Size = 14;
}
namespace at {
inline constexpr int Name = 0, Reference = 1, Description = 2, Kind = 3, Count = 4, Values = 5;
}

// A view of a concept or attribute whose length the store knows.
struct Words : View {
    Words(DataType type, Ptr instance, std::string_view routine) : View(type, instance)
    {
        pg::require_known_length(*this, routine);
    }
};

// The first instance in address order that `match` accepts, or none.
template <typename Match>
Ptr first_matching(DataType type, Match match)
{
    for (int p = dorvel::GPTNXT(pg::number(type), 1); p != dorvel::kNoPointer; p = dorvel::GPTNXT(pg::number(type), p)) {
        if (match(View(type, Ptr(p))))
            return Ptr(p);
    }
    return Ptr::none();
}

}  // namespace

// --- Concepts ---------------------------------------------------------------------------

void pg::NEWSCO(std::int32_t reference, Ptr N, std::int32_t C, std::int32_t D, Ptr E, Ptr F, Ptr J, std::int32_t G,
                std::int32_t H, Ptr M, Ptr L, Ptr& pointer, int& IERR)
{
    pointer = Ptr(dorvel::NEWDAT(number(kConcept), co::Size, IERR));
    if (IERR != 0) {
        PGERRX(IERR, "NEWSCO");
        pointer = Ptr::none();
        return;
    }
    Words words(kConcept, pointer, "NEWSCO");
    words.puti(co::Reference, reference);
    words.putp(co::N, N);
    words.putp(co::B, Ptr::none());
    words.puti(co::C, C);
    words.puti(co::D, D);
    words.putp(co::E, E);
    words.putp(co::F, F);
    words.putp(co::J, J);
    words.puti(co::G, G);
    words.puti(co::H, H);
    words.putp(co::K, Ptr::none());
    words.puti(co::I, -1);
    words.putp(co::M, M);
    words.putp(co::L, L);
}

void pg::GETSCO(Ptr pointer, std::int32_t& reference, Ptr& N, Ptr& B, std::int32_t& C, std::int32_t& D, Ptr& E, Ptr& F,
                Ptr& J, std::int32_t& G, std::int32_t& H, Ptr& K, std::int32_t& I, Ptr& M, Ptr& L)
{
    const Words words(kConcept, pointer, "GETSCO");
    reference = words.geti(co::Reference);
    N = words.getp(co::N);
    B = words.getp(co::B);
    C = words.geti(co::C);
    D = words.geti(co::D);
    E = words.getp(co::E);
    F = words.getp(co::F);
    J = words.getp(co::J);
    G = words.geti(co::G);
    H = words.geti(co::H);
    K = words.getp(co::K);
    I = words.geti(co::I);
    M = words.getp(co::M);
    L = words.getp(co::L);
}

void pg::PDSCO1(Ptr pointer, Ptr F, Ptr J)
{
    Words words(kConcept, pointer, "PDSCO1");
    words.putp(co::F, F);
    words.putp(co::J, J);
}

void pg::PDSCO2(Ptr pointer, std::int32_t C, std::int32_t D, Ptr E, std::int32_t G, std::int32_t H)
{
    Words words(kConcept, pointer, "PDSCO2");
    words.puti(co::C, C);
    words.puti(co::D, D);
    words.putp(co::E, E);
    words.puti(co::G, G);
    words.puti(co::H, H);
}

void pg::PDSCO3(Ptr pointer, Ptr M, Ptr L)
{
    Words words(kConcept, pointer, "PDSCO3");
    words.putp(co::M, M);
    words.putp(co::L, L);
}

void pg::PDSCO4(Ptr pointer, Ptr N) { Words(kConcept, pointer, "PDSCO4").putp(co::N, N); }

void pg::PDSCO5(Ptr pointer, Ptr K, std::int32_t I)
{
    Words words(kConcept, pointer, "PDSCO5");
    words.putp(co::K, K);
    words.puti(co::I, I);
}

void pg::PDISCO(Ptr pointer, std::int32_t value) { Words(kConcept, pointer, "PDISCO").puti(co::Reference, value); }

void pg::GESCOP(Ptr pointer, std::int32_t& value) { value = Words(kConcept, pointer, "GESCOP").geti(co::Reference); }

void pg::GIPSCO(std::int32_t value, Ptr& pointer)
{
    pointer = first_matching(kConcept, [value](const View& words) { return words.geti(co::Reference) == value; });
}

void pg::CNTSCO(int& count)
{
    count = 0;
    dorvel::ANTDAT(number(kConcept), count);
}

// --- Concept attributes -------------------------------------------------------------------

void pg::NEWSCA(std::int32_t reference, Ptr name, std::int32_t kind, std::span<const float> reals, int n, Ptr& pointer,
                int& IERR)
{
    if (n < 0 || static_cast<std::size_t>(n) > reals.size())
        stop_illegal_value("N", n, "NEWSCA");
    pointer = Ptr(dorvel::NEWDAT(number(kAttribute), at::Values + n, IERR));
    if (IERR != 0) {
        PGERRX(IERR, "NEWSCA");
        pointer = Ptr::none();
        return;
    }
    Words words(kAttribute, pointer, "NEWSCA");
    words.putp(at::Name, name);
    words.puti(at::Reference, reference);
    words.putp(at::Description, Ptr::none());
    words.puti(at::Kind, kind);
    words.puti(at::Count, n);
    for (int i = 0; i < n; ++i)
        words.putr(at::Values + i, reals[static_cast<std::size_t>(i)]);
}

// n is the capacity of the caller's array on input and the stored count on
// output; no more reals than the array holds are written.
void pg::GETSCA(Ptr pointer, std::int32_t& reference, Ptr& name, Ptr& description, std::int32_t& kind,
                std::span<float> reals, int& n)
{
    const Words words(kAttribute, pointer, "GETSCA");
    reference = words.geti(at::Reference);
    name = words.getp(at::Name);
    description = words.getp(at::Description);
    kind = words.geti(at::Kind);
    const int stored = words.geti(at::Count);
    const int room = std::clamp(std::min(n, static_cast<int>(reals.size())), 0, stored);
    for (int i = 0; i < room; ++i)
        reals[static_cast<std::size_t>(i)] = words.getr(at::Values + i);
    n = stored;
}

void pg::PDISCA(Ptr pointer, std::int32_t value) { Words(kAttribute, pointer, "PDISCA").puti(at::Reference, value); }

// Only the reference word and the kind are read while scanning.
void pg::GIPSCA(std::int32_t reference, std::int32_t kind, Ptr& pointer)
{
    pointer = first_matching(kAttribute, [reference, kind](const View& words) {
        return words.geti(at::Reference) == reference && words.geti(at::Kind) == kind;
    });
}

void pg::DELSCA(Ptr pointer)
{
    if (pointer.is_none())
        return;
    Ptr name, description;
    {
        const Words words(kAttribute, pointer, "DELSCA");
        name = words.getp(at::Name);
        description = words.getp(at::Description);
    }
    dorvel::DELDAT(number(kAttribute), pointer.value);
    if (!name.is_none())
        DELNAM(name);
    if (!description.is_none())
        DELDES(description);
}

void pg::DELDES(Ptr line) { dorvel::DELDAT(number(DataType::Description), line.value); }
