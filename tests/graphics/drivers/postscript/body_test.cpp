// Page bodies: numbers, paths and their pieces, attributes, text, patterns and rasters.

#include "tests/graphics/drivers/postscript/fixture.h"

#include "graphics/drivers/postscript/state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using pstest::begin_segment;
using pstest::draw;
using pstest::end_segment;
using pstest::move;
using pstest::Options;
using pstest::PostScriptTest;

std::size_t count_of(const std::string& text, const std::string& word)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// The body after the attributes a segment begin writes.
std::string drawing_of(const std::string& body)
{
    const std::size_t at = body.find("0 Gv\n");
    return at == std::string::npos ? body : body.substr(at + 5);
}

TEST_F(PostScriptTest, PolylinesAreRelativeSegmentsLastFirst)
{
    const std::string body = body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        move(pc, 0.1f, 0.1f);
        draw(pc, 0.2f, 0.1f);
        draw(pc, 0.2f, 0.3f);
        move(pc, 0.5f, 0.5f);  // a second line joins the path with a relative move
        draw(pc, 0.5f, 0.25f);
        end_segment(pc);
    }));
    EXPECT_NE(body.find("1.5 SlW\nLt1\n0 Gv\n"), std::string::npos) << body;
    EXPECT_EQ(drawing_of(body), "231.2 231.2 KrS 0 0 462.4 231.2 0 2 KrV\n"
                                "1 0 -578 1 693.6 462.4 KrR\nPgEnd\n")
        << body;
}

TEST_F(PostScriptTest, LongPathsGoInPiecesAndAreStrokedPastFiveHundredPoints)
{
    struct Case {
        int draws;
        std::size_t pieces;  // flushes
        std::size_t paths;   // KrS
    };
    const Case cases[] = {{250, 3, 1}, {700, 8, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draws);
        const std::string body = drawing_of(body_of(write(Options{}, [&](kirotest::PictureCode& pc) {
            begin_segment(pc);
            move(pc, 0.0f, 0.0f);
            for (int k = 1; k <= c.draws; ++k)
                draw(pc, static_cast<float>(k) / 1000.0f, (k % 2) * 0.01f);
            end_segment(pc);
        })));
        EXPECT_EQ(count_of(body, "KrV"), c.pieces) << body;
        EXPECT_EQ(count_of(body, "KrS"), c.paths);
        EXPECT_EQ(count_of(body, " 99 KrV"), c.pieces - 1) << "a full buffer holds 99 segments";
        // Every line stays short enough for any reader.
        std::size_t longest = 0, start = 0;
        for (std::size_t at = body.find('\n'); at != std::string::npos; start = at + 1, at = body.find('\n', start))
            longest = std::max(longest, at - start);
        EXPECT_LE(longest, 80u);
    }
}

TEST_F(PostScriptTest, PointsFarOffThePageStillGiveNumbers)
{
    const std::string body = drawing_of(body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.reals(4, 11, {1e-30f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f});  // almost no width
        move(pc, 0.25f, 0.5f);
        draw(pc, 0.75f, 0.5f);
        draw(pc, std::numeric_limits<float>::quiet_NaN(), 0.5f);
        end_segment(pc);
    })));
    // Only the six lowest digits of a whole part are written, and a number
    // that is none counts as 0: the file stays readable.
    EXPECT_EQ(body, "0 1156 KrS 1 0 0 0 0 2 KrV\nPgEnd\n") << body;
}

// A number as the plot file shows it, the plain way: the magnitude (0 for
// what is no number, at most 1e12) rounded half up at the last decimal, the
// fraction without trailing zeros, the six lowest digits of the whole part,
// and a minus sign only before a number that is not shown as 0.
std::string plain_number(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double magnitude = std::isfinite(value) ? std::min(std::fabs(value), 1e12) : 0.0;
    const auto rounded = static_cast<long long>(std::floor(magnitude * scale + 0.5));
    const auto unit = static_cast<long long>(scale);
    char whole[32];
    std::snprintf(whole, sizeof whole, "%lld", rounded / unit % 1000000);
    char digits[32];  // the fraction after a leading 1, which keeps its zeros
    std::snprintf(digits, sizeof digits, "%lld", unit + rounded % unit);
    std::string fraction = digits + 1;
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    const bool zero = std::string(whole) == "0" && fraction.empty();
    return (value < 0.0 && !zero ? "-" : "") + std::string(whole) + (fraction.empty() ? "" : "." + fraction) + " ";
}

