/*
 * Draws the glass widget in layers: background, urgent wash, header, value row, footer, and the
 * border last. Small predicates such as shownValue() and isCurrent() decide what appears, and the
 * painting methods ask them rather than test the reading anew, so the parts agree with one
 * another. Header and footer are laid out from the trailing edge in, which leaves the name and the
 * age to shrink. Ages are counted to the reading's own `now`, not to the clock of the context
 * passed in.
 */
#include "FeatureSettings/Previews/GlassWidgetPreview.h"

#include "CorlaDesign/GlucoseChart.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/DeltaLabel.h"
#include "CorlaDesign/Views/DemoTag.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaDesign/Views/TrendBadge.h"
#include "FeatureSettings/Previews/GlanceTrendLine.h"

#include <QLinearGradient>

#include <algorithm>

namespace FeatureSettings {

using corla::ForegroundStyle;
using corla::Freshness;
using corla::RenderContext;

namespace {

corla::CorlaFont systemFont(double size, corla::FontWeight weight)
{
    corla::CorlaFont f;
    f.pointSize = size;
    f.weight = weight;
    return f;
}

/// `size` placed at the leading edge of `row`, centred across it.
QRectF leading(const QRectF& row, double x, QSizeF size)
{
    // Of `row` just the vertical centre counts; `x` is the left edge, so a part is set flush right
    // by passing the right edge less its width.
    return {x, row.center().y() - size.height() / 2, size.width(), size.height()};
}

/// One line at its ideal width; only a line wider than its room is cut, with an ellipsis.
QString fitted(QString text, const corla::CorlaFont& font, double width)
{
    if (corla::TextLine::width(text, font) <= width) {
        return text;
    }
    // The ellipsis is measured with the text, so the result fits with it included. With no room at
    // all the loop ends on the empty string and the ellipsis alone is returned. Trimming
    // afterwards avoids a gap before the ellipsis when the cut falls after a space.
    while (!text.isEmpty() && corla::TextLine::width(text + u'…', font) > width) {
        text.chop(1);
    }
    return text.trimmed() + u'…';
}

// Diameter and gap of the page dots, used both to reserve their room in header() and to draw them
// in paintHeader(). Three dots take 3 * 5 + 2 * 4 = 23 points.
constexpr double dot = 5;
constexpr double dotSpacing = 4;

} // namespace

const corla::CorlaFont& GlassWidgetPreview::nameFont()
{
    // Built on the first call and kept, so the returned reference stays valid for callers that
    // hold it.
    static const corla::CorlaFont font = systemFont(12, corla::FontWeight::semibold);
    return font;
}

const corla::CorlaFont& GlassWidgetPreview::trendFont()
{
    static const corla::CorlaFont font = systemFont(13, corla::FontWeight::semibold);
    return font;
}

const corla::CorlaFont& GlassWidgetPreview::footnoteFont()
{
    static const corla::CorlaFont font = systemFont(11, corla::FontWeight::medium);
    return font;
}

std::optional<double> GlassWidgetPreview::shownValue() const
{
    // A stale value stays on show; signal loss alone withholds one that exists.
    return reading.freshness.kind() == Freshness::Kind::signalLoss ? std::nullopt : reading.mgdL;
}

corla::TrendArrow GlassWidgetPreview::shownTrend() const
{
    // Asks shownValue() rather than the reading, so the badge can't give a direction beside a
    // withheld value.
    return shownValue() ? reading.trend.value_or(corla::TrendArrow::unknown) : corla::TrendArrow::unknown;
}

bool GlassWidgetPreview::showsUrgentWash() const
{
    // A missing status compares unequal to urgentLow, so it needs no check of its own here.
    return isCurrent() && reading.status == corla::RangeStatus::urgentLow;
}

bool GlassWidgetPreview::showsStatusChip() const
{
    // Here the null check is needed: a missing status would compare unequal to inRange and ask for
    // a chip, which paintFooter() then dereferences.
    return isCurrent() && reading.status && *reading.status != corla::RangeStatus::inRange;
}

bool GlassWidgetPreview::showsLastReadingTime() const
{
    // True also for a dated reading that carries no value, not just after signal loss.
    return reading.date && !shownValue();
}

GlassWidgetPreview::WashOpacities GlassWidgetPreview::washOpacities(corla::PaletteVariant variant)
{
    // In the order top, bottom, rim. The dark variants get the stronger wash.
    return corla::isDark(variant) ? WashOpacities{0.34, 0.20, 0.85} : WashOpacities{0.26, 0.14, 0.7};
}

QSizeF GlassWidgetPreview::sizeThatFits(const RenderContext&) const
{
    // Fixed frames that ignore the context; shownName() relies on them to rebuild the header row
    // without a painter.
    return {size == CorlaEngine::WidgetSize::medium ? 364.0 : 170.0, 170.0};
}

void GlassWidgetPreview::paint(QPainter& painter, const QRectF& rect, const RenderContext& outer) const
{
    // A copy, so the caller's context is untouched. Its clock and service offset are taken from
    // the reading, which keeps the labels tied to the moment of the snapshot.
    RenderContext context = outer;
    context.now = reading.now;
    context.serviceClockOffset = reading.serviceClockOffset;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const corla::GlassSurface glass = corla::GlassSurface::withCornerRadius(cornerRadius);
    glass.paintBackground(painter, rect, context);
    // Painted over the glass but before the content, so the wash tints the pane and leaves the
    // text clear.
    if (showsUrgentWash()) {
        const corla::PaletteVariant variant = context.variant();
        const QColor wash =
            corla::GlucosePalette::color(corla::GlucoseColorRole::fill, corla::RangeStatus::urgentLow, variant);
        const WashOpacities o = washOpacities(variant);
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, corla::withOpacity(wash, o.top));
        gradient.setColorAt(1, corla::withOpacity(wash, o.bottom));
        painter.fillPath(corla::continuousRoundedRect(rect, cornerRadius), gradient);
        QPen rim(corla::withOpacity(wash, o.rim), 2);
        rim.setCapStyle(Qt::FlatCap);
        rim.setJoinStyle(Qt::MiterJoin);
        painter.setPen(rim);
        painter.setBrush(Qt::NoBrush);
        // An inset of 1 is half the pen's width of 2, so the rim's outer edge meets the pane's
        // edge instead of spilling over it.
        painter.drawPath(corla::insetContinuousRoundedRect(rect, cornerRadius, 1));
    }

