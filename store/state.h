#pragma once
// The store's module state; included by store/*.cpp only.

#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/dorvel.h"

namespace dorvel {

// Counts one change of the words held for the model (directory_changes);
// defined after the state.
inline void count_change();

struct Buffer {
    int unit = -1;
    int record = -1;
    // kOwnerDirectory, kOwnerDetached, or the record number of the directory
    // whose lists name this data or key record.
    int owner = kOwnerDetached;
    int pins = 0;
    bool changed = false;     // differs from the record on file: written back before reuse
    bool in_use = false;      // taken by FREBUF; idle buffers are reused first
    bool referenced = false;  // the clock hand gives a referenced buffer one more round
    bool checked = false;     // holds a directory that passed its checks
    // The command's mark keeps a copy of the record's words as they were at
    // the last command's start; they differ from it at most in the blocks
    // of changed_blocks. A command that starts while they are still
    // unwritten copies only those blocks into it.
    bool kept = false;
    // Blocks of kBlockWords words changed since the mark's copy was brought
    // in step with the words, one bit each from word 0 on.
    std::uint64_t changed_blocks = 0;

    // Every change of the words is marked, after it, within the same
    // command, by the words it changed or, where a change reaches words it
    // does not name, by the whole record.
    void mark_changed()
    {
        count_change();
        changed = true;
        changed_blocks = kAllBlocks;
    }
    // Words first .. first + count - 1 (from 0) of the record changed.
    void mark_changed(int first, int count)
    {
        count_change();
        changed = true;
        if (first < 0 || count < 1 || first + count > kWordsPerRecord) {
            changed_blocks = kAllBlocks;
            return;
        }
        const int low = first / kBlockWords;
        const int high = (first + count - 1) / kBlockWords;
        const std::uint64_t upper = high == kBlocks - 1 ? kAllBlocks : (std::uint64_t{1} << (high + 1)) - 1;
        changed_blocks |= upper & ~((std::uint64_t{1} << low) - 1);
    }

