// The page frame of the drivers that draw on a sheet in 1/300-inch dots.

#include "graphics/drivers/common/kirodrv.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

struct Sheet {
    std::string_view name;
    double shorter;  // points
    double longer;
};

// The sheet a page of the sizes in millimetres is: its name and its sides in
// points, shorter first. US Letter is 8.5 x 11 inches, which whole
// millimetres cannot give: a page of its size in millimetres is that sheet.
Sheet sheet_of(double width_mm, double height_mm)
{
    const double shorter = std::min(width_mm, height_mm);
    const double longer = std::max(width_mm, height_mm);
    struct Named {
        std::string_view name;
        double shorter, longer;
    };
    static constexpr Named kSheets[] = {{"A0", 840, 1188}, {"A0", 841, 1189}, {"A1", 594, 840}, {"A2", 420, 594},
                                        {"A3", 297, 420},  {"A4", 210, 297},  {"A5", 148, 210}, {"Letter", 216, 279}};
    const auto points = [](double mm) { return mm / 25.4 * 72.0; };
    for (const Named& sheet : kSheets) {
        if (std::abs(shorter - sheet.shorter) >= 1.0 || std::abs(longer - sheet.longer) >= 1.0)
            continue;
        if (sheet.name == "Letter")
            return {sheet.name, 8.5 * 72.0, 11.0 * 72.0};
        return {sheet.name, points(shorter), points(longer)};
    }
    return {"Plot", points(shorter), points(longer)};
}

}  // namespace

kirodrv::PageFrame kirodrv::page_frame(const std::array<int, 11>& option)
{
    PageFrame frame;
    int code = option[4];
    if (code < 0 || code > 3)
        code = 0;
    double width_mm = 0.0, height_mm = 0.0;
    if (option[6] >= 1 && option[7] >= 1) {
        width_mm = option[6];
        height_mm = option[7];
    } else {
        static constexpr double kPaper[4][2] = {{297, 210}, {210, 297}, {420, 297}, {297, 420}};
        width_mm = kPaper[code][0];
        height_mm = kPaper[code][1];
    }
    frame.landscape = code == 0 || code == 2;
    frame.mx = option[8] >= 1 ? static_cast<int>(option[8] / 25.4 * 72.0 + 0.5) : 20;
    frame.my = option[9] >= 1 ? static_cast<int>(option[9] / 25.4 * 72.0 + 0.5) : 25;
    // In landscape the page is turned: the width runs along the long side
    // with the margin of the other axis.
    const int first_margin = frame.landscape ? frame.my : frame.mx;
    const int second_margin = frame.landscape ? frame.mx : frame.my;
    const Sheet sheet = sheet_of(width_mm, height_mm);
    const bool wider = width_mm > height_mm;
    frame.W = static_cast<int>(wider ? sheet.longer : sheet.shorter) - 2 * first_margin;
    frame.H = static_cast<int>(wider ? sheet.shorter : sheet.longer) - 2 * second_margin;
    frame.D = static_cast<int>(std::max(std::min(frame.W, frame.H), 1) / 72.0 * 300.0);
    frame.shorter = sheet.shorter;
    frame.longer = sheet.longer;
    frame.media = std::string(sheet.name);
    return frame;
}

void kirodrv::widen_short_segment(double& ax, double& ay, double& bx, double& by, double width)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    if (std::fabs(dx) < 0.09 && std::fabs(dy) < 0.09) {
        const double half = std::floor(width / 2.0 * 10.0) / 10.0;
        const double x = ax;
        ax = x - half;
        bx = x + half;
        by = ay;
        return;
    }
    // A segment at least as long as the line is wide along x or y is at
    // least as long as that whole: most are, and they need no hypotenuse.
    if (std::fabs(dx) >= width || std::fabs(dy) >= width)
        return;
    const double length = std::hypot(dx, dy);
    if (length >= width)
        return;
    const double cx = (ax + bx) / 2.0, cy = (ay + by) / 2.0;
    const double ux = dx / length * width / 2.0, uy = dy / length * width / 2.0;
    ax = round_tenth(cx - ux);
    ay = round_tenth(cy - uy);
    bx = round_tenth(cx + ux);
    by = round_tenth(cy + uy);
}

kirodrv::TextBox kirodrv::text_box(double start_x, double start_y, double end_x, double end_y, double up_x,
                                   double up_y, int n, double width_factor, double height_factor)
{
    TextBox box;
    box.dx = end_x - start_x;
    box.dy = end_y - start_y;
    const double ux = up_x - start_x;
    const double uy = up_y - start_y;
    box.length = std::hypot(box.dx, box.dy);
    const double cross = box.dx * uy - box.dy * ux;
    box.advance = box.length / n;
    box.width = box.advance * width_factor;
    box.height = box.length > 0.0 ? cross / box.length * height_factor : 0.0;
    box.shown = !(box.length < 1e-6 || box.width < 1.0 || box.height < 1.0);
    if (box.shown)
        box.slant = (ux * box.dx + uy * box.dy) / cross;
    return box;
}

double kirodrv::twice_area(std::span<const Point> outline)
{
    double sum = 0.0;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
        sum += (outline[j].x - outline[i].x) * (outline[j].y + outline[i].y);
    return sum;
}

namespace {

double turn(const kirodrv::Point& a, const kirodrv::Point& b, const kirodrv::Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether segments ab and cd share a point.
bool touch(const kirodrv::Point& a, const kirodrv::Point& b, const kirodrv::Point& c, const kirodrv::Point& d)
{
    const double d1 = turn(c, d, a), d2 = turn(c, d, b), d3 = turn(a, b, c), d4 = turn(a, b, d);
    if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0)))
        return true;
    const auto on = [](const kirodrv::Point& p, const kirodrv::Point& q, const kirodrv::Point& r, double t) {
        return t == 0.0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return on(c, d, a, d1) || on(c, d, b, d2) || on(a, b, c, d3) || on(a, b, d, d4);
}

}  // namespace

bool kirodrv::simple_outline(std::span<const Point> outline)
{
    const std::size_t n = outline.size() - 1;  // edges
    if (outline.empty() || n < 3)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                // Neighbours share a corner; they must not fold back on
                // each other.
                const Point& a = outline[i];
                const Point& b = outline[i + 1];
                const Point& c = outline[j + 1];
                const Point& shared = j == i + 1 ? b : a;
                const Point& other = j == i + 1 ? a : b;
                const Point& far = j == i + 1 ? c : outline[j];
                if (turn(shared, other, far) == 0.0 &&
                    (other.x - shared.x) * (far.x - shared.x) + (other.y - shared.y) * (far.y - shared.y) > 0.0)
                    return false;
                continue;
            }
            if (touch(outline[i], outline[i + 1], outline[j], outline[j + 1]))
                return false;
        }
    return true;
}
