// The checker's view of the assembly tree: a model made through the data
// model is sound, and one word changed where the program finds its
// superelements and occurrences by (type, number) or keeps their levels is
// reported.
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"
#include "store/dorvel.h"

#include "tests/datamodel/model.h"
#include "tools/modelcheck/modelcheck.h"

#include <gtest/gtest.h>

#include <functional>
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

// A superelement element of the current superelement naming an occurrence;
// its pointer words name nothing.
Ptr superelement_element(std::int32_t type, std::int32_t index)
{
    int ierr = 0;
    const Ptr p(dorvel::NEWDAT(pg::number(DataType::Element), se::Size, ierr));
    EXPECT_EQ(ierr, 0);
    pg::View view(DataType::Element, p);
    for (int w = 0; w < se::Size; ++w)
        view.puti(w, -1);
    view.puti(pg::layout::element::Kind, 1);
    view.puti(pg::layout::element::NodeCount, 0);
    view.puti(se::Type, type);
    view.puti(se::Index, index);
    return p;
}

void select(std::int32_t type)
{
    int ierr = 0;
    pg::CURSEL(type, 0, ierr);
    ASSERT_EQ(ierr, 0);
}

// First-level superelements 1 and 2 and the assembly 10 of 1 twice and 2,
// each with its element in 10; then the damage; the checker's findings on
// the file saved.
std::vector<std::string> findings(const std::function<void(Ptr element)>& damage)
{
    TestModel model;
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
    const Ptr last = superelement_element(1, 2);
    damage(last);
    select(-1);
    model.close();
    std::vector<std::byte> bytes;
    std::string error;
    EXPECT_TRUE(modelcheck::load(model.path(), bytes, error)) << error;
    return modelcheck::check(modelcheck::Image(std::move(bytes)));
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
        {"a type word that is not the key", [](Ptr) { put_occurrence_word(2, 1, asu::Type, 3); },
         "holds type 3, keyed 2"},
        {"a later sibling linking back to the parent",
         [](Ptr) { put_occurrence_word(1, 2, asu::Back, occurrence(10, 1).value); }, "links back to"},
        {"an element naming an occurrence 10 does not include",
         [](Ptr element) {
             select(10);
             pg::View(DataType::Element, element).puti(se::Index, 3);
         },
         "names occurrence (1, 3), which superelement type 10 does not include"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = findings(c.damage);
        EXPECT_TRUE(any_holds(lines, c.finding)) << testing::PrintToString(lines);
    }
}

}  // namespace
