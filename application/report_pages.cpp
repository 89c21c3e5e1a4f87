// Report pages (PAGSET, PAGCHK): the print module set up for the screen or
// the print file, and room made for the next lines of a report.

#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "foundation/print/trevin.h"

#include <array>
#include <string>

namespace {

using application::detail::geti;
namespace setting = application::setting;

// s cut or blank-padded to n characters.
std::string fitted(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

}  // namespace

void application::PAGSET(int screen)
{
    if (screen != 0) {
        trevin::INIPAG(geti(setting::kScreenPagesize), geti(setting::kScreenWidth), 1, 0);
        trevin::INIUNI(geti(setting::kTerminalOutputUnit));
        trevin::MAIHDG({}, 0, 0);
        return;
    }
    trevin::INIPAG(geti(setting::kFilePagesize), geti(setting::kFileWidth), 1, 0);
    trevin::INIUNI(geti(setting::kPrintUnit));
    std::string family;
    std::string program;
    std::string version;
    std::string date;
    GETC(setting::kFamilyName, family, 8);
    GETC(setting::kProgramName, program, 6);
    GETC(setting::kProgramVersion, version, 7);
    GETC(setting::kReleaseDate, date, 11);
    const std::array<std::string, 1> heading = {"PROGRAM: " + fitted(family, 8) + " " + fitted(program, 6) + " " +
                                                fitted(version, 7) + " " + fitted(date, 11)};
    trevin::MAIHDG(heading, 1, 0);
}

void application::PAGCHK(int screen, int n, int& stop)
{
    stop = 0;
    if (screen == 0) {
        trevin::CHGPAG(n);
        return;
    }
    if (n > 0 && trevin::CURLIN() + n <= trevin::PAGSIZ() - 2)
        return;
    enum { kContinue = 1, kEnd };
    const std::array<std::string, 2> alternatives = {"CONTINUE", "END"};
    int answer = 0;
    vestul::NXTALT(answer, 1, "CONTINUE or END", alternatives, 2);
    if (vestul::TRMNAT())
        return;
    if (answer == kEnd) {
        stop = -1;
        return;
    }
    trevin::CHGSCR(0);
}
