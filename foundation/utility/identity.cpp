/*
 * Keeps the texts that identify a run (program, installation, computer and user) in the run part
 * of the shared state. The program name is handed in by a caller; the others are asked for at the
 * first call and answered from the kept copy afterwards. Building the installation text may ask
 * for the computer name, which then stays kept for its own callers as well.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/text/wimpel.h"
#include "foundation/utility/state.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr std::size_t kProgramLength = 20;
constexpr std::size_t kInstallationLength = 50;
constexpr std::size_t kUserLength = 20;

using wimpel::trimmed;

}  // namespace

void jurvak::PRGNAM(std::string_view operation, std::string& name)
{
    if (!operation.empty() && (operation[0] == 'P' || operation[0] == 'p')) {
        // A blank name changes nothing, so a P call cannot wipe out a name kept earlier.
        const std::string_view kept = trimmed(name);
        if (!kept.empty())
            detail::state().run.program = kept.substr(0, std::min(kProgramLength, kept.size()));
        return;
    }
    name = detail::state().run.program;
}

void jurvak::GINSTL(std::string& installation, std::string& processor, std::string& os, int& letter_case)
{
    detail::RunStart& s = detail::state().run;
    if (!s.identity) {
        detail::Identity identity;
        std::array<std::string, 1> values = {std::string(kInstallationLength, ' ')};
        int found = 0;
        IDGET("GET", "INSTALLATION", values, 1, found);
        std::string name(found > 0 ? trimmed(values[0]) : std::string_view());
        if (name.empty())
            name.assign(1, ',');
        // The computer name is joined only when a blank and at least one character of it still
        // fit: a 48-character name leaves room for one character, a 49-character name for none.
        if (name.size() + 2 <= kInstallationLength) {
            std::string computer;
            CMPNAM(computer);
            name.push_back(' ');
            name.append(trimmed(computer));
        }
        identity.installation = name.substr(0, std::min(kInstallationLength, name.size()));
        CPUTYP(identity.processor);
        OSVTXT(identity.os);
        identity.letter_case = LETCAS();
        s.identity = identity;
    }
    installation = s.identity->installation;
    processor = s.identity->processor;
    os = s.identity->os;
    letter_case = s.identity->letter_case;
}

void jurvak::CMPNAM(std::string& name)
{
    detail::RunStart& s = detail::state().run;
    if (!s.computer) {
        std::string text(80, ' ');
        int count = static_cast<int>(text.size());
        ComputerNameText(text, count);
        s.computer = text.substr(0, static_cast<std::size_t>(std::clamp(count, 0, 80)));
    }
    name = *s.computer;
}

void jurvak::USRNAM(std::string& name)
{
    detail::RunStart& s = detail::state().run;
    if (!s.user) {
        std::string text(255, ' ');
        int count = static_cast<int>(text.size());
        UserNameText(text, count);
        // The clamp keeps a count outside 0 to 20 away from substr, so a longer user name is cut
        // to its first 20 characters.
        s.user = text.substr(0, static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kUserLength))));
    }
    name = *s.user;
}
