// The application's numbered prompts: prompts with alternatives (QBXNXA) and
// value prompts (QBXNXT). The order of a prompt's alternatives is the
// command language: a handler acts on the index of the choice.

#include "application/application.h"
#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

// Prompt numbers are turned into texts here: two constant tables hold the rows, and QBXNXA and
// QBXNXT copy a row into the caller's variables. Callers pass the number negated, while the tables
// hold it positive. Both functions find the row by binary search, so each table has to stay in
// ascending order. Between tables and functions stands a long run of compile-time checks that ties
// the constants of the application namespace to the rows, so a renumbered prompt or a moved word
// stops the build. A bad call at run time ends in misuse, which reports a numbered message and
// does not come back.
inline constexpr std::size_t kMostAlternatives = 16;

// A row is filled by aggregate initialisation, so alternatives left out of the braces become empty
// views and close the list by themselves. The views point at string literals, which live as long
// as the program, so a row owns nothing and can be constexpr.
struct AlternativePrompt {
    // Stored positive, although callers ask with the negative: the call for prompt 103 passes
    // -103.
    int number;
    std::string_view prompt;
    // Counted from 1, like the index of a choice. Prompt 102 has 8 here, which is its eighth word,
    // END. Adding a word in front of the default one means raising this number too; a stale value
    // that still lies within the list passes every check.
    int default_index;                                             // 0: no default
    // Prompt 601 fills all 16 places and so has no empty text behind its last word. A seventeenth
    // word in a row would be rejected by the compiler until kMostAlternatives is raised.
    std::array<std::string_view, kMostAlternatives> alternatives;  // an empty text ends the list

    // The length is found by walking to the first empty text, not stored, so it cannot disagree
    // with the row. For {"NEW", "OLD"} the walk stops at place 2 and gives 2. An empty text put in
    // the middle of a row would hide the words after it.
    constexpr int count() const
    {
        int n = 0;
        // The bound is tested first: for the full row 601, n reaches 16 and the loop must end
        // without reading a seventeenth element.
        while (n < static_cast<int>(kMostAlternatives) && !alternatives[static_cast<std::size_t>(n)].empty())
            ++n;
        // The result is 0 for prompt 605, whose list is empty, and 16 at most.
        return n;
    }
};

// A value prompt has neither words to choose from nor a default, so a number and a text suffice.
// The field is called number as in AlternativePrompt, which lets find and by_number work on both
// tables.
struct ValuePrompt {
    int number;
    // A $ in the text is kept as it stands; nothing in the lookup replaces it.
    std::string_view prompt;
};

