#pragma once
// The frame every report is written on; included by reports/*.cpp only.

#include "reports/reports.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace reports::detail {

inline constexpr int kLineWidth = 79;  // a table line

// text cut or blank-padded to n characters.
std::string fitted(std::string_view text, std::size_t n);

// The sub heading on the print file: a blank line, the title and a line of
// "=" as long as the title, each of width characters; nothing on the screen.
// restart 1 starts the sub-page count again.
void sub_heading(int screen, std::string_view title, std::size_t width, int restart);

// "SUPER ELEMENT TYPE: t  LEVEL: l" of the current superelement, 79 wide;
// false when it or its actual superelement cannot be read.
bool superelement_line(std::string& line);

// Table heading: a blank line, the superelement line, a blank line and the
// three column-title lines.
void table_heading(const std::string& superelement, std::span<const std::string, 3> titles);

// The lines of one report: the new page before the first, the page check
// before each.
class Lines {
public:
    explicit Lines(int screen) : screen_(screen) {}
    // Room for n lines (the new page first, at the first call); false when
    // the user ended the report.
    bool room(int n);
    void write(std::string& line);  // one line to the destination
    bool any() const { return started_; }

private:
    int screen_;
    bool started_ = false;
};

// Writes a node's line once for each of its identifications, the triplet
// put into it by put_identification, each line after the first blank but
// for that; once with a zero triplet when the node has none. False when
// the user ended the report. A chain of identifications that leads round
// in a loop stops the run in the report's routine.
bool write_per_identification(Lines& out, pg::Ptr node, std::string& line,
                              const std::function<void(std::string&, const pg::Nodext&)>& put_identification,
                              std::string_view routine);

// The level of superelement (type, index) in the superelement tree, 0 when
// it has no occurrence; the data model's status.
int level_of(std::int32_t type, std::int32_t index, std::int32_t& level);

// The table's first lines begin a new page, or a new screen.
void first_page(int screen);

// The report's empty-table message on the screen, at level 0.
void say_empty(int screen, int number, std::string_view value = {});

// The node selection: every node for digit 0, else the nodes whose tag
// digit of that number holds value.
bool selected(pg::Ptr node, int digit, int value);

// The nodes of the node table, in its order, that the selection (digit,
// value) takes, one at a time:
//     SelectedNodes selection(digit, value);
//     for (pg::Ptr node; selection.next(node);) ...
class SelectedNodes {
public:
    SelectedNodes(int digit, int value);
    bool next(pg::Ptr& node);             // false after the last
    int position() const { return at_; }  // the last node's place in the table, from 1

private:
    int digit_;
    int value_;
    int count_ = 0;
    int at_ = 0;
};

// A node's boundary condition: its six codes and the head of its chain of
// linear dependencies; none when the node has no boundary condition.
struct NodeBoundary {
    pg::Bndcod codes{};
    pg::Ptr chain;
};
std::optional<NodeBoundary> node_boundary(pg::Ptr node);

// The start of a node table: the sub heading, then the table heading under
// the current superelement's line; false (and nothing written) when the
// superelement cannot be read.
bool begin_table(int screen, std::string_view title, std::span<const std::string, 3> titles);

// Before a line on the screen of the reports that page by themselves: with
// the lines used filling the page the user is asked "CONTINUE OR END" after
// the rest of the command line is dropped; false after END or an abort.
bool screen_room();

// The data model's message (its negative number) on the screen, at level 0.
void say_model_message(int screen, int number);

}  // namespace reports::detail
