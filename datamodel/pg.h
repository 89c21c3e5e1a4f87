#pragma once
// Superelement data model (module PG): everything the program knows about a
// model, kept as data-types and data-instances of the model file store, with
// one routine per operation and data-type.
//
// Directories. Record 1 of the model file is the administration directory
// (directory identifier 1): the superelement prototypes (1000), the assembly
// tree (1010), the model-file header (1020) and the auxiliaries (1030). Each
// superelement has a directory of its own (identifier 2) with the data-types
// 10 .. 391 below. A routine that reads or writes the administration
// directory makes it current and, before it returns, makes the selected
// superelement's or auxiliary's directory current again.
//
// Catalogue (L length word, O own pointer, T two link words, A AVL type):
//
//   type  holds                          dir    attr   keys  when
//   1000  superelement prototype         admin  L O    1     new file
//   1010  actual superelement (ASU tree) admin  L O    1     new file
//   1020  model-file header              admin  L O    0     new file
//   1030  auxiliary                      admin  L O    1     new file
//   10    node                           SE     L O T  1     always
//   11    node permutation tree          SE     A      0     switch 6
//   12    node mass                      SE     L O    0     switch 2
//   13    node-element link              SE     L O    0     switch 3
//   14    node-coordinate B-tree nodes   SE     L O    0     switch 1
//   20    element                        SE     L O T  2     always
//   21    element node tree              SE     A      0     always
//   22    included location              SE     L O    0     always
//   30    section                        SE     L O T  1     always
//   40    material                       SE     L O T  1     always
//   50    boundary condition             SE     L O T  1     always
//   60    linear dependency              SE     L O    0     always
//   61    node inequality                SE     L O    0     always
//   70    transformation                 SE     L O T  1     always
//   80    eccentricity                   SE     L O T  1     always
//   90    hinge                          SE     L O T  1     always
//   110   load case                      SE     L O T  1     always
//   111   load head                      SE     L O T  0     always
//   112   load index tree                SE     A      0     always
//   113   load data                      SE     L O T  0     always
//   170   set                            SE     L O T  0     always
//   171   set-member B-tree nodes        SE     L O    0     always
//   190   name                           SE     L O    0     always
//   191   name B-tree nodes              SE     L O    0     always
//   192   description line               SE     L O    0     always
//   230   virtual-array pages            SE     L O    0     always
//   280   composite companion (unused)   SE     L O T  0     always
//   390   composite data                 SE     L O    0     always
//   391   composite-data B-tree nodes    SE     L O    0     always
//   400   kept figures                   SE     L O    0     first kept
//   1040  kept-figures witness           admin  L O    0     first kept
//   250, 700, 701: accessors only; no set-up defines them.
//
// Layouts are those at one word per real and per pointer (REAL-WORDS =
// POINTER-WORDS = 1, the only values the settings allow) and with program
// switches 1, 3 and 6 on. Words count from 0 within an instance's data words.
//
// Model-file header (1020), 212 words:
//   0        layout number 830903
//   1        MODEL-FILE-VERSION of the program that made the file
//   2 .. 6   program identification, 20 characters, 4 per word
//   7        not used
//   8, 9     number of integer slots (100), of real slots (100)
//   10..109  integer slot n in word 9 + n
//   110      not used
//   111..210 real slot n in word 110 + n
//   211      not used

#include "store/dorvel.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

// --- Instance pointers and data-types ------------------------------------

// A data-instance pointer; -1 is the no-pointer value.
struct Ptr {
    std::int32_t value = -1;

    constexpr Ptr() = default;
    constexpr explicit Ptr(std::int32_t v) : value(v) {}
    static constexpr Ptr none() { return Ptr(); }
    constexpr bool is_none() const { return value == -1; }
    friend constexpr auto operator<=>(Ptr, Ptr) = default;
};

enum class DataType : std::int32_t {
    Node = 10,
    NodePermutationTree = 11,
    NodeMass = 12,
    NodeElementLink = 13,
    NodeCoordinateBtree = 14,
    Element = 20,
    ElementNodeTree = 21,
    IncludedLocation = 22,
    Section = 30,
    Material = 40,
    BoundaryCondition = 50,
    LinearDependency = 60,
    NodeInequality = 61,
    Transformation = 70,
    Eccentricity = 80,
    Hinge = 90,
    LoadCase = 110,
    LoadHead = 111,
    LoadIndexTree = 112,
    LoadData = 113,
    Set = 170,
    SetMemberBtree = 171,
    Name = 190,
    NameBtree = 191,
    Description = 192,
    VirtualArrayPage = 230,
    InitialCondition = 250,
    CompositeCompanion = 280,
    CompositeData = 390,
    CompositeBtree = 391,
    KeptFigures = 400,
    Concept = 700,
    ConceptAttribute = 701,
    Prototype = 1000,
    ActualSuperelement = 1010,
    Header = 1020,
    Auxiliary = 1030,
    KeptFiguresWitness = 1040,
};

constexpr std::int32_t number(DataType type) { return static_cast<std::int32_t>(type); }

// The guard of a walk along the links of one data-type (a chain, a ring, a
// tree walked step by step), stepped at each instance the walk reaches: a
// walk that reaches more instances than the type holds runs round damaged
// links, and stops the run as a damaged model (dorvel::WalkGuard). A type
// of a superelement is counted in the directory current when the guard is
// made; a type of the administration directory (1000 .. 1030) there.
dorvel::WalkGuard walk_guard(DataType type, std::string_view routine);
// Damage found in the instances of a data-type, where what one read finds
// contradicts what it was looked up by: "DATA-TYPE t: ERROR IN LIST OF
// DATA-INSTANCES." and the system-error stop in the routine.
[[noreturn]] void damaged_instances(DataType type, std::string_view routine);

// A short name of each data-type of the model, for listings; empty for a
// number that is not one.
constexpr std::string_view type_name(std::int32_t type)
{
    switch (type) {
    // clang-format off
    case 10: return "node";
    case 11: return "node permutation tree";
    case 12: return "node mass";
    case 13: return "node-element link";
    case 14: return "node-coordinate B-tree";
    case 20: return "element";
    case 21: return "element node tree";
    case 22: return "included location";
    case 30: return "section";
    case 40: return "material";
    case 50: return "boundary condition";
    case 60: return "linear dependency";
    case 61: return "node inequality";
    case 70: return "transformation";
    case 80: return "eccentricity";
    case 90: return "hinge";
    case 110: return "load case";
    case 111: return "load head";
    case 112: return "load index tree";
    case 113: return "load data";
    case 170: return "set";
    case 171: return "set-member B-tree";
    case 190: return "name";
    case 191: return "name B-tree";
    case 192: return "description line";
    case 230: return "virtual-array page";
    case 250: return "nodal initial condition";
    case 280: return "composite companion";
    case 390: return "composite data";
    case 391: return "composite-data B-tree";
    case 400: return "kept figures";
    case 700: return "concept";
    case 701: return "concept attribute";
    case 1000: return "superelement prototype";
    case 1010: return "actual superelement";
    case 1020: return "model-file header";
    case 1030: return "auxiliary";
    case 1040: return "kept-figures witness";
    default: return {};
        // clang-format on
    }
}

// The data-types a set's group holds: the program makes groups of nodes
// and elements, other programs of the family also of included locations.
constexpr bool set_member_type(std::int32_t type)
{
    return type == number(DataType::Node) || type == number(DataType::Element) ||
           type == number(DataType::IncludedLocation);
}

// Directory identifiers given to the store when a directory is made.
inline constexpr int kAdministrationDirectoryId = 1;
inline constexpr int kSuperelementDirectoryId = 2;
inline constexpr int kAdministrationRecord = 1;

inline constexpr std::int32_t kLayoutNumber = 830903;
inline constexpr int kProgramIdLength = 20;

