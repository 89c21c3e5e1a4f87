/*
 * Checks how StartShell chooses between text windows and line mode from the qualifiers it is
 * given. The fixture registers a program name and version, which end up in the window titles, and
 * a form factory that counts its calls and can act as if there were no display. Each test sets the
 * display first, then calls StartShell, and then looks at the factory count, the message window
 * and the HWND qualifier.
 */
#include "commandinput/vestul.h"
#include "foundation/callout/rosnak.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class StartShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        rosnak::REGVRS([](std::string& name, std::string&, std::string& version, std::string&, std::string&, std::string&) {
            name = "QUBRIX";
            version = "2.4-07";
        });
        // The call is counted before the display is looked at, so opened tells a window that was
        // tried and failed from one that was never asked for.
        platform::set_windowed_form_factory([this](std::string_view) -> std::unique_ptr<platform::ShellUi> {
            ++opened;
            if (!display)
                return nullptr;
            auto form = std::make_unique<platform::RecordingShell>();
            // Only an observer: ownership of the form goes to the caller with the return value.
            recording = form.get();
            return form;
        });
    }
    static int message_window_exists()
    {
        int flag = -1;
        return platform::MsgWinExists(flag);
    }

    bool display = true;
    int opened = 0;
    platform::RecordingShell* recording = nullptr;
    support::ResetGuard<support::reset_commandinput> resets_;
};

}  // namespace

TEST_F(StartShellTest, TheWindowedModeMakesTheTitledTextWindows)
{
    // INTERFACE=LINE without FORCED-EXIT stays windowed.
    EXPECT_EQ(vestul::StartShell(0, "QUBRIX", "/INTERFACE=PICK /STATUS=OLD /NAME=QUBRIX /INTERFACE=LINE", 0), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(message_window_exists(), 1);
    EXPECT_EQ(platform::FindTextWindow(platform::TextWindowKind::message)->title, "QUBRIX  2.4-07    Message");
    EXPECT_EQ(platform::FindTextWindow(platform::TextWindowKind::print)->title, "QUBRIX  2.4-07    Print");
    EXPECT_EQ(jurvak::HasArg("HWND"), 1);
    EXPECT_EQ(jurvak::HasArg("HINST"), 1);
    EXPECT_NE(std::find(recording->events.begin(), recording->events.end(), "move Message 0 628 660 768"),
              recording->events.end());
}

TEST_F(StartShellTest, LineModeNeedsAnAbbreviatedLineAndTheForcedExit)
{
    // The later INTERFACE overrides PICK, and L is enough as an abbreviation. Since the forced
    // exit is present too, the factory is not called at all.
    EXPECT_EQ(vestul::StartShell(0, "QUBRIX", "/INTERFACE=PICK /NAME=QUBRIX /INTERFACE=L /FORCED-EXIT", 0), 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(message_window_exists(), 0);
    EXPECT_EQ(jurvak::HasArg("HWND"), 0);
}

TEST_F(StartShellTest, WithoutADisplayTheWindowedModeGoesOnAtTheTerminal)
{
    display = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(vestul::StartShell(0, "QUBRIX", "/INTERFACE=PICK /NAME=QUBRIX", 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vesmain: Could not register main window\n"
                                                      "No display could be opened: the run goes on in line mode\n");
    EXPECT_EQ(message_window_exists(), 0);
    EXPECT_EQ(jurvak::HasArg("HWND"), 0);
}