    static constexpr int kBlocks = 64;
    static constexpr int kBlockWords = kWordsPerRecord / kBlocks;
    static constexpr std::uint64_t kAllBlocks = ~std::uint64_t{0};
};

// The journal of one model-file unit (store/journal.cpp).
struct UnitJournal {
    std::string model;                       // the model file's path; empty: no journal kept
    std::uint64_t identity = 0;              // device and inode: a file made anew is another file
    std::int64_t saved_records = 0;          // records in the file at its last save
    int fd = -1;                             // the open journal's handle, -1 while there is none
    std::uint64_t journal_identity = 0;      // the open journal's device and inode
    std::int64_t end = 0;                    // where the next entry goes: after the last one written whole
    std::uint32_t sequence = 0;              // of the last batch synced; 0: none since the last save
    std::uint64_t entries = 0;               // entries in the batches synced
    std::byte header[kJournalSlotsAt] = {};  // magic, saved count and generation (each save's another), as written
    std::unordered_set<int> journaled;       // records whose saved image is in the journal
    std::unordered_map<int, std::int64_t> image_at;  // where in the journal each of them lies
    // Records written since the last save, each with the hash of the image
    // written last: a save's commit entries list them with the records it
    // writes itself.
    std::unordered_map<int, std::uint64_t> written;
    // The records a save listed and is writing, each the image it listed:
    // their hashes are known already.
    std::unordered_set<int> listed;
    int batches = 0;  // batches of this save's journal synced
    // The bytes of the batch being written, kept from one batch to the next:
    // a batch of old images is megabytes, and memory taken anew for each
    // would be cleared and mapped page by page before they are read into it.
    std::unique_ptr<std::byte[]> batch;
    std::size_t batch_capacity = 0;
    UnitJournal() = default;
    UnitJournal(const UnitJournal&) = delete;
    UnitJournal& operator=(const UnitJournal&) = delete;
    ~UnitJournal();
};

// One search key's area of (key, pointer) pairs, held in memory in runs of
// pairs so that moving a pair costs one short run move, not a shift of every
// pair between. Positions count from 1, as in the area.
struct KeyPair {
    std::int32_t key = 0;
    std::int32_t pointer = 0;
    bool operator==(const KeyPair&) const = default;
};

// One run of pairs. A pair taken out shifts the shorter side of the run,
// the pairs before it moving up into a gap kept at the run's start.
class PairRun {
public:
    using iterator = std::vector<KeyPair>::iterator;
    using const_iterator = std::vector<KeyPair>::const_iterator;
    PairRun() = default;
    PairRun(const_iterator first, const_iterator last) : pairs_(first, last) {}
    std::size_t size() const { return pairs_.size() - head_; }
    bool empty() const { return size() == 0; }
    KeyPair& operator[](std::size_t i) { return pairs_[head_ + i]; }
    const KeyPair& operator[](std::size_t i) const { return pairs_[head_ + i]; }
    const KeyPair& front() const { return pairs_[head_]; }
    const KeyPair& back() const { return pairs_.back(); }
    iterator begin() { return pairs_.begin() + static_cast<std::ptrdiff_t>(head_); }
    iterator end() { return pairs_.end(); }
    const_iterator begin() const { return pairs_.begin() + static_cast<std::ptrdiff_t>(head_); }
    const_iterator end() const { return pairs_.end(); }
    void reserve(std::size_t n) { pairs_.reserve(head_ + n); }
    void push_back(KeyPair pair) { pairs_.push_back(pair); }
    void resize(std::size_t n) { pairs_.resize(head_ + n); }
    void erase(iterator at);
    void insert(iterator at, KeyPair pair);

private:
    std::vector<KeyPair> pairs_;
    std::size_t head_ = 0;  // pairs_[0..head_) are a gap
};

class PairRuns {
public:
    int size() const { return size_; }
    const KeyPair& at(int position) const;
    void set_key(int position, std::int32_t key);
    void set_pointer(int position, std::int32_t pointer);
    void append(KeyPair pair);    // as read from the words
    void add(KeyPair pair);       // a new pair after the last, changed
    void move(int from, int to);  // as MOVENT: the pairs between shift by one toward from
    // BINSEA's probes on positions from..to (1 <= from, to <= size): the
    // last probed position whose key is <= value, from - 1 when none.
    void search(int from, int to, std::int32_t value, bool& found, int& position) const;
    // A key of positions from..to is known to be greater than the next
    // one's: the pairs there are out of order. False when the descents are
    // too many to follow, since then nothing is known.
    bool descends_within(int from, int to) const { return descents_known_ && !sorted(from, to); }
    // Pairs from..to into words (key, pointer, key, ...), read run by run.
    void copy_out(int from, int to, std::int32_t* words) const;
    // The positions changed since the last clear_changed(): first..last,
    // empty (first > last) when none; pairs elsewhere are as they were read.
    int first_changed() const { return first_changed_; }
    int last_changed() const { return last_changed_; }
    void clear_changed();

private:
    void changed(int first, int last);
    int run_of(int position) const;  // the run holding a position
    KeyPair& pair_at(int position);
    // Where the key order falls: descents_ holds each position p whose key
    // is greater than the next one's, while there are few of them; a range
    // without one is sorted, and BINSEA's answer on it is the last pair of
    // at most the value whatever it probes.
    void forget_descents(int position);  // drops p from the set
    void check_descent(int position);    // adds p if it is one now
    void shift_descents(int first, int last, int by);
    bool sorted(int from, int to) const;
    void refresh_first_key(std::size_t run);