// --- Status codes of the library (IERR) ----------------------------------
inline constexpr int kDirectoryOverflow = -12;               // store status that comes back without a stop
inline constexpr int kNodeHasElements = -1000;               // DELNOD: not deleted
inline constexpr int kDuplicateBasicElement = -1001;         // NEWELB
inline constexpr int kNodeHadLoads = -1001;                  // DELNOD: deleted all the same
inline constexpr int kDuplicateSuperelementElement = -1002;  // NEWELS
inline constexpr int kLastIdentification = -1002;            // DELNPT
inline constexpr int kElementHadLoads = -1003;               // DELEL: deleted all the same
inline constexpr int kNodextExists = -1020;                  // NEWNOD, NEWNTP
inline constexpr int kDuplicateBoundary = -1050;
inline constexpr int kDuplicateTransformation = -1060;
inline constexpr int kDuplicateSection = -1070;
inline constexpr int kDuplicateEccentricity = -1080;
inline constexpr int kDuplicateMaterial = -1090;
inline constexpr int kDuplicateHinge = -1100;
inline constexpr int kBadModelFile = -2000;  // NPGFIL: too old, or not a model file

// --- Word layouts, one namespace per data-type ----------------------------
namespace layout {

namespace prototype {  // 1000
inline constexpr int Type = 0, Index = 1, Directory = 2, BoxMax = 3, BoxMin = 6, BoxFlag = 9, Size = 10;
}
namespace asu {  // 1010, the ASU tree
inline constexpr int Back = 0, FirstChild = 1, NextSibling = 2, Type = 3, Index = 4, Position = 5, Level = 6,
                     Origin = 7, Tag = 8, Matrix = 9, Size = 21;
}
namespace header {  // 1020
inline constexpr int LayoutNumber = 0, Version = 1, ProgramId = 2, ProgramIdWords = 5, IntegerSlots = 8, RealSlots = 9,
                     Size = 212;
constexpr int integer_slot(int n) { return 9 + n; }  // n = 1 .. 100
constexpr int real_slot(int n) { return 110 + n; }   // n = 1 .. 100
}  // namespace header
namespace auxiliary {  // 1030
inline constexpr int Number = 0, Directory = 1, Size = 2;
}
// 400, the store's kept results (dorvel::kKeptResultsType): word 0 is the
// check word while they hold (dorvel::kept_results_check) or 0 once dropped,
// then the witness epoch the figures were kept under
// and the four degree-of-freedom figures of DOFSTA (free, bandwidth, super,
// constrained), 64 bits each, low word first.
namespace kept_figures {
inline constexpr int Holds = 0, Epoch = 1, Figures = 2, FigureCount = 4, Size = 10;
}
// 1040: the epoch the figures of this file hold under, and the command
// log's length that the header kept when a run of this build last saved
// (-1: none known).
namespace witness {
inline constexpr int Epoch = 0, LogLength = 1, Size = 2;
}
namespace node {  // 10
inline constexpr int FirstEntry = 0, InternalNumber = 1, X = 2, Y = 3, Z = 4, Boundary = 5, InitialCondition1 = 6,
                     InitialCondition2 = 7, Transformation = 8, LoadsKind2 = 9, LoadsKind3 = 10, LoadsKind5 = 11,
                     LoadsKind6 = 12, Spare = 13, Tag = 14, Mass = 15, LinkRing = 16, ElementCount = 17,
                     FirstInequality = 18, Size = 19;
}
namespace permutation {  // 11: AVL node data words after the 3-word NODEXT key
inline constexpr int KeyWords = 3, Next = 0, Previous = 1, Node = 2, DataWords = 3;
}
namespace node_mass {  // 12
inline constexpr int Size = 6;
}
namespace node_link {  // 13
inline constexpr int Next = 0, Previous = 1, Element = 2, Size = 3;
}
namespace element {  // 20, both kinds
inline constexpr int Kind = 0, InternalNumber = 1, NodeCount = 2, Spare = 4, Tag = 5;
namespace superelement {  // kind 1
inline constexpr int NodeTree = 3, Type = 6, Index = 7, LoadsKind9 = 8, Matrix = 9, Size = 21;
}
namespace basic {  // kind 2, 17 + n words
inline constexpr int FirstPerNode = 3, External = 6, ElementType = 7, Extra = 8, Material = 9, Composite = 10,
                     Transformation = 11, Spare2 = 12, LoadsKind4 = 13, LoadsKind7 = 14, LoadsKind8 = 15,
                     LoadsKind31 = 16, Nodes = 17, FixedSize = 17;
}
}  // namespace element
namespace per_node {  // 21, plain instances chained from a basic element
inline constexpr int Code = 0, Next = 1, Values = 2;
}
namespace location {  // 22, 3n + 3 words
inline constexpr int Name = 0, UseCount = 1, Count = 2, FirstTriple = 3;
}
namespace section {  // 30, 6 + n words
inline constexpr int Number = 0, Type = 1, SubType = 2, Item114 = 3, Name = 4, Count = 5, Values = 6;
}
namespace material {  // 40, 9 + n words
inline constexpr int Number = 0, Type = 1, Item114 = 2, Name = 3, Continuation = 4, Transformation = 5, Shared = 6,
                     SharedCode = 7, Count = 8, Values = 9;
}
namespace boundary {  // 50
inline constexpr int Number = 0, Reserved = 1, Codes = 2, Unused = 8, Dependencies = 9, Size = 10;
}
namespace dependency {  // 60, 42 + 2n words
inline constexpr int ChainCount = 0, Kind1 = 1, Count = 2, Dependent = 3, Kind2 = 4, Next = 5, Coefficients = 6,
                     Codes = 42, FixedSize = 42;
}
namespace inequality {  // 61
inline constexpr int Node1 = 0, Node2 = 1, Next = 2, Codes = 3, Values = 45, Size = 87;
}
namespace transformation {  // 70
inline constexpr int Number = 0, Item114 = 1, Name = 2, Kind = 3, Unused = 4, Matrix = 5, Translation = 14, Size = 17;
}
namespace eccentricity {  // 80
inline constexpr int Number = 0, Kind = 1, Pointer1 = 2, Pointer2 = 3, Values = 4, Size = 10;
}
namespace hinge {  // 90
inline constexpr int Number = 0, Integer1 = 1, Integer2 = 2, Pointer = 3, Values = 4, Size = 10;
}
namespace load_case {  // 110; head of kind k (1 .. 18) in word k + 1
inline constexpr int Number = 0, Marker = 1, Heads = 2, Kind30 = 25, Kind31 = 26, Item14 = 27, Size = 28;
}
namespace load_head {  // 111
inline constexpr int Kind = 0, IndexWords = 1, Case = 2, OlderInCase = 3, NewerInCase = 4, OlderOnObject = 5,
                     NewerOnObject = 6, Object = 7, First = 8, Size = 9;
}
namespace load_data {  // 113, 11 + ni + nr words
inline constexpr int Case = 0, Head = 1, IndexNode = 2, Next = 3, Previous = 4, Integer = 5, Pointer1 = 6, Pointer2 = 7,
                     IntegerCount = 8, Unused = 9, RealCount = 10, Values = 11;
}
namespace set {  // 170
inline constexpr int Name = 0, Groups = 1, GroupCount = 2, Class = 3, Size = 4;
}
namespace name {  // 190, (n + 3) / 4 + 5 words
inline constexpr int Length = 0, Kind = 1, Object = 2, Description = 3, Hash = 4, Text = 5;
}
namespace description {  // 192, (n + 3) / 4 + 2 words
inline constexpr int Length = 0, Next = 1, Text = 2;
}
namespace array_page {  // 230, E + 3 words
inline constexpr int Unused = 0, First = 1, Span = 2, Entries = 3, DefaultEntries = 50;
}
namespace initial_condition {  // 250
inline constexpr int Number = 0, Pointer1 = 1, Pointer2 = 2, Integer = 3, Values = 4, Size = 11;
}
namespace composite {  // 390
inline constexpr int Type = 0, Number = 1;
}
namespace btree {  // 14, 171, 191, 391: a node of (max(1, a + b) + k) * 22 + 29 words
inline constexpr int Level = 0, Entries = 1, KeyWords = 2, Previous = 3, Next = 4, IntegerWords = 5, RealWords = 6,
                     FirstEntry = 7, Capacity = 22;
constexpr int node_size(int k, int a, int b) { return ((a + b > 1 ? a + b : 1) + k) * Capacity + 29; }
}  // namespace btree

}  // namespace layout

