#pragma once
// Helpers shared by the put/get routines; included by datamodel/*.cpp only.

#include "datamodel/pg.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pg {

// --- Stops ------------------------------------------------------------------

// Put/get message -12 "ILLEGAL VALUE OF <what> = <value>" and the system-error
// stop with the routine's name: the stop for an item code, slot number or
// index that a routine does not accept.
[[noreturn]] void stop_illegal_value(std::string_view what, std::int32_t value, std::string_view routine);

// Put/get message -116 (the routine was missing when this program was
// linked) and the system-error stop: data of other programs of the family,
// which this program's models never hold.
[[noreturn]] void stop_not_in_this_program(std::string_view routine);

// Put/get message -21 "ILLEGAL VALUE OF <what> = <value>" (fields of eight
// characters) and the system-error stop with the routine's name.
[[noreturn]] void stop_illegal_value_wide(std::string_view what, std::int32_t value, std::string_view routine);

// --- Key look-ups -------------------------------------------------------------

// The store's look-ups by key (GPTKEY) and by place in key order (GPTSEQ)
// for the data model, whose key indexes name a live instance in every one
// of their live pairs: a pair found, or taken at a place from 1 to the live
// count, that names no instance is damage (a page of another index written
// over it), and stops the run naming the data-type instead of passing for
// an instance that is not there.
std::int32_t key_lookup(int type, int key, std::int32_t value, int& position);
std::int32_t key_at(int type, int key, int n, std::int32_t& value);

// --- Tag words ------------------------------------------------------------------

// Digit n (1 for the units) of a tag word of decimal flags.
constexpr int tag_digit(std::int32_t tag, int n)
{
    std::int32_t unit = 1;
    for (int i = 1; i < n; ++i)
        unit *= 10;
    return static_cast<int>(tag / unit % 10);
}

// The tag word with digit n replaced by `digit`, every other digit kept.
constexpr std::int32_t with_tag_digit(std::int32_t tag, int n, int digit)
{
    std::int32_t unit = 1;
    for (int i = 1; i < n; ++i)
        unit *= 10;
    return tag + (digit - tag / unit % 10) * unit;
}

// --- B-trees ----------------------------------------------------------------------

// PUTBTR that tells whether the entry went in: false when a split could not
// make its nodes (the directory is full) and the insertion was dropped. The
// sequence the entry took under its key goes to `sequence` when given.
bool put_btree_entry(DataType type, Ptr root, std::span<const std::int32_t> key, std::span<const std::int32_t> integers,
                     std::span<const float> reals, std::int32_t* sequence = nullptr);

// --- Node-coordinate upkeep -------------------------------------------------------

// Called by the node routines when a node is entered at, or taken away from,
// its coordinates; they keep the current superelement's node-coordinate tree
// in step while the coordinate flag is on, and otherwise mark it out of step.
void coordinate_entered(Ptr node, const Xyz& xyz);
void coordinate_removed(Ptr node);

// --- Item codes ---------------------------------------------------------------

// Which routines of an object accept an item code.
enum ItemAccess : unsigned { kGet = 1, kPut = 2, kSet = 4 };

struct ItemWord {
    int code;
    int word;
    unsigned access;  // ItemAccess bits
};

// The word of `code` in an object's item table when `access` allows it, or -1.
constexpr int item_word(std::span<const ItemWord> table, int code, unsigned access)
{
    for (const ItemWord& item : table)
        if (item.code == code)
            return (item.access & access) != 0 ? item.word : -1;
    return -1;
}

// --- The words of one data-instance ------------------------------------------

// A data-instance's words, pinned in the buffer pool while the view lives, so
// that its pool index stays valid across other store calls. Word access goes
// through the store's word routines, which stop on a word outside the
// instance.
class View {
public:
    View(DataType type, Ptr instance);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    int length() const { return length_; }

    std::int32_t geti(int word) const;
    float getr(int word) const;
    Ptr getp(int word) const;
    std::string gettext(int word, int characters) const;

    void puti(int word, std::int32_t value);
    void putr(int word, float value);
    void putp(int word, Ptr value);
    void puttext(int word, std::string_view text, int characters);
    // Integer or pointer words from `word` on, in one store call.
    void putis(int word, std::span<const std::int32_t> values);

private:
    int index_ = 0;   // pool index of data word 0
    int length_ = 0;  // number of data words
};

// Put/get message -10 and the system-error stop when the store knows no
// length for the instance in view.
void require_known_length(const View& words, std::string_view routine);

// --- The selection --------------------------------------------------------------

// Makes the administration directory current for a routine that works there
// and, when the routine is done, makes the selected superelement's or
// auxiliary's directory current again. restore() reports a failure through
// the error exit; the destructor restores quietly when restore() was not
// reached (a stop is already under way).
class AdministrationScope {
public:
    explicit AdministrationScope(std::string_view routine);
    ~AdministrationScope();
    AdministrationScope(const AdministrationScope&) = delete;
    AdministrationScope& operator=(const AdministrationScope&) = delete;

    void restore();

private:
    std::string routine_;
    bool restored_ = false;
};

// The instance of the current directory keyed `value` under search-key
// `key` whose word `index_word` holds `index`, or none: the answer of
// stepping back from the key's last entry through its entries until one
// holds the index, for types whose (value, index) pairs are unique. An
// instance met whose index is below `lowest`, the lowest its type numbers
// by, or whose word `value_word` does not hold the value it is keyed by, is
// damage: the run stops naming the type, in `routine`.
Ptr find_keyed(DataType type, int key, std::int32_t value, int value_word, int index_word, std::int32_t index,
               std::int32_t lowest, std::string_view routine);

// Makes directory `record` of the model file current; the store's status.
int make_current(int record);

// The model-file header (first instance of 1020 in address order) in the
// current directory, or none.
Ptr header_instance();

// --- Data-types -----------------------------------------------------------------

// Declares a data-type with a length word and an own pointer in the current
// directory (mode 2: made when missing, else checked); the store's status.
int define_type(DataType type, bool links, int keys);
// The same for a B-tree node data-type (no links, no keys).
int define_btree_type(DataType type);

}  // namespace pg