    std::vector<PairRun> runs_;
    std::vector<int> before_;               // pairs before each run; one entry past the last run
    std::vector<std::int32_t> first_keys_;  // each run's first key
    std::vector<int> descents_;             // ascending
    bool descents_known_ = true;            // false once there were too many to follow
    int size_ = 0;
    int first_changed_ = INT32_MAX;
    int last_changed_ = 0;
    // The runs of the last positions looked up, tried before a search of
    // before_: a move or a key change looks at the same two places often.
    mutable int recent_run_[2] = {0, 0};
};

// The key areas of the current directory's types that routines have used
// since it became current (store/key_areas.cpp). While one is held its
// pairs in memory are the true ones; the file's words are brought in step
// (flush_key_areas) before a save, a close or a change of directory, so a
// saved file holds exactly the words the areas would hold without them.
struct HeldKeyArea {
    PairRuns pairs;
    bool changed = false;  // differs from the words of its records
    // The last search and its answer, until the pairs change: a look-up by
    // key is often followed by the same search (DELDAT after GPTKEY).
    struct Search {
        int from = 0;
        int to = -1;
        std::int32_t value = 0;
        bool found = false;
        int position = 0;
    };
    std::optional<Search> last_search;
};

// A keyless type's chain of gaps, indexed: the chain runs through the gaps
// in order of the size each was chained with, one gap of each size on it and
// the others of that size hanging from it. The index is the chain as it was
// when the type had the counts it records; any other counts, or words that
// disagree with it, and the chain is walked instead.
struct GapIndex {
    bool usable = false;  // made from a sound chain, and kept in step since
    int created = 0;
    int deleted = 0;
    int top = 0;
    std::map<std::int32_t, int> heads;  // chained size -> the gap on the chain
    // Sizes whose gap on the chain has grown past its size (a later
    // instance skipped the rest of its record): a smaller request may fit.
    std::set<std::int32_t> grown;
};

// The held areas of one directory, named by its unit and record.
struct DirectoryAreas {
    int unit = -1;
    int record = -1;
    std::map<std::pair<int, int>, HeldKeyArea> areas;  // by (type, key)
    std::map<int, GapIndex> gaps;                      // by type
};

// The held areas of the current directory, and of those current before it:
// a directory made current again finds its pairs held, as they were left
// (written back when it stopped being current), so a change of directory
// costs what changed, not a reading of every pair. Nothing changes a
// directory's words while another is current; deleting it, making its file
// afresh or closing the file drops what is held of it.
struct KeyAreas {
    std::vector<std::unique_ptr<DirectoryAreas>> directories;  // the most recently current last
    DirectoryAreas* active = nullptr;                          // the current directory's, when known
    // The areas looked up last, tried before the map (its nodes stay put):
    // making a node and an element reaches three keys of two types by turns.
    struct Recent {
        std::pair<int, int> id{0, -1};
        HeldKeyArea* area = nullptr;
    };
    std::array<Recent, 4> recent{};
    std::size_t next_recent = 0;
    void forget_recent() { recent = {}; }
};

// The buffer pool is large and read at random: on small pages much of a
// random read's time goes in finding its page, so a pool beyond what small
// pages' translations reach goes on huge pages. Making huge pages can stall
// the first touch, so a smaller pool, which gains little, goes without.
inline constexpr std::size_t kPoolHugeFrom = std::size_t{32} << 20;
template <class T>
using PoolAllocator = platform::LargeAllocator<T, kPoolHugeFrom>;

// Instances of one type found through BUFDAT, each with where its data
// words lie while its buffer holds the record it was found in
// (store/trees.cpp).
struct FoundInstances {
    struct Found {
        int index = 0;
        int length = 0;
        int unit = 0;
        int record = 0;
    };
    static constexpr int kKept = 16;    // an AVL path of 10^4 nodes, and a rotation's nodes
    std::array<int, kKept> pointers{};  // apart, so that a search reads one short row
    std::array<Found, kKept> found{};
    int count = 0;
    std::size_t next = 0;    // the slot taken next
    std::size_t last = 0;    // the slot reached last
    std::size_t before = 0;  // the slot reached before it

    // The slot of a pointer: the one holding it (known), or else the next
    // one, taken for it, the oldest once all are taken.
    std::size_t place(int pointer, bool& known)
    {
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
            if (pointers[k] == pointer) {
                known = true;
                return k;
            }
        }
        known = false;
        const std::size_t slot = next;
        next = (next + 1) % kKept;
        count = std::min(count + 1, kKept);
        pointers[slot] = pointer;
        return slot;
    }
};

