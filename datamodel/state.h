#pragma once
// Module state of the put/get library; included by datamodel/*.cpp only.

#include "datamodel/coordinate_index.h"
#include "datamodel/pg.h"
#include "platform/memory.h"

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pg {

// One level of the last B-tree descent: the node, its entry count, the
// position chosen in it and its level.
struct BtreeLevel {
    Ptr node;
    int count = 0;
    int position = 0;
    int level = 0;
};

// The B-tree search state, shared by all trees and overwritten by each
// descent: k, a and b of the tree, the path from the root (path[0]) to the
// leaf, and a scratch area for entries being moved.
struct BtreeSearch {
    int k = 0;
    int a = 0;
    int b = 0;
    std::vector<BtreeLevel> path;
    std::vector<std::int32_t> scratch;
    std::vector<std::int32_t> probe;  // an entry's key and sequence, as a search compares them
    std::vector<std::int32_t> entry;  // the entry an insertion writes
    std::vector<std::int32_t> node;   // the words of the node a search is in
};

// An open virtual array: its page data-type, root, E, and the current page
// (pinned while the slot is open) with its pool index, length, first index
// and span.
struct ArraySlot {
    bool in_use = false;
    int page_type = 0;
    Ptr root;
    int entries = 0;
    Ptr page;
    int index = 0;
    int length = 0;
    std::int32_t first = 0;
    std::int32_t span = 0;
};

inline constexpr int kOpenSets = 3;

// An open set: its group list open as a virtual array, the group count,
// and the current group with its read cursor.
struct OpenSet {
    Ptr set;
    int groups_slot = 0;  // virtual-array slot of the group list
    int group_count = 0;
    int current = 0;                      // current group, 0 for none
    std::array<std::int32_t, 9> group{};  // its nine entries
    int members_slot = 0;                 // slot of its member array, 0 when closed
    int position = 1;                     // read cursor: members delivered + 1; 0 at a
                                          // complement walk's end
    std::int32_t last_key = 1;            // the last member delivered from the tree
    Ptr member;                           // the last instance of a complement walk
};

struct State {
    // Model file, set by NPGFIL.
    int unit = 0;
    int backup = 0;

    // The selection: the directory record of the current superelement or
    // auxiliary (-1 when the administration directory is the selected one)
    // and the pointers of their 1000 and 1030 instances.
    int current_directory = -1;
    Ptr current_prototype;
    Ptr current_auxiliary;

    // The witness epoch that kept figures hold under in this run; 0 while
    // none is trusted (pg::trust_kept_figures).
    std::int32_t kept_epoch = 0;

    // Kept by NCMADM.
    std::string program_id = std::string(kProgramIdLength, ' ');
    int version = 0;
    int integer_slots = 0;
    int real_slots = 0;
    int real_words = 1;
    int pointer_words = 1;
    std::array<bool, kSwitchCount> switches{};

    // Kept by NCMEL: the offset that turns an external element number into
    // element search-key 2.
    int largest_integer = 10000000;

    // Root node of the current directory's node-coordinate B-tree, set by
    // NTPNOD when switch 1 is on.
    Ptr coordinate_root;

    // The node-coordinate search: the flag that keeps the trees in step (0
    // at start) and, for each directory whose tree holds every node under
    // the keys of a tolerance, that tolerance and the in-memory index of the
    // same entries (none for a tolerance that is not a finite number). Any
    // other tree is rebuilt before it is searched.
    int coordinate_flag = 0;
    struct CoordinateTree {
        int unit = 0;  // the model file's unit: its directory records are meant
        float tolerance = 0;
        std::optional<CoordinateIndex> index;
    };
    std::map<int, CoordinateTree> coordinate_trees;

    // The node tree of the superelement element NEWELS made last: the
    // handle of each node index, so that the nodes an INCLUDE puts in one
    // after another are not each looked for from the root. A hint only:
    // each use checks the handle's key, and any other element is searched.
    struct ElementTree {
        int unit = 0;
        int directory = -1;
        Ptr element;
        std::int32_t root = -1;
        std::vector<int> handles;  // handles[k - 1]: node index k
    };
    ElementTree last_element_tree;

    // The occurrence NEWASU or NW2ASU hung last under a parent, and its
    // position there, so that the next one hung under that parent does not
    // step over every child before it. A hint only: a use checks the
    // child's links and position, and any other change of a link of the
    // assembly tree forgets it.
    struct LastChild {
        int unit = 0;
        Ptr parent;
        Ptr child;
        int position = 0;
    };
    LastChild last_child;

    // The walk of the node permutation tree in key order that GIPNDF began
    // and GIPNPN carries on from the entry it gave last: the entries it has
    // reached, and the count the tree held at its start. A walk that comes
    // to its end with fewer has missed entries that damaged links cut off.
    struct PermutationWalk {
        int unit = 0;
        int directory = -1;
        Ptr last;
        int reached = 0;
        int held = 0;
    };
    PermutationWalk permutation_walk;

    // How many prototypes name each directory record: gathered from every
    // prototype when a superelement is first made current after the model
    // file was opened, then kept by NEWSEL and DELSEL. A directory that two
    // prototypes name is damage: each would show the other's model.
    struct DirectoryOwners {
        bool known = false;
        std::unordered_map<int, int> count;  // directory record -> prototypes naming it
    };
    DirectoryOwners directory_owners;

    // Node-element links made while a batch is on (begin_link_batch): each
    // is made at once, its splice into its node's ring waits for the batch's
    // end. The record of the directory they were made in.
    struct LinkBatch {
        bool on = false;
        int directory = -1;
        struct Waiting {
            Ptr node;
            Ptr link;
            Ptr element;
        };
        // In the order the links were made. A READ makes millions: their
        // array is taken at its size when that is known, on large pages.
        std::vector<Waiting, platform::LargeAllocator<Waiting>> waiting;
    };
    LinkBatch link_batch;

    // B-tree search state and the open virtual arrays.
    BtreeSearch btree;
    std::array<ArraySlot, kArraySlots> arrays{};

    // The open-set slots; a slot whose set is none is free.
    std::array<OpenSet, kOpenSets> open_sets{};
};

State& state();

// The lines of a put/get message; empty for a number without text.
std::span<const std::string_view> message_lines(int msgnum);

}  // namespace pg
