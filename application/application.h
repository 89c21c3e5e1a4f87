#pragma once
// The application (QUBRIX): its numbered settings, the settings kept in the
// model file header, its numbered messages and prompts, and the work-space
// budget of its large temporary lists.
//
// Settings are reached by number only: integers 101 to 159, reals 201 to 221,
// texts 1 to 37, 91 and 92, each set with gaps. A number outside the set a
// routine accepts is a programming error: message 1 ("ILLEGAL VALUE OF LINT
// = n", LREA or LSTR) and the system-error stop naming the routine. Values
// are never range-checked here; the commands that change them check.
//
// Model file header (data-type 1020, 100 integer and 100 real slots). The
// slots this program uses:
//
//   integer slot   content                                 written
//   1              open counter                            +1 at opening, -1 at orderly close
//   2              windup counter                          +1 by the windup
//   3, 4, 5        settings 150, 151, 152                  at creation and close
//   6              device number of the current device     at creation, close, SET GRAPHICS DEVICE
//   7              type of the current superelement, 0     ASSEMBLY; 0 by DELETE ASSEMBLY
//   8              length of the command log in bytes at   at opening and at close, with
//                  the end of the last whole command in    the save that keeps the model;
//                  the model, -1 when it does not fit      0 in a model of an older build
//   9              stamp of the command log: a hash of     at opening, when not yet set
//                  its first two lines (0: none kept)
//   10 .. 34       colours of picture items 1 .. 25        at creation and close
//   35             1 when a write of the command log       by the windup; 0 at the next
//                  failed: the log was cut short           opening, which says so
//
//   real slot      content
//   1 .. 4         settings 201 .. 204
//   5 .. 29        sizes of picture items 1 .. 25
//
// No other slot is used.

#include "datamodel/pg.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace application {

// --- Model file header slots ---------------------------------------------
namespace header_slot {
inline constexpr int kDataType = 1020;
inline constexpr int kOpenCounter = 1;          // integer
inline constexpr int kWindupCounter = 2;        // integer
inline constexpr int kKeptSettings = 3;         // integer 3..5: settings 150..152
inline constexpr int kCurrentDevice = 6;        // integer
inline constexpr int kCurrentSuperelement = 7;  // integer
inline constexpr int kLogLength = 8;            // integer
inline constexpr int kLogStamp = 9;             // integer
inline constexpr int kItemColours = 10;         // integer 10..34: items 1..25
inline constexpr int kLogCutShort = 35;         // integer
inline constexpr int kTolerances = 1;           // real 1..4: settings 201..204
inline constexpr int kItemSizes = 5;            // real 5..29: items 1..25
inline constexpr int kPictureItems = 25;
}  // namespace header_slot

// --- Setting numbers that have a name -----------------------------------------
namespace setting {
// Integers (GETI; PUTI takes 108, 110, 111 and 137..159 only).
inline constexpr int kTerminalInputUnit = 101;
inline constexpr int kTerminalOutputUnit = 102;
inline constexpr int kPrintUnit = 103;
inline constexpr int kCommandInputUnit = 104;
inline constexpr int kCommandLogUnit = 105;
inline constexpr int kReadUnit = 106;
inline constexpr int kWriteUnit = 107;
inline constexpr int kModelUnit = 108;
inline constexpr int kBackupUnit = 109;
inline constexpr int kDisplayDeviceNumber = 110;
inline constexpr int kPlotFormat = 111;
inline constexpr int kMessageStars = 113;
inline constexpr int kMessageMaxLevel = 114;
inline constexpr int kMessageDefaultLevel = 115;
inline constexpr int kInputTries = 117;
inline constexpr int kLargestInteger = 118;
inline constexpr int kMessageFileUnit = 120;
inline constexpr int kFileStoreSizes = 125;  // 125..130
inline constexpr int kWordCounts = 131;      // 131, 132
inline constexpr int kModelRecordLength = 133;
inline constexpr int kModelFileVersion = 134;
inline constexpr int kScreenPagesize = 137;
inline constexpr int kScreenWidth = 138;
inline constexpr int kFilePagesize = 139;
inline constexpr int kFileWidth = 140;
inline constexpr int kPrintDestination = 142;
inline constexpr int kPrintFileKind = 143;
inline constexpr int kBoundaryTableForm = 144;
inline constexpr int kHierarchyColumnWidth = 145;
inline constexpr int kBasicElementMode = 146;
inline constexpr int kCommandInputOpen = 147;
inline constexpr int kCharacterType = 148;
inline constexpr int kKeptValues = 150;  // 150..152
inline constexpr int kAlternativeScreenDevice = 153;
inline constexpr int kPlotFileOpen = 155;
inline constexpr int kPlotUnit = 156;
inline constexpr int kPlotColour = 157;
inline constexpr int kNodeSelection = 158;
inline constexpr int kScalingAutomatic = 159;
// Reals (GETR, PUTR).
inline constexpr int kCoordinateTolerance = 201;
inline constexpr int kUnitVectorTolerance = 202;
inline constexpr int kAssemblyReportTolerance = 203;
inline constexpr int kAngleTolerance = 204;
inline constexpr int kShrinkFactor = 209;
inline constexpr int kSizeNodeSymbols = 211;
inline constexpr int kSizeNodeNumbers = 212;
inline constexpr int kSizeBoundaryConditionSymbols = 213;
inline constexpr int kSizeOneNodedElementSymbols = 215;
inline constexpr int kSizeOriginSymbol = 219;
inline constexpr int kSizeLoadNumbers = 221;
// Texts (GETC; PUTC refuses 3, 18 and 19).
inline constexpr int kProgramName = 1;
inline constexpr int kMessageFilePrefix = 3;
inline constexpr int kFilePrefix = 4;
inline constexpr int kPrintFileName = 5;
inline constexpr int kLineprinterFileName = 6;
inline constexpr int kInterfaceFileLetter = 7;
inline constexpr int kModelName = 8;
inline constexpr int kCommandInputFile = 9;
inline constexpr int kStartUpFileName = 10;
inline constexpr int kInterfaceFileForm = 12;
inline constexpr int kPrintFileExtension = 13;
inline constexpr int kInterfaceFileExtension = 14;
inline constexpr int kModelFileExtension = 15;
inline constexpr int kBackupFileExtension = 16;
inline constexpr int kJournalExtension = 17;
inline constexpr int kNoticeFileExtension = 19;
inline constexpr int kStartUpFileExtension = 20;
inline constexpr int kProgramVersion = 25;
inline constexpr int kReleaseDate = 26;
inline constexpr int kPrintNumberFormat = 28;
inline constexpr int kPlotTextLines = 31;  // 31..34
inline constexpr int kPlotfilePrefix = 35;
inline constexpr int kPlotfileName = 36;
inline constexpr int kPlotfileExtension = 37;
inline constexpr int kFamilyName = 91;
inline constexpr int kProductCode = 92;
}  // namespace setting

