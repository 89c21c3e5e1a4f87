#include "application_fixture.h"

#include "application/application.h"
#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "store/dorvel.h"
#include "tests/platform/system_test_support.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using system_test::TempDir;

// A new model file in a temporary folder with three superelements under the
// root of the assembly tree: the first-level superelement 1 (read from an
// interface file), the assembly 10 and the assembly 20, which is also
// included in 10.
class CommandCheckTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        pg::reset_for_tests();
        dorvel::reset_for_tests();
        application::detail::start_model_store();
        int iostat = 0;
        jurvak::OPNDIR(kUnit, dir_.path().string() + "/", "M", ".MOD", "NEW", 16384, iostat);
        ASSERT_EQ(iostat, 0);
        std::string maker;
        int version = 0;
        int ierr = 0;
        pg::NPGFIL(kUnit, -1, 1, maker, version, ierr);
        ASSERT_EQ(ierr, 0);
        add(1, 1);
        add(10, 2);
        add(20, 2);
        std::int32_t instance = 0;
        pg::NEWASU(10, 20, instance, ierr);
        ASSERT_EQ(ierr, 0);
    }
    void TearDown() override
    {
        dorvel::CLSFIL(kUnit, -1);
        int iostat = 0;
        jurvak::CLSDIR(kUnit, iostat);
        pg::reset_for_tests();
        dorvel::reset_for_tests();
        ApplicationTest::TearDown();
    }

    // A superelement and its occurrence under the root, of kind 1 (read) or 2
    // (made by ASSEMBLY).
    static void add(std::int32_t type, std::int32_t kind)
    {
        int ierr = 0;
        pg::NEWSEL(type, 0, ierr);
        ASSERT_EQ(ierr, 0);
        std::int32_t instance = 0;
        pg::NEWASU(0, type, instance, ierr);
        ASSERT_EQ(ierr, 0);
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, ierr);
        ASSERT_EQ(ierr, 0);
        pg::PASUDT(occurrence, 313, kind, ierr);
        ASSERT_EQ(ierr, 0);
    }

    static constexpr int kUnit = 12;
    TempDir dir_;
};

TEST_F(CommandCheckTest, EachCommandClassIsRefusedWithItsMessage)
{
    struct Case {
        std::int32_t current;  // -1 none
        int needs_assembly;
        int not_included;
        int result;
        const char* message;  // the first line of the refusal, or "" for none
    };
    const Case cases[] = {
        // Display commands, TAG, UNTAG and NAME: a current superelement.
        {-1, 0, 0, 0, "NO CURRENT SUPER ELEMENT"},
        {1, 0, 0, 1, ""},
        {20, 0, 0, 1, ""},
        // LOAD and the CHANGE sub-commands: an assembly, which may be included.
        {-1, 1, 0, 0, "NO CURRENT SUPER ELEMENT"},
        {1, 1, 0, 0, "SUPER ELEMENT IS FIRST LEVEL SUPER ELEMENT"},
        {10, 1, 0, 1, ""},
        {20, 1, 0, 1, ""},
        // INCLUDE, BOUNDARY, NODE ...: an assembly not included higher up.
        {1, 1, 1, 0, "SUPER ELEMENT IS FIRST LEVEL SUPER ELEMENT"},
        {10, 1, 1, 1, ""},
        {20, 1, 1, 0, "SUPER ELEMENT IS INCLUDED IN HIGHER LEVEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << ", checks " << c.needs_assembly << ", "
                                        << c.not_included);
        int ierr = 0;
        pg::CURSEL(c.current, c.current == -1 ? -1 : 0, ierr);
        ASSERT_EQ(ierr, 0);
        const std::size_t before = window_lines().size();
        int result = -1;
        application::CHKASU(c.needs_assembly, c.not_included, result);
        EXPECT_EQ(result, c.result);
        const std::vector<std::string> lines = window_lines();
        const std::vector<std::string> issued(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        const std::string expected = c.message;
        const bool said = std::any_of(issued.begin(), issued.end(), [&](const std::string& line) {
            return expected.empty() ? line.find_first_not_of(' ') != std::string::npos
                                    : line.find(expected) != std::string::npos;
        });
        EXPECT_EQ(said, !expected.empty());
    }
}

}  // namespace
