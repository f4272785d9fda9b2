/*
 * Draws the widget as an LCD screen set in a case and decides which texts fit on it. `paint` works
 * in three layers: case and backplane, then the content, then sheen and rims, with the outer two
 * cached while the urgent blend is at rest. For a reading the content is a top row, a face area
 * and a bottom row, and a face change cross-fades the middle part alone. The rows are measured
 * first by `topRow` and `bottomRowVariant`, and the painting methods must use the same widths and
 * gaps as those measurements. Everything is derived from the state, face and size on each call.
 */
#include "FeatureWidget/Skins/LCD/LCDWidget.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/LCD/LCDGlucoseDisplay.h"
#include "CorlaDesign/LCD/LCDGraph.h"
#include "CorlaDesign/LCD/LCDPanel.h"
#include "CorlaDesign/LCD/LCDText.h"
#include "CorlaDesign/LCD/LCDTrendRose.h"
#include "CorlaDesign/LCD/SevenSegmentDisplay.h"
#include "CorlaDesign/Rendering/CrossFade.h"
#include "CorlaDesign/Rendering/LayerCache.h"
#include "FeatureWidget/Skins/LCD/LCDSkinStyles.h"
#include "FeatureWidget/State/WidgetTexts.h"
#include "FeatureWidget/Style/WidgetStyle.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