// --- Settings store --------------------------------------------------------
void GETI(int number, int& value);
void GETR(int number, float& value);
// The setting cut to length characters, or blank-filled to length.
void GETC(int number, std::string& text, int length);
void PUTI(int number, int value);
void PUTR(int number, float value);
void PUTC(int number, std::string_view text);  // cut to the setting's length
// Every setting to its default, except PLOT-FILE-OPEN (155). Also makes
// GETR the message module's settings hook (zantip::set_getr_hook), so that
// lower layers read the real settings from then on.
void DEFSET();

// --- Numbered messages and prompts -------------------------------------------
// Each is called with the negative number. A number of 0 or more, or one
// without an entry, stops the program (QBXMSG through MSGILL, the prompts
// through SYSERR).
void QBXMSG(int number);  // puts the message's lines into the message buffer
// The numbered messages the code issues, as QBXMSG takes them; each has an
// entry in the table of messages.cpp (checked there when it compiles).
namespace msg {
inline constexpr int kIllegalValue = -1;                    // ILLEGAL VALUE OF $$$$$$ = $$$$$$$$$$
inline constexpr int kOpenError = -5;                       // ERROR WHEN OPENING $$$$$$$$$$ FILE
inline constexpr int kModelInitialisationError = -6;        // ERROR WHEN INITIALIZING MODEL,BACKUP FILES
inline constexpr int kModelNotMadeByQubrix = -8;            // MODEL FILE NOT MADE BY QUBRIX
inline constexpr int kWrongModelVersion = -9;               // WRONG VERSION OF THE MODEL FILE
inline constexpr int kModelAbnormallyClosed = -17;          // MODEL FILE HAS BEEN ABNORMALLY CLOSED
inline constexpr int kIllegalTolerance = -18;               // ILLEGAL TOLERANCE
inline constexpr int kInputFileIsLogFile = -28;             // COMMAND-INPUT-FILE IS SAME AS COMMAND-LOG-FILE
inline constexpr int kWritingSuperelement = -145;           // WRITING: SUPER ELEMENT TYPE=$$$$$$$$
inline constexpr int kReadAborted = -147;                   // ABORTED READING OF SUPER ELEMENT
inline constexpr int kReadErrors = -148;                    // ERRORS DURING READ OF SUPER ELEMENT
inline constexpr int kRememberToOptimize = -149;            // HAVE YOU REMEMBERED TO OPTIMIZE
inline constexpr int kBePatient = -154;                     // PLEASE BE PATIENT -
inline constexpr int kDisjointConnectivity = -155;          // WARNING: IF THE CONNECTIVITY MATRIX IS DISJOINT
inline constexpr int kMustBeFromOne = -201;                 // MUST BE BETWEEN 1 AND $$$$$$$$$
inline constexpr int kTypeAlreadyExists = -203;             // SUPER ELEMENT TYPE $$$$$$ ALREADY EXISTS
inline constexpr int kTypeDoesNotExist = -204;              // SUPER ELEMENT TYPE $$$$$$ DONOT EXIST
inline constexpr int kNoCurrentSuperelement = -205;         // NO CURRENT SUPER ELEMENT
inline constexpr int kIncludedAboveCannotBeDeleted = -206;  // SUPER ELEMENT IS INCLUDED IN HIGHER LEVEL (DELETE)
inline constexpr int kIncludedAboveCannotBeChanged = -207;  // SUPER ELEMENT IS INCLUDED IN HIGHER LEVEL (CHANGE)
inline constexpr int kFirstLevelCannotBeChanged = -208;     // SUPER ELEMENT IS FIRST LEVEL SUPER ELEMENT
inline constexpr int kNodeDoesNotExist = -209;              // NODE  $$$$$$,$$$$$$,$$$$$$ DOES NOT EXIST
inline constexpr int kMustBeNonZeroWithin = -211;           // MUST BE BETWEEN -$$$$$$$$$ AND $$$$$$$$$ BUT NOT 0
inline constexpr int kNodesSelected = -212;                 // NUMBER OF NODES SELECTED: $$$$$$$$
inline constexpr int kNoNodesInGroup = -213;                // NO NODES IN THIS GROUP
inline constexpr int kNoSuchType = -214;                    // SUPER ELEMENT TYPE:$$$$$$$$ DOES NOT EXIST
inline constexpr int kTypeNotLevelOne = -215;               // SUPER ELEMENT TYPE:$$$$$$$$ IS NOT LEVEL 1
inline constexpr int kNoSuchOccurrence = -216;              // SUPER ELEMENT TYPE:$$$$$$$$$ INDEX:$$$$$$$$ ...
inline constexpr int kVolumeDegenerates = -217;             // THE VOLUME DEGENERATES TO A $$$$$
inline constexpr int kPointsDefineNoLine = -218;            // THE POINTS DONOT DEFINE A LINE
inline constexpr int kSelectedPointsSpanNoPlane = -219;     // THE POINTS DONOT SPAN A PLANE
inline constexpr int kTransformationNotDecoded = -301;      // ERROR WHEN DECODING TRANSFORMATION MATRIX
inline constexpr int kPointsSpanNoPlane = -302;             // $$$$$$$$ POINTS DONOT SPAN A PLANE
inline constexpr int kPlanePointsDoNotMatch = -303;         // POINTS IN THE TWO PLANES DONOT MATCH
inline constexpr int kPositionAfterMoving = -304;           // "POSITION" CANNOT BE PERFORMED AFTER
inline constexpr int kPerformBeforeCheck = -305;            // "PERFORM-INCLUDE" CANNOT BE DONE BEFORE
inline constexpr int kNoSuperNodesToInclude = -307;         // NO SUPER NODES IN SUPER ELEMENT BEING INCLUDED
inline constexpr int kInvalidInput = -308;                  // INVALID INPUT TO ROUTINE $$$$$$
inline constexpr int kPointsTooClose = -309;                // POINTS TOO CLOSE, DISTANCE: $$$$$$$$$F$$$$$$
inline constexpr int kMirrorReport = -310;                  // MIRROR ABOUT XY-PLANE: $$$
inline constexpr int kTranslationReport = -311;             // TRANSLATION IN X-DIRECTION: $$$$$$.$$$$
inline constexpr int kRotationReport = -312;                // ROTATION ABOUT GLOBAL X-AXIS: $$$$$$.$$$$
inline constexpr int kMatrixReport = -313;                  // $$$$$$ $$.$$$$ $$.$$$$ $$.$$$$ $$$$$$.$$$$
inline constexpr int kDistanceReport = -314;                // DISTANCE: $$$$$$$$F$$$$$$
inline constexpr int kAxisReport = -315;                    // AXIS POSITION: $$$$$$.$$$$ $$$$$$.$$$$ $$$$$$.$$$$
inline constexpr int kOccurrenceNotInAssembly = -317;       // SUPER ELEMENT TYPE:     $$$$$$$$ ... DONOT EXIST
inline constexpr int kIncludedCannotBeDeleted = -318;       // SUPER ELEMENT TYPE: $$$$$$$$
inline constexpr int kAngleOutOfRange = -319;               // ANGLE OUT OF RANGE
inline constexpr int kSeparateParts = -320;                 // ASSEMBLY WILL CONTAIN SEPARATE PARTS.
inline constexpr int kIncludedReport = -321;                // SUPER ELEMENT INCLUDED
inline constexpr int kIncludedNodeCounts = -322;            //     NO. OF INTERNAL NODES:           $$$$$$$$
inline constexpr int kAssemblyReport = -323;                // INTO SUPER ELEMENT ASSEMBLY
inline constexpr int kAssemblyNodeCounts = -324;            //     NO. OF OLD NODES:                $$$$$$$$
inline constexpr int kCannotIncludeItself = -325;           // CANNOT INCLUDE CURRENT SUPER ELEMENT
inline constexpr int kDofsIllegalAfterRotation = -326;      // ASSEMBLY DOF: $$ $$ $$ $$ $$ $$ ILLEGAL DUE TO
inline constexpr int kDofsNotMatching = -327;               // ASSEMBLY DOF: $$ $$ $$ $$ $$ $$ NOT MATCHING
inline constexpr int kTransformedSuperNodes = -328;         // NO. OF SUPER NODES WITH TRANSF. IS $$$$$$
inline constexpr int kCheckIncludeAborted = -330;           // CHECK-INCLUD/NOPRINT-CHECK-INCLUDE ABORTED
inline constexpr int kMultipleMatches = -331;               // WARNING: CHECK COORDINATE TOLERANCE
inline constexpr int kSuperNodeNotCoupled = -332;           // DANGER:     SUPER NODE $$$$$$ $$$$$$ $$$$$$
inline constexpr int kCheckIncludeSummary = -333;           // CHECK INCLUDE SUMMARY
inline constexpr int kNodeListFirst = -401;                 // NODE  $$$$$$$$,$$$$$$$$,$$$$$$$$
inline constexpr int kNodeListNext = -402;                  //       $$$$$$$$,$$$$$$$$,$$$$$$$$
inline constexpr int kConditionsOnMissingDofs = -405;       // $$$$ NODES WITH LESS THAN 6 D.O.F.S WHERE
inline constexpr int kNodesWithoutCondition = -406;         // $$$$ NODES HAVE NO BOUNDRY CONDITION WHICH MAY BE DELETED
inline constexpr int kTransformationInUse = -407;           // TRANSFORMATION $$$$$$ USED BY
inline constexpr int kNodesWithCondition = -408;            // $$$$ NODES HAVE BOUNDRY CONDITION
inline constexpr int kIllegalFixation = -409;               // ILLEGAL FIXATION CODE
inline constexpr int kAllDofsFree = -412;                   // ALL DOF'S SPECIFIED AS FREE
inline constexpr int kFixedToDependent = -421;              // D.O.F. WILL BE CHANGED FROM FIXED TO LIN.DEP.
inline constexpr int kSuperToDependent = -422;              // D.O.F. WILL BE CHANGED FROM SUPER TO LIN.DEP.
inline constexpr int kPrescribedCannotBeDependent = -423;   // D.O.F. CANNOT BE CHANGED FROM PRESCR. TO LIN.DEP
inline constexpr int kNoDependencyOfDof = -424;             // NO LINEAR DEPENDENCY DEFINED FOR THIS D.O.F.
inline constexpr int kDofInfluencesDependency = -425;       // D.O.F. CANNOT BE MADE LINEARLY DEPENDENT SINCE IT
inline constexpr int kDependentOnItself = -426;             // A NODE CANNOT BE MADE LINEARLY DEPENDENT ON ITSELF
inline constexpr int kAlreadyDependentOnDof = -427;         // DEPENDENT D.O.F. IS ALREADY LINEARLY DEPENDENT
inline constexpr int kNotDependentOnDof = -428;             // DEPENDENT NODE IS NOT LINEARLY DEPENDENT ON / THIS D.O.F.
inline constexpr int kNotDependentOnNode = -429;            // DEPENDENT NODE IS NOT LINEARLY DEPENDENT ON / THIS NODE
inline constexpr int kDofNotSuper = -430;                   // D.O.F. IS NOT SUPER - FORCE IT TO BE SUPER
inline constexpr int kPrescribedCannotBeSuper = -431;       // D.O.F. IS PRESCRIBED - CANNOT BE FORCED TO SUPER
inline constexpr int kTwoDifferentNodes = -432;             // SPECIFY TWO DIFFERENT INDEPENDENT NODES
inline constexpr int kDependentCannotInfluence = -433;      // D.O.F. IS LIN.DEP. - CANNOT INFLUENCE OTHER NODES
inline constexpr int kFactorIsZero = -434;                  // LIN.DEP. FACTOR CANNOT BE 0.0
inline constexpr int kDofDoesNotExist = -435;               // D.O.F. DOES NOT EXIST
inline constexpr int kDofMissingOnIndependent = -436;       // D.O.F. DOES NOT EXIST FOR INDEPENDENT NODE
inline constexpr int kNodeAlreadyDependent = -437;          // NODE IS ALREADY LINEARLY DEPENDENT
inline constexpr int kDependencyDataInconsistent = -439;    // INCONSISTENCY IN LINEAR DEPENDENCY DATA
inline constexpr int kFactorOutsideZeroToOne = -440;        // LIN.DEP. FACTOR IS >1.0 OR <0.0
inline constexpr int kNodesWithoutDependencies = -441;      // $$$$ NODES HAVE NO LINEAR DEPENDENCIES
inline constexpr int kLoadcaseAlreadyDefined = -601;        // LOADCASE $$$$$$$$ ALREADY DEFINED
inline constexpr int kLowerOccurrenceMissing = -602;        // SUPERELEMENT TYPE=$$$$$$$$ INDEX= $$$$$$$$
inline constexpr int kLoadcaseNotInType = -603;             // LOAD CASE $$$$$$$$ DOES NOT EXIST IN
inline constexpr int kLoadcaseDoesNotExist = -604;          // LOAD CASE $$$$$$$$ DOES NOT EXIST
inline constexpr int kLoadcaseWithoutCombination = -605;    // LOAD CASE $$$$$$$$ HAVE NO COMBINATION
inline constexpr int kLoadcaseNotYetDefined = -606;         // WARNING: LOAD CASE $$$$$$$$ ACCEPTED
inline constexpr int kLoadcaseNumberingInconsistent = -609;     // INCONSISTENCY IN LOADCASE NUMBERING
inline constexpr int kHighNotAboveLow = -610;                   // HIGH NUMBER MUST BE BIGGER THAT LOW NUMBER
inline constexpr int kLoadcasesNotYetDefined = -611;            // WARNING: $$$$$$$$ LOAD CASES ACCEPTED
inline constexpr int kDisplayFirst = -707;                      // USE "DISPLAY" COMMAND FIRST
inline constexpr int kTypeCannotBeReused = -999;                // DUE TO ERROR IN PROGRAM
inline constexpr int kNoSuchLoadcase = -7001;                   // LOADCASE $$$$$$ DOES NOT EXIST
inline constexpr int kNoLoadsOnSelectedNodes = -7002;           // NO LOADS OF THIS INDEX AND TYPE ON SELECTED NODES
inline constexpr int kNoLoadsOfIndexAndType = -7003;            // NO LOADS OF THIS INDEX AND TYPE
inline constexpr int kLoadsCreated = -7004;                     // $$$$ LOADS CREATED
inline constexpr int kLoadsChanged = -7005;                     // $$$$ LOADS CHANGED
inline constexpr int kInsufficientBoundary = -7011;             // INSUFFICIENT BOUNDRY COND. PRESCR. DISPL./ACC.
inline constexpr int kNoLoadSpecified = -7012;                  // NO LOAD SPECIFIED
inline constexpr int kLoadsDeleted = -7014;                     // $$$$ LOADS DELETED
inline constexpr int kNoLoadsDeleted = -7015;                   // NO LOADS DELETED
inline constexpr int kTransformationUndefined = -7018;          // TRANSFORMATION $$$$$$ UNDEFINED
inline constexpr int kTransformationOutOfRange = -7019;         // TRANSFORMATION $$$$$$ OUTSIDE LEGAL RANGE
inline constexpr int kTransformationAlreadyDefined = -7020;     // TRANSFORMATION $$$$$$ ALREADY DEFINED
inline constexpr int kNoPlaneDefined = -7021;                   // NO PLANE DEFINED
inline constexpr int kTransformationToChangeUndefined = -7024;  // TRANSFORMATION $$$$$$ UNDEFINED
inline constexpr int kLoadcaseOutOfRange = -7026;               // LOADCASE $$$$$$ OUTSIDE LEGAL RANGE
inline constexpr int kHighLoadcaseWarning = -7027;              // WARNING:
inline constexpr int kStepMustBePositive = -7028;               // ILLEGAL VALUE - STEP MUST BE POSITIVE
}  // namespace msg

