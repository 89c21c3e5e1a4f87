#include "datamodel/pg.h"
#include "datamodel/support.h"

#include "tests/datamodel/model.h"

#include <gtest/gtest.h>

using pg::DataType;
using pg::Ptr;

// A view keeps its instance's buffer pinned: with a pool of four buffers,
// creating instances over many records replaces every other buffer, and the
// view still reads and writes its own words.
TEST(ViewTest, StaysValidWhileOtherRecordsPassThroughASmallPool)
{
    TestModel model(true, 4);
    const Ptr header(dorvel::GPTNXT(pg::number(DataType::Header), 1));
    pg::View words(DataType::Header, header);
    ASSERT_EQ(words.length(), pg::layout::header::Size);

    int ierr = 0;
    int last = -1;
    for (int k = 0; k < 20000; ++k) {  // about eight records of auxiliaries
        last = dorvel::NEWDAT(pg::number(DataType::Auxiliary), 2, ierr);
        ASSERT_EQ(ierr, 0);
    }
    EXPECT_GT(last, 6 * dorvel::kWordsPerRecord);
    EXPECT_EQ(words.geti(pg::layout::header::LayoutNumber), pg::kLayoutNumber);
    EXPECT_EQ(words.gettext(pg::layout::header::ProgramId, 6), "RT5821");
    words.puti(pg::layout::header::integer_slot(7), 77);

    std::int32_t value = 0;
    float real = 0;
    pg::GDBVDT(value, 7, real, 0, ierr);
    EXPECT_EQ(value, 77);
}
