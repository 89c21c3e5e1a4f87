/*
 * Finds auxiliaries by number through a key lookup and makes one of them current, recording the
 * choice in the shared state. The plain lookup switches no record itself; both callers here enter
 * the administration record first.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

void pg::GIPAUX(int iaux, Ptr& pointer, int& ierr)
{
    ierr = 0;
    int position = 0;
    // A missing number shows as a none pointer, not through ierr, which stays 0.
    pointer = Ptr(pg::key_lookup(number(DataType::Auxiliary), 1, iaux, position));
}

void pg::EXSAUX(int iaux, int& exists, int& ierr)
{
    ierr = 0;
    AdministrationScope admin("EXSAUX");
    Ptr pointer;
    GIPAUX(iaux, pointer, ierr);
    exists = pointer.is_none() ? 0 : 1;
    admin.restore();
}

void pg::CURAUX(int iaux, int& ierr)
{
    ierr = 0;
    State& s = state();
    // -1 deselects: the three fields are cleared before the switch, so they are reset even when
    // make_current fails.
    if (iaux == -1) {
        s.current_directory = -1;
        s.current_prototype = Ptr::none();
        s.current_auxiliary = Ptr::none();
        PGERRX(ierr = make_current(kAdministrationRecord), "CURAUX");
        return;
    }
    int exists = 0;
    EXSAUX(iaux, exists, ierr);
    if (exists == 0) {
        SPGMSG(-112);
        zantip::MSGINT(iaux);
        zantip::SYSERR("CURAUX");
    }
    // The existence test's administration scope has ended by now, so the record is made current
    // again for the lookup and the directory read.
    if ((ierr = make_current(kAdministrationRecord)) != 0)
        return PGERRX(ierr, "CURAUX");
    Ptr pointer;
    GIPAUX(iaux, pointer, ierr);
    const int record = View(DataType::Auxiliary, pointer).geti(layout::auxiliary::Directory);
    if ((ierr = make_current(record)) != 0)
        return PGERRX(ierr, "CURAUX");
    // Assigned only after both switches succeed; an early error return skips these assignments.
    s.current_directory = record;
    s.current_prototype = Ptr::none();
    s.current_auxiliary = pointer;
}

// No set-up of this program defines the ACFD data-type of an auxiliary (its
// number and layout belong to other programs of the family), so its readers
// stop rather than read words they cannot place.
void pg::GIPACF(int, Ptr&) { pg::stop_not_in_this_program("GIPACF"); }
void pg::GACFD1(Ptr, std::array<std::int32_t, 3>&) { pg::stop_not_in_this_program("GACFD1"); }
void pg::GACFD2(Ptr, std::array<std::int32_t, 2>&, std::array<float, 3>&) { pg::stop_not_in_this_program("GACFD2"); }
void pg::GACFD3(Ptr, std::int32_t&, float&, std::array<Ptr, 2>&, std::array<Ptr, 2>&, std::array<Ptr, 4>&)
{
    pg::stop_not_in_this_program("GACFD3");
}
void pg::GACFD4(Ptr, Ptr&, Ptr&) { pg::stop_not_in_this_program("GACFD4"); }