// The node holding the largest key of one AVL tree, as the last insertion
// into it left it: a key larger than that node's goes in as its right
// child, as a walk from the root would put it, without the walk. Kept only
// while nothing but insertions changed the tree since a walk or an
// insertion found it; anything else that may change a tree, its directory
// or its file's records forgets it (forget_tree_tail).
struct TreeTail {
    int unit = -1;
    int directory = -1;  // the directory's record
    int type = 0;
    int root = 0;
    int node = -1;  // the handle of the node with the largest key
    // The type's instances the insertions found last, kept with the tail:
    // ascending keys reach the same few nodes near the largest one call
    // after another. Nothing deletes or moves an instance while the tail
    // is kept, so each stays where it was found while its buffer holds it.
    FoundInstances instances;
};

// The state of the store at the start of the command running now
// (store/commands.cpp): the changed buffers' words are kept in memory, the
// other records' images are those on file. What a write overwrites on file
// in the command is kept too, so that the command can be taken back.
struct CommandMark {
    bool enabled = true;  // off only in benchmarks that measure the marking
    bool active = false;
    int unit = -1;
    std::int64_t records = 0;  // records in the file at the start
    // The words of each record whose buffer was changed, unwritten, at the
    // start. They outlast the command: a buffer still marked kept at the
    // next start brings them in step by the blocks it changed since, and
    // they serve that command too.
    std::unordered_map<int, std::vector<std::int32_t>> words;
    std::vector<std::vector<std::int32_t>> spare;  // copies no longer kept, reused
    // Records overwritten on file since the start and not in words: their
    // image then, or none when it is the saved image, which the journal holds.
    std::unordered_map<int, std::vector<std::byte>> images;
};

// The changes of each directory's data in this run (directory_changes):
// every change of a word held in the pool or of a held key pair is counted,
// and put down to the directory current at the time, which is the only one
// whose words change (a change of record 1, its free chain, goes to it too).
struct DirectoryChanges {
    std::uint64_t count = 0;              // changes counted in this run
    std::uint64_t put_down = 0;           // the count when the changes were last put down to the current directory
    std::uint64_t unchanged = 1;          // the number of a directory with no change since the last forget
    std::pair<int, int> current{-1, -1};  // (unit, record) of the directory made current last
    std::map<std::pair<int, int>, std::uint64_t> last;  // (unit, record) -> the count after its last change
    // The same for the changes made outside every MarkChanges scope
    // (directory_changes_beside_marks): the count after the last of them,
    // that count when last put down, and each directory's.
    int marks_open = 0;  // MarkChanges scopes open
    std::uint64_t beside_marks = 0;
    std::uint64_t beside_marks_put_down = 0;
    std::map<std::pair<int, int>, std::uint64_t> last_beside_marks;
    // Directories known to keep no results that hold (rule K): a change put
    // down to one of them drops nothing and looks for nothing. Forgotten
    // with the numbers, since a file rolled back or opened may hold others.
    std::set<std::pair<int, int>> nothing_kept;
};

inline constexpr std::size_t kRecentLookups = 256;  // a power of two
inline constexpr std::size_t kRecentTypes = 32;     // a power of two

struct State {
    bool started = false;
    bool first_call_seen = false;
    int last_status = 0;
    int directory_overflows = 0;  // kDirectoryOverflow reported since start-up
    bool read_failed = false;                           // a record could not be read
    std::set<std::pair<int, int>> damaged_directories;  // (unit, record) failed its check, still in the ring
    int default_buffers = kDefaultBuffers;
    int test_pool_size = 0;
    int test_allocation_limit = 0;

