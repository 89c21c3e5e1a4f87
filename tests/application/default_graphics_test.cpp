/*
 * Pins down the answers of the graphics side that application::graphics() gives when a test
 * registers none of its own. DEVLST answers by keyword, and its number argument also carries
 * input: for the hardcopy default a known nonzero number changes the default, which later list
 * calls then reflect. The order of calls inside the hardcopy test therefore matters.
 */
#include "application_fixture.h"

#include "application/graphics.h"

#include <array>
#include <string>
#include <vector>

namespace {

class DefaultGraphicsTest : public ApplicationTest {};

TEST_F(DefaultGraphicsTest, TheDummyDisplayIsAlwaysCurrentAndNamedTheSame)
{
    application::GraphicsSide& graphics = application::graphics();
    graphics.SETDEV(72);
    // Asking for device 72 changes nothing here: the current device stays 1.
    EXPECT_EQ(graphics.IGDEV(), 1);
    std::array<std::string, 1> names;
    std::array<int, 1> numbers = {graphics.IGDEV()};
    int count = 0;
    int status = -1;
    graphics.DEVLST("DISPLAY-DEFAULT", names, numbers, 1, count, status);
    EXPECT_EQ(names[0], "DUMMY");
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(status, 0);
}

TEST_F(DefaultGraphicsTest, HardcopyListAndDefaultAnswerAsTheCallersExpect)
{
    application::GraphicsSide& graphics = application::graphics();
    std::array<std::string, 12> names;
    std::array<int, 12> numbers{};
    int count = 0;
    int status = 0;
    graphics.DEVLST("HARDCOPY-LIST", names, numbers, 12, count, status);
    ASSERT_EQ(count, 9);
    // The status follows the default: 1 here, and 2 further down once the default has been changed
    // to 90.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(names[0], "TARNO-NEUTRAL");
    EXPECT_EQ(numbers[0], 13);
    EXPECT_EQ(names[6], "CGM-BINARY");
    EXPECT_EQ(numbers[6], 335);
    EXPECT_EQ(names[7], "PDF");
    EXPECT_EQ(numbers[7], 94);
    EXPECT_EQ(names[8], "SVG");
    EXPECT_EQ(numbers[8], 95);

    graphics.DEVLST("HARDCOPY-LIST", names, numbers, 3, count, status);
    // Nine entries against room for three: the count stops at the room and the status becomes -1.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(status, -1);  // longer than the room

    std::array<std::string, 1> name;
    std::array<int, 1> number = {90};
    graphics.DEVLST("HARDCOPY-DEFAULT", name, number, 1, count, status);
    EXPECT_EQ(name[0], "POSTSCRIPT");
    EXPECT_EQ(status, 0);
    number = {0};
    graphics.DEVLST("HARDCOPY-DEFAULT", name, number, 1, count, status);
    EXPECT_EQ(number[0], 90);  // 0 asks without changing
    graphics.DEVLST("HARDCOPY-LIST", names, numbers, 12, count, status);
    EXPECT_EQ(status, 2);

    // A number outside the list gives the name UNKNOWN and -2, and an unknown keyword gives -99.
    number = {555};
    graphics.DEVLST("HARDCOPY-DEFAULT", name, number, 1, count, status);
    EXPECT_EQ(name[0], "UNKNOWN");
    EXPECT_EQ(status, -2);
    graphics.DEVLST("DEVICES", name, number, 1, count, status);
    EXPECT_EQ(status, -99);
}

TEST_F(DefaultGraphicsTest, PageChoicesAndSymbolSizesFromTheSetUp)
{
    application::GraphicsSide& graphics = application::graphics();
    std::array<std::string, 30> names;
    int count = 0;
    int default_index = 0;
    graphics.KRISIZ(names, count, default_index, 30);
    EXPECT_EQ(count, 1);  // the neutral plot file knows A4 only
    EXPECT_EQ(names[0], "A4");
    graphics.KRIORI(names, count, default_index, 30);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(names[0], "PORTRAIT");
    EXPECT_EQ(default_index, 1);

    std::array<float, 25> sizes{};
    sizes[0] = 4.0F;
    sizes[7] = 4.5F;
    const std::array<float, 3> eye = {0.5F, -1.0F, 0.5F};
    const std::array<int, 25> colours{};
    const std::array<int, 10> switches{};
    graphics.INIPIC(1, eye, colours, switches, 3, sizes, 1);
    // GSYSIZ counts from 1: sizes[0] is symbol 1 and sizes[7] is symbol 8. Number 26 lies past the
    // 25 sizes and gives 0.
    EXPECT_FLOAT_EQ(graphics.GSYSIZ(1), 4.0F);
    EXPECT_FLOAT_EQ(graphics.GSYSIZ(8), 4.5F);
    EXPECT_FLOAT_EQ(graphics.GSYSIZ(26), 0.0F);

    // Starts at 7 so that the 0 must come from PCKSET.
    int flag = 7;
    graphics.PCKSET(flag);
    EXPECT_EQ(flag, 0);
    flag = 1;
    graphics.DISPCM(flag);
    EXPECT_EQ(flag, 1);  // nothing drawn, the caller's flag stays
}

}  // namespace
