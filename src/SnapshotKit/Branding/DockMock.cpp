/*
 * Draws a stretch of dock with QPainter: a translucent rounded strip, two fixed lists of
 * neighbours, the app's own image between them and a divider before the second list.
 * DockMock::paint moves one x cursor from left to right and hands each neighbour to
 * MockNeighbour::draw, which picks its artwork by the type held in `art`. DockMock::size adds up
 * the same widths separately, so a change to the spacing in one has to be made in the other too.
 * Both drawing methods save the painter on entry and restore it before returning.
 */
#include "SnapshotKit/Branding/DockMock.h"

#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Widgets/Theme.h"
#include "FeatureBranding/Plate/IconPlate.h"

#include <QPainterPath>

#include <cmath>

namespace SnapshotKit {

namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

// Material Icons code points for the neighbours' symbols.
constexpr char16_t compass = 0xE87A;
constexpr char16_t mail = 0xE158;
constexpr char16_t chat = 0xE0B7;
constexpr char16_t note = 0xE405;
constexpr char16_t terminal = 0xEB8E;
constexpr char16_t heart = 0xE87D;
constexpr char16_t gear = 0xE8B8;
constexpr char16_t download = 0xF090;
constexpr char16_t trash = 0xE872;

// QFont::setPixelSize needs a value above zero, so very small plates still ask for 1. A 51-point
// plate in the Glyph branch gives 0.46 * 51 * 1.2 = 28.15, which rounds to 28.
QFont symbolFont(double size)
{
    QFont f(corla::Symbols::iconFamily());
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

} // namespace

// The list is built on the first call and then shared, so the returned reference stays valid. Its
// order is the drawing order, and its length feeds the width in size().
const std::vector<MockNeighbour>& DockMock::leadingNeighbours()
{
    static const std::vector<MockNeighbour> list{
        {"browser", MockNeighbour::Glyph{compass, rgb(0.36, 0.70, 1.0), rgb(0.10, 0.42, 0.93), Qt::white}, true},
        {"mail", MockNeighbour::Glyph{mail, rgb(0.42, 0.80, 1.0), rgb(0.13, 0.55, 0.97), Qt::white}, true},
        {"messages", MockNeighbour::Glyph{chat, rgb(0.42, 0.89, 0.45), rgb(0.13, 0.70, 0.27), Qt::white}, false},
        {"music", MockNeighbour::Glyph{note, rgb(1.0, 0.42, 0.52), rgb(0.93, 0.18, 0.33), Qt::white}, false},
        {"terminal", MockNeighbour::Glyph{terminal, rgb(0.30, 0.30, 0.33), rgb(0.12, 0.12, 0.14), Qt::white}, true},
        {"health", MockNeighbour::FlatGlyph{heart, rgb(1.0, 0.22, 0.37)}, false},
        {"calendar", MockNeighbour::DatePage{QStringLiteral("29")}, true},
    };
    return list;
}

// paint() draws no running dot for these entries, so their last value has no effect there.
const std::vector<MockNeighbour>& DockMock::trailingNeighbours()
{
    static const std::vector<MockNeighbour> list{
        {"settings", MockNeighbour::Glyph{gear, rgb(0.62, 0.63, 0.67), rgb(0.40, 0.41, 0.45), Qt::white}, false},
        {"downloads", MockNeighbour::Glyph{download, rgb(0.45, 0.75, 1.0), rgb(0.20, 0.52, 0.95), Qt::white}, false},
        {"trash", MockNeighbour::Glyph{trash, rgb(0.88, 0.89, 0.91), rgb(0.74, 0.75, 0.78), rgb(0.36, 0.37, 0.40)}, false},
    };
    return list;
}

void MockNeighbour::draw(QPainter& p, QPointF origin, double s, double scale) const
{
    // A scale below 1 counts as 1, which also keeps the division by k away from zero.
    const double k = std::max(scale, 1.0);
    // The plate leaves a margin of 101/1024 of the side. Below 256 pixels the margin is rounded to
    // whole device pixels, so that the plate's edges stay sharp, and converted back to points. For
    // side 64 at scale 2, 128 * 101 / 1024 = 12.6 becomes 13 pixels, so the inset is 6.5 and the
    // plate 51 points.
    const double inset = s * k < 256 ? std::nearbyint(s * k * 101 / 1024) / k : s * 101 / 1024;
    const double plate = s - 2 * inset;
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow has to come before the clip below, which would cut off whatever falls outside the
    // plate.
    FeatureBranding::IconPlate::drawShadow(p, s * k < 24, s, k);
    const QRectF box(inset, inset, plate, plate);
    // This inner save lets the clip be dropped again before the rim is drawn, while the
    // translation stays in force.
    p.save();
    p.setClipPath(FeatureBranding::IconPlate::path(s, k));
    if (const auto* g = std::get_if<Glyph>(&art)) {
        QLinearGradient fill(box.center().x(), box.top(), box.center().x(), box.bottom());
        fill.setColorAt(0, g->top);
        fill.setColorAt(1, g->bottom);
        p.fillRect(box, fill);
        p.setPen(g->ink);
        p.setFont(symbolFont(0.46 * plate * 1.2));
        // One QChar holds a single UTF-16 unit, so a symbol has to be a code point up to 0xFFFF.
        p.drawText(box, Qt::AlignCenter, QString(QChar(g->symbol)));
    } else if (const auto* d = std::get_if<DatePage>(&art)) {
        p.fillRect(box, Qt::white);
        const QRectF band(box.left(), box.top(), plate, 0.3 * plate);
        p.fillRect(band, rgb(0.98, 0.24, 0.22));
        QFont small = corla::widgets::Theme::font(corla::TextStyle::caption, corla::FontWeight::semibold);
        small.setPixelSize(std::max(1, int(std::lround(0.17 * plate))));
        p.setFont(small);
        p.setPen(Qt::white);
        // The weekday is fixed text; the entry supplies just the day number.
        p.drawText(band, Qt::AlignCenter, QStringLiteral("FRI"));
        QFont day = corla::widgets::Theme::font(corla::TextStyle::body);
        day.setPixelSize(std::max(1, int(std::lround(0.5 * plate))));
        p.setFont(day);
        p.setPen(QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        // The number is centred in a box from 0.29 to 0.99 of the plate's height, so its middle
        // sits at 0.64, close to the middle of the white area below the band.
        const double centreY = box.top() + 0.64 * plate;
        p.drawText(QRectF(box.left(), centreY - 0.35 * plate, plate, 0.7 * plate), Qt::AlignCenter, d->day);
    } else if (const auto* f = std::get_if<FlatGlyph>(&art)) {
        p.fillRect(box, Qt::white);
        p.setPen(f->ink);
        p.setFont(symbolFont(0.52 * plate * 1.2));
        p.drawText(box, Qt::AlignCenter, QString(QChar(f->symbol)));
    }
    p.restore();
    FeatureBranding::IconPlate::drawRim(p, 1.0, s, k);
    p.restore();
}

double DockMock::padding() const { return std::round(0.09 * tile); }

// The floor of 3 takes over for tiles under 50 points; a tile of 64 gives 3.84.
double DockMock::indicatorDiameter() const { return std::max(0.06 * tile, 3.0); }

QSizeF DockMock::size() const
{
    const double cells = double(leadingNeighbours().size() + 1 + trailingNeighbours().size());
    const double divider = 1 + 2 * dividerPadding();
    // The cells and the divider together are one item more than the cells, so the gaps between
    // them equal the cell count. With 11 cells and a tile of 64, the width is 12 + 704 + 11.24 +
    // 35.2 = 762.44.
    const double gaps = cells; // between cells and the divider
    const double width = 2 * padding() + cells * tile + divider + gaps * spacing();
    return {width, padding() + tile + bottomPadding()};
}

void DockMock::paint(QPainter& p, QPointF origin, bool dark, double scale) const
{
    const QSizeF strip = size();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The glass strip.
    QPainterPath glass;
    glass.addRoundedRect(QRectF(origin, strip), cornerRadius(), cornerRadius());
    p.fillPath(glass, dark ? QColor(40, 40, 46, 150) : QColor(255, 255, 255, 110));
    p.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 160), 1));
    // This strokes the edge alone as long as the painter arrives without a brush, since drawPath
    // also fills with the current one.
    p.drawPath(glass);

    const QColor primary = dark ? Qt::white : Qt::black;
    double x = origin.x() + padding();
    const double top = origin.y() + padding();
    const auto indicator = [&](double cellX, double opacity) {
        if (opacity <= 0) {
            return;
        }
        QColor c = primary;
        c.setAlphaF(float(opacity));
        const double d = indicatorDiameter();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The dot's lower edge lies indicatorOffset() below the tile: 6.4 points for a tile of 64,
        // inside the 9.84 of bottom padding.
        p.drawEllipse(QRectF(cellX + (tile - d) / 2, top + tile - d + indicatorOffset(), d, d));
    };
    for (const MockNeighbour& n : leadingNeighbours()) {
        n.draw(p, QPointF(x, top), tile, scale);
        indicator(x, n.isRunning ? 0.55 : 0);
        x += tile + spacing();
    }
    p.drawImage(QRectF(x, top, tile, tile), appImage);
    indicator(x, 0.55);
    x += tile + spacing();
    QColor divider = primary;
    divider.setAlphaF(0.18f);
    p.fillRect(QRectF(x + dividerPadding(), top + (tile - dividerHeight()) / 2, 1, dividerHeight()), divider);
    // Steps over the line, its padding on both sides and one gap, matching what size() counts for
    // the divider.
    x += 1 + 2 * dividerPadding() + spacing();
    for (const MockNeighbour& n : trailingNeighbours()) {
        n.draw(p, QPointF(x, top), tile, scale);
        x += tile + spacing();
    }
    p.restore();
}

} // namespace SnapshotKit
