#pragma once
// Ends the run on a test model and opens the model file again as the next
// run would: the data model on the existing file, nothing selected.

#include "datamodel/pg.h"
#include "tests/datamodel/model.h"

#include <gtest/gtest.h>

#include <string>

inline void reopen(TestModel& model)
{
    ASSERT_EQ(model.restart(), 0);
    std::string program;
    int version = 0, ierr = 0;
    pg::NPGFIL(TestModel::kUnit, -1, 0, program, version, ierr);
    ASSERT_EQ(ierr, 0);
}
