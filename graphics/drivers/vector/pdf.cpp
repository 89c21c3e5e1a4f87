// The PDF file format: objects with their offsets, one compressed content
// stream and one page object a page, fonts and the page tree at the end, the
// cross-reference table and the trailer. A page's contents are held whole
// and compressed at the page's end by libdeflate, which codes a whole buffer
// in fewer instructions and fewer bytes than zlib's fastest level does; a
// page whose contents grow past state().held_page_limit goes on through
// zlib's stream a piece at a time instead, so that no page holds more
// memory than that. The stream's length follows it as an object of its own.
//
// The content's unit is a tenth of a dot, so that every point of a path is a
// whole number. Each path is written from its first point, moved there by a
// translation of its own inside q and Q: the numbers are short, and a shape
// drawn again elsewhere (a character of a label, an element's outline) gives
// the same characters again, which zlib takes over as one long match instead
// of coding them anew. That is what keeps the compression of a large plot
// cheap.

#include "graphics/drivers/vector/state.h"

#include <libdeflate.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace kirovec::detail {
namespace {

constexpr int kCatalogue = 1;
constexpr int kPageTree = 2;
constexpr int kResources = 3;
constexpr int kInformation = 4;
constexpr double kUnitsPerDot = 10.0;  // the content's unit is a tenth of a dot

// A distance in dots as a whole number of the content's units, rounded half
// away from zero; what is no finite number is 0, and what lies far off any
// page stays as far off within the range of the type.
long long units(double dots)
{
    constexpr double kFar = 1e15;
    const double scaled = dots * kUnitsPerDot;
    if (!(std::fabs(scaled) < kFar))
        return std::isnan(scaled) ? 0 : scaled < 0.0 ? static_cast<long long>(-kFar) : static_cast<long long>(kFar);
    return static_cast<long long>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
}

// What the content stream has set, so that a value goes out only when it
// changes. The values are PDF's defaults at the start of a page.
struct Graphics {
    std::array<int, 3> stroke{0, 0, 0};
    std::array<int, 3> fill{0, 0, 0};
    double width = 1.0;
    int cap = 0, join = 0;
    double miter = 10.0;
    std::vector<double> dashes;
};

class PdfWriter final : public Writer {
public:
    void begin_document() override
    {
        put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        offsets_.assign(kInformation + 1, 0);
        begin_object(kCatalogue);
        put("<</Type/Catalog/Pages 2 0 R>>\nendobj\n");
    }

    void begin_page() override
    {
        const Placement place = placement(state().frame);
        contents_ = begin_object();
        length_ = static_cast<int>(offsets_.size());
        offsets_.push_back(0);
        put("<</Length " + std::to_string(length_) + " 0 R/Filter/FlateDecode>>\nstream\n");
        stream_start_ = state().written;
        streaming_ = false;
        held_limit_ = state().held_page_limit;
        content_.clear();
        graphics_ = Graphics{};
        content_ += "q " + number_text(0.24 / kUnitsPerDot, 3) + " 0 0 " + number_text(0.24 / kUnitsPerDot, 3) + " " +
                    number_text(place.origin_x, 2) + " " + number_text(place.origin_y, 2) + " cm\n";
    }

    void stroke(const Path& path, const Paint& paint) override
    {
        set_stroke(paint);
        add_path(path, false, "S");
    }

    void fill(const Path& path, const Paint& paint, bool nonzero) override
    {
        set_colour(graphics_.fill, paint.rgb, false);
        add_path(path, true, nonzero ? "f" : "f*");
    }

