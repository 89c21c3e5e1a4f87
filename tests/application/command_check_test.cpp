/*
 * Checks which superelements a command may work on, first by calling the check directly and then
 * by running the command loop on typed answers. Both fixtures share one small model in a temporary
 * folder, rebuilt for every test, in which assembly 20 is included in assembly 10. The loop tests
 * write their answers to a file, run the loop until it returns, and then compare the captured
 * output with the model's state. They look at two records of the current superelement: the data
 * model's own and the one kept in the header, which the loop reads at its start.
 */
#include "application_fixture.h"

#include "application/application.h"
#include "application/state.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/dorvel.h"
#include "tests/support/files.h"

#include <algorithm>
#include <fstream>
#include <cstdint>
#include <string>

namespace {

using support::TempDir;

// A new model file in a temporary folder with three superelements under the
// root of the assembly tree: the first-level superelement 1 (read from an
// interface file), the assembly 10 and the assembly 20, which is also
// included in 10.
class CommandCheckTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // The store has to be running before the file is opened and made into a model, and the
        // superelements need that model. A failed ASSERT in add() leaves only add(), but
        // googletest then skips the test body.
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
        // This is a second occurrence of 20, besides the one add() put under the root, and it is
        // what makes 20 count as included.
        pg::NEWASU(10, 20, instance, ierr);
        ASSERT_EQ(ierr, 0);
    }
    void TearDown() override
    {
        // The store lets go of the file before the unit beneath it is closed, and the base class
        // is taken down last.
        dorvel::CLSFIL(kUnit, -1);
        int iostat = 0;
        jurvak::CLSDIR(kUnit, iostat);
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
        // NEWASU has just made the occurrence under the root; it is fetched by index 1 so that its
        // kind can be stored.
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
        // 1 lets the command go on, 0 refuses it.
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
        // Type -1 with index -1 leaves no superelement current; an existing type is selected with
        // index 0.
        pg::CURSEL(c.current, c.current == -1 ? -1 : 0, ierr);
        ASSERT_EQ(ierr, 0);
        // The message window keeps growing from case to case, so only lines added after this point
        // belong to the current one.
        const std::size_t before = window_lines().size();
        int result = -1;
        application::CHKASU(c.needs_assembly, c.not_included, result);
        EXPECT_EQ(result, c.result);
        const std::vector<std::string> lines = window_lines();
        const std::vector<std::string> issued(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        const std::string expected = c.message;
        // With no message expected, a single non-blank line counts as something said, so an
        // accepted command must also be silent.
        const bool said = std::any_of(issued.begin(), issued.end(), [&](const std::string& line) {
            return expected.empty() ? line.find_first_not_of(' ') != std::string::npos
                                    : line.find(expected) != std::string::npos;
        });
        EXPECT_EQ(said, !expected.empty());
    }
}

// The command loop on typed answers read from a file.
class CommandLoopTest : public CommandCheckTest {
protected:
    void run_loop(const std::string& answers)
    {
        const std::string file = (dir_.path() / "answers").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the unit opens it.
        std::ofstream(file, std::ios::binary) << answers;
        vestul::reset_for_tests();  // each run of answers on a fresh command input
        vestul::INICOM(10, 10000000, kInput, 6);
        platform::OpenRequest request;
        request.path = file;
        request.disposition = platform::Disposition::Old;
        // Opening comes before the capture starts, so a failure returning here leaves no capture
        // of standard output pending.
        ASSERT_EQ(platform::open_unit(kInput, request), 0);
        testing::internal::CaptureStdout();
        application::MS5821();
        // Each run replaces the text, so said() answers for the latest run only. The answers need
        // no END, as the loop also returns when the file runs out.
        output_ = testing::internal::GetCapturedStdout();
        vestul::reset_for_tests();
    }

    static std::int32_t current()
    {
        std::int32_t type = 0;
        std::int32_t index = 0;
        int ierr = 0;
        pg::WHCSEL(type, index, ierr);
        return type;
    }

    // Reads the number kept in the header, which is separate from what current() reports; the
    // tests compare both because a command has to update the two together.
    static std::int32_t kept()
    {
        std::int32_t type = -1;
        application::detail::get_integer(application::header_slot::kCurrentSuperelement, type);
        return type;
    }

