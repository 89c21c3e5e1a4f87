// The message buffer: set-up, switches, lines, issuing and line output.

#include "foundation/messages/state.h"
#include "foundation/text/wimpel.h"
#include "platform/shell.h"

#include <algorithm>
#include <string>

using zantip::detail::kBufferSize;
using zantip::detail::kLines;
using zantip::detail::kMaxLevel;
using zantip::detail::kWidth;
using zantip::detail::State;
using zantip::detail::state;

namespace {

State the_state;  // the only instance

// A negative count gives an empty string instead of wrapping to a huge size.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }

// Writes text into line k (1-based), blank-padded; positions marked literal
// when the text is appended text rather than a template.
void store_line(State& s, int k, std::string_view text, bool literal)
{
    const std::size_t start = static_cast<std::size_t>(k - 1) * kWidth;
    const std::size_t n = std::min<std::size_t>(text.size(), kWidth);
    std::fill_n(s.buffer.begin() + static_cast<std::ptrdiff_t>(start), kWidth, ' ');
    std::copy_n(text.begin(), n, s.buffer.begin() + static_cast<std::ptrdiff_t>(start));
    // Every position is set, so marks left by the line's earlier content go too. The padding is
    // never literal, even after literal text.
    for (std::size_t i = 0; i < kWidth; ++i)
        s.literal[start + i] = literal && i < n;
}

// A buffer that is full is reported, listed and emptied before a new line.
void make_room(State& s, std::string_view routine)
{
    if (s.count < kLines)
        return;
    zantip::detail::report(routine, "CLEARING BUFFER: TOO MANY LINES IN BUFFER:", s.count);
    zantip::MSGCLR();
}

}  // namespace

State& zantip::detail::state() { return the_state; }

std::string_view zantip::detail::line_of(const State& s, int k)
{
    // A view into the buffer itself, padding included: it shows later changes, so copy it before
    // the buffer is shifted or cleared.
    return {s.buffer.data() + static_cast<std::size_t>(k - 1) * kWidth, kWidth};
}

void zantip::detail::blank_buffer(State& s)
{
    s.buffer.fill(' ');
    s.literal.reset();
}

// Appends text as lines; the split of a long text is described at MSGPUT.
static void put_lines(State& s, std::string_view text, bool literal)
{
    // Only reports a missing set-up; the line is stored all the same.
    zantip::MSGICK(1);
    make_room(s, "MSGPUT");
    const std::string_view t = zantip::detail::trimmed(text);
    if (t.size() <= static_cast<std::size_t>(kWidth)) {
        store_line(s, ++s.count, t, literal);
        return;
    }
    // Pieces: 78 characters and " &", then "& ", 76 and " &" while more than
    // 78 remain, then "& " and the rest. What does not fit in the buffer is
    // dropped.
    store_line(s, ++s.count, std::string(t.substr(0, 78)) + " &", literal);
    // A text of 200 characters leaves 122 here; the loop takes 76, and the last 46 go on a third
    // line.
    std::string_view rest = t.substr(78);
    // 78 characters still fit after the leading "& ", so only a longer rest needs another mark at
    // its end. Room was made once, before the first piece, so the pieces already stored are not
    // cleared halfway.
    while (rest.size() > 78 && s.count < kLines) {
        store_line(s, ++s.count, "& " + std::string(rest.substr(0, 76)) + " &", literal);
        rest = rest.substr(76);
    }
    if (rest.size() <= 78 && s.count < kLines)
        store_line(s, ++s.count, "& " + std::string(rest), literal);
}

void zantip::ZANTIP(int iunit, int& nstars, int& mstaru)
{
    State& s = state();
    // Both arguments are corrected in place, so the caller sees the values used. mstaru comes
    // first because nstars is measured against it: nstars must be no smaller, or MSGUSE would lack
    // columns for the stars of the highest level.
    if (mstaru > kMaxLevel) {
        detail::report("ZANTIP", "MSTARU TOO LARGE. MAX VALUE USED:", kMaxLevel);
        mstaru = kMaxLevel;
    }
    if (mstaru < 0)
        mstaru = 0;  // no level below 0 exists
    if (nstars < mstaru) {
        detail::report("ZANTIP", "NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:", mstaru);
        nstars = mstaru;
    }
    s.iunit = iunit;
    s.nstars = nstars;
    s.mstaru = mstaru;
    s.count = 0;
    s.j = 1;
    s.default_level = 0;
    s.journal = 0;
    s.journal_threshold = 0;
    detail::blank_buffer(s);
    MSGLVL("RESET", 0);
    MSGSEV(4, 2);
    MSGICK(0);
}

void zantip::MSGDSU(int lstaru)
{
    State& s = state();
    // MSGUSE takes this level as an index into the off counts, so it must stay within 0..mstaru.
    // With mstaru 5, a request for 9 stores 5 and is reported.
    const int level = std::clamp(lstaru, 0, s.mstaru);
    s.default_level = level;
    if (level != lstaru)
        detail::report("MSGDSU", "ILLEGAL VALUE OF LSTARU. USING:", level);
}

