// The HELP menu: words with routines, reached through the call-out registry
// under "HELP MENU " and the word.

#include "commandinput/vestul.h"
#include "commandinput/state.h"

#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>

using vestul::detail::State;
using vestul::detail::state;

namespace {

// Keeps the list of help words in the shared state and ties each word to a routine registered
// under a name built from it. HLPADD fills that list; HLPCMD shows it as a menu, calls the chosen
// word's routine by name and reports a call that did not succeed. The routines at the end are
// handed the word and return at once unless it is their own, then build their text line by line in
// the message buffer and send it out in blocks. Call-outs named VERSION_ and a number supply the
// program and library data.
constexpr std::size_t kWordWidth = 60;

// The cut to 60 characters comes before the trimming, so two words that differ only after
// character 60 give the same entry.
std::string upper_word(std::string_view word)
{
    std::string text(word.substr(0, std::min(word.size(), kWordWidth)));
    vestul::detail::to_upper_case(text);
    return std::string(vestul::detail::trimmed(text));
}

// Registration and call both build the name here and must go on agreeing: SUPPORT gives "HELP MENU
// SUPPORT". The word is expected in upper case already.
std::string callout_name(std::string_view word) { return "HELP MENU " + std::string(word); }

// The program's own version routine answers; without it STATUS-LIST is not offered.
bool program_version_known()
{
    std::string items[6];
    // The six items are thrown away; only whether the call found its routine matters, and CALSTA
    // tells that right afterwards.
    rosnak::CALNM6("VERSION_0", items[0], items[1], items[2], items[3], items[4], items[5]);
    int status = 0;
    rosnak::CALSTA(1, status);
    return status == rosnak::kCalled;
}

}  // namespace

// Words are compared after upper-casing, so "support" does not install a
// second SUPPORT.
void vestul::HLPADD(std::string_view word, const rosnak::Routine1& routine, int& status)
{
    State& s = state();
    const std::string entry = upper_word(word);
    // The duplicate test precedes the room test, so a word already listed gives status 1 even when
    // the list is full.
    if (std::find(s.help_entries.begin(), s.help_entries.end(), entry) != s.help_entries.end()) {
        detail::put_message(entry + " command already exists in HELP menu");
        status = 1;
    } else if (static_cast<int>(s.help_entries.size()) >= detail::kMaxHelpEntries) {
        // The limit is spelled out in this text but tested through kMaxHelpEntries, so the two
        // have to change together.
        detail::put_message("Too many commands in HELP menu. Max 20 allowed");
        status = 2;
    } else {
        int registered = 0;
        // Registering comes before listing, so a word whose registration failed never shows up in
        // the menu.
        rosnak::REGRTN(routine, callout_name(entry), registered);
        if (registered == 0) {
            s.help_entries.push_back(entry);
            status = 0;
            return;
        }
        detail::put_message("Cannot install command callback routine");
        status = -1;
    }
    // Success has returned by now. The refusals put their reason first, and this line follows it
    // in the same message.
    detail::put_message("Cannot install " + entry + " in HELP menu");
    detail::issue_message(1);
}

void vestul::HLPCMD()
{
    State& s = state();
    std::vector<std::string> menu;
    // The choice counts within this filtered copy, not within help_entries: with SUPPORT,
    // STATUS-LIST, GENERAL-SYNTAX listed and no version routine, choice 2 is GENERAL-SYNTAX.
    const bool status_list = program_version_known();
    for (const std::string& entry : s.help_entries)
        if (status_list || entry != "STATUS-LIST")
            menu.push_back(entry);
    // Must stay ahead of the question: std::clamp below needs an upper bound of at least 1.
    if (menu.empty())
        return;
    int choice = 0;
    // The remembered choice may lie beyond a menu that has since become shorter: 4 with three
    // words left gives default 3.
    NXTALT(choice, std::clamp(s.last_help_choice, 1, static_cast<int>(menu.size())), "Help", menu,
           static_cast<int>(menu.size()));
    // TRMNAT stands first so that it runs whatever the choice is; GETPAR refuses to read another
    // parameter until it has been called.
    if (TRMNAT() || choice < 1)
        return;
    // Stored only after the abort test, so an aborted question keeps the earlier default.
    s.last_help_choice = choice;
    // A copy, because the routine takes its word by reference and may change it; the failure
    // message reads the menu again instead.
    std::string word = menu[static_cast<std::size_t>(choice - 1)];
    rosnak::CALNM1(callout_name(word), word);
    int status = 0;
    rosnak::CALSTA(1, status);
    if (status != rosnak::kCalled) {
        detail::put_message("Cannot execute callback routine for HELP command: " +
                            menu[static_cast<std::size_t>(choice - 1)]);
        detail::issue_message(1);
    }
}

