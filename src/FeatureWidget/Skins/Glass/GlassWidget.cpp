/*
 * Paints the glass pane in layers: a cached background, the urgent-low wash, then a message, a
 * sign-in prompt or a reading, and a cached edge on top. A reading is split into a header row, a
 * face and a footer row; header() and footer() compute boxes and fitted text, and the paint
 * methods draw into them, so both sides must build the same views with the same arguments. The
 * reading helpers dereference state.reading() unchecked and rely on paint() having ruled out the
 * other states. animationChannels() publishes the targets whose running values paint() and
 * paintReading() read back.
 */
#include "FeatureWidget/Skins/Glass/GlassWidget.h"

#include "CorlaDesign/GlucoseChart.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/CrossFade.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/LayerCache.h"
#include "CorlaDesign/Views/DeltaLabel.h"
#include "CorlaDesign/Views/DemoTag.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaDesign/Views/TrendBadge.h"
#include "FeatureWidget/Parts/PageDots.h"
#include "FeatureWidget/Parts/WorkingIndicator.h"
#include "FeatureWidget/Skins/Glass/GlassMessage.h"
#include "FeatureWidget/State/WidgetTexts.h"
#include "FeatureWidget/Style/WidgetStyle.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace FeatureWidget {

using corla::Freshness;
using corla::RenderContext;

namespace {

using corla::ForegroundStyle;

corla::CorlaFont systemFont(double size, corla::FontWeight weight)
{
    corla::CorlaFont f;
    f.pointSize = size;
    f.weight = weight;
    return f;
}

/// One line of text at its font, shrunk down to `minimumScale` of its size before it is cut
/// with an ellipsis, the way a one-line label fits a narrow frame.
struct FittedLine {
    QString text;
    corla::CorlaFont font;
};

FittedLine fitLine(QString text, corla::CorlaFont font, double width, double minimumScale)
{
    const double natural = corla::TextLine::width(text, font);
    // The second test keeps an empty text out of the division below even when the width is
    // negative.
    if (natural <= width || natural <= 0) {
        return {std::move(text), font};
    }
    const double scale = std::max(minimumScale, width / natural);
    font = font.withPointSize(font.pointSize * scale);
    // Measured again because the scale may have been raised to minimumScale, and glyph widths need
    // not shrink in exact proportion to the point size.
    if (corla::TextLine::width(text, font) <= width) {
        return {std::move(text), font};
    }
    // The ellipsis is measured together with the text, so the finished line has room for it. The
    // loop ends at the empty text, which leaves a lone ellipsis in a box too narrow for anything.
    while (!text.isEmpty() && corla::TextLine::width(text + u'…', font) > width) {
        text.chop(1);
    }
    // Trimming comes after the measuring and can only make the line narrower, so it still fits; it
    // avoids a gap between the last word and the ellipsis.
    return {text.trimmed() + u'…', font};
}

void drawLine(QPainter& painter, const QRectF& box, const FittedLine& line, const QColor& color)
{
    corla::drawTextLine(painter, box, line.text, line.font, color);
}

/// Lines of a wrapping text, at most `limit`, the last one cut with an ellipsis when more
/// would follow.
QStringList limitedLines(const corla::WrappedText& text, double width, int limit)
{
    // The limit must be at least 1, since the last kept line is taken with back() below.
    QStringList lines = text.lines(width);
    if (lines.size() <= limit) {
        return lines;
    }
    lines = lines.mid(0, limit);
    QString& last = lines.back();
    // The last line was wrapped to fit without an ellipsis, so characters may have to go to make
    // room for one.
    while (!last.isEmpty() && corla::TextLine::width(last + u'…', text.font) > width) {
        last.chop(1);
    }
    last = last.trimmed() + u'…';
    return lines;
}

// Runs the drawing with the painter's origin moved by the offset and its opacity scaled, then
// restores both. The callable paints at its usual coordinates and need not know that it is being
// moved.
template <typename Draw>
void faded(QPainter& painter, double opacity, QPointF offset, Draw&& draw)
{
    if (opacity <= 0.001) {
        return;
    }
    painter.save();
    // Multiplied with the opacity already set, so an enclosing fade is kept: 0.4 inside 0.5 draws
    // at 0.2. The upper limit keeps this call from making the drawing more opaque than its
    // surroundings.
    painter.setOpacity(painter.opacity() * std::min(1.0, opacity));
    painter.translate(offset);
    draw();
    painter.restore();
}

// Without flags the box sits at the left edge and is centred vertically, so Qt::AlignLeft or
// Qt::AlignRight alone still centres it in height. The size is not limited to the area; a larger
// box reaches past it.
QRectF centredIn(const QRectF& area, QSizeF size, Qt::Alignment alignment)
{
    double x = area.left();
    if (alignment & Qt::AlignHCenter) {
        x = area.center().x() - size.width() / 2;
    } else if (alignment & Qt::AlignRight) {
        x = area.right() - size.width();
    }
    double y = area.center().y() - size.height() / 2;
    if (alignment & Qt::AlignBottom) {
        y = area.bottom() - size.height();
    } else if (alignment & Qt::AlignTop) {
        y = area.top();
    }
    return {x, y, size.width(), size.height()};
}

// header() measures the caption with this font and paintReading() draws it, so a change here keeps
// both in step.
corla::CorlaFont graphCaptionFont() { return systemFont(10, corla::FontWeight::semibold); }

corla::GlucoseChart sparkline(const WidgetState& state, const WidgetReading& r, double window)
{
    return corla::GlucoseChart::sparkline(r.history, r.targetRange, state.unit, window, state.now);
}

/// Whether any animation runs in this frame (a face slide, the wash).
bool isAnimating(const RenderContext& c)
{
    return (c.animatedValues && !c.animatedValues->isEmpty()) || (c.transitions && !c.transitions->isEmpty());
}

/// Draws the sparkline once for its readings, size and appearance and copies it at the
/// repaints that follow (most repaints only change the age). The key holds every value of
/// the chart and of the context that the chart reads; a chart with anything the key does
/// not hold, or a frame of a running animation, is drawn directly.
void paintSparkline(QPainter& painter, const corla::GlucoseChart& chart, const QRectF& rect, const RenderContext& c)
{
    // The test for now also protects the dereference of chart.now in the key below.
    if (!chart.now || chart.title || chart.highlightedDate || chart.selection || chart.status || isAnimating(c)) {
        chart.paint(painter, rect, c);
        return;
    }
    corla::LayerKey key("widget.glass.sparkline");
    // The number of readings goes in ahead of them, so the values of a longer or shorter history
    // cannot be taken for the chart settings that follow.
    key.add(rect).add(static_cast<int>(chart.readings.size()));
    for (const corla::GlucoseReading& r : chart.readings) {
        // The -1 stands for a reading without a trend, so every reading adds the same number of
        // values to the key.
        key.add(r.date).add(r.mgdL).add(r.trend ? static_cast<int>(*r.trend) : -1);
    }
    key.add(chart.targetRange.low)
        .add(chart.targetRange.high)
        .add(static_cast<int>(chart.unit))
        .add(chart.window)
        .add(static_cast<int>(chart.style))
        .add(*chart.now)
        .add(static_cast<int>(chart.callout))
        .add(chart.latestIsCurrent);
    // Whether there is a tint is added beside its value, because an absent tint and a default
    // QColor would otherwise give the same key.
    key.add(static_cast<int>(c.colorScheme))
        .add(static_cast<int>(c.contrast))
        .add(c.reduceTransparency)
        .add(c.isOnGlass)
        .add(c.renderingScale)
        .add(c.tint.has_value())
        .add(c.tint.value_or(QColor()))
        .add(c.serviceClockOffset)
        .add(c.locale.name().toUtf8())
        .add(c.timeZone.id());
    // The line's round caps and the newest reading's ring reach past the plot.
    corla::drawCachedLayer(painter, rect.adjusted(-12, -12, 12, 12), key,
                           [&](QPainter& p) { chart.paint(p, rect, c); });
}

} // namespace

