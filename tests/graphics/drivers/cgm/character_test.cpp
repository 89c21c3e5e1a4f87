// The character encoding, read back by a decoder written from the encoding
// rules: opcodes from columns 2 and 3, parameters in the basic integer and
// real formats from columns 4 to 7, bit-stream colours, strings between
// ESC X and ESC backslash, a line feed after each element.

#include "tests/graphics/drivers/cgm/fixture.h"

#include <cmath>
#include <map>

namespace {

using cgmtest::CgmTest;
using cgmtest::decode_clear_text;
using cgmtest::draw;
using cgmtest::move;
using cgmtest::Options;

// One element as read back. The params keep their raw bytes, including the brackets around
// strings, so that Reader can take them apart later.
struct CharElement {
    std::string opcode;
    std::string params;
    std::vector<CharElement> held;  // the defaults replacement's elements
};

// Splits the file into elements; a line feed ends an element (and the
// defaults replacement with the elements it holds).
std::vector<CharElement> decode_character(const std::string& bytes)
{
    std::vector<CharElement> elements;
    // The list that receives the next element. It moves to the held list of the defaults
    // replacement and returns at the line feed. Nothing is added to elements in between, so the
    // pointer stays valid.
    std::vector<CharElement>* into = &elements;
    bool ended = true;  // the last element had its line feed
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c == '\n') {
            EXPECT_FALSE(ended) << "an empty line at " << at;
            into = &elements;
            ended = true;
            ++at;
        } else if (c == 0x1b) {
            EXPECT_FALSE(into->empty());
            EXPECT_EQ(bytes.substr(at, 2), "\x1bX") << "a string at " << at;
            const std::size_t end = bytes.find("\x1b\\", at + 2);
            EXPECT_NE(end, std::string::npos);
            // The string is copied whole, brackets included. Its blanks and digits lie in the
            // range of the opcodes, so going through it byte by byte would start false elements:
            // the 1 of "PICTURE   1" is 0x31.
            into->back().params += bytes.substr(at, end + 2 - at);
            at = end + 2;
        } else if (c >= 0x20 && c <= 0x3f) {
            // Elements inside the defaults replacement follow each other without line feeds, so
            // the check holds for the outer list only.
            if (into == &elements) {
                EXPECT_TRUE(ended) << "an element without its line feed at " << at;
            }
            // An opcode that starts in column 3 has two bytes and one that starts in column 2 has
            // one: Line is 0x20 alone, MF_Version is 0x31 0x20.
            const std::size_t n = c >= 0x30 ? 2 : 1;
            into->push_back({bytes.substr(at, n), {}, {}});
            // Must be worked out before the switch below. After it, into may be an empty held
            // list, on which back() is not allowed.
            const bool begins_metafile = into->back().opcode == "\x30\x20";
            if (into == &elements && into->back().opcode == "\x31\x2a")
                into = &into->back().held;
            ended = false;
            at += n;
            if (begins_metafile) {
                // BEGIN METAFILE: ESC backslash before its name.
                EXPECT_EQ(bytes.substr(at, 2), "\x1b\\");
                at += 2;
            }
        } else {
            EXPECT_GE(c, 0x40) << "a stray byte at " << at;
            EXPECT_FALSE(into->empty());
            // Parameter bytes join the latest element of the current list, whether that is the
            // outer list or the held one.
            into->back().params += static_cast<char>(c);
            ++at;
        }
    }
    // The last element needs its line feed too.
    EXPECT_TRUE(ended);
    return elements;
}