    std::vector<std::int32_t, PoolAllocator<std::int32_t>> pool;  // buffer b holds pool indices (b-1)*16384+1 .. b*16384
    std::vector<Buffer> buffers;                                  // buffers[b-1] describes buffer b
    std::unordered_map<std::uint64_t, int> buffer_of;             // (unit, record) -> buffer
    // Records (unit, record) this run has written: their words on file may
    // be a command's halfway state, so a read of one is not checked as a
    // saved model's record is.
    std::unordered_set<std::uint64_t> written_in_run;
    // Types (unit, directory record, type) whose key indexes on file were
    // checked when their first data record was read: once is enough, since
    // what changes them later is held or written by this run.
    std::unordered_set<std::uint64_t> keys_checked;
    // Records (unit, record) listed by the directories read as the saved
    // file holds them, each with the listing directory's record: a saved
    // model lists a record in one directory only. Forgotten when the unit
    // closes.
    std::unordered_map<std::uint64_t, int> listed_by;
    bool read_checks = true;  // QUBRIX_TEST_READ_CHECKS=off at start-up clears it
    // The type whose new instance is being made (directory buffer and
    // entry; 0: none) and its top before the instance: a record read for
    // the instance is judged by that top, which its words on file hold to.
    struct RaisedTop {
        int directory = 0;
        int entry = 0;
        int top = 0;
    } raised;
    // Buffers of recent look-ups by a hash of (unit, record), tried before
    // buffer_of: a hit is taken only when the buffer still holds the record.
    std::array<int, kRecentLookups> recent{};
    int last_resident = 0;  // the buffer of the last look-up, tried first: words are mostly read near the last
    // The buffer each list position of a directory led to last, by position:
    // tried first, and taken only when it still holds the record the
    // position names now. A large model's words are reached at random, and
    // so are its records.
    std::vector<int> listed;
    std::vector<int> idle;  // idle buffers, taken from the back
    int clock_hand = 0;
    int current = -1;  // buffer of the current directory
    // The type-table index last found for each type, by its low bits, tried
    // first: a routine reaches instances of a few types by turns.
    std::array<int, kRecentTypes> type_index{};
    std::vector<std::int32_t> scratch;    // MOVENT's moving entry, kept between calls
    std::map<int, UnitJournal> journals;  // by unit
    KeyAreas key_areas;
    std::optional<TreeTail> tree_tail;
    WriteStatistics written;  // counted only: nothing reads it but write_statistics()
    CommandMark command;
    DirectoryChanges changes;
};

namespace detail {
extern State the_state;  // the only instance (store/records.cpp); reset_for_tests() rebuilds it
}  // namespace detail

// Inline: every word the store reads or writes goes through it.
inline State& state() { return detail::the_state; }

inline void count_change()
{
    DirectoryChanges& c = state().changes;
    ++c.count;
    if (c.marks_open == 0)
        c.beside_marks = c.count;
}
// Puts the changes counted since the last call down to the current directory.
void put_down_changes();
// Every directory's number moves (its words may be gone, made anew or put
// back): a file opened, made, closed or rolled back, a directory made or
// deleted.
void forget_directory_changes();

// The file grows by a record of zeros, as WRIFIL of one would leave it,
// without writing the zeros where the file system can mark them.
void grow_file(int unit, int record, int& ierr);

// The journal (store/journal.cpp). Each returns an I/O status.
int attach_unit(int unit);               // first I/O on a unit: roll back a journal left behind
int before_write(int unit, int record);  // journal what the write will overwrite
// A record of the unit was written whole with these bytes, or not (ok false).
void after_write(int unit, int record, std::span<const std::byte> bytes, bool ok);
// Before a save writes the unit's changed records: one synced batch with the
// old images still missing and the commit entries of what the save leaves.
int commit_batch(int unit);
void commit_or_stop(std::string_view routine, int unit);  // the same; a failure stops the run
// Syncs the model file and ends its journal: removed when the unit closes,
// kept for the next save when it stays open (emptied when it took more than
// its commit batch).
int commit_unit(int unit, bool closing);
void detach_unit(int unit);  // forget the unit (it is closed)
// Where the journal holds the saved image of a record of the unit, or -1.
std::int64_t journal_image_at(int unit, int record);
// Reads a journal's bytes of the unit at an offset: an I/O status.
int read_journal_image(int unit, std::int64_t offset, std::span<std::byte> bytes);
// Keeps what a write of the command running now overwrites (commands.cpp).
int keep_for_command(int unit, int record);
// Forgets the records past the count the unit's file was cut to.
void forget_records_past(int unit, std::int64_t records);
// Puts a model file made anew beside its name in its place, its records
// written and synced; from then on it is journaled under its name.
int place_unit(int unit);