    static bool exists(std::int32_t type)
    {
        int found = 0;
        int ierr = 0;
        pg::EXSSEL(type, 0, found, ierr);
        return found != 0;
    }

    bool said(const std::string& text) const { return output_.find(text) != std::string::npos; }

    static constexpr int kInput = 21;
    std::string output_;
};

TEST_F(CommandLoopTest, AssemblyAsksAgainUntilItsAnswersFitTheModel)
{
    // Each refusal asks for NEW or OLD again: 10 exists and cannot be new, 40 does not exist and
    // cannot be old, and OLD 10 fits.
    run_loop("ASSEMBLY NEW 10\nOLD 40\nOLD 10\n");
    EXPECT_TRUE(said("SUPER ELEMENT TYPE     10 ALREADY EXISTS"));
    EXPECT_TRUE(said("SUPER ELEMENT TYPE     40 DONOT EXIST"));
    EXPECT_EQ(current(), 10);
    EXPECT_EQ(kept(), 10);

    // A number out of range is asked for again by itself, so 55 still belongs to NEW.
    run_loop("ASSEMBLY NEW 0\n55\n");
    EXPECT_TRUE(said("MUST BE BETWEEN 1 AND  10000000"));
    EXPECT_TRUE(exists(55));
    EXPECT_EQ(current(), 55);
    EXPECT_EQ(kept(), 55);
}

TEST_F(CommandLoopTest, DeleteAssemblyRefusesAnIncludedTypeAndForgetsTheCurrentOne)
{
    int ierr = 0;
    pg::CURSEL(1, 0, ierr);
    application::detail::put_integer(application::header_slot::kCurrentSuperelement, 1);
    // 20 is refused because 10 includes it, and the answer after that starts again at the word
    // ASSEMBLY. Type 1, current and kept until then, is deleted.
    run_loop("DELETE ASSEMBLY 20\nASSEMBLY 1\nEND\n");
    EXPECT_TRUE(said("ASSEMBLIES AND CAN THUS NOT BE DELETED"));
    EXPECT_TRUE(exists(20));
    EXPECT_FALSE(exists(1));
    EXPECT_EQ(current(), -1);
    // The header records no superelement as 0, whereas the data model reports -1.
    EXPECT_EQ(kept(), 0);
}

TEST_F(CommandLoopTest, TheKeptSuperelementIsCurrentBeforeTheFirstCommand)
{
    application::detail::put_integer(application::header_slot::kCurrentSuperelement, 10);
    run_loop("");
    EXPECT_EQ(current(), 10);
    application::detail::put_integer(application::header_slot::kCurrentSuperelement, 99);
    int ierr = 0;
    // Clearing the selection left by the first run makes sure that the result below comes from the
    // second.
    pg::CURSEL(-1, -1, ierr);
    run_loop("");
    EXPECT_EQ(current(), -1);  // a type that does not exist is not made current
}

TEST_F(CommandLoopTest, CoordinateToleranceRebuildsTheAssembliesAndKeepsTheCurrentSuperelement)
{
    // 10 includes 20: its level is above 1, so its node tree is built again.
    pg::Ptr occurrence;
    int ierr = 0;
    pg::GIPASU(10, 1, occurrence, ierr);
    std::int32_t level = 0;
    pg::GASUDT(occurrence, 312, level, ierr);
    // Guards the test's premise: at level 1 there would be no node tree to build again, and the
    // rest would prove nothing.
    ASSERT_GT(level, 1);
    pg::CURSEL(1, 0, ierr);
    // The tolerance -1 is refused and asked for again, so 0.5 is what gets stored. Rebuilding 10
    // must then leave 1 current, as it was before the command.
    run_loop("SET COORDINATE-TOLERANCE -1\n0.5 END\n");
    EXPECT_TRUE(said("ILLEGAL TOLERANCE"));
    float tolerance = 0.0F;
    application::GETR(application::setting::kCoordinateTolerance, tolerance);
    EXPECT_EQ(tolerance, 0.5F);
    EXPECT_EQ(current(), 1);
}

}  // namespace
