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