// --- Item codes ---------------------------------------------------------------
// The codes through which callers name a pointer word (LIP) or an integer
// word (LIDATA) of an object; which routine accepts which code is the
// object's own table.
namespace lip {
inline constexpr int FirstEntry = 1;      // node: first permutation-tree entry
inline constexpr int Boundary = 2;        // node: boundary condition
inline constexpr int Transformation = 3;  // node, basic element, material
inline constexpr int NodeSpare = 4;       // node: spare pointer word
inline constexpr int Node = 5;            // element node IXNOD; permutation entry's node
inline constexpr int ElementSpare = 6;    // element: spare pointer word
inline constexpr int Material = 7;        // basic element
inline constexpr int PerNodeSection = 8;  // basic element, per node (8 .. 12)
inline constexpr int PerNodeEccentricity = 9;
inline constexpr int PerNodeHinge = 10;
inline constexpr int PerNode11 = 11;
inline constexpr int PerNode12 = 12;
inline constexpr int LoadCaseSpare = 14;  // load case word 27
inline constexpr int LoadCase = 15;       // load head: its load case
inline constexpr int OlderInCase = 16;
inline constexpr int NewerInCase = 17;
inline constexpr int OlderOnObject = 18;
inline constexpr int NewerOnObject = 19;
inline constexpr int LoadedObject = 20;
inline constexpr int LinkedElement = 22;    // node: element of its n-th link
inline constexpr int PermutationNext = 23;  // permutation entry (GNPTIP)
inline constexpr int PermutationPrevious = 24;
inline constexpr int BasicSpare = 31;  // basic element: spare pointer word
constexpr int load_head(int kind) { return kind == 30 ? 75 : kind == 31 ? 76 : 50 + kind; }
inline constexpr int Item114 = 114;            // transformation, section, material
inline constexpr int Name = 115;               // transformation, section, material
inline constexpr int Continuation = 116;       // material
inline constexpr int FirstInequality = 124;    // node
inline constexpr int InitialCondition1 = 135;  // node
inline constexpr int InitialCondition2 = 136;  // node
inline constexpr int Composite = 138;          // basic element
inline constexpr int AsuBack = 301;            // actual superelement
inline constexpr int AsuFirstChild = 302;
inline constexpr int AsuNextSibling = 303;
}  // namespace lip

namespace lidata {
inline constexpr int NodeTag = 200;
inline constexpr int InternalNodeNumber = 201;
inline constexpr int ElementCount = 202;
inline constexpr int ElementKind = 203;
inline constexpr int SuperelementType = 204;   // ISUTP of an element or an actual superelement
inline constexpr int SuperelementIndex = 205;  // ISUIN
inline constexpr int ExternalElement = 206;    // IELNX
inline constexpr int ElementType = 207;
inline constexpr int InternalElementNumber = 208;
inline constexpr int NodeCount = 209;
inline constexpr int ElementTag = 210;
inline constexpr int ElementExtra = 211;
inline constexpr int LoadCases = 213;  // CNTLOD counts 213 .. 216
inline constexpr int LoadHeads = 214;
inline constexpr int IndexNodes = 215;
inline constexpr int LoadData = 216;
inline constexpr int LoadCaseMarker = 217;
inline constexpr int LoadCaseNumber = 218;
inline constexpr int AsuPosition = 311;
inline constexpr int AsuLevel = 312;
inline constexpr int AsuOrigin = 313;
inline constexpr int AsuTag = 314;
}  // namespace lidata

// --- Program switches ------------------------------------------------------
inline constexpr int kSwitchCount = 8;

// --- Catalogue and descriptors (set up once at start) ----------------------
void NCMADM(std::string_view program, int version, int integer_slots, int real_slots, int real_words, int pointer_words,
            int integer_bytes);
void NCMBND(std::string_view program, int real_words, int pointer_words);
void NCMDEP(std::string_view program, int real_words, int pointer_words);
void NCMECC(std::string_view program, int real_words, int pointer_words);
void NCMEL(std::string_view program, int real_words, int pointer_words, int largest_integer);
void NCMHNG(std::string_view program, int real_words, int pointer_words);
void NCMLOD(std::string_view program, int real_words, int pointer_words);
void NCMMAT(std::string_view program, int real_words, int pointer_words);
void NCMNOD(std::string_view program, int real_words, int pointer_words);
void NCMSCT(std::string_view program, int real_words, int pointer_words);
void NCMTRN(std::string_view program, int real_words, int pointer_words);
void NCMSEQ(std::string_view program, int real_words, int pointer_words);
void NCMICO(std::string_view program, int real_words, int pointer_words);
void NCMARR(std::string_view program, int real_words, int pointer_words);
void NCMSET(std::string_view program, int real_words, int pointer_words);
// Every data type of the model in one go: NCMADM with 100 integer and 100 real
// slots, then each type's descriptor from NCMBND to NCMSET.
void declare_all_types(std::string_view program, int version, int real_words, int pointer_words, int integer_bytes,
                       int largest_integer);
void SPGSWT(std::string_view program);  // sets the eight program switches; unknown program stops
bool PRGSWT(int n);                     // program switch n (1 .. 8)

// --- Model file set-up ---------------------------------------------------------
// Opens the data model on an opened model file: new_file 1 makes the
// administration directory, header and assembly-tree root; 0 checks an
// existing file (status -2000 after message -114 when it is not a model file
// of this library or too old; nothing is written to it).
void NPGFIL(int iunit, int backup, int new_file, std::string& program, int& version, int& ierr);
void NTPALL(int& ierr);  // defines every data-type of a new superelement directory
void NTPBND(int& ierr);
void NTPDEP(int& ierr);
void NTPECC(int& ierr);
void NTPEL(int& ierr);
void NTPHNG(int& ierr);
void NTPLOD(int& ierr);
void NTPMAT(int& ierr);
void NTPNOD(int& ierr);
void NTPSCT(int& ierr);
void NTPTRN(int& ierr);
void NTPARR(DataType type, int& ierr);
void NTPGSW(int& ierr);
void NTPNAM(int& ierr);
void NTPDES(int& ierr);
void NTPSET(int& ierr);
void NTPBLB(int& ierr);
void NTPSOC(int& ierr);
void NTPIEQ(int& ierr);
void NTPBTR(DataType type);  // a B-tree node data-type; the store's status is not passed on
// The root node of an empty B-tree with k key words, a integer and b real
// data words per leaf entry; none when the directory is full.
void NEWBTR(DataType type, Ptr& root, int k, int a, int b);
// One integer and/or one real slot of the model-file header; a slot number of
// 0 or less skips that half.
void GDBVDT(std::int32_t& ivalue, int ixiarr, float& rvalue, int ixrarr, int& ierr);
void PDBVDT(std::int32_t ivalue, int ixiarr, float rvalue, int ixrarr, int& ierr);

// --- Auxiliaries (directories made by other programs of the family) --------------
void CURAUX(int iaux, int& ierr);  // -1 selects none; a missing one stops
void EXSAUX(int iaux, int& exists, int& ierr);
void GIPAUX(int iaux, Ptr& pointer, int& ierr);  // the administration directory must be current
// Readers of the auxiliary ACFD data: no set-up of this program defines that
// data-type, so each stops with message -116 and its own name.
[[noreturn]] void GIPACF(int number, Ptr& pointer);
[[noreturn]] void GACFD1(Ptr pointer, std::array<std::int32_t, 3>& integers);
[[noreturn]] void GACFD2(Ptr pointer, std::array<std::int32_t, 2>& integers, std::array<float, 3>& reals);
[[noreturn]] void GACFD3(Ptr pointer, std::int32_t& integer, float& real, std::array<Ptr, 2>& first,
                         std::array<Ptr, 2>& second, std::array<Ptr, 4>& third);
