#pragma once
// Outlines for the tests: a polygon from its distinct corners, closed,
// coded and boxed as collection leaves it.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"
#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"
#include "tests/graphics/kernel/support/capture.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace hlhstest {

using Corners = std::vector<std::array<float, 3>>;

inline hlhs::Polygon outline(const Corners& corners)
{
    hlhs::Polygon q;
    for (const auto& c : corners)
        q.v.push_back({c[0], c[1], c[2]});
    q.v.push_back(q.v.front());
    hlhs::HIDEDG(q);
    hlhs::HIDBOX(q);
    return q;
}

// A polygon with its plane through its first three corners.
inline hlhs::Polygon planar(const Corners& corners)
{
    hlhs::Polygon q = outline(corners);
    const auto& p = corners[0];
    const auto& r = corners[1];
    const auto& s = corners[2];
    const float ux = r[0] - p[0], uy = r[1] - p[1], uz = r[2] - p[2];
    const float vx = s[0] - p[0], vy = s[1] - p[1], vz = s[2] - p[2];
    q.a = uy * vz - uz * vy;
    q.b = uz * vx - ux * vz;
    q.c = ux * vy - uy * vx;
    q.d = -(q.a * p[0] + q.b * p[1] + q.c * p[2]);
    return q;
}

// Every edge of q, as the edge lists of HIDXSC name them.
inline std::vector<int> all_edges(const hlhs::Polygon& q)
{
    std::vector<int> edges(static_cast<std::size_t>(q.edges()));
    std::iota(edges.begin(), edges.end(), 0);
    return edges;
}

// The area of an outline, positive when it runs counter-clockwise.
inline float area(const hlhs::Polygon& q)
{
    double sum = 0;
    for (int i = 0; i < q.edges(); ++i) {
        const hlhs::Vertex& p = q.v[std::size_t(i)];
        const hlhs::Vertex& n = q.v[std::size_t(i) + 1];
        sum += double(p.x) * n.y - double(n.x) * p.y;
    }
    return static_cast<float>(sum / 2);
}

// The distinct vertices of an outline as x, y and the code of the edge
// that starts there.
inline Corners corners(const hlhs::Polygon& q)
{
    Corners out;
    for (int i = 0; i < q.edges(); ++i)
        out.push_back({q.v[std::size_t(i)].x, q.v[std::size_t(i)].y, float(q.v[std::size_t(i)].code)});
    return out;
}

// A star-shaped outline around (cx, cy) of 3 to 3 + extra_corners corners
// at whole-number places, so shared vertices and collinear edges happen.
inline hlhs::Polygon star(std::mt19937& random, float cx, float cy, int extra_corners)
{
    std::uniform_real_distribution<float> unit(0, 1);
    const int count = 3 + static_cast<int>(unit(random) * static_cast<float>(extra_corners));
    Corners c;
    for (int k = 0; k < count; ++k) {
        const float angle = 6.2831853f * (k + 0.8f * unit(random)) / count;
        const float radius = 20 + 80 * unit(random);
        c.push_back({std::round(cx + radius * std::cos(angle)), std::round(cy + radius * std::sin(angle)), 0});
    }
    return outline(c);
}

// A comb of 25 teeth on a bar, the teeth from y 5 to 20.
inline hlhs::Polygon comb()
{
    Corners c = {{0, 0, 0}, {250, 0, 0}, {250, 5, 0}};
    for (int tooth = 24; tooth >= 0; --tooth) {
        const float x = 10.0f * tooth;
        c.push_back({x + 8, 5, 0});
        c.push_back({x + 8, 20, 0});
        c.push_back({x + 2, 20, 0});
        c.push_back({x + 2, 5, 0});
    }
    c.push_back({0, 5, 0});
    return outline(c);
}

// Resets the module and the kernel, and records every error raised.
class HiddenTest : public testing::Test {
protected:
    void SetUp() override
    {
        support::reset_graphics_hidden();
        kiro::set_error_hook([this](kiro::ErrorRecord& record) { errors.push_back(record); });
    }
    void TearDown() override { support::reset_graphics_hidden(); }
    // A capture device stands current and a segment open, as INSHID needs
    // to draw.
    void open_segment()
    {
        device.install(90);
        kiro::ENTCHK(0, -1);
        kiro::detail::State& s = kiro::detail::state();
        s.slots[0] = {kiro::device_type_of_code(90), 90, 0, device.kind, device.a, device.b};
        kiro::detail::make_current(1);
        s.open_segment = 1;
        s.once_flag = 0;
    }
    std::vector<kiro::ErrorRecord> errors;
    kirotest::CaptureDriver device;
};

}  // namespace hlhstest
