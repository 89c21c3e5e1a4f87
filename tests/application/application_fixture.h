#pragma once
// The application's tests run on the message module as the application sets
// it up, with stops that throw; each starts from settings at their defaults.

#include "application/application.h"
#include "foundation/callout/rosnak.h"
#include "tests/foundation/messages/messages_fixture.h"

#include <functional>
#include <string>
#include <vector>

class ApplicationTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        rosnak::reset_for_tests();
        application::reset_for_tests();
        application::DEFSET();
    }
    void TearDown() override
    {
        application::reset_for_tests();
        rosnak::reset_for_tests();
        MessagesTest::TearDown();
    }

    // Runs f, which must stop the program; the run log it wrote. The message
    // module and the units are set up again afterwards, so a table of stops can go on.
    std::string stop_report(const std::function<void()>& f)
    {
        std::string log;
        const int code = run_capturing(f, log);
        EXPECT_EQ(code, 1) << "the call did not stop the program";
        platform::reset_for_tests();  // the stop closed every unit
        zantip::reset_for_tests();
        jurvak::reset_run_state_for_tests();
        jurvak::throw_on_exit_for_tests(true);
        int nstars = 5;
        int mstaru = 4;
        zantip::ZANTIP(log_unit(), nstars, mstaru);
        return log;
    }
};