// By number, ascending. Prompt 605 has no alternatives of its own: the
// caller fills in the display devices.
// clang-format off
constexpr AlternativePrompt kAlternativePrompts[] = {
    {1, "OLD OR NEW FILE", 2, {"NEW", "OLD"}},
    {101, "ASSEMBLY", 2, {"NEW", "OLD"}},
    {102, "DELETE", 8, {"ASSEMBLY", "INCLUDED", "TRANSFORMATION", "BOUNDARY", "LINEAR-DEPENDENT", "LOAD", "SET", "END"}},
    {103, "READ: SUPER ELEMENT TYPE", 2, {"SHOW-PROGRESS", "END"}},
    {104, "INCLUDE", 0, {"CHECK-INCLUDE", "NOPRINT-CHECK-INCLUDE", "DISTANCE-CHECK", "DISPLAY", "LOCATION", "PERFORM-INCLUDE", "TRANSLATE", "MIRROR", "ROTATE", "POSITION", "RESET-T-MATRIX", "DECODE-T-MATRIX", "PRINT-T-MATRIX", "PRINT-INV-T-MATRIX", "END-DO-NOT-INCLUDE"}},
    {105, "POINT IN $$$$$$$$ SUPER ELEMENT", 1, {"NODE", "COORDINATES", "END"}},
    {106, "PLANE OF REFLECTION", 3, {"YZ-PLANE", "ZX-PLANE", "XY-PLANE", "END"}},
    {107, "Location", 2, {"CREATE", "USE", "CHANGE", "DELETE"}},
    {108, "SELECT NODES", 11, {"SINGLE", "GROUP", "LINE", "PLANE", "VOLUME", "ALL", "USE-COORDINATE-SYSTEM", "GLOBAL-COORDINATES", "SET", "(", "END"}},
    {109, "ROTATION TYPE", 1, {"GLOBAL-AXIS", "OBJECT-AXIS", "ARBITRARY-AXIS", "END"}},
    {110, "INCLUDE: ROTATION AXIS", 3, {"X-AXIS", "Y-AXIS", "Z-AXIS", "END"}},
    {111, "WHICH NODES", 1, {"TAGGED", "UNTAGGED", "SELECT", "END"}},
    {112, "BOUNDARY CONDITION IN DEGREE OF FREEDOM $$", 1, {"FREE", "FIXED", "PRESCRIBED", "SUPER", "END"}},
    {113, "PRINT", 11, {"ALL", "STATUS", "OVERVIEW-OF-SUPER-ELEMENTS", "CPU-TIME-ESTIMATES-IN-REDUCTION", "SUPER-ELEMENT-HIERARCHY", "NODE", "TRANSFORMATION", "ELEMENT", "LOAD", "SET", "END"}},
    {114, "PRINT NODE", 6, {"COORDINATES", "BOUNDARY-CONDITIONS", "NUMBER", "LINEAR-DEPENDENCY", "INEQUALITY", "END"}},
    {115, "INCLUDE: SUPER ELEMENT TYPE", 1, {"END"}},
    {116, "DELETE INCLUDED: SUPER ELEMENT TYPE", 1, {"END"}},
    {117, "DELETE ASSEMBLY: SUPER ELEMENT TYPE", 1, {"END"}},
    {118, "PRINT CPU-ESTIMATE: SUPER ELEMENT TYPE  OR  ALL", 0, {"ALL"}},
    {119, "CONTINUE OR END", 1, {"CONTINUE", "END"}},
    {120, "SELECT POINT REPRESENTATION", 1, {"NODE", "COORDINATE"}},
    {121, "SELECT NODE LINE BEHAVIOUR", 2, {"SEGMENT", "INFINITE"}},
    {122, "SELECT NODE PLANE DEFINITION", 1, {"3-PLANE", "2-PLANE"}},
    {123, "CHANGE", 5, {"LOAD", "TRANSFORMATION", "LINEAR-DEPENDENCY", "SET", "END"}},
    {124, "OPTIMIZE OPTION: BANDWIDTH, PROFILE OR OPTIONS", 1, {"BANDWIDTH", "PROFILE", "OPTIONS", "END"}},
    {125, "OPTIMIZE OPTION: BANDWIDTH OR PROFILE", 1, {"BANDWIDTH", "PROFILE", "END"}},
    {126, "CONNECTIVITY OPTION", 2, {"ASSEMBLY-SUPER-ELEMENT", "LOWER-LEVEL-SUPER-ELEMENT", "END"}},
    {127, "COORDINATE SYSTEM TYPE", 1, {"CYLINDRICAL"}},
    {128, "SELECT POINT REPRESENTATION", 3, {"NODE", "COORDINATE", "LOCAL-COORDINATE"}},
    {129, "Name", 1, {"CREATE"}},
    {131, "COORDINATE SYSTEM", 1, {"GLOBAL", "TRANSFORMATION", "LOCAL-COORDINATE-SYSTEM", "TAGGED", "UNTAGGED", "SELECT", "END"}},
    {132, "TYPE", 1, {"LOAD", "END"}},
    {133, "DIPLAY WHAT", 1, {"LOADED-SUPERELEMENT", "FIRST-CONTRIBUTING-LOAD", "NEXT-CONTRIBUTING-LOAD", "END"}},
    {134, "LINEAR DEPENDECY TYPE", 3, {"GENERAL-NODE-DEPENDENCY", "TWO-NODE-DEPENDENT", "END"}},
    {138, "DEPENDENT NODE'S DEGREE OF FREEDOM", 7, {"X", "Y", "Z", "R-X", "R-Y", "R-Z", "END"}},
    {139, "INDEPENDENT NODE'S DEGREE OF FREEDOM", 13, {"X", "Y", "Z", "R-X", "R-Y", "R-Z", "FORCE-X-INTO-SUPER", "FORCE-Y-INTO-SUPER", "FORCE-Z-INTO-SUPER", "FORCE-R-X-INTO-SUPER", "FORCE-R-Y-INTO-SUPER", "FORCE-R-Z-INTO-SUPER", "END"}},
    {140, "INDEPENDENT NODE'S DEGREE OF FREEDOM", 7, {"X", "Y", "Z", "R-X", "R-Y", "R-Z", "END"}},
    {141, "** DUMMY PROMPT **", 0, {"END"}},
    {142, "SELECT NODES", 1, {"NO", "GROUP", "LINE", "PLANE", "ALL", "SET"}},
    {143, "SELECT MORE NODES", 1, {"NO", "GROUP", "LINE", "PLANE", "ALL", "SET"}},
    {144, "Node option", 4, {"COUPLE", "NOT-COUPLE", "INEQUALITY", "END"}},
    {145, "Inequality type", 1, {"GREATER-OR-EQUAL", "LESS-OR-EQUAL"}},
    {146, "Inequality term type", 1, {"NODE-DOF", "CONSTANT", "END"}},
    {151, "PRINT LOAD", 3, {"ALL-LOADCASES", "OVERVIEW", "END"}},
    {152, "LOAD TYPE", 5, {"ALL-TYPES-NODES-COMBINATIONS", "NODE-FORCE", "NODE-PRESCRIBED", "COMBINATIONS", "END"}},
    {153, "PRINT LOAD OVERVIEW", 5, {"GENERAL", "INERTIA", "NODE", "ELEMENT", "END"}},
    {154, "LOADCASE", 2, {"ALL-LOADCASES", "END"}},
    {155, "PRINT TRANSFORMATION", 2, {"ALL", "END"}},
    {156, "COORDINATE SYSTEM", 1, {"GLOBAL", "TRANSFORMATION"}},
    {157, "SET", 2, {"ALL-SETS", "END"}},
    {301, "LOAD", 4, {"COMBINATION", "ASSEMBLY", "NODE", "END"}},
    {302, "ASSEMBLY LEVEL LOADCASE NUMBER", 2, {"GROUP", "END"}},
    {303, "LOWER LEVEL SUPER ELEMENT TYPE", 1, {"END"}},
    {304, "LOWER LEVEL SUPER ELEMENT INDEX", 1, {"END"}},
    {305, "LOWER LEVEL LOAD CASE", 1, {"END"}},
    {306, "LOAD FACTOR", 1, {"END"}},
    {307, "DELETE LOAD CASE", 1, {"END"}},
    {308, "FIRST OF LOWER LEVEL LOAD CASE", 1, {"END"}},
    {309, "LAST  OF LOWER LEVEL LOAD CASE", 1, {"END"}},
    {310, "STEP  OF LOWER LEVEL LOAD CASE", 1, {"END"}},
    {311, "LOWER LEVEL SUPER ELEMENT TYPE", 2, {"ALL", "END"}},
    {312, "LOWER LEVEL SUPER ELEMENT INDEX", 2, {"ALL", "END"}},
    {313, "LOWER LEVEL LOAD CASE", 3, {"ALL", "STEP", "END"}},
    {314, "CONFIRMATION !", 2, {"YES", "NO"}},
    {315, "DELETE LOAD", 3, {"COMBINATION", "NODE", "END"}},
    {316, "CHANGE LOAD", 2, {"NODE", "END"}},
    {317, "LOW LOADCASE NUMBER", 1, {"END"}},
    {318, "HIGH LOADCASE NUMBER", 1, {"END"}},
    {319, "STEP IN LOADCASE NUMBERS", 1, {"END"}},
    {320, "LOWEST LOWER LEVEL LOAD CASE", 1, {"END"}},
    {321, "LOWEST LOWER LEVEL LOAD CASE", 2, {"STEP", "END"}},
    {322, "STEP IN LOCAL LOADCASE NUMBERS", 1, {"END"}},
    {323, "ASSEMBLY LEVEL LOADCASE NUMBER", 1, {"END"}},
    {324, "LOAD ASSEMBLY", 2, {"INCLUDE-LOAD", "END"}},
    {325, "LOWER LEVEL LOAD CASE", 1, {"END"}},
    {326, "Contributing Assembly Loadcase", 1, {"END"}},
    {401, "SET", 10, {"PRINT", "GRAPHICS", "COORDINATE-TOLERANCE", "ANGLE-TOLERANCE", "UNIT-VECTOR-TOLERANCE", "COMMAND-INPUT-FILE", "MODEL-FILE", "PLOT", "JOURNALLING", "END"}},
    {402, "SET PRINT", 6, {"DESTINATION", "FILE", "FORMAT", "TABLE", "PAGESIZE", "END"}},
    {403, "SET PRINT DESTINATION", 1, {"SCREEN", "FILE"}},
    {404, "SET PRINT FILE", 1, {"NAME", "LINEPRINTER"}},
    {405, "SET PRINT FORMAT", 1, {"E", "F", "G"}},
    {406, "SET PRINT TABLE", 1, {"NODE-BOUNDARY-TABLE", "SUPER-ELEMENT-HIERARCHY"}},
    {407, "SET PRINT PAGESIZE", 1, {"SCREEN", "FILE", "END"}},
    {408, "BOUNDARY CONDITIONS GIVEN WITH", 1, {"TEXT", "DIGITS"}},
    {409, "SET PLOT", 6, {"FILE", "FORMAT", "COLOUR", "ORIENTATION", "PAGE-SIZE", "END"}},
    {410, "SET PLOT COLOUR", 1, {"ON", "OFF"}},
    {411, "SET JOURNALLING", 3, {"GRAPHICS", "PRINT", "END"}},
    {412, "SET JOURNALLING OF", 1, {"ON", "OFF"}},
    {501, "LABEL", 8, {"NODE-SYMBOLS", "BOUNDARY-CONDITION-SYMBOLS", "ORIGIN-SYMBOL", "NODE-NUMBERS", "COUPLED-NODES", "NON-COUPLED-NODES", "NODE-ELEMENT-CONNECTION", "END"}},
    {502, "NODE-SYMBOLS", 2, {"SUPER-NODES-ONLY", "ALL-NODES"}},
    {503, "NODE-NUMBERS", 1, {"NODE-NUMBER-TRIPLET", "EXTERNAL-NODE-NUMBER", "INTERNAL-NODE-NUMBER"}},
    {504, "NODE-NUMBER-TRIPLET", 1, {"ONE-NODE-NUMBER-TRIPLET", "ALL-NODE-NUMBER-TRIPLETS"}},
    {505, "SUPER-ELEMENT-INDEX", 0, {"ALL"}},
    {506, "MESH", 3, {"YES", "NO", "AS-LAST-DISPLAY"}},
    {507, "NODE-SYMBOLS", 3, {"SUPER-NODES-ONLY", "ALL-NODES", "NONE"}},
    {508, "BOUNDARY-CONDITIONS", 2, {"YES", "NO"}},
    {509, "NODE-NUMBERS", 6, {"COUPLED-NODES", "NON-COUPLED-NODES", "NODE-NUMBER-TRIPLET", "EXTERNAL-NODE-NUMBER", "INTERNAL-NODE-NUMBER", "NONE"}},
    {510, "ORIGIN", 2, {"YES", "NO"}},
    {511, "PAPER-SIZE", 4, {"A1", "A2", "A3", "A4", "A5", "OTHER"}},
    {512, "SCALE", 1, {"GREATEST-SCALE", "STANDARD-SCALE", "SCALE"}},
    {513, "ZOOM", 1, {"IN", "OUT", "FRAME"}},
    {514, "Display what", 1, {"CURRENT-SUPERELEMENT", "LOAD", "SPECIFIED-SUPERELEMENT", "LOCATE-SUPERELEMENT"}},
    {601, "SET GRAPHICS", 16, {"EYE-DIRECTION", "BASIC-ELEMENT-MODE", "SHRINK-FACTOR", "SIZE-SYMBOLS", "CHARACTER-TYPE", "DEVICE", "ALTERNATIVE-SCREEN-DEVICE", "PLOT-FILE", "HIDDEN", "PRESENTATION", "INPUT", "AUTO", "NODE-SELECTION", "SCALING-AUTOMATIC", "COLOUR", "END"}},
    {602, "SET GRAPHICS BASIC-ELEMENT-MODE", 0, {"SIMPLE-STRAIGHT-LINES", "FULL-STRAIGHT-LINES"}},
    {603, "SET GRAPHICS SIZE-SYMBOLS", 7, {"NODE-SYMBOLS", "BOUNDARY-CONDITION-SYMBOLS", "ONE-NODED-ELEMENT-SYMBOLS", "ORIGIN-SYMBOL", "NODE-NUMBERS", "LOAD-NUMBERS", "END"}},
    {604, "DISPLAY: ROTATION AXIS", 3, {"X-AXIS", "Y-AXIS", "Z-AXIS"}},
    {605, "SET GRAPHICS DEVICE", 0, {}},
    {606, "SET GRAPHICS CHARACTER-TYPE", 0, {"SOFTWARE", "HARDWARE"}},
    {607, "SET GRAPHICS ALTERNATIVE-SCREEN-DEVICE", 0, {"ON", "OFF"}},
    {608, "HIDDEN", 0, {"ON", "OFF"}},
    {609, "Presentation of", 0, {"FILLED-ELEMENTS", "COLOUR-SUPERELEMENTS", "END"}},
    {610, "ELEMENT FILL", 0, {"ON", "OFF"}},
    {611, "Graphics Input", 0, {"ON", "OFF"}},
    {612, "Graphics Automatic drawing", 0, {"ON", "OFF"}},
    {613, "Node selection", 0, {"ON", "OFF"}},
    {614, "Scaling automatic", 0, {"ON", "OFF"}},
    {615, "Colour superelements", 0, {"ON", "OFF"}},
    {701, "Name of SET to define", 1, {"END"}},
    {702, "Name of SET to change", 1, {"END"}},
    {703, "Name of SET to include", 1, {"END"}},
    {704, "Name of SET to exclude", 1, {"END"}},
    {705, "Set operation", 4, {"UNION-WITH", "SUBTRACT-BY", "INTERSECTION-WITH", "END"}},
    {706, "Selection for SET", 1, {"NODE"}},
    {707, "Define", 1, {"SET"}},
    {2001, "LOAD CASE", 1, {"END"}},
    {2003, "LOAD SUBTYPE", 1, {"FORCE", "PRESCRIBED-DISPLACEMENT", "PRESCRIBED-ACCELERATION", "END"}},
    {2005, "COORDINATE SYSTEM", 1, {"GLOBAL", "TRANSFORMATION"}},
    {2006, "COMPLEX LOAD", 3, {"IMAGINARY-COMPLEX", "PHASE-ANGLE-COMPLEX", "END"}},
    {2008, "LOAD SUBTYPE", 0, {"ALL", "FORCE", "PRESCRIBED-DISPLACEMENT", "PRESCRIBED-ACCELERATION", "END"}},
    {2010, "CONFIRM DELETION", 2, {"YES", "NO"}},
    {2011, "LOAD INDEX", 0, {"ALL"}},
};
// clang-format on