// Prompt with alternatives: the default index (0 none), the prompt text, the
// alternatives in order into alternatives[0..count) and their count. More
// alternatives than maximum stop the program; alternatives must have room
// for maximum texts. Prompt 605 has no alternatives: the caller supplies them.
void QBXNXA(int number, int maximum, int& default_index, std::string& prompt, std::span<std::string> alternatives,
            int& count);
void QBXNXT(int number, std::string& prompt);  // value prompt
// An alternative prompt of the table read through NXTALT: the index of the
// choice, 0 when a value was given instead. A prompt_text replaces the
// table's prompt; a default_index of 0 or more replaces its default.
int ask_alternative(int prompt_number, std::string_view prompt_text = {}, int default_index = -1);
// The alternative prompts the code asks, as ask_alternative and QBXNXA take
// them; each has an entry in the table of prompts.cpp (checked there).
namespace prompt {
inline constexpr int kAssembly = -101;                     // ASSEMBLY
inline constexpr int kDelete = -102;                       // DELETE
inline constexpr int kIncludeOption = -104;                // INCLUDE
inline constexpr int kPointIn = -105;                      // POINT IN $$$$$$$$ SUPER ELEMENT
inline constexpr int kPlaneOfReflection = -106;            // PLANE OF REFLECTION
inline constexpr int kLocationOption = -107;               // Location
inline constexpr int kSelectNodes = -108;                  // SELECT NODES
inline constexpr int kRotationType = -109;                 // ROTATION TYPE
inline constexpr int kRotationAxis = -110;                 // INCLUDE: ROTATION AXIS
inline constexpr int kWhichNodes = -111;                   // WHICH NODES
inline constexpr int kBoundaryCondition = -112;            // BOUNDARY CONDITION IN DEGREE OF FREEDOM $$
inline constexpr int kPrint = -113;                        // PRINT
inline constexpr int kPrintNode = -114;                    // PRINT NODE
inline constexpr int kIncludeType = -115;                  // INCLUDE: SUPER ELEMENT TYPE
inline constexpr int kDeleteIncludedType = -116;           // DELETE INCLUDED: SUPER ELEMENT TYPE
inline constexpr int kDeleteAssemblyType = -117;           // DELETE ASSEMBLY: SUPER ELEMENT TYPE
inline constexpr int kPrintCpuEstimateType = -118;         // PRINT CPU-ESTIMATE: SUPER ELEMENT TYPE  OR  ALL
inline constexpr int kPointRepresentation = -120;          // SELECT POINT REPRESENTATION (NODE, COORDINATE)
inline constexpr int kNodeLineBehaviour = -121;            // SELECT NODE LINE BEHAVIOUR
inline constexpr int kNodePlaneDefinition = -122;          // SELECT NODE PLANE DEFINITION
inline constexpr int kChange = -123;                       // CHANGE
inline constexpr int kOptimizeOptionWithOptions = -124;    // OPTIMIZE OPTION: BANDWIDTH, PROFILE OR OPTIONS
inline constexpr int kOptimizeOption = -125;               // OPTIMIZE OPTION: BANDWIDTH OR PROFILE
inline constexpr int kConnectivityOption = -126;           // CONNECTIVITY OPTION
inline constexpr int kCoordinateSystemType = -127;         // COORDINATE SYSTEM TYPE
inline constexpr int kNameOption = -129;                   // Name
inline constexpr int kLocalPointRepresentation = -128;     // SELECT POINT REPRESENTATION (.., LOCAL-COORDINATE)
inline constexpr int kCoordinateSystem = -131;             // COORDINATE SYSTEM
inline constexpr int kLinearDependencyType = -134;         // LINEAR DEPENDECY TYPE
inline constexpr int kDependentDof = -138;                 // DEPENDENT NODE'S DEGREE OF FREEDOM
inline constexpr int kIndependentDofForced = -139;         // INDEPENDENT NODE'S DEGREE OF FREEDOM (FORCE-)
inline constexpr int kIndependentDof = -140;               // INDEPENDENT NODE'S DEGREE OF FREEDOM
inline constexpr int kNodeOption = -144;                   // Node option
inline constexpr int kInequalityType = -145;               // Inequality type
inline constexpr int kInequalityTermType = -146;           // Inequality term type
inline constexpr int kPrintLoad = -151;                    // PRINT LOAD
inline constexpr int kLoadType = -152;                     // LOAD TYPE
inline constexpr int kLoadcase = -154;                     // LOADCASE
inline constexpr int kPrintTransformation = -155;          // PRINT TRANSFORMATION
inline constexpr int kLoad = -301;                         // LOAD
inline constexpr int kAssemblyLoadcase = -302;             // ASSEMBLY LEVEL LOADCASE NUMBER
inline constexpr int kLowerLevelType = -303;               // LOWER LEVEL SUPER ELEMENT TYPE
inline constexpr int kLowerLevelIndex = -304;              // LOWER LEVEL SUPER ELEMENT INDEX
inline constexpr int kLowerLevelLoadcase = -305;           // LOWER LEVEL LOAD CASE
inline constexpr int kLoadFactor = -306;                   // LOAD FACTOR
inline constexpr int kDeleteLoadcase = -307;               // DELETE LOAD CASE
inline constexpr int kDeleteLoad = -315;                   // DELETE LOAD
inline constexpr int kChangeLoad = -316;                   // CHANGE LOAD
inline constexpr int kLowLoadcase = -317;                  // LOW LOADCASE NUMBER
inline constexpr int kHighLoadcase = -318;                 // HIGH LOADCASE NUMBER
inline constexpr int kLoadcaseStep = -319;                 // STEP IN LOADCASE NUMBERS
inline constexpr int kLowestLowerLoadcase = -320;          // LOWEST LOWER LEVEL LOAD CASE
inline constexpr int kLowestLowerLoadcaseOrStep = -321;    // LOWEST LOWER LEVEL LOAD CASE
inline constexpr int kLocalLoadcaseStep = -322;            // STEP IN LOCAL LOADCASE NUMBERS
inline constexpr int kAssemblyLoadcaseToInclude = -323;    // ASSEMBLY LEVEL LOADCASE NUMBER
inline constexpr int kLoadAssembly = -324;                 // LOAD ASSEMBLY
inline constexpr int kLowerLoadcaseToInclude = -325;       // LOWER LEVEL LOAD CASE
inline constexpr int kSet = -401;                          // SET
inline constexpr int kSetPrint = -402;                     // SET PRINT
inline constexpr int kSetPrintDestination = -403;          // SET PRINT DESTINATION
inline constexpr int kSetPrintFile = -404;                 // SET PRINT FILE
inline constexpr int kSetPrintFormat = -405;               // SET PRINT FORMAT
inline constexpr int kSetPrintTable = -406;                // SET PRINT TABLE
inline constexpr int kSetPrintPagesize = -407;             // SET PRINT PAGESIZE
inline constexpr int kBoundaryConditionsGivenWith = -408;  // BOUNDARY CONDITIONS GIVEN WITH
inline constexpr int kSetJournalling = -411;               // SET JOURNALLING
inline constexpr int kSetJournallingOf = -412;             // SET JOURNALLING OF
inline constexpr int kSetOperation = -705;                 // Set operation
inline constexpr int kSetSelection = -706;                 // Selection for SET
inline constexpr int kDefine = -707;                       // Define
inline constexpr int kLoadcaseNumber = -2001;              // LOAD CASE
inline constexpr int kLoadSubtype = -2003;                 // LOAD SUBTYPE
inline constexpr int kLoadCoordinateSystem = -2005;        // COORDINATE SYSTEM
inline constexpr int kComplexLoad = -2006;                 // COMPLEX LOAD
inline constexpr int kLoadSubtypeOrAll = -2008;            // LOAD SUBTYPE
inline constexpr int kConfirmDeletion = -2010;             // CONFIRM DELETION
inline constexpr int kLoadIndex = -2011;                   // LOAD INDEX
}  // namespace prompt
// The value prompts the code asks, as QBXNXT takes them; each has an entry
// in the table of prompts.cpp (checked there). A node triplet is asked with
// three prompts in a row, from the type's (NODINP).
namespace value_prompt {
inline constexpr int kSuperelementType = -5101;       // SUPER ELEMENT TYPE
inline constexpr int kNode = -5102;                   // NODE: SUPER ELEMENT TYPE
inline constexpr int kNodeNumber = -5104;             // NODE: EXTERNAL NODE NUMBER
inline constexpr int kLastNodeNumber = -5105;         // LAST NODE: EXTERNAL NODE NUMBER
inline constexpr int kNodeStep = -5106;               // NODE STEP: EXTERNAL NODE NUMBER STEP
inline constexpr int kDependentNode = -5107;          // DEPENDENT NODE: SUPER ELEMENT TYPE
inline constexpr int kIndependentNode = -5110;        // INDEPENDENT NODE: SUPER ELEMENT TYPE
inline constexpr int kFirstIndependentNode = -5113;   // INDEPENDENT NODE 1: SUPER ELEMENT TYPE
inline constexpr int kSecondIndependentNode = -5116;  // INDEPENDENT NODE 2: SUPER ELEMENT TYPE
inline constexpr int kSetToInclude = -5125;           // NAME OF SET TO INCLUDE
inline constexpr int kSetToDefine = -5126;            // NAME OF SET TO DEFINE
inline constexpr int kSetToChange = -5127;            // NAME OF SET TO CHANGE
inline constexpr int kDelta = -5201;                  // DELTA $
inline constexpr int kCoordinate = -5202;             // $-COORDINATE
inline constexpr int kAngle = -5203;                  // ANGLE  -360 .. 360
inline constexpr int kDeleteIncludedIndex = -5204;    // DELETE INCLUDED: SUPER ELEMENT INDEX
inline constexpr int kNewLocationName = -5205;        // New location name
inline constexpr int kIncludedLocationName = -5206;   // Location name in included superelement
inline constexpr int kOwnLocationName = -5207;        // Location name in this superelement
inline constexpr int kOldLocationName = -5208;        // Old location name
inline constexpr int kLocationToRemove = -5209;       // Location to remove
inline constexpr int kLocationName = -5210;           // Location name
inline constexpr int kInequalityScale = -5211;        // Scale
inline constexpr int kInequalityConstant = -5212;     // Constant
inline constexpr int kTolerance = -5301;              // TOLERANCE
inline constexpr int kNumberOfLines = -5302;          // NUMBER OF LINES
inline constexpr int kFileName = -5303;               // FILE NAME
inline constexpr int kColumnWidth = -5304;            // COLUMN WIDTH
inline constexpr int kDependencyFactor = -6814;       // LINEAR DEPENDECY FACTOR - BETA
inline constexpr int kForceValues = -7001;            // FORCE $ DIRECTION (1 of 6x6)
inline constexpr int kDisplacementValues = -7007;     // TRANSLATION $ DIRECTION (1 of 6x6)
inline constexpr int kAccelerationValues = -7013;     // TRANSLATIONAL ACCELERATION $ DIRECTION (1 of 6x6)
inline constexpr int kLoadIndex = -7022;              // LOAD INDEX
inline constexpr int kTransformationNumber = -7023;   // TRANSFORMATION NUMBER
inline constexpr int kSecondPoint = -7024;            // SECOND POINT DELTA $
inline constexpr int kGuidingPoint = -7025;           // GUIDING POINT DELTA $
}  // namespace value_prompt
// The alternatives of the menus, by their index in the prompt's list
// (checked against the table in prompts.cpp).
namespace choice {
enum Assembly { kAssemblyNew = 1, kAssemblyOld };
enum Change { kChangeLoad = 1, kChangeTransformation, kChangeLinearDependency, kChangeSet, kChangeEnd };
enum Define { kDefineSet = 1 };
enum Delete {
    kDeleteAssembly = 1,
    kDeleteIncluded,
    kDeleteTransformation,
    kDeleteBoundary,
    kDeleteLinearDependent,
    kDeleteLoad,
    kDeleteSet,
    kDeleteEnd,
};
enum Set {
    kSetPrint = 1,
    kSetGraphics,
    kSetCoordinateTolerance,
    kSetAngleTolerance,
    kSetUnitVectorTolerance,
    kSetCommandInputFile,
    kSetModelFile,
    kSetPlot,
    kSetJournalling,
    kSetEnd,
};
enum SetPrint { kPrintDestination = 1, kPrintFile, kPrintFormat, kPrintTable, kPrintPagesize, kPrintEnd };
enum SetPrintDestination { kDestinationScreen = 1, kDestinationFile };
enum SetPrintFile { kFileName = 1, kFileLineprinter };
enum SetPrintFormat { kFormatE = 1, kFormatF, kFormatG };
enum SetPrintTable { kTableNodeBoundary = 1, kTableHierarchy };
enum BoundaryConditionsGivenWith { kGivenWithText = 1, kGivenWithDigits };
enum SetPrintPagesize { kPagesizeScreen = 1, kPagesizeFile, kPagesizeEnd };
enum SetJournalling { kJournallingGraphics = 1, kJournallingPrint, kJournallingEnd };
enum SetJournallingOf { kJournallingOn = 1, kJournallingOff };
enum Location { kLocationCreate = 1, kLocationUse, kLocationChange, kLocationDelete };
enum Load { kLoadCombination = 1, kLoadAssemblyLevel, kLoadNode, kLoadEnd };
enum ChangeLoad { kChangeLoadNode = 1, kChangeLoadEnd };
enum AssemblyLoadcase { kLoadcaseGroup = 1, kLoadcaseEnd };
enum DeleteLoad { kDeleteLoadCombination = 1, kDeleteLoadNode, kDeleteLoadEnd };
enum LoadAssembly { kIncludeLoad = 1, kLoadAssemblyEnd };
enum LoadSubtypeOrAll { kSubtypeAll = 1, kSubtypeForce, kSubtypeDisplacement, kSubtypeAcceleration, kSubtypeEnd };
enum LoadIndex { kLoadIndexAll = 1 };
enum ConfirmDeletion { kConfirmYes = 1, kConfirmNo };
enum WhichNodes { kNodesTagged = 1, kNodesUntagged, kNodesSelect, kNodesEnd };
enum NodeLineBehaviour { kLineSegment = 1, kLineInfinite };
enum NodePlaneDefinition { kPlaneByThreePoints = 1, kPlaneByTwoPoints };
enum PointIn { kPointNode = 1, kPointCoordinates, kPointEnd };
enum PlaneOfReflection { kPlaneYz = 1, kPlaneZx, kPlaneXy, kPlaneEnd };
enum RotationType { kRotationGlobalAxis = 1, kRotationObjectAxis, kRotationArbitraryAxis, kRotationEnd };
enum RotationAxis { kAxisX = 1, kAxisY, kAxisZ, kAxisEnd };
enum LinearDependencyType { kGeneralDependency = 1, kTwoNodeDependency, kDependencyTypeEnd };
// The degrees of freedom of prompts 138 and 140, and the first six of 139.
enum Dof { kDofX = 1, kDofY, kDofZ, kDofRx, kDofRy, kDofRz, kDofEnd };
// Prompt 139: after the six of Dof, the same six forced into super.
enum ForcedDof { kForceX = kDofRz + 1, kForceY, kForceZ, kForceRx, kForceRy, kForceRz, kForcedDofEnd };
enum NodeOption { kNodeCouple = 1, kNodeNotCouple, kNodeInequality, kNodeOptionEnd };
enum InequalityType { kGreaterOrEqual = 1, kLessOrEqual };
enum InequalityTermType { kTermNodeDof = 1, kTermConstant, kTermEnd };
// Prompts 120 (global frame) and 128 (a named system's frame).
enum LoadCoordinateSystem { kLoadGlobal = 1, kLoadTransformation };
enum PointRepresentation { kRepresentNode = 1, kRepresentCoordinates, kRepresentLocalCoordinates };
enum BoundaryCondition { kConditionFree = 1, kConditionFixed, kConditionPrescribed, kConditionSuper, kConditionEnd };
}  // namespace choice
// "<words> IS NOT AVAILABLE YET": a command whose handler is not built yet.
void say_not_available(std::string_view words);

