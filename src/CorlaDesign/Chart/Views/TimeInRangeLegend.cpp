/*
 * Lays out and paints a legend that gives each glucose band's title, share, span and goal, side by
 * side in equal columns when these fit the width and otherwise as a grid with one row per band.
 * bands() words the texts, column() and grid() measure them, and arrangement() picks the layout
 * for both sizeFor and paint. GoalLabel and Swatch draw the small parts in either layout.
 * Measuring and painting share fonts and gaps by convention, so a change to a row or gap belongs
 * in both.
 */
#include "CorlaDesign/Chart/Views/TimeInRangeLegend.h"

#include "CorlaDesign/Chart/Views/ChartSymbols.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <algorithm>
#include <cmath>

namespace corla {

namespace {

QString legendText(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A missed goal is semibold and may be wider, which is why measuring and painting must pass the
// same flag.
CorlaFont goalFont(bool missed)
{
    return font(TextStyle::caption2, missed ? FontWeight::semibold : FontWeight::regular).withMonospacedDigits();
}

// Column arrangement fonts.
CorlaFont columnTitleFont() { return font(TextStyle::caption, FontWeight::medium); }
CorlaFont spanFont() { return font(TextStyle::caption).withMonospacedDigits(); }
CorlaFont combinedFont() { return font(TextStyle::caption2).withMonospacedDigits(); }
// Grid arrangement fonts.
CorlaFont gridTitleFont() { return font(TextStyle::subheadline, FontWeight::medium); }
CorlaFont gridShareFont() { return font(TextStyle::subheadline, FontWeight::semibold).withMonospacedDigits(); }

constexpr double columnSpacing = 8;
constexpr double gridColumnSpacing = 12;
constexpr double gridRowSpacing = 10;

} // namespace

void Swatch::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(box, 3), GlucosePalette::color(GlucoseColorRole::fill, status, c.statusVariant()));
    p.restore();
}

// Unjudged goals count as met here, which gives them the quieter style; symbolName tells the two
// apart by testing isJudged first.
bool GoalLabel::showsMet() const { return !isJudged || band.goal.isMet(band.timeInRange); }

std::string GoalLabel::symbolName() const
{
    if (!isJudged) {
        return "circle.dashed";
    }
    return showsMet() ? "checkmark.circle.fill" : "exclamationmark.circle.fill";
}

QSizeF GoalLabel::sizeThatFits(const RenderContext& c) const
{
    const CorlaFont f = goalFont(!showsMet());
    const double side = f.pointSize * 1.2;
    return {side + 3 + TextLine::width(band.goal.label(c.locale), f), std::max(side, TextLine::height(f))};
}

void GoalLabel::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const bool missed = !showsMet();
    const CorlaFont f = goalFont(missed);
    const QColor colour = foregroundColor(missed ? ForegroundStyle::primary : ForegroundStyle::secondary, c);
    const double side = f.pointSize * 1.2;
    const QSizeF size = sizeThatFits(c);
    const double top = rect.top() + (rect.height() - size.height()) / 2;
    ChartSymbols::paint(p, symbolName(), QRectF(rect.left(), top + (size.height() - side) / 2, side, side), colour);
    // One line: cut at the offered width.
    p.save();
    // Cuts sideways at the offered width, with 2 points to spare above and below for glyphs that
    // overshoot the line.
    p.setClipRect(rect.adjusted(0, -2, 0, 2));
    drawTextLine(p, QRectF(rect.left() + side + 3, top, rect.width(), size.height()), band.goal.label(c.locale), f,
                 colour);
    p.restore();
}

QString GoalLabel::tooltip(const QLocale& locale) const { return band.goal.explanation(locale); }

AccessibleText GoalLabel::accessibility(const RenderContext& c) const
{
    QString label = band.goal.explanation(c.locale);
    // An unjudged goal is explained without a verdict, so showsMet() is not used here: it would
    // report such a goal as met.
    if (isJudged) {
        label += band.goal.isMet(band.timeInRange) ? QStringLiteral(", met") : QStringLiteral(", not met");
    }
    return {label, QString(), AccessibleRole::staticText};
}

// Equal columns must take the widest one's width: widths of 60, 72 and 50 with a spacing of 8 need
// 3 × 72 + 2 × 8 = 232.
double EqualColumns::idealWidth(const std::vector<double>& w) const
{
    if (w.empty()) {
        return 0;
    }
    const double widest = *std::max_element(w.begin(), w.end());
    return widest * static_cast<double>(w.size()) + spacing * static_cast<double>(w.size() - 1);
}

// Does not go below the ideal width: with an ideal of 232, an offer of 200 gives 232 and one of
// 300 gives 300. Without an offer the ideal is used.
double EqualColumns::fittingWidth(const std::vector<double>& w, std::optional<double> proposed) const
{
    if (w.empty()) {
        return 0;
    }
    const double ideal = idealWidth(w);
    return std::max(proposed.value_or(ideal), ideal);
}

