#pragma once
// A test model with one superelement made and selected, for the data-types
// that live in a superelement's directory.

#include "datamodel/pg.h"
#include "tests/datamodel/model.h"
#include "tests/datamodel/reopen.h"

#include <gtest/gtest.h>

#include <cstdint>

class SelectedModel : public ::testing::Test {
protected:
    static constexpr std::int32_t kSuperelement = 12;

    void SetUp() override
    {
        int ierr = 0;
        pg::NEWSEL(kSuperelement, 0, ierr);
        ASSERT_EQ(ierr, 0);
        pg::CURSEL(kSuperelement, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }

    // Ends the run, opens the model file again and selects the superelement.
    void reopen()
    {
        ::reopen(model_);
        int ierr = 0;
        pg::CURSEL(kSuperelement, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }

    TestModel model_;
};
