// The report frame: headings, the superelement line and the paged lines.

#include "reports/frame.h"

#include "application/application.h"
#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <array>

// Supplies what the reports share: heading lines cut or padded to width, page handling, node
// selection and messages for empty tables. A node table begins with begin_table, which sets the
// headings, and then writes through Lines, whose room opens the first page and must be called
// before write. Screen number 0 means the print file throughout, and other values the screen.
// SelectedNodes hands out the nodes, and node_boundary reads the boundary data of one of them.
std::string reports::detail::fitted(std::string_view text, std::size_t n)
{
    std::string out(text.substr(0, std::min(text.size(), n)));
    out.resize(n, ' ');
    return out;
}

void reports::detail::sub_heading(int screen, std::string_view title, std::size_t width, int restart)
{
    if (screen != 0) {
        trevin::SUBHDG({}, 0, 0);
        return;
    }
    // The underline is as long as the title and then padded: a title of 22 characters in a width
    // of 25 gets 22 signs and 3 blanks.
    const std::array<std::string, 3> lines = {std::string(width, ' '), fitted(title, width),
                                              fitted(std::string(title.size(), '='), width)};
    trevin::SUBHDG(lines, 3, restart);
}

bool reports::detail::superelement_line(std::string& line)
{
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    if (ierr != 0 || type < 0)
        return false;
    pg::Ptr actual;
    // The level is read from the actual superelement with index 1 of the type, whatever index is
    // current.
    pg::GIPASU(type, 1, actual, ierr);
    if (ierr != 0 || actual.is_none())
        return false;
    std::int32_t level = 0;
    pg::GASUDT(actual, 312, level, ierr);
    if (ierr != 0)
        return false;
    line = fitted("SUPER ELEMENT TYPE: ", kLineWidth);
    jurvak::PUTINT(line, 21, 28, type);
    // Position 28 is column 29, directly behind the type field; the nine characters end at column
    // 37, just before the level.
    line.replace(28, 9, "  LEVEL: ");
    jurvak::PUTINT(line, 38, 45, level);
    return true;
}

void reports::detail::table_heading(const std::string& superelement, std::span<const std::string, 3> titles)
{
    const std::array<std::string, 6> lines = {std::string(kLineWidth, ' '),  fitted(superelement, kLineWidth),
                                              std::string(kLineWidth, ' '),  fitted(titles[0], kLineWidth),
                                              fitted(titles[1], kLineWidth), fitted(titles[2], kLineWidth)};
    trevin::TABHDG(lines, 6);
}

// The first call opens the page before checking it. started_ is set even if the check then ends
// the report, so any() tells that a line was due, not that one was written.
bool reports::detail::Lines::room(int n)
{
    if (!started_) {
        started_ = true;
        first_page(screen_);
    }
    int stop = 0;
    application::PAGCHK(screen_, n, stop);
    return stop == 0 && !vestul::TRMNAT();
}

// Does no page check of its own; the caller must have got true from room for this line.
void reports::detail::Lines::write(std::string& line)
{
    if (screen_ == 0)
        trevin::WRLINE(line);
    else
        trevin::WRSCR(line);
}

bool reports::detail::write_per_identification(Lines& out, pg::Ptr node, std::string& line,
                                               const std::function<void(std::string&, const pg::Nodext&)>& put_identification,
                                               std::string_view routine)
{
    pg::Ptr entry;
    pg::GNODIP(node, 0, pg::lip::FirstEntry, entry);
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::NodePermutationTree, routine);
    // The test stands at the end so that a node without identifications still passes through once,
    // with the zero triplet.
    do {
        walk.step();
        pg::Nodext triplet{};
        if (!entry.is_none())
            pg::GNPTKY(entry, triplet);
        put_identification(line, triplet);
        if (!out.room(1))
            return false;
        out.write(line);
        line.assign(kLineWidth, ' ');
        if (entry.is_none())
            break;
        pg::Ptr next;
        pg::GNPTIP(entry, pg::lip::PermutationNext, next);
        entry = next;
    } while (!entry.is_none());
    return true;
}

int reports::detail::level_of(std::int32_t type, std::int32_t index, std::int32_t& level)
{
    level = 0;
    pg::Ptr occurrence;
    int ierr = 0;
    pg::GIPASU(type, index, occurrence, ierr);
    // Without an occurrence the lookup is skipped, which leaves level 0 and a status of 0, so
    // callers do not see this as an error.
    if (ierr == 0 && !occurrence.is_none())
        pg::GASUDT(occurrence, 312, level, ierr);
    return ierr;
}

void reports::detail::first_page(int screen)
{
    if (screen == 0)
        trevin::CHGPAG(0);
    else
        trevin::CHGSCR(0);
}

// The value is added between choosing the message and issuing it. On the print file nothing is
// said.
void reports::detail::say_empty(int screen, int number, std::string_view value)
{
    if (screen == 0)
        return;
    PRIMSG(number);
    if (!value.empty())
        zantip::MSGTXT(value);
    zantip::MSGUSE(0);
}

void reports::detail::say_model_message(int screen, int number)
{
    if (screen == 0)
        return;
    pg::SPGMSG(number);
    zantip::MSGUSE(0);
}

bool reports::detail::selected(pg::Ptr node, int digit, int value)
{
    if (digit == 0)
        return true;
    int tag = 0;
    pg::GNODTG(node, digit, tag);
    return tag == value;
}

bool reports::detail::screen_room()
{
    std::array<std::string, 2> alternatives;
    std::string prompt;
    int default_index = 0;
    int count = 0;
    QBXNXA(-119, 2, default_index, prompt, alternatives, count);
    // Only the first count alternatives are handed on. The span points into the local array, so
    // the question must not outlive this call.
    const application::PageQuestion question{prompt, std::span(alternatives).first(static_cast<std::size_t>(count)),
                                             default_index, true};
    return application::screen_page_check(0, false, question);
}

std::optional<reports::detail::NodeBoundary> reports::detail::node_boundary(pg::Ptr node)
{
    pg::Ptr condition;
    pg::GNODIP(node, 0, pg::lip::Boundary, condition);
    // An empty result means no condition at all; a condition whose codes are all zero, or whose
    // chain is none, is still returned.
    if (condition.is_none())
        return std::nullopt;
    std::int32_t number = 0;
    NodeBoundary boundary;
    pg::GBNDIP(condition, number, boundary.codes, boundary.chain);
    return boundary;
}

// The number of nodes is taken once here, so nodes added while the selection is in use are not
// visited.
reports::detail::SelectedNodes::SelectedNodes(int digit, int value) : digit_(digit), value_(value)
{
    int entries = 0;
    pg::CNTNOD(count_, entries);
}

bool reports::detail::SelectedNodes::next(pg::Ptr& node)
{
    while (at_ < count_) {
        // Table places count from 1, hence the increment before the read; at_ then stays on the
        // node handed out, which is what position() reports.
        pg::GNTNOD(++at_, node);
        if (!node.is_none() && selected(node, digit_, value_))
            return true;
    }
    return false;
}

bool reports::detail::begin_table(int screen, std::string_view title, std::span<const std::string, 3> titles)
{
    std::string superelement;
    // Read before any heading is set, so a failure leaves the headings as they were.
    if (!superelement_line(superelement))
        return false;
    sub_heading(screen, title, 25, 1);
    table_heading(superelement, titles);
    return true;
}
