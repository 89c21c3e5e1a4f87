#pragma once
// A fresh temporary folder, a clean unit table and a store started on a
// pool of the size a test asks for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/messages/zantip.h"
#include "platform/units.h"
#include "store/dorvel.h"
#include "tools/modelcheck/modelcheck.h"

class StoreTest : public ::testing::Test {
protected:
    static constexpr int kUnit = 21;

    void SetUp() override
    {
        platform::reset_for_tests();
        dorvel::reset_for_tests();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qubrix-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        platform::reset_for_tests();
        dorvel::reset_for_tests();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name = "MODEL.MOD") const { return (dir_ / name).string(); }

    static void start(int buffers)
    {
        dorvel::set_pool_size_for_tests(buffers);
        dorvel::IFILST(4, 4, 4, 4, 4, 8);
    }

    int open(platform::Disposition disposition, const std::string& name = "MODEL.MOD") const
    {
        platform::OpenRequest r;
        r.path = path(name);
        r.disposition = disposition;
        r.access = platform::Access::Direct;
        r.form = platform::Form::Unformatted;
        r.record_length = dorvel::kBytesPerRecord;
        return platform::open_unit(kUnit, r);
    }

    // A fresh model file with its main directory made current.
    void create_model(int buffers)
    {
        start(buffers);
        ASSERT_EQ(open(platform::Disposition::New), 0);
        int ierr = 0;
        dorvel::NITFIL(kUnit, -1, ierr);
        ASSERT_EQ(ierr, 0);
        ASSERT_EQ(dorvel::NEWDIR(kUnit, -1, 77, ierr), 1);
        make_current(1);
    }

    static void make_current(int record)
    {
        int identifier = 0, previous = 0, next = 0, ierr = 0;
        dorvel::CURDIR(kUnit, -1, record, identifier, previous, next, ierr);
        ASSERT_EQ(ierr, 0) << "directory " << record;
    }

    void save_and_close()
    {
        dorvel::SAVFIL();
        dorvel::CLSFIL(kUnit, -1);
        platform::close_unit(kUnit);
    }

    modelcheck::Image image(const std::string& name = "MODEL.MOD") const
    {
        std::vector<std::byte> bytes;
        std::string error;
        EXPECT_TRUE(modelcheck::load(path(name), bytes, error)) << error;
        return modelcheck::Image(std::move(bytes));
    }

    // The checker's verdict on the file as it lies on disk.
    std::vector<std::string> problems(const std::string& name = "MODEL.MOD") const
    {
        return modelcheck::check(image(name));
    }

    // A word of the current directory, as the pool holds it.
    static std::int32_t& directory_word(int w)
    {
        return dorvel::pool_word(dorvel::current_directory_base() + w);
    }

    // Runs what must end in the system-error stop; the lines it printed.
    static std::string stop_text(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const zantip::Stop& stop) {
            return stop.what();
        }
        ADD_FAILURE() << "no stop";
        return {};
    }

    std::filesystem::path dir_;
};
