/*
 * Registers the model's data-types with the store, one family per NTP routine, and makes the
 * B-tree roots and the node permutation root that must exist from the start. NTPALL runs the
 * families in a fixed order and stops at the first nonzero status. Within a family the local
 * helpers return a status without reporting it, each further step runs only while that status is
 * 0, and finish hands the result to the caller and to PGERRX. A tree's node type has to be defined
 * before NEWBTR can make a node of it. The coordinate root is the one root kept in the shared
 * state.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "store/dorvel.h"

#include <initializer_list>

namespace {

using pg::DataType;
using pg::Ptr;

// Defines the data-types of `types` with links and keys as given; stops at
// the first status.
struct TypeDef {
    DataType type;
    bool links;
    int keys;
};

// Works through the list in order. When an entry fails, the ones before it stay defined, because
// nothing is undone here, and the ones after it are not tried. An empty list gives 0.
int define_all(std::initializer_list<TypeDef> types)
{
    for (const TypeDef& t : types)
        if (int ierr = pg::define_type(t.type, t.links, t.keys); ierr != 0)
            return ierr;
    return 0;
}

// Goes to the store directly instead of through define_type. The status is only returned, and the
// caller passes it to finish.
int define_avl(DataType type)
{
    int ierr = 0;
    dorvel::AVLTYP(pg::number(type), 2, ierr);
    return ierr;
}

// A B-tree node data-type and the root node of its tree.
int define_btree_with_root(DataType type, int k, int a, int b, Ptr& root)
{
    if (int ierr = pg::define_btree_type(type); ierr != 0)
        return ierr;
    // NEWBTR has no status argument, so a none root is the only sign that it failed. It has
    // already given the store's own status to PGERRX, and the caller gets kDirectoryOverflow in
    // its place.
    pg::NEWBTR(type, root, k, a, b);
    return root.is_none() ? pg::kDirectoryOverflow : 0;
}

// Last step of the family routines. PGERRX is called for a zero status as well.
void finish(int status, std::string_view routine, int& ierr)
{
    ierr = status;
    pg::PGERRX(ierr, routine);
}

}  // namespace

void pg::NTPALL(int& ierr)
{
    ierr = 0;
    NTPBND(ierr);
    // Every later call has the same guard, so ierr keeps the first failure and is not overwritten
    // by a later success. Families defined before the failure stay defined.
    if (ierr == 0)
        NTPDEP(ierr);
    if (ierr == 0)
        NTPECC(ierr);
    if (ierr == 0)
        NTPEL(ierr);
    if (ierr == 0)
        NTPHNG(ierr);
    if (ierr == 0)
        NTPLOD(ierr);
    if (ierr == 0)
        NTPMAT(ierr);
    if (ierr == 0)
        NTPNOD(ierr);
    if (ierr == 0)
        NTPSCT(ierr);
    if (ierr == 0)
        NTPTRN(ierr);
    if (ierr == 0)
        NTPARR(DataType::VirtualArrayPage, ierr);
    if (ierr == 0)
        NTPGSW(ierr);
    if (ierr == 0)
        NTPNAM(ierr);
    if (ierr == 0)
        NTPDES(ierr);
    if (ierr == 0)
        NTPSET(ierr);
    if (ierr == 0)
        NTPBLB(ierr);
    if (ierr == 0)
        NTPSOC(ierr);
    if (ierr == 0)
        NTPIEQ(ierr);
}

void pg::NTPBND(int& ierr) { finish(define_all({{DataType::BoundaryCondition, true, 1}}), "NTPBND", ierr); }
void pg::NTPDEP(int& ierr) { finish(define_all({{DataType::LinearDependency, false, 0}}), "NTPDEP", ierr); }
void pg::NTPECC(int& ierr) { finish(define_all({{DataType::Eccentricity, true, 1}}), "NTPECC", ierr); }
void pg::NTPHNG(int& ierr) { finish(define_all({{DataType::Hinge, true, 1}}), "NTPHNG", ierr); }
void pg::NTPMAT(int& ierr) { finish(define_all({{DataType::Material, true, 1}}), "NTPMAT", ierr); }
void pg::NTPSCT(int& ierr) { finish(define_all({{DataType::Section, true, 1}}), "NTPSCT", ierr); }
void pg::NTPTRN(int& ierr) { finish(define_all({{DataType::Transformation, true, 1}}), "NTPTRN", ierr); }
void pg::NTPDES(int& ierr) { finish(define_all({{DataType::Description, false, 0}}), "NTPDES", ierr); }
void pg::NTPBLB(int& ierr) { finish(define_all({{DataType::CompositeCompanion, true, 0}}), "NTPBLB", ierr); }
void pg::NTPSOC(int& ierr) { finish(define_all({{DataType::IncludedLocation, false, 0}}), "NTPSOC", ierr); }
void pg::NTPIEQ(int& ierr) { finish(define_all({{DataType::NodeInequality, false, 0}}), "NTPIEQ", ierr); }

void pg::NTPARR(DataType type, int& ierr) { finish(define_all({{type, false, 0}}), "NTPARR", ierr); }

void pg::NTPEL(int& ierr)
{
    int status = define_all({{DataType::Element, true, 2}});
    if (status == 0)
        status = define_avl(DataType::ElementNodeTree);
    finish(status, "NTPEL", ierr);
}

void pg::NTPLOD(int& ierr)
{
    // If LoadHead fails, neither the index tree nor LoadData is attempted, and the status of
    // LoadHead is the one reported.
    int status = define_all({{DataType::LoadCase, true, 1}, {DataType::LoadHead, true, 0}});
    if (status == 0)
        status = define_avl(DataType::LoadIndexTree);
    if (status == 0)
        status = define_all({{DataType::LoadData, true, 0}});
    finish(status, "NTPLOD", ierr);
}

void pg::NTPNOD(int& ierr)
{
    State& s = state();
    int status = define_all({{DataType::Node, true, 1}});
    // Program switches choose the optional node types: 2 the masses, 6 the permutation tree, 3 the
    // element links and 1 the coordinate tree. With all four off, only Node is defined.
    if (status == 0 && PRGSWT(2))
        status = define_all({{DataType::NodeMass, false, 0}});
    if (status == 0 && PRGSWT(6)) {
        status = define_avl(DataType::NodePermutationTree);
        int count = 0;
        if (status == 0)
            dorvel::ANTDAT(number(DataType::NodePermutationTree), count);
        // A root is made only when the store holds no instance of this type, so a tree that is
        // already there is kept and gets no second root.
        if (status == 0 && count == 0) {
            std::int32_t root = -1;
            dorvel::NEWAVL(number(DataType::NodePermutationTree), root, status);
        }
    }
    if (status == 0 && PRGSWT(3))
        status = define_all({{DataType::NodeElementLink, false, 0}});
    // Cleared before switch 1 is tested, so that with the switch off, or after an earlier failure,
    // the state holds none instead of a root from a previous call.
    s.coordinate_root = Ptr::none();
    if (status == 0 && PRGSWT(1))
        status = define_btree_with_root(DataType::NodeCoordinateBtree, 1, 1, 0, s.coordinate_root);
    finish(status, "NTPNOD", ierr);
}

// The roots of the name and composite-data B-trees are not kept: made first,
// each is the first instance of its data-type in address order, where their
// users find it.
void pg::NTPGSW(int& ierr)
{
    Ptr root;
    int status = define_all({{DataType::CompositeData, false, 0}});
    if (status == 0)
        status = define_btree_with_root(DataType::CompositeBtree, 2, 1, 0, root);
    finish(status, "NTPGSW", ierr);
}

void pg::NTPNAM(int& ierr)
{
    Ptr root;
    int status = define_all({{DataType::Name, false, 0}});
    if (status == 0)
        status = define_btree_with_root(DataType::NameBtree, 1, 1, 0, root);
    finish(status, "NTPNAM", ierr);
}

// Each set makes its own member B-tree.
void pg::NTPSET(int& ierr)
{
    int status = define_all({{DataType::Set, true, 0}});
    if (status == 0)
        status = define_btree_type(DataType::SetMemberBtree);
    finish(status, "NTPSET", ierr);
}

void pg::NTPBTR(DataType type) { define_btree_type(type); }

// The counts k, a and b fix the node's size through node_size. On failure the status is reported
// here, root becomes none and no word is written.
void pg::NEWBTR(DataType type, Ptr& root, int k, int a, int b)
{
    namespace t = layout::btree;
    int ierr = 0;
    root = Ptr(dorvel::NEWDAT(number(type), t::node_size(k, a, b), ierr));
    if (ierr != 0) {
        PGERRX(ierr, "NEWBTR");
        root = Ptr::none();
        return;
    }
    View words(type, root);
    // The new node is a complete empty tree: level 1, no entries and no neighbour on either side.
    // The counts that sized it are stored with it as KeyWords, IntegerWords and RealWords.
    words.puti(t::Level, 1);
    words.puti(t::Entries, 0);
    words.puti(t::KeyWords, k);
    words.putp(t::Previous, Ptr::none());
    words.putp(t::Next, Ptr::none());
    words.puti(t::IntegerWords, a);
    words.puti(t::RealWords, b);
}
