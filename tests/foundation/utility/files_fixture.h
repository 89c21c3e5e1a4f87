#pragma once
// The unit layer's fixture (a fresh temporary directory, a clean unit table)
// with every foundation module reset too.

#include "foundation/utility/jurvak.h"
#include "tests/platform/units_fixture.h"
#include "tests/support/resets.h"

#include <sstream>
#include <string>
#include <vector>

class FilesTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        support::reset_foundation();
        prefix_ = dir_.string() + "/";
    }
    void TearDown() override
    {
        support::reset_foundation();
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
