#include "datamodel/numbered.h"

#include "store/dorvel.h"

pg::Ptr pg::numbered::find(DataType type, std::int32_t number)
{
    int position = 0;
    return Ptr(dorvel::GPTKEY(pg::number(type), 1, number, position));
}

pg::Ptr pg::numbered::nth(DataType type, int n)
{
    std::int32_t value = 0;
    return Ptr(dorvel::GPTSEQ(pg::number(type), 1, n, value));
}

int pg::numbered::count(DataType type)
{
    int live = 0;
    dorvel::ANTDAT(pg::number(type), live);
    return live;
}

pg::Ptr pg::numbered::create(DataType type, std::int32_t number, int words, int duplicate,
                             std::string_view routine, int& ierr)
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
