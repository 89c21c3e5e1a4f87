#include "application_fixture.h"

#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "store/dorvel.h"
#include "tests/support/files.h"

#include <string>

using support::ScopedEnv;
using support::TempDir;
using support::write_file;

namespace {

class WorkspaceTest : public ApplicationTest {
protected:
    WorkspaceTest() : config_("TARNO_CONFIG", (dir_ / "tarno.cfg").c_str()) {}

    void configure(const std::string& text)
    {
        write_file(dir_ / "tarno.cfg", text);
        jurvak::reset_configuration_for_tests();  // read again on the next use
    }

    // The INCLUDE check's item: 3 real, 10 integer and 1 logical word, 56 bytes.
    static int include_items(int n) { return application::RESWRK(n, 0, 3, 10, 1, 0); }
    // OPTIMIZE's work array: integer words.
    static int integer_words(int n) { return application::RESWRK(n, 0, 0, 1, 0, 0); }

    TempDir dir_;
    ScopedEnv config_;
};

TEST_F(WorkspaceTest, DefaultPoolGrantsWhatFitsAndTakesBackWhatWasGranted)
{
    EXPECT_EQ(include_items(4465), 4464);  // 250000 / 56
    EXPECT_EQ(include_items(1), 0);        // 16 bytes left
    EXPECT_EQ(include_items(-4464), 0);
    EXPECT_EQ(include_items(100), 100);
    EXPECT_EQ(include_items(-100), 0);
    EXPECT_EQ(application::RESWRK(5, 1, 0, 0, 0, 3), 5);  // 11-byte items
    EXPECT_EQ(application::RESWRK(-5, 1, 0, 0, 0, 3), 0);
    EXPECT_EQ(integer_words(2000000000), 62500);
}

TEST_F(WorkspaceTest, APoolUsedUpExactlyIsNotSetUpAgain)
{
    EXPECT_EQ(integer_words(2000000000), 62500);
    EXPECT_EQ(integer_words(1), 0);  // empty, and stays so
    EXPECT_EQ(integer_words(-62500), 0);
    EXPECT_EQ(integer_words(2000000000), 62500);  // the release restored it, no more

    // A release without a reservation enlarges the pool.
    EXPECT_EQ(integer_words(-62500), 0);
    EXPECT_EQ(integer_words(-10), 0);
    EXPECT_EQ(integer_words(2000000000), 62510);
}

TEST_F(WorkspaceTest, PoolSizeComesFromTheWorkAreaConfiguration)
{
    configure("MSIZE 1000\n");
    EXPECT_EQ(integer_words(2000000000), 250);
    EXPECT_EQ(integer_words(-2000000000), 0);  // a large release does not overflow
    EXPECT_EQ(integer_words(2000000000), 2000000000);
}

TEST_F(WorkspaceTest, ASizeThatIsNotPositiveMeansTheDefault)
{
    configure("MSIZE -500\n");
    EXPECT_EQ(include_items(5000), 4464);
}

// The model file's pool is sized when the store starts, before the run's
// start-up: the program's own identifiers count there as everywhere.
TEST_F(WorkspaceTest, ModelPoolTakesTheProgramsOwnBufferSize)
{
    struct Case {
        const char* lines;
        int buffers;
    };
    const Case cases[] = {
        {"MSIZE 1048576\nMSIZE-QUBRIX-BUFFER 4000000\n", 61},
        {"MSIZE 1048576\nMSIZE-QUBRIX 6553600\n", 100},
        {"MSIZE-OTHER-BUFFER 4000000\n", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        configure(c.lines);
        pg::reset_for_tests();
        dorvel::reset_for_tests();
        application::detail::start_model_store();
        EXPECT_EQ(dorvel::buffer_count(), c.buffers);
    }
}

TEST_F(WorkspaceTest, ItemsWithoutSizeStopTheProgram)
{
    const std::string log = stop_report([] { application::RESWRK(10, 0, 0, 0, 0, 0); });
    EXPECT_NE(log.find("SYSTEM ERROR IN ROUTINE: RESWRK *****\n      INVALID INPUT TO ROUTINE RESWRK\n"), std::string::npos)
        << log;
}

}  // namespace
