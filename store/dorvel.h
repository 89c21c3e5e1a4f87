#pragma once
// The model file store (module DORVEL): one model lives in one direct-access
// file of fixed 65536-byte records, reached through a pool of record buffers.
//
// File layout. Record r starts at byte (r-1)*65536; it holds 16384 words,
// word w at byte 4*(w-1). Integers are 32-bit two's complement, reals IEEE
// single precision, both little-endian. Text is four characters a word, the
// first character in the most significant byte, each reduced to 7 bits,
// blank-padded. The no-pointer value is -1.
//
// Directory record (record 1, the main directory, has the same layout):
//   word  content
//   1     head of the free-record chain, -1 when empty (main only, else -1)
//   2     list-start word before the first type entry (= word 3; never read)
//   3     first word of the record-list area = 9*NTYP + 12
//   4     last used word (word 3 - 1 when the area is empty), at most 16384
//   5, 6  previous and next directory of the ring (record numbers)
//   7     check word: own record number, 8203 for record 1, negated while
//         the directory is being made
//   8     the caller's identifier (-1 in a fresh record 1)
//   9     number of records in the file (main only, else -1)
//   10    NTYP; -1 in record 1 when the main directory is not in use
//   11..  NTYP type entries of 9 words (e = 9j + 11), sorted by type number:
//         [e] list start  [e+1] type  [e+2] attribute  [e+3] created
//         [e+4] reserved  [e+5] deleted  [e+6] reserved  [e+7] top
//         [e+8] reserved
//   9*NTYP+11   end marker: one past the last record-list word
//   9*NTYP+12 .. word 4   record lists: per type, in table order, the
//         records of key 1, key 2, .., key NKEYS, then the data records
//   rest  0
// Attribute word: bit 0 length word, bit 1 own pointer, bit 2 link words,
// bit 3 tree node, bits 4-9 the number of search keys.
//
// A fresh file is one record: words 1..11 = -1 12 12 11 1 1 8203 -1 1 -1 12.
//
// Free records: word 1 links the chain that starts at record 1's word 1;
// words [word 3 .. word 4] of a chained record list further free records,
// used from the end; word 4 < word 3 means the record itself is next.
//
// The journal. While a model file "<name>" differs from its last save, the
// journal "<name>.journal" lies beside it:
//   bytes          content
//   0 .. 7         "QBXJRNL4"
//   8 .. 15        records in the model file at its last save, 64-bit LE
//   16 .. 23       the generation, 64-bit LE: another for each save's journal
//   24 .. 39       slot 0 } each: a sequence number, 32-bit LE; the number of
//   40 .. 55       slot 1 } entries it vouches for, 64-bit LE; FNV-1a of
//                  bytes 0 .. 23 and of its own 12 bytes, 32-bit LE
//   then entries, each:
//   0 .. 7         the record number, 64-bit LE, 1 .. the saved count; 0 for
//                  a commit entry
//   8 .. 65543     the record's image at the last save; in a commit entry:
//                  the model file's record count once the save is written
//                  (64-bit LE), the number n of records listed here (64-bit
//                  LE), then n times a record number and record_hash of the
//                  image the save leaves in it (each 64-bit LE), then zeros
//   65544 .. 65547 FNV-1a of the generation's 8 bytes and of the 65544
//                  bytes before it, 32-bit LE
// Entries are written in batches: the old images of every changed record
// not yet in the journal, and with them the slot that does not hold the
// newest sequence number, now holding the next one and the new entry count;
// then one sync. The slot of the highest sequence number whose entries are
// all whole tells how many entries to put back. A batch whose sync never
// finished (a torn entry or slot anywhere in it) was never followed by the
// writes it protects: the other slot, written and synced before, still
// holds. Damage in entries that slot vouches for leaves the journal, and the
// model file, as they are. A journal with no sound slot whose second slot
// was never written (all zero) was cut in its first batch: nothing in the
// model file was overwritten; so was an empty one, one too short for its
// header, or one whose header is all zero. A save's last batch holds its
// commit entries: the records the save leaves changed, each with the hash
// of its new image, and the file's new length. When the model file holds
// exactly those, the save was written whole and nothing is put back.
//
// Rules the code keeps:
//  J1. The journal's header is synced before the first write of the model
//      file after a save; a record's old image is synced, with a slot that
//      vouches for it, before the record is first overwritten. A failed
//      journal write writes nothing more to the model file and is written
//      again, from its start, by the next try.
//  J2. A save first syncs a batch with its commit entries (and the old
//      images still missing), then writes the changed records and syncs
//      the model file: that is the moment the save counts. Then the journal
//      is removed (the unit closes); or, when the save's journal took more
//      than that one batch, its header is zeroed and synced (the unit stays
//      open). A journal of one batch is kept as it is: the next save's
//      first batch writes its header over it, and until that batch is
//      synced a crash finds either that batch cut (nothing put back) or the
//      save's commit entries, which the model file then holds.
//  J3. Opening a model file, or making it "<name>.bak", first rolls back a
//      journal left by a run that did not finish: unless the model file
//      holds what its commit entries list, the old images are written
//      back, the file is cut to its saved length and synced; then the
//      journal is removed. A journal "QBXJRNL3" is one without commit
//      entries, rolled back by the same rules.
//  1. Directory list words always hold record numbers, in memory as on file.
//  2. A directory is checked (check word and structure) when it is read;
//     a damaged one gives a status, never an out-of-range access.
//  3. Record numbers taken from the free chain are checked against the
//     file's record count before they are handed out.
//  4. Changed records are written in record order by a save.
//  K. Results kept in a directory (type kKeptResultsType, below) claim to
//     hold only while the directory's data has not changed outside a
//     MarkChanges scope since they were kept: the first such change is put
//     down to the directory, and its results dropped (word 0 made 0), before
//     another directory is made current, a directory is made or deleted, a
//     command is marked, results are asked for, or a save or close writes.
//     So the drop is written before the change can reach a save or a
//     command's mark: a save, a command taken back and a journal rolled
//     back carry both or neither.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace dorvel {

