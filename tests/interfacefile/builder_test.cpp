/*
 * Turns short descriptions into interface file text and compares it with cards put together from
 * FileBuilder::field. Descriptions that cannot be built must come back as false with an error
 * text.
 */
#include "tools/ifbuild/builder.h"

#include <gtest/gtest.h>

namespace {

TEST(BuilderTest, DescriptionsExpandRepeatsTextLinesAndRawLines)
{
    // Within REPEAT, @ is the pass counted from 1 and @+100 adds to it, so the two passes give 101
    // 1 and 102 2. A text line gets eight blanks in front and is filled to 72 columns. RAW keeps
    // the blanks after its separator, and NOEOL drops the last line end.
    const char* description = "# a comment\n"
                              "IDENT 1 5 3 0\n"
                              "TDSETNAM 4 1 103 0\n"
                              "> TOP\n"
                              "REPEAT 2\n"
                              "GNODE @+100 @ 6 123456\n"
                              "END\n"
                              "RAW             2500\n"
                              "NOEOL\n";
    ifbuild::FileBuilder builder;
    std::string error;
    ASSERT_TRUE(ifbuild::build_from_description(description, builder, error)) << error;
    const std::string f1 = ifbuild::FileBuilder::field(1);
    // clang-format off
    EXPECT_EQ(builder.text(),
              "IDENT   " + f1 + ifbuild::FileBuilder::field(5) + ifbuild::FileBuilder::field(3) +
                  ifbuild::FileBuilder::field(0) + "\n" +
              "TDSETNAM" + ifbuild::FileBuilder::field(4) + f1 + ifbuild::FileBuilder::field(103) +
                  ifbuild::FileBuilder::field(0) + "\n" +
              "        TOP" + std::string(61, ' ') + "\n" +
              "GNODE   " + ifbuild::FileBuilder::field(101) + f1 + ifbuild::FileBuilder::field(6) +
                  ifbuild::FileBuilder::field(123456) + "\n" +
              "GNODE   " + ifbuild::FileBuilder::field(102) + ifbuild::FileBuilder::field(2) +
                  ifbuild::FileBuilder::field(6) + ifbuild::FileBuilder::field(123456) + "\n" +
              "            2500");
    // clang-format on
    EXPECT_EQ(ifbuild::FileBuilder::field(-0.25), " -2.50000000E-01");
}

// In turn: text without a record to belong to, a value that is no number, a REPEAT without END,
// and a name longer than the eight identifier columns.
TEST(BuilderTest, RefusesWhatItCannotBuild)
{
    for (const char* description :
         {"> text before any record\n", "GNODE 1 x\n", "REPEAT 2\nGNODE 1\n", "TOOLONGNAME 1\n"}) {
        SCOPED_TRACE(description);
        ifbuild::FileBuilder builder;
        std::string error;
        EXPECT_FALSE(ifbuild::build_from_description(description, builder, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
