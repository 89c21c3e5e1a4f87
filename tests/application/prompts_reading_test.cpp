// The prompt tables as the handlers use them: handed to the command input's
// readers, which show the text and answer with the index in table order.

#include "application/application.h"
#include "tests/commandinput/fixture.h"
#include "tests/support/resets.h"

#include <array>
#include <span>
#include <string>

namespace {

// The guard is the first base, so it resets before the command input's stop
// seam is armed and again after the seam has gone.
class PromptReadingTest : private support::ResetGuard<support::reset_application>, public vestul_test::CommandInputTest {
protected:
    // Asks prompt `number` through the alternative reader.
    static int choose(int number)
    {
        std::array<std::string, 20> alternatives;
        std::string prompt;
        int default_index = 0;
        int count = 0;
        application::QBXNXA(number, 20, default_index, prompt, alternatives, count);
        // A prompt without a default is read with none offered.
        if (default_index == 0)
            vestul::NODEFT();
        int index = -1;
        vestul::NXTALT(index, default_index, prompt, std::span(alternatives).first(static_cast<std::size_t>(count)),
                       count);
        EXPECT_FALSE(vestul::TRMNAT());  // every read is followed by the abort test
        return index;
    }
};

TEST_F(PromptReadingTest, AlternativesAnswerByTheirPlaceInTheTable)
{
    type("LIN\n\nNOPRINT\n");
    EXPECT_EQ(choose(-102), 5);  // LINEAR-DEPENDENT
    EXPECT_EQ(choose(-102), 8);  // the default, END
    EXPECT_EQ(choose(-104), 2);  // NOPRINT-CHECK-INCLUDE
    EXPECT_NE(prompts().find(" DELETE? /END/ "), std::string::npos) << prompts();
}

TEST_F(PromptReadingTest, ValuePromptsAreShownByTheValueReaders)
{
    type("12\n");
    std::string prompt;
    application::QBXNXT(-5101, prompt);
    int value = 0;
    vestul::NODEFT();
    vestul::NXTINT(value, 0, prompt);
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_NE(prompts().find(" SUPER ELEMENT TYPE? "), std::string::npos) << prompts();
}

}  // namespace