TEST_F(PostScriptTest, NumbersAreRoundedHalfUpWithoutTrailingZerosOrMinusZero)
{
    struct Case {
        double value;
        int decimals;
        const char* shown;
    };
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, 1, "0 "},
        {-0.0, 1, "0 "},
        {-0.04, 1, "0 "},
        {-0.05, 1, "-0.1 "},
        {0.15, 1, "0.2 "},  // 1.5 after the scaling: up, where printf's %.1f gives 0.1
        {0.25, 1, "0.3 "},
        {2.675, 2, "2.68 "},
        {1.005, 2, "1 "},
        {0.0005, 3, "0.001 "},
        {0.0004999, 3, "0 "},
        {0.1, 2, "0.1 "},
        {0.0625, 3, "0.063 "},
        {-0.999, 2, "-1 "},
        {12.5, 0, "13 "},
        {-12.5, 0, "-13 "},
        {1234567.25, 1, "234567.3 "},
        {4294967296.5, 1, "967296.5 "},
        {-1000000.0, 1, "0 "},
        {999999.96, 1, "0 "},
        {-999999.96, 1, "0 "},
        {1e13, 1, "0 "},
        {-1e300, 2, "0 "},
        {-1e-300, 3, "0 "},
        {std::numeric_limits<double>::quiet_NaN(), 1, "0 "},
        {kInfinity, 2, "0 "},
        {-kInfinity, 3, "0 "},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    std::vector<std::string> expected;
    for (const Case& c : all) {
        EXPECT_EQ(plain_number(c.value, c.decimals), c.shown) << c.value;
        expected.push_back(c.shown);
    }
    // Values of every size, at the halves of the last decimal, and of any
    // bits at all, as doubles and as the floats the picture code carries.
    std::mt19937_64 random(95);
    for (int k = 0; k < 200000; ++k) {
        double value = 0.0;
        switch (k % 5) {
        case 0:
            value = std::uniform_real_distribution<double>(-2000.0, 2000.0)(random);
            break;
        case 1:
            value = static_cast<double>(static_cast<long long>(random() % 4000001) - 2000000) / 2000.0;
            break;
        case 2:
            value = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random),
                               static_cast<int>(random() % 90) - 45);
            break;
        case 3:
            value = static_cast<float>(std::uniform_real_distribution<double>(-1e7, 1e7)(random));
            break;
        default: {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        }
        }
        const int decimals = static_cast<int>(random() % 4);
        all.push_back({value, decimals, nullptr});
        expected.push_back(plain_number(value, decimals));
    }

    const std::filesystem::path file = folder / "numbers";
    const int fd = kiro::OpenWrite(file.string());
    ASSERT_GE(fd, 0);
    kirops::detail::State& s = kirops::detail::state();
    const kirops::detail::State saved = s;
    s.output.fd = fd;
    for (const Case& c : all)
        kirops::detail::put_real(c.value, c.decimals);
    kirops::detail::write_buffer();
    s = saved;
    ASSERT_EQ(kiro::CloseFd(fd), 0);

    const std::string written = read(file);
    std::size_t at = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const std::size_t end = written.find(' ', at);
        ASSERT_NE(end, std::string::npos) << "only " << k << " numbers written";
        const std::string shown = written.substr(at, end + 1 - at);
        ASSERT_EQ(shown, expected[k]) << "value " << std::hexfloat << all[k].value << " with " << all[k].decimals
                                      << " decimals";
        at = end + 1;
    }
    EXPECT_EQ(at, written.size());
}

