#pragma once
// State of the application; included by application/*.cpp only.

#include "application/application.h"
#include "application/commands.h"
#include "application/graphics.h"
#include "datamodel/pg.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace application::detail {

inline constexpr int kFirstInteger = 101;
inline constexpr int kLastInteger = 159;
inline constexpr int kFirstReal = 201;
inline constexpr int kLastReal = 221;
inline constexpr int kLastText = 92;

std::unique_ptr<GraphicsSide> make_default_graphics();

inline constexpr int kPictureItems = 25;
inline constexpr int kSubModellingEntries = 1000;

// Settings of the sub-modelling task; SMDEFS gives them their defaults.
struct SubModelling {
    bool scope_all = true;                     // every superelement but the listed ones; false: only the listed ones
    std::vector<std::array<int, 2>> selected;  // type and index, at most kSubModellingEntries
    float coordinate_tolerance = 0.001F;
    int match = 1;       // 1 ELEMENT, 2 NODE
    int mixed_dofs = 1;  // 1 OFF, 2 ON
    std::string results_prefix;
    std::string results_name = "R1";
    std::string submodel_prefix;
    std::string submodel_name = "T1";
};

// Loop state of the main command loop.
struct CommandLoop {
    std::array<bool, 4> journal = {true, false, false, false};  // classes 1 to 4
    int displayed = 0;
    int zoom = 0;
    std::int32_t next_transformation = 1;  // offered by TRANSFORMATION
    int task = 1;                          // 1 ASSEMBLY, 2 SUB-MODELLING
    std::int64_t log_length = -1;          // the command log's length when the running command began
    bool at_exit = false;                  // EXIT was read: every command of the input has run
};

struct State {
    std::array<int, kLastInteger - kFirstInteger + 1> integers{};
    std::array<float, kLastReal - kFirstReal + 1> reals{};
    std::array<std::string, kLastText + 1> texts;  // by number; each at most its setting's length

    // Bytes left in the work pool; set up once per run at the first call.
    std::int64_t work_pool = 0;
    bool work_pool_ready = false;

    // The picture items' colours and sizes in millimetres and the picture
    // switches, handed to the picture module and kept in the model file.
    std::array<int, kPictureItems> item_colours{};
    std::array<float, kPictureItems> item_sizes{};
    std::array<int, 10> picture_switches{};
    std::array<float, 3> eye{};  // the eye direction

    bool model_open = false;  // a model file and its command log are open
    // Set by the windup that took a stopped command back: the log's length
    // the model keeps; and whether the model may not be saved at all (the
    // command could not be taken back).
    std::int64_t kept_log_length = -1;
    bool model_not_saved = false;
    // The open counter the model's opening found (never below 0): its close
    // puts it back, however often a failed save has the close run again.
    std::int32_t counter_at_opening = 0;
    int exit_code = 0;                   // a failure that does not end the run at once
    std::array<bool, 3> lost_outputs{};  // by LostOutput: a file of that kind was not written whole
    bool read_given_up = false;          // a READ deleted the superelement it could not read
    bool device_restored = false;        // a model opened once: its stored device was made current
    int start_up_file_status = 0;        // the start-up command file exists but could not be opened

    SubModelling sub_modelling;
    CommandLoop loop;
    // Locations INCLUDE carried in whose text another object holds, with
    // that text: they wait for a name of their own.
    std::vector<std::pair<pg::Ptr, std::string>> unnamed_locations;
    // The locations of the inclusion under way, carried in or made by
    // LOCATION CREATE, until PERFORM-INCLUDE completes them or they are
    // deleted: the ones to complete, found without a walk over every
    // location of the assembly.
    std::vector<pg::Ptr> pending_locations;

    std::unique_ptr<GraphicsSide> default_graphics = make_default_graphics();
    GraphicsSide* graphics = nullptr;  // registered by the graphics side
    CommandSide default_commands;      // says "not available" for every command
    CommandSide* commands = nullptr;   // registered by the program
};

State& state();

// OPNMOD's status when the command file named on the command line is the
// run's own command log: refused before anything was opened or renamed.
inline constexpr int kCommandFileIsLog = -28;
bool batch_input_abandoned();  // a batch run whose command input was given up

// TASK from the main command loop: TSKCMD and, for SUB-MODELLING, the
// task's command loop; EndLoop when that loop ended the program.
CommandEnd task_command();

