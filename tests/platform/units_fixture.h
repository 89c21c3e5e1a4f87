/*
 * Resets the process-wide unit table on both sides of each test, since units left connected by one
 * test would be seen by the next. The file helpers go round the unit layer and use standard
 * streams, so what a unit did is judged by the bytes on disk. The request helpers fill in the
 * common fields, and a test adjusts the rest before it opens a unit.
 */
#pragma once
// A fresh temporary directory per test and a clean unit table.

#include "platform/units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::reset_for_tests();
        std::string pattern = (std::filesystem::temp_directory_path() / "qubrix-units-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        platform::reset_for_tests();
        // The error code overload keeps a failed clean-up from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static std::string slurp(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static void spit(const std::string& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    static platform::OpenRequest request(const std::string& file, platform::Disposition disposition,
                                         platform::Form form = platform::Form::Formatted)
    {
        platform::OpenRequest r;
        r.path = file;
        r.disposition = disposition;
        r.form = form;
        return r;
    }

    // A new direct-access file of 64 KB records, as the model files are.
    static platform::OpenRequest direct_request(const std::string& file)
    {
        platform::OpenRequest r = request(file, platform::Disposition::New, platform::Form::Unformatted);
        r.access = platform::Access::Direct;
        r.record_length = 65536;
        return r;
    }

    std::filesystem::path dir_;
};
