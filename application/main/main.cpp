// The program's entry: the version routines are registered, the shell starts
// on the command line "/INTERFACE=PICK /STATUS=OLD /NAME=QUBRIX" followed by
// the user's qualifiers, and the run goes through the main initialisation and
// the main program.

#include "application/application.h"
#include "application/commands.h"
#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "interfacefile/interfacefile.h"
#include "renumbering/renumbering.h"
#include "reports/reports.h"

#include <span>
#include <string>
#include <vector>

namespace {

// The commands that live in modules above the application.
class ProgramCommands : public application::CommandSide {
public:
    application::CommandEnd READCM(int mode, int& status) override { return interfacefile::READCM(mode, status); }
    application::CommandEnd OPTICM() override
    {
        renumbering::OPTICM();
        return vestul::TRMNAT() ? application::CommandEnd::NotLogged : application::CommandEnd::Logged;
    }
    application::CommandEnd WRITCM(int mode, int at_exit, int& status) override
    {
        return interfacefile::WRITCM(mode, at_exit, status);
    }
    application::CommandEnd PRINT(int count) override { return reports::PRINT(count); }
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = "QUBRIX";
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);

    application::REGMOD();
    ProgramCommands commands;  // lives until the program ends through EXITRN
    application::set_command_side(&commands);
    // Each argument word is one qualifier word; a value holding a blank or a
    // "/" is quoted so that it stays one value.
    std::string user_text = jurvak::ArgWordsToCmdLine(words);
    if (!user_text.empty())
        user_text.insert(user_text.begin(), ' ');
    const std::string command_line = application::program_command_line(program, user_text);
    if (vestul::StartShell(0, program, command_line, 0) != 0)
        zantip::EXITRN(application::kExitFailed);

    application::INIAPP();
    zantip::EXITRN(application::MAINPR());
}
