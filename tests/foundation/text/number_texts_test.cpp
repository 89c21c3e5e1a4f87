/*
 * Checks the conversions between numbers and texts in both directions. Writing fills a text of the
 * caller's size and reports a length, with asterisks where a real number does not fit. Reading
 * comes in two kinds: the Fortran-style field readers return a value together with a status, and
 * the strict ones return 1 or 0 and leave the target alone on failure. The helpers at the top let
 * the real-number tables compare bare texts.
 */
#include "foundation/text/wimpel.h"

#include "foundation/numbers/fortran.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct Written {
    std::string text;
    int length;
};

Written reatxt(float value, const char* justification, const char* style, int digits, std::size_t n, int w)
{
    // The question marks and -99 make characters or a length that REATXT did not set show up in
    // the comparison.
    Written out{std::string(n, '?'), -99};
    wimpel::REATXT(value, justification, style, digits, out.text, w, out.length);
    return out;
}

std::string pretty(float value, int digits, std::size_t n)
{
    const Written out = reatxt(value, "Left", "Pretty", digits, n, 0);
    // What follows the reported length must be blank; it is checked here because the returned text
    // no longer shows it.
    EXPECT_EQ(out.text.substr(static_cast<std::size_t>(out.length)).find_first_not_of(' '), std::string::npos);
    return out.text.substr(0, static_cast<std::size_t>(out.length));
}

}  // namespace

TEST(ReatxtTest, PrettyIsCompactOnePGEditing)
{
    struct Case {
        float value;
        int digits;
        std::size_t n;
        const char* text;
    };
    // The digits are significant digits in the fixed form, so 3.14159 with 3 gives 3.14, but
    // places after the point in the exponent form, so 123456789 with 3 gives 1.235E+08. Trailing
    // zeros go, except one right after the point.
    const Case cases[] = {
        {1.5f, 6, 20, "1.5"},
        {100.0f, 6, 20, "100.0"},
        {0.0f, 6, 20, "0.0"},
        {0.05f, 6, 20, "5.0E-02"},
        {2500000.0f, 6, 20, "2.5E+06"},
        {2500001.0f, 6, 20, "2.500001E+06"},
        {-2.25f, 6, 20, "-2.25"},
        {99999.9f, 6, 20, "99999.9"},
        {1.0e6f, 6, 20, "1.0E+06"},  // fixed form ends below 10**d
        {123456789.0f, 3, 20, "1.235E+08"},
        {3.14159f, 3, 6, "3.14"},
        {3.14159f, 6, 6, "******"},    // the fixed form needs more than n
        {3.14159f, 0, 20, "3.14159"},  // 0 digits means 6
        {-1.0e-5f, 6, 20, "-1.0E-05"},
        {0.1f, 6, 20, "0.1"},
        {-0.0f, 6, 20, "-0.0"},
        {1.0e-5f, 6, 8, "1.0E-05"},  // exponent digits cut to fit n
        {1.0e-5f, 6, 5, "*****"},
        {std::numeric_limits<float>::infinity(), 6, 12, "************"},
        {std::numeric_limits<float>::quiet_NaN(), 6, 12, "************"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " d=" << c.digits << " n=" << c.n);
        EXPECT_EQ(pretty(c.value, c.digits, c.n), c.text);
    }
}

TEST(ReatxtTest, JustifiesInsideTheResult)
{
    // The text ends in column W = 10, after 7 blanks; the 2 columns beyond W stay blank and the
    // length is W, not 3.
    Written out = reatxt(1.5f, "Right", "Pretty", 6, 12, 10);
    EXPECT_EQ(out.text, "       1.5  ");
    EXPECT_EQ(out.length, 10);
    out = reatxt(1.5f, "C", "P", 6, 12, 10);
    EXPECT_EQ(out.text, "   1.5      ");
    EXPECT_EQ(out.length, 10);
    // Right-justified in 24 columns, the 6 characters would start in column 19, beyond the 8 there
    // are, so just blanks remain.
    out = reatxt(123.25f, "R", "P", 6, 8, 24);  // W wider than the result: cut at its end
    EXPECT_EQ(out.text, "        ");
    EXPECT_EQ(out.length, 8);
    out = reatxt(123.25f, "R", "P", 6, 8, 3);  // W narrower than the text: starts at 1
    EXPECT_EQ(out.text, "123.25  ");
    EXPECT_EQ(out.length, 6);

    std::string empty;
    int length = 0;
    wimpel::REATXT(0.25f, "L", "P", 6, empty, 0, length);  // an empty result is a 24-character one
    EXPECT_EQ(empty.substr(0, static_cast<std::size_t>(length)), "0.25");
    EXPECT_EQ(empty.size(), 24u);
}

TEST(ReatxtTest, CallersFormatAndFailedWrites)
{
    Written out = reatxt(3.14159f, "L", "(F8.3)", 0, 10, 6);
    EXPECT_EQ(out.text, "3.142     ");
    EXPECT_EQ(out.length, 5);
    out = reatxt(0.001f, "L", "(1PE12.4)", 0, 12, 6);
    EXPECT_EQ(out.text.substr(0, static_cast<std::size_t>(out.length)), "1.0000E-03");
    // A field too wide for the text, a character edit, an open bracket and an unknown word end
    // alike: asterisks over the W = 6 columns and blanks after them.
    for (const char* style : {"(F30.3)", "(A8)", "(F8.3", "Other"}) {
        SCOPED_TRACE(style);
        out = reatxt(3.0f, "Right", style, 0, 10, 6);
        EXPECT_EQ(out.text, "******    ");
        EXPECT_EQ(out.length, 6);
    }
}