[[noreturn]] void GACFD4(Ptr pointer, Ptr& first, Ptr& second);

// --- Superelements, the assembly tree and the current selection ----------
// Prototypes (1000) and the assembly tree (1010) live in the administration
// directory; every routine here makes it current and then the selected
// directory again. The pair (ISUTP, ISUIN) names a superelement: its type
// and, in the tree, the instance number of one occurrence (1 for the
// prototype occurrence; copies count on from the instance keyed last).
void NEWSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& IERR);  // directory, types, prototype
void DELSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& IERR);  // deleting the selected one selects none
void EXSSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& exists, int& IERR);
void CURSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& IERR);                // ISUTP -1 selects none
void WHCSEL(std::int32_t& ISUTP, std::int32_t& ISUIN, int& IERR);              // -1, -1 when none is selected
// A number that stays the same while nothing of the selected superelement's
// data changes and differs once something may have (dorvel::
// directory_changes), so that what was computed from it can be kept; 0 when
// none is selected.
std::uint64_t selection_changes();
// selection_changes left unmoved by changes of node tags alone (dorvel::
// MarkChanges), for what is computed from the rest of the superelement.
std::uint64_t selection_changes_beside_tags();
// Degree-of-freedom figures of the selected superelement kept in its
// directory (type 400) for later runs: given back while its data (node tags
// aside) has not changed since they were kept, by this run or another run
// of this build (dorvel rule K), and the file's witness trusts them.
bool kept_dof_figures(std::span<std::int64_t, 4> figures);
void keep_dof_figures(std::span<const std::int64_t, 4> figures);  // nothing kept when the store cannot
// A build that knows no kept figures leaves them as they are when it changes
// a superelement. Every run raises the command log's length that the header
// keeps (application slot 8) when it opens a model, and a run of this build
// writes that length into the witness (1040) whenever it writes the header's:
// at opening, a witness that holds another length than the header's means a
// run of another build saved the model since, and every figure kept before
// is dropped (a new epoch). Without this call in a run, figures are kept but
// none kept before is trusted.
void trust_kept_figures(std::int32_t header_log_length);
void witness_kept_figures(std::int32_t header_log_length);                     // with each write of that length
void CNTSEL(int& superelements, int& actual, int& IERR);                       // live 1000 and 1010 instances
void GSELNO(int ISELSQ, std::int32_t& ISUTP, std::int32_t& ISUIN, int& IERR);  // n-th by type
void GCOSEL(std::int32_t ISUTP, std::int32_t ISUIN, std::span<float, 3> minimum, std::span<float, 3> maximum,
            int& found, int& IERR);  // the coordinate box
void PCOSEL(std::int32_t ISUTP, std::int32_t ISUIN, int replace, std::span<const float, 3> minimum,
            std::span<const float, 3> maximum, int& IERR);  // store (replace 1) or widen the box
void GIPSEL(std::int32_t ISUTP, std::int32_t ISUIN, Ptr& pointer,
            int& IERR);  // the prototype; administration directory current

void NEWASU(std::int32_t PISUTP, std::int32_t ISUTP, std::int32_t& ISUIN,
            int& IERR);  // new occurrence under PISUTP (0: the root); includes move, then copy
void NW2ASU(std::int32_t PISUTP, std::int32_t ISUTP, std::int32_t& ISUIN, int index,
            int& IERR);  // NEWASU recording (type, source instance) -> (type, new) in the index
void DELASU(std::int32_t ISUTP, std::int32_t ISUIN, int& kept, int& IERR);
void GIPASU(std::int32_t ISUTP, std::int32_t ISUIN, Ptr& IPASU, int& IERR);  // none when missing
void USEASU(std::int32_t ISUTP, int& count, int& used, int& IERR);
void GASUDT(Ptr IPASU, int LIDATA, std::int32_t& value, int& IERR);  // 204, 205, 311 .. 314
void PASUDT(Ptr IPASU, int LIDATA, std::int32_t value, int& IERR);   // 313, 314
void GASUIP(Ptr IPASU, int LIP, Ptr& pointer, int& IERR);            // 301 .. 303
void GASUTM(Ptr IPASU, std::span<float, 12> matrix, int& IERR);
void PASUTM(Ptr IPASU, std::span<const float, 12> matrix, int& IERR);
void GASUTG(Ptr IPASU, int ITAGNO, int& digit, int& IERR);  // tag digit 1 .. 4
void PASUTG(Ptr IPASU, int ITAGNO, int ITAGA, int& IERR);   // sets one digit, keeps the others
void PREASU(Ptr IPASU, Ptr& next, int& IERR);               // pre-order successor
void SPRASU(Ptr IPASU, Ptr& next, int& IERR);               // successor after the subtree
void PARASU(Ptr IPASU, Ptr& parent, int& IERR);             // none for the root
void REFASU(int direction, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t ISUTPF, std::int32_t& ISUINF,
            std::int32_t& instance,
            int& IERR);            // maps instances between the prototype occurrence's and a copy's subtree
void UPDASU(int mode, Ptr IPASU);  // levels after an insertion (1) or a removal (0)
// Bodies without the directory switch; the administration directory is current.
void GIPASI(std::int32_t ISUTP, std::int32_t ISUIN, Ptr& pointer);
void USEASI(std::int32_t ISUTP, int& count, int& used);
void PARASI(Ptr IPASU, Ptr& parent);

// --- Included locations (22), in the current directory ---------------------
void NEWSOC(int n, std::span<const std::int32_t, 3> triple, Ptr& location,
            int& IERR);  // room for n >= 1 triples; a full directory gives -12
void PNMSOC(Ptr location, Ptr name);
void GNMSOC(Ptr location, Ptr& name);
void INISOC(Ptr location, int d);  // adds d to the use counter
void GNISOC(Ptr location, int& counter);
void GNUSOC(Ptr location, int& n);
void PSUSOC(Ptr location, int k, std::span<const std::int32_t, 3> triple);  // k outside 1..n ignored
void GSUSOC(Ptr location, int k, std::span<std::int32_t, 3> triple);        // k outside 1..n: unchanged
void GFSSOC(Ptr& location);                                                 // first in address order
void GNXSOC(Ptr location, Ptr& next);                                       // next in address order
void DELSOC(Ptr location);                                                  // the name is the caller's to delete
void GIPSOC(Ptr& location);  // the location with one triple of the current type

// --- Names (190), the name B-tree (191) and descriptions (192) -------------
// In the current directory. Names are equal when their lengths are and their
// texts are after upper-casing; trailing blanks count (the length is the
// caller's). Texts come with their length n; a text shorter than n is
// blank-padded. Text outputs are blank-filled to the room n given.
inline constexpr int kNameTextExists = -1;  // PDANAM, DMPNAM: another name has that text
inline constexpr int kNameTooLong = -2;     // PDANAM: the instance has no room for the text
void NEWNAM(std::string_view text, int n, Ptr& name, int& status,
            int& IERR);  // makes a name, or gives the one of an equal text (IERR untouched)
void GPENAM(std::string_view text, int n, Ptr& name, int& status);  // none when missing
void PDANAM(Ptr name, std::string_view text, int n, int& IERR);     // renames
void GDANAM(Ptr name, std::string& text, int& n);                   // n in: room; out: characters given
void DELNAM(Ptr name);                                              // from the tree, then the instance
void GNAMP(Ptr name, std::int32_t& kind, Ptr& object);
void PNAMP(Ptr name, std::int32_t kind, Ptr object);
void GNAMDS(Ptr name, Ptr& description);
void PNAMDS(Ptr name, Ptr description);
void GFSNAM(Ptr& name);                                           // first name in address order
void GNXNAM(Ptr name, Ptr& next);                                 // next name in address order
void NEWDES(std::string_view text, int n, Ptr& line, int& IERR);  // a description line
void GDADES(Ptr line, std::string& text, int& n, Ptr& next);      // none: n 0, blanks
void PNXDES(Ptr line, Ptr next);
// Names a set (n 0: no name). The new name is found or made before the old
// one goes; a name that belongs to another object is refused with
// kNameTextExists and the set keeps its name.
void DMPNAM(Ptr set, std::string_view text, int n, int& IERR);
void DMGNAM(Ptr set, std::string& text, int& n);  // blanks and 0 without a name