// Entry check of every routine but IFILST: the store must be started.
[[noreturn]] void not_started();
inline void require_started()
{
    if (!state().started)
        not_started();
}

// Stops the run through the error exit: the message lines are already in
// the buffer.
[[noreturn]] void fatal(std::string_view routine, int code);
// Puts the status text of the code and stops the run through fatal().
[[noreturn]] void fail(std::string_view routine, int code);

// Puts a status text and hands it back at severity 2.
void report(int code);
// The same, with the I/O status text after it.
void report_io(int code, int io_status);

inline Buffer& buffer_info(int buffer) { return state().buffers[static_cast<std::size_t>(buffer - 1)]; }

inline int base_of(int buffer) { return (buffer - 1) * kWordsPerRecord; }

// A pool word by the index area_index gave, and its buffer marked changed:
// that index is within the pool, so CNGBUF's checks would pass.
inline std::int32_t& indexed_word(int index) { return state().pool[static_cast<std::size_t>(index - 1)]; }
inline void mark_changed_at(int index)
{
    state().buffers[static_cast<std::size_t>((index - 1) / kWordsPerRecord)].mark_changed();
}
// The same for the pool words index .. index + count - 1, all that changed:
// only their blocks are copied at the next command's start. Words past the
// first one's record mark that record whole.
inline void mark_changed_words(int index, int count)
{
    state().buffers[static_cast<std::size_t>((index - 1) / kWordsPerRecord)].mark_changed((index - 1) % kWordsPerRecord,
                                                                                          count);
}

inline std::span<std::int32_t> words_of(int buffer)
{
    return std::span<std::int32_t>(state().pool).subspan(static_cast<std::size_t>(base_of(buffer)), kWordsPerRecord);
}

// Word w (from 1) of the record in a buffer.
inline std::int32_t& word(int buffer, int w) { return state().pool[static_cast<std::size_t>(base_of(buffer) + w - 1)]; }

// buffer_of_area on an area that fails a check or is empty: the run stops
// with the check's message, or hands back the buffer of an empty area.
int checked_buffer_of_area(std::string_view routine, int index, int n);
// The buffer of pool indices index..index+n-1, both ends in one buffer;
// anything else stops the run with the routine's name. Inline: every
// instance view pins, releases and changes its buffer.
inline int buffer_of_area(std::string_view routine, int index, int n)
{
    const int offset = (index - 1) % kWordsPerRecord;
    const int first = (index - 1) / kWordsPerRecord + 1;
    if (index >= 1 && n >= 1 && offset + n <= kWordsPerRecord && static_cast<std::size_t>(first) <= state().buffers.size())
        return first;
    return checked_buffer_of_area(routine, index, n);
}

// Buffer identity, kept in step with the look-up table.
void assign(int buffer, int unit, int record);
// Back to idle: no record, no pins, not changed.
void release(int buffer);
// The resident buffer of a record, or 0.
int resident_lookup(int unit, int record);
inline int resident(int unit, int record)
{
    const State& s = state();
    if (s.last_resident > 0 && record > 0) {
        const Buffer& b = s.buffers[static_cast<std::size_t>(s.last_resident - 1)];
        if (b.record == record && b.unit == unit)
            return s.last_resident;
    }
    return resident_lookup(unit, record);
}

// The resident buffer of the record a directory names at a list position,
// or 0: first where that position led last.
inline int listed_resident(int unit, int position, int record)
{
    State& s = state();
    const auto at = static_cast<std::size_t>(position);
    if (at < s.listed.size()) {
        const int hint = s.listed[at];
        if (hint > 0) {
            const Buffer& b = s.buffers[static_cast<std::size_t>(hint - 1)];
            if (b.record == record && b.unit == unit)
                return hint;
        }
    }
    const int found = resident(unit, record);
    if (at < s.listed.size())
        s.listed[at] = found;
    return found;
}

// A directory's words pass the checks that make them safe to use.
bool directory_is_sound(std::span<const std::int32_t> words, int record);