// --- Work-space budget ---------------------------------------------------------
// How many items of the given make-up may be allocated: at most n, within
// the bytes left in the run's pool. n of 0 or less gives -n items back and
// grants 0. An item takes 8 bytes per double-precision word, 4 per real,
// integer or logical word and 1 per character.
int RESWRK(int n, int double_words, int real_words, int integer_words, int logical_words, int characters);

// --- Program frame -------------------------------------------------------------
// The program's run: main() builds the command line, then REGMOD, the shell,
// INIAPP and MAINPR. Exit codes: 0 after EXIT or the end of command input;
// 1 when the shell cannot start, when no model file could be opened, when the
// model file could not be saved and closed at the end, after a system error
// and after a failure inside the windup; 2 when EXIT could not write the
// superelement the WRITE-SUPERELEMENT qualifier names; 3 when a batch run's
// command input was given up; 4 when a plot file could not be written whole;
// 5 when a READ gave up a superelement. The lower number wins: 1 over 2
// over 3 over 4 over 5.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
// EXIT could not write the superelement the WRITE-SUPERELEMENT qualifier
// names; the model itself was saved and closed.
inline constexpr int kExitWriteFailed = 2;
// A batch run (the forced exit or an input file) whose command input was
// given up before its end: a refused answer or a read error in a command
// file, a command file that could not be opened, or one that is the run's
// own command log. The model was saved; no superelement was written at exit.
inline constexpr int kExitInputAbandoned = 3;
// A file the run was asked to write was not written whole: a plot file (a
// write, its sync or its close failed, or it was refused at its open), a
// print file, or the interface file of a WRITE command. What it was to hold
// is lost; its name kept the older file.
inline constexpr int kExitOutputLost = 4;
enum class LostOutput { Plot, Print, Interface };
void note_lost_output(LostOutput kind);  // the run's exit code says so
// A READ opened its interface file but gave up the superelement (the read
// was aborted or had errors, and the superelement was deleted); the run
// went on.
inline constexpr int kExitReadGivenUp = 5;
void note_read_given_up();  // the run's exit code says so
// A word of the command line refused before anything was opened: a "--"
// word other than --help and --version, or a qualifier none of the
// program's names matches.
inline constexpr int kExitRefusedWord = 6;
// The value the WRITE-SUPERELEMENT qualifier gives, whatever it is (0 and
// negative values included: WRITE refuses them); false when the qualifier
// is not given or negated (/NOWRITE-SUPERELEMENT: nothing is written).
bool write_superelement_qualifier(std::int32_t& type);

