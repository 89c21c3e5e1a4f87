// The application's numbered messages (QBXMSG). The texts are the program's
// output, spelling included; a `$` run is a field the caller fills.

#include "application/application.h"
#include "application/state.h"
#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// One table entry. The texts are views of string literals, which live as long as the program, so
// the whole table is a compile-time constant and nothing is allocated or freed for it. An entry
// that gives fewer than four lines has the rest of its array filled with empty views: number 1
// gives one line, so lines[1] to lines[3] are empty.
struct Message {
    // Stored positive, while callers ask with the negative of it: entry 28 is reached by
    // QBXMSG(-28). The table must hold no zero or negative number, since both lookups turn the
    // caller's sign before they compare.
    int number;
    // Four lines are the limit, and a fifth string in an entry does not compile. A message that
    // uses all four, such as 322, has no empty line after it and ends with the array. A blank line
    // inside a message has to be written as " ", as in 145 and 7014, because "" there would cut
    // off the lines that follow it.
    std::array<std::string_view, 4> lines;  // an empty line ends the message
};

// By number, ascending.
// clang-format off
constexpr Message kMessages[] = {
    {1, {"ILLEGAL VALUE OF $$$$$$ = $$$$$$$$$$"}},
    {5, {"ERROR WHEN OPENING $$$$$$$$$$ FILE", "$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$"}},
    {6, {"ERROR WHEN INITIALIZING MODEL,BACKUP FILES"}},
    {7, {"ERROR WHEN RESERVING A NEW DIRECTORY"}},
    {8, {"MODEL FILE NOT MADE BY QUBRIX", "    PROGRAM WHICH MADE THE MODEL FILE :", "    $$$$$$$$$$$$$$$$$$$$$"}},
    {9, {"WRONG VERSION OF THE MODEL FILE", "    Version program: $$$$$$$$", "    Version file:    $$$$$$$$"}},
    {11, {"IASET IS NOT NEGATIVE, IASET = $$$$$$$$"}},
    {12, {"NO ALTERNATIVE SET CORRESPONDING TO", "IASET = $$$$$$$$"}},
    {13, {"ILLEGAL COMBINATION OF NALT AND MALT", "NALT = $$$$$$$$  MALT = $$$$$$$$"}},
    {14, {"ILLEGAL COMBINATION OF NALT AND IDFLA", "NALT = $$$$$$$$  IDFLA = $$$$$$$$"}},
    {15, {"IPMT IS NOT NEGATIVE, IPMT = $$$$$$$$"}},
    {16, {"NO PROMPT CORRESPONDING TO", "IPMT = $$$$$$$$"}},
    {17, {"MODEL FILE HAS BEEN ABNORMALLY CLOSED", "NOT SAVED AT ALL  = $$$$$$", "SAVED WITH WINDUP = $$$$$$"}},
    {18, {"ILLEGAL TOLERANCE"}},
    {21, {"ILLEGAL VALUE OF $$$$$$$$ = $$$$$$$$"}},
    {28, {"COMMAND-INPUT-FILE IS SAME AS COMMAND-LOG-FILE"}},
    {116, {"SUPER ELEMENT TYPE $$$$$$$$$ ALLREADY EXISTS"}},
    {129, {"SUPER ELEMENT TYPE $$$$$$$$ DO NOT EXSITS"}},
    {144, {"QUBRIX CANNOT WRITE FIRST LEVEL SUPER ELEMENT"}},
    {145, {" ", "WRITING: SUPER ELEMENT TYPE=$$$$$$$$", "         LEVEL             =$$$$$$$$"}},
    {147, {"ABORTED READING OF SUPER ELEMENT", "SUPER ELEMENT IS DELETED"}},
    {148, {"ERRORS DURING READ OF SUPER ELEMENT", "SUPER ELEMENT IS DELETED"}},
    {149, {"HAVE YOU REMEMBERED TO OPTIMIZE", "ALL 1ST LEVEL INTERFACE FILES ?"}},
    {150, {"HAVE YOU REMEMBERED TO OPTIMIZE THE", "ASSEMBLY SUPER ELEMENT $$$$$$ ?"}},
    {151, {"SUPER ELEMENT $$$$$$ IS INCLUDED IN HIGHER LEVEL", "ASSEMBLY AND IT IS THUS TOO LATE TO BE OPTIMIZED"}},
    {152, {"SUPER ELEMENT $$$$$$ IS FIRST LEVEL AND", "CAN THUS NOT BE OPTIMIZED IN QUBRIX"}},
    {153, {"FAILED TO OPEN TEMPORARY OPTIMIZATION FILE"}},
    {154, {"PLEASE BE PATIENT -", "OPTIMIZATION MAY EASILY TAKE SOME TIME"}},
    {155, {"WARNING: IF THE CONNECTIVITY MATRIX IS DISJOINT", "         THE RESULT IS LIKELY NOT TO BE OPTIMAL."}},
    {156, {"OPTIMIZATION PERFORMED:"}},
    {157, {"BANDWIDTH WAS NOT REDUCED FROM $$$$$$ NODES"}},
    {158, {"PROFILE   WAS NOT REDUCED FROM $$$$$$ NODES"}},
    {159, {"BANDWIDTH WAS REDUCED FROM $$$$$$ TO $$$$$$ NODES"}},
    {160, {"PROFILE   WAS REDUCED FROM $$$$$$ TO $$$$$$ NODES"}},
    {161, {"BANDWIDTH WAS INCREASED FROM $$$$$$ TO $$$$$$ NODES"}},
    {162, {"PROFILE   WAS INCREASED FROM $$$$$$ TO $$$$$$ NODES"}},
    {163, {"$$$$$$ NODES  $$$$$$ MAXDEG  $$$% FULL MATRIX", "WORK SPACE USED $$$$$$$ OF $$$$$$$ INTEGER WORDS"}},
    {164, {"OPTIMIZATION FAILED:", "INSUFFICIENT WORK SPACE MAXDIM=$$$$$$$$", "MAXDEG=$$$$ GPSKCA:ERROR=$$$$ GPSKCA:SPACE=$$$$$$$$"}},
    {165, {"OPTIMIZATION FAILED:", "INCOMPLETE MATRIX CONNECTIVITY"}},
    {166, {"OPTIMIZATION FAILED:", "MATRIX FILL FACTOR $$$% > LIMIT $$$%"}},
    {201, {"MUST BE BETWEEN 1 AND $$$$$$$$$"}},
    {202, {"CURRENT SUPER ELEMENT TYPE IS $$$$$$"}},
    {203, {"SUPER ELEMENT TYPE $$$$$$ ALREADY EXISTS"}},
    {204, {"SUPER ELEMENT TYPE $$$$$$ DONOT EXIST"}},
    {205, {"NO CURRENT SUPER ELEMENT"}},
    {206, {"SUPER ELEMENT IS INCLUDED IN HIGHER LEVEL", "ASSEMBLIES AND CAN THUS NOT BE DELETED"}},
    {207, {"SUPER ELEMENT IS INCLUDED IN HIGHER LEVEL", "ASSEMBLIES AND CAN THUS NOT BE CHANGED"}},
    {208, {"SUPER ELEMENT IS FIRST LEVEL SUPER ELEMENT", "AND CAN THUS NOT BE CHANGED"}},
    {209, {"NODE  $$$$$$,$$$$$$,$$$$$$ DOES NOT EXIST"}},
    {210, {"MUST BE BETWEEN 0 AND $$$$$$$$$"}},
    {211, {"MUST BE BETWEEN -$$$$$$$$$ AND $$$$$$$$$", "BUT NOT 0"}},
    {212, {"NUMBER OF NODES SELECTED: $$$$$$$$"}},
    {213, {"NO NODES IN THIS GROUP"}},
    {214, {"SUPER ELEMENT TYPE:$$$$$$$$ DOES NOT EXIST"}},
    {215, {"SUPER ELEMENT TYPE:$$$$$$$$ IS NOT LEVEL 1"}},
    {216, {"SUPER ELEMENT TYPE:$$$$$$$$$ INDEX:$$$$$$$$ DOES NOT EXIST"}},
    {217, {"THE VOLUME DEGENERATES TO A $$$$$"}},
    {218, {"THE POINTS DONOT DEFINE A LINE"}},
    {219, {"THE POINTS DONOT SPAN A PLANE"}},
    {301, {"ERROR WHEN DECODING TRANSFORMATION MATRIX"}},
    {302, {"$$$$$$$$ POINTS DONOT SPAN A PLANE"}},
    {303, {"POINTS IN THE TWO PLANES DONOT MATCH"}},
    {304, {"\"POSITION\" CANNOT BE PERFORMED AFTER", "\"TRANSLATE\" OR \"ROTATE\""}},
    {305, {"\"PERFORM-INCLUDE\" CANNOT BE DONE BEFORE", "\"CHECK-INCLUDE\" OR \"NOPRINT-CHECK-INCLUDE\"", "HAS SUCCESSFULLY BEEN COMPLETED"}},
    {306, {"TOO MANY SUPER NODES IN SUPER ELEMENT", " BEING INCLUDED"}},
    {307, {"NO SUPER NODES IN SUPER ELEMENT BEING INCLUDED"}},
    {308, {"INVALID INPUT TO ROUTINE $$$$$$"}},
    {309, {"POINTS TOO CLOSE, DISTANCE:   $$$$$$$$$F$$$$$$"}},
    {310, {"MIRROR ABOUT XY-PLANE:                     $$$"}},
    {311, {"TRANSLATION IN X-DIRECTION:        $$$$$$.$$$$", "TRANSLATION IN Y-DIRECTION:        $$$$$$.$$$$", "TRANSLATION IN Z-DIRECTION:        $$$$$$.$$$$"}},
    {312, {"ROTATION ABOUT GLOBAL X-AXIS:      $$$$$$.$$$$", "ROTATION ABOUT GLOBAL Y-AXIS:      $$$$$$.$$$$", "ROTATION ABOUT GLOBAL Z-AXIS:      $$$$$$.$$$$"}},
    {313, {"$$$$$$  $$.$$$$  $$.$$$$  $$.$$$$  $$$$$$.$$$$", "        $$.$$$$  $$.$$$$  $$.$$$$  $$$$$$.$$$$", "        $$.$$$$  $$.$$$$  $$.$$$$  $$$$$$.$$$$"}},
    {314, {"DISTANCE:         $$$$$$$$F$$$$$$"}},
    {315, {"AXIS POSITION:    $$$$$$.$$$$  $$$$$$.$$$$  $$$$$$.$$$$", "AXIS UNIT VECTOR:     $$.$$$$      $$.$$$$      $$.$$$$"}},
    {317, {"SUPER ELEMENT TYPE:     $$$$$$$$", "SUPER ELEMENT INDEX:    $$$$$$$$", "DONOT EXIST IN THIS ASSEMBLY"}},
    {318, {"SUPER ELEMENT TYPE:     $$$$$$$$", "SUPER ELEMENT INDEX:    $$$$$$$$", "CANNOT BE DELETED BEFORE LOADS ARE DELETED"}},
    {319, {"ANGLE OUT OF RANGE"}},
    {320, {"ASSEMBLY WILL CONTAIN SEPARATE PARTS.", "NO MATCHING SUPER NODES AND SUPER ELEMENTS", "IN ASSEMBLY ALREADY"}},
    {321, {"SUPER ELEMENT INCLUDED", "    SUPER ELEMENT TYPE:              $$$$$$$$", "    SUPER ELEMENT INDEX:             $$$$$$$$", "    LEVEL:                           $$$$$$$$"}},
    {322, {"    NO. OF INTERNAL NODES:           $$$$$$$$", "    NO. OF SUPER NODES MATCHING:     $$$$$$$$", "    NO. OF SUPER NODES NOT MATCHING: $$$$$$$$", "    NO. OF NODES:                    $$$$$$$$"}},
    {323, {"INTO SUPER ELEMENT ASSEMBLY", "    SUPER ELEMENT TYPE:              $$$$$$$$", "    SUPER ELEMENT INDEX:             $$$$$$$$", "    LEVEL:                           $$$$$$$$"}},
    {324, {"    NO. OF OLD NODES:                $$$$$$$$", "    NO. OF NEW NODES:                $$$$$$$$", "    NO. OF NODES:                    $$$$$$$$"}},
    {325, {"CANNOT INCLUDE CURRENT SUPER ELEMENT", "INTO CURRENT SUPER ELEMENT"}},
    {326, {"ASSEMBLY DOF: $$ $$ $$ $$ $$ $$ ILLEGAL DUE TO", "SPECIFIED ROTATION AND REDUCED SUPER DOF"}},
    {327, {"ASSEMBLY DOF: $$ $$ $$ $$ $$ $$ NOT MATCHING"}},
    {328, {"NO. OF SUPER NODES WITH TRANSF. IS $$$$$$", "PLEASE CHECK  M A N U A L L Y  THAT MATCHING", "SUPER NODES HAVE THE SAME TRANSFORMATION"}},
    {329, {"AT LEAST FIVE NODES OF THE SUPER ELEMENT TO", "INCLUDE ARE WITHIN COORDINATE TOLERANCE OF", "EACH OTHER. PLEASE REDUCE THE COORDINATE", "TOLERANCE AND INCLUDE AGAIN."}},
    {330, {"CHECK-INCLUD/NOPRINT-CHECK-INCLUDE ABORTED"}},
    {331, {"WARNING: CHECK COORDINATE TOLERANCE", "         ASSEMBLY NODE $$$$$$ $$$$$$ $$$$$$ HAS MULTIPLE MATCH", "    COUPLED SUPER NODE $$$$$$ $$$$$$ $$$$$$ DIST $$$$$$E$$$", "  UNCOUPLED SUPER NODE $$$$$$ $$$$$$ $$$$$$ DIST $$$$$$E$$$"}},
    {332, {"DANGER:     SUPER NODE $$$$$$ $$$$$$ $$$$$$", "         WILL NOT BE COUPLED TO ASSEMBLY NODE", "         EVEN THOUGH IT IS CLOSER IN DISTANCE"}},
    {333, {"CHECK INCLUDE SUMMARY"}},
    {401, {"NODE  $$$$$$$$,$$$$$$$$,$$$$$$$$"}},
    {402, {"      $$$$$$$$,$$$$$$$$,$$$$$$$$"}},
    {403, {"ALREADY HAS BOUNDARY CONDITION"}},
    {404, {"HAS NO BOUNDARY CONDITION"}},
    {405, {"$$$$ NODES WITH LESS THAN 6 D.O.F.S WHERE", "     BOUNDARY CONDITIONS WERE GIVEN TO", "     N O N E X I S T I N G  D.O.F.S"}},
    {406, {"$$$$ NODES HAVE NO BOUNDRY CONDITION WHICH MAY BE DELETED"}},
    {407, {"TRANSFORMATION $$$$$$ USED BY"}},
    {408, {"$$$$ NODES HAVE BOUNDRY CONDITION"}},
    {409, {"ILLEGAL FIXATION CODE"}},
    {411, {"TRANSFORMATION $$$$$$ USED BY ELEMENT $$$$$$"}},
    {412, {"ALL DOF'S SPECIFIED AS FREE"}},
    {421, {"D.O.F. WILL BE CHANGED FROM FIXED TO LIN.DEP."}},
    {422, {"D.O.F. WILL BE CHANGED FROM SUPER TO LIN.DEP."}},
    {423, {"D.O.F. CANNOT BE CHANGED FROM PRESCR. TO LIN.DEP"}},
    {424, {"NO LINEAR DEPENDENCY DEFINED FOR THIS D.O.F."}},
    {425, {"D.O.F. CANNOT BE MADE LINEARLY DEPENDENT SINCE IT", "INFLUENCES ANOTHER D.O.F.S LINEAR DEPENDENCY"}},
    {426, {"A NODE CANNOT BE MADE LINEARLY DEPENDENT ON ITSELF"}},
    {427, {"DEPENDENT D.O.F. IS ALREADY LINEARLY DEPENDENT", "ON THIS INDEPENDENT D.O.F. - USE CHANGE COMMAND"}},
    {428, {"DEPENDENT NODE IS NOT LINEARLY DEPENDENT ON", "THIS D.O.F."}},
    {429, {"DEPENDENT NODE IS NOT LINEARLY DEPENDENT ON", "THIS NODE"}},
    {430, {"D.O.F. IS NOT SUPER - FORCE IT TO BE SUPER"}},
    {431, {"D.O.F. IS PRESCRIBED - CANNOT BE FORCED TO SUPER"}},
    {432, {"SPECIFY TWO DIFFERENT INDEPENDENT NODES"}},
    {433, {"D.O.F. IS LIN.DEP. - CANNOT INFLUENCE OTHER NODES"}},
    {434, {"LIN.DEP. FACTOR CANNOT BE 0.0"}},
    {435, {"D.O.F. DOES NOT EXIST"}},
    {436, {"D.O.F. DOES NOT EXIST FOR INDEPENDENT NODE", "BUT IT EXISTS FOR DEPENDENT NODE"}},
    {437, {"NODE IS ALREADY LINEARLY DEPENDENT"}},
    {438, {"HAS NO LINEAR DEPENDENCY"}},
    {439, {"INCONSISTENCY IN LINEAR DEPENDENCY DATA"}},
    {440, {"LIN.DEP. FACTOR IS >1.0 OR <0.0"}},
    {441, {"$$$$ NODES HAVE NO LINEAR DEPENDENCIES"}},
    {501, {"ERROR WHEN DECODING TRANSFORMATION MATRIX", " IERR = $$$$$"}},
    {502, {"ASSEMBLY TABLE OF LOWER LEVEL SUPER ELEMENTS IS EMPTY"}},
    {503, {"LOAD CASE COMBINATION TABLE IS EMPTY"}},
    {504, {"SUPERELEMENT TYPE=$$$$$$$$ INDEX= $$$$$$$$", "             DOES NOT EXIST"}},
    {601, {"LOADCASE $$$$$$$$ ALREADY DEFINED"}},
    {602, {"SUPERELEMENT TYPE=$$$$$$$$ INDEX= $$$$$$$$", "             DOES NOT EXIST"}},
    {603, {"LOAD CASE $$$$$$$$ DOES NOT EXIST IN", "SUPERELEMENT TYPE $$$$$$$$"}},
    {604, {"LOAD CASE $$$$$$$$ DOES NOT EXIST"}},
    {605, {"LOAD CASE $$$$$$$$ HAVE NO COMBINATION"}},
    {606, {"WARNING: LOAD CASE $$$$$$$$ ACCEPTED", "         BUT NOT YET DEFINED ON FIRST LEVEL", "         LOAD CASE MUST BE GENERATED BY", "         LOAD PROGRAM"}},
    {607, {"INTERFACE FILE NOT PROPER FOR ANALYSIS", "NO LOADCASES ON TOP LEVEL SUPER ELEMENT"}},
    {608, {"INCONSISTENCY IN FILENAME"}},
    {609, {"INCONSISTENCY IN LOADCASE NUMBERING", "LOW  NUMBER: $$$$$$$$", "HIGH NUMBER: $$$$$$$$", "STEP       : $$$$$$$$"}},
    {610, {"HIGH NUMBER MUST BE BIGGER THAT LOW NUMBER", "LOW  NUMBER: $$$$$$$$", "HIGH NUMBER: $$$$$$$$"}},
    {611, {"WARNING: $$$$$$$$ LOAD CASES ACCEPTED", "         BUT NOT YET DEFINED ON FIRST LEVEL", "         LOAD CASES MUST BE GENERATED BY", "         LOAD PROGRAM"}},
    {701, {"ILLEGAL VALUE OF SHRINK FACTOR"}},
    {702, {"ILLEGAL SIZE VALUE"}},
    {703, {"EYEPOINT DELTA TOO SMALL"}},
    {704, {"ILLEGAL WIDTH"}},
    {705, {"NOTHING TO PLOT"}},
    {706, {"PLOTTING COMPLETED"}},
    {707, {"USE \"DISPLAY\" COMMAND FIRST"}},
    {999, {"DUE TO ERROR IN PROGRAM", "THIS SUPER ELEMENT TYPE NUMBER CANNOT BE REUSED"}},
    {7001, {"LOADCASE $$$$$$ DOES NOT EXIST"}},
    {7002, {"NO LOADS OF THIS INDEX AND TYPE ON SELECTED NODES"}},
    {7003, {"NO LOADS OF THIS INDEX AND TYPE"}},
    {7004, {"$$$$ LOADS CREATED"}},
    {7005, {"$$$$ LOADS CHANGED"}},
    {7011, {"INSUFFICIENT BOUNDRY COND. PRESCR. DISPL./ACC."}},
    {7012, {"NO LOAD SPECIFIED"}},
    {7013, {"DISTANCE CANNOT BE LESS THAN 0.0"}},
    {7014, {"$$$$ LOADS DELETED", " ", "LOAD INDEX MAY HAVE BEEN CHANGED"}},
    {7015, {"NO LOADS DELETED"}},
    {7018, {"TRANSFORMATION $$$$$$ UNDEFINED"}},
    {7019, {"TRANSFORMATION $$$$$$ OUTSIDE LEGAL RANGE"}},
    {7020, {"TRANSFORMATION $$$$$$ ALREADY DEFINED"}},
    {7021, {"NO PLANE DEFINED"}},
    {7024, {"TRANSFORMATION $$$$$$ UNDEFINED"}},
    {7026, {"LOADCASE $$$$$$ OUTSIDE LEGAL RANGE"}},
    {7027, {"WARNING:", "REMEMBER THAT BY GENERATING E.G. LOAD CASE NUMBER 100,", "DRAVOK WILL ASSUME THAT ALL LOAD CASES FROM 1 TO 99", "DO EXIST AS ACTUAL LOAD CASES"}},
    {7028, {"ILLEGAL VALUE - STEP MUST BE POSITIVE"}},
    {8001, {"THE NODES DONOT SPAN A PLANE"}},
    {8002, {"NO NODES DEFINED"}},
    {8003, {"NO NODES SELECTED"}},
};
// clang-format on