// --- The file format ------------------------------------------------------
inline constexpr int kWordsPerRecord = 16384;
inline constexpr int kBytesPerRecord = 4 * kWordsPerRecord;
inline constexpr int kMainCheck = 8203;  // check word of record 1
inline constexpr int kNoPointer = -1;

// Directory words, counted from 1.
inline constexpr int kFreeHead = 1;
inline constexpr int kListStartWord = 2;
inline constexpr int kListFirst = 3;
inline constexpr int kListLast = 4;
inline constexpr int kRingPrevious = 5;
inline constexpr int kRingNext = 6;
inline constexpr int kCheckWord = 7;
inline constexpr int kIdentifier = 8;
inline constexpr int kRecordCount = 9;
inline constexpr int kTypeCount = 10;
inline constexpr int kTableStart = 11;
inline constexpr int kEntryWords = 9;

// Words of a type entry, relative to its first word e.
inline constexpr int kEntryListStart = 0;
inline constexpr int kEntryType = 1;
inline constexpr int kEntryAttribute = 2;
inline constexpr int kEntryCreated = 3;
inline constexpr int kEntryDeleted = 5;
inline constexpr int kEntryTop = 7;

// Attribute bits.
inline constexpr int kHasLength = 1;
inline constexpr int kHasOwnPointer = 2;
inline constexpr int kHasLinks = 4;
inline constexpr int kIsTreeNode = 8;
inline constexpr int kKeyShift = 4;
inline constexpr int kMaxKeys = 63;

// Owners of a pool buffer (GFIREC, NEWREC).
inline constexpr int kOwnerDirectory = 0;
inline constexpr int kOwnerDetached = -2;

inline constexpr int kMaxPins = 30000;
inline constexpr int kDefaultBuffers = 150;
inline constexpr int kMinimumBuffers = 50;

