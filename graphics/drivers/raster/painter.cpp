// The colour table and the painter: the drawing operations of the raster
// drivers, done with QPainter on the canvas's paint device.

#include "graphics/drivers/raster/kiroras.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

using kiroras::ColourTable;

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kLightGrey = qRgb(192, 192, 192);

// The three face families, metric-compatible with the faces the program names.
constexpr const char* kFamilies[3] = {"Liberation Mono", "Liberation Sans", "Liberation Serif"};

// Face index -> family (0 Courier, 1 Arial, 2 Times) and weight; 8..15 are
// the italic forms of 0..7.
struct Face {
    int family;
    bool bold;
};
constexpr Face kFaceTable[8] = {{0, false}, {1, false}, {2, false}, {2, false},
                                {0, true},  {1, true},  {2, true},  {2, true}};

std::string points_text(std::span<const QPoint> points)
{
    std::string text;
    for (const QPoint& p : points)
        text += " " + std::to_string(p.x()) + "," + std::to_string(p.y());
    return text;
}

void set_dashes(QPen& pen, int type)
{
    switch (type) {
    case 3:
        pen.setStyle(Qt::DotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashLine);
        break;
    case 5:
        pen.setStyle(Qt::DashDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
}

// The painter one drawing goes through: the canvas's own, with its state
// saved and put back around the drawing, or one opened on the device for
// this drawing alone.
class Session {
public:
    explicit Session(const kiroras::Canvas& canvas)
    {
        if (canvas.painter) {
            shared_ = canvas.painter();
            if (shared_ != nullptr)
                shared_->save();
        } else if (canvas.device != nullptr) {
            own_.emplace(canvas.device);
        }
    }
    ~Session()
    {
        if (shared_ != nullptr)
            shared_->restore();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QPainter* get() { return shared_ != nullptr ? shared_ : own_ && own_->isActive() ? &*own_ : nullptr; }

private:
    QPainter* shared_ = nullptr;
    std::optional<QPainter> own_;
};

bool has_target(const kiroras::Canvas& canvas) { return canvas.device != nullptr || static_cast<bool>(canvas.painter); }

}  // namespace

// --- The colour table -------------------------------------------------------------

void kiroras::ColourTable::open(bool white_background)
{
    white_background_ = white_background;
    const QRgb background = white_background ? kWhite : kBlack;
    const QRgb foreground = white_background ? kBlack : kWhite;
    table_.fill(foreground);
    table_[0] = background;
}

void kiroras::ColourTable::set(int first, std::span<const Rgb> colours)
{
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const long index = static_cast<long>(first) + static_cast<long>(i);
        if (index < 0 || index >= kEntries)
            continue;
        const Rgb& c = colours[i];
        table_[static_cast<std::size_t>(index)] = qRgb(std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255),
                                                       std::clamp(c.blue, 0, 255));
    }
}

QColor kiroras::ColourTable::colour(int index) const
{
    switch (index) {
    case -1:
        return QColor(kBlack);
    case -2:
        return QColor(kWhite);
    case -3:
        return QColor(kLightGrey);
    default:
        break;
    }
    if (index < 0 || index >= kEntries)
        return QColor(table_[1]);
    return QColor(table_[static_cast<std::size_t>(index)]);
}

kiroras::Canvas kiroras::image_canvas(QPaintDevice* device, int largest_y)
{
    Canvas canvas;
    canvas.device = device;
    canvas.to_device = QTransform(1.0, 0.0, 0.0, -1.0, 0.0, static_cast<double>(largest_y));
    return canvas;
}

// --- The painter ------------------------------------------------------------------

QColor kiroras::Painter::drawing_colour(int index) const
{
    return colours.colour(override_colour >= 0 ? override_colour : index);
}

void kiroras::Painter::note(std::string line)
{
    if (log != nullptr)
        log->push_back(std::move(line));
}

void kiroras::Painter::DrawPolyline(std::span<const QPoint> points, const LineStyle& style)
{
    note("polyline " + std::to_string(style.colour) + " " + std::to_string(style.type) + " " +
         std::to_string(style.width) + ":" + points_text(points));
    if (!has_target(canvas_) || style.type == 0 || points.empty())
        return;
    Session session(canvas_);
    if (session.get() == nullptr)
        return;
    QPainter& painter = *session.get();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(drawing_colour(style.colour));
    pen.setWidth(std::max(style.width, 1) * std::max(canvas_.width_scale, 1));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    set_dashes(pen, style.type);
    painter.setPen(pen);
    if (style.type == 2) {
        // Only the last point, as a dot one line wide.
        painter.setPen(QPen(drawing_colour(style.colour), pen.width(), Qt::SolidLine, Qt::SquareCap));
        painter.drawPoint(canvas_.to_device.map(points.back()));
        return;
    }
    QPolygon mapped;
    mapped.reserve(static_cast<qsizetype>(points.size()));
    for (const QPoint& p : points)
        mapped << canvas_.to_device.map(p);
    // A line that stays on one pixel (the dot of a ".", ";" or ":" in the
    // stroke fonts) is a dot one line wide: Qt draws no zero-length line.
    if (std::all_of(mapped.begin(), mapped.end(), [&mapped](const QPoint& q) { return q == mapped.front(); })) {
        painter.setPen(QPen(drawing_colour(style.colour), pen.width(), Qt::SolidLine, Qt::SquareCap));
        painter.drawPoint(mapped.front());
        return;
    }
    painter.drawPolyline(mapped);
}

