/*
 * Turns the command line and an argument file into one table of named arguments and answers typed
 * look-ups from it. A text is split into pieces, each piece is matched against the known
 * qualifiers and stored by its type; the checking functions share the splitter and the matcher but
 * leave the table alone. The table, the waiting message, the logging level and the messages
 * already given sit in one shared state. ArgWordsToCmdLine therefore has to run before ParseArgs
 * for its refused words to be counted, and the command line is parsed before the file so that its
 * values win.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/callout/rosnak.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/state.h"
#include "platform/system.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

using namespace jurvak::detail;  // the qualifier types and logging levels

// One row of the fixed table. The negated form of a keyword qualifier stores the first keyword
// with integer 0, so a negatable keyword row needs at least one keyword, and the one that stands
// for off, such as NONE, must come first.
struct Known {
    std::string_view name;
    Type type;
    bool negatable;                          // accepts the form with NO in front
    std::vector<std::string_view> keywords;  // type 2: a keyword's position is its integer value
};

// The known qualifiers, in this order: the order decides what is ambiguous.
const std::array<Known, 34>& known_table()
{
    // clang-format off
    static const std::array<Known, 34> table = {{
        {"EXECUTABLE", kFile, false, {}},
        {"HEADER", kKeyword, true, {"NONE", "SHORT"}},
        {"PREFIX", kFile, false, {}},
        {"NAME", kFile, false, {}},
        {"STATUS", kKeyword, false, {"OLD", "NEW", "UNKNOWN"}},
        {"ARGFILE", kFile, true, {}},
        {"INTERFACE", kKeyword, false, {"LINE", "WINDOWS", "PICK", "COMMAND"}},
        {"COMPANY-NAME", kText, true, {}},
        {"DISPLAY-DEVICE", kKeyword, false,
         {"3279", "APOLLO", "CDC-721", "DUMMY", "EGA", "SVGA-600x800", "SVGA-1024x768", "TDV-2200", "TPAZ-MONO",
          "TPAZ-COLOUR", "TX4014-15-16-54", "TX4105", "TX4107-09-13-15", "VT125", "VT240", "VT340", "VGA",
          "WESTWARD-3219", "WESTWARD-3220", "X-WINDOW"}},
        {"DISPLAY-COLOUR", kKeyword, false, {"ON", "OFF"}},
        {"PLOT-COLOUR", kKeyword, false, {"ON", "OFF", "GREYSCALE"}},
        {"PLOT-FORMAT", kKeyword, false,
         {"CGM-BINARY", "HPGL-2", "HPGL-7470", "HPGL-7550", "LN03-PLUS", "POSTSCRIPT", "TARNO-NEUTRAL",
          "WINDOWS-PRINTER"}},
        {"PLOT-PAGE-SIZE", kKeyword, false, {"A0", "A1", "A2", "A3", "A4", "A5"}},
        {"PLOT-ORIENTATION", kKeyword, false, {"PORTRAIT", "LANDSCAPE"}},
        {"READ-SUPERELEMENT", kInteger, true, {}},
        {"WRITE-SUPERELEMENT", kInteger, true, {}},
        {"COMMAND-FILE", kFile, true, {}},
        {"FORCED-EXIT", kFlag, true, {}},
        {"MENUFILE", kFile, true, {}},
        {"HELPFILE", kFile, true, {}},
        {"ARGINFO", kKeyword, true, {"NONE", "ERROR", "ALL"}},
        {"STRUCTURE-TYPE", kText, false, {}},
        {"EYEDIR-X", kReal, false, {}},
        {"EYEDIR-Y", kReal, false, {}},
        {"EYEDIR-Z", kReal, false, {}},
        {"PROGRAM", kText, true, {}},
        {"VERSION", kText, true, {}},
        {"MODE", kText, true, {}},
        {"PARENT-NETADDR", kInteger, false, {}},
        {"PARENT-NODE", kText, false, {}},
        {"NETDEBUG", kFlag, true, {}},
        {"WINDOW-SIZE", kInteger, false, {}},
        {"PRINT-FORMFEED", kKeyword, false, {"ASCII", "FORTRAN"}},
        {"INPUT-FILE", kFile, true, {}},
    }};
    // clang-format on
    return table;
}

// Position of ARGINFO in the table, counted from 0. A row put in before it moves this number too,
// or another qualifier would set the logging level.
constexpr std::size_t kArgInfoRow = 20;
constexpr std::size_t kMaxArgs = 100;
constexpr std::size_t kMaxFileLine = 255;

}  // namespace

// Builds the list the matcher sees: the plain names in table order, then the NO forms of the
// negatable rows. An index at or past the table's size therefore means a negated name, and
// name_rows leads either kind back to its row: NOHEADER is the first NO form, so it has index 34
// and leads to row 1.
jurvak::detail::Qualifiers::Qualifiers()
{
    const auto& table = known_table();
    for (std::size_t row = 0; row < table.size(); ++row) {
        names.emplace_back(table[row].name);
        name_rows.push_back(row);
    }
    for (std::size_t row = 0; row < table.size(); ++row)
        if (table[row].negatable) {
            names.push_back("NO" + std::string(table[row].name));
            name_rows.push_back(row);
        }
}

namespace {

using QualifierState = jurvak::detail::Qualifiers;
QualifierState& qualifier_state() { return jurvak::detail::state().qualifiers; }

void write_out(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// --- The text routines the matching rests on ---------------------------------

int match_in_list(const std::vector<std::string>& names, std::string_view word)
{
    // The list holds views into names and must not outlive them. The result is a position counted
    // from 0, or -1 for an ambiguous word and -2 for one that matches nothing; callers treat the
    // two differently.
    const std::vector<std::optional<std::string_view>> list(names.begin(), names.end());
    return wimpel::MatchInList(list, static_cast<int>(list.size()), word);
}

bool equal_no_case(std::string_view a, std::string_view b) { return wimpel::StrEqualNoCase(a, b) == 1; }

bool to_int(std::string_view text, std::int32_t& value) { return wimpel::TextToInt(text, value) == 1; }

bool to_double(std::string_view text, double& value) { return wimpel::TextToDouble(text, value) == 1; }

// --- Messages -----------------------------------------------------------------

// Prints the pending message: "Cmd.Line: " and the message at logging level
// 1 or 2. The message is kept for the run log at any level.
void PrintArgError()
{
    QualifierState& state = qualifier_state();
    if (state.pending.empty())
        return;
    if (state.logging >= kLogError)
        write_out("Cmd.Line: " + state.pending + "\n");
    state.messages.push_back(std::move(state.pending));
    // Cleared by hand because a moved-from string has no promised content, and an empty pending
    // text is the sign that no error is waiting.
    state.pending.clear();
}

// Uses the same slot as leave and empties it again, so a message still waiting there is
// overwritten. The parser counts errors by looking at that slot, so a message sent this way is not
// counted unless the caller does it.
void report(std::string message)
{
    qualifier_state().pending = std::move(message);
    PrintArgError();
}

// Leaves a message for the parser, which prints it and counts an error.
void leave(std::string message) { qualifier_state().pending = std::move(message); }

void trace(std::string_view format_name, const Argument& argument, std::string_view no_value)
{
    write_out("     /" + std::string(format_name) + " = " + (argument.text ? *argument.text : std::string(no_value)) +
              "\n");
}

// --- Storing ------------------------------------------------------------------

// Inserts or replaces one entry; a message is left pending when the table is full.
void StoreArg(int type, std::int32_t integer, double real, std::string_view name, std::optional<std::string> text)
{
    QualifierState& state = qualifier_state();
    // Entries are found by their full name, case ignored, never by an abbreviation. Known
    // qualifiers arrive here already spelled out from the table, so /HEAD and /HEADER end in the
    // same entry.
    auto entry = std::find_if(state.arguments.begin(), state.arguments.end(),
                              [&](const Argument& argument) { return equal_no_case(argument.name, name); });
    if (entry == state.arguments.end()) {
        // Only a new name can meet the limit; a full table of 100 still takes a new value for a
        // name it holds.
        if (state.arguments.size() >= kMaxArgs) {
            leave("Too many command line arguments. Max " + std::to_string(kMaxArgs) + " allowed.");
            return;
        }
        state.arguments.push_back({std::string(name), type, std::move(text), integer, real});
        // The push may have moved the vector's storage, so the iterator is taken anew before the
        // trace below reads through it.
        entry = std::prev(state.arguments.end());
    } else if (state.replace) {
        *entry = {std::string(name), type, std::move(text), integer, real};
    } else {
        // While the argument file is read, the first value given wins; the
        // user is told which line was passed over and why, unless it gives
        // the same value.
        if (entry->text == text)
            return;
        const auto shown = [](std::string_view shown_name, const std::optional<std::string>& value) {
            return "/" + std::string(shown_name) + (value ? "=" + *value : std::string());
        };
        // New entries are added at the end, so a position below the size noted before the file was
        // read means the entry was there first. With 5 entries noted, position 4 belongs to the
        // command line and position 5 to the file.
        const bool from_command_line = static_cast<std::size_t>(entry - state.arguments.begin()) <
                                       state.command_line_count;
        // Reported at once and not left pending, so the user is told about the line but it does
        // not count as an error.
        report(shown(name, text) + " in the argument file passed over: " +
               (from_command_line ? "the command line has " : "the file has before ") + shown(entry->name, entry->text));
        return;
    }
    if (state.logging == kLogAll)
        trace(entry->name, *entry, "(Not specified)");
}

// Stores a known qualifier of the table's row by its type.
void SetKnownArg(std::size_t row, bool negated, const std::optional<std::string>& value)
{
    const Known& known = known_table()[row];
    const std::string name(known.name);
    std::optional<std::string> text;
    std::int32_t integer = 0;
    double real = 0.0;
    switch (known.type) {
    // A flag's state comes from its name alone: /NETDEBUG stores ON with 1, /NONETDEBUG stores OFF
    // with 0.
    case kFlag:
        text = negated ? "OFF" : "ON";
        integer = negated ? 0 : 1;
        break;
    case kKeyword:
        if (negated) {
            text = std::string(known.keywords.front());
        } else if (!value) {
            leave("/" + name + " must have a value.");
            return;
        } else {
            const std::vector<std::string> keywords(known.keywords.begin(), known.keywords.end());
            const int match = match_in_list(keywords, *value);
            if (match == -1)
                return;  // an ambiguous keyword drops the qualifier without a word
            // A listed keyword is stored in full with its position, so /STATUS=NEW gives NEW with
            // 1. A word off the list is kept as written with -1, which no listed keyword can have.
            text = match >= 0 ? keywords[static_cast<std::size_t>(match)] : *value;
            integer = match >= 0 ? match : -1;
        }
        break;
    case kFile:
    case kText:
        // The negated form is stored without text. HasArg still finds it, but GetArgText answers
        // status 1, which is how /NOARGFILE keeps ReadArgFile from opening a file.
        if (!negated)
            text = value;
        break;
    case kInteger:
    case kReal: {
        // A negated number leaves 0 and no text behind: after /NOREAD-SUPERELEMENT, ARGINT gives 0
        // with status 0 while GetArgText answers status 1.
        if (negated)
            break;
        const std::string kind = known.type == kInteger ? "an integer" : "a numerical";
        if (!value) {
            leave("/" + name + " must have " + kind + " value.");
            return;
        }
        const bool converts = known.type == kInteger ? to_int(*value, integer) : to_double(*value, real);
        if (!converts) {
            leave("/" + name + "(=" + *value + ") must have " + kind + " value.");
            return;
        }
        // The text is kept as written beside the converted number, so the text getters return the
        // user's own spelling.
        text = value;
        break;
    }
    }
    StoreArg(known.type, integer, real, name, std::move(text));
    // The level changes after the store, so /ARGINFO=ALL is itself still handled at the old level
    // and the pieces after it at level 2.
    if (row == kArgInfoRow)
        qualifier_state().logging = integer;
}

// Stores one name/value pair: a known qualifier by its row, anything else as text.
void SetArg(std::string_view name, const std::optional<std::string>& value)
{
    QualifierState& state = qualifier_state();
    // The names include the NO forms, so an abbreviation has to be unambiguous among plain and
    // negated names together. Nothing is stored for an ambiguous one.
    const int match = match_in_list(state.names, name);
    if (match == -1) {
        leave("Ambiguous match: /" + std::string(name) + " has been ignored.");
        return;
    }
    // A name that matches no known one is not an error: it becomes a text entry under the name as
    // written, and the getters find it like any other.
    if (match == -2) {
        StoreArg(kText, 0, 0.0, name, value);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(match);
    SetKnownArg(state.name_rows[index], index >= known_table().size(), value);
}

// --- Parsing ------------------------------------------------------------------

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool starts_with_no_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal_no_case(text.substr(0, prefix.size()), prefix);
}

// One piece of a text of qualifiers, as the parser splits it.
struct Piece {
    // The splitter only sorts pieces and judges nothing. ParseArgText reports the bad kinds and
    // counts them, while CheckArgs turns them into refusals, so a new kind needs a case in both
    // switches.
    enum Kind { kLineWord, kBadLineWord, kPositional, kMissingName, kMissingValue, kQualifier } kind;
    std::string name;                  // the qualifier's name, or the word
    std::optional<std::string> value;  // a qualifier's value when it has one
    std::string written;               // the piece as the text has it
};

// Splits a text of qualifiers: "-L" and "-LINE" standing alone, words
// without "/", and "/NAME", "/NAME=value" or "/NAME='value'" (the quotes of
// one kind hold anything but that quote).
std::vector<Piece> split_qualifier_text(std::string_view text)
{
    std::vector<Piece> pieces;
    std::size_t p = 0;
    auto skip_space = [&] {
        while (p < text.size() && is_space(text[p]))
            ++p;
    };
    while (true) {
        skip_space();
        if (p >= text.size())
            break;
        const std::size_t piece_start = p;
        // To be called once p has passed the piece. The trailing trim takes off blanks that were
        // skipped while looking for an "=", so "/HEADER  /NAME=x" gives "/HEADER" for its first
        // piece.
        const auto written = [&] {
            std::string_view piece = text.substr(piece_start, p - piece_start);
            while (!piece.empty() && is_space(piece.back()))
                piece.remove_suffix(1);
            return std::string(piece);
        };
        const std::string_view rest = text.substr(p);
        if (starts_with_no_case(rest, "-L")) {
            // -LINE is tried first because it begins with -L too. The word is good only when it is
            // exactly as long as the form it begins with: -line has 5 of 5, while -LX has 3
            // characters against 2 and is bad.
            const std::size_t length = starts_with_no_case(rest, "-LINE") ? 5 : 2;
            std::size_t end = p;
            // Only white space ends this word, so -L/NAME=x is one bad piece, slash and all, and
            // its qualifier is not read.
            while (end < text.size() && !is_space(text[end]))
                ++end;
            const Piece::Kind kind = end - p == length ? Piece::kLineWord : Piece::kBadLineWord;
            p = end;
            pieces.push_back({kind, std::string(rest.substr(0, length)), std::nullopt, written()});
            continue;
        }
        if (text[p] != '/') {
            const std::size_t start = p;
            // A "/" ends a bare word even with no blank before it: a/b becomes the word a and the
            // qualifier /b. The first character is neither blank nor "/", so the loop moves on by
            // at least one.
            while (p < text.size() && !is_space(text[p]) && text[p] != '/')
                ++p;
            pieces.push_back({Piece::kPositional, std::string(text.substr(start, p - start)), std::nullopt, written()});
            continue;
        }
        ++p;  // the "/"
        const std::size_t name_start = p;
        while (p < text.size() && !is_space(text[p]) && text[p] != '=' && text[p] != '/')
            ++p;
        std::string name(text.substr(name_start, p - name_start));
        // Only the slash is used up here. After "//NAME" the second slash still begins the
        // qualifier /NAME, and "/=x" gives a missing name followed by the bare word =x.
        if (name.empty()) {
            pieces.push_back({Piece::kMissingName, {}, std::nullopt, "/"});
            p = name_start;
            continue;
        }
        // Blanks may stand on both sides of the "=", so "/NAME = x" reads like "/NAME=x". When no
        // "=" follows, the skipped blanks were just the gap before the next piece.
        skip_space();
        std::optional<std::string> value;
        if (p < text.size() && text[p] == '=') {
            ++p;
            skip_space();
            if (p < text.size() && (text[p] == '\'' || text[p] == '"')) {
                const char quote = text[p++];
                // The value runs to the next quote of the same kind, or to the end of the text
                // when none closes it. Two quotes with nothing between them give a value that is
                // present but empty, which is not the missing value below.
                const std::size_t close = text.find(quote, p);
                const std::size_t end = close == std::string_view::npos ? text.size() : close;
                value = std::string(text.substr(p, end - p));
                p = close == std::string_view::npos ? text.size() : close + 1;
            } else {
                const std::size_t start = p;
                while (p < text.size() && !is_space(text[p]) && text[p] != '/')
                    ++p;
                // With the blanks skipped, only a "/" or the end of the text can bring this about.
                // In "/NAME= /HEADER" the first piece lacks its value and /HEADER is still read as
                // a piece of its own.
                if (p == start) {
                    pieces.push_back({Piece::kMissingValue, std::move(name), std::nullopt, written()});
                    continue;
                }
                value = std::string(text.substr(start, p - start));
            }
        }
        pieces.push_back({Piece::kQualifier, std::move(name), std::move(value), written()});
    }
    return pieces;
}

// Parses one text of qualifiers; the number of errors, or -1 for a text of
// white space only. A bad piece is reported and the parse goes on after it.
int ParseArgText(std::string_view text)
{
    QualifierState& state = qualifier_state();
    // Drops a message still waiting from before, so that only what this text causes is counted
    // below.
    state.pending.clear();
    // An empty text passes this test as well and gives -1, which callers keep apart from 0, a text
    // parsed without errors.
    if (std::all_of(text.begin(), text.end(), is_space))
        return -1;
    int errors = 0;
    // SetArg and StoreArg show a failure only by leaving a message, so this has to follow each of
    // their calls; otherwise the error would go uncounted and the next message would overwrite it.
    auto stored = [&] {
        if (!state.pending.empty()) {
            PrintArgError();
            ++errors;
        }
    };
    for (const Piece& piece : split_qualifier_text(text)) {
        switch (piece.kind) {
        case Piece::kLineWord:
            SetArg("INTERFACE", std::string("LINE"));
            stored();
            break;
        case Piece::kBadLineWord:
            report(piece.name + " must stand by itself.");
            ++errors;
            break;
        case Piece::kPositional:
            // The first three bare words become ARG1 to ARG3; further ones are counted and dropped
            // without a message. The count sits in the shared state and is not set back here, so
            // words in the argument file go on from those of the command line.
            if (++state.positional_count <= 3) {
                StoreArg(kText, 0, 0.0, "ARG" + std::to_string(state.positional_count), piece.name);
                stored();
            }
            break;
        case Piece::kMissingName:
            report("Missing command line argument after / ");
            ++errors;
            break;
        case Piece::kMissingValue:
            report("Missing value after /" + piece.name + "= ");
            ++errors;
            break;
        case Piece::kQualifier:
            SetArg(piece.name, piece.value);
            stored();
            break;
        }
    }
    return errors;
}

void report_error_count(int errors, std::string_view what)
{
    // Both 0 and the -1 of an empty text pass in silence.
    if (errors <= 0)
        return;
    report(errors == 1 ? "1 error in parsing of " + std::string(what) + "."
                       : std::to_string(errors) + " errors in parsing of " + std::string(what) + ".");
}

// Calls visit(text, too_long) for each line of an argument file's sections
// named after the program or TARNO, the text from its first non-blank
// character; too_long when the line has more than kMaxFileLine characters.
template <class Visit>
void each_section_line(std::istream& in, std::string_view program, Visit visit)
{
    bool in_section = false;
    std::string line;
    for (bool first = true; std::getline(in, line); first = false) {
        // Only the first line can begin with a byte order mark. What is erased is the difference
        // in length, so a line without a mark loses nothing; left in, the mark would hide a "[" at
        // the start of the file.
        if (first)
            line.erase(0, line.size() - platform::without_byte_order_mark(line).size());
        // The callers open the file in binary mode, so a line ended by CR and LF still carries its
        // CR here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string_view text = line;
        while (!text.empty() && is_space(text.front()))
            text.remove_prefix(1);
        if (text.empty())
            continue;
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            // A header without a closing bracket takes the rest of the line as its name. For
            // "[TARNO]" the bracket is at 6, so 5 characters are taken.
            const std::string_view section = text.substr(1, close == std::string_view::npos ? text.npos : close - 1);
            // Each header decides afresh, so a section may come more than once, and lines before
            // the first header belong to none.
            in_section = equal_no_case(section, program) || equal_no_case(section, "TARNO");
            continue;
        }
        // The length tested is that of the whole line, leading blanks included, not that of the
        // shorter text handed on.
        if (in_section)
            visit(text, line.size() > kMaxFileLine);
    }
}

// A line of an argument file as a text of qualifiers: "/" in front when it
// has none.
std::string file_line_qualifier(std::string_view text)
{
    // The text must not be empty, since front needs a character; each_section_line passes over
    // blank lines before it calls its visitor.
    return text.front() == '/' ? std::string(text) : "/" + std::string(text);
}

// Reads the argument file named by ARGFILE: the lines of the sections named
// after the program or TARNO. The file's error count, or -1 without a file.
int ReadArgFile(std::string_view program)
{
    QualifierState& state = qualifier_state();
    int status = 0;
    const std::optional<std::string> file = jurvak::GetArgText("ARGFILE", status);
    // Covers a command line without ARGFILE as well as /NOARGFILE, whose entry has no text.
    // Neither is an error and neither gives a message.
    if (!file)
        return -1;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        if (state.logging == kLogAll)
            write_out("Arg. file : " + *file + " not found\n");
        return -1;
    }
    if (state.logging == kLogAll)
        write_out("Reading arg. file: " + *file + "\n");

    // Until this is set back at the end, StoreArg keeps the first value it meets: the command line
    // beats the file, and an earlier line of the file beats a later one. The returns above come
    // before the change, so they leave the flag as it was.
    state.replace = false;
    state.command_line_count = state.arguments.size();
    int errors = 0;
    each_section_line(in, program, [&](std::string_view text, bool too_long) {
        if (too_long) {
            // A cut line would leave its tail to be read as qualifiers of its own.
            report("Line longer than " + std::to_string(kMaxFileLine) +
                   " characters ignored: " + std::string(text.substr(0, 40)) + "...");
            ++errors;
            return;
        }
        const int result = ParseArgText(file_line_qualifier(text));
        if (result > 0)
            errors += result;
        // The errors have already been reported one by one; this adds the line they came from and
        // is not counted itself.
        if (result != 0)
            report("Cannot interpret: " + std::string(text));
    });
    state.replace = true;
    return errors;
}

// The entry a name finds: an exact name, or an unambiguous abbreviation of a
// stored name. Status 0 found, 1 none, 2 ambiguous.
const Argument* find_argument(std::optional<std::string_view> name, int& status)
{
    QualifierState& state = qualifier_state();
    status = 1;
    if (!name || state.arguments.empty())
        return nullptr;
    // The list is built from the table at each call, so a position in it is also a position in the
    // table. Names stored from unknown qualifiers take part too and can make an abbreviation
    // ambiguous.
    std::vector<std::string> names;
    names.reserve(state.arguments.size());
    for (const Argument& argument : state.arguments)
        names.push_back(argument.name);
    const int match = match_in_list(names, *name);
    if (match == -1)
        status = 2;
    if (match < 0)
        return nullptr;
    status = 0;
    // Points into the table's vector, whose entries a later StoreArg may move or overwrite. Use it
    // at once and do not keep it across a store.
    return &state.arguments[static_cast<std::size_t>(match)];
}

std::string trimmed_name(std::string_view name) { return rosnak::TextToCStr(name); }

// A value the parser takes whole between one pair of quotes: it begins and
// ends with the same quote, and holds no other.
bool quoted_whole(std::string_view value)
{
    // The length test keeps a lone quote, which is its own first and last character, from passing.
    // The search then has to meet the closing quote at the very end: in 'a'b' it stops at position
    // 2, not 4, so the value does not count as quoted whole.
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front() &&
           value.find(value.front(), 1) == value.size() - 1;
}

// The parser ends an unquoted value at white space or "/", and reads one
// that begins with a quote up to the next one of its kind.
bool needs_quotes(std::string_view value)
{
    if (value.empty() || quoted_whole(value))
        return false;
    // A quote matters only in front, because the splitter looks for one only where the value
    // begins: 'abc has to be wrapped, ab'c can stay bare.
    return value.front() == '"' || value.front() == '\'' || value.find('/') != std::string_view::npos ||
           std::any_of(value.begin(), value.end(), is_space);
}

// The letters of a name without its hyphens, upper-cased: COMMANDFILE and
// COMMAND-FILE compare equal.
std::string letters_of(std::string_view name)
{
    std::string letters;
    for (const char c : name)
        if (c != '-')
            letters += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return letters;
}

// Counts the insertions, deletions and replacements of single letters that turn a into b. One row
// of the usual table is enough: after round i, row[j] is the distance between the first i letters
// of a and the first j of b. Two swapped letters count as two edits, so HAEDER is 2 away from
// HEADER.
std::size_t edit_distance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the diagonal neighbour of the next column, so it is saved before
            // it is overwritten.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The name a misspelt one most likely means: one whose letters begin with
// its letters (hyphens left out), else the nearest within two edits and
// less than half its length; "" when none is that close.
std::string nearest_name(std::string_view name, const std::vector<std::string>& candidates)
{
    const std::string letters = letters_of(name);
    std::string best;
    // One more than the edits allowed, so that the "<" below lets the limit itself through. Three
    // letters allow (3 - 1) / 2 = 1 edit, five or more allow 2, and one or two letters allow none.
    std::size_t best_distance = std::min<std::size_t>(2, (letters.size() - 1) / 2) + 1;
    for (const std::string& candidate : candidates) {
        const std::string other = letters_of(candidate);
        // The first candidate that begins with the letters is taken at once, even when an earlier
        // one was close by edits: COMMANDF is answered with COMMAND-FILE.
        if (!letters.empty() && other.compare(0, letters.size(), letters) == 0)
            return candidate;
        const std::size_t distance = edit_distance(letters, other);
        // Strictly smaller, so among equally near names the first in the list stays.
        if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
        }
    }
    return best;
}

}  // namespace

// A shell hands words over without their quotes, so a value the parser would break apart gets new
// ones here. The value_next flag carries the end of a word such as "/NAME=" over to the next word,
// which is then taken as the value in full.
std::string jurvak::ArgWordsToCmdLine(std::span<const std::string> words)
{
    std::string line;
    const auto add = [&line](std::string_view piece) {
        if (!line.empty())
            line += ' ';
        line += piece;
    };
    bool value_next = false;
    for (const std::string& word : words) {
        // A word after "/NAME=" is that qualifier's value, whole, unless
        // it is a qualifier of its own.
        const bool value_word = std::exchange(value_next, false) && !word.starts_with("/");
        // A word that is itself a value is not searched for "=", so a=b after "/NAME=" stays
        // whole.
        const std::size_t equals = value_word ? std::string::npos : word.find('=');
        // A name must stand between the "/" and the "=", with no blank, tab or further "/" before
        // the "=". /NAME=a/b is therefore a qualifier whose value needs quotes, while /tmp/x=1 has
        // its second slash at 4, before the "=" at 6, and is passed on as it is.
        const bool qualifier = word.size() > 1 && word.front() == '/' && equals != std::string::npos && equals > 1 &&
                               word.find_first_of(" \t/", 1) > equals;
        value_next = qualifier && equals + 1 == word.size();
        const std::string_view value = value_word  ? std::string_view(word)
                                       : qualifier ? std::string_view(word).substr(equals + 1)
                                                   : std::string_view();
        if (!(qualifier || value_word) || !needs_quotes(value)) {
            add(word);
            continue;
        }
        // The parser knows no way to write a quote inside quotes of its
        // kind: a value holding both kinds would reach its qualifier cut.
        const bool double_quote = value.find('"') != std::string_view::npos;
        if (double_quote && value.find('\'') != std::string_view::npos) {
            report((value_word ? word : word.substr(0, equals)) +
                   " has been ignored: its value holds both ' and \" and cannot be quoted.");
            // Kept in the shared state because the parse comes later; ParseArgs adds this number
            // to the errors it finds itself.
            ++qualifier_state().refused_words;
            continue;
        }
        // The quote chosen is the kind the value does not hold: a"b c goes between single quotes,
        // a plain a b between double ones.
        const char quote = double_quote ? '\'' : '"';
        const std::string before = value_word ? std::string() : word.substr(0, equals + 1);
        add(before + quote + std::string(value) + quote);
    }
    return line;
}

namespace {

// Names joined as "A, B or C".
std::string joined_names(std::span<const std::string> names)
{
    std::string joined;
    for (std::size_t k = 0; k < names.size(); ++k)
        joined += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
    return joined;
}

// The names of a list a word abbreviates, for a word that abbreviates more
// than one, each with `before` in front.
std::string abbreviated_names(std::span<const std::string> names, std::string_view word, std::string_view before)
{
    std::vector<std::string> matched;
    for (const std::string& name : names)
        if (wimpel::MatchAbbrev(name, word) != 0)
            matched.push_back(std::string(before) + name);
    return joined_names(matched);
}

// Why a value (or its absence) is none the known qualifier takes; "" when
// it is one. `value` becomes what the table would hold.
std::string value_refusal(const Known& known, bool negated, const std::optional<std::string>& given,
                          std::string& value)
{
    const std::string name = "/" + std::string(known.name);
    value = given.value_or("");
    if (negated)
        return {};
    switch (known.type) {
    case kFlag:
    case kText:
        return {};
    case kFile:
        // Stricter than storing, which accepts a file qualifier without a value and keeps it
        // without text.
        return given && !given->empty() ? "" : name + " needs a value, " + name + "=file";
    case kKeyword: {
        const std::vector<std::string> keywords(known.keywords.begin(), known.keywords.end());
        if (!given || given->empty())
            return name + " needs a value: " + joined_names(keywords);
        const int match = match_in_list(keywords, *given);
        if (match >= 0) {
            value = keywords[static_cast<std::size_t>(match)];
            return {};
        }
        if (match == -1)
            return *given + " abbreviates more than one value of " + name + ": " +
                   abbreviated_names(keywords, *given, "");
        // SetKnownArg would keep such a word as written with -1; the check refuses it and names
        // the whole list.
        return name + " takes " + joined_names(keywords);
    }
    case kInteger: {
        std::int32_t integer = 0;
        return given && to_int(*given, integer) ? "" : name + " takes a whole number";
    }
    case kReal: {
        double real = 0.0;
        return given && to_double(*given, real) ? "" : name + " takes a number";
    }
    }
    return {};
}

}  // namespace

std::vector<jurvak::ArgCheck> jurvak::CheckArgs(std::string_view text, std::span<const std::string_view> also_known)
{
    const QualifierState& state = qualifier_state();
    // The names include the NO forms, so a misspelt /NOHAEDER can be answered with NOHEADER. The
    // names from also_known come last and lose to an equally near one of the table.
    std::vector<std::string> candidates = state.names;
    const std::vector<std::string> others(also_known.begin(), also_known.end());
    candidates.insert(candidates.end(), others.begin(), others.end());
    std::vector<ArgCheck> checks;
    for (const Piece& piece : split_qualifier_text(text)) {
        ArgCheck check;
        check.word = piece.written;
        switch (piece.kind) {
        case Piece::kPositional:
            // This goes on with the loop, not just out of the switch, so a bare word leaves no
            // entry in the result.
            continue;
        case Piece::kLineWord:
            check.name = "INTERFACE";
            check.value = "LINE";
            break;
        case Piece::kBadLineWord:
            check.refusal = piece.name + " must stand by itself";
            break;
        case Piece::kMissingName:
            check.refusal = "a qualifier's name must follow the /";
            break;
        case Piece::kMissingValue:
        case Piece::kQualifier: {
            const int match = match_in_list(state.names, piece.name);
            if (match == -1) {
                check.refusal = "/" + piece.name + " abbreviates more than one qualifier: " +
                                abbreviated_names(state.names, piece.name, "/");
                break;
            }
            if (match == -2) {
                // The also_known names are tried only when the table has no match at all. A word
                // that abbreviates two of them counts as unknown, like one that matches none.
                if (!others.empty() && match_in_list(others, piece.name) >= 0) {
                    check.name = others[static_cast<std::size_t>(match_in_list(others, piece.name))];
                    check.value = piece.value.value_or("");
                    break;
                }
                check.unknown = true;
                check.suggestion = nearest_name(piece.name, candidates);
                break;
            }
            const std::size_t index = static_cast<std::size_t>(match);
            const Known& known = known_table()[state.name_rows[index]];
            check.name = known.name;
            const bool negated = index >= known_table().size();
            check.negated = negated;
            // "/NAME=" with nothing after it has an empty value.
            const std::optional<std::string> given = piece.kind == Piece::kMissingValue ? std::optional<std::string>("")
                                                                                         : piece.value;
            check.refusal = value_refusal(known, negated, given, check.value);
            // Marks the one case the parser drops without a message, so a caller can tell it from
            // a keyword that is not on the list.
            if (known.type == kKeyword && !negated && given && !given->empty()) {
                const std::vector<std::string> keywords(known.keywords.begin(), known.keywords.end());
                check.ambiguous_value = match_in_list(keywords, *given) == -1;
            }
            // The parser ends its text at "/NAME=" without a value, whatever
            // the qualifier: the qualifiers after it would be lost.
            if (piece.kind == Piece::kMissingValue && check.refusal.empty())
                check.refusal = negated                ? "/NO" + check.name + " takes no value"
                                : known.type == kFlag ? "/" + check.name + " takes no value"
                                                      : "/" + check.name + " needs a value";
            break;
        }
        }
        checks.push_back(std::move(check));
    }
    return checks;
}

std::vector<jurvak::ArgCheck> jurvak::CheckArgFile(std::string_view file, std::string_view program,
                                                  std::span<const std::string_view> also_known, int& status)
{
    std::vector<ArgCheck> checks;
    std::error_code error;
    // On Linux a stream can open a directory and then read nothing from it, which would pass for
    // an empty file, so directories are turned away first. The form with an error_code does not
    // throw when the path cannot be examined.
    if (std::filesystem::is_directory(std::filesystem::path(file), error)) {
        status = platform::kIoOpenFailure;
        return checks;
    }
    // Cleared first so that a value from an earlier call is not taken for the reason of this open.
    // If the stream fails and errno is still 0, the status falls back to not found.
    errno = 0;
    std::ifstream in{std::string(file), std::ios::binary};
    if (!in) {
        status = errno != 0 ? platform::io_status_of_errno(errno, platform::SystemOp::Open) : platform::kIoNotFound;
        return checks;
    }
    status = 0;
    each_section_line(in, program, [&](std::string_view text, bool too_long) {
        if (too_long)
            return;
        std::vector<ArgCheck> line = CheckArgs(file_line_qualifier(text), also_known);
        std::move(line.begin(), line.end(), std::back_inserter(checks));
    });
    return checks;
}

std::vector<std::string> jurvak::KnownArgNames()
{
    std::vector<std::string> names;
    // Only the plain names are listed; the NO forms are left to the caller to derive.
    for (const Known& known : known_table())
        names.emplace_back(known.name);
    return names;
}

int jurvak::ParseArgs(std::optional<std::string_view> program, std::span<const std::string> argv)
{
    QualifierState& state = qualifier_state();
    // The kept text begins with two blanks when there are words: this one and the one put before
    // the first word.
    state.whole_command_line = " ";
    for (const std::string& word : argv)
        state.whole_command_line += " " + word;

    if (!argv.empty())
        StoreArg(kFile, 0, 0.0, "EXECUTABLE", argv.front());

    // The words are joined as they are, so a value holding a blank or a "/" must already carry its
    // quotes, as ArgWordsToCmdLine gives them. The program's own path at position 0 is left out
    // and was stored directly, since its slashes would be read as qualifiers.
    std::string joined = " ";
    for (std::size_t i = 1; i < argv.size(); ++i)
        joined += argv[i] + " ";
    int line_result = ParseArgText(joined);
    // Words refused before the parse count as its errors.
    if (state.refused_words > 0)
        line_result = std::max(line_result, 0) + state.refused_words;
    report_error_count(line_result, "command line arguments");

    if (!program)
        return line_result;
    // Comes after the command line for two reasons: ARGFILE is looked up in the table just filled,
    // and values must already be there to win over those of the file.
    const int file_result = ReadArgFile(*program);
    // A result of -1 means nothing to parse and counts as 0 here: -1 from the line and 3 from the
    // file give 3. With no errors at all the file's own result is returned, 0 when it was read and
    // -1 when there was none.
    const int errors = std::max(line_result, 0) + std::max(file_result, 0);
    // Errors of the command line count even when there is no argument file.
    return errors > 0 ? errors : file_result;
}

int jurvak::HasArg(std::optional<std::string_view> name)
{
    int status = 0;
    return find_argument(name, status) ? 1 : 0;
}

std::optional<std::string> jurvak::GetArgText(std::optional<std::string_view> name, int& status)
{
    const Argument* argument = find_argument(name, status);
    if (!argument)
        return std::nullopt;
    // An entry without text, from a negated name or from SetArgInt, is found but has nothing to
    // return, so the status changes from 0 to 1.
    if (!argument->text) {
        status = 1;
        return std::nullopt;
    }
    return argument->text;
}

void jurvak::SetArgInt(std::string_view name, int value)
{
    // Stored without text, so ARGINT and ARGDBL return the number while the text getters answer
    // status 1.
    StoreArg(kInteger, value, 0.0, name, std::nullopt);
    // No parser follows that would pick up the message of a full table, so it is printed here.
    PrintArgError();
}

std::string jurvak::GetWholeCmdLine() { return qualifier_state().whole_command_line; }

const std::vector<std::string>& jurvak::ArgMessages() { return qualifier_state().messages; }

void jurvak::ARGTXT(std::string_view name, std::string& value, int& status)
{
    const std::optional<std::string> text = GetArgText(trimmed_name(name), status);
    if (rosnak::CStrToText(text, value) == 1)
        status = -4;
}

void jurvak::ARGINT(std::string_view name, std::int32_t& value, int& status)
{
    const Argument* argument = find_argument(trimmed_name(name), status);
    // Without an entry value keeps what the caller put in, so a default can be set beforehand.
    // ARGDBL and ARGREA give 0.0 instead.
    if (!argument)
        return;
    if (argument->type == kInteger) {
        value = argument->integer;
        return;
    }
    if (!argument->text) {
        status = 1;
        return;
    }
    // Entries of other types are read from their text, even a keyword with a stored position:
    // /STATUS=NEW gives 0 with status -1, because NEW is no number.
    if (!to_int(*argument->text, value)) {
        value = 0;
        status = -1;
    }
}

void jurvak::ARGDBL(std::string_view name, double& value, int& status)
{
    value = 0.0;
    const Argument* argument = find_argument(trimmed_name(name), status);
    if (!argument)
        return;
    // Numbers are taken as they were stored, and an integer widens to double without loss. Only
    // the other types are converted from their text.
    if (argument->type == kInteger) {
        value = argument->integer;
    } else if (argument->type == kReal) {
        value = argument->real;
    } else if (!argument->text) {
        status = 1;
    } else if (!to_double(*argument->text, value)) {
        value = 0.0;
        status = -1;
    }
}

void jurvak::ARGREA(std::string_view name, float& value, int& status)
{
    double wide = 0.0;
    ARGDBL(name, wide, status);
    value = static_cast<float>(wide);
}

void jurvak::ARGCMD(std::string& text) { rosnak::CStrToText(qualifier_state().whole_command_line, text); }

int jurvak::ARGLST()
{
    const std::vector<Argument>& arguments = qualifier_state().arguments;
    // Goes straight to the standard output, so the list appears at every logging level, in the
    // order the entries were first stored, and is not kept among the messages.
    for (const Argument& argument : arguments)
        trace(argument.name, argument, "(no value specified)");
    return static_cast<int>(arguments.size());
}