// --- Sets (170) and their member groups -------------------------------------
// In the current directory; at most three sets open at a time. Misuse of
// open sets is reported at the default level, never stopped.
void NEWSET(Ptr& set, int& IERR);  // an empty set; a full directory gives -12
void GNXSET(Ptr& set);             // next in address order; none starts, none ends
void GSETTP(Ptr set, std::int32_t& word);
void OPNSET(Ptr set);
void CLSSET(Ptr set);                                                             // writes the group list back
void PTYSET(Ptr set, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t type);  // declares a group
void PMBSET(Ptr set, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t type,
            Ptr member);  // ISUTP -1: the first group of the data-type
void DMBSET(Ptr set, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t type, Ptr member);
void RSTSET(Ptr set, std::int32_t type);  // the first group of the data-type becomes current
void GMBSET(Ptr set, std::int32_t& ISUTP, std::int32_t& ISUIN, std::int32_t& type,
            Ptr& member);             // next member in ascending order; none at the group's end
void UNISET(Ptr a, Ptr b);            // a := a union b, for the data-types a has
void DIFSET(Ptr a, Ptr b);            // a := a minus b
void INTSET(Ptr a, Ptr b, int keep);  // a := a intersected with b
void DMDEL(Ptr& set);                 // the set, its groups, trees, arrays and name
void DELVAR(Ptr root);                // deletes a virtual array by its root

// --- Load cases and loads (110 .. 113), in the current directory ------------
// Load kinds (LODKD) and what they load: 1 and 30 nothing (IPNOE none); 2, 3,
// 5, 6 a node; 4, 7, 8, 31 a basic element; 9 a superelement element; 10 ..
// 17 geometry of other programs (link stubs, which stop); 18 the ACFD data
// of an auxiliary (not in this program: stops); 19 .. 29 refused. A load's
// NIDX index words (1 .. 10) are the key of its index node (the first
// NIDX - 1) and its position, counted from 1, in that key's chain.
void GIPLCA(std::int32_t number, Ptr& load_case);             // by number, none when missing
void GFSLCA(Ptr& load_case);                                  // first in address order
void GNXLCA(Ptr load_case, Ptr& next);                        // next in address order
void GNTLCA(int n, Ptr& load_case);                           // n-th by number
void GLCADT(Ptr load_case, int LIDATA, std::int32_t& value);  // 218 number, 217 marker
void PLCADT(Ptr load_case, int LIDATA, std::int32_t value);   // 218 also re-keys
void GLCAIP(Ptr load_case, int LIP, Ptr& pointer);            // 51 .. 68, 70 .. 76, 14: newest heads
void GLHDIP(Ptr head, int LIP, Ptr& pointer);                 // 15 case .. 20 object
void GIPLHH(Ptr load_case, int LODKD, Ptr IPNOE, Ptr& head);  // none when missing
void NEWLOD(std::int32_t number, int LODKD, Ptr IPNOE, int NIDX, std::span<const std::int32_t> index, int ni, int nr,
            Ptr& entry,
            int& IERR);  // makes the load case, head and index node when missing
void PLODAR(Ptr entry, int ni, std::span<const std::int32_t> integers, int nr,
            std::span<const float> reals);  // the counts must be the stored ones
void GLODAR(Ptr entry, int& ni, std::span<std::int32_t> integers, int& nr,
            std::span<float> reals);  // in: capacities; out: the stored counts
void GLODIT(Ptr entry, std::int32_t& item, Ptr& pointer1, Ptr& pointer2);
void combination_term(Ptr entry, std::int32_t& lower_case, float& factor,
                      std::string_view routine);  // a lower case outside 1 .. largest stops as damage
void GIPLDF(Ptr head, Ptr& entry);  // first entry, by key then position
void GNXLOD(Ptr entry, Ptr& next);  // next entry of the same head
void GIPLDI(Ptr head, int NIDX, std::span<const std::int32_t> index, Ptr& entry);
void GLODIX(Ptr entry, int NIDX, std::span<std::int32_t> index);
void DELLOD(Ptr entry);                // with every container it leaves empty
void CNTLOD(int LIDATA, int& count);   // 213 cases, 214 heads, 215 index nodes, 216 entries
[[noreturn]] void CNTACF(int& count);  // ACFD data: not in this program, stop
[[noreturn]] void GACFLH(Ptr acfd, Ptr& head);
[[noreturn]] void PACFLH(Ptr acfd, Ptr head);
// Stops the run as on damaged data-instances ("DATA-TYPE t: ERROR IN LIST
// OF DATA-INSTANCES.", in `routine`) unless every load head and load data
// of the current superelement is reached from its load case's chains,
// naming the load case and head it is reached from: done before a walk
// over the load cases, so that a load no chain reaches is not left out
// without a word.
void check_loads(std::string_view routine);

// --- Element properties (30, 40, 80, 90, 250), in the current directory -----
// Numbered records: a creator refuses a number other than 0 that is in use
// (-1070 section, -1090 material, -1080 eccentricity, -1100 hinge) and gives
// none; GIPxxx finds by number, GNTxxx takes the n-th by number, CNTxxx
// counts. A getter's count is the capacity of its array on input and the
// number of reals returned (at most the stored count) on output.
void NEWSCT(std::int32_t number, std::int32_t type, std::int32_t sub_type, std::span<const float> reals, int n,
            Ptr& pointer, int& IERR);
void GSCTP(Ptr pointer, std::int32_t& number, std::int32_t& type, std::int32_t& sub_type, std::span<float> reals,
           int& count);
void PSCTP(Ptr pointer, std::int32_t number, std::int32_t type, std::int32_t sub_type, std::span<const float> reals,
           int n);                             // same type and count as stored, else stop
void PSCTIP(Ptr pointer, int LIP, Ptr value);  // 114, 115 (name)
void GSCTIP(Ptr pointer, int LIP, Ptr& value);
void GIPSCT(std::int32_t number, Ptr& pointer);
void GNTSCT(int n, Ptr& pointer);
void CNTSCT(int& count);
void DELSCT(Ptr pointer);
void NEWMAT(std::int32_t number, std::int32_t type, std::span<const float> reals, int n, Ptr& pointer, int& IERR);
void GMATP(Ptr pointer, std::int32_t& number, std::int32_t& type, std::span<float> reals, int& count);
void PMATIP(Ptr pointer, int LIP, Ptr value);   // 114, 115, 116, 3; one of 117, 130 .. 133
void PMATI2(Ptr pointer, int LIP, Ptr value);   // the same as PMATIP
void GMATIP(Ptr pointer, int LIP, Ptr& value);  // none for a shared item it does not hold
void GIPMAT(std::int32_t number, Ptr& pointer);
void GNTMAT(int n, Ptr& pointer);
void CNTMAT(int& count);
void NEWECC(std::int32_t number, std::int32_t kind, Ptr pointer1, Ptr pointer2, std::span<const float, 6> reals,
            Ptr& pointer, int& IERR);
void GECCIP(Ptr pointer, std::int32_t& number, std::int32_t& kind, Ptr& pointer1, Ptr& pointer2,
            std::span<float, 6> reals);
void GIPECC(std::int32_t number, Ptr& pointer);
void GNTECC(int n, Ptr& pointer);
void CNTECC(int& count);
void NEWHNG(std::int32_t number, std::int32_t integer1, std::int32_t integer2, Ptr link,
            std::span<const float, 6> reals, Ptr& pointer, int& IERR);
void GHNGIP(Ptr pointer, std::int32_t& number, std::int32_t& integer1, std::int32_t& integer2, Ptr& link,
            std::span<float, 6> reals);
void GIPHNG(std::int32_t number, Ptr& pointer);
void GNTHNG(int n, Ptr& pointer);
void CNTHNG(int& count);
// 250 is not defined in this program's superelements: these end in the
// store's stop for a missing data-type.
void NEWICO(std::int32_t number, std::int32_t integer, std::span<const float, 6> reals, Ptr& pointer, int& IERR);
void GICOIP(Ptr pointer, std::int32_t& number, std::int32_t& integer, std::span<float, 6> reals);