// Reads the parameters of one element in order.
class Reader {
public:
    explicit Reader(const std::string& params) : p_(params) {}
    // An integer has 4 magnitude bits in its first byte. A real has 3, because one bit there tells
    // whether an exponent follows.
    long long integer() { return basic(4); }
    // The magnitude counts 65536ths: 0.5 is 32768, written as 0x61 0x60 0x60 0x40.
    double real() { return static_cast<double>(basic(3)) / 65536.0; }
    std::array<int, 3> colour()
    {
        // Four bytes of 6 bits make a 24-bit stream. It runs red, green, blue from the highest bit
        // of each down to the lowest, so every byte carries two bits of each component.
        std::uint32_t stream = 0;
        for (int k = 0; k < 4; ++k)
            stream = stream << 6 | (next() & 63u);
        std::array<int, 3> rgb{};
        for (int bit = 7; bit >= 0; --bit)
            for (int c = 0; c < 3; ++c)
                rgb[std::size_t(c)] |= static_cast<int>((stream >> (3 * bit + 2 - c)) & 1u) << bit;
        return rgb;
    }
    std::string text()
    {
        EXPECT_EQ(p_.substr(at_, 2), "\x1bX");
        // Stops at the first ESC backslash, so an escape that got through from the drawn text
        // would cut the result short.
        const std::size_t end = p_.find("\x1b\\", at_ + 2);
        std::string t = p_.substr(at_ + 2, end - at_ - 2);
        at_ = end + 2;
        return t;
    }
    // Lets a test show that an element holds no parameters beyond those it has read.
    bool done() const { return at_ >= p_.size(); }

private:
    unsigned next()
    {
        EXPECT_LT(at_, p_.size()) << "parameters run out";
        // Past the end it returns 0x40, a zero without the continuation bit, so that the loop in
        // basic ends after the failure is recorded.
        return at_ < p_.size() ? static_cast<unsigned char>(p_[at_++]) : 0x40u;
    }
    long long basic(int first_bits)
    {
        // In the first byte 0x20 says that more bytes follow and 0x10 is the sign; the value is
        // sign and magnitude, not two's complement. So 0x60 0x50 is 16 and 0x70 0x50 is -16.
        unsigned byte = next();
        EXPECT_GE(byte, 0x40u);
        const bool negative = (byte & 0x10u) != 0;
        if (first_bits == 3) {
            EXPECT_EQ(byte & 0x08u, 0u) << "no exponent follows";
        }
        long long magnitude = byte & ((1u << first_bits) - 1);
        while ((byte & 0x20u) != 0) {
            byte = next();
            // In later bytes 0x10 belongs to the 5 data bits and is no longer a sign.
            magnitude = magnitude << 5 | (byte & 31u);
        }
        return negative ? -magnitude : magnitude;
    }
    // Only a reference is held, so the params must outlive the reader. The tests pass params of
    // elements kept in a local vector.
    const std::string& p_;
    std::size_t at_ = 0;
};

// clang-format off
const std::map<std::string, std::string> kNames = {
    {"\x30\x20", "Beg_MF"},        {"\x30\x21", "End_MF"},        {"\x30\x22", "BegPic"},
    {"\x30\x23", "BegPicBody"},    {"\x30\x24", "EndPic"},        {"\x31\x20", "MF_Version"},
    {"\x31\x21", "MF_Desc"},       {"\x31\x22", "VDC_Type"},      {"\x31\x23", "INTEGER_Prec"},
    {"\x31\x24", "REAL_Prec"},     {"\x31\x25", "INDEX_Prec"},    {"\x31\x26", "ColrPrec"},
    {"\x31\x27", "ColrIndexPrec"}, {"\x31\x28", "MaxColrIndex"},  {"\x31\x29", "MF_ElemList"},
    {"\x31\x2a", "MF_Defaults"},  {"\x31\x2c", "CharSetList"},   {"\x31\x2f", "ColrValueExt"},  {"\x32\x20", "ScaleMode"},
    {"\x32\x23", "MarkerSizeMode"}, {"\x32\x25", "VDC_Ext"},      {"\x32\x26", "BackColr"},
    {"\x33\x21", "VDC_RealPrec"},  {"\x20", "Line"},              {"\x22", "Marker"},
    {"\x23", "Text"},              {"\x26", "Polygon"},           {"\x28", "CellArray"},
    {"\x35\x21", "LineType"},      {"\x35\x22", "LineWidth"},     {"\x35\x23", "LineColr"},
    {"\x35\x25", "MarkerType"},    {"\x35\x26", "MarkerSize"},    {"\x35\x27", "MarkerColr"},
    {"\x36\x21", "TextFontIndex"}, {"\x36\x22", "TextPrec"},      {"\x36\x23", "CharExpan"},
    {"\x36\x24", "CharSpace"},     {"\x36\x25", "TextColr"},      {"\x36\x26", "CharHeight"},
    {"\x36\x27", "CharOri"},       {"\x36\x2a", "CharSetIndex"},  {"\x37\x21", "IntStyle"},
    {"\x37\x22", "FillColr"},      {"\x37\x23", "HatchIndex"},    {"\x37\x24", "PatIndex"},
    {"\x37\x2b", "PatTable"},      {"\x37\x2c", "PatSize"},       {"\x39\x20", "ColrTable"},
};
// clang-format on

std::vector<std::string> names_of(const std::vector<CharElement>& elements)
{
    std::vector<std::string> names;
    for (const CharElement& e : elements) {
        if (e.opcode == "\x31\x2a") {
            // What the replacement contains was put in held, so parameter bytes of its own would
            // be out of place.
            EXPECT_TRUE(e.params.empty());
            names.emplace_back("BegMF_Defaults");
            for (const std::string& inner : names_of(e.held))
                names.push_back(inner);
            names.emplace_back("EndMF_Defaults");
            continue;
        }
        const auto found = kNames.find(e.opcode);
        names.push_back(found == kNames.end() ? "?" : found->second);
    }
    return names;
}