// Status codes (FILMSG); only those the code names.
inline constexpr int kWrongSizes = -1;
inline constexpr int kCreateFailed = -2;
inline constexpr int kNewDirectoryFailed = -3;
inline constexpr int kBadDirectoryCheck = -4;
inline constexpr int kBadDirectoryList = -5;
inline constexpr int kBadPoolPointers = -6;
inline constexpr int kWriteFailed = -7;
inline constexpr int kDirectoryOverflow = -12;
inline constexpr int kPointerOutOfRange = -18;
inline constexpr int kPoolIndexOutOfRange = -22;
inline constexpr int kAreaCrossesBuffers = -23;
inline constexpr int kCreatedRecordsWrong = -25;
inline constexpr int kBadRecordToDelete = -26;
inline constexpr int kNoSuchKey = -27;
inline constexpr int kListIndexOutOfRange = -28;
inline constexpr int kReadFailed = -29;
inline constexpr int kNoBufferToSwap = -30;
inline constexpr int kTooManyPins = -31;
inline constexpr int kNoCurrentDirectory = -35;
inline constexpr int kDeletedMainDirectory = -38;
inline constexpr int kDeleteDirectoryFailed = -39;
inline constexpr int kSplitNotImplemented = -8;
inline constexpr int kNoSuchType = -9;
inline constexpr int kTypeExists = -10;
inline constexpr int kBadKeyCount = -11;
inline constexpr int kUnexpectedAttribute = -13;
inline constexpr int kBadInstanceSize = -14;
inline constexpr int kBadInstanceList = -15;
inline constexpr int kIllegalOperation = -16;
inline constexpr int kBadSearchKey = -17;
inline constexpr int kDeletedInstance = -19;
inline constexpr int kBadPointer = -20;
inline constexpr int kBadAlgorithm = -32;
inline constexpr int kCreateInstanceFailed = -34;
inline constexpr int kIllegalKey = -36;
inline constexpr int kBadGap = -37;
inline constexpr int kNotStarted = -41;

// Words of a record on file: little-endian, whatever the host.
inline std::int32_t load_word(std::span<const std::byte> bytes, int word)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + 4 * (word - 1), 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return static_cast<std::int32_t>(v);
}

inline void store_word(std::span<std::byte> bytes, int word, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    std::memcpy(bytes.data() + 4 * (word - 1), &v, 4);
}

// Four characters in one word: the first in the most significant byte,
// 7 bits each, blanks past the end of the text.
inline std::int32_t pack_text(std::string_view four)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = i < four.size() ? static_cast<unsigned char>(four[i]) : ' ';
        v = (v << 8) | (c & 0x7Fu);
    }
    return static_cast<std::int32_t>(v);
}

inline std::string unpack_text(std::int32_t word)
{
    const auto v = static_cast<std::uint32_t>(word);
    return {static_cast<char>((v >> 24) & 0x7F), static_cast<char>((v >> 16) & 0x7F),
            static_cast<char>((v >> 8) & 0x7F), static_cast<char>(v & 0x7F)};
}

// The check word a directory in this record must carry.
inline constexpr std::int32_t directory_check(int record) { return record == 1 ? kMainCheck : record; }

// The journal's format.
inline constexpr char kJournalMagic[8] = {'Q', 'B', 'X', 'J', 'R', 'N', 'L', '4'};
inline constexpr char kJournalMagicV3[8] = {'Q', 'B', 'X', 'J', 'R', 'N', 'L', '3'};  // no commit entries
inline constexpr std::size_t kJournalSlotBytes = 16;
inline constexpr std::size_t kJournalSlotsAt = 24;  // the bytes before them are what each slot's sum covers
inline constexpr std::size_t kJournalHeaderBytes = kJournalSlotsAt + 2 * kJournalSlotBytes;
inline constexpr std::size_t kJournalEntryBytes = 8 + kBytesPerRecord + 4;
// Records a commit entry lists: its image holds two counts and a 16-byte
// pair for each.
inline constexpr std::size_t kCommitRecordsPerEntry = (kBytesPerRecord - 16) / 16;