namespace FeatureWidget {

using corla::Freshness;
using corla::LCDStyle;
using corla::RenderContext;

namespace {

// Digit heights of the small value in the top and bottom rows. Measuring and painting both read
// them, so a change here keeps the two in step.
constexpr double smallValueTop = 12;
constexpr double smallValueBottom = 14;
constexpr double itemSpacing = 8;

bool isLost(const WidgetReading& r)
{
    return r.freshness.kind() == Freshness::Kind::signalLoss;
}

double legendWidth(const LCDLegend& legend)
{
    return legend.sizeIn(std::nullopt).width();
}

// Takes the room of three digit cells whatever the value is, so the layout doesn't shift between
// readings. The displays in both rows are built with the same count of 3.
double smallValueWidth(double digitHeight)
{
    return corla::SevenSegmentDisplay::size(3, digitHeight).width();
}

/// Draws `draw` at `opacity` (nothing at 0).
template <typename Draw>
void withOpacity(QPainter& painter, double opacity, Draw&& draw)
{
    if (opacity <= 0.001) {
        return;
    }
    painter.save();
    // Multiplies the opacity already on the painter, so a fade inside a half-transparent widget
    // stays in proportion: 0.5 outside and 0.4 here draw at 0.2.
    painter.setOpacity(painter.opacity() * std::min(1.0, opacity));
    draw();
    painter.restore();
}

} // namespace

bool LCDWidget::isFreshUrgentLow() const
{
    const WidgetReading* r = state.reading();
    // The null check comes first, so a state without a reading counts as not urgent. An urgent low
    // that has gone stale doesn't count either, and the screen returns to its normal style.
    return r && r->freshness.isFresh() && r->status == corla::RangeStatus::urgentLow;
}

const LCDStyle& LCDWidget::screenStyle(bool isDark) const
{
    return LCDSkinStyles::screen(isDark, isFreshUrgentLow());
}

// Only the numbers and trend marks take this style; legends, graph and backplane keep the full
// screen style. Without a reading the result is the dimmed form too.
LCDStyle LCDWidget::valueStyle(const LCDStyle& screen) const
{
    const WidgetReading* r = state.reading();
    return r && r->freshness.isFresh() ? screen : LCDSkinStyles::dimmed(screen);
}

std::optional<QString> LCDWidget::statusLegend() const
{
    const WidgetReading* r = state.reading();
    // A note that needs attention shows even beside a fresh reading; other notes wait until the
    // reading is no longer fresh. Either one takes precedence over the demo tag, and a note held
    // back here lets the tag through.
    if (r && r->note
        && (r->note->as<CorlaEngine::ConnectionNotice::NeedsAttention>() || !r->freshness.isFresh())) {
        return shortTitle(*r->note).toUpper();
    }
    if (state.isDemo) {
        return QStringLiteral("DEMO");
    }
    return std::nullopt;
}

QString LCDWidget::smallValueText(const QLocale& locale) const
{
    const WidgetReading* r = state.reading();
    // A lost signal shows dashes instead of the last value, one for each of the three digit cells.
    if (!r || isLost(*r)) {
        return QStringLiteral("---");
    }
    return corla::LCDText::value(r->mgdL, state.unit, locale);
}

QString LCDWidget::unitLegend() const
{
    return state.unit == corla::GlucoseUnit::mmolL ? QStringLiteral("mmol/L") : QStringLiteral("mg/dL");
}

std::vector<LCDLegend> LCDWidget::trendLegends(const LCDStyle& screen, const QLocale& locale,
                                                const QTimeZone& timeZone) const
{
    const WidgetReading* r = state.reading();
    if (!r) {
        return {};
    }
    std::vector<LCDLegend> legends;
    // This first entry is added for every reading, so the list is empty only without one.
    // `paintFace` relies on that when it counts the gaps as size minus one, which would wrap
    // around for an empty list.
    legends.push_back({isLost(*r) ? QStringLiteral("no signal") : legendCased(r->trendTitle()), screen, 15, false,
                       false});
    // The rate's numbers in the LCD's ASCII digits, as every other number on the screen.
    if (const auto detail = r->trendDetail(state.unit, corla::LCDText::numberSymbols(locale), locale, timeZone)) {
        legends.push_back({legendCased(*detail), screen, legendSize, false, false});
    }
    if (r->fifteenMinuteDelta) {
        const QString delta = QString::fromStdString(
            corla::formatDelta(state.unit, *r->fifteenMinuteDelta, corla::LCDText::numberSymbols(locale)));
        legends.push_back({delta + u' ' + unitLegend() + QStringLiteral(" in 15 min"), screen, legendSize, false,
                           false});
    }
    return legends;
}

QString LCDWidget::shortAgeText() const
{
    const WidgetReading* r = state.reading();
    if (!r) {
        return {};
    }
    // A lost signal gives up its age here, where room is short; `longAgeText` keeps both.
    return isLost(*r) ? QStringLiteral("no signal") : corla::GlucoseText::shortAge(r->age);
}

QString LCDWidget::longAgeText(const QLocale& locale) const
{
    const WidgetReading* r = state.reading();
    if (!r) {
        return {};
    }
    if (isLost(*r)) {
        // Prefers the age carried by the freshness and falls back to the reading's own age when
        // that is absent.
        return QStringLiteral("no signal \u00B7 ") + corla::GlucoseText::shortAge(r->freshness.age().value_or(r->age));
    }
    return corla::GlucoseText::age(r->age, r->measuredAt, locale).toLower();
}

LCDWidget::TopRow LCDWidget::topRow(double width, const RenderContext&) const
{
    TopRow row;
    // The small trend face has no value in its face area or bottom row, so the top row carries it.
    // On the medium size the bottom row does.
    row.showsSmallValue = face == WidgetFace::trend && !isMedium() && state.reading();
    const auto legend = statusLegend();
    if (!legend) {
        return row;
    }
    // What is left of the row after the page indicator and 12 points of gaps.
    const double room = width - LCDPageIndicator::canvas.width() - 4 - 4 - 4;
    // The legend is measured in the lemon style but drawn in the screen's, so its width must not
    // depend on the style. Where a small value is shown, its width and the gap before it count as
    // well.
    const double needed = legendWidth(LCDLegend{*legend, LCDStyle::lemon(), legendSize, true, false})
                          + (row.showsSmallValue ? itemSpacing + smallValueWidth(smallValueTop) : 0);
    // The legend is shown whole or left out; the small value stays in both cases.
    row.showsLegend = needed <= room;
    return row;
}

// Lists what stands left of the age, in drawing order. `bottomRowVariant` measures this list and
// `paintBottomRow` draws it, so an item added here is counted and painted without further changes.
std::vector<LCDWidget::LeftItem> LCDWidget::leftPart() const
{
    const WidgetReading* r = state.reading();
    if (!r) {
        return {};
    }
    const bool lost = isLost(*r);
    std::vector<LeftItem> items;
    // With a lost signal the value is dashes, so the unit is dropped.
    const auto valueWithUnit = [&] {
        items.push_back({LeftItem::Kind::smallValue, {}});
        if (!lost) {
            items.push_back({LeftItem::Kind::legend, unitLegend()});
        }
    };
    switch (face) {
    case WidgetFace::value:
        if (!lost) {
            items.push_back({LeftItem::Kind::legend, unitLegend()});
        }
        break;
    case WidgetFace::trend:
        if (isMedium()) {
            // The small size shows the trend's title instead, as its value is already in the top
            // row.
            valueWithUnit();
        } else if (!lost) {
            items.push_back({LeftItem::Kind::legend, legendCased(r->trendTitle())});
        }
        break;
    case WidgetFace::graph:
        if (isMedium()) {
            valueWithUnit();
        }
        items.push_back({LeftItem::Kind::legend, QStringLiteral("12 h")});
        break;
    }
    return items;
}

// Picks the fullest form of the bottom row that fits: 0 is the left part with the long age, 1 the
// left part with the short age, 2 the short age alone. With a left part of 48, gap included, and a
// width of 130, a long age of 80 needs 48 + 16 + 80 = 144 and fails, while a short age of 30 needs
// 94 and gives 1.
int LCDWidget::bottomRowVariant(double width, const RenderContext& context) const
{
    double left = 0;
    for (const LeftItem& item : leftPart()) {
        // Each item brings its trailing gap, as in `paintBottomRow`, where x advances by width
        // plus gap.
        left += (item.kind == LeftItem::Kind::smallValue
                     ? smallValueWidth(smallValueBottom)
                     : legendWidth(LCDLegend{item.text, LCDStyle::lemon(), legendSize, false, false}))
                + itemSpacing;
    }
    const auto ageWidth = [](const QString& text) {
        return legendWidth(LCDLegend{text, LCDStyle::lemon(), legendSize, false, false});
    };
    const double spacer = itemSpacing + itemSpacing; // the spacer's least length and the gap after it
    if (left + spacer + ageWidth(longAgeText(context.locale)) <= width) {
        return 0;
    }
    if (left + spacer + ageWidth(shortAgeText()) <= width) {
        return 1;
    }
    return 2;
}

QRectF LCDWidget::screenRect(const QRectF& rect) const
{
    return rect.adjusted(screenInset, screenInset, -screenInset, -screenInset);
}

QRectF LCDWidget::contentRect(const QRectF& rect) const
{
    return screenRect(rect).adjusted(contentSide, contentTop, -contentSide, -contentBottom);
}

QSizeF LCDWidget::sizeThatFits(const RenderContext&) const
{
    return {isMedium() ? 364.0 : 170.0, 170.0};
}

// Sets the offset on a copy, leaving the caller's context as it was. `paint` passes this copy on
// to the content.
RenderContext LCDWidget::screenContext(const RenderContext& context) const
{
    RenderContext c = context;
    c.serviceClockOffset = state.serviceClockOffset;
    return c;
}

void LCDWidget::paint(QPainter& painter, const QRectF& rect, const RenderContext& outer) const
{
    const RenderContext context = screenContext(outer);
    const bool dark = context.isDark();
    // The channel and target must match those in `animationChannels`; the target is 1 for a fresh
    // urgent low and 0 otherwise.
    const double urgent = context.animated(urgentChannel(), isFreshUrgentLow() ? 1 : 0);
    // Both ends are for the same appearance, so only the urgency is blended. At 0 or 1 `blend`
    // returns the preset unchanged.
    const LCDStyle screen
        = LCDSkinStyles::blend(LCDSkinStyles::screen(dark, false), LCDSkinStyles::screen(dark, true), urgent);
    const QRectF glass = screenRect(rect);

    // The case and the screen around the content stay the same from one repaint to the next:
    // each side of the content is one picture, drawn once and copied. While the screen blends
    // into or out of the urgent style every frame differs, and they are drawn directly.
    const bool settled = urgent <= 0 || urgent >= 1;
    const auto layer = [&](std::string_view name, const std::function<void(QPainter&)>& draw) {
        if (!settled) {
            draw(painter);
            return;
        }
        // The key has to hold everything the drawing reads, or an outdated picture would be
        // copied. The panel's key takes in the glass, its radius and the style; the widget's
        // rectangle and the appearance are added for the case, and the name keeps the two layers
        // apart.
        corla::LayerKey what = corla::LayerKey(name);
        what.add(corla::LCDPanelLayers::key("lcd.screen", glass, screenRadius, screen).bytes()).add(rect).add(dark);
        corla::drawCachedLayer(painter, rect, what, draw);
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Bounds all three layers to the case's rounded outline and stays in force until the last
    // restore.
    painter.setClipPath(corla::continuousRoundedRect(rect, caseRadius), Qt::IntersectClip);
    layer("lcd.widget.under", [&](QPainter& p) {
        LCDCase::paintBody(p, rect, caseRadius, dark);
        p.save();
        p.setClipPath(corla::LCDPanelLayers::shape(glass, screenRadius), Qt::IntersectClip);
        corla::LCDPanelLayers::drawBackplane(p, glass, screenRadius, screen);
        p.restore();
    });

    // Confines the content to the glass. The clip is undone before the upper layer, which also
    // draws on the case around the screen.
    painter.save();
    painter.setClipPath(corla::LCDPanelLayers::shape(glass, screenRadius), Qt::IntersectClip);
    const QRectF area = contentRect(rect);
    // The order matters: a message comes before the signed-out text, and the last branch needs a
    // reading, because `paintFace` dereferences it unchecked.
    if (const WidgetMessage* m = state.message()) {
        LCDMessage{m->title, m->detail, screen, state.isDemo}.paint(painter, area, context);
    } else if (state.isSignedOut()) {
        LCDMessage{QStringLiteral("Sign in to see glucose"), QStringLiteral("Click to open Settings"), screen,
                   state.isDemo}
            .paint(painter, area, context);
    } else {
        paintReading(painter, area, screen, context);
    }
    painter.restore();

    layer("lcd.widget.over", [&](QPainter& p) {
        p.save();
        p.setClipPath(corla::LCDPanelLayers::shape(glass, screenRadius), Qt::IntersectClip);
        corla::LCDPanelLayers::drawSheenAndRim(p, glass, screenRadius, screen);
        p.restore();

        // The sunken rim just outside the screen: dark above, light below.
        const QRectF rimRect = glass.adjusted(-1, -1, 1, 1);
        // The gradient runs straight down the left edge, so its colour depends on height alone.
        QLinearGradient rim(rimRect.topLeft(), rimRect.bottomLeft());
        rim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.3F));
        rim.setColorAt(1, QColor::fromRgbF(1, 1, 1, dark ? 0.08F : 0.55F));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(rim), 1));
        // The half-point inset centres the one-point pen between the glass and the outset
        // rectangle. With the glass's left edge at 10, the outset edge is at 9, the path at 9.5,
        // and the stroke covers 9 to 10 without touching the glass.
        p.drawPath(corla::insetContinuousRoundedRect(rimRect, screenRadius, 0.5));
        p.restore();