// By number, ascending; 7020 does not exist.
constexpr ValuePrompt kValuePrompts[] = {
    {5001, "GENERAL FILE NAME PREFIX"},
    {5002, "FILE NAME PREFIX"},
    {5003, "MODEL FILE NAME"},
    {5004, "PLOTFILE PREFIX"},
    {5005, "PLOTFILE NAME"},
    {5101, "SUPER ELEMENT TYPE"},
    {5102, "NODE: SUPER ELEMENT TYPE"},
    {5103, "NODE: SUPER ELEMENT INDEX"},
    {5104, "NODE: EXTERNAL NODE NUMBER"},
    {5105, "LAST NODE: EXTERNAL NODE NUMBER"},
    {5106, "NODE STEP: EXTERNAL NODE NUMBER STEP"},
    {5107, "DEPENDENT NODE: SUPER ELEMENT TYPE"},
    {5108, "DEPENDENT NODE: SUPER ELEMENT INDEX"},
    {5109, "DEPENDENT NODE: EXTERNAL NODE NUMBER"},
    {5110, "INDEPENDENT NODE: SUPER ELEMENT TYPE"},
    {5111, "INDEPENDENT NODE: SUPER ELEMENT INDEX"},
    {5112, "INDEPENDENT NODE: EXTERNAL NODE NUMBER"},
    {5113, "INDEPENDENT NODE 1: SUPER ELEMENT TYPE"},
    {5114, "INDEPENDENT NODE 1: SUPER ELEMENT INDEX"},
    {5115, "INDEPENDENT NODE 1: EXTERNAL NODE NUMBER"},
    {5116, "INDEPENDENT NODE 2: SUPER ELEMENT TYPE"},
    {5117, "INDEPENDENT NODE 2: SUPER ELEMENT INDEX"},
    {5118, "INDEPENDENT NODE 2: EXTERNAL NODE NUMBER"},
    {5119, "FIRST NODE"},
    {5120, "FIRST NODE"},
    {5121, "NODE STEP"},
    {5122, "NODE END 1"},
    {5123, "NODE END 2"},
    {5124, "NODE $"},
    {5125, "NAME OF SET TO INCLUDE"},
    {5126, "NAME OF SET TO DEFINE"},
    {5127, "NAME OF SET TO CHANGE"},
    {5128, "NAME OF SET TO DELETE"},
    {5201, "DELTA $"},
    {5202, "$-COORDINATE"},
    {5203, "ANGLE  -360 .. 360"},
    {5204, "DELETE INCLUDED: SUPER ELEMENT INDEX"},
    {5205, "New location name"},
    {5206, "Location name in included superelement"},
    {5207, "Location name in this superelement"},
    {5208, "Old location name"},
    {5209, "Location to remove"},
    {5210, "Location name"},
    {5211, "Scale"},
    {5212, "Constant"},
    {5301, "TOLERANCE"},
    {5302, "NUMBER OF LINES"},
    {5303, "FILE NAME"},
    {5304, "COLUMN WIDTH"},
    {5305, "Set plot format"},
    {5306, "Set plot orientation"},
    {5307, "Set plot Page-size"},
    {5401, "ROOT SUPER ELEMENT TYPE"},
    {5402, "ROOT SUPER ELEMENT INDEX"},
    {5403, "WRITE: SUPER ELEMENT TYPE"},
    {5404, "OPTIMIZE: SUPER ELEMENT TYPE"},
    {5405, "OPTIMIZE: MAX. NUMBER OF ITERATIONS"},
    {5406, "OPTIMIZE: STIFFNESS MATRIX FILL RATIO 1..100%"},
    {5501, "EYE POINT DIRECTION - DELTA $"},
    {5502, "SHRINK FACTOR  0.1 .. 1.0"},
    {5503, "SIZE IN MM  2.0 .. 100.0"},
    {5504, "TEXT LINE $"},
    {5505, "1/SCALE"},
    {5506, "CENTRE OF PLOT $-COORDINATE"},
    {5507, "PAPER WIDTH 0.05 .. 0.8"},
    {6814, "LINEAR DEPENDECY FACTOR - BETA"},
    {7001, "FORCE $ DIRECTION"},
    {7002, "MOMENT $ DIRECTION"},
    {7003, "IMAGINARY FORCE $ DIRECTION"},
    {7004, "IMAGINARY MOMENT $ DIRECTION"},
    {7005, "PHASE ANGLE (DEG) FORCE $ DIRECTION"},
    {7006, "PHASE ANGLE (DEG) MOMENT $ DIRECTION"},
    {7007, "TRANSLATION $ DIRECTION"},
    {7008, "ROTATION $ DIRECTION"},
    {7009, "IMAGINARY TRANSLATION $ DIRECTION"},
    {7010, "IMAGINARY ROTATION $ DIRECTION"},
    {7011, "PHASE ANGLE (DEG) TRANSLATION $ DIRECTION"},
    {7012, "PHASE ANGLE (DEG) ROTATION $ DIRECTION"},
    {7013, "TRANSLATIONAL ACCELERATION $ DIRECTION"},
    {7014, "ROTATIONAL ACCELERATION $ DIRECTION"},
    {7015, "IMAGINARY TRANSLATIONAL ACCELERATION $ DIRECTION"},
    {7016, "IMAGINARY ROTATIONAL ACCELERATION $ DIRECTION"},
    {7017, "PHASE ANGLE (DEG) TRANSLATIONAL ACCELERATION $ DIRECTION"},
    {7018, "PHASE ANGLE (DEG) ROTATIONAL ACCELERATION $ DIRECTION"},
    {7019, "DISTANCE FROM NODE $"},
    {7021, "CONSTANT OF GRAVITY GLOBAL $ DIRECTION"},
    {7022, "LOAD INDEX"},
    {7023, "TRANSFORMATION NUMBER"},
    {7024, "SECOND POINT DELTA $"},
    {7025, "GUIDING POINT DELTA $"},
    {7026, " $ COORDINATE"},
    {7027, "OLD LOADCASE NUMBER"},
    {7028, "NEW LOADCASE NUMBER"},
    {7029, "TEMP. DIFF. FROM  REF. TEMP."},
    {7030, "TEMP. DIFF. FROM REF. TEMP. AT NODE $"},
    {7031, "POINT $ ON AXIS $ COORDINATE"},
    {7032, "ANGULAR VELOCITY (RADIANS/TIMEUNIT)"},
    {7033, "ANGULAR ACCELERATION (RADIANS/TIMEUNIT**2)"},
    {7034, "DISTANCE FROM FLEXIBLE END $"},
    {7035, "DISTANCE FROM PROJECTION OF NODE $ ON ELEMENT AXIS"},
};

