#pragma once
// The application's tests run on the message module as the application sets
// it up, with stops that throw; each starts from settings at their defaults.

#include "application/application.h"
#include "tests/foundation/messages/messages_fixture.h"
#include "tests/support/resets.h"

#include <functional>
#include <string>
#include <vector>

class ApplicationTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        application::DEFSET();
    }

    // Runs f, which must stop the program; the run log it wrote. A table of
    // stops can go on after it.
    std::string stop_report(const std::function<void()>& f)
    {
        std::string log;
        const int code = run_capturing(f, log);
        EXPECT_EQ(code, 1) << "the call did not stop the program";
        // The stop closed every unit: set the message module up afresh,
        // keeping the settings.
        MessagesTest::TearDown();
        MessagesTest::SetUp();
        return log;
    }

private:
    support::ResetGuard<support::reset_application> resets_;
};
