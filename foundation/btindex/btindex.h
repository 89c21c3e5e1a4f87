#pragma once
// In-memory B-tree index (IBT*): an ordered map from a key of NK 32-bit words
// to ND 32-bit data words, with duplicate keys refused or allowed per tree.
// Duplicates are told apart by a sequence word that the insertion gives them
// (1, 2, 3 ... in insertion order).
//
// A B+-tree of order 22. Every node is a block of 32-bit words (memory
// module) held in the tree's node table and named by its index there:
//
//   word           content
//   0              level: 1 for a leaf, one more than its children otherwise
//   1              entries in use, 0..22
//   2 + e*E ...    entry e (from 0), E = NK + max(ND, 1) + 1 words:
//                    leaf      NK key words, sequence word, ND data words
//                    internal  NK key words, sequence word, child node
//
// Keys compare word by word as signed integers, then by sequence word. In a
// search key the sequence word 0 matches any sequence of the key (the descent
// uses -1, so it lands on the key's last entry), -1 sorts after every
// sequence of the key and -2 before every one.
//
// Rules the code keeps:
//  1. The separator of an internal node's entry i >= 2 is not greater than
//     any key below child i and greater than every key below child i-1.
//     Entry 1 of an internal node is never compared; a root split gives it
//     key and sequence words -2147483647.
//  2. A node is never moved; emptied nodes are freed, others are never merged,
//     and the height never shrinks while the root holds entries.
//  3. A new entry's sequence word follows the entry before it in key order,
//     wherever that entry lies.
//  4. A failed operation changes nothing: an insert that cannot get memory
//     for a split ends the run through the system-error stop before any node
//     is touched; removing an entry that is not there does nothing.
//
// The search path of the last search (node, entry count and position per
// level) is shared by all trees and valid only until the next call.

#include <cstdint>
#include <span>

namespace btindex {

using Words = std::span<const std::int32_t>;
using WordsOut = std::span<std::int32_t>;

// --- Trees -------------------------------------------------------------------
void IBTNEW(int& handle, int nk, int nd, int unique, int order, int unused);  // handle 0 when no memory
void IBTDEL(int& handle);  // frees the tree; handle becomes 0; a handle of 0 is left alone

// --- Entries -----------------------------------------------------------------
void IBTINS(int handle, Words key, Words data, int& flag);  // flag 0: unique tree holds the key
void IBTGET(int handle, Words key, int& sequence, WordsOut data, int& found);
void IBTFST(int handle, WordsOut key, int& sequence, WordsOut data, int& found);
void IBTNXT(int handle, WordsOut key, int& sequence, WordsOut data, int& found);
void IBTREM(int handle, Words key, int sequence);  // nothing when no entry matches

// --- Search and compare ------------------------------------------------------
void IBTSRC(int handle, Words key, int sequence, int& node, int& position, int& found);
void IBTCMP(Words entry_key, int entry_sequence, Words key, int sequence, int nk,
            int& result);  // 1 entry smaller, -1 greater, 0 match

void reset_for_tests();  // no trees

}  // namespace btindex