// Generic parameters let one comparison serve both row types. It is a strict less-than, so two
// neighbours with the same number still count as sorted; find would then return the first of them
// and the second could not be reached.
constexpr auto by_number = [](const auto& a, const auto& b) { return a.number < b.number; };

// Meant for the compile-time checks below, and takes the number in the negative form that callers
// use. A positive number or 0 matches no row, so a constant declared with the wrong sign fails its
// assertion.
constexpr bool has_alternative_prompt(int number)
{
    // A plain scan does not depend on the order of the rows, so this check gives the right answer
    // even while the table is out of order, and the sorting is reported by its own assertion.
    for (const AlternativePrompt& p : kAlternativePrompts)
        if (p.number == -number)
            return true;
    return false;
}
// The counterpart for kValuePrompts. The two tables are searched apart, so a value prompt's number
// given to has_alternative_prompt is not found, and the reverse.
constexpr bool has_value_prompt(int number)
{
    for (const ValuePrompt& p : kValuePrompts)
        if (p.number == -number)
            return true;
    return false;
}
// The three prompts of a node triplet (NODINP): type, index, external number.
constexpr bool has_node_prompts(int number)
{
    // The argument is the first prompt of the triplet. As the numbers are negative, subtracting
    // moves up the table: -5102 tests rows 5102, 5103 and 5104. Presence is what is tested, not
    // the texts, so the constant itself has to name the row that asks for the type.
    return has_value_prompt(number) && has_value_prompt(number - 1) && has_value_prompt(number - 2);
}
// The alternative at index (1-based) of the prompt is word.
constexpr bool alternative_is(int number, int index, std::string_view word)
{
    // The range test comes before the array access, so an index of 0 or one past the list gives
    // false instead of a read outside the row. For -101, index 2 and "OLD", count() is 2 and
    // alternatives[1] is compared, giving true; index 3 gives false. The comparison is exact,
    // including case and hyphens.
    for (const AlternativePrompt& p : kAlternativePrompts)
        if (p.number == -number)
            return index >= 1 && index <= p.count() && p.alternatives[static_cast<std::size_t>(index - 1)] == word;
    // Reached when no row has the number, so an unknown prompt fails the assertion just as a wrong
    // word does.
    return false;
}
namespace choice = application::choice;
// From here each assertion ties one choice constant to the word at its position. Reordering a row,
// or inserting a word before others, shifts the positions and stops the build until the constants
// follow. Without this a handler would silently carry out a neighbouring command. When adding a
// choice constant, add its assertion here as well.
static_assert(alternative_is(application::prompt::kAssembly, choice::kAssemblyNew, "NEW"));
static_assert(alternative_is(application::prompt::kAssembly, choice::kAssemblyOld, "OLD"));
// The same word may sit at different positions in different prompts, which is why each prompt has
// constants of its own: LOAD is 1 in row 123 but 6 in row 102.
static_assert(alternative_is(application::prompt::kChange, choice::kChangeLoad, "LOAD"));
static_assert(alternative_is(application::prompt::kChange, choice::kChangeTransformation, "TRANSFORMATION"));
static_assert(alternative_is(application::prompt::kChange, choice::kChangeLinearDependency, "LINEAR-DEPENDENCY"));
static_assert(alternative_is(application::prompt::kChange, choice::kChangeSet, "SET"));
static_assert(alternative_is(application::prompt::kChange, choice::kChangeEnd, "END"));
// Row 707 has SET as its single word, at position 1, whereas CHANGE in row 123 has it at 4 and
// DELETE in row 102 at 7.
static_assert(alternative_is(application::prompt::kDefine, choice::kDefineSet, "SET"));
// All eight words of row 102 are covered, so any swap within that row is caught. END is at 8,
// which is also the default of the row; a new command added before END moves both.
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteAssembly, "ASSEMBLY"));
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteIncluded, "INCLUDED"));
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteTransformation, "TRANSFORMATION"));
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteBoundary, "BOUNDARY"));
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteLinearDependent, "LINEAR-DEPENDENT"));
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteLoad, "LOAD"));
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteSet, "SET"));
static_assert(alternative_is(application::prompt::kDelete, choice::kDeleteEnd, "END"));
// Row 401 is covered in full, from PRINT at 1 to END at 10. The default there is 10 as well, so
// inserting a command calls for a change to the default, to the constants behind it, and to
// nothing else in the row.
static_assert(alternative_is(application::prompt::kSet, choice::kSetPrint, "PRINT"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetGraphics, "GRAPHICS"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetCoordinateTolerance, "COORDINATE-TOLERANCE"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetAngleTolerance, "ANGLE-TOLERANCE"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetUnitVectorTolerance, "UNIT-VECTOR-TOLERANCE"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetCommandInputFile, "COMMAND-INPUT-FILE"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetModelFile, "MODEL-FILE"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetPlot, "PLOT"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetJournalling, "JOURNALLING"));
static_assert(alternative_is(application::prompt::kSet, choice::kSetEnd, "END"));
// In row 402 the second level of the SET PRINT command is pinned in full. Its words lead to
// prompts of their own, such as 403 for the destination and 405 for the format, which are checked
// next.
static_assert(alternative_is(application::prompt::kSetPrint, choice::kPrintDestination, "DESTINATION"));
static_assert(alternative_is(application::prompt::kSetPrint, choice::kPrintFile, "FILE"));
static_assert(alternative_is(application::prompt::kSetPrint, choice::kPrintFormat, "FORMAT"));
static_assert(alternative_is(application::prompt::kSetPrint, choice::kPrintTable, "TABLE"));
static_assert(alternative_is(application::prompt::kSetPrint, choice::kPrintPagesize, "PAGESIZE"));
static_assert(alternative_is(application::prompt::kSetPrint, choice::kPrintEnd, "END"));
// Rows 403 and 407 both begin SCREEN, FILE, but 407 goes on with END, so the two prompts keep
// separate constants even though their first two positions agree.
static_assert(alternative_is(application::prompt::kSetPrintDestination, choice::kDestinationScreen, "SCREEN"));
static_assert(alternative_is(application::prompt::kSetPrintDestination, choice::kDestinationFile, "FILE"));
static_assert(alternative_is(application::prompt::kSetPrintFile, choice::kFileName, "NAME"));
static_assert(alternative_is(application::prompt::kSetPrintFile, choice::kFileLineprinter, "LINEPRINTER"));
// The row holds single letters, and the match is with capitals: "e" in the table would not pass.
static_assert(alternative_is(application::prompt::kSetPrintFormat, choice::kFormatE, "E"));
static_assert(alternative_is(application::prompt::kSetPrintFormat, choice::kFormatF, "F"));
static_assert(alternative_is(application::prompt::kSetPrintFormat, choice::kFormatG, "G"));
// Both words of row 406 are compared in full, so shortening one of these long texts in the table
// fails here even when its position is unchanged.
static_assert(alternative_is(application::prompt::kSetPrintTable, choice::kTableNodeBoundary, "NODE-BOUNDARY-TABLE"));
static_assert(alternative_is(application::prompt::kSetPrintTable, choice::kTableHierarchy, "SUPER-ELEMENT-HIERARCHY"));
// Row 408 has no END, so its two words are the whole set of answers, with TEXT at 1 as the
// default.
static_assert(alternative_is(application::prompt::kBoundaryConditionsGivenWith, choice::kGivenWithText, "TEXT"));
static_assert(alternative_is(application::prompt::kBoundaryConditionsGivenWith, choice::kGivenWithDigits, "DIGITS"));
static_assert(alternative_is(application::prompt::kSetPrintPagesize, choice::kPagesizeScreen, "SCREEN"));
static_assert(alternative_is(application::prompt::kSetPrintPagesize, choice::kPagesizeFile, "FILE"));
static_assert(alternative_is(application::prompt::kSetPrintPagesize, choice::kPagesizeEnd, "END"));
// GRAPHICS comes before PRINT in row 411, the reverse of row 401, where PRINT is 1 and GRAPHICS 2.
// The constants of the one prompt would therefore pick the wrong branch in the other.
static_assert(alternative_is(application::prompt::kSetJournalling, choice::kJournallingGraphics, "GRAPHICS"));
static_assert(alternative_is(application::prompt::kSetJournalling, choice::kJournallingPrint, "PRINT"));
static_assert(alternative_is(application::prompt::kSetJournalling, choice::kJournallingEnd, "END"));
// OFF is choice 2, not 0, so the index cannot be used as a truth value: both answers are non-zero.
static_assert(alternative_is(application::prompt::kSetJournallingOf, choice::kJournallingOn, "ON"));
static_assert(alternative_is(application::prompt::kSetJournallingOf, choice::kJournallingOff, "OFF"));
// Row 107 ends with DELETE at 4 and has no END. Its default is 2, which is USE, so moving USE
// would change what the default means as well as break the assertion.
static_assert(alternative_is(application::prompt::kLocationOption, choice::kLocationCreate, "CREATE"));
static_assert(alternative_is(application::prompt::kLocationOption, choice::kLocationUse, "USE"));
static_assert(alternative_is(application::prompt::kLocationOption, choice::kLocationChange, "CHANGE"));
static_assert(alternative_is(application::prompt::kLocationOption, choice::kLocationDelete, "DELETE"));
// In row 301 ASSEMBLY stands between COMBINATION and NODE, which puts NODE at 3 and END at 4.
static_assert(alternative_is(application::prompt::kLoad, choice::kLoadCombination, "COMBINATION"));
static_assert(alternative_is(application::prompt::kLoad, choice::kLoadAssemblyLevel, "ASSEMBLY"));
static_assert(alternative_is(application::prompt::kLoad, choice::kLoadNode, "NODE"));
static_assert(alternative_is(application::prompt::kLoad, choice::kLoadEnd, "END"));
// Row 316 offers NODE and END alone, so NODE is 1 here.
static_assert(alternative_is(application::prompt::kChangeLoad, choice::kChangeLoadNode, "NODE"));
static_assert(alternative_is(application::prompt::kChangeLoad, choice::kChangeLoadEnd, "END"));
// Row 302 has GROUP at 1 and END at 2, with END as the default.
static_assert(alternative_is(application::prompt::kAssemblyLoadcase, choice::kLoadcaseGroup, "GROUP"));
static_assert(alternative_is(application::prompt::kAssemblyLoadcase, choice::kLoadcaseEnd, "END"));
// Row 315 has no ASSEMBLY, so NODE is 2 and END 3, one less than in row 301. A handler that used
// the LOAD constants here would take END for NODE.
static_assert(alternative_is(application::prompt::kDeleteLoad, choice::kDeleteLoadCombination, "COMBINATION"));
static_assert(alternative_is(application::prompt::kDeleteLoad, choice::kDeleteLoadNode, "NODE"));
static_assert(alternative_is(application::prompt::kDeleteLoad, choice::kDeleteLoadEnd, "END"));
static_assert(alternative_is(application::prompt::kLoadAssembly, choice::kIncludeLoad, "INCLUDE-LOAD"));
static_assert(alternative_is(application::prompt::kLoadAssembly, choice::kLoadAssemblyEnd, "END"));
// ALL at the head of row 2008 pushes the others up by one: FORCE is 2 here but 1 in row 2003, the
// list without ALL. These constants therefore fit the list with ALL and must not be used for an
// answer to the other.
static_assert(alternative_is(application::prompt::kLoadSubtypeOrAll, choice::kSubtypeAll, "ALL"));
static_assert(alternative_is(application::prompt::kLoadSubtypeOrAll, choice::kSubtypeForce, "FORCE"));
static_assert(alternative_is(application::prompt::kLoadSubtypeOrAll, choice::kSubtypeDisplacement,
                             "PRESCRIBED-DISPLACEMENT"));
