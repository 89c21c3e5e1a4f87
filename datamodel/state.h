#pragma once
// Module state of the put/get library; included by datamodel/*.cpp only.

#include "datamodel/pg.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace pg {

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
};

State& state();

// The lines of a put/get message; empty for a number without text.
std::span<const std::string_view> message_lines(int msgnum);

}  // namespace pg