void zantip::MSGJOU(int journal, int threshold)
{
    State& s = state();
    // A journal of 0 turns journalling off. MSGUSE compares the threshold with the message level,
    // and -1 lets every level through.
    s.journal = journal;
    s.journal_threshold = threshold;
}

void zantip::MSGSEV(int ierr, int iwar)
{
    State& s = state();
    // MSGUSE tests ierr first, so iwar must lie below it for warnings to exist. With the set-up
    // values 4 and 2, levels 2 and 3 are warnings and 4 upwards are errors. A refused call keeps
    // the previous limits.
    if (iwar < ierr) {
        s.ierr = ierr;
        s.iwar = iwar;
        return;
    }
    detail::report("MSGSEV", "CALL IGNORED: IWAR MUST BE < IERR. IERR:", ierr);
}

// Each level carries a count of its OFF calls and is silent while that is above 0, so calls nest.
// OFF 3, OFF 1, ON 3 leaves levels 0 and 1 silent and opens 2 and 3.
void zantip::MSGLVL(std::string_view option, int level)
{
    State& s = state();
    const std::string_view word = detail::trimmed(option);
    if (word == "RESET") {
        s.off.fill(0);
        return;
    }
    if (word != "OFF" && word != "ON") {
        // A text of 79 characters: the report writes it at its full length.
        std::string text = "ILLEGAL VALUE OF OPTION = " + std::string(option);
        text.resize(79, ' ');
        MSGILL("MSGLVL", text, level);
        return;
    }
    // A level outside 0..MSTARU would count outside the table: use the
    // nearest level and say so.
    const int top = std::clamp(level, 0, s.mstaru);
    if (top != level)
        detail::report("MSGLVL", "ILLEGAL VALUE OF LEVEL. USING:", top);
    if (word == "OFF") {
        for (int l = 0; l <= top; ++l)
            ++s.off[static_cast<std::size_t>(l)];
        return;
    }
    for (int l = 0; l <= top; ++l) {
        int& count = s.off[static_cast<std::size_t>(l)];
        // Counts never go below 0. An ON that reaches further than its OFF stops here, with the
        // lower levels already reduced: OFF 1 then ON 3 reopens 0 and 1 and reports at 2.
        if (count == 0) {
            detail::report("MSGLVL", "ILLEGAL \"ON: CALL. LEVEL=", level);
            return;
        }
        --count;
    }
}

void zantip::MSGICK(int flag)
{
    State& s = state();
    // Zero records that set-up is done; any other flag asks whether it was.
    if (flag == 0) {
        s.initialised = true;
        return;
    }
    if (!s.initialised)
        MSGILL("MSGICK", "ZANTIP HAS NOT BEEN INITIALISED", 0);
}

void zantip::MSGPUT(std::string_view text) { put_lines(state(), text, false); }

void zantip::detail::put_appended_line(std::string_view text) { put_lines(state(), text, true); }

void zantip::detail::make_room_for_line(std::string_view routine) { make_room(state(), routine); }

void zantip::detail::store_appended(int k, std::string_view line, std::size_t from)
{
    State& s = state();
    const std::size_t start = static_cast<std::size_t>(k - 1) * kWidth;
    const std::size_t n = std::min<std::size_t>(line.size(), kWidth);
    for (std::size_t i = 0; i < kWidth; ++i) {
        s.buffer[start + i] = i < n ? line[i] : ' ';
        // Marks before from stay as they were, so the template part of the line can still be told
        // from the appended part.
        if (i >= from)
            s.literal[start + i] = i < n;
    }
}

void zantip::MSGCLR()
{
    State& s = state();
    s.count = 0;
    s.j = 1;
    // Lines beyond the count are blanked, so a filler never finds a field
    // left over from an earlier, longer message.
    detail::blank_buffer(s);
}

void zantip::MSGGET(std::string& line, int& length)
{
    State& s = state();
    // A length of -1 means no line was waiting, which differs from 0 for a blank line.
    if (s.count == 0) {
        line.clear();
        length = -1;
        return;
    }
    // Copied to a string first, because the shift below overwrites the storage line_of points
    // into.
    line = std::string(detail::trimmed(detail::line_of(s, 1)));
    length = static_cast<int>(line.size());
    std::copy(s.buffer.begin() + kWidth, s.buffer.end(), s.buffer.begin());
    std::fill(s.buffer.end() - kWidth, s.buffer.end(), ' ');
    // Moves the marks down one line together with the characters, so each still belongs to its own
    // position.
    s.literal >>= kWidth;
    --s.count;
    // j is a 1-based position in the buffer; it moves back with the text, but not past the start.
    s.j = std::max(1, s.j - kWidth);
}

