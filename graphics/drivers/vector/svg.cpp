// The SVG file format: one page, a standalone SVG 1.1 document in
// millimetres of paper whose group maps the page's dots onto points.

#include "graphics/drivers/vector/state.h"

#include <cstdio>

namespace kirovec::detail {
namespace {

std::string css_colour(const std::array<int, 3>& rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0] & 255, rgb[1] & 255, rgb[2] & 255);
    return text;
}

// The characters as XML text in UTF-8: markup characters as references, the
// upper half of ISO 8859-1 as two bytes, control characters as blanks.
std::string xml_text(std::string_view characters)
{
    std::string text;
    for (const char ch : characters) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '&')
            text += "&amp;";
        else if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else if (c < 32 || c == 127)
            text += ' ';
        else if (c < 128)
            text += ch;
        else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 63));
        }
    }
    return text;
}

class SvgWriter final : public Writer {
public:
    void begin_document() override
    {
        const kirodrv::PageFrame& frame = state().frame;
        const Placement place = placement(frame);
        const auto mm = [](double points) { return number_text(points / 72.0 * 25.4, 2) + "mm"; };
        put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
            mm(place.width) + "\" height=\"" + mm(place.height) + "\" viewBox=\"0 0 " + number_text(place.width, 2) +
            " " + number_text(place.height, 2) + "\">\n<title>KIRO-F SVG file</title>\n");
        put("<rect width=\"" + number_text(place.width, 2) + "\" height=\"" + number_text(place.height, 2) +
            "\" fill=\"#ffffff\"/>\n");
        put("<g transform=\"matrix(0.24 0 0 -0.24 " + number_text(place.origin_x, 2) + " " +
            number_text(place.height - place.origin_y, 2) + ")\" fill=\"none\">\n");
    }

    // An SVG file holds one page: a further page of the same file draws on it.
    void begin_page() override {}
    void end_page() override {}

    void stroke(const Path& path, const Paint& paint) override
    {
        std::string element = "<path d=\"" + path_data(path, false) + "\" stroke=\"" + css_colour(paint.rgb) +
                              "\" stroke-width=\"" + number_text(paint.width, 2) + "\"";
        if (paint.cap != 0)
            element += paint.cap == 1 ? " stroke-linecap=\"round\"" : " stroke-linecap=\"square\"";
        if (paint.join != 0)
            element += paint.join == 1 ? " stroke-linejoin=\"round\"" : " stroke-linejoin=\"bevel\"";
        element += " stroke-miterlimit=\"" + number_text(paint.miter, 3) + "\"";
        if (!paint.dashes.empty()) {
            element += " stroke-dasharray=\"";
            for (std::size_t k = 0; k < paint.dashes.size(); ++k)
                element += (k == 0 ? "" : " ") + number_text(paint.dashes[k], 2);
            element += "\"";
        }
        put(element + "/>\n");
    }

    void fill(const Path& path, const Paint& paint, bool nonzero) override
    {
        put("<path d=\"" + path_data(path, true) + "\" fill=\"" + css_colour(paint.rgb) +
            (nonzero ? "\"/>\n" : "\" fill-rule=\"evenodd\"/>\n"));
    }

    void text(const Text& text, const Paint& paint) override
    {
        // Glyphs stand up in the page's turned y axis: the font is drawn at
        // size 100 mirrored and scaled back.
        std::string element = "<text transform=\"matrix(";
        for (std::size_t k = 0; k < text.matrix.size(); ++k)
            element += (k == 0 ? "" : " ") + number_text(text.matrix[k], 4);
        element += ") scale(0.01 -0.01)\" font-family=\"" + std::string(css_family(text.font)) +
                   "\" font-size=\"100\" fill=\"" + css_colour(paint.rgb) + "\"";
        if (text.spacing != 0.0)
            element += " letter-spacing=\"" + number_text(text.spacing * 100.0, 2) + "\"";
        put(element + " xml:space=\"preserve\">" + xml_text(text.characters) + "</text>\n");
    }

    void end_document() override { put("</g>\n</svg>\n"); }

private:
    static std::string path_data(const Path& path, bool close)
    {
        std::string data;
        for (std::size_t n = 0; n < path.size(); ++n) {
            const std::span<const Point> line = path[n];
            for (std::size_t k = 0; k < line.size(); ++k) {
                data += k == 0 ? (data.empty() ? "M" : " M") : k == 1 ? "L" : " ";
                data += number_text(line[k].x, 1);
                data += ' ';
                data += number_text(line[k].y, 1);
            }
            if (close)
                data += "Z";
        }
        return data;
    }
};

}  // namespace

std::unique_ptr<Writer> svg_writer() { return std::make_unique<SvgWriter>(); }

}  // namespace kirovec::detail