// --- The four entries --------------------------------------------------------------

namespace {

bool is_own(std::string_view word, std::string_view entry) { return upper_word(word) == entry; }

void append(std::string_view text, int blanks = 1) { zantip::MSGAPT(blanks, text); }

std::string trimmed_copy(const std::string& text) { return std::string(vestul::detail::trimmed(text)); }

}  // namespace

void vestul::HLPSUP(std::string& word)
{
    if (!is_own(word, "SUPPORT"))
        return;
    std::array<std::string, 6> own;
    // Of the six items, 0 is the name, 2 the version, 3 the implementation update and 5 the date;
    // the library table uses the same places.
    rosnak::CALNM6("VERSION_0", own[0], own[1], own[2], own[3], own[4], own[5]);
    int status = 0;
    rosnak::CALSTA(1, status);
    if (status != rosnak::kCalled)
        return;

    zantip::MSGPUT("Please enclose the following information at a");
    append("support request:");
    zantip::MSGPUT(" ");
    zantip::MSGPUT("Program          :");
    append(trimmed_copy(own[0]), 2);
    append(trimmed_copy(own[2]), 2);
    zantip::MSGUSE(0);

    std::string date;
    std::string time;
    jurvak::DATTXT(date);
    jurvak::TIMTXT(time);
    const std::string information = trimmed_copy(own[3]);
    zantip::MSGPUT("Impl. update     :");
    append(information.empty() ? "None" : information, 2);
    zantip::MSGPUT("Program date     :");
    append(trimmed_copy(own[5]), 2);
    zantip::MSGPUT("Access time      :");
    append(date.substr(0, std::min<std::size_t>(date.size(), 11)) + ' ' +
               time.substr(0, std::min<std::size_t>(time.size(), 8)),
           2);
    zantip::MSGUSE(0);

    std::string installation;
    std::string processor;
    std::string os;
    int letter_case = 0;
    jurvak::GINSTL(installation, processor, os, letter_case);
    auto text25 = [](const std::string& text) {
        return std::string(vestul::detail::trimmed(text.substr(0, std::min<std::size_t>(text.size(), 25))));
    };
    zantip::MSGPUT("Operating system :");
    append(text25(os), 2);
    zantip::MSGPUT("Computer         :");
    append(text25(processor), 2);
    zantip::MSGPUT(" ");
    zantip::MSGUSE(0);

    int listed = 0;
    // Libraries must be numbered without gaps from 1, as the first call that fails ends the list:
    // with 1, 2 and 4 registered, 4 is not shown.
    for (int n = 1;; ++n) {
        std::array<std::string, 6> items;
        rosnak::CALNM6("VERSION_" + std::to_string(n), items[0], items[1], items[2], items[3], items[4], items[5]);
        rosnak::CALSTA(1, status);
        if (status != rosnak::kCalled)
            break;
        if (listed == 0)
            zantip::MSGPUT("Library      Version      Date               Implementation update");
        std::string info = trimmed_copy(items[3]);
        if (info == "NONE" || info == "none" || info == "None")
            info.clear();
        // The MSGTXT calls fill the $ fields from left to right, so their order follows the
        // heading (items 0, 2, 5, 3), not the index.
        zantip::MSGPUT("$$$$$$$$$$   $$$$$$$$$    $$$$$$$$$$$$$$$$$  $$$$$$$$$$$$$$$$$$$$$$$");
        zantip::MSGTXT(trimmed_copy(items[0]));
        zantip::MSGTXT(trimmed_copy(items[2]));
        zantip::MSGTXT(trimmed_copy(items[5]));
        zantip::MSGTXT(info.empty() ? std::string(" ") : info);
        ++listed;
    }
    // The rows were only collected in the loop; the whole table goes out here.
    if (listed > 0) {
        zantip::MSGPUT(" ");
        zantip::MSGUSE(0);
    }
}