// The hash of a record's image in a commit entry: the 64-bit XXH64 of the
// bytes with seed 0. Four lanes of eight bytes each take every 32 bytes, so
// a 65536-byte record costs a few microseconds.
inline std::uint64_t record_hash(std::span<const std::byte> bytes)
{
    constexpr std::uint64_t p1 = 0x9E3779B185EBCA87ull;
    constexpr std::uint64_t p2 = 0xC2B2AE3D27D4EB4Full;
    constexpr std::uint64_t p3 = 0x165667B19E3779F9ull;
    constexpr std::uint64_t p4 = 0x85EBCA77C2B2AE63ull;
    constexpr std::uint64_t p5 = 0x27D4EB2F165667C5ull;
    const auto read64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        std::memcpy(&v, bytes.data() + at, 8);
        return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
    };
    const auto read32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return static_cast<std::uint64_t>(std::endian::native == std::endian::little ? v : __builtin_bswap32(v));
    };
    const auto round = [](std::uint64_t acc, std::uint64_t input) { return std::rotl(acc + input * p2, 31) * p1; };
    const auto merge = [&](std::uint64_t acc, std::uint64_t lane) { return (acc ^ round(0, lane)) * p1 + p4; };
    const std::size_t n = bytes.size();
    std::size_t at = 0;
    std::uint64_t h = 0;
    if (n >= 32) {
        std::uint64_t v1 = p1 + p2, v2 = p2, v3 = 0, v4 = 0 - p1;
        for (; at + 32 <= n; at += 32) {
            v1 = round(v1, read64(at));
            v2 = round(v2, read64(at + 8));
            v3 = round(v3, read64(at + 16));
            v4 = round(v4, read64(at + 24));
        }
        h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        h = merge(merge(merge(merge(h, v1), v2), v3), v4);
    } else {
        h = p5;
    }
    h += n;
    for (; at + 8 <= n; at += 8)
        h = std::rotl(h ^ round(0, read64(at)), 27) * p1 + p4;
    if (at + 4 <= n) {
        h = std::rotl(h ^ (read32(at) * p1), 23) * p2 + p3;
        at += 4;
    }
    for (; at < n; ++at)
        h = std::rotl(h ^ (static_cast<std::uint64_t>(bytes[at]) * p5), 11) * p1;
    h ^= h >> 33;
    h *= p2;
    h ^= h >> 29;
    h *= p3;
    h ^= h >> 32;
    return h;
}
// The journal of the build before, cut to nothing at each save: no
// generation (its slots at byte 16, their sums of bytes 0 .. 15), its entry
// sums of the entry's bytes alone. It is still rolled back by the same rules.
inline constexpr char kJournalMagicV2[8] = {'Q', 'B', 'X', 'J', 'R', 'N', 'L', '2'};
inline constexpr std::size_t kJournalSlotsAtV2 = 16;
inline constexpr std::size_t kJournalHeaderBytesV2 = kJournalSlotsAtV2 + 2 * kJournalSlotBytes;
// The journal an older build wrote, one entry and one sync at a time: the
// magic and the saved count, then entries as above; only its last entry may
// be torn. It is still rolled back by those rules.
inline constexpr char kJournalMagicV1[8] = {'Q', 'B', 'X', 'J', 'R', 'N', 'L', '1'};
inline constexpr std::size_t kJournalHeaderBytesV1 = 16;
inline std::string journal_path(const std::string& model) { return model + ".journal"; }

// --- Start-up and checks ----------------------------------------------------
void IFILST(int integer_size, int short_size, int integer4_size, int real_size, int real4_size,
            int real8_size);  // starts the store and its buffer pool
void ABCHEC(bool& started);   // entry check: is the store started?
void FILVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);  // version texts
void FSSIZE(int option, int& number);                 // 1: set the default pool size; 2: the size to use

// --- Buffer pool ------------------------------------------------------------
void FIXBUF(int index, int n);        // pin the buffer holding pool indices index..index+n-1
void RELBUF(int index, int n);        // release one pin of that buffer
void CNGBUF(int index, int n);        // mark that buffer changed
void FIXREC(int buffer);              // pin a buffer
void RELFIX(int buffer, bool force);  // release one pin, or every pin with force
void FREBUF(int& buffer, int& base);  // choose a buffer for a new record; written back if changed
void GFIREC(int unit, int record, int owner, int& buffer, int& base,
            int& ierr);  // make a record resident; ierr 0 on entry hands failures back
void GDAREC(int pointer, int first, int last, int top, int& index,
            int& buffer);           // the pool index of a data or key area word