std::vector<QRectF> EqualColumns::place(std::size_t n, const QRectF& b) const
{
    std::vector<QRectF> result;
    // Guards the division below and the unsigned n - 1, which would wrap to a huge number at zero.
    if (n < 1) {
        return result;
    }
    // The inverse of idealWidth: 232 points for three columns with a spacing of 8 give 72 each,
    // starting 0, 80 and 160 points from the left.
    const double c = (b.width() - spacing * static_cast<double>(n - 1)) / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        result.emplace_back(b.left() + static_cast<double>(i) * (c + spacing), b.top(), c, b.height());
    }
    return result;
}

std::vector<BandSummary> TimeInRangeLegend::bands(const QLocale& locale) const
{
    std::vector<BandSummary> result;
    // The order of allRangeStatuses becomes the order of the columns and of the grid's rows.
    for (RangeStatus s : allRangeStatuses) {
        result.push_back(BandSummary::make(s, timeInRange, targetRange, unit, locale, hasReadings));
    }
    return result;
}

namespace {

struct ColumnMetrics {
    double width = 0;
    double height = 0;
};

// Measures one band's column. The combined line counts towards the width but not the height;
// sizeFor adds combinedHeight() for the bands that have one. The gaps summed here are the ones
// paint steps over, so they must change together.
ColumnMetrics column(const BandSummary& b, bool judged, const RenderContext& c)
{
    const double titleRow = Swatch::side + 5 + TextLine::width(legendText(bandTitle(b.goal.status)), columnTitleFont());
    const double w = std::max({titleRow, TextLine::width(b.share, Font::corlaMetric()), TextLine::width(b.span, spanFont()),
                               GoalLabel{b, judged}.sizeThatFits(c).width(),
                               b.combined ? TextLine::width(*b.combined, combinedFont()) : 0.0});
    double h = std::max(TextLine::height(columnTitleFont()), Swatch::side) + 2 + 2 + TextLine::height(Font::corlaMetric()) + 2 +
               TextLine::height(spanFont()) + 2 + 2 + GoalLabel{b, judged}.sizeThatFits(c).height();
    return {std::ceil(w), h};
}

double combinedHeight() { return 2 + TextLine::height(combinedFont()); }

struct GridMetrics {
    double first = 0;
    double span = 0;
    double share = 0;
    double goal = 0;
    std::vector<double> rows;
    // Four cells have three gaps between them: widths of 100, 70, 40 and 60 give 270 + 36 = 306.
    double width() const { return first + span + share + goal + 3 * gridColumnSpacing; }
};

// Takes the widest cell of each column over all bands, so that the columns line up, but a separate
// height for each row, since a combined line may make its own row taller.
GridMetrics grid(const std::vector<BandSummary>& bands, bool judged, const RenderContext& c)
{
    GridMetrics m;
    for (const BandSummary& b : bands) {
        m.first = std::max(m.first, Swatch::side + 6 + TextLine::width(legendText(bandTitle(b.goal.status)), gridTitleFont()));
        m.span = std::max(m.span, TextLine::width(b.span, spanFont()));
        m.share = std::max(m.share, TextLine::width(b.share, gridShareFont()));
        const QSizeF goal = GoalLabel{b, judged}.sizeThatFits(c);
        m.goal = std::max({m.goal, goal.width(), b.combined ? TextLine::width(*b.combined, combinedFont()) : 0.0});
        // In the grid the combined line stacks under the goal label with a 1-point gap, the same
        // gap paint uses.
        const double right = goal.height() + (b.combined ? 1 + TextLine::height(combinedFont()) : 0);
        m.rows.push_back(std::max({TextLine::height(gridTitleFont()), TextLine::height(gridShareFont()), right}));
    }
    return m;
}

} // namespace

double TimeInRangeLegend::columnsIdealWidth(const RenderContext& c) const
{
    std::vector<double> widths;
    for (const BandSummary& b : bands(c.locale)) {
        widths.push_back(column(b, goalsJudged, c).width);
    }
    return EqualColumns{columnSpacing}.idealWidth(widths);
}

TimeInRangeLegend::Arrangement TimeInRangeLegend::arrangement(double width, const RenderContext& c) const
{
    // Equality counts as fitting; sizeThatFits offers exactly the ideal width and relies on this
    // to get columns.
    return columnsIdealWidth(c) <= width ? Arrangement::columns : Arrangement::grid;
}

QSizeF TimeInRangeLegend::sizeFor(double width, const RenderContext& c) const
{
    const auto summaries = bands(c.locale);
    if (arrangement(width, c) == Arrangement::columns) {
        double h = 0;
        for (const BandSummary& b : summaries) {
            h = std::max(h, column(b, goalsJudged, c).height + (b.combined ? combinedHeight() : 0));
        }
        return {std::max(width, columnsIdealWidth(c)), h};
    }
    const GridMetrics m = grid(summaries, goalsJudged, c);
    double h = 0;
    for (double r : m.rows) {
        h += r;
    }
    // Gaps lie between rows, so five rows add 4 × 10 = 40 points.
    h += gridRowSpacing * static_cast<double>(m.rows.size() - 1);
    return {m.width(), h};
}