// Issues the buffered lines and empties the buffer. isev is the level for 0..98, and 100 more asks
// for a box as well; 99 is the default level with a box, -1 the default level alone, and -100
// plain output at level 0 outside the journal. Other values are reported and treated as the
// default. So 103 means level 3 with a box.
void zantip::MSGUSE(int isev)
{
    State& s = state();
    const bool plain = isev == -100;
    bool box = false;
    int level = s.default_level;
    if (plain) {
        level = 0;
    } else if (isev >= 0 && isev <= 98) {
        level = std::min(isev, s.mstaru);
    } else if (isev == 99) {
        box = true;
    } else if (isev >= 100) {
        level = std::min(isev - 100, s.mstaru);
        box = true;
    } else if (isev != -1) {
        detail::report("MSGUSE", "ILLEGAL VALUE OF ISEV=", isev);
    }

    // A silenced level discards its lines, so they do not run into the next message.
    if (s.off[static_cast<std::size_t>(level)] > 0) {
        MSGCLR();
        return;
    }
    const bool journalled = s.journal != 0 && !plain && (s.journal_threshold == -1 || level >= s.journal_threshold);
    const int kind = journalled ? 2 : -1;
    if (s.count == 0) {
        s.j = 1;
        return;
    }

    // Take the lines out first: the output hooks may build messages of their own.
    std::vector<std::string> lines;
    for (int k = 1; k <= s.count; ++k) {
        std::string_view text = detail::trimmed(detail::line_of(s, k));
        if (text.empty())
            text = " ";
        if (k == 1) {
            // The stars end in column nstars and the text follows after one blank. With nstars 5
            // and level 2 this is three blanks, two stars, one blank; later lines get six blanks,
            // so their text lines up.
            std::string first = blanks(s.nstars - level) + std::string(static_cast<std::size_t>(level), '*') + " ";
            first += text;
            if (first.size() > 100)
                first.resize(100);
            lines.push_back(std::move(first));
        } else {
            lines.push_back(blanks(s.nstars + 1) + std::string(text));
        }
    }
    MSGCLR();

    for (const std::string& line : lines)
        MSGOUT(-1, kind, line);
    // 110 closes a plain message without a box, since its last two digits exceed 2 in MSGOUT's
    // test. Otherwise the class is 0, 1 or 2 for note, warning or error, plus 100 when a box was
    // asked for.
    int klass = 110;
    if (!plain) {
        klass = level >= s.ierr ? 2 : level >= s.iwar ? 1 : 0;
        if (box)
            klass += 100;
    }
    MSGOUT(klass, kind, " ");
}

// Class -1 writes one line; a class of 0 or more ends the message, and its text is not used.
// Anything lower is ignored.
void zantip::MSGOUT(int klass, int journal_kind, std::string_view text)
{
    State& s = state();
    if (klass < -1)
        return;
    if (klass == -1) {
        // At least one character is kept, so an empty text becomes a single blank. The limit of
        // 127 applies to the journal and the window; the capture list and MSGFIL get the text
        // itself.
        const std::size_t n = std::clamp<std::size_t>(static_cast<std::size_t>(wimpel::TXTLEN(text)), 1, 127);
        std::string line(text.substr(0, n));
        line.resize(n, ' ');
        if (journal_kind >= 0)
            LOGMSG(journal_kind, line);
        int window = 0;
        if (platform::MsgWinExists(window) != 0)
            platform::WriteMsgWin(line);
        // Held until the closing call, which may show the first of them in a box.
        if (s.kept.size() < static_cast<std::size_t>(kLines))
            s.kept.push_back(line.substr(0, kWidth));
        if (s.captured != nullptr)
            s.captured->emplace_back(detail::trimmed(text));
        MSGFIL(text);
        return;
    }
    // Only an error with a box, 102, gets through from MSGUSE; 100, 101 and 110 do not.
    if (klass >= 102 && klass % 100 <= 2) {
        std::string first = s.kept.empty() ? std::string() : std::string(detail::trimmed(s.kept.front()));
        platform::ShowMsgBox(platform::kBoxError, first.empty() ? std::string(" ") : first);
    }
    // Cleared whether or not a box was shown, so the next box cannot quote an old message.
    s.kept.clear();
}

void zantip::MSGFIL(std::string_view text)
{
    State& s = state();
    if (s.iunit <= 0)
        return;
    // Negative means the unit has not been asked about yet; the answer is remembered for later
    // lines.
    if (s.log_unit_open < 0)
        s.log_unit_open = detail::unit_is_open(s.iunit) ? 1 : 0;
    if (s.log_unit_open == 0)
        return;
    std::string_view rest = detail::trimmed(text);
    if (rest.empty()) {
        detail::write_log_line(s.iunit, " ");
        return;
    }
    // One log line for each piece between line feeds, an empty piece becoming a blank: "a", two
    // line feeds and "b" give three lines.
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::string_view piece = rest.substr(0, lf);
        detail::write_log_line(s.iunit, piece.empty() ? std::string_view(" ") : piece);
        if (lf == std::string_view::npos)
            break;
        rest = rest.substr(lf + 1);  // a line feed at the very end adds nothing
    }
}

void zantip::MSGVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"ZANTIP", "Message and simple error handling", "6.1-06", "", "", "18-MAR-2005"}, name,
                         description, version, information, remark, date);
}

void zantip::reset_for_tests() { the_state = State{}; }

// Only the pointer is kept, so the vector must outlive the capture; a null pointer ends it.
void zantip::capture_lines(std::vector<std::string>* lines) { state().captured = lines; }