void SAVDIR(int buffer, int base);  // write a directory buffer if changed
void SAVFIL();                      // write every changed buffer, in record order

// Words of the pool; index counts from 1 as the routines hand it round.
std::int32_t& pool_word(int index);
int buffer_count();

// --- Record input and output ------------------------------------------------
void WRIFIL(int unit, int record, std::span<const std::int32_t> words, int& ierr);
void REAFIL(int unit, int record, std::span<std::int32_t> words, int& ierr);
int RANINT(int lo, int hi, int& seed);  // random integer in lo..hi
float RANUNI(int& seed);                // multiplicative generator, modulus 67099547

// Rolls back a journal left beside the unit's model file by a run that did
// not finish (rule J3). An I/O status; 605 when the journal is damaged, and
// then both files stay as they are.
int recover_model_file(int unit);
// The same for a model file by its path, before it is made "<path>.bak".
int recover_model_path(const std::string& path);
// A model file made anew (jurvak::OPNDIR with NEW) is written beside its
// name; its first save, this or SAVFIL, writes and syncs it and puts it in
// place, the file it replaces kept as "<name>.bak": at every instant the
// name holds the old model or a whole new one. An I/O status; on failure
// the new file stays beside its name and the old one at it.
int place_model_file(int unit);
// Everything of place_model_file but the rename: the model saved and synced
// beside its name and the file at the name kept as "<name>.bak", so that a
// caller can put another file in place (the command log) before the model
// takes its name with nothing left to fail but the rename. The name still
// holds the old model; an I/O status.
int ready_model_file(int unit);

// --- Commands taken back whole ----------------------------------------------
// A command that is stopped halfway leaves the model as it was before it.
// begin_command marks the state of the unit's model at the start of a
// command: the held key pairs are written into their records, and the
// words of every changed record are kept in memory (copied again only when
// changed since an earlier mark kept them; past a few records the rest are
// written to the file instead, not synced). From then on, what a write of
// the file overwrites in another record is kept: its image at the mark, or
// nothing when that is its saved image, which the journal holds.
// roll_back_command puts those images and the kept words back on file
// (journaled as any write), drops every buffer of the unit unwritten, forgets
// what the store holds in memory of the model (key pairs, gap indexes,
// hints) and cuts the file to its record count at the mark: the file is
// then the model at the mark, and no directory is current. An I/O status;
// after a failure nothing of the model may be saved. A mark lasts until
// the next begin_command, end_command or roll_back_command.
int begin_command(int unit);
int roll_back_command();
bool command_marked();  // a mark is held
void end_command();     // the mark is dropped
// With false, begin_command marks nothing: for benchmarks that measure what
// the marking costs.
void set_command_rollback_for_tests(bool on);

// --- Model files and directories --------------------------------------------
// An existing model file against the count of created records its record 1
// holds: kCreatedRecordsWrong when the file holds fewer whole records (it
// was cut short) or more (the count is damaged, and the next record made
// would overwrite one in use), else 0; counted and held say how many. Asked
// when a model file is opened, before anything of it is used.
int check_file_length(int unit, int& counted, std::int64_t& held);
// A record of a model file could not be read since start-up, or a directory
// failed its check and was not deleted since: the run that went on without
// it has failed, whatever it did after.
bool model_read_failed();
// A directory that its owner's words show to be damaged (code
// kBadDirectoryCheck or kBadDirectoryList) though its own record passes:
// said as the store says a directory that fails its check, and counted as
// one until it is deleted or found sound again (code 0, which says nothing).
void directory_damage(int unit, int record, int code);
void NITFIL(int unit, int backup, int& ierr);                 // a fresh model file on an open unit
int NEWDIR(int unit, int backup, int identifier, int& ierr);  // a new directory; its record or -1
void CURDIR(int unit, int backup, int record, int& identifier, int& previous, int& next,
            int& ierr);                                    // make a directory current
void DELDIR(int unit, int backup, int record, int& ierr);  // delete a directory; a damaged one is unlinked from the ring
void CLSFIL(int unit, int backup);                         // write and release the unit's buffers
void NEWREC(int unit, int& record, int owner, int& buffer, int& base, int& main_buffer, int& main_base,
            int& ierr);             // allocate one record
