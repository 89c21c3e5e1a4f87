#include "datamodel/numbered.h"
#include "datamodel/support.h"

#include "store/dorvel.h"

pg::Ptr pg::numbered::find(DataType type, std::int32_t number)
{
    // Every family keeps the number in word 0. A record whose word 0 no
    // longer holds the key's value (a boundary condition given the number 0
    // keeps its key) does not count, so the pairs with this value are walked
    // back from the last one the store gives.
    int position = 0;
    Ptr record(pg::key_lookup(pg::number(type), 1, number, position));
    while (!record.is_none()) {
        if (View(type, record).geti(0) == number)
            return record;
        std::int32_t value = 0;
        record = Ptr(pg::key_at(pg::number(type), 1, --position, value));
        if (value != number)
            return Ptr::none();
    }
    return Ptr::none();
}

pg::Ptr pg::numbered::nth(DataType type, int n)
{
    std::int32_t value = 0;
    return Ptr(pg::key_at(pg::number(type), 1, n, value));
}

int pg::numbered::count(DataType type)
{
    int live = 0;
    dorvel::ANTDAT(pg::number(type), live);
    return live;
}

pg::Ptr pg::numbered::create(DataType type, std::int32_t number, int words, int duplicate, std::string_view routine,
                             int& ierr)
{
    ierr = 0;
    if (number != 0 && !find(type, number).is_none()) {
        ierr = duplicate;
        return Ptr::none();
    }
    const Ptr record(dorvel::NEWDAT(pg::number(type), words, ierr));
    if (ierr != 0) {
        PGERRX(ierr, routine);
        return Ptr::none();
    }
    return record;
}

void pg::numbered::set_number(DataType type, Ptr record, std::int32_t number)
{
    dorvel::CNGKEY(pg::number(type), record.value, 1, number);
}
