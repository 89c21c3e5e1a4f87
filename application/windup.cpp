// The orderly close of a model (CLSMOD) and the emergency save (WINDUP).

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using application::detail::geti;
using application::detail::state;
namespace setting = application::setting;
namespace slot = application::header_slot;

// What CLSJOU is told: -1 writes the closing note, 0 closes the log as it
// stands. A log whose write failed takes nothing more: it ends with the
// last line written whole, so the next opening and a replay read whole lines.
int closing_note() { return vestul::log_write_failed() ? 0 : -1; }

void report_status(std::string_view text, int ierr)
{
    zantip::MSGPUT(std::string(text) + ", STATUS $$$$$$");
    zantip::MSGINT(ierr);
    zantip::MSGUSE(-1);
}

void report_iostat(std::string_view text, int iostat)
{
    zantip::MSGPUT(text);
    zantip::MSGOPR(iostat);
    zantip::MSGUSE(-1);
}

// The kept settings into the header: settings 150 to 152, the current
// device, the picture items and the tolerances.
int write_kept_settings()
{
    int ierr = 0;
    for (int k = 0; k < 3 && ierr == 0; ++k)
        ierr = application::detail::put_integer(slot::kKeptSettings + k, geti(setting::kKeptValues + k));
    if (ierr == 0)
        ierr = application::detail::put_integer(slot::kCurrentDevice, application::graphics().IGDEV());
    if (ierr == 0)
        ierr = application::detail::write_picture_items();
    return ierr;
}

// The open counter lowered by one: the model was closed in order. It goes
// back to what the opening found, not one below what the header holds now:
// a close run again by the windup after its save failed must not lower it
// twice.
int lower_open_counter() { return application::detail::put_integer(slot::kOpenCounter, state().counter_at_opening); }

}  // namespace

// A failing step is reported and the files are still saved and closed as far
// as they can be: a model left open, or a close that failed in silence,
// would lose the user's work while the run looked successful. After a failed
// header write the open counter stays raised, so the next opening warns.
void application::CLSMOD(int& status)
{
    const platform::EventHold hold;  // nothing half saved when the display goes
    detail::State& s = state();
    status = 0;
    const auto keep_first = [&status](int code) {
        if (status == 0 && code != 0)
            status = code;
    };

    if (s.model_open && s.model_not_saved) {
        // A stopped command that could not be taken back: nothing of the
        // model is written. Its journal stays, and the next opening rolls
        // the model back to its last save; the open counter stays raised,
        // so that opening makes this run's commands comments of the log.
        const int model_unit = geti(setting::kModelUnit);
        dorvel::end_command();
        int iostat = 0;
        jurvak::CLSDIR(model_unit, iostat);
        s.model_open = false;
        keep_first(-1);
        vestul::ENDLOG();
        iostat = closing_note();
        jurvak::CLSJOU(geti(setting::kCommandLogUnit), iostat);
    } else if (s.model_open) {
        dorvel::end_command();
        int ierr = write_kept_settings();
        if (ierr != 0)
            report_status("ERROR WHEN SAVING THE SETTINGS IN THE MODEL FILE", ierr);
        keep_first(ierr);
        // The open counter is lowered in the save that keeps the run's work,
        // not in a save of its own after it: a run killed before that save
        // has ended reopens at its opening with the counter raised, which
        // makes its logged commands comments of the log, and one killed
        // after it reopens closed in order, with every command in it.
        // The log's length at the last whole command the model holds goes
        // into the same save: the next opening makes the lines past it
        // comments. The log's lines are durable before that save, so that
        // a power loss never leaves a model that holds commands its log
        // lost; the closing note comes after it.
        const int log_unit = geti(setting::kCommandLogUnit);
        if (ierr == 0) {
            vestul::WRTLOG();
            const int synced = platform::sync_unit(log_unit);
            if (synced != 0)
                report_iostat("ERROR WHEN CLOSING LOG FILE", synced);
            keep_first(synced);
            const std::int64_t length = s.kept_log_length >= 0 ? s.kept_log_length : detail::command_log_length();
            ierr = detail::keep_log_length(length);
            if (ierr == 0 && (vestul::log_write_failed() || synced != 0))
                ierr = detail::put_integer(slot::kLogCutShort, 1);
            if (ierr != 0)
                report_status("ERROR WHEN SAVING THE SETTINGS IN THE MODEL FILE", ierr);
            keep_first(ierr);
        }
        if (ierr == 0) {
            ierr = lower_open_counter();
            if (ierr != 0)
                report_status("ERROR WHEN SAVING THE MODEL FILE", ierr);
            keep_first(ierr);
        }
        dorvel::SAVFIL();
        vestul::WRTLOG();

        vestul::ENDLOG();
        int iostat = closing_note();
        jurvak::CLSJOU(log_unit, iostat);
        if (iostat != 0) {
            report_iostat("ERROR WHEN CLOSING LOG FILE", iostat);
            // The log ends without its closing note, cut back to its last
            // whole line: the next opening is told so, as after any failed
            // write of the log.
            if (ierr == 0 && detail::put_integer(slot::kLogCutShort, 1) == 0)
                dorvel::SAVFIL();
        }
        keep_first(iostat);

        const int model_unit = geti(setting::kModelUnit);
        dorvel::CLSFIL(model_unit, -1);
        iostat = 0;
        jurvak::CLSDIR(model_unit, iostat);
        if (iostat != 0)
            report_iostat("ERROR WHEN CLOSING MODEL FILE", iostat);
        keep_first(iostat);
        PUTI(setting::kModelUnit, model_unit);
        s.model_open = false;
    }

    if (geti(setting::kCommandInputOpen) == 1) {
        int iostat = 0;
        jurvak::CLSJOU(geti(setting::kCommandInputUnit), iostat);
        PUTI(setting::kCommandInputOpen, 0);
    }
}