        LCDCase::paintRim(p, rect, caseRadius, dark);
    });
    painter.restore();
}

// Splits the area into two rows of fixed height at the edges and gives the face what remains
// between them. In an area too low for both rows the face's height stops at zero instead of
// turning negative. Needs a state with a reading.
void LCDWidget::paintReading(QPainter& painter, const QRectF& area, const LCDStyle& screen,
                             const RenderContext& context) const
{
    const QRectF top(area.left(), area.top(), area.width(), topRowHeight);
    const QRectF bottom(area.left(), area.bottom() - bottomRowHeight, area.width(), bottomRowHeight);
    const QRectF faceArea(area.left(), top.bottom() + rowSpacing, area.width(),
                          std::max(0.0, bottom.top() - rowSpacing - top.bottom() - rowSpacing));
    paintTopRow(painter, top, screen, context);

    // A face change cross-fades the face area.
    const auto change = context.transition(faceChannel());
    // The transition carries the earlier face as a number, so it is rounded and turned back into a
    // face. If no face matches, the present one is drawn without a fade.
    const auto from = change ? widgetFaceFromRawValue(static_cast<int>(std::lround(change->from))) : std::nullopt;
    if (change && from && *from != face && change->progress < 1) {
        const corla::CrossFade fade = corla::CrossFade::at(std::clamp(change->progress, 0.0, 1.0));
        // The outgoing face goes down first and the incoming one over it. The rows stay outside
        // the fade and change at once.
        withOpacity(painter, fade.outgoing, [&] { paintFace(painter, faceArea, *from, screen, context); });
        withOpacity(painter, fade.incoming, [&] { paintFace(painter, faceArea, face, screen, context); });
    } else {
        paintFace(painter, faceArea, face, screen, context);
    }
    paintBottomRow(painter, bottom, screen, context);
}