// --- Composite data (390, keyed in the B-tree 391), in the current directory --
// Types 2 layer list, 3 plate, 4 stiffener, 5 separation. A creator makes the
// instance, writes it through its putter and enters (type, number) in the
// B-tree (a key already there: a warning, the new instance is not entered).
// Putters check each count against its maximum, then the type; getters check
// the stored counts against the maximums; both stop on a failed check.
void NGSGSW(std::int32_t type, std::int32_t number, std::int32_t integer, std::span<const std::int32_t> layers, int nl,
            int maximum, int& IERR);
void NPLGSW(std::int32_t type, std::int32_t number, std::int32_t integer, float real,
            std::span<const std::int32_t> eccentricities, int ne, std::int32_t integer2, int maximum_ne,
            std::span<const float> thicknesses, int nt, std::int32_t integer3, int maximum_nt, int& IERR);
void NSTGSW(std::int32_t type, std::int32_t number, std::int32_t integer, float real,
            std::span<const std::int32_t> eccentricities, int ne, std::int32_t integer2, int maximum_ne,
            std::span<const std::int32_t> sections, int nt, int maximum_nt, std::int32_t integer3, float real2,
            int& IERR);
void NSPGSW(std::int32_t type, std::int32_t number, int maximum, std::int32_t integer, int nd,
            std::span<const float> reals, int& IERR);  // reals: word 4, then nd distances
void PGSGSW(Ptr pointer, int length, std::int32_t integer, std::span<const std::int32_t> layers, int nl, int maximum);
void PPLGSW(Ptr pointer, std::int32_t integer, float real, std::span<const std::int32_t> eccentricities, int ne,
            std::int32_t integer2, int maximum_ne, std::span<const float> thicknesses, int nt, std::int32_t integer3,
            int maximum_nt);
void PSTGSW(Ptr pointer, std::int32_t integer, float real, std::span<const std::int32_t> eccentricities, int ne,
            std::int32_t integer2, int maximum_ne, std::span<const std::int32_t> sections, int nt, int maximum_nt,
            std::int32_t integer3, float real2);
void PSPGSW(Ptr pointer, int maximum, std::int32_t integer, int nd, std::span<const float> reals);
void GGSGSW(Ptr pointer, int& length, std::int32_t& integer, std::span<std::int32_t> layers, int& nl,
            int maximum);  // length: the instance's data words
void GPLGSW(Ptr pointer, std::int32_t& integer, float& real, std::span<std::int32_t> eccentricities, int& ne,
            std::int32_t& integer2, int maximum_ne, std::span<float> thicknesses, int& nt, std::int32_t& integer3,
            int maximum_nt);
void GSTGSW(Ptr pointer, std::int32_t& integer, float& real, std::span<std::int32_t> eccentricities, int& ne,
            std::int32_t& integer2, int maximum_ne, std::span<std::int32_t> sections, int& nt, int maximum_nt,
            std::int32_t& integer3, float& real2);
void GSPGSW(Ptr pointer, int maximum, std::int32_t& integer, int& nd, std::span<float> reals);
void GGSWKY(Ptr pointer, std::int32_t& type, std::int32_t& number);
void GFSGSW(Ptr& pointer);                       // first in address order, all types
void GNXGSW(Ptr pointer, Ptr& next);             // next in address order
void GIPGSW(std::int32_t number, Ptr& pointer);  // the layer list (type 2) of that number

// --- Concepts (700) and concept attributes (701), in the current directory ----
// Not defined in this program's superelements: on a model made here these end
// in the store's stop for a missing data-type. Concept items B and K are none
// and I is -1 at creation; C, D, G, H and I are integers, the rest pointers.
void NEWSCO(std::int32_t reference, Ptr N, std::int32_t C, std::int32_t D, Ptr E, Ptr F, Ptr J, std::int32_t G,
            std::int32_t H, Ptr M, Ptr L, Ptr& pointer, int& IERR);
void GETSCO(Ptr pointer, std::int32_t& reference, Ptr& N, Ptr& B, std::int32_t& C, std::int32_t& D, Ptr& E, Ptr& F,
            Ptr& J, std::int32_t& G, std::int32_t& H, Ptr& K, std::int32_t& I, Ptr& M, Ptr& L);
void PDSCO1(Ptr pointer, Ptr F, Ptr J);
void PDSCO2(Ptr pointer, std::int32_t C, std::int32_t D, Ptr E, std::int32_t G, std::int32_t H);
void PDSCO3(Ptr pointer, Ptr M, Ptr L);
void PDSCO4(Ptr pointer, Ptr N);
void PDSCO5(Ptr pointer, Ptr K, std::int32_t I);
void PDISCO(Ptr pointer, std::int32_t value);  // the reference word
void GESCOP(Ptr pointer, std::int32_t& value);
void GIPSCO(std::int32_t value, Ptr& pointer);  // first with that reference word, or none
void CNTSCO(int& count);
void NEWSCA(std::int32_t reference, Ptr name, std::int32_t kind, std::span<const float> reals, int n, Ptr& pointer,
            int& IERR);  // no description line
void GETSCA(Ptr pointer, std::int32_t& reference, Ptr& name, Ptr& description, std::int32_t& kind,
            std::span<float> reals, int& n);  // n in: room; out: the stored count
void PDISCA(Ptr pointer, std::int32_t value);
void GIPSCA(std::int32_t reference, std::int32_t kind, Ptr& pointer);  // first match, or none
void DELSCA(Ptr pointer);  // with its name and description line; nothing for none
void DELDES(Ptr line);     // one description line (192)

// --- Messages and the error exit -----------------------------------------
void SPGMSG(std::int32_t msgnum);                 // puts the lines of a put/get message
void PGERRX(int ierr, std::string_view routine);  // stops unless ierr is -12, 0 or positive

// --- Version record -------------------------------------------------------
void PGVRS(std::string& name, std::string& description, std::string& version, std::string& information,
           std::string& remark, std::string& date);

// --- Link stubs: geometry routines of other programs of the family --------
// Each puts message -116 and stops with its own name.
[[noreturn]] void SPNTIP();
[[noreturn]] void SLINIP();
[[noreturn]] void SSURIP();
[[noreturn]] void SBODIP();
[[noreturn]] void STUBIP();
[[noreturn]] void SPCHIP();
[[noreturn]] void SPBSIP();
[[noreturn]] void CNTPNT();
[[noreturn]] void CNTLIN();
[[noreturn]] void CNTSUR();
[[noreturn]] void CNTBOD();
[[noreturn]] void NUMTUB();
[[noreturn]] void NUMPCH();
[[noreturn]] void NUMPBS();
[[noreturn]] void GPNTIP();
[[noreturn]] void GLINIP();
[[noreturn]] void GSURIP();
[[noreturn]] void GBODIP();
[[noreturn]] void GTUBIP();
[[noreturn]] void GPCHIP();
[[noreturn]] void GPBSIP();

// --- B-tree of data-instances ----------------------------------------------
// An ordered index kept in nodes of a data-type of its own (14, 171, 191,
// 391). Node words (from 0): 0 level (1 for a leaf), 1 entries (0 .. 22),
// 2 k, 3 previous and 4 next in the tree's node list (which starts at the
// root), 5 a, 6 b, then the entries. A leaf entry is k key words, the
// sequence word, a integers and b reals; an internal entry is k key words,
// the sequence word and the child. The first entry of the leftmost node of
// an internal level holds kBtreeFirstSeparator in all k + 1 words.
// Entries with equal keys are told apart by the sequence word (1, 2, ... in
// insertion order). Search modes: 0 any equal key, -1 after all equal keys,
// -2 before them, a positive value that sequence only. Nodes that empty are
// deleted; others are never merged.
inline constexpr std::int32_t kBtreeFirstSeparator = -2147483647;