    // Content is drawn in the context the glass supplies for it, while background and border use
    // the one outside.
    const RenderContext inner = glass.contentContext(context);
    const QRectF area = rect.adjusted(inset, inset, -inset, -inset);
    const QRectF header(area.left(), area.top(), area.width(), headerHeight);
    const QRectF footer(area.left(), area.bottom() - footerHeight, area.width(), footerHeight);
    // In a pane 170 high the header spans 14 to 36 and the footer 138 to 156, which leaves 42 to
    // 132, 90 points, between the gaps of 6. The max keeps a lower rect from giving a negative
    // height.
    const QRectF values(area.left(), header.bottom() + 6, area.width(),
                        std::max(0.0, footer.top() - 6 - header.bottom() - 6));
    paintHeader(painter, header, inner);
    paintValueRow(painter, values, inner);
    paintFooter(painter, footer, inner);
    glass.paintBorder(painter, rect, context);
    painter.restore();
}

GlassWidgetPreview::Header GlassWidgetPreview::header(const QRectF& row, const RenderContext& context) const
{
    // From the trailing edge in: the page dots (the value face is the first of three), the
    // demo tag, then the name in what is left. The tag is the live widget's short "Demo": the
    // "Demo data" chip beside the dots left the name of a small widget no room at all, where
    // the widget itself shows it.
    Header h;
    // In the small pane the row ends at 156, so the dots start at 156 - 23 = 133 and the next part
    // ends at 125. Without a demo tag the name gets 125 - 12 - 14 = 99 points.
    h.dotsLeft = row.right() - 3 * dot - 2 * dotSpacing;
    double right = h.dotsLeft - 8;
    if (reading.isDemo) {
        const QSizeF s = corla::DemoTag{}.sizeThatFits(context);
        h.demoTag = leading(row, right - s.width(), s);
        right -= s.width() + 8;
    }
    // Without a name the text stays empty, which paintHeader() takes as nothing to draw.
    if (reading.patientName && !reading.patientName->empty()) {
        // Spacing 8 on each side of a spacer of at least 4.
        const double room = std::max(0.0, right - 4 - 8 - row.left());
        h.name = QRectF(row.left(), row.top(), room, row.height());
        h.nameText = fitted(QString::fromStdString(*reading.patientName), nameFont(), room);
    }
    return h;
}