// Draws the face passed as `shown`, which during a cross-fade can differ from the member `face`.
// The reading must exist, since it is dereferenced without a check.
void LCDWidget::paintFace(QPainter& painter, const QRectF& area, WidgetFace shown, const LCDStyle& screen,
                          const RenderContext& context) const
{
    const WidgetReading& r = *state.reading();
    const LCDStyle values = valueStyle(screen);
    // A lost signal has no current trend, so the last known arrow is not shown.
    const corla::TrendArrow trend = isLost(r) ? corla::TrendArrow::unknown : r.trendOrUnknown();
    switch (shown) {
    case WidgetFace::value: {
        const corla::LCDGlucoseDisplay display(r.mgdL, state.unit, r.freshness, r.status, valueDigitHeight(), values,
                                               false);
        const QSizeF d = display.sizeThatFits(context);
        const double rose = isMedium() ? 92 : 0;
        // On the medium size digits and rose are centred as one group. Digits 120 wide make 120 +
        // 24 + 92 = 236; around a centre of 170 the digits start at 52 and the rose at 196. The
        // small size centres the digits alone.
        const double width = d.width() + (isMedium() ? 24 + rose : 0);
        const double left = area.center().x() - width / 2;
        display.paint(painter, QRectF(left, area.center().y() - d.height() / 2, d.width(), d.height()), context);
        if (isMedium()) {
            corla::LCDTrendIndicator(trend, values)
                .paint(painter, QRectF(left + d.width() + 24, area.center().y() - rose / 2, rose, rose), context);
        }
        break;
    }
    case WidgetFace::trend: {
        const corla::LCDTrendIndicator indicator(trend, values);
        if (!isMedium()) {
            indicator.paint(painter, area, context);
            break;
        }
        const double roseWidth = std::min(96.0, area.width());
        indicator.paint(painter, QRectF(area.left(), area.top(), roseWidth, area.height()), context);
        const std::vector<LCDLegend> legends = trendLegends(screen, context.locale, context.timeZone);
        double height = 0;
        for (const LCDLegend& l : legends) {
            height += l.sizeIn(std::nullopt).height();
        }
        // Gaps lie between the lines only: three legends have two gaps, 8 points in all. The block
        // is then centred on the area's height.
        height += 4 * static_cast<double>(legends.size() - 1);
        double y = area.center().y() - height / 2;
        const double x = area.left() + roseWidth + 16;
        painter.save();
        // Legends are laid out at their natural width and not shortened, so the clip cuts a long
        // one at the area's right edge.
        painter.setClipRect(QRectF(x, area.top(), std::max(0.0, area.right() - x), area.height()), Qt::IntersectClip);
        for (const LCDLegend& l : legends) {
            const QSizeF s = l.sizeIn(std::nullopt);
            l.paint(painter, QRectF(x, y, s.width(), s.height()), context);
            y += s.height() + 4;
        }
        painter.restore();
        break;
    }
    case WidgetFace::graph:
        // Takes the full screen style rather than the dimmed one, so the graph keeps its strength
        // when the reading is no longer fresh.
        corla::LCDGraph(r.history, r.targetRange, graphWindow, state.now, graphColumns(), graphRows, screen,
                        state.unit)
            .paint(painter, area, context);
        break;
    }
}

