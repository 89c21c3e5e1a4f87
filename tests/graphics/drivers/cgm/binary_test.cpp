// The binary encoding, read back by a walker written from the encoding rules
// (command header, short and long form, partitions, padding to even length).

#include "tests/graphics/drivers/cgm/fixture.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

using cgmtest::CgmTest;
using cgmtest::decode_clear_text;
using cgmtest::draw;
using cgmtest::move;
using cgmtest::Options;

// One element as read back. The data is the bare parameter bytes: header, partition words and pad
// bytes are left out, so lengths can be compared directly.
struct BinaryElement {
    int element_class = 0;
    int id = 0;
    std::string data;
};

// Walks the elements; fails the test on a length that runs past the end.
std::vector<BinaryElement> decode_binary(const std::string& bytes)
{
    std::vector<BinaryElement> elements;
    std::size_t at = 0;
    // Reads a big-endian 16-bit word. The casts keep bytes above 127 from being sign-extended into
    // the result; both callers first check that two bytes are left.
    const auto word = [&]() {
        const int w = (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
        at += 2;
        return w;
    };
    while (at + 2 <= bytes.size()) {
        const int head = word();
        // The header holds the class in 4 bits, the id in 7 and the length in 5: 0x1022 is class
        // 1, id 1, with 2 bytes of data.
        BinaryElement e{head >> 12, (head >> 5) & 127, {}};
        const auto take = [&](std::size_t n) {
            // A failed EXPECT does not stop the walk. substr then gives what is left and the
            // position moves past the end, which ends both loops.
            EXPECT_LE(at + n, bytes.size());
            e.data += bytes.substr(at, n);
            at += n + n % 2;  // an odd length is padded to the word
        };
        // A length of 31 is not a length but the sign of the long form, where partition words
        // follow.
        if ((head & 31) < 31) {
            take(static_cast<std::size_t>(head & 31));
        } else {
            bool more = true;
            while (more && at + 2 <= bytes.size()) {
                const int partition = word();
                // The top bit says that another partition follows and the low 15 bits give this
                // one's length. Each partition is padded on its own, and their bytes are joined in
                // e.data.
                more = (partition & 0x8000) != 0;
                take(static_cast<std::size_t>(partition & 0x7fff));
            }
        }
        elements.push_back(std::move(e));
    }
    // Catches a stray last byte as well as a missing pad byte, which would leave the position one
    // past the end.
    EXPECT_EQ(at, bytes.size());
    return elements;
}

// The element names of the clear text by class and id.
const std::map<std::pair<int, int>, std::string> kNames = {
    {{0, 1}, "Beg_MF"},         {{0, 2}, "End_MF"},       {{0, 3}, "BegPic"},         {{0, 4}, "BegPicBody"},
    {{0, 5}, "EndPic"},         {{1, 1}, "MF_Version"},   {{1, 2}, "MF_Desc"},        {{1, 3}, "VDC_Type"},
    {{1, 4}, "INTEGER_Prec"},   {{1, 5}, "REAL_Prec"},    {{1, 6}, "INDEX_Prec"},     {{1, 7}, "ColrPrec"},
    {{1, 8}, "ColrIndexPrec"},  {{1, 9}, "MaxColrIndex"}, {{1, 10}, "ColrValueExt"},  {{1, 11}, "MF_ElemList"},
    {{1, 14}, "CharSetList"},   {{2, 1}, "ScaleMode"},    {{2, 4}, "MarkerSizeMode"}, {{2, 6}, "VDC_Ext"},
    {{2, 7}, "BackColr"},       {{3, 2}, "VDC_RealPrec"}, {{4, 1}, "Line"},           {{4, 3}, "Marker"},
    {{4, 4}, "Text"},           {{4, 7}, "Polygon"},      {{5, 2}, "LineType"},       {{5, 3}, "LineWidth"},
    {{5, 4}, "LineColr"},       {{5, 6}, "MarkerType"},   {{5, 7}, "MarkerSize"},     {{5, 8}, "MarkerColr"},
    {{5, 10}, "TextFontIndex"}, {{5, 11}, "TextPrec"},    {{5, 12}, "CharExpan"},     {{5, 13}, "CharSpace"},
    {{5, 14}, "TextColr"},      {{5, 15}, "CharHeight"},  {{5, 16}, "CharOri"},       {{5, 19}, "CharSetIndex"},
    {{5, 22}, "IntStyle"},      {{5, 23}, "FillColr"},    {{5, 24}, "HatchIndex"},    {{5, 34}, "ColrTable"},
};

// The names in order, the defaults replacement opened into its elements.
std::vector<std::string> names_of(const std::vector<BinaryElement>& elements)
{
    std::vector<std::string> names;
    for (const BinaryElement& e : elements) {
        // The data of this element is itself a run of elements, so it is decoded again and put
        // between the two names the clear text uses. The result is one flat list that can be
        // compared directly.
        if (e.element_class == 1 && e.id == 12) {
            names.emplace_back("BegMF_Defaults");
            for (const std::string& inner : names_of(decode_binary(e.data)))
                names.push_back(inner);
            names.emplace_back("EndMF_Defaults");
            continue;
        }
        const auto found = kNames.find({e.element_class, e.id});
        // An unknown class and id becomes "?", which shows up as a difference in the name lists.
        names.push_back(found == kNames.end() ? "?" : found->second);
    }
    return names;
}

// Returns the first match in file order, or null. The pointer leads into the vector, so it is good
// only while that vector lives; elements inside the defaults replacement are not searched.
const BinaryElement* find(const std::vector<BinaryElement>& elements, int element_class, int id)
{
    for (const BinaryElement& e : elements)
        if (e.element_class == element_class && e.id == id)
            return &e;
    return nullptr;
}

// Takes ints so that values such as 0xff can be listed without a narrowing error where char is
// signed.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

void picture(kirotest::PictureCode& pc)
{
    pc.value(10, 1);
    move(pc, -0.05f, 0.1f);
    draw(pc, 0.5f, 0.1f);
    pc.sub(8, 2, 64);
    pc.ints(11, 0, {2});
    // Draws on from the last point without a move, after the width and colour have changed.
    draw(pc, 0.5f, 0.5f);
    pc.sub(8, 0, 4);
    pc.sub(8, 1, 2);
    move(pc, 0.2f, 0.2f);
    draw(pc, 0.3f, 0.2f);
    // The first value is the starting colour index, then come triples of red, green and blue:
    // colour 0 is 10, 20, 30 and colour 1 is 40, 50, 60.
    pc.ints(11, 1, {0, 10, 20, 30, 40, 50, 60});
    // A nonzero value here opens a polygon and 0 closes it; the move and draws between give its
    // corners.
    pc.sub(8, 11, 1);
    move(pc, 0.0f, 0.0f);
    draw(pc, 1.0f, 0.0f);
    draw(pc, 1.0f, 1.0f);
    pc.sub(8, 11, 0);
    pc.reals(4, 7, {0.5f, 1.0f});
    move(pc, 0.1f, 0.1f);
    pc.reals(5, 5, {0.6f, 0.1f, 0.0f});
    pc.reals(5, 9, {0.1f, 0.2f, 0.0f});
    pc.text(1, "odd");
    pc.value(10, 0);
    pc.sub(8, 4, 0);  // a second picture
}

TEST_F(CgmTest, BinaryHoldsTheElementsOfTheClearText)
{
    // The second option selects the encoding: 2 is character, 3 binary and 4 clear text.
    const std::string binary = write(Options{1, 3}, picture, "plot.cgm");
    const std::string clear = write(Options{1, 4}, picture, "plot.cgmt");
    std::vector<std::string> expected;
    for (const cgmtest::Element& e : decode_clear_text(clear))
        expected.push_back(e.name);
    EXPECT_EQ(names_of(decode_binary(binary)), expected);
    EXPECT_EQ(binary.size() % 2, 0u);
}

TEST_F(CgmTest, BinaryValuesFollowTheEncodingRules)
{
    const auto elements = decode_binary(write(Options{1, 3}, picture, "plot.cgm"));
    struct Case {
        int element_class, id;
        std::string data;
    };
    // Fixed point is a signed 16-bit whole part followed by a count of 65536ths. The text position
    // 0.1 is scaled by 19 to 1.9, held as 1 and 0xe666, since 58982 / 65536 is about 0.9.
    const Case cases[] = {
        {1, 1, bytes({0, 1})},                           // version 1
        {1, 4, bytes({0, 16})},                          // integers of 16 bits
        {1, 5, bytes({0, 1, 0, 16, 0, 16})},             // fixed point 16 + 16
        {1, 9, bytes({0x7f, 0xff})},                     // the largest colour index
        {1, 11, bytes({0, 1, 0xff, 0xff, 0, 1})},        // one pair (-1, 1)
        {0, 3, std::string("\x0bPICTURE   1")},          // 11 characters
        {2, 1, bytes({0, 1, 0x41, 0x20, 0, 0})},         // metric, 10.0 as IEEE
        {2, 7, bytes({255, 255, 255})},                  // background white, padded
        {5, 3, bytes({0, 0, 0x80, 0})},                  // line width 0.5
        {5, 34, bytes({0, 0, 10, 20, 30, 40, 50, 60})},  // colour table from 0
        {4, 4, bytes({0, 1, 0xe6, 0x66, 0, 1, 0xe6, 0x66, 0, 1, 3}) + "odd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.element_class) + "," + std::to_string(c.id));
        const BinaryElement* e = find(elements, c.element_class, c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->data, c.data);
    }
    // -0.95 is -1 and 0.05 in fixed point; the first line starts there.
    const BinaryElement* line = find(elements, 4, 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->data.substr(0, 8), bytes({0xff, 0xff, 0x0c, 0xcd, 0, 1, 0xe6, 0x66}));
    // The character set list: 11 sets of 94 characters with their finals.
    const BinaryElement* sets = find(elements, 1, 14);
    ASSERT_NE(sets, nullptr);
    std::string finals;
    // An entry is 4 bytes: two zero bytes, a string length of 1 and the final character. Comparing
    // the collected finals below also fixes the number of entries.
    for (std::size_t at = 0; at + 4 <= sets->data.size(); at += 4) {
        EXPECT_EQ(sets->data.substr(at, 3), bytes({0, 0, 1}));
        finals += sets->data[at + 3];
    }
    EXPECT_EQ(finals, "B`GKfAYZL`H");
    // The picture of the second page is numbered 2.
    EXPECT_NE(write(Options{1, 3}, picture, "two.cgm").find("PICTURE   2"), std::string::npos);
}

TEST_F(CgmTest, LongElementsArePartitionedAndNegativeWidthDropsTheExtent)
{
    const auto elements = decode_binary(write(
        Options{1, 3, 0, 0, -27, 19, 1},
        [](kirotest::PictureCode& pc) {
            pc.value(10, 1);
            pc.sub(8, 11, 1);
            move(pc, 0.5f, 0.5f);
            for (int k = 1; k <= 5000; ++k)  // 40 008 bytes: two partitions
                draw(pc, 0.5f + 0.4f * std::cos(k * 0.001f), 0.5f + 0.4f * std::sin(k * 0.001f));
            pc.sub(8, 11, 0);
            pc.value(10, 0);
        },
        "long.cgm"));
    const BinaryElement* polygon = find(elements, 4, 7);
    ASSERT_NE(polygon, nullptr);
    // The move and the 5000 draws give 5001 points of two 4-byte coordinates. That is more than
    // the 32767 bytes one partition can state, so the size is right only if the partitions were
    // joined properly.
    EXPECT_EQ(polygon->data.size(), 5001u * 8u);
    const BinaryElement* defaults = find(elements, 1, 12);
    ASSERT_NE(defaults, nullptr);
    // The decoded vector lives only to the end of this statement, which is enough for a comparison
    // with null. The next check shows that the defaults were decoded and are not just empty.
    EXPECT_EQ(find(decode_binary(defaults->data), 2, 6), nullptr);
    EXPECT_NE(find(decode_binary(defaults->data), 5, 11), nullptr);
}

}  // namespace