constexpr bool has_message(int number)
{
    // A plain scan is enough here, as the uses below are evaluated while compiling and cost
    // nothing in the run. The argument is the negative number a caller would pass: for -28 the
    // scan compares each entry with 28 and finds it. A constant given by mistake as 28 is compared
    // as -28, which matches no entry, so a wrong sign is caught as well as an absent number.
    for (const Message& m : kMessages)
        if (m.number == -number)
            return true;
    // Reaching this point makes the static_assert that asked fail, and the build stops. Numbers
    // alone are compared, so an entry with the same words does not stand in for another: 7018 and
    // 7024 carry one text, yet a constant for the one is not satisfied by the other.
    return false;
}
// These checks tie the named constants to the table, so that deleting or renumbering an entry that
// a listed constant uses breaks the build and not a message in the run. Give a new constant its
// own line here; without one, a number with no entry shows only when QBXMSG is called with it. The
// checks prove that an entry exists, not that its words suit the constant's name or that callers
// supply the right values for its fields, so compare those by hand when a text changes.
static_assert(has_message(application::msg::kIllegalValue));
static_assert(has_message(application::msg::kOpenError));
static_assert(has_message(application::msg::kModelInitialisationError));
static_assert(has_message(application::msg::kModelNotMadeByQubrix));
static_assert(has_message(application::msg::kWrongModelVersion));
static_assert(has_message(application::msg::kModelAbnormallyClosed));
static_assert(has_message(application::msg::kIllegalTolerance));
static_assert(has_message(application::msg::kInputFileIsLogFile));
static_assert(has_message(application::msg::kWritingSuperelement));
static_assert(has_message(application::msg::kReadAborted));
static_assert(has_message(application::msg::kReadErrors));
static_assert(has_message(application::msg::kRememberToOptimize));
static_assert(has_message(application::msg::kBePatient));
static_assert(has_message(application::msg::kDisjointConnectivity));
static_assert(has_message(application::msg::kMustBeFromOne));
static_assert(has_message(application::msg::kTypeAlreadyExists));
static_assert(has_message(application::msg::kVolumeDegenerates));
static_assert(has_message(application::msg::kPointsSpanNoPlane));
static_assert(has_message(application::msg::kInvalidInput));
static_assert(has_message(application::msg::kPointsTooClose));
static_assert(has_message(application::msg::kMirrorReport));
static_assert(has_message(application::msg::kTranslationReport));
static_assert(has_message(application::msg::kRotationReport));
static_assert(has_message(application::msg::kMatrixReport));
static_assert(has_message(application::msg::kDistanceReport));
static_assert(has_message(application::msg::kAxisReport));
static_assert(has_message(application::msg::kIncludedCannotBeDeleted));
static_assert(has_message(application::msg::kMultipleMatches));
static_assert(has_message(application::msg::kTransformationInUse));
static_assert(has_message(application::msg::kIllegalFixation));
static_assert(has_message(application::msg::kAllDofsFree));
static_assert(has_message(application::msg::kFixedToDependent));
static_assert(has_message(application::msg::kSuperToDependent));
static_assert(has_message(application::msg::kPrescribedCannotBeDependent));
static_assert(has_message(application::msg::kNoDependencyOfDof));
static_assert(has_message(application::msg::kDofInfluencesDependency));
static_assert(has_message(application::msg::kDependentOnItself));
static_assert(has_message(application::msg::kAlreadyDependentOnDof));
static_assert(has_message(application::msg::kNotDependentOnDof));
static_assert(has_message(application::msg::kNotDependentOnNode));
static_assert(has_message(application::msg::kDofNotSuper));
static_assert(has_message(application::msg::kPrescribedCannotBeSuper));
static_assert(has_message(application::msg::kTwoDifferentNodes));
static_assert(has_message(application::msg::kDependentCannotInfluence));
static_assert(has_message(application::msg::kFactorIsZero));
static_assert(has_message(application::msg::kDofDoesNotExist));
static_assert(has_message(application::msg::kDofMissingOnIndependent));
static_assert(has_message(application::msg::kNodeAlreadyDependent));
static_assert(has_message(application::msg::kDependencyDataInconsistent));
static_assert(has_message(application::msg::kFactorOutsideZeroToOne));
static_assert(has_message(application::msg::kNodesWithoutDependencies));
static_assert(has_message(application::msg::kTypeDoesNotExist));
static_assert(has_message(application::msg::kNoCurrentSuperelement));
static_assert(has_message(application::msg::kIncludedAboveCannotBeDeleted));
static_assert(has_message(application::msg::kIncludedAboveCannotBeChanged));
static_assert(has_message(application::msg::kFirstLevelCannotBeChanged));
static_assert(has_message(application::msg::kNodeDoesNotExist));
static_assert(has_message(application::msg::kMustBeNonZeroWithin));
static_assert(has_message(application::msg::kNodesSelected));
static_assert(has_message(application::msg::kNoNodesInGroup));
static_assert(has_message(application::msg::kNoSuchType));
static_assert(has_message(application::msg::kTypeNotLevelOne));
static_assert(has_message(application::msg::kNoSuchOccurrence));
static_assert(has_message(application::msg::kPointsDefineNoLine));
static_assert(has_message(application::msg::kSelectedPointsSpanNoPlane));
static_assert(has_message(application::msg::kTransformationNotDecoded));
static_assert(has_message(application::msg::kPlanePointsDoNotMatch));
static_assert(has_message(application::msg::kPositionAfterMoving));
static_assert(has_message(application::msg::kPerformBeforeCheck));
static_assert(has_message(application::msg::kNoSuperNodesToInclude));
static_assert(has_message(application::msg::kOccurrenceNotInAssembly));
static_assert(has_message(application::msg::kAngleOutOfRange));
static_assert(has_message(application::msg::kSeparateParts));
static_assert(has_message(application::msg::kIncludedReport));
static_assert(has_message(application::msg::kIncludedNodeCounts));
static_assert(has_message(application::msg::kAssemblyReport));
static_assert(has_message(application::msg::kAssemblyNodeCounts));
static_assert(has_message(application::msg::kCannotIncludeItself));
static_assert(has_message(application::msg::kDofsIllegalAfterRotation));
static_assert(has_message(application::msg::kDofsNotMatching));
static_assert(has_message(application::msg::kTransformedSuperNodes));
static_assert(has_message(application::msg::kCheckIncludeAborted));
static_assert(has_message(application::msg::kSuperNodeNotCoupled));
static_assert(has_message(application::msg::kCheckIncludeSummary));
static_assert(has_message(application::msg::kNodeListFirst));
static_assert(has_message(application::msg::kNodeListNext));
static_assert(has_message(application::msg::kConditionsOnMissingDofs));
static_assert(has_message(application::msg::kNodesWithoutCondition));
static_assert(has_message(application::msg::kNodesWithCondition));
static_assert(has_message(application::msg::kLoadcaseAlreadyDefined));
static_assert(has_message(application::msg::kLowerOccurrenceMissing));
static_assert(has_message(application::msg::kLoadcaseNotInType));
static_assert(has_message(application::msg::kLoadcaseDoesNotExist));
static_assert(has_message(application::msg::kLoadcaseWithoutCombination));
static_assert(has_message(application::msg::kLoadcaseNotYetDefined));
static_assert(has_message(application::msg::kLoadcaseNumberingInconsistent));
static_assert(has_message(application::msg::kHighNotAboveLow));
static_assert(has_message(application::msg::kLoadcasesNotYetDefined));
static_assert(has_message(application::msg::kDisplayFirst));
static_assert(has_message(application::msg::kNoSuchLoadcase));
static_assert(has_message(application::msg::kNoLoadsOnSelectedNodes));
static_assert(has_message(application::msg::kLoadsCreated));
static_assert(has_message(application::msg::kLoadsChanged));
static_assert(has_message(application::msg::kNoLoadSpecified));
static_assert(has_message(application::msg::kLoadsDeleted));
static_assert(has_message(application::msg::kNoLoadsDeleted));
static_assert(has_message(application::msg::kTransformationUndefined));
static_assert(has_message(application::msg::kTransformationOutOfRange));
static_assert(has_message(application::msg::kTransformationAlreadyDefined));
static_assert(has_message(application::msg::kTransformationToChangeUndefined));
static_assert(has_message(application::msg::kLoadcaseOutOfRange));
static_assert(has_message(application::msg::kHighLoadcaseWarning));
static_assert(has_message(application::msg::kStepMustBePositive));
static_assert(has_message(application::msg::kTypeCannotBeReused));
static_assert(has_message(application::msg::kNoLoadsOfIndexAndType));
static_assert(has_message(application::msg::kInsufficientBoundary));
static_assert(has_message(application::msg::kNoPlaneDefined));