void DELREC(int unit, int record);  // put a record on the free chain
void FRELST(int directory_buffer, int directory_base, int first, int last,
            int& record);  // a directory's record lists as a free-record list
void GTRNGE(int entry, int key, int& first, int& last, int& top, int& created,
            int& deleted);  // list range of a type's data (key 0) or key area
void INSREC(int entry, int data_now, int data_needed, int key_now, int key_needed, int keys,
            int& ierr);  // grow a type's record list
// How often a directory was found full (kDirectoryOverflow) since start-up:
// a reader that makes many instances stops at the first, since every
// instance after it would be refused the same way.
int directory_overflows();

// The current directory: its buffer, record base and record, -1 when none.
int current_directory_buffer();
int current_directory_base();
int current_directory_record();

// --- Data-types and data-instances --------------------------------------------
// An instance with header words (L = 2*links + length + own pointer + keys
// > 0) is laid out as: header (distance to the next instance, negative when
// deleted), previous and next (links), n (length), its own pointer, its key
// words, then its n data words; its size is max(L + n + 1, 4). Pointer 1 is
// the type's first instance: header 5, list tail, list head, head of the gap
// chain of a keyless type, pointer of the top instance. An instance never
// crosses a record.
void FNDTYP(int type, bool& found, int& entry, int& ierr);  // look a type up in the current directory
void NEWTYP(int type, int mode, int length, int own_pointer, int links, int tree_node, int keys, int split,
            int& ierr);  // declare a type: 0 must exist, 1 must be new, 2 either
void INQTYP(int type, int& missing, int& length, int& own_pointer, int& links, int& tree_node, int& keys,
            int& ierr);  // a type's attributes; missing 1 when it is not declared
void GETATT(int entry, int& length, int& own_pointer, int& links, int& tree_node,
            int& keys);                                       // decode the attribute word of a type entry
void ANTDAT(int type, int& count);                            // live instances of a type
int NEWDAT(int type, int n, int& ierr);                       // a new instance of n data words; its pointer or -1
void DELDAT(int type, int pointer);                           // delete an instance
void BUFDAT(int type, int pointer, int& index, int& length);  // pool index of the data words
int GPTNXT(int type, int pointer);                            // next live instance in address order; 1 starts, -1 ends
int IPNONE();                                                 // the no-pointer value
// NEWDAT for a maker that fills the new instance at once: besides its
// pointer (-1 when none was made), where BUFDAT would find its data words
// and their number (-1 for a type without a length word), and the values
// NEWDAT gave its first two search keys (0 past the type's keys). The pool
// index holds while its buffer holds the record it was in; put_new_words
// checks that.
struct NewInstance {
    int pointer = kNoPointer;
    int index = 0;
    int length = -1;
    std::array<std::int32_t, 2> keys{};
    int unit = -1;  // the record that held the words when they were made
    int record = -1;
};
NewInstance new_instance(int type, int n, int& ierr);
// PUINAR on data words from `word` of an instance new_instance made: at the
// index it gave while that buffer still holds the record, else where BUFDAT
// finds them.
void put_new_words(int type, const NewInstance& made, int word, std::span<const std::int32_t> values);

// --- Words of an instance (pool index, word index, length, ...) --------------
void GEINVA(int index, int i, int length, std::int32_t& value);
void GEREVA(int index, int i, int length, float& value);
void GEI4VA(int index, int i, int length, std::int32_t& value);
void PUINVA(int index, int i, int length, std::int32_t value);
void PUREVA(int index, int i, int length, float value);
void PUI4VA(int index, int i, int length, std::int32_t value);
void GEINAR(int index, int i, int length, std::span<std::int32_t> values, int count);
void PUINAR(int index, int i, int length, std::span<const std::int32_t> values, int count);
void GEI4AR(int index, int i, int length, std::span<std::int32_t> values, int count);
void PUI4AR(int index, int i, int length, std::span<const std::int32_t> values, int count);
void GEREAR(int index, int i, int length, std::span<float> values, int count);
void PUREAR(int index, int i, int length, std::span<const float> values, int count);
void GECHVA(int index, int i, int length, std::string& text, int characters);  // text of m characters
void PUCHVA(int index, int i, int length, std::string_view text, int characters);

