/*
 * Draws the LCD widget from the outside in: the case, then, clipped to the panel, the backplane,
 * page bars, demo box, digits, trend and legends, and finally the sheen and rim over them all. The
 * reading picks the ink: displayStyle() colours the panel and its legends, and digitStyle()
 * derives a fainter ink from it for a reading that is no longer current. The medium size differs
 * in its width and in the trend indicator beside the digits. Ages are counted to the reading's own
 * `now`, so the picture doesn't age between paints.
 */
#include "FeatureSettings/Previews/LCDWidgetPreview.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/LCD/LCDGlucoseDisplay.h"
#include "CorlaDesign/LCD/LCDInk.h"
#include "CorlaDesign/LCD/LCDPanel.h"
#include "CorlaDesign/LCD/LCDTrendRose.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QLinearGradient>

#include <algorithm>

namespace FeatureSettings {

using corla::Freshness;
using corla::LCDStyle;
using corla::RenderContext;

namespace {

QColor lcdSrgb(double red, double green, double blue)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

const corla::CorlaFont& legendFont()
{
    // Built once by the lambda and shared by the measuring and the drawing of legends, so the demo
    // box fits its text.
    static const corla::CorlaFont font = [] {
        corla::CorlaFont f;
        f.pointSize = 9.5;
        f.weight = corla::FontWeight::heavy;
        f.design = corla::FontDesign::rounded;
        f.tracking = 0.4;
        f.monospacedDigits = true;
        return f;
    }();
    return font;
}

/// A border `width` wide drawn inside the edge of a continuous rounded rectangle.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QBrush& brush)
{
    QPen pen(brush, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path runs down the middle of the stroke, so an inset of half the width puts the outer
    // edge on the rect's edge.
    painter.drawPath(corla::insetContinuousRoundedRect(rect, radius, width / 2));
}

/// The case: a plate with a highlight along its top and a hairline rim.
void paintBezel(QPainter& painter, const QRectF& rect, bool dark)
{
    const double radius = LCDWidgetPreview::caseCornerRadius;
    QLinearGradient plate(rect.topLeft(), rect.bottomLeft());
    plate.setColorAt(0, dark ? lcdSrgb(0.2, 0.2, 0.23) : lcdSrgb(0.96, 0.95, 0.94));
    plate.setColorAt(1, dark ? lcdSrgb(0.12, 0.12, 0.13) : lcdSrgb(0.85, 0.84, 0.82));
    painter.fillPath(corla::continuousRoundedRect(rect, radius), plate);
    // Fades out at the centre, and a gradient keeps its last colour beyond its end, so the lower
    // half of the border gets no highlight.
    QLinearGradient highlight(QPointF(rect.center().x(), rect.top()), rect.center());
    highlight.setColorAt(0, corla::withOpacity(Qt::white, dark ? 0.22 : 0.9));
    highlight.setColorAt(1, corla::withOpacity(Qt::white, 0));
    strokeInside(painter, rect, radius, 1, highlight);
    // Drawn after the highlight, whose outer half it covers: 0.5 of the 1 point.
    strokeInside(painter, rect, radius, 0.5, corla::withOpacity(Qt::black, dark ? 0.6 : 0.16));
}

void paintLegend(QPainter& painter, const QRectF& box, const QString& text, const LCDStyle& style,
                 Qt::Alignment alignment)
{
    corla::drawTextLine(painter, box, text, legendFont(), corla::withOpacity(style.segment, 0.82), alignment);
}

/// Three page bars, the first lit: the value face is the first of three.
void paintPageBars(QPainter& painter, const QRectF& canvas, const LCDStyle& style)
{
    // The canvas of 27 that paint() passes gives bars of (27 - 6) / 3 = 7 points with two gaps of
    // 3.
    const double barWidth = (canvas.width() - 6) / 3;
    const double top = canvas.top() + (canvas.height() - 3) / 2;
    QPainterPath lit;
    QPainterPath ghost;
    for (int i = 0; i < 3; ++i) {
        (i == 0 ? lit : ghost).addRect(QRectF(canvas.left() + i * (barWidth + 3), top, barWidth, 3));
    }
    // Lit and unlit bars go in as separate paths, so the ink can treat them differently in one
    // call.
    corla::LCDInk::draw(lit, ghost, style, 24, painter);
}

} // namespace

const LCDStyle& LCDWidgetPreview::urgentLowLight()
{
    static const LCDStyle style{lcdSrgb(0.165, 0.024, 0.031), 0.075, 0.16, 0.0,
                                lcdSrgb(1.0, 0.788, 0.753),   lcdSrgb(0.961, 0.58, 0.525), 0.2};
    return style;
}

const LCDStyle& LCDWidgetPreview::urgentLowDark()
{
    static const LCDStyle style{lcdSrgb(1.0, 0.431, 0.416), 0.08, 0.0, 0.6,
                                lcdSrgb(0.141, 0.063, 0.063), lcdSrgb(0.082, 0.027, 0.027), 0.06};
    return style;
}

LCDStyle LCDWidgetPreview::displayStyle(bool isDark) const
{
    // Both conditions are needed: an urgent low that is out of date goes back to the ordinary
    // panel rather than keep raising the alarm.
    if (reading.isCurrent() && reading.status == corla::RangeStatus::urgentLow) {
        return isDark ? urgentLowDark() : urgentLowLight();
    }
    return isDark ? LCDStyle::night() : LCDStyle::lemon();
}

LCDStyle LCDWidgetPreview::digitStyle(bool isDark) const
{
    // Works on a copy, so the dimming reaches the digits and not the panel or the legends. As the
    // urgent styles require a current reading, it is the night or lemon style that gets dimmed
    // here.
    LCDStyle style = displayStyle(isDark);
    if (!reading.isCurrent()) {
        style.segment = corla::withOpacity(style.segment, 0.5);
        style.castShadowOpacity /= 2;
        style.glowOpacity *= 0.3;
    }
    return style;
}

corla::TrendArrow LCDWidgetPreview::shownTrend() const
{
    // Stricter than the digits: a stale reading still shows its number, but its direction becomes
    // unknown.
    return reading.isCurrent() ? reading.trend.value_or(corla::TrendArrow::unknown) : corla::TrendArrow::unknown;
}

QString LCDWidgetPreview::ageText(const QLocale& locale) const
{
    // Comes first because it needs no date; a missing age counts as 0.
    if (reading.freshness.kind() == Freshness::Kind::signalLoss) {
        return QStringLiteral("no signal · ") + corla::GlucoseText::shortAge(reading.freshness.age().value_or(0));
    }
    if (!reading.date) {
        return {};
    }
    // A reading dated after `now` counts as 0 old: with now 100 and a date of 130 the difference
    // of -30 is raised to 0. Lower case matches the wording of the signal loss line.
    return corla::GlucoseText::age(std::max(0.0, reading.now - *reading.date), *reading.date, locale).toLower();
}

QSizeF LCDWidgetPreview::sizeThatFits(const RenderContext&) const
{
    return {isMedium() ? 364.0 : 170.0, 170.0};
}

void LCDWidgetPreview::paint(QPainter& painter, const QRectF& rect, const RenderContext& outer) const
{
    RenderContext context = outer;
    // Set on the copy, so the views below measure time from the snapshot.
    context.now = reading.now;
    const bool dark = context.isDark();
    const LCDStyle style = displayStyle(dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBezel(painter, rect, dark);

    const QRectF panel = rect.adjusted(caseWidth, caseWidth, -caseWidth, -caseWidth);
    // A second save on top of the first: the clip below belongs to the panel alone and is dropped
    // by the first of the two restores at the end.
    painter.save();
    painter.setClipPath(corla::LCDPanelLayers::shape(panel, panelCornerRadius), Qt::IntersectClip);
    corla::LCDPanelLayers::paintBackplane(painter, panel, panelCornerRadius, style);

    const QRectF content = panel.adjusted(10, 7, -10, -6);
    const QRectF top(content.left(), content.top(), content.width(), 10);
    const QRectF bottom(content.left(), content.bottom() - 12, content.width(), 12);
    // The rows above and below take 10 and 12 points and the two gaps 2 each, so the digits get
    // the content's height less 26, and never less than 0.
    const QRectF middle(content.left(), top.bottom() + 2, content.width(),
                        std::max(0.0, bottom.top() - 2 - top.bottom() - 2));

    paintPageBars(painter, QRectF(top.left(), top.center().y() - 3, 27, 6), style);
    if (reading.isDemo) {
        const QString demo = QStringLiteral("DEMO");
        const QSizeF text = corla::TextLine::size(demo, legendFont());
        // The box is 6 points wider than its text, 3 on each side once centred, and ends flush
        // with the content's right edge.
        const QRectF box(top.right() - text.width() - 6, top.center().y() - text.height() / 2, text.width() + 6,
                         text.height());
        paintLegend(painter, box, demo, style, Qt::AlignHCenter);
        strokeInside(painter, box, 2, 1, corla::withOpacity(style.segment, 0.7));
    }

    // Signal loss withholds the value; a stale one stays, dimmed through digitStyle().
    const corla::LCDGlucoseDisplay digits(
        reading.freshness.kind() == Freshness::Kind::signalLoss ? std::nullopt : reading.mgdL, reading.unit,
        reading.freshness, reading.status, digitHeight(), digitStyle(dark), false);
    const QSizeF digitsSize = digits.sizeThatFits(context);
    // Digits, gap and indicator are centred as one group, so in the medium size the digits sit
    // left of the middle; in the small size they are centred alone.
    const double rowWidth = digitsSize.width() + (isMedium() ? 16 + trendSide : 0);
    const double left = middle.center().x() - rowWidth / 2;
    digits.paint(painter, QRectF(left, middle.center().y() - digitsSize.height() / 2, digitsSize.width(),
                                 digitsSize.height()),
                 context);
    if (isMedium()) {
        // Takes the panel's undimmed style; a reading that isn't current shows here as the unknown
        // trend instead.
        const corla::LCDTrendIndicator trend(shownTrend(), style);
        trend.paint(painter, QRectF(left + digitsSize.width() + 16, middle.center().y() - trendSide / 2, trendSide,
                                    trendSide),
                    context);
    }

    // Unit and age share one box, aligned to opposite ends, and neither is measured against the
    // other.
    paintLegend(painter, bottom, reading.unit == corla::GlucoseUnit::mmolL ? QStringLiteral("mmol/L")
                                                                           : QStringLiteral("mg/dL"),
                style, Qt::AlignLeft);
    paintLegend(painter, bottom, ageText(context.locale), style, Qt::AlignRight);

    // Has to come last, as it lies over the digits and legends, and before the restore, while the
    // panel's clip still holds.
    corla::LCDPanelLayers::paintSheenAndRim(painter, panel, panelCornerRadius, style);
    painter.restore();
    painter.restore();
}

} // namespace FeatureSettings