// A path's numbers are steps between points rounded to a tenth; they are
// written from whole tenths (the common ones from a table), and must be
// what put_real writes of the difference, for steps in the table and past
// it, and for points too far off for whole tenths.
TEST_F(PostScriptTest, StepsBetweenRoundedPointsAreWrittenAsTheirDifference)
{
    std::vector<std::pair<double, double>> pairs = {
        {0.0, 0.0},        {0.1, 0.0},      {0.0, 0.1},          {-0.0, 0.0},         {409.5, 0.0},
        {409.6, 0.0},      {-409.5, 0.0},   {-409.6, 0.0},       {1e9 - 0.1, -1e9},   {1e9, 0.0},
        {-1e12, 3.5},      {1e6, -0.1},     {999999.9, -0.1},    {-1000000.0, 0.0},
    };
    std::mt19937_64 random(90);
    for (int k = 0; k < 100000; ++k) {
        const double range = k % 3 == 0 ? 500.0 : (k % 3 == 1 ? 20000.0 : 2e9);
        std::uniform_real_distribution<double> coordinate(-range, range);
        pairs.emplace_back(kirodrv::round_tenth(coordinate(random)), kirodrv::round_tenth(coordinate(random)));
    }
    pairs.emplace_back(std::numeric_limits<double>::quiet_NaN(), 1.0);
    pairs.emplace_back(2.0, std::numeric_limits<double>::infinity());

    const auto written = [&](bool steps) {
        const std::filesystem::path file = folder / (steps ? "steps" : "differences");
        const int fd = kiro::OpenWrite(file.string());
        EXPECT_GE(fd, 0);
        kirops::detail::State& s = kirops::detail::state();
        const kirops::detail::State saved = s;
        s.output.fd = fd;
        for (const auto& [to, from] : pairs) {
            if (steps)
                kirops::detail::put_step(to, from);
            else
                kirops::detail::put_real(to - from, 1);
        }
        kirops::detail::write_buffer();
        s = saved;
        EXPECT_EQ(kiro::CloseFd(fd), 0);
        return read(file);
    };
    const std::string steps = written(true);
    const std::string differences = written(false);
    ASSERT_EQ(steps.size(), differences.size());
    EXPECT_TRUE(steps == differences);
}

// A path's steps are written from its last point back, each point's tenths
// taken once for the two steps it is part of: the bytes must be those of a
// put_step of each pair, with the line feeds after each, also for points
// that are not whole tenths (a widened short segment), too far off for whole
// tenths, or not numbers.
TEST_F(PostScriptTest, APathsStepsAreThoseOfEachPairOfItsPoints)
{
    std::vector<kirodrv::Point> points = {
        {0.0, 0.0},   {0.1, -0.1},      {409.5, 409.6},  {-409.6, 1e9},   {1e9 - 0.1, -1e9},
        {1e12, 3.5},  {3.5, 1e12},      {0.55, 0.449},   {1e6, -0.1},     {999999.9, -1000000.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0}, {2.0, std::numeric_limits<double>::infinity()},
        {12.3, 45.6},
    };
    std::mt19937_64 random(91);
    for (int k = 0; k < 20000; ++k) {
        const double range = k % 3 == 0 ? 500.0 : (k % 3 == 1 ? 20000.0 : 2e9);
        std::uniform_real_distribution<double> coordinate(-range, range);
        const double x = coordinate(random);
        const double y = coordinate(random);
        points.push_back(k % 7 == 0 ? kirodrv::Point{x, y}
                                    : kirodrv::Point{kirodrv::round_tenth(x), kirodrv::round_tenth(y)});
    }

    const auto written = [&](bool at_once) {
        const std::filesystem::path file = folder / (at_once ? "path" : "pairs");
        const int fd = kiro::OpenWrite(file.string());
        EXPECT_GE(fd, 0);
        kirops::detail::State& s = kirops::detail::state();
        const kirops::detail::State saved = s;
        s.output.fd = fd;
        s.column = 0;
        // Paths of every length up to a hundred points, as the driver cuts them.
        for (std::size_t first = 0, n = 0; first < points.size(); first += n, n = (n + 1) % 101) {
            const std::span<const kirodrv::Point> path =
                std::span<const kirodrv::Point>(points).subspan(first, std::min(n, points.size() - first));
            if (at_once) {
                kirops::detail::put_steps_back(path);
            } else {
                for (std::size_t i = path.size(); i-- > 1;) {
                    kirops::detail::put_step(path[i].x, path[i - 1].x);
                    kirops::detail::put_step(path[i].y, path[i - 1].y);
                    kirops::detail::line_break_after(63);
                }
            }
            kirops::detail::put("KrV^");
        }
        kirops::detail::write_buffer();
        s = saved;
        EXPECT_EQ(kiro::CloseFd(fd), 0);
        return read(file);
    };
    const std::string path = written(true);
    const std::string pairs = written(false);
    ASSERT_EQ(path.size(), pairs.size());
    EXPECT_TRUE(path == pairs);
}