QSizeF TimeInRangeLegend::sizeThatFits(const RenderContext& c) const
{
    return sizeFor(columnsIdealWidth(c), c);
}

void TimeInRangeLegend::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const auto summaries = bands(c.locale);
    const QColor primary = foregroundColor(ForegroundStyle::primary, c);
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);
    p.save();
    // Chosen again from the rect's width, so the rect must be as wide as the width given to
    // sizeFor, or the painted arrangement may not match the measured height.
    if (arrangement(rect.width(), c) == Arrangement::columns) {
        const auto columns = EqualColumns{columnSpacing}.place(summaries.size(), rect);
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            const BandSummary& b = summaries[i];
            const QRectF col = columns[i];
            p.save();
            // The title's rect starts after the swatch yet keeps the column's full width; this
            // clip keeps its text out of the next column.
            p.setClipRect(col.adjusted(0, -2, 0, 2));
            double y = col.top();
            const double titleHeight = std::max(TextLine::height(columnTitleFont()), Swatch::side);
            Swatch{b.goal.status}.paint(p, QRectF(col.left(), y, Swatch::side, titleHeight), c);
            drawTextLine(p, QRectF(col.left() + Swatch::side + 5, y, col.width(), titleHeight), legendText(bandTitle(b.goal.status)),
                         columnTitleFont(), secondary);
            y += titleHeight + 2 + 2;
            drawTextLine(p, QRectF(col.left(), y, col.width(), TextLine::height(Font::corlaMetric())), b.share,
                         Font::corlaMetric(), b.isZero ? secondary : primary);
            y += TextLine::height(Font::corlaMetric()) + 2;
            drawTextLine(p, QRectF(col.left(), y, col.width(), TextLine::height(spanFont())), b.span, spanFont(), secondary);
            y += TextLine::height(spanFont()) + 2 + 2;
            const GoalLabel goal{b, goalsJudged};
            const double goalHeight = goal.sizeThatFits(c).height();
            goal.paint(p, QRectF(col.left(), y, col.width(), goalHeight), c);
            y += goalHeight + 2;
            if (b.combined) {
                drawTextLine(p, QRectF(col.left(), y, col.width(), TextLine::height(combinedFont())), *b.combined,
                             combinedFont(), secondary);
            }
            p.restore();
        }
    } else {
        const GridMetrics m = grid(summaries, goalsJudged, c);
        double y = rect.top();
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            const BandSummary& b = summaries[i];
            const double rowHeight = m.rows[i];
            // Cells share the first text baseline of the row.
            const double baseline = y + std::max(TextLine::ascent(gridTitleFont()), TextLine::ascent(gridShareFont()));
            double x = rect.left();
            // The rect spans the title's own line, so the swatch is centred on the title and not
            // on the row, which can be taller.
            Swatch{b.goal.status}.paint(p, QRectF(x, baseline - TextLine::ascent(gridTitleFont()), Swatch::side,
                                                  TextLine::height(gridTitleFont())),
                                        c);
            p.setPen(primary);
            TextLine::draw(p, QPointF(x + Swatch::side + 6, baseline), legendText(bandTitle(b.goal.status)), gridTitleFont());
            x += m.first + gridColumnSpacing;
            p.setPen(secondary);
            TextLine::draw(p, QPointF(x, baseline), b.span, spanFont());
            x += m.span + gridColumnSpacing;
            p.setPen(b.isZero ? secondary : primary);
            // Shares are right-aligned so that their ends line up: in a column 40 wide, a text 28
            // wide starts 12 points in.
            TextLine::draw(p, QPointF(x + m.share - TextLine::width(b.share, gridShareFont()), baseline), b.share,
                           gridShareFont());
            x += m.share + gridColumnSpacing;
            const GoalLabel goal{b, goalsJudged};
            const QSizeF goalSize = goal.sizeThatFits(c);
            // Finds the top that puts the goal's text on the row's baseline. The symbol can make
            // the label taller than its text, so half the difference comes off too: with baseline
            // 20, ascent 10, label height 15 and text height 13 the top is 20 - 10 - 1 = 9.
            const double goalTop = baseline - TextLine::ascent(goalFont(!goal.showsMet())) -
                                   (goalSize.height() - TextLine::height(goalFont(!goal.showsMet()))) / 2;
            // At least the label's own width, because GoalLabel clips at its rect and would cut
            // the text in a narrow legend.
            goal.paint(p, QRectF(x, goalTop, std::max(rect.right() - x, goalSize.width()), goalSize.height()), c);
            if (b.combined) {
                drawTextLine(p, QRectF(x, goalTop + goalSize.height() + 1, rect.right() - x, TextLine::height(combinedFont())),
                             *b.combined, combinedFont(), secondary);
            }
            y += rowHeight + gridRowSpacing;
        }
    }
    p.restore();
}

// Empty because TimeInRangeBar speaks for the bar and legend together.
AccessibleText TimeInRangeLegend::accessibility(const RenderContext&) const { return {}; }

} // namespace corla