static_assert(alternative_is(application::prompt::kLoadSubtypeOrAll, choice::kSubtypeAcceleration,
                             "PRESCRIBED-ACCELERATION"));
static_assert(alternative_is(application::prompt::kLoadSubtypeOrAll, choice::kSubtypeEnd, "END"));
// The sole word of row 2011 is ALL, and its default is 0, so the caller gets no default to offer.
static_assert(alternative_is(application::prompt::kLoadIndex, choice::kLoadIndexAll, "ALL"));
// YES is 1 and NO is 2. The default of row 2010 is 2, so the answer offered is NO; swapping the
// words without changing the default would turn the offered answer into YES.
static_assert(alternative_is(application::prompt::kConfirmDeletion, choice::kConfirmYes, "YES"));
static_assert(alternative_is(application::prompt::kConfirmDeletion, choice::kConfirmNo, "NO"));
// Row 111 has these four words at 1 to 4. Row 131 has them too, but behind three coordinate
// systems, at 4 to 7, so an index from one prompt means something else in the other.
static_assert(alternative_is(application::prompt::kWhichNodes, choice::kNodesTagged, "TAGGED"));
static_assert(alternative_is(application::prompt::kWhichNodes, choice::kNodesUntagged, "UNTAGGED"));
static_assert(alternative_is(application::prompt::kWhichNodes, choice::kNodesSelect, "SELECT"));
static_assert(alternative_is(application::prompt::kWhichNodes, choice::kNodesEnd, "END"));
// INFINITE, at 2, is the default of row 121.
static_assert(alternative_is(application::prompt::kNodeLineBehaviour, choice::kLineSegment, "SEGMENT"));
static_assert(alternative_is(application::prompt::kNodeLineBehaviour, choice::kLineInfinite, "INFINITE"));
// The digit in the word is not its position: 3-PLANE is choice 1 and 2-PLANE choice 2. Sorting the
// words by their digit would reverse the two.
static_assert(alternative_is(application::prompt::kNodePlaneDefinition, choice::kPlaneByThreePoints, "3-PLANE"));
static_assert(alternative_is(application::prompt::kNodePlaneDefinition, choice::kPlaneByTwoPoints, "2-PLANE"));
// The word is COORDINATES in row 105 but COORDINATE in rows 120 and 128. As the match is exact,
// making the spelling uniform in the table needs the same change in these assertions.
static_assert(alternative_is(application::prompt::kPointIn, choice::kPointNode, "NODE"));
static_assert(alternative_is(application::prompt::kPointIn, choice::kPointCoordinates, "COORDINATES"));
static_assert(alternative_is(application::prompt::kPointIn, choice::kPointEnd, "END"));
// YZ-PLANE at 1, XY-PLANE at 3 and END at 4 leave one place between them, 2, which row 106 gives
// to ZX-PLANE. The word at that place is not compared here, so it rests on the table alone.
static_assert(alternative_is(application::prompt::kPlaneOfReflection, choice::kPlaneYz, "YZ-PLANE"));
static_assert(alternative_is(application::prompt::kPlaneOfReflection, choice::kPlaneXy, "XY-PLANE"));
static_assert(alternative_is(application::prompt::kPlaneOfReflection, choice::kPlaneEnd, "END"));
// END is 4 in row 109, after three kinds of axis. A further kind belongs before END and moves its
// constant.
static_assert(alternative_is(application::prompt::kRotationType, choice::kRotationGlobalAxis, "GLOBAL-AXIS"));
static_assert(alternative_is(application::prompt::kRotationType, choice::kRotationObjectAxis, "OBJECT-AXIS"));
static_assert(alternative_is(application::prompt::kRotationType, choice::kRotationArbitraryAxis, "ARBITRARY-AXIS"));
static_assert(alternative_is(application::prompt::kRotationType, choice::kRotationEnd, "END"));
// X-AXIS is 1 and Z-AXIS 3 in row 110, so Y-AXIS takes the place between. Row 604 lists the same
// axes but has no END, so index 4 exists in row 110 and not there.
static_assert(alternative_is(application::prompt::kRotationAxis, choice::kAxisX, "X-AXIS"));
static_assert(alternative_is(application::prompt::kRotationAxis, choice::kAxisZ, "Z-AXIS"));
static_assert(alternative_is(application::prompt::kRotationAxis, choice::kAxisEnd, "END"));
// Rows 131, 156 and 2005 all begin GLOBAL, TRANSFORMATION, so 1 and 2 have the same meaning in the
// three; only row 131 goes on after them.
static_assert(alternative_is(application::prompt::kLoadCoordinateSystem, choice::kLoadGlobal, "GLOBAL"));
static_assert(alternative_is(application::prompt::kLoadCoordinateSystem, choice::kLoadTransformation, "TRANSFORMATION"));
// The constants for NODE and COORDINATE are shared by two prompts and are asserted against both.
// Rows 120 and 128 must therefore keep the same first two words.
static_assert(alternative_is(application::prompt::kPointRepresentation, choice::kRepresentNode, "NODE"));
static_assert(alternative_is(application::prompt::kPointRepresentation, choice::kRepresentCoordinates, "COORDINATE"));
static_assert(alternative_is(application::prompt::kLocalPointRepresentation, choice::kRepresentNode, "NODE"));
static_assert(alternative_is(application::prompt::kLocalPointRepresentation, choice::kRepresentCoordinates, "COORDINATE"));
// Row 128 adds LOCAL-COORDINATE at 3, behind the shared pair. Placing it earlier would break the
// constants that row 120 shares.
static_assert(alternative_is(application::prompt::kLocalPointRepresentation, choice::kRepresentLocalCoordinates,
                             "LOCAL-COORDINATE"));