// A path's point is rounded and its tenths taken in one go: the value must
// be round_tenth's to the bit (a zero's sign too) and the tenths those the
// rounded value is taken back to, for values near halves, far off the page,
// past the whole tenths and not numbers.
TEST_F(PostScriptTest, APathPointIsRoundedAsRoundTenthAndCarriesItsTenths)
{
    std::vector<double> values = {0.0,    -0.0,    0.05,  -0.05,  0.04999999, -0.04999999, 12.25, -12.35,
                                  1e9,    -1e9,    999999999.94, 999999999.96, -999999999.96, 1e10, 4.5e15,
                                  -1e300, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(93);
    for (int k = 0; k < 100000; ++k) {
        const double range = k % 4 == 0 ? 1.0 : (k % 4 == 1 ? 5000.0 : (k % 4 == 2 ? 2e9 : 1e11));
        values.push_back(std::uniform_real_distribution<double>(-range, range)(random));
        values.push_back(std::round(values.back() * 10.0) / 10.0 + (k % 2 == 0 ? 0.05 : -0.05));  // at a half
    }
    const auto bits = [](double v) {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double x = values[k];
        const double y = values[values.size() - 1 - k];
        SCOPED_TRACE(testing::Message() << std::hexfloat << x << " " << y);
        const kirops::detail::PathPoint p = kirops::detail::rounded_point(x, y);
        const kirops::detail::PathPoint q =
            kirops::detail::path_point({kirodrv::round_tenth(x), kirodrv::round_tenth(y)});
        ASSERT_EQ(bits(p.x), bits(q.x));
        ASSERT_EQ(bits(p.y), bits(q.y));
        ASSERT_EQ(p.whole_x(), q.whole_x());
        ASSERT_EQ(p.whole_y(), q.whole_y());
        ASSERT_TRUE(!p.whole_x() || p.tx == q.tx);
        ASSERT_TRUE(!p.whole_y() || p.ty == q.ty);
    }
}

// Moves and draws handed over a run at a time give the bytes they give one
// instruction each: paths cut at a hundred points, stroked past five
// hundred, joined by relative moves, with attributes between the runs.
TEST_F(PostScriptTest, RunsOfPointsWriteWhatTheirInstructionsWrite)
{
    std::mt19937 random(92);
    std::uniform_real_distribution<float> coordinate(-0.2f, 1.2f);
    std::vector<kiro::RunPoint> points;
    for (int k = 0; k < 3000; ++k)
        points.push_back({coordinate(random), coordinate(random), 0.0f, random() % 9 == 0 ? 1 : 3});
    for (int k = 0; k < 700; ++k)  // one long line
        points.push_back({static_cast<float>(k) / 1000.0f, (k % 2) * 0.01f, 0.0f, k == 0 ? 1 : 3});

    const auto written = [&](bool runs) {
        std::mt19937 lengths(93);
        return body_of(write(
            Options{},
            [&](kirotest::PictureCode& pc) {
                begin_segment(pc);
                for (std::size_t first = 0, n = 1; first < points.size(); first += n, n = 1 + lengths() % 150) {
                    const auto run = std::span<const kiro::RunPoint>(points).subspan(first, std::min(n, points.size() - first));
                    if (runs) {
                        int status = -1;
                        EXPECT_EQ(kirops::DRV090_RUN(run, status), run.size());
                        EXPECT_EQ(status, 0);
                    } else {
                        for (const kiro::RunPoint& p : run)
                            EXPECT_EQ(pc.reals(5, p.sub_code, {p.x, p.y, p.z}), 0);
                    }
                    pc.sub(8, 1, 1 + lengths() % 3);  // a line type ends the path under way
                }
                end_segment(pc);
            },
            runs ? "runs.ps" : "instructions.ps"));
    };
    const std::string by_runs = written(true);
    const std::string by_instructions = written(false);
    EXPECT_GT(count_of(by_instructions, "KrR"), 100u);
    EXPECT_GT(count_of(by_instructions, "Kr2"), 10u);
    ASSERT_EQ(by_runs.size(), by_instructions.size());
    EXPECT_TRUE(by_runs == by_instructions);
}

// Rounding to a tenth without std::trunc's call gives what std::trunc gives,
// the sign of a zero included, and past the integers' reach as well.
TEST(RoundTenthTest, RoundsAsTruncOfTheShiftedTenthsDoes)
{
    const auto reference = [](double v) { return std::trunc(v * 10.0 + (v < 0.0 ? -0.5 : 0.5)) / 10.0; };
    std::vector<double> values = {0.0,   -0.0,    0.04,   -0.04,  0.05,   -0.05,  0.15,     -0.15,  0.25,
                                  1.0,   -1.0,    2.449,  -2.449, 2.45,   -2.45,  1e15,     -1e15,  4.5e14,
                                  1e300, -1e300,  5e-324, -5e-324,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(94);
    for (int k = 0; k < 100000; ++k) {
        const double range = k % 3 == 0 ? 10.0 : (k % 3 == 1 ? 1e6 : 1e16);
        values.push_back(std::uniform_real_distribution<double>(-range, range)(random));
        values.push_back(std::round(values.back() * 10.0) / 10.0 + 0.05);  // halves, about
    }
    for (const double v : values) {
        const double got = kirodrv::round_tenth(v);
        const double want = reference(v);
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << v;
            continue;
        }
        ASSERT_EQ(got, want) << v;
        ASSERT_EQ(std::signbit(got), std::signbit(want)) << v;
    }
}

TEST_F(PostScriptTest, AZeroLengthSolidSegmentIsAsLongAsTheLineIsWide)
{
    const std::string body = drawing_of(body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        move(pc, 0.5f, 0.5f);
        draw(pc, 0.5f, 0.5f);
        end_segment(pc);
    })));
    EXPECT_EQ(body, "1155.3 1156 KrS 1 1.4 0 1 KrV\nPgEnd\n");
}

