#pragma once
// A test of the run services: its own configuration file, no family home
// directory, and the identity texts and registry found afresh.

#include "foundation/callout/rosnak.h"
#include "foundation/utility/jurvak.h"
#include "tests/support/files.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <string>

class RunServicesTest : public testing::Test {
protected:
    RunServicesTest() : config_("TARNO_CONFIG", (dir_ / "tarno.cfg").c_str()), home_("TARNO_HOME", nullptr) { reset(); }
    ~RunServicesTest() override { reset(); }

    static void reset() { support::reset_foundation(); }

    void configure(const std::string& text)
    {
        support::write_file(dir_ / "tarno.cfg", text);
        jurvak::reset_configuration_for_tests();
    }

    static std::string computer()
    {
        std::string name;
        jurvak::CMPNAM(name);
        return name;
    }

    support::TempDir dir_;
    support::ScopedEnv config_;
    support::ScopedEnv home_;
};
