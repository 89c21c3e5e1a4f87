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
    const std::array<std::string, 2> alternatives = {"CONTINUE", "END"};
    if (!screen_page_check(n, n == 0, {"CONTINUE or END", alternatives}) && !vestul::TRMNAT())
        stop = -1;
}

bool application::screen_page_check(int lines, bool at_once, const PageQuestion& question)
{
    // Answers a run at another page size asked may stand on the line.
    vestul::page_answers_may_follow(question.alternatives);
    // The print module takes a page too small for its headings, 0 or less
    // included, as not paged: such a screen is written without a question.
    if (trevin::PAGSIZ() >= trevin::kNoPaging)
        return true;
    const int room = trevin::PAGSIZ() - 2;  // two lines are kept for the question
    if (!at_once && trevin::CURLIN() + lines <= room)
        return true;
    // Nor is a page asked for whose headings leave no room for the lines
    // and the question: a new page would ask again before them.
    if (!at_once && trevin::table_heading_lines() + lines > room)
        return true;
    const int answer = vestul::ask_page(question.prompt, question.alternatives, question.default_index,
                                        question.drops_rest_of_line);
    if (vestul::TRMNAT() || answer == static_cast<int>(question.alternatives.size()))
        return false;
    trevin::CHGSCR(0);
    return true;
}