TEST_F(PostScriptTest, AttributesAreWrittenOnlyWhenTheyChange)
{
    Options colour;
    colour.colour = 1;
    const std::string body = drawing_of(body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.ints(11, 0, {300});  // out of the table: colour 1, already written
        pc.ints(11, 0, {2});
        pc.ints(11, 1, {2, 0, 0, 255});  // redefining the written colour writes it again
        pc.sub(8, 2, 64);                // 0.75 dots
        pc.sub(8, 2, 65);                // within 0.1 of it
        pc.sub(8, 1, 6);
        pc.sub(12, 3, 20);  // scale 2
        pc.sub(8, 1, 2);
        pc.sub(8, 1, 1);
    })));
    EXPECT_EQ(body, "0.3 Gv\n0.11 Gv\n0.75 SlW\n4 15 Ldef\n4 30 Ldef\n1 SlC\nLt1\n0 SlC\nPgEnd\n") << body;
    const std::string rgb = drawing_of(body_of(write(colour, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.ints(11, 0, {10});
    })));
    EXPECT_NE(rgb.find("1 0.5 0 RGB\n"), std::string::npos) << rgb;
}

TEST_F(PostScriptTest, DashPatternsNeverGetNegativeElements)
{
    const std::string body = body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.sub(12, 2, 210);  // 31.5 dots wide
        pc.sub(8, 1, 7);
        pc.sub(12, 3, 1);  // scale 0.1 of 30: 3 dots
    }));
    // The pattern grows to twice the width plus a dot.
    EXPECT_NE(body.find("31.5 SlW\n7 64 Ldef\n"), std::string::npos) << body;
}