// FREE is 1, SUPER 4 and END 5 in row 112. FIXED and PRESCRIBED, at 2 and 3, are not compared
// here, so their order rests on the table row.
static_assert(alternative_is(application::prompt::kBoundaryCondition, choice::kConditionFree, "FREE"));
static_assert(alternative_is(application::prompt::kBoundaryCondition, choice::kConditionSuper, "SUPER"));
static_assert(alternative_is(application::prompt::kBoundaryCondition, choice::kConditionEnd, "END"));
// Row 134 has three words and defaults to the third, END.
static_assert(alternative_is(application::prompt::kLinearDependencyType, choice::kGeneralDependency,
                             "GENERAL-NODE-DEPENDENCY"));
static_assert(alternative_is(application::prompt::kLinearDependencyType, choice::kTwoNodeDependency,
                             "TWO-NODE-DEPENDENT"));
static_assert(alternative_is(application::prompt::kLinearDependencyType, choice::kDependencyTypeEnd, "END"));
// Rows 138 and 140 hold the same seven words: six degrees of freedom at 1 to 6, then END at 7. X
// and R-Z fix the ends of the run; the order of the four between them, Y, Z, R-X and R-Y, rests on
// the table rows.
static_assert(alternative_is(application::prompt::kDependentDof, choice::kDofX, "X"));
static_assert(alternative_is(application::prompt::kDependentDof, choice::kDofRz, "R-Z"));
static_assert(alternative_is(application::prompt::kDependentDof, choice::kDofEnd, "END"));
static_assert(alternative_is(application::prompt::kIndependentDof, choice::kDofX, "X"));
static_assert(alternative_is(application::prompt::kIndependentDof, choice::kDofRz, "R-Z"));
static_assert(alternative_is(application::prompt::kIndependentDof, choice::kDofEnd, "END"));
// Row 139 puts six FORCE words behind the six degrees of freedom. Position 7, which is END in rows
// 138 and 140, is FORCE-X-INTO-SUPER here, and END moves to 13. That is why this prompt has an END
// constant of its own. A FORCE word lies six places after its plain one: R-Z is 6 and
// FORCE-R-Z-INTO-SUPER is 12.
static_assert(alternative_is(application::prompt::kIndependentDofForced, choice::kDofX, "X"));
static_assert(alternative_is(application::prompt::kIndependentDofForced, choice::kDofRz, "R-Z"));
static_assert(alternative_is(application::prompt::kIndependentDofForced, choice::kForceX, "FORCE-X-INTO-SUPER"));
static_assert(alternative_is(application::prompt::kIndependentDofForced, choice::kForceRz, "FORCE-R-Z-INTO-SUPER"));
static_assert(alternative_is(application::prompt::kIndependentDofForced, choice::kForcedDofEnd, "END"));
// Row 144 is covered in full, and its default, 4, is END.
static_assert(alternative_is(application::prompt::kNodeOption, choice::kNodeCouple, "COUPLE"));
static_assert(alternative_is(application::prompt::kNodeOption, choice::kNodeNotCouple, "NOT-COUPLE"));
static_assert(alternative_is(application::prompt::kNodeOption, choice::kNodeInequality, "INEQUALITY"));
static_assert(alternative_is(application::prompt::kNodeOption, choice::kNodeOptionEnd, "END"));
// Row 145 has no END, so one of the two relations is always the answer within the list; the
// default is GREATER-OR-EQUAL.
static_assert(alternative_is(application::prompt::kInequalityType, choice::kGreaterOrEqual, "GREATER-OR-EQUAL"));
static_assert(alternative_is(application::prompt::kInequalityType, choice::kLessOrEqual, "LESS-OR-EQUAL"));
// Row 146 defaults to 1, NODE-DOF, and not to its END at 3.
static_assert(alternative_is(application::prompt::kInequalityTermType, choice::kTermNodeDof, "NODE-DOF"));
static_assert(alternative_is(application::prompt::kInequalityTermType, choice::kTermConstant, "CONSTANT"));
static_assert(alternative_is(application::prompt::kInequalityTermType, choice::kTermEnd, "END"));