// The program's version texts: "QUBRIX", its description, "7.4-03", blank,
// blank, "18-JAN-2011".
void APPVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);
// Clears the windup flag and registers the 14 version routines as VERSION_0
// (the program) to VERSION_13.
void REGMOD();
// "/INTERFACE=PICK /STATUS=OLD /NAME=QUBRIX" and then, without a separator,
// the user's own qualifier text; later qualifiers replace earlier ones.
std::string program_command_line(std::string_view program, std::string_view user_text);
// What the command line's words ask before anything is opened: --help (or
// -h) and --version print their text and end the run with exit code 0; a
// "--" word that is neither, a word that is no qualifier (no "/" before
// it, other than -L and -LINE), a qualifier that none of the program's
// names matches or that abbreviates more than one, or a value its
// qualifier does not take (plot choices as `plots` has them) is refused
// with a message naming it, and exit code 6. A word that follows a word
// ending in "=" is that qualifier's value. `exit_code` -1: the run goes
// on with the words as one text of qualifiers.
struct CommandLineAnswer {
    int exit_code = -1;
    std::string output;          // for standard output
    std::string error;           // for standard error
    std::string qualifier_text;  // jurvak::ArgWordsToCmdLine of the words, when not answered by --help or --version
};
// The plot qualifiers' choices in this program: its plot formats (the
// default first), and a format's page sizes and orientations.
struct PlotChoices {
    std::vector<std::string> formats;
    std::function<std::vector<std::string>(std::string_view format)> sizes;
    std::function<std::vector<std::string>(std::string_view format)> orientations;
};
CommandLineAnswer answer_command_line(std::string_view program, std::span<const std::string> words,
                                      const PlotChoices& plots);