TEST_F(PostScriptTest, TextIsEscapedAndNationalCharactersAreOctal)
{
    const std::string body = body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        move(pc, 0.1f, 0.1f);
        pc.reals(5, 5, {0.6f, 0.1f, 0.0f});
        pc.reals(5, 9, {0.1f, 0.15f, 0.0f});
        pc.text(1, "a(b)\\[\x07\xe9");
    }));
    EXPECT_NE(body.find("/Courier /GfA 0 Cfont\n"), std::string::npos) << body;
    EXPECT_NE(body.find("(a\\(b\\)\\330\\306\\007\\351) 0 231.2 231.2 GtX\n"), std::string::npos) << body;
}

TEST_F(PostScriptTest, LongTextsBreakInsideTheStringAndNeverLeaveEmptyLines)
{
    const std::string text(90, 'w');
    const std::string body = body_of(write(Options{}, [&](kirotest::PictureCode& pc) {
        begin_segment(pc);
        move(pc, 0.05f, 0.4f);
        pc.reals(5, 5, {0.95f, 0.4f, 0.0f});
        pc.reals(5, 9, {0.05f, 0.41f, 0.0f});
        pc.text(1, text);
    }));
    EXPECT_NE(body.find("\n(" + std::string(70, 'w') + "\\\n" + std::string(20, 'w') + ") "), std::string::npos) << body;
    EXPECT_EQ(body.find("\n\n"), std::string::npos) << body;
}

TEST_F(PostScriptTest, TextGoesOnJustifiesWithItsAngleAndSkipsWhatIsTooSmall)
{
    const std::string body = body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.reals(4, 7, {0.7f, 1.0f});
        move(pc, 0.1f, 0.1f);
        pc.reals(5, 5, {0.2f, 0.1f, 0.0f});
        pc.reals(5, 9, {0.1f, 0.12f, 0.0f});
        pc.text(1, "AB");
        pc.reals(5, 5, {0.2f, 0.2f, 0.0f});  // goes on, turned by 90 degrees
        pc.reals(5, 9, {0.18f, 0.1f, 0.0f});
        pc.text(1, "C");
        pc.reals(4, 4, {0.5f, 0.0f});
        move(pc, 0.3f, 0.3f);
        pc.reals(5, 5, {0.5f, 0.3f, 0.0f});
        pc.reals(5, 9, {0.3f, 0.32f, 0.0f});
        pc.text(1, "J");
        move(pc, 0.5f, 0.5f);
        pc.reals(5, 5, {0.5002f, 0.5f, 0.0f});  // narrower than a dot
        pc.reals(5, 9, {0.5f, 0.52f, 0.0f});
        pc.text(1, "x");
    }));
    EXPECT_NE(body.find("(AB) 0 231.2 231.2 GtX\n"), std::string::npos) << body;
    EXPECT_NE(body.find("(C) 90 0 Gtx2\n"), std::string::npos) << body;
    // Justified text: the angle before the factor.
    EXPECT_NE(body.find("(J) 0 0.5 855.4 693.6 GtxJ\n"), std::string::npos) << body;
    EXPECT_EQ(body.find("(x)"), std::string::npos);
}

