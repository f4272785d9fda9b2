/*
 * Turns a short string into seven-segment cells and paints them as slanted polygons. The text is
 * first split into cells, each a bit set of lit segments plus a flag for the mark after it;
 * measuring and painting both derive their cells this way, so the space claimed matches what is
 * drawn. Segment corners are worked out upright in a cell's own coordinates, then sheared and
 * moved into place by one shared step. Nothing is kept between calls except the glyph table, and
 * lengths scale with the digit height.
 */
#include "CorlaDesign/LCD/SevenSegmentDisplay.h"

#include "CorlaDesign/LCD/LCDInk.h"
#include "CorlaDesign/LCD/LCDText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace corla {

namespace {

// Folds the listed segments into one bit set: {a, b, c} gives 1 | 2 | 4 = 7. The cast is needed
// because `|` promotes both operands to int.
constexpr LCDSegmentSet set(std::initializer_list<LCDSegment> segments)
{
    LCDSegmentSet bits = 0;
    for (LCDSegment s : segments) {
        bits = static_cast<LCDSegmentSet>(bits | segmentBit(s));
    }
    return bits;
}

using enum LCDSegment;

} // namespace

SevenSegmentDisplay::SevenSegmentDisplay(QString text, double digitHeight, LCDStyle style, int minimumCells)
    : text(std::move(text)), digitHeight(digitHeight), style(std::move(style)), minimumCells(minimumCells)
{
}

// Keys are upper case, so a lower-case letter is found only after `cells` has upper-cased the
// text. Both the hyphen and U+2212 map to the middle bar. Some shapes coincide, such as "5" and
// "S", so a glyph cannot be turned back into its character.
const QHash<QString, LCDSegmentSet>& SevenSegmentDisplay::glyphs()
{
    static const QHash<QString, LCDSegmentSet> table{
        {QStringLiteral("0"), set({a, b, c, d, e, f})},
        {QStringLiteral("1"), set({b, c})},
        {QStringLiteral("2"), set({a, b, d, e, g})},
        {QStringLiteral("3"), set({a, b, c, d, g})},
        {QStringLiteral("4"), set({b, c, f, g})},
        {QStringLiteral("5"), set({a, c, d, f, g})},
        {QStringLiteral("6"), set({a, c, d, e, f, g})},
        {QStringLiteral("7"), set({a, b, c})},
        {QStringLiteral("8"), set({a, b, c, d, e, f, g})},
        {QStringLiteral("9"), set({a, b, c, d, f, g})},
        {QStringLiteral("-"), set({g})},
        {QStringLiteral("\u2212"), set({g})},
        {QStringLiteral(" "), set({})},
        {QStringLiteral("A"), set({a, b, c, e, f, g})},
        {QStringLiteral("B"), set({c, d, e, f, g})},
        {QStringLiteral("C"), set({a, d, e, f})},
        {QStringLiteral("D"), set({b, c, d, e, g})},
        {QStringLiteral("E"), set({a, d, e, f, g})},
        {QStringLiteral("F"), set({a, e, f, g})},
        {QStringLiteral("H"), set({b, c, e, f, g})},
        {QStringLiteral("I"), set({e, f})},
        {QStringLiteral("L"), set({d, e, f})},
        {QStringLiteral("N"), set({c, e, g})},
        {QStringLiteral("O"), set({c, d, e, g})},
        {QStringLiteral("P"), set({a, b, e, f, g})},
        {QStringLiteral("R"), set({e, g})},
        {QStringLiteral("S"), set({a, c, d, f, g})},
        {QStringLiteral("T"), set({d, e, f, g})},
        {QStringLiteral("U"), set({b, c, d, e, f})},
    };
    return table;
}

LCDSegmentSet SevenSegmentDisplay::glyph(const QString& character)
{
    // A missing character yields 0, the same as a space: the cell still takes its place, with all
    // seven segments as ghosts.
    return glyphs().value(character, 0);
}

