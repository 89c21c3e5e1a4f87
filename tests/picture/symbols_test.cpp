#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace {

using picturetest::PictureTest;

class SymbolsTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        start(72);
        ASSERT_EQ(ylda::INIDEV(), 0);
        ylda::PBXADD(-1, -1, -1);
        ylda::PBXADD(2, 2, 2);
        ylda::FITSCL();
        ylda::NEWPIC();
        ylda::PICWIN(1);
        kiro::BGNPIC(1);
        display.clear();
    }

    // The strokes drawn by f as "m x y" (moves) and "l x y" (lines), in
    // window units. The kernel holds back the last point of a line until
    // more comes: a short stroke in the corner pushes it out.
    std::vector<std::array<float, 3>> strokes(const std::function<void()>& f)
    {
        kirotest::push_held_point();
        display.clear();
        f();
        kirotest::push_held_point();
        std::vector<std::array<float, 3>> out;
        for (const kirotest::PenPoint& p : kirotest::pen_points(display.instructions()))
            if (p.x > 0.01F)
                out.push_back({p.line ? 1.0F : 0.0F, p.x, p.y});
        return out;
    }

    std::array<float, 3> window(std::array<float, 3> p) const
    {
        std::array<float, 3> q{};
        ylda::TRNPNT(ylda::transformation(1), p, q);
        return q;
    }

    static void expect_near(const std::array<float, 3>& s, float kind, float x, float y)
    {
        EXPECT_EQ(s[0], kind);
        EXPECT_NEAR(s[1], x, 1e-4);
        EXPECT_NEAR(s[2], y, 1e-4);
    }

    const std::array<float, 3> p{0.5F, 0.5F, 0.5F};
};

TEST_F(SymbolsTest, CallsOutOfOrderAreRefused)
{
    const std::array<float, 3> d{1, 0, 0};
    const std::function<void()> str = [&] { ylda::SYMSTR(p); };
    const std::function<void()> siz = [] { ylda::SYMSIZ(4.0F); };
    const std::function<void()> dir = [&] { ylda::SYMDIR(d); };
    const std::function<void()> end = [&] { ylda::SYMEND(d); };
    const std::function<void()> drw = [] { ylda::SYMDRW(1, 0, 1); };
    struct Case {
        std::vector<std::function<void()>> before;
        std::function<void()> refused;
        const char* message;
    };
    const Case cases[] = {
        // clang-format off
        {{str}, str, "NOT CALLED SYMNIT"},
        {{}, siz, "SYMSTR HAS NOT BEEN CALLED"},
        {{str, siz}, siz, "SYMEND MUST NOT BE CALLED AFTER:"},
        {{str, end}, siz, "SYMEND MUST NOT BE CALLED AFTER:"},
        {{str}, dir, "NOT CALLED SYMSTR OR SYMSIZ"},
        {{str, siz, dir}, dir, "SYMDIR MUST NOT BE CALLED AFTER:"},
        {{str, siz, drw}, dir, "SYMDIR MUST NOT BE CALLED AFTER:"},
        {{str, end}, dir, "SYMDIR MUST NOT BE CALLED AFTER:"},
        {{str, siz}, end, "SYMEND MUST NOT BE CALLED AFTER:"},
        {{}, end, "SYMSTR HAS NOT BEEN CALLED"},
        {{str}, drw, "SYMDRW MUST ONLY BE CALLED AFTER:"},
        {{}, drw, "SYMDRW MUST ONLY BE CALLED AFTER:"},
        // clang-format on
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        ylda::SYMNIT();
        for (const auto& call : c.before)
            ASSERT_NO_THROW(call());
        const std::size_t lines = log_lines().size();
        EXPECT_THROW(c.refused(), jurvak::ExitRequested);
        const std::vector<std::string> log = log_lines();
        EXPECT_TRUE(std::any_of(log.begin() + static_cast<std::ptrdiff_t>(lines), log.end(),
                                [&](const std::string& l) { return l.find(c.message) != std::string::npos; }));
        after_stop();
    }
    // The two orders that make a symbol.
    ylda::SYMNIT();
    EXPECT_NO_THROW((str(), siz(), dir(), drw(), drw()));
    ylda::SYMNIT();
    EXPECT_NO_THROW((str(), end(), drw(), drw()));
}

TEST_F(SymbolsTest, SymbolsAreSizedInMillimetresTurnedAndStretched)
{
    const std::array<float, 3> o = window(p);
    const float s = 4.0F * 0.001F / 0.25F;  // 4 mm on 0.25 m per window unit

    // Sized, not turned: symbol x and y are window x and y.
    ylda::SYMNIT();
    ylda::SYMSTR(p);
    EXPECT_NEAR(ylda::pen_point(1)[0], o[0], 1e-6);  // the label pen follows the symbol
    ylda::SYMSIZ(4.0F);
    auto d = strokes([] {
        ylda::SYMDRW(1, 0, 1);
        ylda::SYMDRW(1, 2, 0);
        ylda::SYMDRW(0, 2, 1);
    });
    ASSERT_EQ(d.size(), 4U);
    expect_near(d[0], 0, o[0], o[1]);
    expect_near(d[1], 1, o[0] + s, o[1]);
    expect_near(d[2], 0, o[0] + s, o[1] + 2 * s);
    expect_near(d[3], 1, o[0], o[1] + 2 * s);

    // Turned along the model's x axis as it is seen.
    const std::array<float, 3> x_end = window({p[0] + 1, p[1], p[2]});
    const float ux = x_end[0] - o[0];
    const float uy = x_end[1] - o[1];
    const float l = std::hypot(ux, uy);
    ylda::SYMNIT();
    ylda::SYMSTR(p);
    ylda::SYMSIZ(4.0F);
    ylda::SYMDIR(std::array<float, 3>{1, 0, 0});
    d = strokes([] { ylda::SYMDRW(0, 1, 1); });
    ASSERT_EQ(d.size(), 2U);
    expect_near(d[1], 1, o[0] - s * uy / l, o[1] + s * ux / l);  // y is x turned counter-clockwise

    // Stretched: one symbol unit reaches the end point.
    const std::array<float, 3> e{p[0], p[1] + 1, p[2]};
    const std::array<float, 3> we = window(e);
    ylda::SYMNIT();
    ylda::SYMSTR(p);
    ylda::SYMEND(e);
    d = strokes([] { ylda::SYMDRW(1, 0, 1); });
    ASSERT_EQ(d.size(), 2U);
    expect_near(d[1], 1, we[0], we[1]);
}

TEST_F(SymbolsTest, ASymbolSeenEndOnShrinksToItsOriginAndStrokesAreClipped)
{
    const std::array<float, 3> o = window(p);
    ylda::SYMNIT();
    ylda::SYMSTR(p);
    ylda::SYMEND(p);  // the end on the origin
    auto d = strokes([] { ylda::SYMDRW(1, 1, 1); });
    ASSERT_EQ(d.size(), 2U);
    expect_near(d[1], 1, o[0], o[1]);

    // A stroke far out of the slot is cut at the slot's side.
    float r[4];
    ylda::SLTBOX(1, r);
    ylda::SYMNIT();
    ylda::SYMSTR(p);
    ylda::SYMSIZ(1000.0F);  // 4 window units per symbol unit
    d = strokes([] { ylda::SYMDRW(1, 0, 1); });
    ASSERT_EQ(d.size(), 2U);
    expect_near(d[1], 1, r[1], o[1]);
    d = strokes([] { ylda::SYMDRW(2, 0, 1); });  // wholly outside: nothing
    EXPECT_TRUE(d.empty());
}

}  // namespace
