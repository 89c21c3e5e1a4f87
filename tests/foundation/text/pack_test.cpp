#include "foundation/text/wimpel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The packed words and hashes below are stored in model files: a change here
// makes existing files unreadable.

TEST(ChrintTest, PacksTheFirstCharacterIntoTheTopByte)
{
    EXPECT_EQ(wimpel::CHRINT("ABCD"), 0x41424344);
    EXPECT_EQ(wimpel::CHRINT("AB"), 0x41422020);  // a short text is padded with blanks
    EXPECT_EQ(wimpel::CHRINT("\xff\x80\x01 "), static_cast<std::int32_t>(0xff800120u));
    for (const char* text : {"ABCD", "ab 1", "\xff\x80\x01\x00"}) {
        std::string back;
        wimpel::INTCHR(wimpel::CHRINT(std::string_view(text, 4)), back);
        EXPECT_EQ(back, std::string(text, 4));
    }
}

TEST(TxthshTest, HashIsFixedAndIgnoresLetterCase)
{
    struct Case {
        const char* text;
        int m;
        std::int32_t hash;
    };
    const Case cases[] = {
        {"ABCD", 4, 0x41424344},
        {"abcd", 4, 0x41424344},
        {"ABCDEFGH", 8, -875639340},
        {"ABCDE", 5, -889060604},
        {"Node-Set Number 17", 18, -1803024168},
        {"Node-Set Number 17", 30, -2003561276},  // m past the text: blanks
        {"ABCD", 0, 0},
        {"ABCD", -3, 0},
        // 35 groups: the rotation wraps round after 32.
        {"AHOVcjqx4BIPWdkry5CJQXelsz6DKRYfmt07ELSZgnu18FMTahov29GNUbipw3AHOVcjqx4BIPWdkry5CJQXelsz6DKRYfmt07"
         "ELSZgnu18FMTahov29GNUbipw3AHOVcjqx4BIPWdkr",
         140, 1590553595},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " m=" << c.m);
        std::int32_t hash = 12345;
        wimpel::TXTHSH(c.text, c.m, hash);
        EXPECT_EQ(hash, c.hash);
    }
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    wimpel::TXTHSH("\xe4x", 2, lower);
    wimpel::TXTHSH("\xe4X", 2, upper);
    EXPECT_EQ(lower, upper);  // only a-z change case
    wimpel::TXTHSH("\xc4X", 2, upper);
    EXPECT_NE(lower, upper);
}