// QBXMSG finds its entry by binary search, which gives meaningless results on an unordered table,
// so an entry put in the wrong place has to stop the build. The test accepts equal neighbours: if
// a number stood twice, the search would land on the first of the two and the second would never
// be shown, so look for the number before adding it.
static_assert(std::is_sorted(std::begin(kMessages), std::end(kMessages),
                             [](const Message& a, const Message& b) { return a.number < b.number; }));

}  // namespace

// Looks up the message and hands its lines to MSGPUT one at a time, with the `$` runs still
// unfilled. It does not call MSGUSE: that is left to the caller, which can pass the field values
// in between, as message_with_integers does. A caller that uses this routine directly has to keep
// the same order, which is text first, then values, then MSGUSE. Nothing is returned, so the
// caller is not told whether an entry was found.
void application::QBXMSG(int number)
{
    // Zero is refused together with the positive numbers. Without this test they would still find
    // no entry, since 28 would be looked up as -28 and 0 as 0, but the complaint would then be
    // about an absent message and not about the sign, which is the real mistake in the call.
    if (number >= 0) {
        // The number is reported as the caller gave it, so that it can be searched for in the
        // calling code.
        zantip::MSGILL("QBXMSG", "\"I\" MUST BE NEGATIVE, I=", number);
        return;  // only after a report announced as not fatal
    }
    // Widened before the sign is turned, because the lowest int has no positive counterpart:
    // negating -2147483648 as an int overflows, which is undefined, while as a long long it gives
    // 2147483648, which is simply not found. An ordinary call with -7018 gives 7018.
    const long long wanted = -static_cast<long long>(number);
    // Yields the first entry whose number is not below the wanted one, which is not necessarily a
    // match. Asking for 28 lands on 28; asking for 10 lands on 11, the next entry after 9; asking
    // for 9000 runs past 8003, the last entry, to the end of the table. The comparison takes an
    // entry on the left and a bare number on the right, so no dummy Message has to be built for
    // the search.
    const auto* found = std::lower_bound(std::begin(kMessages), std::end(kMessages), wanted,
                                         [](const Message& m, long long n) { return m.number < n; });
    // The end test must come first, since the end pointer refers to no entry and may not be read.
    // The second test turns away the near misses, such as 10 landing on 11, which would otherwise
    // show another message's text.
    if (found == std::end(kMessages) || found->number != wanted) {
        // Here too the caller's own negative number is passed, not the positive one that was
        // searched for.
        zantip::MSGILL("QBXMSG", "NO ERRROR MESSAGE CORRESPONDING TO I=", number);
        // No line has been put at this point, so an unknown number leaves no partial text behind
        // from this call.
        return;
    }
    // Lines go out in table order, which is also the order in which their fields follow one
    // another: in 610 the low number's field comes before the high number's.
    for (std::string_view line : found->lines) {
        // Ends a message shorter than four lines: number 5 puts two lines and stops at the third.
        // A line holding a single blank is not empty and goes through, so 7014 puts three lines,
        // the middle one blank.
        if (line.empty())
            break;
        // The line is passed exactly as it stands in the table. The view refers to a literal, so
        // its characters remain valid after this routine has returned.
        zantip::MSGPUT(line);
    }
}