void application::detail::save_by_windup()
{
    // The message module has set the windup flag; a stop raised from here on
    // ends the run without a second save. The plots said completed are kept
    // first: a save that fails stops the run at once.
    graphics().end_plot_file_at_stop();
    detail::State& s = state();
    if (!s.model_open)
        return;
    if (!take_back_command()) {
        int ignored = 0;
        CLSMOD(ignored);
        jurvak::LOGLIN(0, " ***** ERROR WHEN SAVING FILES");
        return;
    }
    std::int32_t counter = 0;
    if (get_integer(header_slot::kWindupCounter, counter) != 0)
        return;
    const int ierr = put_integer(header_slot::kWindupCounter, counter + 1);
    int status = 0;
    CLSMOD(status);
    if (ierr == 0 && status == 0)
        jurvak::LOGLIN(0, " ----- FILES SAVED BY \"QUBRIX:WINDUP\"");
    else
        jurvak::LOGLIN(0, " ***** ERROR WHEN SAVING FILES");
}

bool application::detail::take_back_command()
{
    const platform::EventHold hold;  // nothing half taken back when the display goes
    detail::State& s = state();
    if (!s.model_open)
        return true;
    if (!dorvel::command_marked()) {
        // Links a READ made but has not yet spliced into their nodes' rings
        // go in first: the saved model holds every ring whole.
        pg::end_link_batch();
        return true;
    }
    // The save keeps the commands before it, and the log's length at its
    // start.
    const int status = dorvel::roll_back_command();
    pg::forget_stopped_command();
    if (status != 0) {
        zantip::MSGPUT("THE STOPPED COMMAND COULD NOT BE TAKEN BACK: THE MODEL FILE IS NOT SAVED");
        zantip::MSGOPR(status);
        zantip::MSGUSE(-1);
        s.model_not_saved = true;
        return false;
    }
    s.kept_log_length = s.loop.log_length;
    return true;
}

void application::detail::mark_command_start()
{
    State& st = state();
    st.loop.log_length = command_log_length();
    if (!st.model_open)
        return;
    if (const int status = dorvel::begin_command(geti(setting::kModelUnit)); status != 0) {
        zantip::MSGPUT("FAILURE TO WRITE MODEL-FILE");
        zantip::MSGOPR(status);
        zantip::SYSERR("MS5821");
    }
}

std::int64_t application::detail::command_log_length()
{
    std::int64_t length = -1;
    if (platform::unit_length(geti(setting::kCommandLogUnit), length) != 0)
        return -1;
    return length;
}

int application::detail::keep_log_length(std::int64_t length)
{
    const bool fits = length > 0 && length <= std::numeric_limits<std::int32_t>::max();
    const std::int32_t kept = fits ? static_cast<std::int32_t>(length) : -1;
    const int ierr = put_integer(slot::kLogLength, kept);
    // The figures kept in the model hold while the next opening finds the
    // length this run wrote last (pg::trust_kept_figures).
    if (ierr == 0)
        pg::witness_kept_figures(kept);
    return ierr;
}

void application::WINDUP() { zantip::WINDUP(); }
