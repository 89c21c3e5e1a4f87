/*
 * Checks the routines that write numbers into columns of a text line, the integer sort with its
 * companion array, and a few helpers on the bits and limits of numbers. Columns count from 1 and
 * both ends belong to the field. The column and sort tests reuse their data from one call to the
 * next, so the order of the calls matters.
 */
#include "foundation/utility/jurvak.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

TEST(PutintTest, WritesRightJustifiedIntoTheColumns)
{
    std::string line = "..........";
    jurvak::PUTINT(line, 2, 5, 42);
    EXPECT_EQ(line, ".  42.....");
    // Five digits do not fit into columns 1 to 4, so these fill with stars; the 2 in column 5 is
    // left from the call before.
    jurvak::PUTINT(line, 1, 4, 12345);
    EXPECT_EQ(line, "****2.....");
    jurvak::PUTINT(line, 9, 12, -7);  // the line grows to the last column
    EXPECT_EQ(line, "****2...  -7");
    std::string wide(100, '.');
    jurvak::PUTINT(wide, 1, 100, 1);  // no format of width 100
    EXPECT_EQ(wide, std::string(100, '*'));
}

TEST(PutreaTest, WritesByTheFormatLetterWithItsFallback)
{
    struct Case {
        int first;
        int last;
        const char* letter;
        int decimals;
        float value;
        const char* line;
    };
    // When the format asked for does not fit, the E fallback takes the width less 7 as its
    // decimals: width 8 gives one (-3.1E+00), width 7 none (-1.E+00). F fills with stars on
    // overflow instead. A value that rounds to zero loses its minus sign: -1.0e-4 with 3 decimals
    // is 0.000, while -1.0e-3 keeps it.
    const Case cases[] = {
        {1, 6, "F", 2, 3.14159f, "  3.14......"},
        {1, 6, "F", 2, 1.0e6f, "******......"},
        {3, 7, "E", 2, 3.14159f, "..*****....."},  // below 7 columns, no fallback
        {1, 12, "E", 4, 3.14159f, "  3.1416E+00"},
        {1, 12, "G", 4, 3.14159f, "   3.142    "},
        {1, 12, "g", 4, 1.0e-3f, "  1.0000E-03"},
        {1, 8, "E", 4, -3.14159f, "-3.1E+00...."},  // 1PE8.4 overflows: 1PE8.1
        {1, 8, "Q", 4, 3.14159f, " 3.1E+00...."},   // no such letter: 1PE8.1
        {1, 8, "F", -1, 3.14159f, " 3.1E+00...."},  // no such format: 1PE8.1
        {1, 7, "E", 2, -1.0f, "-1.E+00....."},
        {1, 6, "F", 1, -0.0f, "   0.0......"},  // zero shows no sign
        {1, 6, "F", 3, -1.0e-4f, " 0.000......"},
        {1, 6, "F", 3, -1.0e-3f, "-0.001......"},
        {1, 12, "E", 4, -0.0f, "  0.0000E+00"},
        {1, 12, "E", 4, -1.0e-9f, " -1.0000E-09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " " << c.first << ".." << c.last << " of " << c.value);
        std::string line = "............";
        jurvak::PUTREA(line, c.first, c.last, c.letter, c.decimals, c.value);
        EXPECT_EQ(line, c.line);
    }
}

TEST(SrtintTest, SortsStablyAndMovesTheCompanion)
{
    std::vector<std::int32_t> keys = {3, 1, 2, 1, 3};
    std::vector<std::int32_t> companion = {10, 11, 12, 13, 14};
    // The 0 sorts downwards and the last 1 moves the companion along. Equal keys keep their order:
    // the two 3s bring 10 before 14, the two 1s 11 before 13.
    jurvak::SRTINT(keys, companion, 5, 0, 1);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{3, 3, 2, 1, 1}));
    EXPECT_EQ(companion, (std::vector<std::int32_t>{10, 14, 12, 11, 13}));

    jurvak::SRTINT(keys, companion, 4, 1, 0);  // only the first four, companion left alone
    EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 2, 3, 3, 1}));
    EXPECT_EQ(companion, (std::vector<std::int32_t>{10, 14, 12, 11, 13}));

    jurvak::SRTINT(keys, companion, 1, 1, 1);
    jurvak::SRTINT(keys, {}, 99, 1, 0);  // a count beyond the array sorts the array
    EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 1, 2, 3, 3}));
}

TEST(UtilityNumberTest, ConstantsAndBitCopies)
{
    EXPECT_EQ(jurvak::INTMIN(), -2147483647);
    // The float comparison below accepts close neighbours, FLT_MIN among them, so this line is
    // what demands a value above it.
    EXPECT_GT(jurvak::TINYRE(), FLT_MIN);
    EXPECT_FLOAT_EQ(jurvak::TINYRE(), 1.1754945e-38f);
    std::int32_t word = 0;
    jurvak::MOVRTI(1.0f, word);
    EXPECT_EQ(word, 0x3f800000);
    jurvak::MOVRTI(-0.0f, word);
    EXPECT_EQ(static_cast<std::uint32_t>(word), 0x80000000u);
    std::int32_t value = 5;
    jurvak::NEGINT(value);
    EXPECT_EQ(value, -5);
    // The positive counterpart, 2147483648, does not fit into 32 bits, so the value has to come
    // back as it was.
    value = INT32_MIN;
    jurvak::NEGINT(value);
    EXPECT_EQ(value, INT32_MIN);
}
