// The SVG file format: one page, a standalone SVG 1.1 document in
// millimetres of paper whose group maps the page's dots onto points.
//
// A page is mostly path elements. Each is made in one buffer kept from
// element to element and goes to the output at once; its points are
// written as tenths of a dot, and the attributes that follow its data are
// made once for as long as the paint stays the same.

#include "graphics/drivers/vector/state.h"

namespace kirovec::detail {
namespace {

// "#rrggbb" of the colour at the end of `text`.
void append_css_colour(std::string& text, const std::array<int, 3>& rgb)
{
    static constexpr char kHex[] = "0123456789abcdef";
    char colour[7] = {'#'};
    for (std::size_t c = 0; c < 3; ++c) {
        const int part = rgb[c] & 255;
        colour[1 + 2 * c] = kHex[part >> 4];
        colour[2 + 2 * c] = kHex[part & 15];
    }
    text.append(colour, sizeof colour);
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
        if (!stroke_known_ || !same_paint(paint, stroke_paint_)) {
            stroke_paint_ = paint;
            stroke_known_ = true;
            std::string& a = stroke_attributes_;
            a = "\" stroke=\"";
            append_css_colour(a, paint.rgb);
            a += "\" stroke-width=\"";
            append_number(a, paint.width, 2);
            a += '"';
            if (paint.cap != 0)
                a += paint.cap == 1 ? " stroke-linecap=\"round\"" : " stroke-linecap=\"square\"";
            if (paint.join != 0)
                a += paint.join == 1 ? " stroke-linejoin=\"round\"" : " stroke-linejoin=\"bevel\"";
            a += " stroke-miterlimit=\"";
            append_number(a, paint.miter, 3);
            a += '"';
            if (!paint.dashes.empty()) {
                a += " stroke-dasharray=\"";
                for (std::size_t k = 0; k < paint.dashes.size(); ++k) {
                    if (k != 0)
                        a += ' ';
                    append_number(a, paint.dashes[k], 2);
                }
                a += '"';
            }
            a += "/>\n";
        }
        element_ = "<path d=\"";
        append_path_data(path, false);
        element_ += stroke_attributes_;
        put(element_);
    }

    void fill(const Path& path, const Paint& paint, bool nonzero) override
    {
        element_ = "<path d=\"";
        append_path_data(path, true);
        element_ += "\" fill=\"";
        append_css_colour(element_, paint.rgb);
        element_ += nonzero ? "\"/>\n" : "\" fill-rule=\"evenodd\"/>\n";
        put(element_);
    }

    void text(const Text& text, const Paint& paint) override
    {
        // Glyphs stand up in the page's turned y axis: the font is drawn at
        // size 100 mirrored and scaled back.
        std::string element = "<text transform=\"matrix(";
        for (std::size_t k = 0; k < text.matrix.size(); ++k)
            element += (k == 0 ? "" : " ") + number_text(text.matrix[k], 4);
        element += ") scale(0.01 -0.01)\" font-family=\"" + std::string(css_family(text.font)) +
                   "\" font-size=\"100\" fill=\"";
        append_css_colour(element, paint.rgb);
        element += '"';
        if (text.spacing != 0.0)
            element += " letter-spacing=\"" + number_text(text.spacing * 100.0, 2) + "\"";
        put(element + " xml:space=\"preserve\">" + xml_text(text.characters) + "</text>\n");
    }

    void end_document() override { put("</g>\n</svg>\n"); }

private:
    static bool same_paint(const Paint& a, const Paint& b)
    {
        return a.rgb == b.rgb && a.width == b.width && a.cap == b.cap && a.join == b.join && a.miter == b.miter &&
               a.dashes == b.dashes;
    }

    // The path's data at the end of the element: "Mx yLx y x y", each
    // subpath closed with Z when `close`, the numbers in tenths.
    void append_path_data(const Path& path, bool close)
    {
        constexpr std::size_t kPointRoom = 2 * kTenthsRoom + 3;  // " M" or "L", x, a blank, y
        char text[1024];
        char* at = text;
        for (std::size_t n = 0; n < path.size(); ++n) {
            const std::span<const Point> line = path[n];
            for (std::size_t k = 0; k < line.size(); ++k) {
                if (at + kPointRoom + 1 > text + sizeof text) {
                    element_.append(text, static_cast<std::size_t>(at - text));
                    at = text;
                }
                if (k == 0) {
                    if (n != 0)
                        *at++ = ' ';
                    *at++ = 'M';
                } else {
                    *at++ = k == 1 ? 'L' : ' ';
                }
                at = put_tenths(at, line[k].x);
                *at++ = ' ';
                at = put_tenths(at, line[k].y);
            }
            if (close)
                *at++ = 'Z';
        }
        element_.append(text, static_cast<std::size_t>(at - text));
    }

    std::string element_;  // the element being made
    Paint stroke_paint_;   // the paint stroke_attributes_ were made for
    bool stroke_known_ = false;
    std::string stroke_attributes_;  // a stroked path's element after its data
};

}  // namespace

std::unique_ptr<Writer> svg_writer() { return std::make_unique<SvgWriter>(); }

}  // namespace kirovec::detail