// A data-type of the current directory, as its type entry describes it.
struct TypeView {
    int type = 0;
    int entry = -1;  // directory word of the entry
    int attribute = 0;
    int keys = 0;
    int header = 0;  // L: header words after word 0 (links, length, own pointer, keys)
    bool length = false;
    bool own = false;
    bool links = false;
    int created = 0;
    int deleted = 0;
    int top = 0;
    int live() const { return created - deleted; }
    // Offset of the first key word and of the first data word from the pointer.
    int key_offset() const { return 1 + (links ? 2 : 0) + (length ? 1 : 0) + (own ? 1 : 0); }
    int data_offset() const { return header == 0 ? 0 : key_offset() + keys; }
};

// The current directory's entry for a type; stops with -9 when it is
// missing. A missing current directory hands back -35 (ierr) instead.
TypeView type_view(std::string_view routine, int type, int& ierr);
// Checks a caller's pointer: within the area, live, its header within its
// record, and its own pointer when the type keeps one. Returns the header.
std::int32_t check_instance(std::string_view routine, const TypeView& view, int pointer);
// The pool index of word pointer + offset of an instance's header, after
// check_instance's checks: one look-up for both. A word past the area's top
// stops the run as area_index does.
int instance_word(std::string_view routine, const TypeView& view, int pointer, int offset);
// A key's pair against the instance it names, as a B-tree checks the keys
// it passes: a pair that names no instance (-1, a hole of a direct table)
// passes; any other must name a live instance of the type, with its own
// pointer where the type keeps one, whose key word holds the pair's key.
// A pair that does not is damage met by the routine reading it: the run
// stops with "DATA-TYPE t: ERROR IN LIST OF DATA-INSTANCES.".
void check_pair(std::string_view routine, const TypeView& view, int key, KeyPair pair);
// BUFDAT on a type already viewed: the pool index of an instance's data
// words and their number (-1 when the type keeps none), after every check
// BUFDAT makes of the pointer and the instance. The view must be as the
// type's entry is now: no instance made or deleted since it was taken.
void instance_data(const TypeView& view, int pointer, int& index, int& length);
// BUFDAT for a type found last at its place in the table and an instance
// whose words pass every check, read straight from the type's entry and the
// instance's record. False, with nothing handed back, for anything else,
// which BUFDAT's own path then meets and says as it always has.
bool quick_instance_data(int type, int pointer, int& index, int& length);
// Re-reads the counters of a view after the directory changed.
void refresh(TypeView& view);
// Writes a view's created, deleted and top back to its entry.
void store_counts(const TypeView& view);

// area_index through GTRNGE and GDAREC themselves: the record read when it
// is not in the pool, and a word that fails a check of theirs stops the run.
int area_index_checked(int entry, int key, int pointer);

// The pool index of a word of a type's data area (key 0) or of one key's
// area, by its position from 1, as GTRNGE and GDAREC find it: the record
// made resident, and every check of theirs made. Inline: every word of an
// instance is reached through it; a record already in the pool and words
// that pass every check are found here, anything else through GTRNGE and
// GDAREC.
inline int area_index(int entry, int key, int pointer)
{
    State& s = state();
    const int directory = s.current;
    if (s.started && directory > 0 && key >= 0) {
        int first = word(directory, entry + kEntryListStart);
        int last = word(directory, entry + kEntryWords) - 1;
        int top = word(directory, entry + kEntryTop);
        const int keys = (word(directory, entry + kEntryAttribute) >> kKeyShift) & kMaxKeys;
        if (key <= keys) {
            const int keyed = std::max((last - first) - (top - 1) / kWordsPerRecord, 0);
            if (key == 0) {
                first += keyed;
            } else {
                const int per_key = keyed / keys;
                first += (key - 1) * per_key;
                last = first + per_key - 1;
                top = 2 * word(directory, entry + kEntryCreated);
            }
            const int position = first + (pointer - 1) / kWordsPerRecord;
            if (pointer >= 1 && pointer <= top && position <= last && position <= word(directory, kListLast) &&
                position >= word(directory, kListFirst)) {
                const int record = word(directory, position);
                const int found = record >= 2 ? listed_resident(buffer_info(directory).unit, position, record) : 0;
                if (found != 0) {
                    Buffer& b = buffer_info(found);
                    if (b.owner != kOwnerDirectory) {
                        // As GDAREC takes it: named by the directory, used now.
                        b.owner = buffer_info(directory).record;
                        b.checked = false;
                        b.referenced = true;
                        return base_of(found) + (pointer - 1) % kWordsPerRecord + 1;
                    }
                }
            }
        }
    }
    return area_index_checked(entry, key, pointer);
}
inline int area_index(const TypeView& view, int key, int position) { return area_index(view.entry, key, position); }