// Finds the element of that name with index nth, counted from 0, or null. The count goes down only
// on a matching name. Held elements are searched only if their list is passed in.
const CharElement* find(const std::vector<CharElement>& elements, const std::string& name, int nth = 0)
{
    for (const CharElement& e : elements) {
        const auto found = kNames.find(e.opcode);
        if (found != kNames.end() && found->second == name && nth-- == 0)
            return &e;
    }
    return nullptr;
}

void picture(kirotest::PictureCode& pc)
{
    pc.value(10, 1);
    move(pc, -0.05f, 0.1f);
    draw(pc, 0.5f, 0.1f);
    pc.sub(8, 2, 64);
    pc.ints(11, 0, {2});
    draw(pc, 0.5f, 0.5f);
    // Gives this polyline a second step, one that goes backwards in x, for the check of the point
    // lists.
    draw(pc, 0.25f, 0.75f);
    pc.sub(8, 0, 4);
    pc.ints(11, 1, {0, 10, 20, 30, 40, 50, 60});
    pc.sub(8, 11, 1);
    move(pc, 0.0f, 0.0f);
    draw(pc, 1.0f, 0.0f);
    draw(pc, 1.0f, 1.0f);
    pc.sub(8, 11, 0);
    pc.reals(4, 7, {0.5f, 1.0f});
    move(pc, 0.1f, 0.1f);
    pc.reals(5, 5, {0.6f, 0.1f, 0.0f});
    pc.reals(5, 9, {0.1f, 0.2f, 0.0f});
    pc.text(1, "o\x1b\\d");  // an escape in the text must not end the string
    pc.value(10, 0);
    pc.sub(8, 4, 0);  // a second picture
}

TEST_F(CgmTest, CharacterOpensAndHoldsTheElementsOfTheClearText)
{
    const std::string character = write(Options{1, 2}, picture, "plot.cgmc");
    const std::string clear = write(Options{1, 4}, picture, "plot.cgmt");
    std::vector<std::string> expected;
    for (const cgmtest::Element& e : decode_clear_text(clear))
        expected.push_back(e.name);
    ASSERT_FALSE(character.empty());
    // Equal lists mean that no element is missing, added or out of order, and a "?" from an
    // unknown opcode fails as well.
    EXPECT_EQ(names_of(decode_character(character)), expected);
}