// --- Search keys ---------------------------------------------------------------
int GPTKEY(int type, int key, std::int32_t value, int& position);  // instance with that key, or -1
int GPTSEQ(int type, int key, int n, std::int32_t& value);         // n-th instance in key order, or -1
void GVAKEY(int type, int pointer, int key, std::int32_t& value);  // key word of an instance
void CNGKEY(int type, int pointer, int key, std::int32_t value);   // new key value, pair to its place
void UPDKEY(int type, int pointer, int key, std::int32_t value,
            int algorithm);  // new key value; 0: direct table, 1: forwarding pair
void BINSEA(int first, int last, int top, int size, int from, int to, std::int32_t value, bool& found,
            int& position);       // last entry whose key <= value
int ENTPOS(int entry, int size);  // word position of an entry in an area
void MOVENT(int first, int last, int top, int size, int from,
            int to);  // move one entry, shifting those between by one

// --- AVL trees ---------------------------------------------------------------
// An AVL type has a length word, an own pointer and the tree-node mark. A
// tree is named by its root instance (one data word: the root node, -1
// when empty); a node by its handle, the instance pointer + 8, and every
// link word holds handles. Node data words: parent, side (-1 left, +1
// right, 0 root or detached), left, right, left height, right height, key
// length, caller data count, the key, the caller's data.
inline constexpr int kDuplicateKey = -100;
void AVLTYP(int type, int mode, int& ierr);   // declare an AVL type
void NEWAVL(int type, int& root, int& ierr);  // a new empty tree
void AVLNEW(int type, std::span<const std::int32_t> key, int key_length, int data_words, int& node,
            int& ierr);                                // a detached node
void AVLINI(int type, int node, int root, int& ierr);  // insert; -100 when the key is there
void AVLFND(int type, std::span<const std::int32_t> key, int key_length, int& last, int& node,
            int root);                                                      // find a key; last node compared
void AVLKEY(int type, int node, std::span<std::int32_t> key, int& length);  // copy a node's key
void AVLDAT(int type, int node, int& index, int& first, int& length);       // a node's words
void AVLFST(int type, int& node, int root);                                 // smallest key, -1 when empty
void AVLNXT(int type, int node, int& next);                                 // next larger key, -1 at the end
void AVLREM(int type, int node, int root);                                  // remove a node, leaving it detached
void AVLDEL(int type, int& node);                                           // delete a detached node
void DELAVL(int type, int& root);                                           // delete a whole tree
int AVLBAL(int type, int node, int side);                                   // rotate at a node; the new subtree root
int AVLCMP(std::span<const std::int32_t> key1, int length1, std::span<const std::int32_t> key2,
           int length2);  // -1, 0 or +1

// --- Instance trees and two-way lists ------------------------------------------
// Word indices name the caller's link words among an instance's data words.
int GPTPRE(int type, int up, int child, int sibling, int node);             // pre-order successor
int GPTSKP(int type, int up, int child, int sibling, int node);             // successor past the subtree
void DELSUB(int type, int up, int child, int sibling, int node);            // delete a subtree, post-order
int PSTNXT(int type, int up, int child, int sibling, int start, int node);  // post-order step
void INSTWL(int type, int next, int previous, int element, int added);      // link after element
void REMTWL(int type, int next, int previous, int element);                 // unlink an element

// --- Walks along links ----------------------------------------------------------------
// A walk from instance to instance of one data-type along their link words
// (a chain, a ring, a two-way list, the steps through an instance tree)
// meets each live instance at most once. The guard counts the instances a
// walk reaches: one more than the type holds in the directory current when
// the guard was made means that damaged links lead round in a loop, and the
// run stops as on other damage found in a model's words: "DATA-TYPE t: ERROR
// IN LIST OF DATA-INSTANCES." and the system-error stop with the walking
// routine's name. A step costs a count and a compare.
class WalkGuard {
public:
    WalkGuard(int type, std::string_view routine);
    void step()
    {
        if (++steps_ > most_)
            loops();
    }

private:
    [[noreturn]] void loops() const;
    int type_;
    std::string_view routine_;
    std::int64_t steps_ = 0;
    std::int64_t most_ = 0;
};
// The most instances of the type a walk can meet in the current directory:
// its live count, no more than its listed records can hold (0 for a type
// the directory lacks).
std::int64_t walk_limit(int type);