void kiroras::Painter::FillPolygon(std::span<const QPoint> points, int colour, int fill_kind)
{
    note("polygon " + std::to_string(colour) + " " + std::to_string(fill_kind) + ":" + points_text(points));
    if (!has_target(canvas_) || points.empty())
        return;
    Session session(canvas_);
    if (session.get() == nullptr)
        return;
    QPainter& painter = *session.get();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor fill = drawing_colour(colour);
    // A patterned fill shows as a solid area with a background-coloured outline.
    const QColor outline = fill_kind == 1 ? fill : colours.colour(0);
    QPen pen(outline);
    pen.setWidth(std::max(canvas_.width_scale, 1));
    painter.setPen(pen);
    painter.setBrush(fill);
    QPolygon mapped;
    mapped.reserve(static_cast<qsizetype>(points.size()));
    for (const QPoint& p : points)
        mapped << canvas_.to_device.map(p);
    painter.drawPolygon(mapped, Qt::OddEvenFill);
}

void kiroras::Painter::DrawCellRow(int x, int y, std::span<const int> cells)
{
    std::string text = "cells " + std::to_string(x) + "," + std::to_string(y) + ":";
    for (const int c : cells)
        text += " " + std::to_string(c);
    note(std::move(text));
    if (!has_target(canvas_) || cells.empty())
        return;
    // Each cell's colour index goes through the table: the row is built in
    // true colour, whatever the device's depth.
    QImage row(static_cast<int>(cells.size()), 1, QImage::Format_RGB32);
    for (std::size_t i = 0; i < cells.size(); ++i)
        row.setPixel(static_cast<int>(i), 0, colours.colour(cells[i]).rgb());
    Session session(canvas_);
    if (session.get() == nullptr)
        return;
    // The row runs along the device's x from (x, y) and covers the pixel
    // row below that point; on a turned page it turns with the page.
    const QTransform& t = canvas_.to_device;
    const QPoint at = t.map(QPoint(x, y));
    QPainter& painter = *session.get();
    painter.setTransform(QTransform(t.m11(), t.m12(), -t.m21(), -t.m22(), at.x(), at.y()), true);
    painter.drawImage(QPoint(0, 0), row);
}

void kiroras::Painter::Fill(int colour)
{
    note("fill " + std::to_string(colour));
    if (!has_target(canvas_))
        return;
    Session session(canvas_);
    if (session.get() == nullptr)
        return;
    QPainter& painter = *session.get();
    const QPaintDevice* device = painter.device();
    painter.fillRect(QRect(0, 0, device->width(), device->height()), colours.colour(colour));
}

void kiroras::Painter::DrawGraphArc(int left, int top, int side, int start, int sweep, const LineStyle& style)
{
    // Arcs are not drawn; the call is kept so that the driver's computation
    // stays visible.
    note("arc " + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(side) + " " +
         std::to_string(start) + " " + std::to_string(sweep) + " " + std::to_string(style.colour));
}

QFont kiroras::Painter::face_font(int face, int cell_height)
{
    const int index = face >= 0 && face < kFaces ? face : 0;
    const Face& f = kFaceTable[index % 8];
    QFont font(QString::fromLatin1(kFamilies[f.family]));
    font.setBold(f.bold);
    font.setItalic(index >= 8);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setKerning(false);
    // The asked height is the cell (ascent + descent), not the em: the em is
    // scaled down to fit it.
    constexpr int kProbe = 1000;
    font.setPixelSize(kProbe);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    const int size = cell > 0.0 ? static_cast<int>(std::lround(cell_height * kProbe / cell)) : cell_height;
    font.setPixelSize(std::max(size, 1));
    return font;
}

const QFont& kiroras::Painter::font(int face, int cell_height, bool slant)
{
    if (!font_ || font_->face != face || font_->cell_height != cell_height || font_->slant != slant) {
        QFont f = face_font(face, cell_height);
        if (slant)
            f.setItalic(true);
        font_ = CachedFont{face, cell_height, slant, f};
    }
    return font_->font;
}

void kiroras::Painter::CreateDefaultFont() { font(0, 15, false); }

void kiroras::Painter::DeleteFont() { font_.reset(); }

int kiroras::Painter::DrawGraphText(std::string_view text, const TextPlacement& placement, int escapement, bool draw)
{
    const QFont& f = font(placement.face, 2 * placement.height, placement.slant);
    const QFontMetrics metrics(f);
    const QString string = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const int width = metrics.horizontalAdvance(string);
    if (!draw)
        return width;
    const int e = escapement + canvas_.extra_escapement;
    note("text " + std::to_string(placement.x) + "," + std::to_string(placement.y) + " " +
         std::to_string(placement.colour) + " " + std::to_string(placement.face) + " " +
         std::to_string(placement.height) + " " + (placement.slant ? "1" : "0") + " " +
         std::to_string(placement.alignment) + " " + std::to_string(e) + ": \"" + std::string(text) + "\"");
    if (!has_target(canvas_))
        return width;

    // The text's top-left corner: up from the base line by the ascent, back
    // along the base line by the aligned part of the width, and, for a
    // turned text, moved so that it turns about its base-line point.
    const int ascent = metrics.ascent();
    const QPoint reference = canvas_.to_device.map(QPoint(placement.x, placement.y));
    const double degrees = e / 10.0;
    const double radians = (e / 10) * std::numbers::pi / 180.0;
    const int shift = width * placement.alignment / 1000;
    double x = reference.x() - shift * std::cos(radians);
    double y = reference.y() - ascent + shift * std::sin(radians);
    if (e != 0) {
        x -= std::trunc(std::sin(radians) * ascent);
        y += ascent - std::trunc(std::cos(radians) * ascent);
    }
    Session session(canvas_);
    if (session.get() == nullptr)
        return width;
    QPainter& painter = *session.get();
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(f);
    painter.setPen(drawing_colour(placement.colour));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.translate(x, y);
    painter.rotate(-degrees);
    painter.drawText(QPointF(0.0, ascent), string);
    return width;
}
