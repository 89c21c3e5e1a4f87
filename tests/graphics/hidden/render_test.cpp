// A small scene drawn through the kernel to a PostScript file: two
// overlapping squares and a cube seen along a diagonal. Ghostscript, when
// present, must render the page; QUBRIX_KEEP_RENDER names a folder to copy
// the file and its PNG to for a look.

#include "graphics/drivers/postscript/drv090.h"
#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"
#include "tests/graphics/kernel/fixture.h"

#include <cmath>
#include <cstdlib>

namespace {

class HiddenRenderTest : public kirotest::KernelTest {
protected:
    // A PostScript device on file, an open segment and collection on.
    int start(const std::filesystem::path& file)
    {
        kirops::reset_for_tests();
        hlhs::reset_for_tests();
        kiro::set_driver(90, kirops::DRV090);
        const int fd = kiro::DEVFIL(90, file.string());
        const std::array<int, 4> options = {fd, 0, 0, 1};
        kiro::NITOPT(options, 4);
        kiro::NITDEV(90);
        open_segment();
        kiro::set_hidden_line_sink(&hlhs::collector());
        hlhs::NITHID();
        hlhs::BFACEV(0);
        kiro::detail::state().interiors.edge_colour = 1;
        return fd;
    }
    // Ghostscript, when present, must render the page; QUBRIX_KEEP_RENDER
    // names a folder to copy the file and its PNG to.
    void render(const std::filesystem::path& file)
    {
        const std::string gs = QUBRIX_GHOSTSCRIPT;
        std::filesystem::path png = file;
        png.replace_extension(".png");
        if (!gs.empty()) {
            const std::string command = gs + " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile=" +
                                        png.string() + " " + file.string() + " >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
        if (const char* keep = std::getenv("QUBRIX_KEEP_RENDER")) {
            for (const std::filesystem::path& f : {file, png})
                if (std::filesystem::exists(f))
                    std::filesystem::copy_file(f, std::filesystem::path(keep) / f.filename(),
                                               std::filesystem::copy_options::overwrite_existing);
        }
    }
    void TearDown() override
    {
        kiro::set_hidden_line_sink(nullptr);
        hlhs::reset_for_tests();
        KernelTest::TearDown();
    }
};

using Point = std::array<float, 3>;

// The cube [-1, 1]^3 turned so that its diagonal points at the viewer,
// scaled by r and centred at (cx, cy, 0.5).
Point view(Point p, float cx, float cy, float r)
{
    const float a = 0.7853982f, b = 0.6154797f;  // 45 degrees about y, then atan(1/sqrt 2) about x
    const float x1 = p[0] * std::cos(a) + p[2] * std::sin(a);
    const float z1 = -p[0] * std::sin(a) + p[2] * std::cos(a);
    const float y2 = p[1] * std::cos(b) - z1 * std::sin(b);
    const float z2 = p[1] * std::sin(b) + z1 * std::cos(b);
    return {cx + r * x1, cy + r * y2, 0.5f + r * z2};
}

void face(const std::vector<Point>& corners, int colour)
{
    std::vector<float> x, y, z;
    for (const Point& p : corners) {
        x.push_back(p[0]);
        y.push_back(p[1]);
        z.push_back(p[2]);
    }
    kiro::COTIND(colour);
    kiro::POLY3(x, y, z, static_cast<int>(x.size()), 1);
}

TEST_F(HiddenRenderTest, SquaresAndACubeReachThePage)
{
    const std::filesystem::path file = folder / "scene.ps";
    const int fd = start(file);
    ASSERT_GE(fd, 0);

    // Two squares, the second in front of the first.
    face({{0.05f, 0.55f, 0.2f}, {0.35f, 0.55f, 0.2f}, {0.35f, 0.85f, 0.2f}, {0.05f, 0.85f, 0.2f}}, 2);
    face({{0.2f, 0.4f, 0.4f}, {0.5f, 0.4f, 0.4f}, {0.5f, 0.7f, 0.4f}, {0.2f, 0.7f, 0.4f}}, 3);
    // A cube: each face counter-clockwise seen from outside; back faces go.
    const std::array<std::array<Point, 4>, 6> faces = {{
        {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
        {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
        {{{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
        {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
        {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
        {{{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
    }};
    int colour = 4;
    for (const auto& f : faces) {
        std::vector<Point> corners;
        for (const Point& p : f)
            corners.push_back(view(p, 0.72f, 0.4f, 0.15f));
        face(corners, colour++);
    }
    // A line passing behind the squares.
    const float from[3] = {0.0f, 0.6f, 0.3f};
    const float to[3] = {0.6f, 0.6f, 0.3f};
    kiro::LINE3(from[0], from[1], from[2], 0);
    kiro::LINE3(to[0], to[1], to[2], 1);

    const std::size_t collected = hlhs::polygons().size();
    EXPECT_EQ(collected, 5u) << "two squares and the three cube faces that face the viewer";
    const int inshid_options[1] = {0};
    hlhs::INSHID(inshid_options, 1);
    kiro::set_hidden_line_sink(nullptr);
    kiro::RLSDEV(90);
    kiro::CloseFd(fd);
    for (const int code : codes())
        EXPECT_EQ(code, 72);  // the segment is left open

    render(file);
}

TEST_F(HiddenRenderTest, SquaresPassingThroughEachOtherAndALineThroughAPlane)
{
    const std::filesystem::path file = folder / "through.ps";
    const int fd = start(file);
    ASSERT_GE(fd, 0);
    // A flat square and one tilted through it: each shows only in front,
    // and the line where they meet is drawn.
    face({{0.1f, 0.3f, 0.5f}, {0.6f, 0.3f, 0.5f}, {0.6f, 0.8f, 0.5f}, {0.1f, 0.8f, 0.5f}}, 2);
    face({{0.1f, 0.4f, 0.2f}, {0.6f, 0.4f, 0.8f}, {0.6f, 0.7f, 0.8f}, {0.1f, 0.7f, 0.2f}}, 3);
    // A line through the flat square's plane: drawn up to where it goes in
    // behind the square.
    kiro::LINE3(0.05f, 0.55f, 0.9f, 0);
    kiro::LINE3(0.7f, 0.55f, 0.1f, 1);
    const int inshid_options[1] = {0};
    hlhs::INSHID(inshid_options, 1);
    kiro::set_hidden_line_sink(nullptr);
    kiro::RLSDEV(90);
    kiro::CloseFd(fd);
    render(file);
}

}  // namespace
