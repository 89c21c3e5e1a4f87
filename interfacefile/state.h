#pragma once
// State of the interface-file module; included by interfacefile/*.cpp only.

#include "interfacefile/interfacefile.h"

#include "datamodel/pg.h"
#include "platform/memory.h"

#include <array>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace interfacefile::detail {

// The identifier card of the next record, held between calls of REAREC.
struct LookAhead {
    std::string identifier = std::string(8, ' ');
    std::array<float, 4> values = {1.0F, 1.0F, 1.0F, 1.0F};
    bool converted = true;  // whether the values of its record are converted
    int position = -1;      // the table position of the last identifier looked up, tried first
};

// Known identifiers by table position: the records whose values a reading
// converts.
using IdentifierSet = std::array<bool, kIdentifierCount>;

// REAREC for a reader that uses the values of some records only: every line
// is read and its identifier columns taken as REAREC takes them, but the
// values of the records `converted` leaves out (nullptr: none) come back as
// zeros without being converted. Text records and their counts are always
// converted. A reader passes over such records; it may do so safely only
// where an earlier reading of the same lines converted them all, as the
// first pass of READ does, because a field that would fail to convert fails
// nothing here.
void read_record(int unit, std::string& identifier, std::span<float> values, int capacity, int& count,
                 std::span<std::string> text, int text_capacity, int& end_of_file, int& complete, int& lines,
                 int& status, const IdentifierSet* converted);

// The degree-of-freedom statistics (DOFSTA) of one superelement type.
struct DofCounts {
    std::int64_t free = 0;
    std::int64_t bandwidth = 0;
    std::int64_t super = 0;
    std::int64_t constrained = 0;
};

// The statistics of a type as counted, with the number its superelement's
// data other than node tags had then (pg::selection_changes_beside_tags).
struct KeptDofCounts {
    std::uint64_t changes = 0;
    DofCounts counts;
};

// Where the last failed read of read_record failed: the line counter's
// value for the line (as if it had been read) and the card it belongs to,
// the line's identifier columns or, for a continuation or text line, the
// record's identifier.
struct ReadFault {
    int line = 0;
    std::string card;
};

struct State {
    LookAhead look_ahead;
    ReadFault fault;
    std::string line;  // the line buffer of REAREC, kept to save allocations
    // The statistics of each superelement type a WRITE counted, kept for the
    // run: a WRITE of an assembly takes those of every superelement below it
    // from here, at the cost of what it writes, and counts a superelement
    // anew only once its data changed beyond its nodes' tags.
    std::map<std::int32_t, KeptDofCounts> dof_counts;
    bool abort_said = false;  // a writer said the file being written was aborted
};

State& state();

// The statistics of the current superelement, of type `type`: as kept while
// its data other than node tags did not change since they were counted,
// else counted (DOFSTA).
const DofCounts& dof_statistics(std::int32_t type);