// An urgent low that is no longer fresh gives no wash, and neither does a state without a reading.
// The same answer feeds paint() and the target in animationChannels(), so the two agree on where
// the wash comes to rest.
bool GlassWidget::showsUrgentWash() const
{
    const WidgetReading* r = state.reading();
    return r && r->freshness.isFresh() && r->status == corla::RangeStatus::urgentLow;
}

// The variant comes from the context handed in. paint() passes the pane's own context to the wash,
// not the one made for the content on the glass.
corla::PaletteVariant GlassWidget::washVariant(const RenderContext& context)
{
    return context.variant();
}

// These are the alphas of the gradient's two ends and of the border line, each higher in a dark
// variant. paintWash() multiplies them by the animated opacity, so 0.34 acts as 0.17 when the wash
// is half way in.
GlassWidget::WashOpacities GlassWidget::washOpacities(corla::PaletteVariant variant)
{
    return corla::isDark(variant) ? WashOpacities{0.34, 0.2, 0.85} : WashOpacities{0.26, 0.14, 0.7};
}

// The order of the tests is the priority: a fresh reading outside its range shows its status even
// when the connection needs attention as well. footer(), paintFooter() and helpText() all ask
// here, which keeps the box, the drawing and the tooltip on the same chip.
GlassWidget::Chip GlassWidget::chip() const
{
    const WidgetReading* r = state.reading();
    if (!r) {
        return Chip::none;
    }
    if (r->freshness.isFresh() && r->status != corla::RangeStatus::inRange) {
        return Chip::status;
    }
    // On the value face the attention chip gives way once the reading is no longer fresh; the
    // trend and graph faces keep it. A reading that is out of range but not fresh also reaches
    // this test, because the status chip requires freshness.
    if (r->note && r->note->as<CorlaEngine::ConnectionNotice::NeedsAttention>()
        && !(!r->freshness.isFresh() && face == WidgetFace::value)) {
        return Chip::attention;
    }
    return Chip::none;
}

// Works on a copy, so the caller's context stays as it was. The clock offset comes from the state,
// and everything painted below sees it through this context.
RenderContext GlassWidget::paneContext(const RenderContext& context) const
{
    RenderContext c = context;
    c.serviceClockOffset = state.serviceClockOffset;
    // Without compositing there is nothing behind the pane to show through. The flag is only ever
    // raised here, so a reduced transparency that was already asked for survives.
    if (!isCompositing) {
        c.reduceTransparency = true;
    }
    return c;
}

