// The kernel frame: entry check, error scheme, restart and close-all, and the
// short error report.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"

#include <algorithm>
#include <string>

namespace {

// The kernel's own hook when the program has registered none: report and
// keep the severity, so an error of severity 3 or more stops.
void default_hook(kiro::ErrorRecord& record) { kiro::GERPRT(record); }

kiro::HiddenLineSink silent_sink;

}  // namespace

kiro::detail::State kiro::detail::the_state;

kiro::HiddenLineSink& kiro::detail::sink()
{
    State& s = state();
    return s.sink != nullptr ? *s.sink : silent_sink;
}

void kiro::reset_for_tests() { detail::the_state = detail::State{}; }

void kiro::set_error_hook(ErrorHook hook) { detail::state().hook = std::move(hook); }
void kiro::set_hidden_line_sink(HiddenLineSink* sink) { detail::state().sink = sink; }
void kiro::set_hidden_collection(int on) { detail::state().hidden_on = on == 1 ? 1 : 0; }
int kiro::hidden_collection() { return detail::state().hidden_on; }
const kiro::ErrorRecord& kiro::last_error() { return detail::state().record; }
void kiro::set_argument(int position) { detail::state().argument = position; }

bool kiro::ENTCHK(int routine, int check_class) { return detail::entry_check(routine, check_class); }

bool kiro::detail::entry_refused(int check_class)
{
    State& s = state();
    if (check_class == 0) {
        if (s.once_flag != 1) {
            SIGERR(82, 0);
            s.once_flag = 1;
        }
        return false;
    }
    if (s.slot < 1 && check_class != 3) {
        if (s.slot == 0)
            SIGERR(43, s.slot);
        s.slot = -1;
        return false;
    }
    if (s.open_segment != 0 && check_class != 1) {
        SIGERR(72, static_cast<int>(s.open_segment));
        end_open_segment();
    }
    return true;
}

bool kiro::detail::argument_refused(int& value, int lowest, int highest)
{
    // The hook may correct the value; a hook that returns it unchanged would
    // make the check raise for ever, so the check gives up then.
    while (value < lowest || value > highest) {
        const int before = value;
        SIGERR(113, value);
        if (value == before)
            return false;
    }
    return true;
}

void kiro::SIGERR(int code, const int& value)
{
    int copy = value;
    SIGERR(code, copy);
}

void kiro::SIGERR(int code, int& value)
{
    detail::State& s = detail::state();
    const int raised = code % 10;
    s.record = {code / 10, s.routine, s.argument, raised, s.calls, value, kVersion};
    if (s.open_segment != 0 && s.slot > 0) {
        s.block.control = 71;  // 'G' of class 0: show what was drawn so far
        DRVSWT(DRVCTL);
    }
    ErrorRecord record = s.record;
    if (s.hook)
        s.hook(record);
    else
        default_hook(record);
    s.record[3] = record[3];
    s.record[5] = record[5];
    const int kept = record[3];
    const int severity = std::max(raised, kept);
    // While everything is being closed for a stop, a further error is only
    // reported: the stop is on its way and must finish closing the devices.
    if (s.closing)
        return;
    if ((kept > 2 && severity == 3) || severity == 4) {
        CLSALL();
        zantip::EXITRN(1);
    }
    if (severity == 3)
        value = record[5];
}

void kiro::CLSALL()
{
    detail::State& s = detail::state();
    if (!s.set_up || s.closing)
        return;
    s.closing = true;
    if (s.open_segment != 0) {
        if (s.slot > 0)
            INSVAL(10, 0);
        s.open_segment = 0;
    }
    for (int k = 1; k <= detail::kSlots; ++k) {
        if (s.slots[k - 1].type == 0)
            continue;
        detail::make_current(k);
        INSSUB(8, 4, 255);
        DRVSWT(DRVCLS);
        s.slots[k - 1] = detail::Slot{};
    }
    detail::make_current(0);
    s.current_code = -1;
    detail::release_store();
    s.set_up = false;
    s.closing = false;
}

void kiro::KIRO()
{
    detail::State& s = detail::state();
    s.set_up = false;
    s.hidden_on = 0;
    kiro::detail::entry_check(kKIRO, -1);
}

void kiro::KERDEF()
{
    detail::State& s = detail::state();
    s.record = {};
    s.record[6] = kVersion;
    s.calls = 0;
    s.routine = 0;
    s.argument = 0;
    s.once_flag = -1;
    s.open_segment = 0;
    detail::release_store();
    s.recorder = detail::Recorder{};
    s.tools = detail::Tools{};
    s.text = detail::Text{};
    s.interiors = detail::Interiors{};
    s.hidden_on = 0;
    s.engine.recording = false;
    s.engine.recording_live = false;
    s.engine.pass_through = false;
    s.engine.background = false;
    s.engine.entry = detail::ENGINE;
    s.eng = detail::Engine{};
    s.background_code = -1;
    s.options = OptionBlock{};
    detail::reset_devices();
    detail::reset_transformation();
    detail::reset_primitives();
}

void kiro::GERLIN(std::string_view text, int value)
{
    std::string line = " ";
    line += text;
    line += ' ';
    line += fortran::I(10, value);
    int input = 0;
    int log = 0;
    jurvak::IOUNIT(2, input, log);
    // The report has no caller to hand a failure to; the unit layer reports
    // it once.
    const int status = platform::write_line(log, line);
    if (status != platform::kIoOk)
        platform::report_unchecked_failure(log, status);
}

void kiro::GERPRT(const ErrorRecord& record)
{
    GERLIN("**KIRO ERROR   ", record[0]);
    GERLIN("* SEVERITY     ", record[3]);
    GERLIN("* CALL NO.     ", record[4]);
    GERLIN("* ROUTINE NO.  ", record[1]);
    GERLIN("* ARGUMENT NO. ", record[2]);
    GERLIN("* VALUE        ", record[5]);
    GERLIN("**KIRO VERSION ", record[6]);
}