std::string usage_text(std::string_view program);  // what --help prints
void INIAPP();  // every module set up in order; the display and plot qualifiers applied
int MAINPR();   // the run: start-up dialogue, command loop, close; the exit code
// Start-up dialogue: opens the model file and its command log. status 0 when
// a model is open (or the user aborted); else the failure's status.
void OPNMOD(int& status);
// Keeps the settings in the model file header, saves and closes the model
// file, the command log and an open command input file. A failing step is
// reported and the later steps are still tried; status is the first failure.
void CLSMOD(int& status);
// The emergency save the system-error stop and the illegal-use reports run
// (registered with the message module by INIAPP): raises the windup counter,
// saves and closes through CLSMOD and says so in the run log. Nothing when no
// model file is open. A second windup in one run ends it (exit code 1).
void WINDUP();
void SMDEFS();  // the sub-modelling task's settings to their defaults

// --- The sub-modelling task ------------------------------------------------------
// TASK: asks for the task, 1 ASSEMBLY or 2 SUB-MODELLING (in and out), and
// says whether it changed. task is left alone after an abort.
void TSKCMD(int& task);
// The task's command loop over DEFINE, RUN, SET, TASK, # and EXIT. task is 2
// on entry; exit_flag 1 when the program is to end (EXIT, the end of command
// input), 0 when TASK switched back to ASSEMBLY.
void SMCMDS(int& task, int& exit_flag);
// RUN: writes the data input file PELKAN.INP in the working directory, runs
// PELKAN (found as FNDEXE finds it) without arguments and waits, then
// removes PELKANEL.MOD. status: 0; -1 when the scope is empty (nothing is
// written); else the I/O status of a failing open, write or close of the
// file (nothing is run). A PELKAN that is not found, cannot start or ends
// with an exit code other than 0 is reported, and status stays 0.
void SMEXEC(int& status);