void vestul::HLPSYN(std::string& word)
{
    if (!is_own(word, "GENERAL-SYNTAX"))
        return;
    const State& s = state();
    zantip::MSGPUT(" ");
    zantip::MSGPUT("--------------------");
    append("Selection between alternatives");
    append("--------------------");
    zantip::MSGUSE(0);
    zantip::MSGPUT(" ");
    zantip::MSGPUT("Matching is case insensitive and the alternative");
    append("can be abbreviated up to each hyphen (-) as long");
    append("as the abbreviation is unique.");
    zantip::MSGUSE(0);
    zantip::MSGPUT(" ");
    zantip::MSGPUT("COMMAND-INPUT-FILE may eg. be abbreviated");
    append("as C-I-F or COMM or co-i");
    zantip::MSGUSE(0);
    zantip::MSGPUT(" ");
    zantip::MSGPUT("------------------------------");
    append("Text input");
    append("------------------------------");
    zantip::MSGUSE(0);
    zantip::MSGPUT(" ");
    zantip::MSGPUT("Text must be given in single quotes ('') if it");
    append("contains blanks or special keys (");
    // The keys come from the state, so the text shows those in force. No blank is asked for here,
    // which sets the key right against the bracket.
    append(std::string(1, s.abort_line_key), 0);
    append(s.abort_command_key);
    append(std::string(1, s.accept_all_key));
    append(").", 0);
    append("To insert a quote in a text, type it twice.");
    // Tests the default, not case_option, which RDLINE sets back to the default after each
    // ordinary line.
    if (s.default_case_option == 1) {
        append("In most or all cases, text input will be");
        append("converted to upper case.");
    }
    zantip::MSGUSE(0);
    zantip::MSGPUT(" ");
    zantip::MSGPUT("----------------------");
    append("See also HELP SPECIAL-KEYS");
    append("----------------------");
    zantip::MSGPUT(" ");
    zantip::MSGUSE(0);
}

void vestul::HLPKEY(std::string& word)
{
    if (!is_own(word, "SPECIAL-KEYS"))
        return;
    const State& s = state();
    const std::array<std::pair<std::string, const char*>, 6> keys = {{
        {"?", "Give short help text"},
        {"!", "Prefix operating system command"},
        {std::string(1, s.accept_all_key), "Accept as many defaults as possible"},
        {",", "Accept one default"},
        {s.abort_command_key, "Abort the command"},
        {std::string(1, s.abort_line_key), "Abort input on command line"},
    }};
    zantip::MSGPUT(" ");
    zantip::MSGPUT("KEY(S)   Function");
    zantip::MSGPUT("------   ------------------------------------------");
    for (const auto& [key, function] : keys) {
        // Each row needs exactly two texts, the key and then its function.
        zantip::MSGPUT("  $$     $$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$");
        zantip::MSGTXT(key);
        zantip::MSGTXT(function);
    }
    zantip::MSGPUT(" ");
    zantip::MSGUSE(0);
}

// Starts the family's status-list program; says so when there is none.
void vestul::HLPSTA(std::string& word)
{
    if (!is_own(word, "STATUS-LIST"))
        return;
    int status = 0;
    jurvak::SHOWST(status);
    if (status != 0) {
        zantip::MSGPUT("STATUS-LIST PROGRAM NOT FOUND");
        zantip::MSGUSE(1);
    }
}