TEST_F(PostScriptTest, PolygonsFillSolidOrWithPatterns)
{
    Options tiny_pixels;
    tiny_pixels.pixels = 3000;  // a pixel of 0.1 dot: cells clamp to one dot
    for (const Options& o : {Options{}, tiny_pixels}) {
        const std::string body = body_of(write(o, [](kirotest::PictureCode& pc) {
            begin_segment(pc);
            pc.sub(8, 11, 1);
            move(pc, 0.1f, 0.1f);
            draw(pc, 0.2f, 0.1f);
            draw(pc, 0.2f, 0.2f);
            pc.sub(8, 11, 0);
            pc.ints(11, 2, {3, 0, 2, 2});  // a pattern without width is refused
            pc.sub(8, 11, 3);
            draw(pc, 0.3f, 0.3f);
            pc.sub(8, 11, 0);
            pc.sub(8, 11, 130);
            move(pc, 0.3f, 0.3f);
            draw(pc, 0.4f, 0.3f);
            draw(pc, 0.4f, 0.4f);
            pc.sub(8, 11, 0);
        }));
        EXPECT_NE(body.find("231.2 231.2 KrS 1 0 231.2 231.2 0 2 KrP\n"), std::string::npos) << body;
        EXPECT_EQ(body.find("UdP"), std::string::npos);
        EXPECT_NE(body.find("KrS 0 0 231.2 231.2 0 2 KrP\nClP "), std::string::npos) << body;
        EXPECT_NE(body.find("Fpdf\n"), std::string::npos);
    }
}

// A quad filled as two triangles of one colour is one path, filled once
// and nonzero with both turned the same way, so that a reader that smooths
// edges draws no seam along the diagonal; a lone polygon, another colour, a
// polygon that crosses itself and anything drawn between end the path.
TEST_F(PostScriptTest, SolidPolygonsThatFollowOneAnotherAreFilledAsOnePath)
{
    const auto triangle = [](kirotest::PictureCode& pc, float x0, float y0, float x1, float y1, float x2, float y2) {
        move(pc, x0, y0);
        pc.sub(8, 11, 1);
        draw(pc, x1, y1);
        draw(pc, x2, y2);
        pc.sub(8, 11, 0);
    };
    const std::string body = drawing_of(body_of(write(Options{}, [&](kirotest::PictureCode& pc) {
        begin_segment(pc);
        triangle(pc, 0.1f, 0.1f, 0.2f, 0.1f, 0.2f, 0.2f);  // counter-clockwise
        triangle(pc, 0.1f, 0.1f, 0.2f, 0.2f, 0.1f, 0.2f);  // counter-clockwise
        triangle(pc, 0.3f, 0.1f, 0.3f, 0.2f, 0.4f, 0.2f);  // clockwise: turned
        move(pc, 0.5f, 0.5f);                              // a line: the fill goes first
        draw(pc, 0.6f, 0.5f);
        pc.ints(11, 0, {2});
        triangle(pc, 0.1f, 0.1f, 0.2f, 0.1f, 0.2f, 0.2f);  // alone in its colour
        pc.ints(11, 0, {3});
        triangle(pc, 0.1f, 0.1f, 0.2f, 0.1f, 0.2f, 0.2f);
        move(pc, 0.1f, 0.1f);  // a bow tie crosses itself: filled even-odd alone
        pc.sub(8, 11, 1);
        draw(pc, 0.2f, 0.2f);
        draw(pc, 0.2f, 0.1f);
        draw(pc, 0.1f, 0.2f);
        pc.sub(8, 11, 0);
        end_segment(pc);
    })));
    EXPECT_EQ(body, "231.2 231.2 KrS 0 0 231.2 231.2 0 2 KrP\n"
                    "231.2 231.2 moveto 0 -231.2 0 231.2 231.2 2 KrP\n"
                    "693.6 231.2 moveto 0 -231.2 0 231.2 231.2 2 KrP\n"
                    "fill\n"
                    "1156 1156 KrS 1 231.2 0 1 KrV\n"
                    "0.3 Gv\n"
                    "231.2 231.2 KrS 1 0 231.2 231.2 0 2 KrP\n"
                    "0.59 Gv\n"
                    "231.2 231.2 KrS 1 0 231.2 231.2 0 2 KrP\n"
                    "231.2 231.2 KrS 1 -231.2 231.2 0 -231.2 231.2 231.2 3 KrP\n"
                    "PgEnd\n")
        << body;
}

