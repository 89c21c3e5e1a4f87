#pragma once
// A model file in a fresh temporary directory with the data model set up on
// it as the program does at start: the store, the type descriptors of this
// program, then NPGFIL on a file just made.

#include "datamodel/pg.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include "tests/datamodel/stops.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <string>

// The stop seam resets every module up to the data model when the test
// model is made and when it goes.
class TestModel : public StopSeam {
public:
    static constexpr int kUnit = 21;
    static constexpr const char* kProgram = "RT5821";
    static constexpr int kVersion = 70401;

    // new_file: make the model; otherwise only the store and descriptors are
    // set up and open() is left to the test.
    explicit TestModel(bool new_file = true, int pool_buffers = 0)
    {
        dorvel::set_pool_size_for_tests(pool_buffers);
        dorvel::IFILST(4, 4, 4, 4, 4, 8);
        set_up_descriptors();
        if (new_file) {
            EXPECT_EQ(open(platform::Disposition::New), 0);
            std::string program;
            int version = 0, ierr = 0;
            pg::NPGFIL(kUnit, -1, 1, program, version, ierr);
            EXPECT_EQ(ierr, 0);
        }
    }
    static void set_up_descriptors()
    {
        pg::reset_for_tests();
        pg::declare_all_types(kProgram, kVersion, 1, 1, 4, 10000000);
    }

    // Opens the model file on the test's unit as a direct-access file.
    int open(platform::Disposition disposition)
    {
        platform::OpenRequest request;
        request.path = path();
        request.disposition = disposition;
        request.access = platform::Access::Direct;
        request.form = platform::Form::Unformatted;
        request.record_length = dorvel::kBytesPerRecord;
        return platform::open_unit(kUnit, request);
    }

    // Saves, closes and forgets the model as the end of a run does.
    void close()
    {
        dorvel::SAVFIL();
        dorvel::CLSFIL(kUnit, -1);
        platform::close_unit(kUnit);
    }

    // Ends the run on the model file and starts another on it, as far as
    // NPGFIL, which is left to the test.
    int restart()
    {
        close();
        dorvel::reset_for_tests();
        dorvel::IFILST(4, 4, 4, 4, 4, 8);
        set_up_descriptors();
        return open(platform::Disposition::Old);
    }

    std::string path() const { return dir / "model.qdb"; }

    support::TempDir dir;
};