int geti(int number);  // an integer setting
// A text setting cut or padded to length, then without trailing blanks: the
// form the file routines take.
std::string getc_trimmed(int number, int length);
void start_model_store();              // the store started and the data model's type catalogue set up
// EYEDIR-X, -Y, -Z; (0.5, -1, 0.5) when none is given. A value the eye
// direction cannot keep (eye_component_refusal) counts as not given, and
// is said when `say`.
std::array<float, 3> eye_direction(bool say = false);
// Why a value is none an eye direction's component keeps as a 32-bit real
// (beyond its range, or so small that it would be kept as 0); "" when kept.
std::string eye_component_refusal(std::string_view name, double value);
// A keyword value matched against a list of names, as qualifiers match
// (letter case ignored, abbreviated while unique): the name's index, -1
// when the value abbreviates more than one, -2 when none.
int match_choice(std::span<const std::string> names, std::string_view value);
int integer_setting_start(int number);  // an integer setting's value as DEFSET gives it
void save_by_windup();                 // the windup's save, registered with the message module
// The command under way, stopped halfway, is taken back whole: the model
// file is as the commands before it left it, and the log's length at its
// start is what the next save keeps. false, said, when it could not be: the
// model is then not saved at all.
bool take_back_command();
// The name of a device of this run's display list; empty when the list has
// no such device (this run has no driver for it).
std::string display_device_name(int device);
// Makes the journal file prefix + name the command input, in place of any
// open one; false, with the open error said, when it cannot be opened.
bool open_command_input(const std::string& prefix, const std::string& name);
// The name given for a command input file is the model's, whose command log
// the run appends to: letter case aside, as the open finds a file under
// another case.
bool names_the_command_log(std::string_view name);
// Opens the model named by prefix and name, status OLD, without asking: 0 or
// the failure's status, reported.
int reopen_model(const std::string& prefix, const std::string& name);
using application::ask_alternative;
using application::say_not_available;
// The boundary-condition code of a degree of freedom as the data model
// keeps it (pg::Bndcod): the node has no such degree of freedom, or it is
// free, fixed, prescribed, linearly dependent or super; kIndependent + n is
// super with n non-zero coefficients of linear dependencies resting on it.
namespace dof {
inline constexpr std::int32_t kMissing = -1;
inline constexpr std::int32_t kFree = 0;
inline constexpr std::int32_t kFixed = 1;
inline constexpr std::int32_t kPrescribed = 2;
inline constexpr std::int32_t kDependent = 3;
inline constexpr std::int32_t kSuper = 4;
inline constexpr std::int32_t kIndependent = 100;
}  // namespace dof
// The numbered message (msg), with its integers in order, put out at level
// (-1: the message's own).
void message(int number, int level = -1);
void message_with_integers(int number, std::initializer_list<std::int32_t> values, int level = -1);
// A whole number from 1 to largest through NXTINT, offering default_value
// when offer_default (else no default); any other answer is refused with
// "must be from 1 to largest" and asked again. False after an abort.
bool ask_from_one(std::string_view prompt, int largest, std::int32_t& value, int default_value = 0,
                  bool offer_default = false);
// A line of text as a message at level.
void say(std::string_view text, int level);
// A text whose run of "$" is replaced by value, left-aligned in the run's
// width, or by the whole value when it is longer: a name is never cut.
std::string with_field(std::string_view text, std::string_view value);
// The set that name (without trailing blanks) names; false when no set has it.
bool named_set(std::string_view name, pg::Ptr& set);
// "SET <name> does not exist. Please give a new name" at level 1.
void say_no_set(std::string_view name);
// Messages 401 and 402: the node's first identification at level (with
// whatever the message buffer holds before it), each further one at level
// 0; then the text after at level 0 unless it is empty.
void list_node(pg::Ptr node, std::string_view after, int level = -1);
// The nodes an editing command works on, by prompt 111 "WHICH NODES" or by
// an answer of a prompt that offers its three choices: TAGGED (answer 1),
// UNTAGGED (2) or SELECT (3, a fresh selection into the working digit).
// false when nothing is to be done: END, an abort, nothing selected.
struct NodeChoice {
    int digit = 1;
    int value = 1;
};
bool which_nodes(int count, NodeChoice& choice);
bool nodes_by_answer(int count, int answer, NodeChoice& choice);
// Calls visit for every node in address order whose digit holds the value;
// the next node is fetched before visit, which may change the node. A
// visit that returns false ends the walk.
void for_each_chosen(const NodeChoice& choice, const std::function<bool(pg::Ptr)>& visit);
// Included locations during INCLUDE, in the assembly. location_command
// runs the LOCATION sub-command; locations_named is false (and says which)
// while a carried location waits for a name; complete_locations completes
// the pending ones with the new occurrence through the occurrence map;
// delete_pending_locations deletes them and keeps their names.
// delete_location deletes a location of the current superelement; its name
// passes to another location that shares it, or goes with it.
void location_command(std::int32_t assembly, std::int32_t included);
bool locations_named();
void complete_locations(std::int32_t included, std::int32_t index, int map);
void delete_pending_locations();
void delete_location(pg::Ptr location);
// The transformation of the coordinate system the user names, and its
// system number; false after an abort. The answer is read into room
// characters. A name that is not defined or not a transformation's is
// refused and asked again, and so is a system that refusal_of refuses (by
// the text it gives; nullptr accepts).
bool ask_coordinate_system(int room, const std::function<const char*(std::int32_t system)>& refusal_of,
                           pg::Ptr& transformation, std::int32_t& system);
// Deletes every load entry of a load head, the last taking the head with
// it; false when the head had none.
bool delete_load_entries(pg::Ptr head);
// The highest transformation number in use in the current superelement; 0
// when there is none.
std::int32_t highest_transformation();
// One integer or real slot of the model file header: the data model's status.
int get_integer(int slot, std::int32_t& value);
int put_integer(int slot, std::int32_t value);
int get_real(int slot, float& value);
int put_real(int slot, float value);
// Header slots of the picture items' colours and sizes and of the tolerances
// (reals 201 to 204); the first failing status.
int write_picture_items();
// The start of a top-level command: the command log's length noted, and
// the model's state marked in the store, so that a stop inside the command
// takes it back whole (the windup).
void mark_command_start();
// The command log's length now, -1 when it cannot be told.
std::int64_t command_log_length();
// The log's length kept in the model header (slot 8).
int keep_log_length(std::int64_t length);

}  // namespace application::detail
