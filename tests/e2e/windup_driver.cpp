// A program that starts like the real one, opens its model and then meets a
// broken invariant: the system-error stop must save the model through the
// windup once and end with exit code 1.
//
//   windup_driver <qualifiers>              the stop after the model opened
//   windup_driver FAIL-IN-SAVE <qualifiers> the stop is raised again while
//                                           the windup saves
//   windup_driver BEFORE-OPEN <qualifiers>  the stop before any model opened

#include "application/application.h"
#include "application/graphics.h"
#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "tests/support/forwarding_graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The graphics side with a current-device inquiry that stops the program,
// as a device lost while saving would.
class FailingDevice final : public support::ForwardingGraphics {
public:
    explicit FailingDevice(application::GraphicsSide& inner) : ForwardingGraphics(inner) {}
    int IGDEV() override
    {
        if (armed) {
            zantip::MSGPUT("NO CURRENT DEVICE");
            zantip::SYSERR("IGDEV");
        }
        return inner().IGDEV();
    }

    bool armed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    std::string mode;
    if (!words.empty() && (words.front() == "FAIL-IN-SAVE" || words.front() == "BEFORE-OPEN")) {
        mode = words.front();
        words.erase(words.begin());
    }

    application::REGMOD();
    const std::string command_line = application::program_command_line("QUBRIX", " " + jurvak::ArgWordsToCmdLine(words));
    if (vestul::StartShell(0, "QUBRIX", command_line, 0) != 0)
        zantip::EXITRN(application::kExitFailed);
    application::INIAPP();
    FailingDevice device(application::graphics());
    application::set_graphics_side(&device);

    std::string name, description, version, information, remark, date;
    application::APPVRS(name, description, version, information, remark, date);
    int done = 0;
    jurvak::BGNRUN(name, description, version, information, remark, date, "NONE", done);
    if (mode != "BEFORE-OPEN") {
        int status = 0;
        application::OPNMOD(status);
        if (status != 0)
            zantip::EXITRN(application::kExitFailed);
    }
    device.armed = mode == "FAIL-IN-SAVE";
    zantip::MSGPUT(" INVARIANT BROKEN ON PURPOSE");
    zantip::SYSERR("DRIVER");
}