QString GlassWidgetPreview::shownName(const RenderContext& context) const
{
    // Rebuilds the row that paint() passes to paintHeader() for a rect of the ideal size. The
    // insets here and there must change together, or the name reported would be cut differently
    // from the one painted.
    const QSizeF whole = sizeThatFits(context);
    const QRectF row(inset, inset, whole.width() - 2 * inset, headerHeight);
    return header(row, context).nameText;
}

void GlassWidgetPreview::paintHeader(QPainter& painter, const QRectF& row, const RenderContext& context) const
{
    const Header h = header(row, context);
    const QColor primary = corla::foregroundColor(ForegroundStyle::primary, context);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The first dot is the stronger one, as this face is the first page.
        painter.setBrush(corla::withOpacity(primary, i == 0 ? 0.72 : 0.22));
        painter.drawEllipse(QRectF(h.dotsLeft + i * (dot + dotSpacing), row.center().y() - dot / 2, dot, dot));
    }
    if (h.demoTag) {
        corla::DemoTag{}.paint(painter, *h.demoTag, context);
    }
    if (!h.nameText.isEmpty()) {
        corla::drawTextLine(painter, h.name, h.nameText, nameFont(),
                            corla::foregroundColor(ForegroundStyle::secondary, context));
    }
}

void GlassWidgetPreview::paintValueRow(QPainter& painter, const QRectF& area, const RenderContext& context) const
{
    const corla::GlucoseValueView value(shownValue(), reading.unit, corla::GlucoseValueSize::large, reading.freshness,
                                        reading.status, corla::GlucoseValueStyle::neutral, false);
    const corla::TrendBadge badge = corla::TrendBadge::make(shownTrend(), reading.status, 20.0, isCurrent());
    const QString line = trendLine(reading);
    const QSizeF valueSize = value.sizeThatFits(context);
    const QSizeF badgeSize = badge.sizeThatFits(context);
    // The line is never cut; the longest ("No signal for 1 h 20 min") would leave the small
    // pane, so it narrows its letters until it fits, to three quarters of its size at most.
    corla::CorlaFont lineFont = trendFont();
    // What the trend line may use beside the badge and its gap of 6.
    const double room = area.width() - badgeSize.width() - 6;
    const double natural = corla::TextLine::width(line, lineFont);
    // With 120 points of room and a natural width of 150 the factor is 0.8, so 13 points become
    // 10.4; at 0.75 it stops at 9.75 and the line may run past its room. The test for a positive
    // width keeps the division from dividing by zero when room is negative.
    if (natural > room && natural > 0) {
        lineFont = lineFont.withPointSize(lineFont.pointSize * std::max(0.75, room / natural));
    }
    // Measured after the narrowing, since row height and column width depend on the final font.
    const QSizeF lineSize = corla::TextLine::size(line, lineFont);
    const double rowHeight = std::max(badgeSize.height(), lineSize.height());
    // The value column keeps its ideal size; the sparkline takes the rest.
    const double columnWidth = std::max(valueSize.width(), badgeSize.width() + 6 + lineSize.width());
    // The column stands on the bottom of the area, so spare height collects above the value.
    const double columnHeight = valueSize.height() + 4 + rowHeight;
    const QRectF column(area.left(), area.bottom() - columnHeight, columnWidth, columnHeight);
    value.paint(painter, QRectF(column.topLeft(), valueSize), context);
    const QRectF trendRow(column.left(), column.bottom() - rowHeight, columnWidth, rowHeight);
    badge.paint(painter, leading(trendRow, trendRow.left(), badgeSize), context);
    const ForegroundStyle style = isCurrent() ? ForegroundStyle::primary : ForegroundStyle::secondary;
    corla::drawTextLine(painter, leading(trendRow, trendRow.left() + badgeSize.width() + 6, lineSize), line, lineFont,
                        corla::foregroundColor(style, context));

    // The chart starts 16 points after the column and runs to the trailing edge. Of the medium
    // pane's 336 points a column of 120 leaves it 200; a column that fills the area leaves a width
    // of zero, not a negative one.
    if (size == CorlaEngine::WidgetSize::medium) {
        const corla::GlucoseChart chart = corla::GlucoseChart::sparkline(reading.history, reading.targetRange,
                                                                         reading.unit, sparklineWindow, reading.now);
        const double left = column.right() + 16;
        chart.paint(painter, QRectF(left, area.top(), std::max(0.0, area.right() - left), area.height()), context);
    }
}