// Words of a type's data area or of one key's area (key 0: data), by
// position from 1. Each access finds the record through the current
// directory; a pool index is never kept across another access.
std::int32_t area_get(const TypeView& view, int key, int position);
void area_set(const TypeView& view, int key, int position, std::int32_t value);

// Asks the processor to bring in the data word at a position of a type's
// area when its record is in a buffer, with no other effect: a pointer
// just looked up is mostly used next, and its instance is rarely cached.
void prefetch_data_word(const TypeView& view, int position);

// The held pairs of a key, in step with the type's created count: pairs
// made since it was loaded are read from the area's words.
PairRuns& key_pairs(const TypeView& view, int key);
// The held pairs of a key, as key_pairs, once their live ones (positions
// 1 .. live) are found in key order, as in a sound area: held pairs known
// to descend there are damage, and the routine stops with the type's
// instance list named as damaged.
PairRuns& ordered_pairs(std::string_view routine, const TypeView& view, int key);
// The pairs of a key of a type of the directory in (unit, record) are held
// in memory: the area's words on file may be behind them.
bool key_pairs_held(int unit, int record, int type, int key);
// Marks a key's held pairs as differing from the file's words.
void key_pairs_changed(const TypeView& view, int key);
// BINSEA on a key's held pairs: the last of positions from..to whose key
// is <= value, probing exactly as BINSEA probes the words.
void search_pairs(const TypeView& view, int key, int from, int to, std::int32_t value, bool& found, int& position);
// NEWDAT's pair of a new instance at a live position of a key: the key one
// past the pair before (1 for the first, never wrapping round) and the
// pointer. Returns the key.
std::int32_t put_next_pair(const TypeView& view, int key, int position, std::int32_t pointer);
// The same for a pair made last at a live position (NEWDAT's new instance
// with no deleted one): put after the held pairs when they are all held,
// without first reading its words.
std::int32_t put_new_pair(const TypeView& view, int key, int position, std::int32_t pointer);
// MOVENT on a key's held pairs.
void move_pairs(const TypeView& view, int key, int from, int to);
// The gap index of a keyless type of the current directory.
GapIndex& gap_index(const TypeView& view);
GapIndex* find_gap_index(const TypeView& view);  // the same, or none when none was made
// Writes every changed held pair into its record (marking only the records
// whose words change); held areas of a directory no longer current are
// dropped unwritten, their records being gone or reinitialized.
void flush_key_areas(std::string_view routine);
// Drops what is held of a directory (record) or of every directory of the
// unit (record -1): its words are gone or made anew.
void forget_key_areas(int unit, int record);
inline void forget_tree_tail() { state().tree_tail.reset(); }

// Size of an instance with n data words.
inline int instance_size(const TypeView& view, int n)
{
    return view.header == 0 ? n : std::max(view.header + n + 1, 4);
}

// Position p of key pairs: key word at 2p-1, pointer at 2p.
inline std::int32_t pair_key(const TypeView& view, int key, int p) { return area_get(view, key, 2 * p - 1); }
inline std::int32_t pair_pointer(const TypeView& view, int key, int p) { return area_get(view, key, 2 * p); }
// Both words of position p at one look-up of the held pairs.
inline KeyPair key_pair(const TypeView& view, int key, int p)
{
    if (key > 0 && p >= 1 && p <= view.created)
        return key_pairs(view, key).at(p);
    const std::int32_t first = pair_key(view, key, p);
    return {first, pair_pointer(view, key, p)};
}

}  // namespace dorvel