// --- One READ of one file ------------------------------------------------------
// Element numbers of a file (internal or external) -> the elements made. A file numbers
// its elements 1, 2, 3, ... as a rule: such numbers index a vector, kept
// within twice the count of elements added (plus a margin), so its memory
// follows the file's size; numbers beyond that go into a hash map.
class ElementIndex {
public:
    // The element made for a number, or none.
    pg::Ptr find(std::int32_t number) const
    {
        if (number >= 1 && static_cast<std::size_t>(number) <= by_number_.size()) {
            const pg::Ptr element = by_number_[static_cast<std::size_t>(number - 1)];
            if (!element.is_none())
                return element;
        }
        const auto found = others_.find(number);
        return found == others_.end() ? pg::Ptr::none() : found->second;
    }
    bool contains(std::int32_t number) const { return !find(number).is_none(); }
    // Room for the numbers 1 .. n at once, as a file that numbers its
    // elements in order needs them. A hint only: without the memory the
    // vector grows as numbers come.
    void reserve(std::size_t n)
    {
        try {
            by_number_.reserve(n);
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }
    // Adds a number that is not there yet.
    void add(std::int32_t number, pg::Ptr element)
    {
        ++added_;
        if (number >= 1 && static_cast<std::size_t>(number) <= 2 * added_ + kMargin) {
            if (static_cast<std::size_t>(number) > by_number_.size())
                by_number_.resize(static_cast<std::size_t>(number), pg::Ptr::none());
            by_number_[static_cast<std::size_t>(number - 1)] = element;
            return;
        }
        others_.emplace(number, element);
    }

private:
    static constexpr std::size_t kMargin = 1024;
    // number - 1 -> element, none where no element has the number; as long
    // as the file has elements, so its memory is taken as a large array's.
    std::vector<pg::Ptr, platform::LargeAllocator<pg::Ptr>> by_number_;
    std::unordered_map<std::int32_t, pg::Ptr> others_;
    std::size_t added_ = 0;
};

// The current record with the reader arguments of the driver, shared by
// every record reader; lives for one call of RSUPEL.
struct Reading {
    int unit = 0;
    std::int32_t type = 0;   // the superelement type read
    float tolerance = 0.0F;  // unit-vector tolerance, real setting 202
    std::string identifier;
    std::vector<float> values = std::vector<float>(kValueCapacity);
    int count = 0;
    std::vector<std::string> text = std::vector<std::string>(kTextCapacity, std::string(kLineWidth, ' '));
    int end_of_file = 0;
    int complete = 1;
    // Counts from -1 at the start of a pass, so that after a record it is
    // the number of the record's last line, and the counter's value for any
    // line is its number less one.
    int lines = -1;
    int first_line = 0;        // the number of the current record's identifier line
    bool read_failed = false;  // status holds a failed read's I/O status (state().fault says where)
    int status = 0;            // an I/O status, or a data-model failure that ends the reading
    int node_counter = 0;
    const IdentifierSet* converted = nullptr;  // the records whose values are converted; nullptr: every record
    std::int32_t largest = 0;  // the largest integer, integer setting 118: external element numbers stay below it
    std::map<std::int32_t, pg::Ptr> sets;  // set reference number -> set
    ElementIndex elements;                 // the file's internal element number -> the element made
    // Whether the superelement held no element when the reading began: then
    // `externals` holds every element it has, by external number.
    bool elements_all_made = false;
    ElementIndex externals;
    std::vector<pg::Ptr> element_nodes;  // the nodes of the element being made, kept for the next
    // The root of the superelement's permutation tree, found at the first
    // node made: the tree is not made anew while the file is read.
    pg::Ptr permutation_root;

    // The nodes this READ made by internal number: a superelement's nodes
    // are numbered 1, 2, 3, ... as they are made, and none is deleted or
    // renumbered while it is read, so the node made with a number is the
    // one GNTNOD finds by it. Other numbers are looked up in the model.
    std::vector<pg::Ptr, platform::LargeAllocator<pg::Ptr>> nodes_made;  // internal number - 1 -> node
    void node_made(std::int32_t internal, pg::Ptr node)
    {
        if (static_cast<std::size_t>(internal) == nodes_made.size() + 1)
            nodes_made.push_back(node);
    }
    pg::Ptr node(std::int32_t internal) const
    {
        if (internal >= 1 && static_cast<std::size_t>(internal) <= nodes_made.size())
            return nodes_made[static_cast<std::size_t>(internal - 1)];
        pg::Ptr found;
        pg::GNTNOD(internal, found);
        return found;
    }