std::vector<LCDCell> SevenSegmentDisplay::cells(const QString& text, int minimumCells)
{
    const QString upper = text.toUpper();
    std::vector<LCDCell> result;
    // Splitting by grapheme keeps a base letter and its combining marks, or a surrogate pair, in
    // one cell.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, upper);
    qsizetype start = 0;
    while (start < upper.size()) {
        qsizetype end = graphemes.toNextBoundary();
        // The finder returns -1 when it has no further boundary; taking the rest of the text then
        // makes sure the loop advances and ends.
        if (end <= start) {
            end = upper.size();
        }
        const QString character = upper.mid(start, end - start);
        start = end;
        // A mark takes no cell of its own: "4,5" gives two cells, the first with its point lit.
        // ".5" gives a blank cell with the point, then the 5.
        if (character == u"." || character == u",") {
            if (result.empty()) {
                result.push_back({0, true});
            } else {
                result.back().point = true;
            }
            continue;
        }
        result.push_back({glyph(character), false});
    }
    // Testing for a positive minimum first keeps a negative one from becoming a huge unsigned
    // count. Marks don't count towards the length, so "4,5" with a minimum of 3 gets one blank in
    // front.
    if (minimumCells > 0 && result.size() < static_cast<std::size_t>(minimumCells)) {
        result.insert(result.begin(), static_cast<std::size_t>(minimumCells) - result.size(), LCDCell{});
    }
    return result;
}

bool SevenSegmentDisplay::usesCommas(const QString& text, const QLocale& locale)
{
    // The comma is tested first, so it wins in a text holding both marks; one shape then serves
    // the whole display.
    if (text.contains(u',')) {
        return true;
    }
    if (text.contains(u'.')) {
        return false;
    }
    return LCDText::decimalSeparator(locale) == u',';
}

QSizeF SevenSegmentDisplay::size(int cellCount, double h)
{
    // An empty text still claims the width of one cell. The gap after the last cell is taken off
    // again and replaced by the smaller trailing room; three cells at height 100 come to about 238
    // by 116.
    const int n = std::max(1, cellCount);
    const double width = inset * h + h * slantTangent + (cellWidth + gap) * h * n - gap * h + inset * h
                         + trailingRoom * h;
    return {width, h + 2 * inset * h};
}

double SevenSegmentDisplay::cellOrigin(int index, double h)
{
    // The shear pushes a digit's foot left by `h * slantTangent`, so the origin starts that much
    // further right and the first cell's foot lands exactly on the inset.
    return inset * h + h * slantTangent + index * (cellWidth + gap) * h;
}

std::array<QPointF, 6> SevenSegmentDisplay::segmentPoints(LCDSegment segment, double h)
{
    // At height 100, `s` (half the stroke) is 6.5 and `j` is 2.4. The top bar then runs from x 8.9
    // to 45.1 at y 6.5, and the upper right one starts at (47.5, 8.9), leaving a 2.4 step between
    // their tips on both axes.
    const double w = cellWidth * h;
    const double s = stroke * h / 2;
    const double j = jointGap * h;
    const auto horizontal = [&](double y) -> std::array<QPointF, 6> {
        const double left = j + s;
        const double right = w - s - j;
        return {QPointF(left, y), QPointF(left + s, y - s), QPointF(right - s, y - s),
                QPointF(right, y), QPointF(right - s, y + s), QPointF(left + s, y + s)};
    };
    const auto vertical = [&](double x, double y0, double y1) -> std::array<QPointF, 6> {
        return {QPointF(x, y0), QPointF(x + s, y0 + s), QPointF(x + s, y1 - s),
                QPointF(x, y1), QPointF(x - s, y1 - s), QPointF(x - s, y0 + s)};
    };
    switch (segment) {
    case LCDSegment::a:
        return horizontal(s);
    case LCDSegment::b:
        return vertical(w - s, j + s, h / 2 - j);
    case LCDSegment::c:
        return vertical(w - s, h / 2 + j, h - s - j);
    case LCDSegment::d:
        return horizontal(h - s);
    case LCDSegment::e:
        return vertical(s, h / 2 + j, h - s - j);
    case LCDSegment::f:
        return vertical(s, j + s, h / 2 - j);
    case LCDSegment::g:
        return horizontal(h / 2);
    }
    // Reached only for a value outside the enumerators, which is drawn as the middle bar.
    return horizontal(h / 2);
}