// The size depends on the widget's size class and not on its content, which is why long values,
// names and captions are shrunk or cut further down.
QSizeF GlassWidget::sizeThatFits(const RenderContext&) const
{
    return {isMedium() ? 364.0 : 170.0, 170.0};
}

// The order of the layers matters: the wash lies over the background but under the text, and the
// edge comes last so that neither covers it.
void GlassWidget::paint(QPainter& painter, const QRectF& rect, const RenderContext& outer) const
{
    const RenderContext context = paneContext(outer);
    corla::GlassSurface surface = corla::GlassSurface::withCornerRadius(cornerRadius);
    // The pane fills its window: the window manager casts the shadow.
    surface.castsShadow = false;
    // The content is drawn with the context the surface makes for things on top of it, while the
    // background, the wash and the edge use the pane's own.
    const RenderContext inner = surface.contentContext(context);
    // The pane and its edge look the same from one repaint to the next: each is drawn once
    // per size and appearance and copied.
    const auto look = [&](std::string_view layer) {
        // The layer's name keeps the background and the edge apart in the cache. Anything else
        // that comes to influence how the surface looks must be added here, or the picture drawn
        // earlier is copied again.
        return corla::LayerKey(layer)
            .add(rect)
            .add(cornerRadius)
            .add(static_cast<int>(context.variant()))
            .add(context.reduceTransparency);
    };
    corla::drawCachedLayer(painter, rect, look("widget.glass.pane"),
                           [&](QPainter& p) { surface.paintBackground(p, rect, context); });

    // The wash runs on a spring, whose value can pass its end, so it is clamped before it is used
    // as an opacity.
    const double wash = context.animated(washChannel(), showsUrgentWash() ? 1 : 0);
    paintWash(painter, rect, std::clamp(wash, 0.0, 1.0), context);

    const QRectF area = rect.adjusted(inset, inset, -inset, -inset);
    // A message wins over the signed-out prompt, and the reading is painted only when neither
    // applies. That last branch needs state.reading() to be set, since the methods it calls do not
    // test it again.
    if (const WidgetMessage* m = state.message()) {
        GlassMessage{*m, size, state.isDemo}.paint(painter, area, inner);
    } else if (state.isSignedOut()) {
        const WidgetMessage signIn{QStringLiteral("person.crop.circle.badge.questionmark"),
                                   QStringLiteral("Sign in to see glucose"), QStringLiteral("Click to open Settings"),
                                   false, false};
        GlassMessage{signIn, size, state.isDemo}.paint(painter, area, inner);
    } else {
        paintReading(painter, area, inner);
    }
    corla::drawCachedLayer(painter, rect, look("widget.glass.edge"),
                           [&](QPainter& p) { surface.paintBorder(p, rect, context); });
}