    void next();                                                                          // REAREC into this record
    float value(int field) const { return values[static_cast<std::size_t>(field - 1)]; }  // from 1
};

// The closing line of READ and WRITE for each file: "INTERFACE FILE <what>:
// <path>", the path with its folder ("./" for the current one), then `after`.
void say_file_done(std::string_view what, std::string_view path, std::string_view after = {});
// The name of the known record whose name stands in the identifier columns
// followed by a blank or tab and more, as in a card typed free-format
// ("BNBCD 3 " or "GNODE\t1"); empty for anything else: a known identifier,
// an unknown name ("GNODEX 1") or blanks. The name's characters only.
std::string_view out_of_columns(std::string_view identifier);
// Adds the line that says a card under a known name is out of its columns.
void add_not_in_columns(std::string_view name);
// Adds message 10 "NEAR LINE n, CARD : X" to the message buffer; a card out
// of its columns goes under its known name.
void add_near_line(int line, std::string_view card);
// Message 51 for a failed read of the current record, with the I/O status
// text, the line that failed and its card, at the default level.
void say_read_failure(const Reading& r);
// Messages of the readers: the message with its fields, at a level (-1 the
// default level).
void say(int number, int level = -1);
void say_integer(int number, std::int32_t value, int level = -1);
// Field `field` (from 1) of the record as an integer: false after rejecting
// the card with message 14 (the record is shorter) or 18 (not an integer).
bool integer_field(const Reading& r, int field, std::string_view name, std::int32_t& value, int& good);
// Message 18 "ILLEGAL VALUE OF" with a name and a value; rejects the card.
void illegal_value(std::string_view name, std::int32_t value, int& good);
// Message 14 unless the record has `fields` values; rejects the card.
bool enough_fields(const Reading& r, int fields, int& good, int level = -1);
// The next part of a record longer than the reader's capacity. false with
// the card rejected (messages 2, 21), or with r.status set (message 51).
bool next_part(Reading& r, int& good);

// --- Record readers: each sets good to 1, or to 0 when it rejects the card;
// a data-model failure goes into r.status and ends the reading.
void RGNODE(Reading& r, int& good);  // GNODE, pass 1
void RGCOOR(Reading& r, int& good);  // GCOORD, pass 3
void RBNDOF(Reading& r, int& good);  // BNDOF, pass 3
void RBNTRC(Reading& r, int& good);  // BNTRCOS, pass 1
void RBNBCD(Reading& r, int& good);  // BNBCD, pass 3
void RBLDEP(Reading& r, int& good);  // BLDEP, pass 4
void RGELM1(Reading& r, int& good);  // GELMNT1, pass 3
void RGELR1(Reading& r, int& good);  // GELREF1, pass 4
void RLOAD(Reading& r, int& good);   // every load record: the load case's marker
void RSETDF(Reading& r, int& good);  // GSETMEMB, pass 3
void RSETNM(Reading& r, int& good);  // TDSETNAM, pass 4
void RSETMB(Reading& r, int& good);  // GSETMEMB, pass 4

// --- One WRITE of one file -----------------------------------------------------
// The opened file and its status, shared by every record writer; lives for
// one call of WSUPEL. Each writer builds its record in a growable buffer.
struct Writing {
    int unit = 0;
    int lines = 0;
    int status = 0;         // the first failed write's I/O status, or -1
    std::int32_t type = 0;  // the superelement written
    int level = 0;
    bool improper = false;  // the file is not proper for analysis

    // Writes one record; false after message 99 with the I/O text at level 3.
    bool put(std::string_view identifier, std::span<const float> values, std::span<const std::string> text = {});
    // Whether the writing goes on: no failure and the command not ended.
    bool going() const;
};

// The progress bar of one record group in the graphics window, started
// with its text and total, stepped once per item, and ended when it leaves
// scope, also when the writer returns early. Shown for more than 100 items.
class Progress {
public:
    Progress(std::string_view text, int total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void step();

private:
    std::string text_;
    int total_ = 0;
    int counter_ = 0;
    int mode_ = 1;
};

// A node's codes as the record writers give them: six codes (super ones as
// 4), -1 where the node lacks the degree of freedom, all 0 without a
// boundary condition; the number of degrees of freedom (codes other than -1)
// and the first entry of its chain of linear dependencies.
struct NodeDofs {
    bool has_boundary = false;
    pg::Bndcod codes{};
    int count = 6;
    pg::Ptr chain;
};
NodeDofs NODDOF(pg::Ptr node);

// --- Record writers, in the order of the file ------------------------------------
void WHIERA(Writing& w);              // HSUPSTAT, HSUPTRAN, HIERARCH
void WGNODE(Writing& w);              // GNODE
void WGCOOR(Writing& w);              // GCOORD
void WBNBCD(Writing& w);              // BNBCD
void WBNTRC(Writing& w);              // BNTRCOS
void WBNDOF(Writing& w);              // BNDOF
void WBLDEP(Writing& w);              // BLDEP
void WBNIEQ(Writing& w);              // BNIEQ
void WGELM2(Writing& w, int& count);  // GELMNT2
void WGELM1(Writing& w, int& count);  // GELMNT1 (none for an assembly); clears tag digit 1
void WGELR1(Writing& w);              // GELREF1: none for an assembly, whose elements are superelements
void WBSELL(Writing& w);              // BSELL
void WNLOAD(Writing& w);              // node loads
void WELOAD(Writing& w);              // element loads (none) and the load-case count
void WSET(Writing& w);                // TDSETNAM and GSETMEMB

}  // namespace interfacefile::detail