std::vector<QPointF> SevenSegmentDisplay::decimalMarkPoints(bool comma, double h)
{
    const double m = markSize * h;
    // Centres the mark in the gap between cells. The comma's tail ends 0.076 of the height below
    // the digit, just inside the 0.08 inset that `size` reserves there.
    const double left = cellWidth * h + (gap * h - m) / 2;
    if (!comma) {
        return {QPointF(left, h - m), QPointF(left + m, h - m), QPointF(left + m, h), QPointF(left, h)};
    }
    return {QPointF(left, h - m), QPointF(left + m, h - m), QPointF(left + m, h),
            QPointF(left + 0.2 * m, h + commaTail * h), QPointF(left + 0.2 * m, h), QPointF(left, h)};
}

QPainterPath SevenSegmentDisplay::slantedPath(const std::vector<QPointF>& points, double x, double insetPoints)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (points.empty()) {
        return path;
    }
    // The shift left grows with y, so the digit's top edge stays put while its foot moves by the
    // full slant.
    const auto place = [&](QPointF p) { return QPointF(x + p.x() - p.y() * slantTangent, insetPoints + p.y()); };
    path.moveTo(place(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.lineTo(place(points[i]));
    }
    path.closeSubpath();
    return path;
}

QPainterPath SevenSegmentDisplay::segmentPath(LCDSegment segment, double x, double insetPoints, double h)
{
    const auto corners = segmentPoints(segment, h);
    return slantedPath(std::vector<QPointF>(corners.begin(), corners.end()), x, insetPoints);
}

QPainterPath SevenSegmentDisplay::decimalMarkPath(bool comma, double x, double insetPoints, double h)
{
    return slantedPath(decimalMarkPoints(comma, h), x, insetPoints);
}

void SevenSegmentDisplay::draw(QPainter& painter, QPointF origin, const std::vector<LCDCell>& cellList,
                               bool comma) const
{
    const double h = digitHeight;
    const double insetPoints = inset * h;
    for (std::size_t i = 0; i < cellList.size(); ++i) {
        const LCDCell& cell = cellList[i];
        const double x = origin.x() + cellOrigin(static_cast<int>(i), h);
        const double top = origin.y() + insetPoints;
        QPainterPath lit;
        QPainterPath ghost;
        lit.setFillRule(Qt::WindingFill);
        ghost.setFillRule(Qt::WindingFill);
        for (LCDSegment segment : allLCDSegments) {
            (cell.lights(segment) ? lit : ghost).addPath(segmentPath(segment, x, top, h));
        }
        // The last cell gets no ghost mark, since no digit follows it; its mark appears only when
        // lit.
        if (i + 1 < cellList.size() || cell.point) {
            (cell.point ? lit : ghost).addPath(decimalMarkPath(comma, x, top, h));
        }
        LCDInk::draw(lit, ghost, style, h, painter);
    }
}

QString SevenSegmentDisplay::accessibilityText() const
{
    // The empty check matters because `all_of` is true for an empty range, which would otherwise
    // be read as "No reading". A text such as "-12" is returned unchanged.
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'-'; })) {
        return QStringLiteral("No reading");
    }
    return text;
}

QSizeF SevenSegmentDisplay::sizeThatFits(const RenderContext&) const
{
    return size(static_cast<int>(cells(text, minimumCells).size()), digitHeight);
}

void SevenSegmentDisplay::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const std::vector<LCDCell> cellList = cells(text, minimumCells);
    const QSizeF own = size(static_cast<int>(cellList.size()), digitHeight);
    // The display keeps its own size and is centred, not scaled: in a smaller `rect` it overhangs
    // equally on opposite sides.
    const QPointF origin(rect.center().x() - own.width() / 2, rect.center().y() - own.height() / 2);
    draw(painter, origin, cellList, usesCommas(text, context.locale));
}

AccessibleText SevenSegmentDisplay::accessibility(const RenderContext&) const
{
    return {accessibilityText(), {}, AccessibleRole::staticText};
}

} // namespace corla
