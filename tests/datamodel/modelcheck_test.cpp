// The checker's view of the assembly tree, the elements and the loads: a
// model made through the data model is sound, and one word changed where the
// program finds its superelements and occurrences by (type, number), keeps
// their levels, counts the words it reads or follows a tree or a loaded
// object is reported.
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"
#include "store/dorvel.h"

#include "tests/datamodel/model.h"
#include "tools/modelcheck/modelcheck.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
namespace asu = pg::layout::asu;
namespace se = pg::layout::element::superelement;

Ptr occurrence(std::int32_t type, std::int32_t index)
{
    Ptr p;
    int ierr = 0;
    pg::GIPASU(type, index, p, ierr);
    EXPECT_FALSE(p.is_none()) << "occurrence (" << type << ", " << index << ")";
    return p;
}

// A word of an occurrence, written as a damaged file would hold it.
void put_occurrence_word(std::int32_t type, std::int32_t index, int word, std::int32_t value)
{
    const Ptr p = occurrence(type, index);
    pg::AdministrationScope admin("TEST");
    pg::View(DataType::ActualSuperelement, p).puti(word, value);
}

// A superelement element of the current superelement naming an occurrence,
// on no nodes.
Ptr superelement_element(std::int32_t type, std::int32_t index)
{
    Ptr p;
    int ierr = 0;
    pg::NEWELS(type, index, 0, {}, 0, p, ierr);
    EXPECT_EQ(ierr, 0);
    return p;
}

// The directory record a superelement names, written as a damaged file
// would hold it.
void put_directory_of(std::int32_t type, std::int32_t record)
{
    pg::AdministrationScope admin("TEST");
    Ptr p;
    int ierr = 0;
    pg::GIPSEL(type, 0, p, ierr);
    ASSERT_FALSE(p.is_none());
    pg::View(DataType::Prototype, p).puti(pg::layout::prototype::Directory, record);
}

std::int32_t directory_of(std::int32_t type)
{
    pg::AdministrationScope admin("TEST");
    Ptr p;
    int ierr = 0;
    pg::GIPSEL(type, 0, p, ierr);
    return pg::View(DataType::Prototype, p).geti(pg::layout::prototype::Directory);
}

void select(std::int32_t type)
{
    int ierr = 0;
    pg::CURSEL(type, 0, ierr);
    ASSERT_EQ(ierr, 0);
}

// The checker's findings on the model, saved and closed as a run ends.
std::vector<std::string> saved_findings(TestModel& model)
{
    select(-1);
    model.close();
    std::vector<std::byte> bytes;
    std::string error;
    EXPECT_TRUE(modelcheck::load(model.path(), bytes, error)) << error;
    return modelcheck::check(modelcheck::Image(std::move(bytes)));
}