TEST_F(CgmTest, CharacterValuesFollowTheEncodingRules)
{
    const auto elements = decode_character(write(Options{1, 2}, picture, "plot.cgmc"));
    struct Case {
        std::string name;
        std::string params;
    };
    // The params are compared as raw bytes, so a value written in more bytes than needed fails
    // even if it would decode to the same number.
    const Case cases[] = {
        {"MF_Version", "A"},                            // 1
        {"INTEGER_Prec", "\x60\x50"},                   // 16: 0 then 16 in the next 5 bits
        {"REAL_Prec", "\x60\x50\x70\x50\x70\x50\x41"},  // 16, -16, -16, forbidden
        {"INDEX_Prec", "N"},                            // 14 fits the first byte
        {"MaxColrIndex", "\x60\x7f\x7f\x5f"},           // 32767 in 4 + 3 * 5 bits
        {"MF_ElemList", "A"},
        {"BackColr", "\x7f\x7f\x7f\x7f"},  // white: every bit set
        {"BegPic", "\x1bXPICTURE   1\x1b\\"},
        {"EndPic", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CharElement* e = find(elements, c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->params, c.params);
    }

    const CharElement* begin = find(elements, "Beg_MF");
    ASSERT_NE(begin, nullptr);
    // Only the first four characters of the metafile name are checked.
    EXPECT_EQ(Reader(begin->params).text().substr(0, 4), "CGM ");

    const CharElement* scaling = find(elements, "ScaleMode");
    ASSERT_NE(scaling, nullptr);
    Reader scale(scaling->params);
    EXPECT_EQ(scale.integer(), 1);  // metric
    EXPECT_EQ(scale.real(), 10.0);
    EXPECT_TRUE(scale.done());

    const CharElement* defaults = find(elements, "MF_Defaults");
    ASSERT_NE(defaults, nullptr);
    // Searched in held, because the outer list gives the picture's own colour table, which is
    // checked next.
    const CharElement* fixed = find(defaults->held, "ColrTable");
    ASSERT_NE(fixed, nullptr);  // colour 0 white, colour 1 black
    // The first @ is the starting index 0. Then come four bytes with every colour bit set and four
    // with none.
    EXPECT_EQ(fixed->params, "@\x7f\x7f\x7f\x7f@@@@");
    const CharElement* colours = find(elements, "ColrTable");
    ASSERT_NE(colours, nullptr);
    Reader c(colours->params);
    EXPECT_EQ(c.integer(), 0);
    EXPECT_EQ(c.colour(), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(c.colour(), (std::array<int, 3>{40, 50, 60}));
    EXPECT_TRUE(c.done());

    const CharElement* width = find(elements, "LineWidth");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(Reader(width->params).real(), 0.5);

    // Text: the start point, final, and the string with the escape blanked.
    const CharElement* text = find(elements, "Text");
    ASSERT_NE(text, nullptr);
    Reader t(text->params);
    // 1.9 is not a whole number of 65536ths (it would be 124518.4), so one step of error is
    // allowed. The 10.0 and 0.5 above are exact.
    EXPECT_NEAR(t.real(), 1.9, 1.0 / 65536);
    EXPECT_NEAR(t.real(), 1.9, 1.0 / 65536);
    EXPECT_EQ(t.integer(), 1);
    // The ESC has become a blank and the backslash after it stays, so the string keeps its four
    // characters.
    EXPECT_EQ(t.text(), "o \\d");
    EXPECT_TRUE(t.done());
}

// A polygon of many points whose every step lies between two steps the
// encoding can hold: each step written must not add its own rounding to
// the points after it.
void long_polygon(kirotest::PictureCode& pc)
{
    pc.value(10, 1);
    pc.sub(8, 11, 1);
    move(pc, 0.1f, 0.2f);
    // After scaling by 19, a step in x is 0.002375 or 155.648 units of 1/65536. Writing 156 each
    // time would be 0.352 units too far, and after 3000 steps the error would be 1056 units or
    // 0.016, far above the tolerance of the test.
    for (int k = 1; k <= 3000; ++k)
        draw(pc, 0.1f + static_cast<float>(k) / 8000.0f, 0.2f + static_cast<float>(k) / 16000.0f);
    // This corner is off the straight line on which all the other points lie, and gives the
    // polygon an area.
    draw(pc, 0.1f, 0.6f);
    pc.sub(8, 11, 0);
    pc.value(10, 0);
}

TEST_F(CgmTest, CharacterPointListsAddUpToTheClearTextPoints)
{
    for (const auto& body : {std::function<void(kirotest::PictureCode&)>(picture),
                             std::function<void(kirotest::PictureCode&)>(long_polygon)}) {
        const auto character = decode_character(write(Options{1, 2}, body, "plot.cgmc"));
        const auto clear = decode_clear_text(write(Options{1, 4}, body, "plot.cgmt"));
        for (const std::string name : {"Line", "Polygon"}) {
            std::vector<const CharElement*> written;
            // Counts up until find returns null, which collects the elements of this name in file
            // order.
            for (int nth = 0; find(character, name, nth) != nullptr; ++nth)
                written.push_back(find(character, name, nth));
            std::vector<const cgmtest::Element*> expected;
            for (const cgmtest::Element& e : clear)
                if (e.name == name)
                    expected.push_back(&e);
            // The loop below pairs the two lists by index, so it needs equal sizes.
            ASSERT_EQ(written.size(), expected.size());
            for (std::size_t n = 0; n < written.size(); ++n) {
                SCOPED_TRACE(name + " " + std::to_string(n));
                Reader r(written[n]->params);
                double x = 0, y = 0;
                for (std::size_t k = 0; k < expected[n]->params.size(); ++k) {
                    // The declarators are evaluated from left to right, so x is read before y.
                    const double dx = r.real(), dy = r.real();
                    // The first pair is the start point and later pairs are steps from the point
                    // before. The running sum lets a rounding error that repeats grow until it is
                    // seen.
                    x = k == 0 ? dx : x + dx;
                    y = k == 0 ? dy : y + dy;
                    double ex = 0, ey = 0;
                    // The number conversions skip leading blanks, so the padded coordinates of the
                    // clear text can be read this way.
                    ASSERT_EQ(std::sscanf(expected[n]->params[k].c_str(), "(%lf,%lf)", &ex, &ey), 2);
                    // Wide enough for the five decimals of the clear text and one step of 1/65536,
                    // yet far below the drift that long_polygon would bring out.
                    ASSERT_NEAR(x, ex, 1e-4) << "point " << k;
                    ASSERT_NEAR(y, ey, 1e-4) << "point " << k;
                }
                EXPECT_TRUE(r.done());
            }
        }
        // Without a polygon in either file the loops above would compare nothing and still pass.
        ASSERT_NE(find(character, "Polygon", 0), nullptr);
    }
}

}  // namespace
