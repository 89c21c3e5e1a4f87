#include "datamodel/pg.h"
#include "datamodel/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

pg::State the_state;

struct SwitchRow {
    std::string_view program;
    std::initializer_list<int> on;
};

// Which optional data-types and words each program of the family keeps.
// Switch 6 (the node permutation tree) is on for every program.
const std::array<SwitchRow, 6> kSwitchTable = {{
    {"RT5821", {1, 3, 6}},
    {"RT5823", {2, 3, 6, 8}},
    {"TOLVENRA", {2, 3, 6, 8}},
    {"MILDAR", {1, 2, 3, 6, 7}},
    {"FANOR", {1, 2, 3, 4, 5, 6}},
    {"NESKVALOR", {3, 6}},
}};

using wimpel::trimmed;

// The layouts of the data-types are constants at one word per real and per
// pointer; the routines whose layouts use fixed indices refuse other sizes.
void require_single_words(int real_words, int pointer_words, std::string_view routine)
{
    if (real_words == 1 && pointer_words == 1)
        return;
    pg::SPGMSG(-301);
    zantip::SYSERR(routine);
}

}  // namespace

pg::State& pg::state() { return the_state; }

void pg::reset_for_tests() { the_state = State{}; }

void pg::SPGSWT(std::string_view program)
{
    State& s = state();
    s.switches.fill(false);
    s.switches[5] = true;
    const std::string_view name = trimmed(program);
    for (const SwitchRow& row : kSwitchTable) {
        if (row.program != name)
            continue;
        for (int n : row.on)
            s.switches[static_cast<std::size_t>(n - 1)] = true;
        return;
    }
    SPGMSG(-103);
    zantip::MSGAPT(1, program);
    zantip::SYSERR("SPGSWT");
}

bool pg::PRGSWT(int n)
{
    if (n < 1 || n > kSwitchCount)
        return false;
    return state().switches[static_cast<std::size_t>(n - 1)];
}

void pg::NCMADM(std::string_view program, int version, int integer_slots, int real_slots, int real_words,
                int pointer_words, int integer_bytes)
{
    SPGSWT(program);
    State& s = state();
    s.program_id = std::string(program.substr(0, kProgramIdLength));
    s.program_id.resize(kProgramIdLength, ' ');
    s.unit = 0;
    s.backup = 0;
    s.current_directory = -1;
    s.current_prototype = Ptr::none();
    s.current_auxiliary = Ptr::none();
    s.version = version;
    s.integer_slots = integer_slots;
    s.real_slots = real_slots;
    s.real_words = real_words;
    s.pointer_words = pointer_words;
    // The identification takes 20 / INTEGER-BYTES words; at 4 bytes per word
    // that is the 5 words of the header layout.
    (void)integer_bytes;
}

// The per-superelement layouts are the constants of pg.h; these set-up
// routines keep what the descriptors hold besides the layout.
void pg::NCMBND(std::string_view, int, int) {}
void pg::NCMECC(std::string_view, int, int) {}
void pg::NCMHNG(std::string_view, int, int) {}
void pg::NCMLOD(std::string_view, int, int) {}
void pg::NCMMAT(std::string_view, int, int) {}
void pg::NCMSCT(std::string_view, int, int) {}
void pg::NCMTRN(std::string_view, int, int) {}

void pg::NCMEL(std::string_view, int, int, int largest_integer) { state().largest_integer = largest_integer; }

void pg::NCMNOD(std::string_view, int, int)
{
    State& s = state();
    s.coordinate_root = Ptr::none();
    // No tree is known to be in step until it is built in this run.
    s.coordinate_flag = 0;
    s.coordinate_trees.clear();
    s.last_element_tree = {};
}

void pg::NCMDEP(std::string_view, int real_words, int pointer_words)
{
    require_single_words(real_words, pointer_words, "NCMDEP");
}

void pg::NCMSEQ(std::string_view, int real_words, int pointer_words)
{
    require_single_words(real_words, pointer_words, "NCMSEQ");
}

void pg::NCMICO(std::string_view, int real_words, int pointer_words)
{
    require_single_words(real_words, pointer_words, "NCMICO");
}

void pg::NCMARR(std::string_view, int real_words, int pointer_words)
{
    require_single_words(real_words, pointer_words, "NCMARR");
    state().arrays = {};
}

void pg::NCMSET(std::string_view, int real_words, int pointer_words)
{
    require_single_words(real_words, pointer_words, "NCMSET");
    state().open_sets = {};
}

void pg::declare_all_types(std::string_view program, int version, int real_words, int pointer_words, int integer_bytes,
                           int largest_integer)
{
    NCMADM(program, version, 100, 100, real_words, pointer_words, integer_bytes);
    NCMBND(program, real_words, pointer_words);
    NCMDEP(program, real_words, pointer_words);
    NCMECC(program, real_words, pointer_words);
    NCMEL(program, real_words, pointer_words, largest_integer);
    NCMHNG(program, real_words, pointer_words);
    NCMLOD(program, real_words, pointer_words);
    NCMMAT(program, real_words, pointer_words);
    NCMNOD(program, real_words, pointer_words);
    NCMSCT(program, real_words, pointer_words);
    NCMTRN(program, real_words, pointer_words);
    NCMSEQ(program, real_words, pointer_words);
    NCMICO(program, real_words, pointer_words);
    NCMARR(program, real_words, pointer_words);
    NCMSET(program, real_words, pointer_words);
}