// First-level superelements 1 and 2 and the assembly 10 of 1 twice and 2,
// each with its element in 10; then the damage; the checker's findings on
// the file saved.
Ptr make_tree()
{
    int ierr = 0;
    std::int32_t index = 0;
    for (std::int32_t type : {1, 2, 10}) {
        pg::NEWSEL(type, 0, ierr);
        pg::NEWASU(0, type, index, ierr);
    }
    pg::NEWASU(10, 1, index, ierr);
    pg::NEWASU(10, 2, index, ierr);
    pg::NEWASU(10, 1, index, ierr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(ierr, 0);
    select(10);
    superelement_element(1, 1);
    superelement_element(2, 1);
    return superelement_element(1, 2);
}

std::vector<std::string> findings(const std::function<void(Ptr element)>& damage)
{
    TestModel model;
    damage(make_tree());
    return saved_findings(model);
}

// The lines of the stop `body` makes the program take, none when it goes on.
std::vector<std::string> stop_of(TestModel& model, const std::function<void()>& body)
{
    try {
        body();
        return {};
    } catch (const jurvak::ExitRequested&) {
    }
    std::vector<std::string> lines = TestModel::shown();
    model.arm();
    return lines;
}

bool any_holds(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(ModelcheckTree, ASoundAssemblyTreeHasNoFinding)
{
    EXPECT_EQ(findings([](Ptr) {}), std::vector<std::string>{});
}

TEST(ModelcheckTree, LevelsAndOccurrenceNumbersAtOddsWithTheTreeAreReported)
{
    struct Case {
        const char* what;
        std::function<void(Ptr element)> damage;
        const char* finding;
    };
    const Case cases[] = {
        {"a leaf one level up", [](Ptr) { put_occurrence_word(2, 1, asu::Level, 2); },
         "(2, 1) stores level 2, its children make it 1"},
        {"an assembly one level down", [](Ptr) { put_occurrence_word(10, 1, asu::Level, 1); },
         "(10, 1) stores level 1, its children make it 2"},
        {"the root's level", [](Ptr) { put_occurrence_word(0, 1, asu::Level, 4); }, "stores level 4"},
        {"a copy numbered as its prototype occurrence", [](Ptr) { put_occurrence_word(1, 2, asu::Index, 1); },
         "are both number 1 of type 1"},
        {"a prototype occurrence renumbered", [](Ptr) { put_occurrence_word(10, 1, asu::Index, 129); },
         "superelement type 10 has no occurrence 1"},
        {"an occurrence numbered 0", [](Ptr) { put_occurrence_word(1, 2, asu::Index, 0); }, "is numbered 0"},
        {"a type word that is not the key", [](Ptr) { put_occurrence_word(2, 1, asu::Type, 3); }, "holds type 3, keyed 2"},
        {"a later sibling linking back to the parent",
         [](Ptr) { put_occurrence_word(1, 2, asu::Back, occurrence(10, 1).value); }, "links back to"},
        {"the root linking back to itself", [](Ptr) { put_occurrence_word(0, 1, asu::Back, occurrence(0, 1).value); },
         "the root"},
        {"an element naming an occurrence 10 does not include",
         [](Ptr element) {
             select(10);
             pg::View(DataType::Element, element).puti(se::Index, 3);
         },
         "names occurrence (1, 3), which superelement type 10 does not include"},
        {"an element naming the occurrence another names",
         [](Ptr element) {
             select(10);
             pg::View(DataType::Element, element).puti(se::Index, 1);
         },
         "both name occurrence (1, 1)"},
        {"a superelement's directory past the file's end", [](Ptr) { put_directory_of(2, 100000); },
         "word 2 names directory record 100000, outside the file's"},
        {"a superelement naming the main directory", [](Ptr) { put_directory_of(2, 1); },
         "names record 1, no superelement directory of the ring"},
        {"two superelements naming one directory", [](Ptr) { put_directory_of(2, directory_of(1)); },
         ", as directory 1 type 1000: instance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = findings(c.damage);
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
    }
}

// An instance found through its key whose own word holds another value
// than the key: the program, looking it up, stops naming its data-type, as
// the checker reports it.
TEST(ModelcheckTree, InstancesHoldingAnotherValueThanTheirKeyStopTheLookUp)
{
    struct Case {
        const char* what;
        std::function<void(Ptr element)> damage;
        std::function<void()> lookup;
        const char* stop;
    };
    const auto put_type_of = [](std::int32_t type, std::int32_t value) {
        pg::AdministrationScope admin("TEST");
        Ptr p;
        int ierr = 0;
        pg::GIPSEL(type, 0, p, ierr);
        pg::View(DataType::Prototype, p).puti(pg::layout::prototype::Type, value);
    };
    const Case cases[] = {
        {"an occurrence", [](Ptr) { put_occurrence_word(2, 1, asu::Type, 3); },
         [] {
             Ptr p;
             int ierr = 0;
             pg::GIPASU(2, 1, p, ierr);
         },
         "DATA-TYPE   1010: ERROR IN LIST OF DATA-INSTANCES."},
        {"a superelement", [&](Ptr) { put_type_of(2, 3); },
         [] {
             int ierr = 0;
             pg::CURSEL(2, 0, ierr);
         },
         "DATA-TYPE   1000: ERROR IN LIST OF DATA-INSTANCES."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> stop;
        {
            TestModel model;
            c.damage(make_tree());
            stop = stop_of(model, c.lookup);
        }
        EXPECT_TRUE(any_holds(stop, c.stop)) << testing::PrintToString(stop);
        EXPECT_NE(findings(c.damage), std::vector<std::string>{});
    }
}

// The words of an instance, written as a damaged file would hold them.
void put_word(DataType type, Ptr p, int word, std::int32_t value) { pg::View(type, p).puti(word, value); }

std::int32_t get_word(DataType type, Ptr p, int word) { return pg::View(type, p).geti(word); }

// An AVL node's instance from its handle, as tree words hold it.
Ptr avl_node(std::int32_t handle) { return Ptr(handle - 8); }

// What the loads and elements of assembly 10 hold: nodes, a basic element
// on two of them, a superelement element with a node tree, and loads of
// one index word on a node, of two on the superelement element and a
// global one.
struct Loaded {
    std::vector<Ptr> nodes;
    Ptr basic;
    Ptr superelement;
    Ptr node_load;
    Ptr element_load;
    Ptr global_load;
};

Ptr load(std::int32_t load_case, int kind, Ptr object, std::vector<std::int32_t> index, int ni, int nr)
{
    Ptr entry;
    int ierr = 0;
    pg::NEWLOD(load_case, kind, object, static_cast<int>(index.size()), index, ni, nr, entry, ierr);
    EXPECT_EQ(ierr, 0);
    return entry;
}

Loaded make_loaded()
{
    int ierr = 0;
    std::int32_t index = 0;
    for (std::int32_t type : {1, 10}) {
        pg::NEWSEL(type, 0, ierr);
        pg::NEWASU(0, type, index, ierr);
    }
    pg::NEWASU(10, 1, index, ierr);
    EXPECT_EQ(ierr, 0);
    select(10);
    Loaded m;
    for (std::int32_t i = 1; i <= 3; ++i) {
        Ptr node;
        pg::NEWNOD({1, 1, i}, {static_cast<float>(i), 0, 0}, node, ierr);
        m.nodes.push_back(node);
    }
    pg::NEWELB(15, 7, 1, std::span(m.nodes).first(2), 2, m.basic, ierr);
    pg::NEWELS(1, 1, 1, std::span(m.nodes).last(2), 2, m.superelement, ierr);
    EXPECT_EQ(ierr, 0);
    m.node_load = load(1, 2, m.nodes[0], {1}, 0, 6);
    m.element_load = load(1, 9, m.superelement, {3, 1}, 2, 1);
    const std::array<std::int32_t, 2> lower_case = {1, 0};
    const std::array<float, 1> factor = {1.0F};
    pg::PLODAR(m.element_load, 2, lower_case, 1, factor);  // a combination term: lower case 1
    m.global_load = load(2, 1, Ptr::none(), {1}, 0, 3);
    return m;
}

std::vector<std::string> load_findings(const std::function<void(const Loaded&)>& damage)
{
    TestModel model;
    damage(make_loaded());
    return saved_findings(model);
}

// What the program says, checking the loads before it walks the load cases
// of the damaged model: the lines of its stop, none when it goes on.
std::vector<std::string> load_stop(const std::function<void(const Loaded&)>& damage)
{
    TestModel model;
    damage(make_loaded());
    try {
        pg::check_loads("LOADCK");
        return {};
    } catch (const jurvak::ExitRequested&) {
    }
    std::vector<std::string> lines = TestModel::shown();
    model.arm();
    return lines;
}

namespace el = pg::layout::element;
namespace ld = pg::layout::load_data;
namespace lh = pg::layout::load_head;

// The root node of a superelement element's node tree, or of a load head's
// index tree.
Ptr root_node(Ptr element)
{
    const Ptr root(get_word(DataType::Element, element, se::NodeTree));
    return avl_node(get_word(DataType::ElementNodeTree, root, 0));
}

Ptr head_of(Ptr entry) { return Ptr(get_word(DataType::LoadData, entry, ld::Head)); }

// The administration directory's type table with one of the data model's
// types renumbered: the program, looking that type up, would stop.
TEST(ModelcheckTree, AnAdministrationDirectoryWithoutOneOfItsTypesIsReported)
{
    TestModel model;
    int ierr = 0;
    std::int32_t index = 0;
    pg::NEWSEL(1, 0, ierr);
    pg::NEWASU(0, 1, index, ierr);
    ASSERT_EQ(ierr, 0);
    select(-1);
    model.close();
    std::vector<std::byte> bytes;
    std::string error;
    ASSERT_TRUE(modelcheck::load(model.path(), bytes, error)) << error;
    EXPECT_EQ(modelcheck::check(modelcheck::Image(bytes)), std::vector<std::string>{});
    // Record 1's first type entry names its type in word 12: 1000, made 1001.
    const std::size_t at = 4 * (dorvel::kTableStart + dorvel::kEntryType - 1);
    ASSERT_EQ(std::to_integer<int>(bytes[at]) | std::to_integer<int>(bytes[at + 1]) << 8, 1000);
    bytes[at] = std::byte{0xE9};
    const std::vector<std::string> lines = modelcheck::check(modelcheck::Image(std::move(bytes)));
    EXPECT_TRUE(any_holds(lines, "no data-type 1000 of the data model")) << testing::PrintToString(lines);
}

TEST(ModelcheckLoadsAndElements, ASoundModelWithLoadsAndNodeTreesHasNoFinding)
{
    EXPECT_EQ(load_findings([](const Loaded&) {}), std::vector<std::string>{});
    // Per-node entries of a basic element: the section of its second node,
    // and the Z vectors.
    EXPECT_EQ(load_findings([](const Loaded& m) {
                  pg::SELIP(m.basic, 2, pg::lip::PerNodeSection + 1, m.nodes[0]);
                  pg::SELIP(m.basic, 1, pg::lip::PerNodeSection, m.nodes[1]);
              }),
              std::vector<std::string>{});
    EXPECT_EQ(load_stop([](const Loaded&) {}), std::vector<std::string>{});
    // The load case's words between those of kinds 18 and 30 name no head.
    EXPECT_EQ(load_stop([](const Loaded& m) {
                  const Ptr load_case(get_word(DataType::LoadData, m.node_load, ld::Case));
                  put_word(DataType::LoadCase, load_case, pg::layout::load_case::Heads + 18, -5);
              }),
              std::vector<std::string>{});
}

// Loads that the chains from their load case no longer reach, or reach
// through a head or load naming another: the program, about to walk the
// load cases, stops naming the damaged data-type rather than leave them
// out of what it prints and writes, and the checker reports the model.
TEST(ModelcheckLoadsAndElements, LoadsTheLoadCaseChainsDoNotReachStopTheProgramAndAreReported)
{
    namespace lc = pg::layout::load_case;
    const auto case_of = [](Ptr entry) { return Ptr(get_word(DataType::LoadData, entry, ld::Case)); };
    struct Case {
        const char* what;
        std::function<void(const Loaded&)> damage;
        const char* finding;
        int type;
    };
    const Case cases[] = {
        {"a load case's node-load word none",
         [&](const Loaded& m) { put_word(DataType::LoadCase, case_of(m.node_load), lc::Heads + 2 - 1, -1); },
         "of load kind 2 is in no chain of its load case", 111},
        {"a head's older head in its load case cut off",
         [](const Loaded& m) {
             const Ptr newer = head_of(load(1, 2, m.nodes[1], {1}, 0, 6));
             put_word(DataType::LoadHead, newer, lh::OlderInCase, -1);
         },
         "of load kind 2 is in no chain of its load case", 111},
        {"a head naming another head before it",
         [](const Loaded& m) {
             put_word(DataType::LoadHead, head_of(m.node_load), lh::NewerInCase, head_of(m.element_load).value);
         },
         "word 4 names", 111},
        {"a head of another load case in the chain",
         [&](const Loaded& m) {
             put_word(DataType::LoadHead, head_of(m.node_load), lh::Case, case_of(m.global_load).value);
         },
         "the heads of kind 2 of instance", 111},
        {"a load cut from its head's chain",
         [](const Loaded& m) {
             load(1, 2, m.nodes[0], {2}, 0, 6);
             put_word(DataType::LoadData, m.node_load, ld::Next, -1);
         },
         "is in no chain of its head", 113},
        {"a load cut from its index node's chain",
         [](const Loaded& m) {
             load(1, 9, m.superelement, {3, 2}, 2, 1);
             put_word(DataType::LoadData, m.element_load, ld::Next, -1);
         },
         "is in no chain of its head", 113},
        {"a load naming a head it is not in",
         [](const Loaded& m) { put_word(DataType::LoadData, m.node_load, ld::Head, head_of(m.global_load).value); },
         "reached from head", 113},
        {"a head's last load going on into the chain of another head",
         [](const Loaded& m) { put_word(DataType::LoadData, m.element_load, ld::Next, m.node_load.value); },
         "is in the chains of head", 113},
        {"an element load naming no element",
         [](const Loaded& m) { put_word(DataType::LoadHead, head_of(m.element_load), lh::Object, -1); },
         "word 7 names -1", 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = load_findings(c.damage);
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
        const std::vector<std::string> stop = load_stop(c.damage);
        EXPECT_TRUE(any_holds(stop, "SYSTEM ERROR IN ROUTINE: LOADCK")) << testing::PrintToString(stop);
        EXPECT_TRUE(any_holds(stop, "DATA-TYPE    " + std::to_string(c.type) + ": ERROR IN LIST OF DATA-INSTANCES."))
            << testing::PrintToString(stop);
    }
}

// A load case whose number word is no longer its key (a flipped bit):
// WRITE and PRINT, which read the number through GLCADT, stop naming the
// load cases as damaged instead of writing another number, and the checker
// reports the model.
TEST(ModelcheckLoadsAndElements, ALoadCaseNumberedOtherThanItsKeyStopsItsReadAndIsReported)
{
    namespace lc = pg::layout::load_case;
    const auto case_of = [](const Loaded& m) { return Ptr(get_word(DataType::LoadData, m.node_load, ld::Case)); };
    const auto renumber = [&](const Loaded& m) { put_word(DataType::LoadCase, case_of(m), lc::Number, 0); };
    const std::vector<std::string> findings = load_findings(renumber);
    EXPECT_TRUE(any_holds(findings, "numbered 0, its key 1")) << testing::PrintToString(findings);

    TestModel model;
    const Loaded m = make_loaded();
    std::int32_t number = 0;
    pg::GLCADT(case_of(m), pg::lidata::LoadCaseNumber, number);
    EXPECT_EQ(number, 1);
    renumber(m);
    try {
        pg::GLCADT(case_of(m), pg::lidata::LoadCaseNumber, number);
        ADD_FAILURE() << "GLCADT read load case number " << number;
    } catch (const jurvak::ExitRequested&) {
    }
    const std::vector<std::string> stop = TestModel::shown();
    model.arm();
    EXPECT_TRUE(any_holds(stop, "SYSTEM ERROR IN ROUTINE: GLCADT")) << testing::PrintToString(stop);
    EXPECT_TRUE(any_holds(stop, "DATA-TYPE    110: ERROR IN LIST OF DATA-INSTANCES.")) << testing::PrintToString(stop);
}

// Each a word the program reads by its layout: a count that runs past the
// instance, a kind it does not know, a tree or a loaded object that names
// what is not there.
TEST(ModelcheckLoadsAndElements, WordsReadPastTheLayoutOrNamingNothingAreReported)
{
    constexpr int kKeyLength = 6, kKey = 8;
    struct Case {
        const char* what;
        std::function<void(const Loaded&)> damage;
        const char* finding;
    };
    const Case cases[] = {
        {"a load with more integers than words",
         [](const Loaded& m) { put_word(DataType::LoadData, m.element_load, ld::IntegerCount, 40); },
         "its layout and counts make it 52"},
        {"a load with fewer reals than words",
         [](const Loaded& m) { put_word(DataType::LoadData, m.node_load, ld::RealCount, 2); },
         "its layout and counts make it 13"},
        {"a basic element with more nodes than words",
         [](const Loaded& m) { put_word(DataType::Element, m.basic, el::NodeCount, 9); },
         "element of kind 2 with 9 nodes"},
        {"an element of a third kind", [](const Loaded& m) { put_word(DataType::Element, m.basic, el::Kind, 3); },
         "is of kind 3, neither 1 nor 2"},
        {"a superelement element with more nodes than its tree",
         [](const Loaded& m) { put_word(DataType::Element, m.superelement, el::NodeCount, 3); },
         "has 3 nodes, its node tree 2"},
        {"a node tree entry naming no node",
         [](const Loaded& m) {
             put_word(DataType::ElementNodeTree, root_node(m.superelement), kKey + 1, m.nodes[2].value + 1);
         },
         "no live instance of type 10"},
        {"a node tree entry at a position the element does not have",
         [](const Loaded& m) {
             const Ptr root = root_node(m.superelement);
             const std::int32_t right = get_word(DataType::ElementNodeTree, root, 3);
             put_word(DataType::ElementNodeTree, avl_node(right), kKey, 5);
         },
         "first 5, and 1 data words in tree place 2"},
        {"a tree node whose key runs past its words",
         [](const Loaded& m) { put_word(DataType::ElementNodeTree, root_node(m.superelement), kKeyLength, 513); },
         "holds a key of 513 and 1 data words"},
        {"an index tree entry naming no load",
         [](const Loaded& m) {
             const Ptr root(get_word(DataType::LoadHead, head_of(m.element_load), lh::First));
             const Ptr node = avl_node(get_word(DataType::LoadIndexTree, root, 0));
             put_word(DataType::LoadIndexTree, node, kKey + 1, m.node_load.value + 1);
         },
         "no live instance of type 113"},
        {"a header of fewer real slots than the program reads",
         [](const Loaded&) {
             pg::AdministrationScope admin("TEST");
             put_word(DataType::Header, pg::header_instance(), pg::layout::header::RealSlots, 11);
         },
         "header word 9 counts 11 slots, not 100"},
        {"a load of two index words hanging from no index node",
         [](const Loaded& m) { put_word(DataType::LoadData, m.element_load, ld::IndexNode, -1); }, "names -1, its head"},
        {"a load of no head", [](const Loaded& m) { put_word(DataType::LoadData, m.node_load, ld::Head, -1); },
         "names -1, no live instance of type 111"},
        {"a load case's node loads headed by the head of another kind",
         [](const Loaded& m) {
             const Ptr load_case(get_word(DataType::LoadHead, head_of(m.node_load), lh::Case));
             put_word(DataType::LoadCase, load_case, pg::layout::load_case::Heads + 2 - 1, head_of(m.element_load).value);
         },
         "the heads of kind 2 of instance"},
        {"an identification followed by the permutation tree's root",
         [](const Loaded& m) {
             Ptr entry;
             pg::GNODIP(m.nodes[0], 0, pg::lip::FirstEntry, entry);
             Ptr root;
             pg::GNPTR(root);
             put_word(DataType::NodePermutationTree, avl_node(entry.value), kKey + 3, root.value + 8);
         },
         "a tree root, not an entry"},
        {"an element load on no element",
         [](const Loaded& m) { put_word(DataType::LoadHead, head_of(m.element_load), lh::Object, 8198); },
         "word 7 names 8198, no live instance of type 20"},
        {"a node load on no node",
         [](const Loaded& m) { put_word(DataType::LoadHead, head_of(m.node_load), lh::Object, -1); },
         "word 7 names -1, no live instance of type 10"},
        {"a global load on a node",
         [](const Loaded& m) { put_word(DataType::LoadHead, head_of(m.global_load), lh::Object, m.nodes[0].value); },
         "a load of kind 1 has no object"},
        {"a load kind that does not exist",
         [](const Loaded& m) { put_word(DataType::LoadHead, head_of(m.node_load), lh::Kind, 25); }, "is of load kind 25"},
        {"a superelement element naming no node tree",
         [](const Loaded& m) { put_word(DataType::Element, m.superelement, se::NodeTree, -1); },
         "word 3 names -1, no live instance of type 21"},
        {"a head of two index words naming no index tree",
         [](const Loaded& m) { put_word(DataType::LoadHead, head_of(m.element_load), lh::First, -1); },
         "word 8 names -1, no live instance of type 112"},
        {"a node counting more elements than its ring links",
         [](const Loaded& m) { put_word(DataType::Node, m.nodes[0], pg::layout::node::ElementCount, 2); },
         "counts 2 elements, its ring from"},
        {"a node of one element without a ring",
         [](const Loaded& m) { put_word(DataType::Node, m.nodes[0], pg::layout::node::LinkRing, -1); },
         "counts 1 elements, its ring from -1 links 0"},
        {"a per-node entry taken for the Z vectors",
         [](const Loaded& m) {
             pg::SELIP(m.basic, 2, pg::lip::PerNodeSection + 1, m.nodes[0]);
             const Ptr entry(get_word(DataType::Element, m.basic, el::basic::FirstPerNode));
             put_word(DataType::ElementNodeTree, entry, pg::layout::per_node::Code, 8);
         },
         "per-node entry"},
        {"a per-node entry followed by no entry",
         [](const Loaded& m) {
             pg::SELIP(m.basic, 2, pg::lip::PerNodeSection + 1, m.nodes[0]);
             const Ptr entry(get_word(DataType::Element, m.basic, el::basic::FirstPerNode));
             put_word(DataType::ElementNodeTree, entry, pg::layout::per_node::Next, 5);
         },
         "names 5 next, no live instance"},
        {"eleven index words",
         [](const Loaded& m) { put_word(DataType::LoadHead, head_of(m.element_load), lh::IndexWords, 11); },
         "has 11 index words"},
        {"an internal number no node holds, a renumbering cut short",
         [](const Loaded& m) { dorvel::UPDKEY(pg::number(DataType::Node), m.nodes[2].value, 1, 2, 0); },
         "key 1: pair 3 names -1, yet 3 instances are live"},
        {"a combination term naming lower load case 0",
         [](const Loaded& m) { put_word(DataType::LoadData, m.element_load, ld::Values, 0); },
         "names lower load case 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = load_findings(c.damage);
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
    }
}

// B-tree nodes as the program reads them: the name tree of enough names
// to grow three levels is sound; a node with a damaged head or a child that
// is not one level down stops the program's search through it (FNDBTR),
// and the checker reports it.
TEST(ModelcheckLoadsAndElements, DamagedBtreeNodesStopTheSearchAndAreReported)
{
    namespace bt = pg::layout::btree;
    constexpr DataType kTree = DataType::NameBtree;
    const auto root = [] { return Ptr(dorvel::GPTNXT(pg::number(kTree), 1)); };
    const auto first_child = [&] {
        const std::int32_t k = get_word(kTree, root(), bt::KeyWords);
        return Ptr(get_word(kTree, root(), bt::FirstEntry + k + 1));
    };
    const auto deep = [&](const Loaded&) {
        for (int i = 1; i <= 600; ++i) {
            const std::string text = "NAME " + std::to_string(i);
            Ptr name;
            int status = 0, ierr = 0;
            pg::NEWNAM(text, static_cast<int>(text.size()), name, status, ierr);
            ASSERT_EQ(ierr, 0);
        }
        ASSERT_EQ(get_word(kTree, root(), bt::Level), 3);
    };
    EXPECT_EQ(load_findings(deep), std::vector<std::string>{});
    // Entry p's first key word in a node: an inner node's entries are a
    // key, its sequence word and a child, a leaf's a key, its sequence word
    // and the data words.
    const auto put_key = [&](Ptr node, int p, std::int32_t value) {
        const std::int32_t k = get_word(kTree, node, bt::KeyWords);
        const std::int32_t words = get_word(kTree, node, bt::Level) > 1
                                       ? k + 2
                                       : k + 1 + get_word(kTree, node, bt::IntegerWords) +
                                             get_word(kTree, node, bt::RealWords);
        put_word(kTree, node, bt::FirstEntry + (p - 1) * words, value);
    };
    const auto first_leaf = [&] {
        const Ptr child = first_child();
        const std::int32_t k = get_word(kTree, child, bt::KeyWords);
        return Ptr(get_word(kTree, child, bt::FirstEntry + k + 1));
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* finding;
        bool search_stops = true;  // else the search goes on, misled or not
    };
    const Case cases[] = {
        {"a root of more entries than a node takes", [&] { put_word(kTree, root(), bt::Entries, 23); },
         "holds level 3 and 23 entries"},
        {"a root of keys of no words", [&] { put_word(kTree, root(), bt::KeyWords, 0); },
         "holds keys of 0 words"},
        {"a child two levels down", [&] { put_word(kTree, first_child(), bt::Level, 1); },
         "no node of its tree one level down"},
        {"a node listed after no node", [&] { put_word(kTree, first_child(), bt::Next, 5); }, "word 4 names 5",
         false},  // the list is walked only when a tree is emptied
        {"a separator above the keys of its child",
         [&] { put_key(root(), 2, std::numeric_limits<std::int32_t>::max()); }, "out of the tree's key order", false},
        {"a leaf key below the one before it",
         [&] { put_key(first_leaf(), 2, std::numeric_limits<std::int32_t>::min()); },
         "entry 2 holds key -2147483648 out of the tree's key order", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto damage = [&](const Loaded& m) {
            deep(m);
            c.damage();
        };
        const std::vector<std::string> lines = load_findings(damage);
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
        if (!c.search_stops)
            continue;
        TestModel model;
        damage(make_loaded());
        const std::vector<std::string> stop = stop_of(model, [&] {
            const std::int32_t key[] = {0, 0};
            Ptr leaf;
            int index = 0, length = 0, position = 0, found = 0;
            pg::FNDBTR(kTree, root(), key, 0, leaf, index, length, position, found);
        });
        EXPECT_TRUE(any_holds(stop, "FNDBTR")) << testing::PrintToString(stop);
    }
}

// A name or description line counting fewer than no characters, or more
// than its words hold: the program stops when it reads the characters (a
// set written without its name otherwise), and the checker reports the
// count.
TEST(ModelcheckLoadsAndElements, ANameCountingMoreCharactersThanItsWordsHoldIsReported)
{
    struct Text {
        DataType type;
        int length_word;
        std::function<Ptr()> make;
        std::function<void(Ptr)> read;
        const char* routine;
    };
    const Text texts[] = {
        {DataType::Name, pg::layout::name::Length,
         [] {
             Ptr name;
             int status = 0, ierr = 0;
             pg::NEWNAM("ENDS", 4, name, status, ierr);
             EXPECT_EQ(ierr, 0);
             return name;
         },
         [](Ptr name) {
             std::string text(8, ' ');
             int n = 8;
             pg::GDANAM(name, text, n);
         },
         "GDANAM"},
        {DataType::Description, pg::layout::description::Length,
         [] {
             Ptr line;
             int ierr = 0;
             pg::NEWDES("LINE", 4, line, ierr);
             EXPECT_EQ(ierr, 0);
             return line;
         },
         [](Ptr line) {
             std::string text(8, ' ');
             int n = 8;
             Ptr next;
             pg::GDADES(line, text, n, next);
         },
         "GDADES"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.routine);
        EXPECT_EQ(load_findings([&](const Loaded&) { t.make(); }), std::vector<std::string>{});
        for (const std::int32_t count : {-1, 5, 51204}) {
            SCOPED_TRACE(count);
            const auto damage = [&](const Loaded&) {
                const Ptr made = t.make();
                put_word(t.type, made, t.length_word, count);
                return made;
            };
            const std::vector<std::string> lines = load_findings(damage);
            EXPECT_TRUE(any_holds(lines, "counts " + std::to_string(count) + " characters"))
                << testing::PrintToString(lines);
            TestModel model;
            const Ptr made = damage(make_loaded());
            const std::vector<std::string> stop = stop_of(model, [&] { t.read(made); });
            EXPECT_TRUE(any_holds(stop, std::string("SYSTEM ERROR IN ROUTINE: ") + t.routine))
                << testing::PrintToString(stop);
            EXPECT_TRUE(any_holds(stop, "DATA-TYPE    " + std::to_string(pg::number(t.type)) +
                                            ": ERROR IN LIST OF DATA-INSTANCES."))
                << testing::PrintToString(stop);
        }
    }
}

// Sets EDGE and MID of assembly 10, named and empty.
std::array<Ptr, 2> named_sets()
{
    std::array<Ptr, 2> sets;
    const std::array<std::string_view, 2> names = {"EDGE", "MID"};
    for (std::size_t k = 0; k < sets.size(); ++k) {
        int ierr = 0;
        pg::NEWSET(sets[k], ierr);
        pg::DMPNAM(sets[k], names[k], static_cast<int>(names[k].size()), ierr);
        EXPECT_EQ(ierr, 0);
    }
    return sets;
}

// A name tree that no longer finds a set's name by its text: an entry
// naming no name, or keys out of order. WRITE looks the name up by its text
// and would write the set without it; reading a set's name stops instead,
// and the checker reports the tree.
TEST(ModelcheckSets, ANameTreeThatLostASetsNameStopsItsReadAndIsReported)
{
    namespace bt = pg::layout::btree;
    constexpr DataType kTree = DataType::NameBtree;
    const auto root = [] { return Ptr(dorvel::GPTNXT(pg::number(kTree), 1)); };
    // Word w of the root leaf's entry p: a key, its sequence, the name.
    const auto put_entry_word = [&](int p, int w, std::int32_t value) {
        put_word(kTree, root(), bt::FirstEntry + (p - 1) * 3 + w, value);
    };
    EXPECT_EQ(load_findings([](const Loaded&) { named_sets(); }), std::vector<std::string>{});
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* finding;
    };
    const Case cases[] = {
        {"an entry naming the other name",
         [&] { put_entry_word(1, 2, get_word(kTree, root(), bt::FirstEntry + 3 + 2)); }, "entry 1 holds key"},
        {"a second key below the first",
         [&] { put_entry_word(2, 0, std::numeric_limits<std::int32_t>::min()); }, "out of the tree's key order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = load_findings([&](const Loaded&) {
            named_sets();
            c.damage();
        });
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
        TestModel model;
        make_loaded();
        const std::array<Ptr, 2> sets = named_sets();
        c.damage();
        const std::vector<std::string> stop = stop_of(model, [&] {
            for (const Ptr set : sets) {
                std::string text(8, ' ');
                int n = 0;
                pg::DMGNAM(set, text, n);
            }
        });
        EXPECT_TRUE(any_holds(stop, "SYSTEM ERROR IN ROUTINE: DMGNAM")) << testing::PrintToString(stop);
        EXPECT_TRUE(any_holds(stop, "ERROR IN LIST OF DATA-INSTANCES.")) << testing::PrintToString(stop);
    }
}

// The figures a WRITE keeps in a superelement's directory and the witness
// in the administration directory: of their layout they pass, and a word
// count, a holding word or an epoch they cannot have, or a directory of the
// other kind, is reported.
TEST(ModelcheckKeptFigures, KeptFiguresOfTheirLayoutPassAndOthersAreReported)
{
    namespace kf = pg::layout::kept_figures;
    namespace wt = pg::layout::witness;
    const auto keep = [] {
        select(1);
        pg::keep_dof_figures(std::array<std::int64_t, 4>{12, 5, 0, 6000000000});
        std::array<std::int64_t, 4> kept{};
        EXPECT_TRUE(pg::kept_dof_figures(kept));
        EXPECT_EQ(kept[3], 6000000000);
        return Ptr(dorvel::GPTNXT(dorvel::kKeptResultsType, 1));
    };
    EXPECT_EQ(findings([&](Ptr) { keep(); }), std::vector<std::string>{});
    // A word of the figures written as a mark, which drops nothing, so that
    // the damage stays.
    const auto damage_kept = [&](int word, std::int32_t value) {
        const Ptr figures = keep();
        const dorvel::MarkChanges marks;
        put_word(DataType::KeptFigures, figures, word, value);
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* finding;
    };
    const Case cases[] = {
        {"a check word of 2", [&] { damage_kept(kf::Holds, 2); }, "check word 2 does not match the figures"},
        {"a figure changed", [&] { damage_kept(kf::Figures + 1, 7); }, "does not match the figures"},
        {"figures of epoch 0", [&] { damage_kept(kf::Epoch, 0); }, "type 400: epoch 0"},
        {"three words",
         [] {
             select(2);
             int ierr = 0;
             dorvel::PUTKEP(std::array<std::int32_t, 2>{1, 2}, ierr);
             EXPECT_EQ(ierr, 0);
         },
         "of 3 words, not 10"},
        {"figures in the administration directory",
         [] {
             select(1);
             pg::AdministrationScope admin("TEST");
             int ierr = 0;
             dorvel::PUTKEP(std::array<std::int32_t, kf::Size - 1>{}, ierr);
             EXPECT_EQ(ierr, 0);
         },
         "type 400: in the administration directory"},
        {"a witness of epoch 0",
         [&] {
             keep();
             pg::AdministrationScope admin("TEST");
             put_word(DataType::KeptFiguresWitness, Ptr(dorvel::GPTNXT(1040, 1)), wt::Epoch, 0);
         },
         "epoch 0, log length -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = findings([&](Ptr) { c.damage(); });
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
    }
}

// A combination term the program cannot take: a lower load case outside 1
// to the largest integer, or no integer or no real among its values. The
// checker reports each, and the program stops where it reads the term; the
// largest integer itself is a load case.
TEST(ModelcheckLoadsAndElements, CombinationTermsTheProgramCannotReadAreReported)
{
    struct Case {
        std::int32_t integers, reals, lower;
        const char* finding;  // none for a term the program takes
    };
    const Case cases[] = {
        {2, 1, 10000000, nullptr},
        {2, 1, 10000001, "names lower load case 10000001, a combination term's case counts from 1 to 10000000"},
        {2, 1, -7, "names lower load case -7"},
        {3, 0, 1, "holds 3 integers and 0 reals"},
        {0, 3, 1, "holds 0 integers and 3 reals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.integers << " integers, " << c.reals << " reals, lower " << c.lower);
        const auto damage = [&](const Loaded& m) {
            put_word(DataType::LoadData, m.element_load, ld::IntegerCount, c.integers);
            put_word(DataType::LoadData, m.element_load, ld::RealCount, c.reals);
            put_word(DataType::LoadData, m.element_load, ld::Values, c.lower);
        };
        const std::vector<std::string> lines = load_findings(damage);
        TestModel model;
        Loaded m = make_loaded();
        damage(m);
        const std::vector<std::string> stop = stop_of(model, [&] {
            std::int32_t lower = 0;
            float factor = 0;
            pg::combination_term(m.element_load, lower, factor, "TEST");
        });
        if (c.finding == nullptr) {
            EXPECT_EQ(lines, std::vector<std::string>{});
            EXPECT_EQ(stop, std::vector<std::string>{});
            continue;
        }
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
        EXPECT_TRUE(any_holds(stop, "TEST")) << testing::PrintToString(stop);
    }
}

// A linear dependency of the first node on the second: its independent
// node lies after its one code, where WRITE reads it and then the node's
// degrees of freedom. A word inside a node there is reported, and the
// program stops on it.
TEST(ModelcheckLoadsAndElements, ALinearDependencysIndependentNodesAreFollowed)
{
    namespace dp = pg::layout::dependency;
    const auto dependency = [](const Loaded& m) {
        Ptr head;
        int ierr = 0;
        const std::array<Ptr, 1> independent = {m.nodes[1]};
        const std::array<std::int32_t, 1> codes = {1};
        pg::PDEPCO(head, 1, m.nodes[0], 1, independent, codes, 1, 0.5F, 1, 1, ierr);
        EXPECT_EQ(ierr, 0);
        return head;
    };
    EXPECT_EQ(load_findings([&](const Loaded& m) { dependency(m); }), std::vector<std::string>{});
    const auto damage = [&](const Loaded& m) {
        put_word(DataType::LinearDependency, dependency(m), dp::Codes + 1, m.nodes[1].value + 4);
    };
    const std::vector<std::string> lines = load_findings(damage);
    EXPECT_TRUE(any_holds(lines, "word 43 names")) << testing::PrintToString(lines);
    EXPECT_TRUE(any_holds(lines, "no live instance of type 10")) << testing::PrintToString(lines);
    TestModel model;
    damage(make_loaded());
    const std::vector<std::string> stop = stop_of(model, [] {
        const Ptr entry(dorvel::GPTNXT(pg::number(DataType::LinearDependency), 1));
        Ptr dependent;
        std::int32_t kind2 = 0, kind1 = 0, chain_count = 0;
        std::array<Ptr, 1> independent{};
        std::array<std::int32_t, 1> codes{};
        std::array<float, 36> c{};
        int n = 1;
        pg::GDEPIP(entry, dependent, kind2, independent, codes, kind1, c, n, chain_count);
        pg::View(DataType::Node, independent[0]);  // as WRITE reads its degrees of freedom
    });
    EXPECT_TRUE(any_holds(stop, "ILLEGAL POINTER VALUE")) << testing::PrintToString(stop);
}

// A set of assembly 10 with one explicit group: nodes 1 and 2.
Ptr node_set(const Loaded& m)
{
    Ptr set;
    int ierr = 0;
    pg::NEWSET(set, ierr);
    EXPECT_EQ(ierr, 0);
    pg::PTYSET(set, 0, 0, pg::number(DataType::Node));
    for (int i : {0, 1})
        pg::PMBSET(set, 0, 0, pg::number(DataType::Node), m.nodes[i]);
    return set;
}

// Entry e of group 1 of a set's group list, as a damaged file would hold
// it: the group list is one page, its entries from index 1.
void put_group_entry(Ptr set, int e, std::int32_t value)
{
    const Ptr list(get_word(DataType::Set, set, pg::layout::set::Groups));
    put_word(DataType::VirtualArrayPage, list, pg::layout::array_page::Entries + e - 1, value);
}

std::int32_t group_entry(Ptr set, int e)
{
    const Ptr list(get_word(DataType::Set, set, pg::layout::set::Groups));
    return get_word(DataType::VirtualArrayPage, list, pg::layout::array_page::Entries + e - 1);
}

// A member array holding the pointers given, from index 1; its root.
Ptr member_array(std::initializer_list<std::int32_t> members)
{
    int slot = 0, ierr = 0;
    pg::FIXARR(-1, Ptr::none(), slot, ierr);
    int index = 1;
    for (std::int32_t member : members)
        pg::PUPARR(slot, index++, Ptr(member), ierr);
    Ptr root;
    pg::RELARR(root, slot, ierr);
    EXPECT_EQ(ierr, 0);
    return root;
}

// What a set's group holds that the program follows when it reads the
// members: a count past what the member tree holds, a tree word naming no
// tree while the group counts members, a member array word naming no page,
// member keys out of order, a data-type no group is made of. The checker
// reports each, and the program's walk stops on each.
TEST(ModelcheckSets, GroupEntriesTheMemberWalkStopsOnAreReported)
{
    constexpr int kCount = 4, kTree = 7, kArray = 8;
    EXPECT_EQ(load_findings([](const Loaded& m) { node_set(m); }), std::vector<std::string>{});
    struct Case {
        const char* what;
        std::function<void(Ptr set, const Loaded&)> damage;
        const char* finding;
    };
    const auto entry = [](int e, std::int32_t value) {
        return [=](Ptr set, const Loaded&) { put_group_entry(set, e, value); };
    };
    const Case cases[] = {
        {"a count of more members than the tree holds", entry(kCount, 3),
         "member tree holds 2 entries, the group counts 3"},
        {"a count far past the tree", entry(kCount, 131074), "the group counts 131074"},
        {"no member tree for two members", entry(kTree, -1), "group 1 of 2 entries names member tree -1"},
        {"a member tree at pointer 0", entry(kTree, 0), "group 1 of 2 entries names member tree 0"},
        {"a member array at pointer 0", entry(kArray, 0), "member array names page 0"},
        // A node group turned into one of another data-type of the model:
        // WRITE, which writes nodes and elements, would leave it out.
        {"a group of node coordinate tree nodes", entry(1, 14), "no live instance of type 14"},
        {"a group of node permutation tree nodes", entry(1, 11), "no live instance of type 11"},
        {"a first member above the second",
         [](Ptr set, const Loaded& m) {
             put_word(DataType::SetMemberBtree, Ptr(group_entry(set, kTree)), pg::layout::btree::FirstEntry,
                      m.nodes[2].value);
         },
         "entry 2 holds key"},
        // The members of an explicit group are read from its member array
        // where the group names one: each must be a node.
        {"a member array naming a word inside a node",
         [](Ptr set, const Loaded& m) {
             put_group_entry(set, kArray, member_array({m.nodes[0].value + 4, m.nodes[1].value}).value);
         },
         "member array member 1 names"},
        {"a member array holding no second member",
         [](Ptr set, const Loaded& m) { put_group_entry(set, kArray, member_array({m.nodes[0].value}).value); },
         "member array member 2 names -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto damage = [&](const Loaded& m) { c.damage(node_set(m), m); };
        const std::vector<std::string> lines = load_findings(damage);
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
        TestModel model;
        damage(make_loaded());
        const std::vector<std::string> stop = stop_of(model, [] {
            const Ptr set(dorvel::GPTNXT(pg::number(DataType::Set), 1));
            pg::OPNSET(set);
            pg::RSTSET(set, pg::number(DataType::Node));
            for (;;) {
                std::int32_t super_type = 0, super_index = 0, type = 0;
                Ptr member;
                pg::GMBSET(set, super_type, super_index, type, member);
                if (member.is_none())
                    break;
                pg::View(DataType::Node, member);  // read as WRITE reads it
            }
            pg::CLSSET(set);
        });
        EXPECT_TRUE(any_holds(stop, "SYSTEM ERROR")) << testing::PrintToString(stop);
    }
}

}  // namespace
