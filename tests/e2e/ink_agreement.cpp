// Compares the ink of two renderings of one page, grey maps (PGM, P5) of the
// same resolution:
//
//   ink_agreement <first.pgm> <second.pgm> [scale]
//
// A pixel that is not white (below 250 of 255) is ink: renderers turn
// colours into greys by rules of their own. With a scale, the second map was rendered
// at that many times the resolution of the first: a pixel of the first's
// grid is ink where any of its scale x scale pixels is, as a renderer that
// inks every pixel a line touches (Ghostscript) has it; an anti-aliasing
// renderer at 72 dpi would grey out the thinnest lines. Prints, for each map, the share of its
// ink that has ink of the other within one pixel (the 3 x 3 square), and
// exits 0 when both shares are at least 99%, 1 when not, 2 when a map
// cannot be read. Maps of slightly different sizes (a renderer rounds a
// page's side up, another down) are compared where both have pixels.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Map {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    bool ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] < 250;
    }
};

// The next header number, past blanks and comment lines.
std::optional<int> header_number(std::istream& in)
{
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            in.get();
        } else {
            break;
        }
    }
    int value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

std::optional<Map> read_map(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    if (!(in >> magic) || magic != "P5")
        return std::nullopt;
    const auto width = header_number(in);
    const auto height = header_number(in);
    const auto maximum = header_number(in);
    if (!width || !height || !maximum || *width <= 0 || *height <= 0 || *maximum != 255)
        return std::nullopt;
    in.get();  // the one white-space character before the pixels
    Map map{*width, *height, std::vector<unsigned char>(static_cast<std::size_t>(*width) * *height)};
    if (!in.read(reinterpret_cast<char*>(map.pixels.data()), static_cast<std::streamsize>(map.pixels.size())))
        return std::nullopt;
    return map;
}

// The map at 1/scale of its resolution, each pixel the darkest of those it
// stands for.
Map pooled(const Map& map, int scale)
{
    Map small{map.width / scale, map.height / scale, {}};
    small.pixels.assign(static_cast<std::size_t>(small.width) * static_cast<std::size_t>(small.height), 255);
    for (int y = 0; y < small.height * scale; ++y)
        for (int x = 0; x < small.width * scale; ++x) {
            unsigned char& p = small.pixels[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(small.width) +
                                            static_cast<std::size_t>(x / scale)];
            p = std::min(p, map.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) +
                                       static_cast<std::size_t>(x)]);
        }
    return small;
}

// The share of a's ink with ink of b within one pixel, and a's ink count.
double agreement(const Map& a, const Map& b, long& inked)
{
    long near = 0;
    inked = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!a.ink(x, y))
                continue;
            ++inked;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = b.ink(x + dx, y + dy);
            near += found ? 1 : 0;
        }
    }
    return inked == 0 ? 1.0 : static_cast<double>(near) / static_cast<double>(inked);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: ink_agreement <first.pgm> <second.pgm> [scale]\n";
        return 2;
    }
    const int scale = argc == 4 ? std::atoi(argv[3]) : 1;
    const auto first = read_map(argv[1]);
    auto second = read_map(argv[2]);
    if (!first || !second || scale < 1) {
        std::cerr << "ink_agreement: " << (first ? argv[2] : argv[1]) << " is no 8-bit PGM map, or the scale is no whole number\n";
        return 2;
    }
    if (scale > 1)
        second = pooled(*second, scale);
    long first_ink = 0, second_ink = 0;
    const double forth = agreement(*first, *second, first_ink);
    const double back = agreement(*second, *first, second_ink);
    std::printf("%s: %ld inked, %.4f near ink of the other; %s: %ld inked, %.4f\n", argv[1], first_ink, forth, argv[2],
                second_ink, back);
    // A page with no ink at all agrees with nothing drawn.
    if (first_ink == 0 || second_ink == 0)
        return first_ink == second_ink ? 0 : 1;
    return forth >= 0.99 && back >= 0.99 ? 0 : 1;
}