// For texts without fields. Nothing is passed between the text and MSGUSE, so an entry with a `$`
// run needs message_with_integers, or a direct call of QBXMSG with the caller's own values after
// it.
void application::detail::message(int number, int level)
{
    // The text has to come before MSGUSE, which is the last step in each of the three helpers
    // here.
    QBXMSG(number);
    // The level is handed on unchanged and has no effect on which text is chosen.
    zantip::MSGUSE(level);
}

// For texts whose fields are all integers. The list should hold one value for each field, in
// reading order, because the counts are not compared here: 159 takes two, the old bandwidth and
// then the new one, and 321 takes three, the type, the index and the level. Entries with decimal
// fields, such as 311, or with a field for a word, such as 217, need the caller to call QBXMSG and
// supply the values itself.
void application::detail::message_with_integers(int number, std::initializer_list<std::int32_t> values, int level)
{
    // Puts the lines with their fields open, so it must run before the first value is passed.
    QBXMSG(number);
    // MSGINT is given no field position, so the order of the calls is all that ties a value to its
    // field. Swapping the two values for 610 would show the high number as the low one. An empty
    // list makes no call, and the routine then does the same as message.
    for (std::int32_t v : values)
        zantip::MSGINT(v);
    // Comes after the last value, so that the message is complete when it is used.
    zantip::MSGUSE(level);
}

// For a one-off line that has no number in the table, so neither the lookup nor the build-time
// checks apply to it. The text goes out as a single line, and an empty one is passed on as well,
// unlike in QBXMSG, where an empty line ends the message. The caller's characters have to stay
// valid for the length of the call, as the view does not own them.
void application::detail::say(std::string_view text, int level)
{
    zantip::MSGPUT(text);
    // Same closing step as in the numbered helpers, so free text and table text take the same path
    // from here on.
    zantip::MSGUSE(level);
}