// The main command loop: until EXIT, the end of command input, or the end of
// the sub-modelling task.
void MS5821();
// The command pre-check: result 1 when a superelement is current, and when
// asked for, it is an assembly made by ASSEMBLY (needs_assembly 1) that is
// not included in a higher assembly (not_included 1); else the message (205,
// 208 or 207) and result 0.
void CHKASU(int needs_assembly, int not_included, int& result);
// The SET command, a menu until END. mode is 2 from the command loop. The
// flags say that another model was opened and that the graphics set-up
// changed; the two switches are those of journal classes 3 (display
// commands) and 4 (PRINT), 1 on.
void SETCOM(int mode, int& another_model, int& graphics_changed, int& graphics_journal, int& print_journal);

// --- Node selection and named node sets ---------------------------------------
// Node tag digits of the selection: 1 the user's tag (TAG, UNTAG), 2 the
// working selection of one editing command, 3 the nodes collected for a set.
inline constexpr int kUserTagDigit = 1;
inline constexpr int kWorkingDigit = 2;
inline constexpr int kSetDigit = 3;

// The node selection dialogue of the current superelement: puts value into
// the digit of every node chosen (after putting 0 into it in every node
// when clear is not 0). changed: the nodes whose digit changed to the
// value, and the members visited for the SET answer. count is handed on to
// the node and location input.
void SELNOD(int count, int digit, int value, int clear, int& changed);
// One node by its triplet: type with the prompt (a value prompt number,
// negative), index and external number with the two prompts after it.
// mode: what may come instead of the type: 0 and 4 nothing, 1 END,
// 2 FORCE-INTO-SUPER and END, 3 ")". report not 0: a triplet without a node
// is reported. type0: the superelement whose first-level descendants give
// the default type and index (0: the root). Out: the node and its
// permutation-tree entry (none when there is none), the triplet (0 0 0 until
// read), the alternative chosen (0 for integers) and the data model's
// status.
void NODINP(int count, int prompt, int mode, int report, std::int32_t type0, pg::Ptr& node, pg::Ptr& entry,
            pg::Nodext& triplet, int& alternative, int& status);
// NODINP's modes that the code uses, and the alternatives they report.
namespace node_input {
enum Mode { kTypeOnly = 0, kOrEnd = 1, kOrForceOrEnd = 2, kOrClose = 3, kListFirst = 4 /* as kTypeOnly */ };
enum OrEnd { kEnd = 1 };
enum OrForceOrEnd { kForce = 1, kForceEnd };
enum OrClose { kClose = 1 };
}  // namespace node_input
// npoint locations of ndim coordinates into points, location by location, in
// the comparison space of the frame: kind 0 global, 1 Cartesian, 2
// cylindrical, 3 spherical, with matrix its global-to-local T-MATRIX. status:
// the data model's status of a node look-up, which ends the input.
void LOCINP(int count, int npoint, int ndim, float cotol, int kind, std::span<const float, 12> matrix,
            std::span<float> points, int& status);
