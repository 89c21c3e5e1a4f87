/*
 * Checks the hooks through which the message module reaches the rest of the program for a setting,
 * an abort request or a picture. Until something is registered a built-in answer serves, and
 * registering replaces it.
 */
#include "messages_fixture.h"

#include <string>

namespace {

class HooksTest : public MessagesTest {};

TEST_F(HooksTest, SettingsHookGivesStartValuesUntilTheApplicationRegisters)
{
    float value = 0;
    zantip::GETR(201, value);
    EXPECT_FLOAT_EQ(value, 0.1F);
    zantip::GETR(221, value);
    EXPECT_FLOAT_EQ(value, 2.0F);

    std::string log;
    // Without a hook this number is fatal; the hook set below then answers it.
    EXPECT_EQ(run_capturing([&] { zantip::GETR(205, value); }, log), 1);
    EXPECT_NE(log.find("***** SYSTEM ERROR IN ROUTINE: GETR *****\n"
                       "      NO SUCH SETTING: LREA         205\n"),
              std::string::npos)
        << log;

    zantip::set_getr_hook([](int number, float& v) { v = static_cast<float>(number); });
    zantip::GETR(205, value);
    EXPECT_FLOAT_EQ(value, 205.0F);
}

TEST_F(HooksTest, AbortKeyAnswersTheShellsConfirmedRequest)
{
    int value = -1;
    zantip::CheckAbortKey(value);
    EXPECT_EQ(value, 0);
    shell->pending_aborts = 2;
    // Each check that finds a pending request uses up one answer: the first is declined, the
    // second confirmed.
    shell->answers = {false, true};
    zantip::CheckAbortKey(value);
    EXPECT_EQ(value, 0);  // answered NO
    zantip::CheckAbortKey(value);
    EXPECT_EQ(value, 1);
}

TEST_F(HooksTest, GraphicInteractionIsOffUntilAPictureModuleRegisters)
{
    int flag = -1;
    zantip::picture().PWISTA(flag);
    EXPECT_EQ(flag, 0);
    std::string line = "kept";
    int status = -1;
    zantip::picture().PWILIN(5, line, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(line, "kept");

    struct Picture : zantip::PictureHandOver {
        void PWISTA(int& f) override { f = 1; }
    } picture;
    zantip::set_picture_hand_over(&picture);
    zantip::picture().PWISTA(flag);
    EXPECT_EQ(flag, 1);
    // picture is a local, so the module must let go of its pointer before the test ends.
    zantip::set_picture_hand_over(nullptr);
}

}  // namespace