int CMPBTR(std::span<const std::int32_t> key, std::int32_t mode,
           std::span<const std::int32_t> entry);  // -1, 0, 1: key and mode against entry (k key words, sequence)
void FNDBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t mode, Ptr& leaf, int& index,
            int& length, int& position,
            int& found);  // descent; position = entries before the key (the entry when found)
void PUTBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::span<const std::int32_t> integers,
            std::span<const float> reals);  // inserts after any equal keys
void PNWBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::span<const std::int32_t> integers,
            std::span<const float> reals,
            int& entered);  // inserts only a missing key; entered 1 or 0
void GETBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t& sequence,
            std::span<std::int32_t> integers, std::span<float> reals,
            int& found);  // sequence <= 0: the last entry with the key
void DELBTR(DataType type, Ptr root, std::span<const std::int32_t> key,
            std::int32_t sequence);  // sequence <= 0: the last entry with the key
void RMVBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t sequence,
            int& removed);  // removed -1, or 0 when there was none
void NXTBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t& sequence,
            std::span<std::int32_t> next_key, int& found);  // the entry after (key, sequence)
void CLRBTR(DataType type, Ptr root);                       // the root becomes an empty leaf, other nodes are deleted
void KILBTR(DataType type, Ptr root);                       // CLRBTR, then the root is deleted

// --- Nodes (10), the permutation tree (11), masses (12), element links (13) ----
// A node has an internal number (search key 1, dense 1 .. n) and one
// NODEXT (superelement type, index, external number) per entry of the
// permutation tree, chained through the entries' data words 0 (next) and 1
// (previous), node word 0 the first. Element links form a circular list
// through words 0 and 1 with a head made with the node (word 16). Entries
// are named by their AVL node handles.
using Nodext = std::array<std::int32_t, 3>;
using Xyz = std::array<float, 3>;

void NEWNOD(const Nodext& nodext, const Xyz& xyz, Ptr& node, int& ierr);  // -1020: NODEXT present
void NEWNTP(const Nodext& nodext, Ptr& node, int& ierr);                  // one more NODEXT; -1020: present (node none)
void DELNPT(Ptr entry, int& ierr);  // removes one NODEXT; -1002 for the node's only one
// NEWNOD for a caller that makes many nodes in turn: the permutation tree's
// root as GNPTR gave it (none: looked up here) and the new node's internal
// number given back, so neither is looked up once per node.
void new_node(const Nodext& nodext, const Xyz& xyz, Ptr root, Ptr& node, std::int32_t& number, int& ierr);
// -1000: elements linked, kept; -1001: had loads, deleted. Its boundary
// condition, inequalities, dependencies and set memberships are the
// caller's to remove first.
void DELNOD(Ptr node, int& ierr);
void NEWNEL(Ptr node, Ptr element);  // links an element at the end of the node's ring
// A batch of NEWNEL: while it is on, each link is made at once but its
// splice into its node's ring, and the node's element count, wait; the
// batch's end writes them node by node and then link by link in the order
// the links were made, the words NEWNEL would have written, so elements
// made over nodes in no order reach the model file in its order. A routine
// that reads or changes a ring or a count splices what waits first; so does
// the windup. `expected` links are made room for at once: a hint, as
// many as the caller foresees (READ counts its element cards' node fields).
void begin_link_batch(std::size_t expected = 0);
void end_link_batch();                                // splices what waits; the batch is off
// A command stopped halfway was taken back in the store (the model file is
// as it was before the command): what the library holds of the model in
// memory is forgotten, the waiting links of a batch dropped, not spliced,
// and the administration directory is the selected one.
void forget_stopped_command();
void DELNEL(Ptr node, Ptr element);                   // removes the element's link
void GNODIP(Ptr node, int n, int lip, Ptr& pointer);  // n >= 1 only with LIP 22 (n-th link's element)
void PNODIP(Ptr node, int n, int lip, Ptr pointer);
void SNODIP(Ptr node, int n, int lip, Ptr pointer);      // also LIP 22 and the load heads
void GNODID(Ptr node, int lidata, std::int32_t& value);  // 200 tag, 201 number, 202 elements
void PNODID(Ptr node, int lidata, std::int32_t value);   // 200 tag; a mark (selection_changes_beside_tags)
void GNODTG(Ptr node, int itagno, int& digit);           // tag digit 1 .. 5
void PNODTG(Ptr node, int itagno, int digit);            // sets one digit, keeps the others
void PNODNO(Ptr node, std::int32_t number);              // internal number through the direct key table
void GNODXZ(Ptr node, Xyz& xyz);
// In one visit of the node: the first entry, boundary condition and
// transformation GNODIP gives, and the coordinates GNODXZ gives.
struct NodeHeads {
    Ptr first_entry;
    Ptr boundary;
    Ptr transformation;
    Xyz xyz{};
};
void node_heads(Ptr node, NodeHeads& heads);
void PNODXZ(Ptr node, const Xyz& xyz);                            // keeps the node-coordinate B-tree in step
void GNODXD(Ptr node, int iwhich, std::array<float, 2>& values);  // words of switch 4 (none here)
void GNODMS(Ptr node, std::array<float, 6>& masses);
void PNODMS(Ptr node, const std::array<float, 6>& masses);
void GNEXIP(Ptr node, Nodext& nodext);  // first NODEXT; (0, 0, number) without one
void GIPNPT(const Nodext& nodext, Ptr& entry);
void GIPNID(const Nodext& nodext, Ptr& node);
void GIPNDF(Ptr& entry);            // lowest NODEXT
void GIPNPN(Ptr entry, Ptr& next);  // next in NODEXT order
void GNPTKY(Ptr entry, Nodext& nodext);
void GNPTNO(Ptr entry, std::int32_t& number);    // external node number
void GNPTIP(Ptr entry, int code, Ptr& pointer);  // 23 next, 24 previous, 5 node
void GNPTR(Ptr& root);                           // root instance of the permutation tree
void GFSNOD(Ptr& node);                          // first node in address order
void GNXNOD(Ptr node, Ptr& next);
void GNTNOD(std::int32_t n, Ptr& node);  // node with internal number n
void CNTNOD(int& nodes, int& entries);

// --- Node-coordinate search ---------------------------------------------------
// Every node of a superelement is entered in its node-coordinate B-tree
// (data-type 14) under key trunc(r / t), r its distance from (31.4 t, 0, 0)
// in 32-bit reals and t the node tolerance (a tolerance below
// kCoordinateKeyFloor keys with the floor; keys saturate at
// kCoordinateKeyMax). A search tests the nodes of the keys around the
// point's and returns those within t, by descending key and sequence. The
// tree is kept in step while the coordinate flag is on; one that may have
// gone out of step is rebuilt before it is searched.
inline constexpr float kCoordinateKeyFloor = 1.0e-6f;
inline constexpr std::int32_t kCoordinateKeyMax = 2147483646;

float NODTOL();         // the node tolerance, real setting 201
void NODDST(int flag);  // keeping nodes in the tree off (0) or on (1); needs switch 1
void BLDNBT();          // rebuilds the current superelement's tree, flag on
// Room in the current superelement's coordinate index for `more` nodes, as
// many as a caller about to make them foresees: a hint, nothing changes in
// the model.
void expect_nodes(std::size_t more);
void GNBTRT(Ptr& root);  // root of the current directory's tree
void GIPNCO(const Xyz& xyz, Ptr& node, float& distance, std::int32_t& key, std::int32_t& low, std::int32_t& high,
            std::int32_t& sequence);  // first node within tolerance, or none
void GIPNCN(const Xyz& xyz, std::int32_t& key, std::int32_t low, std::int32_t high, std::int32_t& sequence,
            float& distance, Ptr& node);  // continues from the cursor

// --- Elements (20) and their node trees and per-node data (21) ----------------------
// Kind 1, superelement element: (ISUTP, ISUIN), a node tree, a T-MATRIX.
// Kind 2, basic element: IELNX (0 .. LARGEST-INTEGER - 1), element type,
// nodes and property pointers. Key 1 is the internal number (dense), key 2
// ISUTP or IELNX - LARGEST-INTEGER (basic elements first).
void NEWELS(std::int32_t isutp, std::int32_t isuin, int nodes_given, std::span<const Ptr> nodes, int n, Ptr& element,
            int& ierr);  // -1002: (ISUTP, ISUIN) present