// --- Status codes and texts -------------------------------------------------
void FILMSG(int code);                                       // the store's status text into the message buffer
void FPGMSG(int code);                                       // word-access text
void FAXMSG(int code);                                       // two-way-list text
void AVLMSG(int code);                                       // AVL text; nothing for an unknown code
void FILERR(std::string_view name, bool started, int code);  // the error exit

// --- Statistics ----------------------------------------------------------------
// What the store has written to model files and their journals since the
// program started (or reset_for_tests), and how often it synced each: what saving costs on disk
// beyond the work done in memory. Counting only; nothing depends on it.
struct WriteStatistics {
    std::int64_t model_bytes = 0;    // records written to model files
    std::int64_t model_syncs = 0;    // syncs of model files
    std::int64_t journal_bytes = 0;  // bytes written to journals
    std::int64_t journal_syncs = 0;  // syncs of journals
    std::int64_t images_read = 0;    // bytes of saved images read back to journal them
};
WriteStatistics write_statistics();

// --- Test seams --------------------------------------------------------------
// --- Changes of a directory's data ---------------------------------------
// A number that stays the same while nothing in the directory's records (or
// its held key pairs) changes, and differs once something may have, for as
// long as the process lasts: a caller that keeps what it computed from a
// directory's data uses it again while the number it saw then is the number
// now. Changes are put down to the directory current when they are made;
// opening, making, closing or rolling back a file and making or deleting a
// directory move every directory's number. Never 0.
std::uint64_t directory_changes(int unit, int record);
// Changes of words that only mark data for the user's next commands (a
// node's tag digits), which nothing computed from a directory's data reads,
// are made inside a MarkChanges scope: they move directory_changes as every
// change does, but not directory_changes_beside_marks, so that what was
// computed from the rest of the data is kept while only marks change.
class MarkChanges {
public:
    MarkChanges();
    ~MarkChanges();
    MarkChanges(const MarkChanges&) = delete;
    MarkChanges& operator=(const MarkChanges&) = delete;
};
// directory_changes leaving out the changes made inside a MarkChanges scope.
std::uint64_t directory_changes_beside_marks(int unit, int record);

// --- Results kept of a directory's data ------------------------------------
// What a caller computed from a directory's data, kept in the directory for
// later runs: data-type 400 with a length word and an own pointer, one
// instance; data word 0 is 0 once dropped (rule K) and, while the results
// hold, a check of the directory's record number and the caller's words,
// which follow it: a damaged or misplaced word makes the results not hold,
// so that they are computed again rather than taken. A directory without
// the type, or with one of other attributes, keeps nothing.
inline constexpr int kKeptResultsType = 400;
// The check word of results kept in directory record `record`: FNV-1a over
// the record number and the words, as little-endian bytes, never 0.
constexpr std::int32_t kept_results_check(int record, std::span<const std::int32_t> words)
{
    std::uint32_t hash = 2166136261u;
    const auto mix = [&hash](std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xffu;
            hash *= 16777619u;
        }
    };
    mix(record);
    for (const std::int32_t w : words)
        mix(w);
    return hash == 0 ? 1 : static_cast<std::int32_t>(hash);
}
// The current directory's kept results into words, when they hold and are
// that many words; false otherwise.
bool GETKEP(std::span<std::int32_t> words);
// Keeps words as results computed from the current directory's data as it
// is now; ierr is the store's status when the type or instance could not be
// made (nothing is kept then).
void PUTKEP(std::span<const std::int32_t> words, int& ierr);

void reset_for_tests();                            // back to the state before start-up
void set_pool_size_for_tests(int buffers);         // pool size for the next start (0: configured)
void set_allocation_limit_for_tests(int buffers);  // pools above this fail to allocate (0: none)

}  // namespace dorvel