// This second run asks merely that each prompt constant has a row. A constant without one would
// otherwise show up at run time, when QBXNXA stops with message 12. Prompts that have no choice
// constants, such as the one for selecting nodes, get their check here, and a new prompt constant
// belongs in this list.
static_assert(has_alternative_prompt(application::prompt::kAssembly));
static_assert(has_alternative_prompt(application::prompt::kDelete));
static_assert(has_alternative_prompt(application::prompt::kIncludeOption));
static_assert(has_alternative_prompt(application::prompt::kPointIn));
static_assert(has_alternative_prompt(application::prompt::kLoad));
static_assert(has_alternative_prompt(application::prompt::kAssemblyLoadcase));
static_assert(has_alternative_prompt(application::prompt::kChangeLoad));
static_assert(has_alternative_prompt(application::prompt::kLoadIndex));
static_assert(has_alternative_prompt(application::prompt::kPlaneOfReflection));
static_assert(has_alternative_prompt(application::prompt::kLocationOption));
static_assert(has_alternative_prompt(application::prompt::kSelectNodes));
static_assert(has_alternative_prompt(application::prompt::kRotationType));
static_assert(has_alternative_prompt(application::prompt::kRotationAxis));
static_assert(has_alternative_prompt(application::prompt::kWhichNodes));
static_assert(has_alternative_prompt(application::prompt::kPrint));
static_assert(has_alternative_prompt(application::prompt::kPrintNode));
static_assert(has_alternative_prompt(application::prompt::kPrintCpuEstimateType));
static_assert(has_alternative_prompt(application::prompt::kNodeLineBehaviour));
static_assert(has_alternative_prompt(application::prompt::kNodePlaneDefinition));
static_assert(has_alternative_prompt(application::prompt::kChange));
static_assert(has_alternative_prompt(application::prompt::kOptimizeOptionWithOptions));
static_assert(has_alternative_prompt(application::prompt::kOptimizeOption));
static_assert(has_alternative_prompt(application::prompt::kConnectivityOption));
static_assert(has_alternative_prompt(application::prompt::kCoordinateSystemType));
static_assert(has_alternative_prompt(application::prompt::kNameOption));
static_assert(has_alternative_prompt(application::prompt::kCoordinateSystem));
static_assert(has_alternative_prompt(application::prompt::kLinearDependencyType));
static_assert(has_alternative_prompt(application::prompt::kDependentDof));
static_assert(has_alternative_prompt(application::prompt::kIndependentDofForced));
static_assert(has_alternative_prompt(application::prompt::kIndependentDof));
static_assert(has_alternative_prompt(application::prompt::kNodeOption));
static_assert(has_alternative_prompt(application::prompt::kInequalityType));
static_assert(has_alternative_prompt(application::prompt::kInequalityTermType));
static_assert(has_alternative_prompt(application::prompt::kPrintLoad));
static_assert(has_alternative_prompt(application::prompt::kLoadType));
static_assert(has_alternative_prompt(application::prompt::kLoadcase));
static_assert(has_alternative_prompt(application::prompt::kPrintTransformation));
static_assert(has_alternative_prompt(application::prompt::kDeleteLoad));
static_assert(has_alternative_prompt(application::prompt::kLoadAssembly));
static_assert(has_alternative_prompt(application::prompt::kSet));
static_assert(has_alternative_prompt(application::prompt::kSetPrint));
static_assert(has_alternative_prompt(application::prompt::kSetPrintDestination));
static_assert(has_alternative_prompt(application::prompt::kSetPrintFile));
static_assert(has_alternative_prompt(application::prompt::kSetPrintFormat));
static_assert(has_alternative_prompt(application::prompt::kSetPrintTable));
static_assert(has_alternative_prompt(application::prompt::kSetPrintPagesize));
static_assert(has_alternative_prompt(application::prompt::kBoundaryConditionsGivenWith));
static_assert(has_alternative_prompt(application::prompt::kSetJournalling));
static_assert(has_alternative_prompt(application::prompt::kSetJournallingOf));
static_assert(has_alternative_prompt(application::prompt::kSetOperation));
static_assert(has_alternative_prompt(application::prompt::kSetSelection));
static_assert(has_alternative_prompt(application::prompt::kDefine));
// Existence is all that is checked for this prompt, while kLoadSubtypeOrAll also has its words
// compared above. The positions in row 2003 are thus not protected against a reorder.
static_assert(has_alternative_prompt(application::prompt::kLoadSubtype));
static_assert(has_alternative_prompt(application::prompt::kLoadCoordinateSystem));
static_assert(has_alternative_prompt(application::prompt::kComplexLoad));
static_assert(has_alternative_prompt(application::prompt::kLoadSubtypeOrAll));
static_assert(has_alternative_prompt(application::prompt::kConfirmDeletion));
static_assert(has_alternative_prompt(application::prompt::kBoundaryCondition));
// From here to the end of the run no prompt has its words compared with choice constants. Many
// such rows hold little more than END, with ALL or STEP in front in a few, as in row 313, where
// END is 3. Changing their order passes the build, so look at the code that acts on the index
// first.
static_assert(has_alternative_prompt(application::prompt::kIncludeType));
static_assert(has_alternative_prompt(application::prompt::kDeleteIncludedType));
static_assert(has_alternative_prompt(application::prompt::kDeleteAssemblyType));
static_assert(has_alternative_prompt(application::prompt::kLowerLevelType));
static_assert(has_alternative_prompt(application::prompt::kLowerLevelIndex));
static_assert(has_alternative_prompt(application::prompt::kLowerLevelLoadcase));
static_assert(has_alternative_prompt(application::prompt::kLoadFactor));
static_assert(has_alternative_prompt(application::prompt::kDeleteLoadcase));
static_assert(has_alternative_prompt(application::prompt::kLowLoadcase));
static_assert(has_alternative_prompt(application::prompt::kHighLoadcase));
static_assert(has_alternative_prompt(application::prompt::kLoadcaseStep));
static_assert(has_alternative_prompt(application::prompt::kLowestLowerLoadcase));
static_assert(has_alternative_prompt(application::prompt::kLowestLowerLoadcaseOrStep));
static_assert(has_alternative_prompt(application::prompt::kLocalLoadcaseStep));
static_assert(has_alternative_prompt(application::prompt::kAssemblyLoadcaseToInclude));
static_assert(has_alternative_prompt(application::prompt::kLowerLoadcaseToInclude));
static_assert(has_alternative_prompt(application::prompt::kLoadcaseNumber));
namespace value_prompt = application::value_prompt;
// These constants name the first of three consecutive rows. Rows 5107 to 5109, for example, ask
// for the type, index and external number of the dependent node. Splitting or renumbering such a
// group breaks the step from one prompt to the next.
static_assert(has_node_prompts(value_prompt::kDependentNode));
static_assert(has_node_prompts(value_prompt::kIndependentNode));
static_assert(has_node_prompts(value_prompt::kFirstIndependentNode));
static_assert(has_node_prompts(value_prompt::kSecondIndependentNode));
// Single value prompts: one number is tested for each, with nothing implied about its neighbours.
static_assert(has_value_prompt(value_prompt::kInequalityScale));
static_assert(has_value_prompt(value_prompt::kInequalityConstant));
static_assert(has_value_prompt(value_prompt::kDependencyFactor));
static_assert(has_value_prompt(value_prompt::kSuperelementType));
// Tested as a triplet, because a node is asked for by type, index and external number, as in rows
// 5102 to 5104.
static_assert(has_node_prompts(value_prompt::kNode));
static_assert(has_value_prompt(value_prompt::kNodeNumber));
static_assert(has_value_prompt(value_prompt::kLastNodeNumber));
static_assert(has_value_prompt(value_prompt::kNodeStep));
static_assert(has_value_prompt(value_prompt::kSetToInclude));
static_assert(has_value_prompt(value_prompt::kSetToDefine));
static_assert(has_value_prompt(value_prompt::kSetToChange));
static_assert(has_value_prompt(value_prompt::kDelta));
static_assert(has_value_prompt(value_prompt::kCoordinate));
static_assert(has_value_prompt(value_prompt::kAngle));
static_assert(has_value_prompt(value_prompt::kDeleteIncludedIndex));
static_assert(has_value_prompt(value_prompt::kNewLocationName));
static_assert(has_value_prompt(value_prompt::kIncludedLocationName));
static_assert(has_value_prompt(value_prompt::kOwnLocationName));
static_assert(has_value_prompt(value_prompt::kOldLocationName));
static_assert(has_value_prompt(value_prompt::kLocationToRemove));
static_assert(has_value_prompt(value_prompt::kLocationName));
static_assert(has_value_prompt(value_prompt::kTolerance));
static_assert(has_value_prompt(value_prompt::kNumberOfLines));
static_assert(has_value_prompt(value_prompt::kFileName));
static_assert(has_value_prompt(value_prompt::kColumnWidth));
// Just the given number is tested. Rows 7001 to 7018 form a regular series, two rows for each kind
// of value, so code that counts onward from one of these constants leans on the series staying
// unbroken.
static_assert(has_value_prompt(value_prompt::kForceValues));
static_assert(has_value_prompt(value_prompt::kDisplacementValues));
static_assert(has_value_prompt(value_prompt::kAccelerationValues));
static_assert(has_value_prompt(value_prompt::kLoadIndex));
static_assert(has_value_prompt(value_prompt::kTransformationNumber));
static_assert(has_value_prompt(value_prompt::kSecondPoint));
static_assert(has_value_prompt(value_prompt::kGuidingPoint));
// find uses binary search, which gives wrong answers on a table out of order: a row that is
// present could be reported as unknown. Inserting a new prompt at the wrong place therefore stops
// the build here.
static_assert(std::is_sorted(std::begin(kAlternativePrompts), std::end(kAlternativePrompts), by_number));
// Ascending order is enough and gaps are allowed: 7019 is followed by 7021, and 5507 by 6814.
static_assert(std::is_sorted(std::begin(kValuePrompts), std::end(kValuePrompts), by_number));
// A default must be 0 or a position within its own list. Row 108 has eleven words, so 11 is the
// highest default it could have; row 605 has none, so 0 is its single valid value.
constexpr bool defaults_are_alternatives()
{
    for (const AlternativePrompt& p : kAlternativePrompts)
        if (p.default_index < 0 || p.default_index > p.count())
            return false;
    return true;
}
// Shortening a list without lowering a default that pointed at its last word fails here, before
// QBXNXA could hand out an index with no text.
static_assert(defaults_are_alternatives());