TEST_F(PostScriptTest, ColourPatternsTakeEachPlaneFromTheColourPair)
{
    struct Case {
        int pair;
        int pattern;
        const char* planes;  // red, green, blue pattern numbers
    };
    const Case cases[] = {
        {0, 5, " 5 5 5 "},     // white on black
        {3, 2, " 2 25 2 "},    // white and green
        {5, 14, " 14 2 24 "},  // red and green: the inverse for green
        {27, 0, " 25 12 0 "},  // magenta and yellow: bank 5 reaches it
    };
    Options colour;
    colour.colour = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const int style = 128 + 24 * c.pair + c.pattern;
        const std::string body = body_of(write(colour, [&](kirotest::PictureCode& pc) {
            begin_segment(pc);
            pc.sub(12, 1, static_cast<std::uint32_t>((style / 128 - 1) * 4));
            pc.sub(8, 11, static_cast<std::uint32_t>(style - (style / 128 - 1) * 128));
            move(pc, 0.1f, 0.1f);
            draw(pc, 0.2f, 0.1f);
            draw(pc, 0.2f, 0.2f);
            pc.sub(8, 11, 0);
        }));
        const std::size_t fill = body.find("Fpdf");
        ASSERT_NE(fill, std::string::npos) << body;
        const std::size_t line = body.rfind("ClP", fill);
        EXPECT_NE(body.substr(line, fill - line).find(c.planes), std::string::npos) << body.substr(line, fill - line);
    }
}

TEST_F(PostScriptTest, RasterRowsPackRunsAcrossTheRepeatLimit)
{
    const std::string body = body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        kiro::DriverBlock& block = kiro::DRVBLK();
        block.words[0] = kiro::instruction(11, 6, 302);
        block.set_int(2, 10);
        block.set_int(3, 20);
        for (int k = 4; k <= 120; ++k)
            block.set_int(k, 1);  // black
        block.set_int(121, 0);    // white
        block.set_int(122, 300);  // out of the table: 1
        block.word_count = 122;
        block.status = 0;
        kirops::DRV090(kiro::DRVBUF);
        end_segment(pc);
    }));
    // 117 black, 1 white, 1 black: grey levels 0 and 127.
    EXPECT_NE(body.find("PsS\n20 40 <00f47f00> 119 PxW\nPxE\n"), std::string::npos) << body;
}

TEST_F(PostScriptTest, APatternOfManySamplesComesInPiecesAndRunsPastTheRepeatLimit)
{
    const std::string body = body_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        kiro::DriverBlock& block = kiro::DRVBLK();
        for (const int piece : {120, 120, 16}) {
            block.words[0] = kiro::instruction(11, 2, static_cast<std::uint32_t>(piece + 3));
            block.set_int(2, 3 | (piece == 16 ? 0 : 256));
            block.set_int(3, 16);
            block.set_int(4, 16);
            for (int k = 0; k < piece; ++k)
                block.set_int(5 + k, 1);
            block.word_count = piece + 4;
            kirops::DRV090(kiro::DRVBUF);
        }
        pc.sub(8, 11, 3);
        move(pc, 0.1f, 0.1f);
        draw(pc, 0.2f, 0.1f);
        draw(pc, 0.2f, 0.2f);
        pc.sub(8, 11, 0);
    }));
    EXPECT_NE(body.find("0 <00ffff81> 256 UdP\n"), std::string::npos) << body;
    EXPECT_NE(body.find("Fudf\n"), std::string::npos) << body;
}

}  // namespace
