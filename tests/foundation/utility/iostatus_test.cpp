/*
 * Checks the texts that IOSTXT gives for status codes, and how they fit a field of given length. A
 * code from the table gives its own text, another code a general message ending in the number.
 */
#include "foundation/utility/jurvak.h"

#include <gtest/gtest.h>

#include <string>

TEST(IostxtTest, GivesTheTableTextOrTheCodeByNumber)
{
    struct Case {
        int code;
        std::size_t length;
        std::string text;
    };
    // The general message needs 36 characters, 29 of words and 7 for the right-aligned number. At
    // length 35 the number is left out whole, not cut to a wrong one.
    const Case cases[] = {
        {29, 72, "    29:FILE NOT FOUND"},
        {36, 72, "    36:ATTEMPT TO ACCESS NON-EXISTENT RECORD"},
        {616, 72, "   616:INVALID NUMBER IN INPUT"},
        {58, 72, "OPERATING SYSTEM MESSAGE NO.:     58"},
        {1013, 40, "OPERATING SYSTEM MESSAGE NO.:   1013"},
        {-7, 36, "OPERATING SYSTEM MESSAGE NO.:     -7"},
        {58, 35, "OPERATING SYSTEM MESSAGE NO.:"},
        {45, 30, "    45:KEYWORD VALUE ERROR IN"},
        {58, 20, "OPERATING SYSTEM MES"},
        {48, 72, "    48:INVALID ARGUMENT TO FORTRAN RUN-TIME LIBRARY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " into " << c.length);
        // Old content must be overwritten up to the full length, blanks included.
        std::string text = "left over";
        jurvak::IOSTXT(c.code, text, c.length);
        std::string expected = c.text;
        expected.resize(c.length, ' ');
        EXPECT_EQ(text, expected);
    }
}

TEST(IostxtTest, EveryCodeTheUnitLayerGivesHasAText)
{
    for (int code :
         {22, 23, 24, 25, 26, 29, 32, 33, 36, 37, 38, 39, 43, 45, 46, 47, 64, 66, 600, 601, 603, 605, 607, 608}) {
        std::string text;
        jurvak::IOSTXT(code, text);
        EXPECT_EQ(text.find("OPERATING SYSTEM"), std::string::npos) << code;
    }
}