// The entry of a negative number, or nullptr.
template <typename Entry, std::size_t N>
const Entry* find(const Entry (&table)[N], int number)
{
    // The number is widened before the sign is changed, because the lowest int has no positive
    // counterpart in int and negating it there would overflow.
    const long long wanted = -static_cast<long long>(number);
    // lower_bound gives the first row whose number is not below the wanted one, which is the row
    // itself or the place where it would stand. The lambda compares a row with a number, so no
    // dummy row has to be built for the search.
    const Entry* found = std::lower_bound(std::begin(table), std::end(table), wanted,
                                          [](const Entry& e, long long n) { return e.number < n; });
    // The end test must come first, as the end of the table cannot be read. For -103 the search
    // lands on row 103 and returns it. For -130 it lands on 131, which is not equal, so the result
    // is nullptr; -9000 runs to the end and gives the same. The pointer refers to the constant
    // table and stays valid.
    return found != std::end(table) && found->number == wanted ? found : nullptr;
}

// The message with its values, then the system-error stop.
template <typename... Values>
[[noreturn]] void misuse(std::string_view routine, int message, Values... values)
{
    // Message 11 goes out as -11, negated like the prompt numbers. The values follow it through a
    // fold over the comma operator, which runs from left to right, so they arrive in the order of
    // the arguments: for message 13 the number of alternatives, then the room.
    application::QBXMSG(-message);
    (zantip::MSGINT(values), ...);
    // This call must not return. The function is declared [[noreturn]], so coming back would be
    // undefined behaviour, and the callers go on to use entry right after their null test without
    // a return of their own.
    zantip::SYSERR(routine);
}

}  // namespace

// All tests come before the first assignment, so a refused call leaves the caller's variables as
// they were. For -103 with maximum 5 and three strings the room is 3 and two words are needed, so
// the call sets default_index to 2, prompt to "READ: SUPER ELEMENT TYPE", the first two strings to
// "SHOW-PROGRESS" and "END", and count to 2.
void application::QBXNXA(int number, int maximum, int& default_index, std::string& prompt,
                         std::span<std::string> alternatives, int& count)
{
    // Zero is refused along with positive numbers, as no prompt is numbered 0. A positive number
    // gets message 11 here instead of being reported as unknown by message 12.
    if (number >= 0)
        misuse("QBXNXA", 11, number);
    const AlternativePrompt* entry = find(kAlternativePrompts, number);
    // A number with the right sign but no row, such as -130, or one that belongs to the value
    // prompts, such as -5101. Below this test entry is not null, because misuse does not return.
    if (entry == nullptr)
        misuse("QBXNXA", 12, number);
    // Counted once and used for both tests, the copy and the result, so these agree. A negative
    // maximum is raised to 0 below before it becomes unsigned; otherwise it would turn into a huge
    // room.
    const int nalt = entry->count();
    // The caller's room is the smaller of its maximum and its texts.
    const int room = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(maximum, 0)), alternatives.size()));
    // Too little room is an error and the list is not cut short, since a cut would drop the last
    // words, often END, and could leave the default without a text. An exact fit passes: row 601
    // needs a room of 16. Row 605 needs none and passes even with room 0.
    if (nalt > room)
        misuse("QBXNXA", 13, nalt, room);
    // The same rule as in defaults_are_alternatives, applied to the row just found. It keeps
    // default_index usable as 0 or as a position among the texts copied below.
    if (entry->default_index < 0 || entry->default_index > nalt)
        misuse("QBXNXA", 14, nalt, entry->default_index);

    // The outputs are written from here on, when nothing can be refused any more. The value is
    // passed on in its 1-based form, so the matching text is at alternatives[default_index - 1],
    // and 0 must be tested before that is used.
    default_index = entry->default_index;
    prompt = entry->prompt;
    // The texts are copied into the caller's strings, which then no longer depend on the table.
    // Strings beyond nalt are not touched and may still hold words from an earlier prompt, so the
    // caller has to go by count and not by the size of the span.
    for (int i = 0; i < nalt; ++i)
        alternatives[static_cast<std::size_t>(i)] = entry->alternatives[static_cast<std::size_t>(i)];
    // For prompt 605 the count is 0 and no string has been written; the caller's own entries start
    // from there.
    count = nalt;
}

// The value-prompt counterpart of QBXNXA, with the same sign rule and the same stop on misuse but
// message numbers of its own. With no list to copy there is no room to test, and prompt is changed
// only when the row was found.
void application::QBXNXT(int number, std::string& prompt)
{
    // Message 15 is the sign error here, as message 11 is in QBXNXA, so the number alone tells
    // which of the two functions was called wrongly.
    if (number >= 0)
        misuse("QBXNXT", 15, number);
    const ValuePrompt* entry = find(kValuePrompts, number);
    // The gap at 7020 ends here: the search for -7020 lands on row 7021, find gives nullptr and
    // message 16 is reported with the number. An alternative prompt's number ends here too, as the
    // other table is not tried.
    if (entry == nullptr)
        misuse("QBXNXT", 16, number);
    // Any $ is handed over unchanged: -5202 yields "$-COORDINATE", and putting an axis or a number
    // in its place is left to the caller.
    prompt = entry->prompt;
}
