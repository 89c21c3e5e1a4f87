// The hooks through which the foundation calls routines of higher layers, and
// their defaults.

#include "foundation/messages/state.h"
#include "foundation/runtime/runtime.h"
#include "platform/shell.h"

#include <utility>

using zantip::detail::State;
using zantip::detail::state;

void zantip::LOGMSG(int kind, std::string_view text)
{
    State& s = state();
    if (s.command_log)
        s.command_log(kind, text);
    else
        s.recorded.command_log.emplace_back(kind, std::string(text));
}

namespace {

// The start values of the application's real settings, by number from 201;
// 0 marks the numbers that are not settings.
constexpr float kRealStartValues[] = {
    0.1F, 0.001F, 0.001F, 0.001F,                      // 201-204 tolerances
    0.0F, 0.0F,   0.0F,   0.0F,                        // 205-208 not settings
    1.0F, 1.0F,   1.5F,   2.0F,   7.5F, 10.0F, 20.0F,  // 209-215
    4.0F, 4.0F,   4.0F,   10.0F,  5.0F, 2.0F,          // 216-221
};

bool is_real_setting(int number) { return (number >= 201 && number <= 204) || (number >= 209 && number <= 221); }

}  // namespace

void zantip::GETR(int number, float& value)
{
    State& s = state();
    if (s.getr) {
        s.getr(number, value);
        return;
    }
    if (!is_real_setting(number)) {
        MSGPUT("NO SUCH SETTING: LREA $$$$$$$$$$$");
        MSGINT(number);
        SYSERR("GETR");
    }
    value = kRealStartValues[number - 201];
}

void zantip::CheckAbortKey(int& value) { value = platform::QueryAbortRequest(); }

void zantip::set_command_log_hook(CommandLogHook hook) { state().command_log = std::move(hook); }

void zantip::set_windup_hook(WindupHook hook) { state().windup = std::move(hook); }
void zantip::set_getr_hook(GetrHook hook) { state().getr = std::move(hook); }

const zantip::Recorded& zantip::recorded() { return state().recorded; }
void zantip::reset_recorded_for_tests() { state().recorded = Recorded{}; }

// --- The windup ------------------------------------------------------------

void zantip::WINDUP()
{
    State& s = state();
    int running = 0;
    runtime::GWNDUP(running);
    if (running != 0) {
        // A stop raised while the windup saves: never save again.
        const int unit = detail::run_log_unit();
        detail::write_log_line(unit, " ***** ERROR WHEN SAVING FILES");
        detail::write_log_line(unit, "       PROGRAM TERMINATED BY \"QUBRIX:WINDUP\"");
        WALK();
        EXITRN(1);
    }
    // The flag is set before the save, so a stop raised inside it can never
    // enter the save again, whatever the registered routine does.
    runtime::SWNDUP();
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running_guard(s.in_windup);
    if (s.windup) {
        s.windup();
        return;
    }
    // No application registered: nothing is open that could be saved.
    ++s.recorded.windups;
}

// --- Hand-over to the graphics window: the forms with interaction off ------

void zantip::PictureHandOver::PWIUNI(int) {}
void zantip::PictureHandOver::PWISWT(int) {}
void zantip::PictureHandOver::PWISTA(int& flag) { flag = 0; }
void zantip::PictureHandOver::PWIFLG(int, int&) {}
void zantip::PictureHandOver::PWIPRM(std::string_view, std::string_view, std::string_view) {}
void zantip::PictureHandOver::PWIALT(int, std::span<const std::string>, int, std::string_view, int, int, int) {}
void zantip::PictureHandOver::PWIVAL(int, std::string_view, int, std::string_view) {}
void zantip::PictureHandOver::PWIBGN(int, std::string_view, int, int, int) {}
void zantip::PictureHandOver::PWICLR() {}
void zantip::PictureHandOver::PWIADD(std::string_view, int) {}
void zantip::PictureHandOver::PWIDEF(int) {}
void zantip::PictureHandOver::PWIKND(std::string_view) {}
void zantip::PictureHandOver::PWIEND() {}
void zantip::PictureHandOver::PWILIN(int, std::string&, int& status) { status = 0; }

namespace {
zantip::PictureHandOver interaction_off;
}

void zantip::set_picture_hand_over(PictureHandOver* picture) { state().picture = picture; }

zantip::PictureHandOver& zantip::picture()
{
    PictureHandOver* p = state().picture;
    return p != nullptr ? *p : interaction_off;
}