// Fills the row from both ends: the page indicator at the left, then the small value and the
// status legend from the right edge inwards. The indicator follows the member `face`, so it
// switches at the start of a cross-fade.
void LCDWidget::paintTopRow(QPainter& painter, const QRectF& row, const LCDStyle& screen,
                            const RenderContext& context) const
{
    LCDPageIndicator{face, screen}.paint(painter, QRectF(row.left(), row.top(), 27, row.height()), context);
    const TopRow fit = topRow(row.width(), context);
    double right = row.right();
    if (fit.showsSmallValue) {
        const double w = smallValueWidth(smallValueTop);
        corla::SevenSegmentDisplay(smallValueText(context.locale), smallValueTop, valueStyle(screen), 3)
            .paint(painter, QRectF(right - w, row.top(), w, row.height()), context);
        right -= w + itemSpacing;
    }
    if (fit.showsLegend) {
        // Dereferencing is sound because `topRow` assigns `showsLegend` only after it has found a
        // legend.
        const LCDLegend legend{*statusLegend(), screen, legendSize, true, false};
        const double w = legendWidth(legend);
        legend.paint(painter, QRectF(right - w, row.top(), w, row.height()), context);
    }
}

void LCDWidget::paintBottomRow(QPainter& painter, const QRectF& row, const LCDStyle& screen,
                               const RenderContext& context) const
{
    const int variant = bottomRowVariant(row.width(), context);
    const LCDLegend age{variant == 0 ? longAgeText(context.locale) : shortAgeText(), screen, legendSize, false, false};
    const double ageWidth = legendWidth(age);
    // The age is drawn in every variant and aligned to the right edge, so the left part never
    // moves it.
    age.paint(painter, QRectF(row.right() - ageWidth, row.top(), ageWidth, row.height()), context);
    if (variant == 2) {
        return;
    }
    // Repeats the widths and gaps that `bottomRowVariant` added up. If one side changes without
    // the other, the left part can run into the age.
    double x = row.left();
    for (const LeftItem& item : leftPart()) {
        if (item.kind == LeftItem::Kind::smallValue) {
            const double w = smallValueWidth(smallValueBottom);
            corla::SevenSegmentDisplay(smallValueText(context.locale), smallValueBottom, valueStyle(screen), 3)
                .paint(painter, QRectF(x, row.top(), w, row.height()), context);
            x += w + itemSpacing;
        } else {
            const LCDLegend legend{item.text, screen, legendSize, false, false};
            const double w = legendWidth(legend);
            legend.paint(painter, QRectF(x, row.top(), w, row.height()), context);
            x += w + itemSpacing;
        }
    }
}

corla::AccessibleText LCDWidget::accessibility(const RenderContext&) const
{
    // The widget view speaks the whole widget as one element.
    return {};
}

// Declares the values whose changes are animated; `paint` and `paintReading` read them back
// through the same channel names. The face travels as its raw number, which `paintReading` uses to
// find the face to fade from, so the numbers must convert back to faces.
std::vector<corla::AnimationChannel> LCDWidget::animationChannels(const RenderContext&) const
{
    // Both blends run whatever the Reduce Motion setting: they fade, nothing moves.
    corla::Corla::Animation ease;
    ease.kind = corla::Corla::Animation::Kind::easeOut;
    ease.duration = WidgetStyle::lcdEase().duration;
    corla::AnimationChannel faceChange{faceChannel(), static_cast<double>(rawValue(state.faceOnShow(face))), ease};
    faceChange.keepsCurveUnderReduceMotion = true;
    corla::AnimationChannel urgentBlend{urgentChannel(), isFreshUrgentLow() ? 1.0 : 0.0, ease};
    urgentBlend.keepsCurveUnderReduceMotion = true;
    return {faceChange, urgentBlend};
}

} // namespace FeatureWidget
