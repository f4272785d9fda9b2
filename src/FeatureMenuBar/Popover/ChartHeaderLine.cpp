/*
 * Paints the line over the chart in one of two forms, chosen by whether scrubbed is set, and
 * describes the same form to assistive technology. The scrubbed form runs from left to right along
 * one baseline, with x moving past the dot and then the value to where the caption starts.
 */
#include "FeatureMenuBar/Popover/ChartHeaderLine.h"

#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"
#include "FeatureMenuBar/Popover/TodaySection.h"

#include <QPainter>

namespace FeatureMenuBar {

namespace {

constexpr double dotSide = 7;
constexpr double headerSpacing = 4;

// Digits of equal width keep the caption after the value from shifting as the pointer moves
// between readings with equally many digits.
corla::CorlaFont valueFont()
{
    corla::CorlaFont f = corla::font(corla::TextStyle::subheadline, corla::FontWeight::bold).withMonospacedDigits();
    f.design = corla::FontDesign::rounded;
    return f;
}
corla::CorlaFont captionFont()
{
    return corla::font(corla::TextStyle::caption).withMonospacedDigits();
}

} // namespace

// The size ignores the content, so the chart below does not move when scrubbing starts or ends.
QSizeF ChartHeaderLine::sizeThatFits(const corla::RenderContext&) const
{
    return {width, height};
}

void ChartHeaderLine::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const QColor secondary = corla::foregroundColor(corla::ForegroundStyle::secondary, context);
    if (!scrubbed) {
        const corla::CorlaFont f = sectionTitleFont();
        const double h = corla::TextLine::ascent(f) + corla::TextLine::descent(f);
        corla::drawTextLine(painter, QRectF(rect.left(), rect.center().y() - h / 2, rect.width(), h), title, f,
                            secondary);
        return;
    }
    // One line on a shared baseline: the dot's bottom sits on it.
    const corla::CorlaFont vf = valueFont();
    const corla::CorlaFont cf = captionFont();
    const double vh = corla::TextLine::ascent(vf) + corla::TextLine::descent(vf);
    // The value's line box is centred and the baseline lies one ascent below its top. With a
    // centre at 11, an ascent of 12 and a descent of 4, that gives 11 - 8 + 12 = 15, and the dot
    // spans 8 to 15.
    const double baseline = rect.center().y() - vh / 2 + corla::TextLine::ascent(vf);
    const Scrubbed& s = *scrubbed;
    double x = rect.left();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(corla::GlucosePalette::color(corla::GlucoseColorRole::fill, s.status, context.statusVariant()));
    painter.drawEllipse(QRectF(x, baseline - dotSide, dotSide, dotSide));
    painter.restore();
    x += dotSide + headerSpacing;
    const QString value = PopoverTexts::scrubbedValue(s.reading.mgdL, s.unit, context.locale);
    painter.save();
    painter.setPen(corla::foregroundColor(corla::ForegroundStyle::primary, context));
    corla::TextLine::draw(painter, QPointF(x, baseline), value, vf);
    // The value is measured with the font that drew it; another font here would make the caption
    // overlap it or leave a gap.
    x += corla::TextLine::width(value, vf) + headerSpacing;
    painter.setPen(secondary);
    // The caption has its own smaller style but reuses the value's baseline, so the two sizes
    // stand level.
    const QString caption = PopoverTexts::scrubbedCaption(s.status, s.unit, context.localDate(s.reading.date),
                                                          context.locale, context.timeZone);
    corla::TextLine::draw(painter, QPointF(x, baseline), caption, cf);
    painter.restore();
}

// The title is announced as a heading. A scrubbed reading becomes static text with a fixed name,
// and its value carries the reading, band and time in spoken form.
corla::AccessibleText ChartHeaderLine::accessibility(const corla::RenderContext& context) const
{
    if (!scrubbed) {
        return {title, {}, corla::AccessibleRole::heading};
    }
    const Scrubbed& s = *scrubbed;
    return {QStringLiteral("Selected reading"),
            PopoverTexts::scrubbedSpoken(s.reading.mgdL, s.status, s.unit, context.localDate(s.reading.date),
                                         context.locale, context.timeZone),
            corla::AccessibleRole::staticText};
}

} // namespace FeatureMenuBar