    void text(const Text& text, const Paint& paint) override
    {
        set_colour(graphics_.fill, paint.rgb, false);
        const std::string name = font_resource(text.font);
        content_ += "BT /" + name + " 1 Tf";
        if (text.spacing != 0.0)
            content_ += " " + number_text(text.spacing, 4) + " Tc";
        for (const double m : text.matrix)
            content_ += " " + number_text(m * kUnitsPerDot, 4);
        content_ += " Tm (";
        for (const char ch : text.characters) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '(' || c == ')' || c == '\\') {
                content_ += '\\';
                content_ += ch;
            } else if (c < 32 || c >= 127) {
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                content_ += octal;
            } else {
                content_ += ch;
            }
        }
        content_ += ") Tj ET\n";
        spill();
    }

    void end_page() override
    {
        content_ += "Q\n";
        if (streaming_) {
            deflate_held(Z_FINISH);
            deflateEnd(&zlib_);
        } else {
            compress_whole();
        }
        const std::uint64_t length = state().written - stream_start_;
        put("\nendstream\nendobj\n");
        begin_object(length_);
        put(std::to_string(length) + "\nendobj\n");
        const int contents = contents_;
        const Placement place = placement(state().frame);
        const int page = begin_object();
        put("<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + number_text(place.width, 2) + " " +
            number_text(place.height, 2) + "]/Resources 3 0 R/Contents " + std::to_string(contents) + " 0 R>>\nendobj\n");
        pages_.push_back(page);
        content_.clear();
    }

    void end_document() override
    {
        std::string fonts;
        for (const auto& [base, name] : fonts_) {
            const int object = begin_object();
            put("<</Type/Font/Subtype/Type1/BaseFont/" + base);
            if (base != "Symbol" && base != "ZapfDingbats")
                put("/Encoding/WinAnsiEncoding");
            put(">>\nendobj\n");
            fonts += "/" + name + " " + std::to_string(object) + " 0 R";
        }
        begin_object(kResources);
        put("<</ProcSet[/PDF/Text]/Font<<" + fonts + ">>>>\nendobj\n");
        begin_object(kPageTree);
        put("<</Type/Pages/Kids[");
        for (std::size_t k = 0; k < pages_.size(); ++k)
            put((k == 0 ? "" : " ") + std::to_string(pages_[k]) + " 0 R");
        put("]/Count " + std::to_string(pages_.size()) + ">>\nendobj\n");
        std::string creator;
        int length = 0;
        kirodrv::DRVTXT(1, creator, length);
        creator.resize(static_cast<std::size_t>(std::max(length, 0)));
        std::string escaped;
        for (const char c : creator) {
            if (c == '(' || c == ')' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        begin_object(kInformation);
        put("<</Title(KIRO-F PDF file)/Creator(" + escaped + ")>>\nendobj\n");
        const std::uint64_t xref = state().written;
        put("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
        for (std::size_t k = 1; k < offsets_.size(); ++k) {
            char entry[24];
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[k]));
            put(entry);
        }
        put("trailer\n<</Size " + std::to_string(offsets_.size()) + "/Root 1 0 R/Info 4 0 R>>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n");
    }

private:
    // The object of that number, or of the next free one, starts here.
    int begin_object(int number = 0)
    {
        if (number == 0) {
            number = static_cast<int>(offsets_.size());
            offsets_.push_back(0);
        }
        offsets_[static_cast<std::size_t>(number)] = state().written;
        put(std::to_string(number) + " 0 obj\n");
        return number;
    }

    // The page's contents at once, as one zlib stream at libdeflate's
    // fastest level.
    void compress_whole()
    {
        if (compressor_ == nullptr)
            compressor_.reset(libdeflate_alloc_compressor(1));
        if (compressor_ == nullptr) {
            state().output.status = kirodrv::kWriteError;  // no memory for the compressor
            return;
        }
        // Only the part of the room the stream takes is ever touched.
        const std::size_t room = libdeflate_zlib_compress_bound(compressor_.get(), content_.size());
        const auto packed = std::make_unique_for_overwrite<char[]>(room);
        const std::size_t size =
            libdeflate_zlib_compress(compressor_.get(), content_.data(), content_.size(), packed.get(), room);
        put(std::string_view(packed.get(), size));
        content_.clear();
        content_.shrink_to_fit();  // what a large page took is given back
    }

    // Past the limit of what a page holds, its contents go into a zlib
    // stream a piece at a time from then on.
    void spill()
    {
        if (content_.size() < (streaming_ ? kPiece : held_limit_))
            return;
        if (!streaming_) {
            zlib_ = z_stream{};
            deflateInit(&zlib_, Z_BEST_SPEED);
            streaming_ = true;
        }
        deflate_held(Z_NO_FLUSH);
    }

    // The contents held into the zlib stream: all of it at the page's end
    // (Z_FINISH).
    void deflate_held(int flush)
    {
        zlib_.next_in = reinterpret_cast<Bytef*>(content_.data());
        zlib_.avail_in = static_cast<uInt>(content_.size());
        for (;;) {
            zlib_.next_out = reinterpret_cast<Bytef*>(packed_.data());
            zlib_.avail_out = static_cast<uInt>(packed_.size());
            const int result = deflate(&zlib_, flush);
            put(std::string_view(packed_.data(), packed_.size() - zlib_.avail_out));
            if (result == Z_STREAM_END || result == Z_STREAM_ERROR)
                break;
            if (flush == Z_NO_FLUSH && zlib_.avail_out != 0)
                break;  // all taken in; the rest comes out later
        }
        content_.clear();
    }

    std::string font_resource(int font)
    {
        const std::string base(base_font(font));
        const auto found = fonts_.find(base);
        if (found != fonts_.end())
            return found->second;
        const std::string name = "F" + std::to_string(fonts_.size());
        fonts_.emplace(base, name);
        return name;
    }

    void set_colour(std::array<int, 3>& now, const std::array<int, 3>& rgb, bool stroking)
    {
        if (now == rgb)
            return;
        now = rgb;
        if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
            content_ += number_text(rgb[0] / 255.0, 3) + (stroking ? " G\n" : " g\n");
            return;
        }
        content_ += number_text(rgb[0] / 255.0, 3) + " " + number_text(rgb[1] / 255.0, 3) + " " +
                    number_text(rgb[2] / 255.0, 3) + (stroking ? " RG\n" : " rg\n");
    }

    void set_stroke(const Paint& paint)
    {
        Graphics& g = graphics_;
        set_colour(g.stroke, paint.rgb, true);
        if (g.width != paint.width) {
            g.width = paint.width;
            content_ += number_text(paint.width * kUnitsPerDot, 1) + " w\n";
        }
        if (g.cap != paint.cap) {
            g.cap = paint.cap;
            content_ += std::to_string(paint.cap) + " J\n";
        }
        if (g.join != paint.join) {
            g.join = paint.join;
            content_ += std::to_string(paint.join) + " j\n";
        }
        if (g.miter != paint.miter) {
            g.miter = paint.miter;
            content_ += number_text(paint.miter, 3) + " M\n";
        }
        if (g.dashes != paint.dashes) {
            g.dashes = paint.dashes;
            content_ += "[";
            for (std::size_t k = 0; k < paint.dashes.size(); ++k)
                content_ += (k == 0 ? "" : " ") + number_text(paint.dashes[k] * kUnitsPerDot, 1);
            content_ += "] 0 d\n";
        }
    }

    // The subpaths from their first point (each closed with h when `close`),
    // then the painting operator. This is where nearly all of a large
    // page's contents are made: the path's characters gather in a buffer
    // of their own and join the contents a buffer at a time.
    void add_path(const Path& path, bool close, std::string_view paint)
    {
        if (path.empty())
            return;
        const long long x0 = units(path[0][0].x);
        const long long y0 = units(path[0][0].y);
        constexpr std::size_t kPointRoom = 48;  // " x y l h\n": two numbers of at most 20 characters
        char text[1024];
        char* at = text;
        const auto append = [&](std::string_view letters) {
            std::memcpy(at, letters.data(), letters.size());
            at += letters.size();
        };
        append("q 1 0 0 1 ");
        at = put_integer(at, x0);
        *at++ = ' ';
        at = put_integer(at, y0);
        append(" cm\n");
        for (std::size_t k = 0; k < path.size(); ++k) {
            const std::span<const Point> line = path[k];
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (at + kPointRoom > text + sizeof text) {
                    content_.append(text, static_cast<std::size_t>(at - text));
                    at = text;
                }
                if (i != 0)
                    *at++ = ' ';
                at = put_integer(at, units(line[i].x) - x0);
                *at++ = ' ';
                at = put_integer(at, units(line[i].y) - y0);
                *at++ = ' ';
                *at++ = i == 0 ? 'm' : 'l';
            }
            if (close) {
                *at++ = ' ';
                *at++ = 'h';
            }
            *at++ = '\n';
        }
        content_.append(text, static_cast<std::size_t>(at - text));
        content_ += paint;
        content_ += " Q\n";
        spill();
    }

    std::vector<std::uint64_t> offsets_;  // by object number; 0 unused
    std::vector<int> pages_;              // page objects in order
    std::map<std::string, std::string> fonts_;  // base font -> resource name
    static constexpr std::size_t kPiece = 1 << 16;
    std::string content_;  // the open page's contents not yet compressed
    std::string packed_ = std::string(kPiece, '\0');
    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
    bool streaming_ = false;  // the open page's contents go through zlib_
    std::size_t held_limit_ = kHeldPageLimit;  // state().held_page_limit at the page's start
    z_stream zlib_{};
    int contents_ = 0, length_ = 0;  // the open page's stream and length objects
    std::uint64_t stream_start_ = 0;
    Graphics graphics_;
};

}  // namespace

std::unique_ptr<Writer> pdf_writer() { return std::make_unique<PdfWriter>(); }

}  // namespace kirovec::detail