void NEWELB(std::int32_t type, std::int32_t ielnx, int nodes_given, std::span<const Ptr> nodes, int n, Ptr& element,
            int& ierr);  // -1001: IELNX present
// NEWELB with the nodes given and the extra word (LIDATA 211) set at once,
// for a caller that has found no element with IELNX (GIPELB) just before:
// one store call fills the element, as when PELIDT set the word after.
void new_basic_element(std::int32_t type, std::int32_t ielnx, std::int32_t extra, std::span<const Ptr> nodes,
                       Ptr& element, int& ierr);
void DELEL(Ptr element, int& ierr);  // -1003: had loads, deleted all the same
void GELIP(Ptr element, int ixnod, int lip, Ptr& pointer);
void SELIP(Ptr element, int ixnod, int lip, Ptr pointer);  // moves node links for LIP 5
void PELIP(Ptr element, int ixnod, int lip, Ptr pointer);  // SELIP without the load words
// The nodes of an element by node index 1 .. NNOD, each as GELIP gives it
// (LIP 5): a superelement element's node tree is walked once in key order,
// not searched from its root for every index.
void element_nodes(Ptr element, std::vector<Ptr>& nodes);
void GELIDT(Ptr element, int lidata, std::int32_t& value);
// In one visit of the element: the kind and node count GELIDT gives, and
// for a basic element (kind 2) its element type, 0 for any other kind.
struct ElementHeads {
    std::int32_t kind = 0;
    std::int32_t node_count = 0;
    std::int32_t type = 0;
};
void element_heads(Ptr element, ElementHeads& heads);
// 210 both kinds; 206, 207, 211 basic elements. 206 re-keys with NEWELB's
// checks: -1001 when another element has the IELNX, nothing changed.
void PELIDT(Ptr element, int lidata, std::int32_t value, int& ierr);
void GELTG(Ptr element, int itagno, int& digit);  // tag digit 1 .. 4
void GELTMT(Ptr element, std::span<float, 12> matrix);
void PELTMT(Ptr element, std::span<const float, 12> matrix);
void GELBIP(Ptr element, int maximum, std::span<Ptr> nodes, int& n);  // first min(maximum, n) nodes
void GELZVC(Ptr element, int ixnod, Xyz& vector);                     // zeros without a code-8 entry
void PELZVC(Ptr element, int ixnod, const Xyz& vector);
void GIPELS(std::int32_t isutp, std::int32_t isuin, Ptr& element);
// NEWELS for a caller that knows no element of the current superelement
// includes (ISUTP, ISUIN), from superelement_indices: the same element,
// made without stepping back over every element of the type.
void new_superelement_element(std::int32_t isutp, std::int32_t isuin, int nodes_given, std::span<const Ptr> nodes,
                              int n, Ptr& element, int& ierr);
// The ISUIN of every superelement element of type ISUTP in the current
// superelement, in key order: one walk over the elements of the type.
std::vector<std::int32_t> superelement_indices(std::int32_t isutp);
void GIPELB(std::int32_t ielnx, Ptr& element);
void GELXSQ(std::int32_t n, std::int32_t& isutp, std::int32_t& isuin, std::int32_t& ielnx,
            Ptr& element);                 // n-th in key-2 order
void GNTEL(std::int32_t n, Ptr& element);  // internal number n
void GFSEL(Ptr& element);
void GNXEL(Ptr element, Ptr& next);
void CNTEL(int& count);

// --- Boundary conditions (50), linear dependencies (60), inequalities (61) ----------
using Bndcod = std::array<std::int32_t, 6>;
void NEWBND(std::int32_t number, const Bndcod& codes, Ptr head, Ptr& pointer,
            int& ierr);  // -1050: number (not 0) present; unnumbered ones are keyed 0
void GBNDIP(Ptr pointer, std::int32_t& number, Bndcod& codes, Ptr& head);
void PBNDIP(Ptr pointer, std::int32_t number, const Bndcod& codes, Ptr head);  // 0 keeps the key
void DELBND(Ptr pointer);
// Finds or appends the chain entry of this identity and sets C(i, j); head
// is the chain's first entry (none: a new chain).
void PDEPCO(Ptr& head, std::int32_t kind1, Ptr dependent, std::int32_t kind2, std::span<const Ptr> independent,
            std::span<const std::int32_t> codes, int n, float value, int i, int j, int& ierr);
void GIPDEP(Ptr head, std::int32_t kind1, Ptr dependent, std::int32_t kind2, std::span<const Ptr> independent,
            std::span<const std::int32_t> codes, int n, Ptr& entry);
void GDEPIP(Ptr entry, Ptr& dependent, std::int32_t& kind2, std::span<Ptr> independent, std::span<std::int32_t> codes,
            std::int32_t& kind1, std::array<float, 36>& coefficients, int& count,
            std::int32_t& chain_count);  // count: capacity in, pairs given out
void GDEPNX(Ptr entry, Ptr& next);
void DELDEP(Ptr entry);  // this entry only
void NEWIEQ(Ptr node1, Ptr node2, const std::array<float, 42>& values, const std::array<std::int32_t, 42>& codes,
            Ptr& pointer, int& ierr);
void GIEQIP(Ptr pointer, Ptr& node1, Ptr& node2, std::array<float, 42>& values, std::array<std::int32_t, 42>& codes,
            int& ierr);  // ierr untouched unless 1
void PIEQLK(Ptr pointer, Ptr link);
void GIEQLK(Ptr pointer, Ptr& link);
void CNTIEQ(int& count);
void GFSIEQ(Ptr& pointer);
void GNXIEQ(Ptr pointer, Ptr& next);

// --- Transformations (70) ------------------------------------------------------------
void NEWTRN(std::int32_t number, std::span<const float, 12> matrix, Ptr& pointer,
            int& ierr);  // -1060: number (not 0) present
void PTRNDT(Ptr pointer, std::int32_t number, std::span<const float, 12> matrix);
void GTRNDT(Ptr pointer, std::int32_t& number, std::span<float, 12> matrix);
void PTRNKD(Ptr pointer, std::int32_t kind);
void GTRNKD(Ptr pointer, std::int32_t& kind);
void PTRNIP(Ptr pointer, int code, Ptr value);  // 114 or 115 (name)
void GTRNIP(Ptr pointer, int code, Ptr& value);
void GTRNI2(Ptr pointer, int code, Ptr& value);
void GIPTRN(std::int32_t number, Ptr& pointer);
void GNTTRN(std::int32_t n, Ptr& pointer);
void CNTTRN(int& count);
void DELTRN(Ptr pointer);

// --- Virtual arrays ----------------------------------------------------------
// Index-to-value arrays (indices from 1) in pages of E + 3 words of a page
// data-type (230 unless named): 0 unused, 1 first index covered, 2 span (1
// in a data page, E^h in an index page of height h), 3 .. E + 2 the values
// or the child pages (-1 where none). The pages form a tree that grows
// upwards; an array is named by its root page between openings. At most
// kArraySlots arrays are open; each keeps its current page pinned.
inline constexpr int kArraySlots = 25;

void FIXARR(int page_type, Ptr root, int& slot, int& ierr);       // open; type -1 is 230; root none: new array
void RELARR(Ptr& root, int slot, int& ierr);                      // close; the root to keep (none when never written)
void DELARR(int slot, int& ierr);                                 // delete every page and close
void GEIARR(int slot, int index, std::int32_t& value);            // 0 where never written
void GEPARR(int slot, int index, Ptr& value);                     // none where never written
void PUIARR(int slot, int index, std::int32_t value, int& ierr);  // ierr: the store's status when a page cannot be made
void PUPARR(int slot, int index, Ptr value, int& ierr);

void reset_for_tests();  // back to the state before start-up

}  // namespace pg