void GlassWidgetPreview::paintFooter(QPainter& painter, const QRectF& row, const RenderContext& context) const
{
    const QColor secondary = corla::foregroundColor(ForegroundStyle::secondary, context);
    const corla::CorlaFont& font = footnoteFont();

    // The chip first; the left side takes what is left. The spacer between them (4 points at
    // least, in the usual 5 on each side) gives way before the age does, and the age narrows
    // its letters before it is ever cut: "1 min a…" says nothing.
    double right = row.right();
    // Must come before `room` is computed, as the chip's width and a gap of 5 are taken from it.
    if (showsStatusChip()) {
        const corla::StatusChip chip(corla::StatusChipKind::glucose(*reading.status), corla::StatusChip::Size::small);
        const QSizeF s = chip.sizeThatFits(context);
        chip.paint(painter, leading(row, right - s.width(), s), context);
        right -= s.width() + 5;
    }
    const double room = std::max(0.0, right - row.left());
    painter.save();
    // Cuts whatever still doesn't fit before it can run into the chip. The 4 points above and
    // below spare letters that reach out of the row, and intersecting keeps a clip the caller has
    // set.
    painter.setClipRect(QRectF(row.left(), row.top() - 4, room, row.height() + 8), Qt::IntersectClip);
    // This wording replaces both the age and the change, hence the early return, which must
    // restore the painter itself.
    if (showsLastReadingTime()) {
        const QString text =
            QStringLiteral("Last reading at ") + corla::GlucoseText::time(*reading.date, context.locale, context.timeZone);
        corla::drawTextLine(painter, QRectF(row.left(), row.top(), room, row.height()), fitted(text, font, room), font,
                            secondary);
        painter.restore();
        return;
    }
    // The age label takes dates on the service's clock.
    std::optional<corla::Date> readingDate;
    // Without a date the label is handed an empty optional instead of an offset from nothing.
    if (reading.date) {
        readingDate = *reading.date + reading.serviceClockOffset;
    }
    corla::FreshnessLabel age{readingDate, reading.now, false, font};
    QSizeF ageSize = age.sizeThatFits(context);
    if (ageSize.width() > room && ageSize.width() > 0) {
        // A label 100 wide in 90 points goes from 11 to 9.9 points; the floor of 0.8 stops at 8.8,
        // and past that the clip cuts. The size is taken anew because the change is placed after
        // it.
        age.font = font.withPointSize(font.pointSize * std::max(0.8, room / ageSize.width()));
        ageSize = age.sizeThatFits(context);
    }
    age.paint(painter, leading(row, row.left(), ageSize), context);
    // The change follows the age without a check for room, so the clip set above is what ends it
    // at the chip.
    if (size == CorlaEngine::WidgetSize::medium && isCurrent() && reading.delta) {
        double x = row.left() + ageSize.width() + 5;
        // Hides the page dot constant of the same name within this block.
        const QString dot = QStringLiteral("·");
        const QSizeF dotSize = corla::TextLine::size(dot, font);
        corla::drawTextLine(painter, leading(row, x, dotSize), dot, font, secondary);
        x += dotSize.width() + 5;
        const corla::DeltaLabel delta{reading.delta, reading.unit, 300, corla::DeltaLabel::Style::compact, font};
        delta.paint(painter, leading(row, x, delta.sizeThatFits(context)), context);
    }
    painter.restore();
}

} // namespace FeatureSettings
