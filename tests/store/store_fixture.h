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
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "store/dorvel.h"
#include "tools/modelcheck/modelcheck.h"

class StoreTest : public ::testing::Test {
protected:
    static constexpr int kUnit = 21;

    void SetUp() override
    {
        platform::reset_for_tests();
        platform::reset_shell_for_tests();
        platform::install_shell(std::make_unique<platform::RecordingShell>());
        platform::CreateTextWindows("QUBRIX");
        start_messages();
        dorvel::reset_for_tests();
        std::string pattern = (std::filesystem::temp_directory_path() / "qubrix-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        dorvel::reset_for_tests();
        zantip::reset_for_tests();
        jurvak::reset_run_state_for_tests();
        platform::reset_shell_for_tests();
        platform::reset_for_tests();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // The message module set up afresh, its stops throwing instead of ending.
    static void start_messages()
    {
        zantip::reset_for_tests();
        jurvak::reset_run_state_for_tests();
        jurvak::throw_on_exit_for_tests(true);
        int nstars = 5;
        int mstaru = 4;
        zantip::ZANTIP(6, nstars, mstaru);
    }

    std::string path(const std::string& name = "MODEL.MOD") const { return (dir_ / name).string(); }

    static void start(int buffers)
    {
        dorvel::set_pool_size_for_tests(buffers);
        dorvel::IFILST(4, 4, 4, 4, 4, 8);
    }

    // Opens the model file as the program does, locked against a second open.
    int open(platform::Disposition disposition, const std::string& name = "MODEL.MOD") const
    {
        const char* status = disposition == platform::Disposition::New ? "NEW" : "OLD";
        int iostat = 0;
        jurvak::OPNDIR(kUnit, dir_.string() + "/", name, "", status, dorvel::kWordsPerRecord, iostat);
        return iostat;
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
    static std::int32_t& directory_word(int w) { return dorvel::pool_word(dorvel::current_directory_base() + w); }

    // What the message window has shown since the test began.
    static std::string messages() { return platform::FindTextWindow(platform::TextWindowKind::message)->text; }

    // Runs what must end the run with exit code 1; what the message window
    // and the run log got meanwhile. Every unit is closed afterwards, as the
    // stop leaves them.
    static std::string stop_text(const std::function<void()>& run)
    {
        const std::size_t before = messages().size();
        testing::internal::CaptureStdout();  // the run log is standard output here
        int code = -1;
        try {
            run();
        } catch (const jurvak::ExitRequested& exit) {
            code = exit.code;
        }
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1) << "no stop";
        const std::string shown = messages().substr(before) + log;
        // The stop closed every unit and left the message module ended.
        platform::reset_for_tests();
        start_messages();
        return shown;
    }

    // True when the text holds every line given, in this order.
    static bool shows(const std::string& text, std::initializer_list<std::string_view> lines)
    {
        std::size_t at = 0;
        for (std::string_view line : lines) {
            at = text.find(line, at);
            if (at == std::string::npos)
                return false;
            at += line.size();
        }
        return true;
    }

    std::filesystem::path dir_;
};