// Expects an opacity from 0 to 1 and leaves the painter's state as it found it. The colour is the
// urgent-low fill in any case, so a wash that is fading out keeps its colour after the reading has
// recovered.
void GlassWidget::paintWash(QPainter& painter, const QRectF& rect, double opacity, const RenderContext& context) const
{
    if (opacity <= 0) {
        return;
    }
    const corla::PaletteVariant variant = washVariant(context);
    const QColor colour = corla::GlucosePalette::color(corla::GlucoseColorRole::fill, corla::RangeStatus::urgentLow,
                                                       variant);
    const WashOpacities o = washOpacities(variant);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, corla::withOpacity(colour, o.top));
    gradient.setColorAt(1, corla::withOpacity(colour, o.bottom));
    // The fill follows the same rounded outline as the pane; a plain rectangle would colour the
    // corners outside it.
    painter.fillPath(corla::continuousRoundedRect(rect, cornerRadius), gradient);
    painter.setPen(QPen(corla::withOpacity(colour, o.border), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so insetting the path by 1 puts the line's outer
    // edge on the pane's edge. On the outline itself, half of the line would fall outside.
    painter.drawPath(corla::insetContinuousRoundedRect(rect, cornerRadius, 1));
    painter.restore();
}

// The header is fixed to the top and the footer to the bottom, and the face gets what is left less
// a margin on either side. Its height is held at 0 or more for an area too low for both rows.
void GlassWidget::paintReading(QPainter& painter, const QRectF& area, const RenderContext& context) const
{
    const QRectF headerRow(area.left(), area.top(), area.width(), headerHeight);
    const QRectF footer(area.left(), area.bottom() - footerHeight, area.width(), footerHeight);
    const QRectF faceArea(area.left(), headerRow.bottom() + faceMargin, area.width(),
                          std::max(0.0, footer.top() - faceMargin - headerRow.bottom() - faceMargin));

    // The dots, the demo tag and the caption are drawn once, for the current face, and stay in
    // place while the titles slide. The title boxes are worked out again for each face in
    // paintHeaderTitle().
    const Header items = header(headerRow, face, context);
    PageDots{face}.paint(painter, items.dots, context);
    if (items.demo) {
        corla::DemoTag{}.paint(painter, *items.demo, context);
    }
    if (items.caption) {
        corla::drawTextLine(painter, *items.caption, QStringLiteral("12 h"), graphCaptionFont(),
                            corla::foregroundColor(ForegroundStyle::secondary, context));
    }

    // A face change replaces the title and the face: the new ones come in from the right
    // and the old ones leave to the left, both fading; under Reduce Motion they only fade.
    const auto change = context.transition(faceChannel());
    // The channel carries the face's raw value as a double, so it is rounded before it is turned
    // back into a face. A number that matches no face gives no value, and the new face is then
    // drawn without a transition.
    const auto from = change ? widgetFaceFromRawValue(static_cast<int>(std::lround(change->from))) : std::nullopt;
    if (change && from && *from != face && change->progress < 1) {
        // Progress of 1 or more has already been sent to the plain branch; the clamp also covers a
        // value below 0.
        const double p = std::clamp(change->progress, 0.0, 1.0);
        const corla::CrossFade fade = corla::CrossFade::at(p);
        const double slide = context.reduceMotion ? 0 : faceOffset;
        painter.save();
        // The clip is widened by the inset on both sides, so sliding content can use the side
        // margins up to the pane's edge. In height it stays within the content area.
        painter.setClipRect(area.adjusted(-inset, 0, inset, 0), Qt::IntersectClip);
        // At a progress of 0.25 the old face stands a quarter of faceOffset to the left and the
        // new one three quarters to the right, so they travel together. With a slide of 0 both
        // stay in place and just fade.
        faded(painter, fade.outgoing, QPointF(-slide * p, 0), [&] {
            paintHeaderTitle(painter, headerRow, *from, context);
            paintFace(painter, faceArea, *from, context);
        });
        faded(painter, fade.incoming, QPointF(slide * (1 - p), 0), [&] {
            paintHeaderTitle(painter, headerRow, face, context);
            paintFace(painter, faceArea, face, context);
        });
        painter.restore();
    } else {
        paintHeaderTitle(painter, headerRow, face, context);
        paintFace(painter, faceArea, face, context);
    }
    // The footer takes no part in the slide, so its items switch to the new face at once.
    paintFooter(painter, footer, context);
}

// Places the items from the right edge inward and gives the title the rest. They follow the
// current face while the title follows shown, so during a transition both titles get the same box,
// whichever face they belong to.
GlassWidget::Header GlassWidget::header(const QRectF& row, WidgetFace shown, const RenderContext& context) const
{
    Header h;
    // The right-hand items belong to the face on show, from the right edge in.
    double right = row.right();
    const QSizeF dots = PageDots{face}.sizeThatFits(context);
    h.dots = centredIn(QRectF(right - dots.width(), row.top(), dots.width(), row.height()), dots, Qt::AlignRight);
    right -= dots.width() + headerSpacing;
    if (state.isDemo) {
        const QSizeF tag = corla::DemoTag{}.sizeThatFits(context);
        h.demo = QRectF(right - tag.width(), row.center().y() - tag.height() / 2, tag.width(), tag.height());
        right -= tag.width() + headerSpacing;
    }
    if (face == WidgetFace::graph && isMedium()) {
        const double w = corla::TextLine::width(QStringLiteral("12 h"), graphCaptionFont());
        h.caption = QRectF(right - w, row.top(), w, row.height());
        right -= w + headerSpacing;
    }
    // The flexible gap before the right-hand items is at least 4 wide.
    h.title = QRectF(row.left(), row.top(), std::max(0.0, right - 4 - row.left()), row.height());

    // The title as the medium size shows it: the value with its unit. Where that is too wide,
    // value and unit shrink together, down to smallestScaleWithUnit; only a title that cannot
    // fit with its unit even then leaves the unit out, and the value with its arrow shrinks
    // again, down to smallestTitleScale. Past that (a narrow row while the panel resizes) the
    // arrow goes too and the value alone shrinks to its box, however small: a cut value reads
    // as another number.
    const WidgetReading* r = state.reading();
    // The value face's title is the patient's name, which paintTitle() cuts by itself, so the form
    // and scale found below are not needed for it.
    if (!r || shown == WidgetFace::value) {
        return h;
    }
    struct Form {
        bool unit;
        bool arrow;
        double smallest;
    };
    // (The trend face's title has no arrow: its last two forms are the same.)
    for (const Form form : {Form{true, true, smallestScaleWithUnit}, Form{false, true, smallestTitleScale},
                            Form{false, false, 0.0}}) {
        // Both flags must be set before titleSize() is called, because it reads them from h to
        // decide which view to measure.
        h.titleShowsUnit = form.unit;
        h.titleShowsArrow = form.arrow;
        h.titleWidth = titleSize(h, shown, context).width();
        // A title 120 wide in a box of 90 gives 0.75. The form is kept if its smallest scale is
        // 0.75 or less; otherwise the next form is tried and overwrites these fields.
        const double fits = h.titleWidth > h.title.width() ? h.title.width() / h.titleWidth : 1.0;
        h.titleScale = std::max(fits, form.smallest);
        // The last form has a smallest scale of 0, so it is accepted whatever the width, and the
        // loop ends with a scale that fits the box.
        if (fits >= form.smallest) {
            break;
        }
    }
    return h;
}

// valueFaceScale() measures this view and paintFace() draws it, so the scale belongs to exactly
// what is painted. Needs a reading.
corla::GlucoseValueView GlassWidget::valueFaceValue() const
{
    const WidgetReading& r = *state.reading();
    return corla::GlucoseValueView(r.mgdL, state.unit, corla::GlucoseValueSize::large, r.freshness, r.status,
                                   corla::GlucoseValueStyle::neutral, false);
}

double GlassWidget::valueFaceScale(double width, const RenderContext& context) const
{
    // The widest values with their unit ("22.2 mmol/L") are wider than the small pane: number
    // and unit shrink together to its width, never past its edge.
    const double natural = valueFaceValue().sizeThatFits(context).width();
    // The value is shrunk but never enlarged: 200 wide in 150 gives 0.75, and 100 wide in 150
    // stays at 1.
    return natural > width && natural > 0 ? width / natural : 1.0;
}

// Gives the size before titleScale is applied. The choice of view and its arguments must match
// those in paintTitle(), or the title is scaled for a width it does not have. The trend face uses
// the plain value, and the graph face uses the readout with its arrow until header() drops the
// arrow.
QSizeF GlassWidget::titleSize(const Header& h, WidgetFace shown, const RenderContext& context) const
{
    const WidgetReading& r = *state.reading();
    if (shown == WidgetFace::trend || !h.titleShowsArrow) {
        corla::GlucoseValueView value(r.mgdL, state.unit, h.titleSize, r.freshness, r.status,
                                      corla::GlucoseValueStyle::statusTinted, false);
        value.showsUnit = h.titleShowsUnit;
        return value.sizeThatFits(context);
    }
    corla::GlucoseReadout readout(r.mgdL, r.trend, state.unit, h.titleSize, r.freshness, r.status,
                                  corla::GlucoseValueStyle::statusTinted, false);
    readout.showsUnit = h.titleShowsUnit;
    return readout.sizeThatFits(context);
}

void GlassWidget::paintTitle(QPainter& painter, const Header& h, WidgetFace shown, const RenderContext& context) const
{
    const WidgetReading& r = *state.reading();
    const QRectF& box = h.title;
    switch (shown) {
    case WidgetFace::value:
        // Without a name the value face leaves the title blank.
        if (state.patientName && !state.patientName->isEmpty()) {
            // A name too long for the row ends in an ellipsis.
            drawLine(painter, box, fitLine(*state.patientName, WidgetStyle::semibold12(), box.width(), 1),
                     corla::foregroundColor(ForegroundStyle::secondary, context));
        }
        return;
    case WidgetFace::trend:
    case WidgetFace::graph:
        break;
    }
    const QSizeF natural = titleSize(h, shown, context);
    painter.save();
    // Shrunk from its leading edge, centred on the row, where the title shrinks to fit.
    painter.translate(box.left(), box.center().y());
    painter.scale(h.titleScale, h.titleScale);
    // This box is in unscaled coordinates around the translated origin. A title 40 high at a scale
    // of 0.75 therefore covers 30, half of it above and half below the middle of the row.
    const QRectF at(0, -natural.height() / 2, natural.width(), natural.height());
    if (shown == WidgetFace::trend || !h.titleShowsArrow) {
        corla::GlucoseValueView value(r.mgdL, state.unit, h.titleSize, r.freshness, r.status,
                                      corla::GlucoseValueStyle::statusTinted, false);
        value.showsUnit = h.titleShowsUnit;
        value.paint(painter, at, context);
    } else {
        corla::GlucoseReadout readout(r.mgdL, r.trend, state.unit, h.titleSize, r.freshness, r.status,
                                      corla::GlucoseValueStyle::statusTinted, false);
        readout.showsUnit = h.titleShowsUnit;
        readout.paint(painter, at, context);
    }
    painter.restore();
}

// The header is computed anew for the face asked for, because the title's form and scale depend on
// it. The clip is set after any slide has moved the painter, so it travels with the title; it
// leaves 4 of room above and below the row.
void GlassWidget::paintHeaderTitle(QPainter& painter, const QRectF& row, WidgetFace shown,
                                   const RenderContext& context) const
{
    const Header h = header(row, shown, context);
    painter.save();
    painter.setClipRect(h.title.adjusted(0, -4, 0, 4), Qt::IntersectClip);
    paintTitle(painter, h, shown, context);
    painter.restore();
}

// Draws one face into the area between the rows. During a transition it runs twice in a frame,
// once for each face, so it goes by shown and not by the current face. Text that is primary for a
// fresh reading turns secondary for an older one.
void GlassWidget::paintFace(QPainter& painter, const QRectF& area, WidgetFace shown, const RenderContext& context) const
{
    const WidgetReading& r = *state.reading();
    const bool fresh = r.freshness.isFresh();
    const QColor primary = corla::foregroundColor(ForegroundStyle::primary, context);
    const QColor secondary = corla::foregroundColor(ForegroundStyle::secondary, context);
    switch (shown) {
    case WidgetFace::value: {
        const corla::GlucoseValueView value = valueFaceValue();
        const corla::TrendBadge badge = corla::TrendBadge::make(r.trend, r.status, 20.0, r.freshness);
        const QSizeF naturalValue = value.sizeThatFits(context);
        const double valueScale = valueFaceScale(area.width(), context);
        const QSizeF valueSize = naturalValue * valueScale;
        const QSizeF badgeSize = badge.sizeThatFits(context);
        const corla::CorlaFont captionFont = WidgetStyle::semibold13();
        const QString caption = r.statusCaption();
        const double captionNatural = corla::TextLine::width(caption, captionFont);
        const double rowHeight = std::max(badgeSize.height(), corla::TextLine::ascent(captionFont)
                                                                  + corla::TextLine::descent(captionFont));
        // The value column takes its ideal size; in the medium size the sparkline fills the
        // rest. A caption wider than the pane shrinks, then is cut.
        const double columnWidth
            = std::min(area.width(), std::max(valueSize.width(), badgeSize.width() + 6 + captionNatural));
        // The column is the value, a gap of 4 and the badge row, and it stands on the bottom of
        // the area, so a taller value grows upwards and the badge row stays put.
        const double columnHeight = valueSize.height() + 4 + rowHeight;
        const QRectF column(area.left(), area.bottom() - columnHeight, columnWidth, columnHeight);
        painter.save();
        painter.translate(column.topLeft());
        // The value is painted at its natural size under a scaled painter, which shrinks number
        // and unit by the same factor. The state is restored before the badge and caption, which
        // are not scaled.
        painter.scale(valueScale, valueScale);
        value.paint(painter, QRectF(QPointF(), naturalValue), context);
        painter.restore();
        const QRectF row(column.left(), column.bottom() - rowHeight, columnWidth, rowHeight);
        badge.paint(painter, centredIn(QRectF(row.left(), row.top(), badgeSize.width(), row.height()), badgeSize, Qt::AlignLeft),
                    context);
        const double captionLeft = row.left() + badgeSize.width() + 6;
        const FittedLine line = fitLine(caption, captionFont, std::max(0.0, row.right() - captionLeft), 0.85);
        drawLine(painter, QRectF(captionLeft, row.top(), row.right() - captionLeft, row.height()), line,
                 fresh ? primary : secondary);
        if (isMedium()) {
            // The sparkline starts 16 after the column. Its width is held at 0 when a wide value
            // or caption takes up the whole pane.
            const QRectF spark(column.right() + 16, area.top(), std::max(0.0, area.right() - column.right() - 16),
                               area.height());
            paintSparkline(painter, sparkline(state, r, valueSparklineWindow), spark, context);
        }
        break;
    }
    case WidgetFace::trend: {
        const double diameter = isMedium() ? 60 : 50;
        const corla::TrendBadge badge = corla::TrendBadge::make(r.trend, r.status, diameter, r.freshness);
        const QSizeF badgeSize = badge.sizeThatFits(context);
        // The delta column (medium, fresh): three changes, trailing-aligned.
        std::vector<corla::DeltaLabel> deltas;
        double deltaWidth = 0;
        if (isMedium() && fresh) {
            for (auto [minutes, delta] : {std::pair{5, r.fiveMinuteDelta}, std::pair{15, r.fifteenMinuteDelta},
                                          std::pair{30, r.thirtyMinuteDelta}}) {
                // The label takes its span in seconds, so 5 minutes become 300. A label is made
                // for a missing change too, which keeps three rows in the column.
                corla::DeltaLabel label{delta, state.unit, minutes * 60.0, corla::DeltaLabel::Style::compact,
                                        WidgetStyle::medium11()};
                deltaWidth = std::max(deltaWidth, label.sizeThatFits(context).width());
                deltas.push_back(std::move(label));
            }
        }
        const double textLeft = area.left() + badgeSize.width() + 12;
        // The text stops 8 before the delta column, whose width is that of its widest label;
        // without the column it runs to the edge of the area.
        const double textRight = deltas.empty() ? area.right() : area.right() - deltaWidth - 8;
        const double textWidth = std::max(0.0, textRight - textLeft);

        const corla::WrappedText headline{r.trendTitle(), systemFont(15, corla::FontWeight::semibold)};
        const QStringList headLines = limitedLines(headline, textWidth, 2);
        // Sums up all that will be drawn in the text block, so that it can be centred as a whole.
        // The gaps added below, 2 before the detail and 4 before the small delta, must match the
        // offsets used when they are painted.
        double textHeight = headline.lineHeight() * static_cast<double>(headLines.size());
        std::optional<FittedLine> detail;
        std::optional<corla::DeltaLabel> smallDelta;
        const corla::CorlaFont detailFont = systemFont(11, corla::FontWeight::regular);
        // The medium size gets the detail line and the small size the fifteen-minute change, so at
        // most one of the two follows the headline.
        if (isMedium()) {
            if (const auto text = r.trendDetail(state.unit, context.locale, context.timeZone)) {
                detail = fitLine(*text, detailFont, textWidth, 0.85);
                textHeight += 2 + corla::TextLine::ascent(detail->font) + corla::TextLine::descent(detail->font);
            }
        } else if (r.fifteenMinuteDelta) {
            smallDelta = corla::DeltaLabel{r.fifteenMinuteDelta, state.unit, 900, corla::DeltaLabel::Style::compact,
                                           WidgetStyle::medium11()};
            textHeight += 2 + 2 + smallDelta->sizeThatFits(context).height();
        }
        badge.paint(painter, centredIn(QRectF(area.left(), area.top(), badgeSize.width(), area.height()), badgeSize, Qt::AlignLeft),
                    context);
        double y = area.center().y() - textHeight / 2;
        for (const QString& line : headLines) {
            corla::drawTextLine(painter, QRectF(textLeft, y, textWidth, headline.lineHeight()), line, headline.font,
                                fresh ? primary : secondary);
            y += headline.lineHeight();
        }
        if (detail) {
            const double h = corla::TextLine::ascent(detail->font) + corla::TextLine::descent(detail->font);
            drawLine(painter, QRectF(textLeft, y + 2, textWidth, h), *detail, secondary);
        }
        if (smallDelta) {
            const QSizeF s = smallDelta->sizeThatFits(context);
            smallDelta->paint(painter, QRectF(textLeft, y + 4, std::min(s.width(), textWidth), s.height()), context);
        }
        if (!deltas.empty()) {
            // Starting at -5 cancels the gap added after the last label. Three labels 14 high give
            // -5 + 3 × 19 = 52, which is three heights and two gaps.
            double height = -5;
            for (const auto& d : deltas) {
                height += d.sizeThatFits(context).height() + 5;
            }
            double dy = area.center().y() - height / 2;
            for (const auto& d : deltas) {
                const QSizeF s = d.sizeThatFits(context);
                d.paint(painter, QRectF(area.right() - s.width(), dy, s.width(), s.height()), context);
                dy += s.height() + 5;
            }
        }
        break;
    }
    case WidgetFace::graph:
        paintSparkline(painter, sparkline(state, r, graphWindow), area, context);
        break;
    }
}

// Works out the footer without painting it. Fields are set just for items that are to be drawn,
// and paintFooter() goes by that: a chip box exists whenever chip() names a chip, and ageText is
// set when the age is drawn as plain text and not by its own label.
GlassWidget::Footer GlassWidget::footer(const QRectF& row, const RenderContext& context) const
{
    Footer f;
    const WidgetReading& r = *state.reading();
    const corla::CorlaFont font = WidgetStyle::medium11();

    // The chip first: the age takes what is left.
    double right = row.right();
    switch (chip()) {
    case Chip::status: {
        const QSizeF s = corla::StatusChip(corla::StatusChipKind::glucose(r.status), corla::StatusChip::Size::small)
                             .sizeThatFits(context);
        f.chip = QRectF(right - s.width(), row.center().y() - s.height() / 2, s.width(), s.height());
        break;
    }
    case Chip::attention: {
        // Not tested for null, because chip() answers attention only after finding a note of this
        // kind.
        const auto* needs = r.note->as<CorlaEngine::ConnectionNotice::NeedsAttention>();
        const AttentionChip attention{needs->error, shortTitle(*r.note)};
        // The full form when it leaves the age its room, else the symbol alone.
        const QSizeF full = attention.formSize(true);
        const double ageRoom = 90;
        // In a row 140 wide a full chip of 60 leaves 80 for the age, less than 90, so the symbol
        // alone is used; a row of 200 leaves 140 and keeps the title. The width chosen here also
        // decides the form that gets painted, since the chip draws whichever form fits its box.
        const double width = row.width() - full.width() >= ageRoom ? full.width() : attention.formSize(false).width();
        f.chip = QRectF(right - width, row.top(), width, row.height());
        break;
    }
    case Chip::none:
        break;
    }
    if (f.chip) {
        right = f.chip->left() - 4 - footerSpacing;
    }

    f.ageRoom = QRectF(row.left(), row.top(), std::max(0.0, right - row.left()), row.height());
    if (r.freshness.kind() == Freshness::Kind::signalLoss) {
        const QString text = QStringLiteral("Last reading at ")
                             + corla::GlucoseText::time(r.measuredAt, context.locale, context.timeZone);
        // The clock time matters more than the words before it: they go first.
        f.ageText = fitLine(text, font, f.ageRoom.width(), 1).text;
        // With a minimum scale of 1 the text is cut and not shrunk, so an ellipsis at the end
        // shows that it did not fit. "Last reading at 14:05" then becomes "14:05", which is itself
        // cut if even that is too wide.
        if (f.ageText->endsWith(u'…')) {
            f.ageText = fitLine(corla::GlucoseText::time(r.measuredAt, context.locale, context.timeZone), font,
                                f.ageRoom.width(), 1)
                            .text;
        }
        f.age = QRectF(f.ageRoom.left(), f.ageRoom.top(),
                       std::min(f.ageRoom.width(), corla::TextLine::width(*f.ageText, font)), f.ageRoom.height());
        // Returning here leaves the dot and the five-minute change out of the footer while the
        // signal is lost.
        return f;
    }
    // The reading's time is moved by the service clock offset before it is compared with
    // state.now. paintFooter() builds the same label, so its size here is the size drawn.
    const corla::FreshnessLabel age{r.measuredAt + state.serviceClockOffset, state.now, false, font};
    const QSizeF s = age.sizeThatFits(context);
    const corla::FreshnessContent content = age.content(context);
    if (s.width() > f.ageRoom.width() && content.state() == corla::FreshnessContent::State::fresh) {
        // Beside a chip a fresh age without room for "1 min ago" says "1 min" ("now" for "Just
        // now"); only where even that has no room is it cut, with an ellipsis.
        const corla::CorlaFont digits = font.withMonospacedDigits();
        // The text is measured with monospaced digits, the font paintFooter() uses for it. The
        // full wording is tried again first, and the short age is used only if that is too wide.
        f.ageText = corla::TextLine::width(content.text(context), digits) <= f.ageRoom.width()
                        ? content.text(context)
                        : fitLine(corla::GlucoseText::shortAge(content.age()), digits, f.ageRoom.width(), 1).text;
        f.age = QRectF(f.ageRoom.left(), f.ageRoom.top(),
                       std::min(f.ageRoom.width(), corla::TextLine::width(*f.ageText, digits)), f.ageRoom.height());
    } else {
        // With ageText unset the label paints itself at its natural size. That width is not
        // limited here; the clip in paintFooter() ends it at the age's room.
        f.age = centredIn(QRectF(f.ageRoom.left(), f.ageRoom.top(), s.width(), f.ageRoom.height()), s, Qt::AlignLeft);
    }
    // The change follows the age on the medium value face only. The dot and the change are set
    // together, so a missing change leaves no stray dot.
    if (isMedium() && face == WidgetFace::value && r.fiveMinuteDelta) {
        const double x = f.age.right() + footerSpacing;
        const double dotWidth = corla::TextLine::width(QStringLiteral("·"), font);
        f.dot = QRectF(x, f.ageRoom.top(), dotWidth, f.ageRoom.height());
        const corla::DeltaLabel delta{r.fiveMinuteDelta, state.unit, 300, corla::DeltaLabel::Style::compact, font};
        const QSizeF d = delta.sizeThatFits(context);
        f.delta = centredIn(QRectF(f.dot->right() + footerSpacing, f.ageRoom.top(), d.width(), f.ageRoom.height()), d,
                            Qt::AlignLeft);
    }
    return f;
}

// Asks footer() for the boxes and builds the same chip, label and delta again to paint them, so a
// changed argument or font in one method has to be changed in the other.
void GlassWidget::paintFooter(QPainter& painter, const QRectF& row, const RenderContext& context) const
{
    const WidgetReading& r = *state.reading();
    const corla::CorlaFont font = WidgetStyle::medium11();
    const QColor secondary = corla::foregroundColor(ForegroundStyle::secondary, context);
    const Footer f = footer(row, context);

    // The chip is drawn before the clip below is set, because it lies outside the age's room. Its
    // box can be dereferenced since footer() branches on the same chip().
    switch (chip()) {
    case Chip::status:
        corla::StatusChip(corla::StatusChipKind::glucose(r.status), corla::StatusChip::Size::small)
            .paint(painter, *f.chip, context);
        break;
    case Chip::attention: {
        const auto* needs = r.note->as<CorlaEngine::ConnectionNotice::NeedsAttention>();
        AttentionChip{needs->error, shortTitle(*r.note)}.paint(painter, *f.chip, context);
        break;
    }
    case Chip::none:
        break;
    }

    painter.save();
    painter.setClipRect(f.ageRoom.adjusted(0, -4, 0, 4), Qt::IntersectClip);
    if (f.ageText) {
        const bool lost = r.freshness.kind() == Freshness::Kind::signalLoss;
        // The font has to be the one footer() measured with: the plain one for the time of the
        // last reading, monospaced digits for a shortened age.
        drawLine(painter, f.ageRoom, {*f.ageText, lost ? font : font.withMonospacedDigits()}, secondary);
    } else {
        corla::FreshnessLabel{r.measuredAt + state.serviceClockOffset, state.now, false, font}.paint(painter, f.age,
                                                                                                   context);
    }
    if (f.dot && f.delta) {
        corla::drawTextLine(painter, *f.dot, QStringLiteral("·"), font, secondary);
        corla::DeltaLabel{r.fiveMinuteDelta, state.unit, 300, corla::DeltaLabel::Style::compact, font}.paint(
            painter, *f.delta, context);
    }
    painter.restore();
}

corla::AccessibleText GlassWidget::accessibility(const RenderContext&) const
{
    // The widget view speaks the whole widget as one element.
    return {};
}

// Gives the values the channels should move towards. The face's raw value is sent as a double,
// which paintReading() rounds back to a face, and the wash rests at 1 or 0. The spring is resolved
// against Reduce Motion once and shared by both.
std::vector<corla::AnimationChannel> GlassWidget::animationChannels(const RenderContext& context) const
{
    const corla::Corla::Animation spring = corla::Corla::Motion::resolve(WidgetStyle::glassSpring(), context.reduceMotion);
    std::vector<corla::AnimationChannel> channels{
        {faceChannel(), static_cast<double>(rawValue(state.faceOnShow(face))), spring},
        {washChannel(), showsUrgentWash() ? 1.0 : 0.0, spring},
    };
    // The indicator stands before the detail line and has no box without one, so its channels are
    // added just for a working message that has a detail.
    if (const WidgetMessage* m = state.message(); m && m->detail && m->isWorking) {
        const auto working = WorkingIndicator{}.animationChannels(context);
        channels.insert(channels.end(), working.begin(), working.end());
    }
    return channels;
}

std::optional<corla::Date> GlassWidget::nextRedraw(const RenderContext&) const
{
    // The widget view redraws at each minute of the reading's age and at display changes.
    return std::nullopt;
}

// There is a tooltip only while the attention chip is the one on show. chip() has then already
// found the reading, its note and the note's kind, so they are dereferenced without further tests.
QString GlassWidget::helpText(const RenderContext& context) const
{
    if (chip() == Chip::attention) {
        const auto* needs = state.reading()->note->as<CorlaEngine::ConnectionNotice::NeedsAttention>();
        return AttentionChip{needs->error, shortTitle(*state.reading()->note)}.helpText(context);
    }
    return {};
}

} // namespace FeatureWidget