// The kinds of comparison frame: global, or a named coordinate system's type.
enum FrameKind { kGlobalFrame = 0, kCartesianFrame = 1, kCylindricalFrame = 2, kSphericalFrame = 3 };
// A name read with the value prompt behind the prefix and its characters
// checked (mode 2 allows the wildcards "*" and "&"). name's size on entry is
// its room; out: blank-filled to it. length: without trailing blanks (0 for
// none); wildcard 1 when the name holds "*" or "&".
void NAMINP(int prompt, std::string_view prefix, int mode, std::string& name, int& length, int& wildcard);
// DEFINE SET (mode 1), CHANGE SET (2), DELETE SET (3).
void SETCMD(int mode);
// A new unnamed set holding the nodes that one node selection chooses.
void NODSET(pg::Ptr& set);

// --- Transformations, coordinate systems, boundary conditions, node options ---
// a / |a| x b / |b| into out, normalised, with flag 1 when its length (the
// sine of the angle between a and b) reaches tol; flag 0 and out unchanged
// otherwise, also when a or b is a zero vector.
void UNICRS(std::span<const float, 3> a, std::span<const float, 3> b, float tol, std::span<float, 3> out, int& flag);
// TRANSFORMATION (mode 0) and CHANGE TRANSFORMATION (mode 1) until END or
// an abort. next: the number offered first, raised past each number defined.
// status: -1 at END or an abort, else the data model's status of a failing
// creation.
void TRNCMD(int mode, std::int32_t& next, int& status);
void DTRCMD();  // DELETE TRANSFORMATION: one that no node uses and no name names
// COORDINATE-SYSTEM: one named cylindrical system from three locations.
// mode 0 (define); next as for TRNCMD; status: the data model's status.
void COOSYS(int mode, std::int32_t& next, int& status);
// BOUNDARY and DELETE BOUNDARY on tagged, untagged or selected nodes; count
// is handed on to the node selection.
void BOUND(int count);
void DBOUND(int count);
// LINEAR-DEPENDENCY (mode 1) and CHANGE LINEAR-DEPENDENCY (mode 0), and
// DELETE LINEAR-DEPENDENT. A super degree of freedom that coefficients rest
// on has the code 100 + the number of non-zero coefficients on it.
void LDEPCM(int count, int mode);
void DLDEP(int count);
void CMNODE();  // NODE: COUPLE, NOT-COUPLE and INEQUALITY

// --- DELETE INCLUDED and NAME ----------------------------------------------
// DELETE INCLUDED until END: type and index of an occurrence of the current
// assembly, deleted by DINCLD. ierr: a failing data-model status.
void DINCMD(int count, int& ierr);
// Deletes the occurrence (type, index) of the current assembly with its
// element, loads, identifications, the nodes left without one, the
// locations through it and its subtree. ierr kDeleteRefused (with its
// message, nothing changed) while a node to be deleted carries node loads,
// linear dependencies or inequalities; else the data model's status.
inline constexpr int kDeleteRefused = 1;
void DINCLD(std::int32_t type, std::int32_t index, int& ierr);
void NAMCMD();  // NAME: the current superelement's own location
// Removes a node from every set of the current superelement; the first set
// (in set order) left without node members is deleted.
void RMNSET(pg::Ptr node, int& ierr);

// --- Loads ----------------------------------------------------------------------
// LOAD (mode 0) and CHANGE LOAD (mode 1); lastcase: the load case used last,
// the default of the load-case prompt (0: none).
void LOADCM(int mode, std::int32_t& lastcase);
// The values of one node load: subtype 1 force, 2 prescribed displacement,
// 3 prescribed acceleration; mode 0 new (count values cleared first, zero
// defaults), else change (the values and representation given are the
// defaults). empty 1 when every value is 0.
void LODINP(int mode, int subtype, int& representation, int count, std::span<float, 12> values, int& empty);
void DLOADC(int count);  // DELETE LOAD: a combination, or node loads of chosen nodes
// LOAD ASSEMBLY: for every included location matching a name, a chain of
// combination terms from the innermost occurrence up to an assembly load
// case; a location whose path no longer exists is said and passed over.
// status: the data model's status of a failing call.
void LOADAS(int& status);

// --- INCLUDE and the report pages ------------------------------------------
// INCLUDE: the dialogue that places, checks and includes lower-level
// superelements into the current assembly; count is not used; ierr the data
// model's status of a failing call. The assembly is current on return.
void INCLUD(int count, int& ierr);
// The completed locations of the included superelement carried into the
// assembly as pending locations, their first triple (included, 0, 0).
void INCLOC(std::int32_t assembly, std::int32_t index, std::int32_t included);
// The pattern of a super node's degrees of freedom in the assembly's
// directions through the rotation of t (codes: 4 super, others not): 0 fed
// by super ones only, -1 by others only, 8 by both, 9 by none; status -1
// when any is 8 or 9. Couplings up to sin(angle_tolerance) do not count.
enum RotatedDof { kFedBySuper = 0, kFedByOthers = -1, kFedByBoth = 8, kFedByNone = 9 };
void ROTDOF(std::span<const std::int32_t, 6> codes, float angle_tolerance, std::span<const float, 12> t,
            std::span<int, 6> pattern, int& status);
// The print module set up for a report on the screen (1) or the print file
// (0); the page counter runs on.
void PAGSET(int screen);
// Room for the next n lines (0: a new page at once). On the screen the user
// is asked "CONTINUE or END" when they do not fit; stop -1 after END.
void PAGCHK(int screen, int n, int& stop);
// How a full screen page asks whether its report goes on: the question and
// its alternatives (CONTINUE first, END last), the default, and whether the
// rest of a typed line is dropped before it is asked.
struct PageQuestion {
    std::string_view prompt;
    std::span<const std::string> alternatives;
    int default_index = 1;
    bool drops_rest_of_line = false;
};
// The screen's page check, which every report on the screen makes before
// its lines: nothing while `lines` more lines fit on the page with two lines
// to spare for the question (0: while the lines used do), else (and at
// once when at_once is set) the question. A screen that is not paged (the
// print module's page size kNoPaging: 0 or less, or too small for its
// headings) never asks, nor does a page whose table heading leaves no room
// for the lines and the question. While commands come from a command file
// or the input file the question is asked only when its answer stands next
// (vestul::ask_page: the next word of the line, or CONTINUE first on the
// next line); otherwise it is withdrawn, that line is left to its reader
// and a new screen page starts. False after END or an abort; CONTINUE
// starts a new screen page.
bool screen_page_check(int lines, bool at_once, const PageQuestion& question);

void reset_for_tests();  // settings blank and 0, no work pool, the default graphics side and command defaults

}  // namespace application