TEST(InttxtTest, JustificationsAndZeroFill)
{
    struct Case {
        std::int32_t value;
        const char* justification;
        std::size_t n;
        int w;
        const char* text;
        int length;
    };
    // Zeros go between the sign and the digits, so -42 in 6 columns is -00042. Left and blank
    // report the number's own length, the others W where it is wide enough.
    const Case cases[] = {
        {-42, "Z", 8, 6, "-00042  ", 6},
        {42, "Z", 6, 6, "000042", 6},
        {-42, "C", 8, 7, "  -42   ", 7},
        {-42, "R", 8, 6, "   -42  ", 6},
        {-42, "Left", 8, 6, "-42     ", 3},
        {-42, " ", 8, 6, "-42     ", 3},
        {-2147483647 - 1, "L", 12, 0, "-2147483648 ", 11},
        {12345, "R", 8, 3, "12345   ", 5},  // W below the length: from position 1
        {12345, "R", 3, 3, "123", 3},       // never past the result's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.justification << " W=" << c.w);
        std::string text(c.n, '?');
        int length = -1;
        wimpel::INTTXT(c.value, c.justification, text, c.w, length);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(length, c.length);
    }
}

TEST(TxtdblTest, ReadsFortranFieldsWithStatuses)
{
    struct Case {
        const char* text;
        double value;
        int status;
    };
    // Blanks inside the field are skipped, so 12 5 reads as 125, and a bare sign after the digits
    // starts an exponent, so 1.5+3 is 1500. A text without digits gives -3; one with digits and a
    // wrong character gives the conversion error.
    const Case cases[] = {
        {"12", 12.0, 0},
        {" 1.5E3 ", 1500.0, 0},
        {"1.5D3", 1500.0, 0},
        {"1.5+3", 1500.0, 0},
        {"12 5", 125.0, 0},
        {"    ", 0.0, 0},
        {"", 0.0, 0},
        {"ABC", 0.0, -3},
        {" - . ", 0.0, -3},
        {"1.5x", 0.0, fortran::kConversionError},
        {"1e999", 0.0, fortran::kConversionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int status = 99;
        EXPECT_EQ(wimpel::TXTDBL(c.text, status), c.value);
        EXPECT_EQ(status, c.status);
    }
}

TEST(TxtintTest, ClampsAndCutsWithStatuses)
{
    struct Case {
        const char* text;
        std::int32_t value;
        int status;
    };
    // Fractions are cut towards zero with -2, and values out of range stop at 2147483647 of either
    // sign with -1; the lower limit is therefore not -2147483648.
    const Case cases[] = {
        {"12.5", 12, -2},
        {"-12.5", -12, -2},
        {"3000000000", 2147483647, -1},
        {"-3E9", -2147483647, -1},
        {"2147483647", 2147483647, 0},
        {"   ", 0, 0},
        {"ABC", 0, -3},
        {"12A", 0, fortran::kConversionError},
        {"1D3", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int status = 99;
        EXPECT_EQ(wimpel::TXTINT(c.text, status), c.value);
        EXPECT_EQ(status, c.status);
    }
}

TEST(TextToNumberTest, StrictStringConversions)
{
    double d = -1.0;
    EXPECT_EQ(wimpel::TextToDouble("1.5d2", d), 1);
    EXPECT_EQ(d, 150.0);
    EXPECT_EQ(wimpel::TextToDouble("1.5  \t", d), 1);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(wimpel::TextToDouble("-.5E-1", d), 1);
    EXPECT_EQ(d, -0.05);
    for (const char* bad :
         {"1.5x", "", " 1", "\t1", "+", ".", "inf", "-inf", "nan", "0x10", "1.5 2", "1e", "1e400", "1.5+3", "e3"}) {
        SCOPED_TRACE(bad);
        d = 7.0;
        EXPECT_EQ(wimpel::TextToDouble(bad, d), 0);
        EXPECT_EQ(d, 7.0);
    }
    EXPECT_EQ(wimpel::TextToDouble(std::nullopt, d), 0);

    float f = 0.0f;
    EXPECT_EQ(wimpel::TextToFloat("3e38", f), 1);
    EXPECT_EQ(f, 3e38f);
    // 1e39 is a valid double but lies beyond the float range, so f keeps its earlier value.
    EXPECT_EQ(wimpel::TextToFloat("1e39", f), 0);
    EXPECT_EQ(f, 3e38f);

    std::int32_t i = 5;
    EXPECT_EQ(wimpel::TextToInt("1e3", i), 1);
    EXPECT_EQ(i, 1000);
    EXPECT_EQ(wimpel::TextToInt("12.0", i), 1);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(wimpel::TextToInt("-2147483646", i), 1);
    EXPECT_EQ(i, -2147483646);
    // Both limits themselves are refused, although 2147483647 fits the type. A whole number may
    // have a point or an exponent, but no fraction.
    for (const char* bad : {"12.5", "2147483647", "-2147483647", " 12", "12x"}) {
        SCOPED_TRACE(bad);
        i = 5;
        EXPECT_EQ(wimpel::TextToInt(bad, i), 0);
        EXPECT_EQ(i, 5);
    }
}
