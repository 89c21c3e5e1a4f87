#pragma once
// The unit layer's fixture (a fresh temporary directory, a clean unit table)
// with the run units and configuration of the utility module reset too.

#include "foundation/utility/jurvak.h"
#include "tests/platform/units_fixture.h"

#include <sstream>
#include <string>
#include <vector>

class FilesTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        jurvak::reset_files_for_tests();
        prefix_ = dir_.string() + "/";
    }
    void TearDown() override
    {
        jurvak::reset_files_for_tests();
        UnitsTest::TearDown();
    }

    static std::vector<std::string> lines_of(const std::string& file)
    {
        std::vector<std::string> lines;
        std::istringstream in(slurp(file));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string prefix_;
};
