/*
 * Measures, draws and describes the glucose label for the menu bar. The content's state picks one
 * of three drawings: an app glyph when signed out or needing attention, a pill for an urgent low,
 * or a row of number, delta and badge. sizeThatFits and paint both build the row through
 * layoutFor, so the measured width matches what is drawn. templateWidth sets a minimum from sample
 * readings, which keeps the label from changing width with ordinary changes of value.
 */
#include "FeatureMenuBar/Label/MenuBarLabel.h"

#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaDesign/Views/TrendBadge.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace FeatureMenuBar {

using LabelParts::AppGlyph;
using LabelParts::CueSymbol;
using LabelParts::DashedRing;
using LabelParts::DeltaSlot;
using LabelParts::Ink;
using LabelParts::KnockoutBadge;
using LabelParts::NoSignalRing;
using LabelParts::NumberSlot;
using LabelParts::PlaceholderBars;
using LabelParts::StatusKeyline;
using LabelParts::TextBox;
using LabelParts::UrgentPill;
using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using C = MenuBarLabelContent;

namespace {

// One state laid out: its number part, an optional delta slot and an optional badge.
struct Layout {
    enum class Number { none, value, staleValue, bars };
    Number number = Number::none;
    QString numberText;
    bool hasDelta = false;
    DeltaSlot delta;
    std::optional<double> badgeDiameter;
    C::State state;

    // The row's extents are the larger of the number's and the delta's, so both can sit on one
    // baseline.
    double rowAscent = 0;
    double rowDescent = 0;
    double numberWidth = 0;
    double deltaWidth = 0;

    double textWidth() const { return numberWidth + (hasDelta ? 3 + deltaWidth : 0); }
    // Gaps count only between parts that are present. A number 30 wide with a delta of 20 gives
    // 53, a number of 30 with a badge of 15 gives 49, and a badge of 16 alone gives 16.
    double width() const
    {
        double w = textWidth();
        if (badgeDiameter) {
            w += (w > 0 ? 4 : 0) + *badgeDiameter;
        }
        return w;
    }
};

// Chooses the parts for a state and style and measures them without painting. Signed-out and
// needs-attention contents do not get here, because both callers that pass live content handle
// them first.
Layout layoutFor(const C::State& state, corla::GlucoseUnit unit, MenuBarStyle style, bool isTemplate, const Ink& ink)
{
    Layout l;
    l.state = state;
    const auto* current = std::get_if<C::Current>(&state);
    // No number is laid out in this style, whatever the state, so the badge is the whole label.
    if (style == MenuBarStyle::arrowOnly) {
        l.badgeDiameter = 16;
        return l;
    }
    const QLocale& locale = ink.context.locale;
    TextBox box;
    if (current) {
        l.number = Layout::Number::value;
        l.numberText = MenuBarLabel::valueText(current->mgdL, unit, locale);
        box = NumberSlot{l.numberText, unit}.box(ink);
    } else if (const auto* stale = std::get_if<C::Stale>(&state)) {
        l.number = Layout::Number::staleValue;
        l.numberText = MenuBarLabel::valueText(stale->mgdL, unit, locale);
        box = NumberSlot{l.numberText, unit}.box(ink);
    } else {
        l.number = Layout::Number::bars;
        box = PlaceholderBars{unit}.box(ink);
    }
    l.numberWidth = box.width;
    l.rowAscent = box.ascent;
    l.rowDescent = box.descent;
    // Only a current reading gets a delta slot; a stale value or placeholder bars leave it out
    // even in this style.
    if (style == MenuBarStyle::valueAndDelta && current) {
        l.hasDelta = true;
        l.delta = DeltaSlot{current->deltaMgdL, unit, isTemplate};
        const TextBox d = l.delta.box(ink);
        l.deltaWidth = d.width;
        l.rowAscent = std::max(l.rowAscent, d.ascent);
        l.rowDescent = std::max(l.rowDescent, d.descent);
    }
    // The badge is dropped only for a current reading in a style without an arrow. With the
    // value-only style, a current reading shows just its number, while a stale one still gets a
    // badge of 15 to mark its state.
    if (!(current && style != MenuBarStyle::valueAndArrow)) {
        l.badgeDiameter = 15;
    }
    return l;
}

QString fromView(std::string_view text)
{
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Names the symbol for states whose badge is a plain cue. Current, waiting and signal-lost states
// are drawn by paintBadge before it asks for a name, so they have no entry here.
QString cueSymbolName(const C::State& state)
{
    if (std::holds_alternative<C::Stale>(state)) {
        return QStringLiteral("clock");
    }
    if (const auto* off = std::get_if<C::Offline>(&state)) {
        switch (off->reason) {
        case C::OfflineReason::network:
            return fromView(corla::StatusChipKind::offline().symbolName());
        case C::OfflineReason::service: return QStringLiteral("exclamationmark.icloud");
        case C::OfflineReason::paused: return QStringLiteral("pause.circle");
        }
    }
    if (std::holds_alternative<C::WarmingUp>(state)) {
        return fromView(corla::StatusChipKind::sensorWarmingUp(std::nullopt).symbolName());
    }
    if (std::holds_alternative<C::SensorEnded>(state)) {
        return fromView(corla::StatusChipKind::sensorEnded().symbolName());
    }
    return {};
}

void paintBadge(QPainter& p, const QRectF& box, const C::State& state, double d, MenuBarTint tint, const Ink& ink)
{
    if (const auto* current = std::get_if<C::Current>(&state)) {
        // In monochrome the badge is given only the trend; the status colour and the keyline
        // belong to the tinted form below.
        if (tint == MenuBarTint::monochrome) {
            KnockoutBadge{current->trend, d}.paint(p, box, ink);
            return;
        }
        const auto badge = corla::TrendBadge::make(current->trend, current->status, d, true);
        badge.paint(p, box, ink.context);
        QPainterPath circle;
        circle.addEllipse(box);
        // Painted after the badge so that the keyline lies on top of its edge.
        StatusKeyline::paint(p, circle, ink);
        return;
    }
    if (std::holds_alternative<C::Waiting>(state)) {
        DashedRing{d}.paint(p, box, ink.secondary());
        return;
    }
    if (std::holds_alternative<C::SignalLost>(state)) {
        NoSignalRing{d}.paint(p, box, ink);
        return;
    }
    CueSymbol{cueSymbolName(state), d}.paint(p, box, ink.primary);
}

// The number takes the status colour only in a tinted style without the arrow badge. With
// valueAndArrow the badge already carries the status, so the number keeps the primary ink.
QColor numberColor(const C::Current& current, MenuBarStyle style, MenuBarTint tint, const Ink& ink)
{
    if (tint == MenuBarTint::monochrome || style == MenuBarStyle::valueAndArrow) {
        return ink.primary;
    }
    return corla::GlucosePalette::color(corla::GlucoseColorRole::text, current.status, ink.context.statusVariant());
}

/// Draws a layout with its right edge at `right`, centred on `centreY`.
void paintLayout(QPainter& p, const Layout& l, double right, double centreY, MenuBarStyle style, MenuBarTint tint,
                 corla::GlucoseUnit unit, const Ink& ink)
{
    // Starting from the right edge leaves any spare width on the left, so the label's trailing end
    // stays in place when its content gets narrower.
    double x = right - l.width();
    if (l.number != Layout::Number::none) {
        const double rowHeight = l.rowAscent + l.rowDescent;
        // Centres the row's full height and then steps down by the ascent. With an ascent of 10, a
        // descent of 4 and a centre at 11, the top is at 4 and the baseline at 14.
        const double baseline = centreY - rowHeight / 2 + l.rowAscent;
        const QRectF numberRect(x, baseline - l.rowAscent, l.numberWidth, rowHeight);
        switch (l.number) {
        case Layout::Number::value:
            // std::get throws for any other state, so this relies on layoutFor choosing
            // Number::value only for a current reading.
            NumberSlot{l.numberText, unit}.paint(p, numberRect, baseline,
                                                 numberColor(std::get<C::Current>(l.state), style, tint, ink), ink);
            break;
        case Layout::Number::staleValue:
            NumberSlot{l.numberText, unit}.paint(p, numberRect, baseline, ink.secondary(), ink);
            break;
        case Layout::Number::bars: {
            const TextBox box = PlaceholderBars{unit}.box(ink);
            PlaceholderBars{unit}.paint(p, QRectF(x, baseline - box.ascent, box.width, box.height()), ink.secondary());
            break;
        }
        case Layout::Number::none: break;
        }
        // The steps of 3 and 4 repeat the gaps in textWidth and width. Change them together, or
        // the badge no longer ends at the right edge.
        x += l.numberWidth;
        if (l.hasDelta) {
            x += 3;
            l.delta.paint(p, QRectF(x, numberRect.top(), l.deltaWidth, rowHeight), baseline, ink);
            x += l.deltaWidth;
        }
        x += 4;
    }
    if (l.badgeDiameter) {
        const double d = *l.badgeDiameter;
        paintBadge(p, QRectF(x, centreY - d / 2, d, d), l.state, d, tint, ink);
    }
}

Ink inkFor(const MenuBarLabel& label, const corla::RenderContext& context)
{
    return Ink{context, label.ink, label.displayScale};
}

// Used for measuring only and never painted. layoutFor reads just its value and delta, so the
// trend and status here do not affect the width.
const C::State templateReading = C::Current{300, corla::TrendArrow::stable, corla::RangeStatus::inRange, 0.0};

} // namespace

// Rows and pills both format their number here, so a reading looks the same in either.
QString MenuBarLabel::valueText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    return corla::GlucoseText::value(mgdL, unit, locale);
}

// Picks the pill's parts by style, so an urgent low shows the same kinds of information as the row
// it replaces. A missing delta is left out and the value stands alone.
UrgentPill::Parts MenuBarLabel::pillParts(double mgdL, corla::TrendArrow trend, std::optional<double> deltaMgdL,
                                          const QLocale& locale) const
{
    UrgentPill::Parts parts;
    const QString value = valueText(mgdL, content.unit, locale);
    switch (style) {
    case MenuBarStyle::valueAndArrow:
        parts.value = value;
        parts.trend = trend;
        break;
    case MenuBarStyle::valueOnly: parts.value = value; break;
    case MenuBarStyle::valueAndDelta:
        parts.value = value;
        if (deltaMgdL) {
            parts.delta = corla::GlucoseText::delta(*deltaMgdL, content.unit, locale);
        }
        break;
    case MenuBarStyle::arrowOnly: parts.trend = trend; break;
    }
    return parts;
}

// Takes the wider of a sample row and a sample pill, so a switch between them at an urgent low
// does not resize the label. If the row measures 60 and the pill 52, the result is 60. It depends
// on unit, style, tint and context, not on the reading shown.
double MenuBarLabel::templateWidth(const corla::RenderContext& context) const
{
    const Ink ink = inkFor(*this, context);
    const double layout = layoutFor(templateReading, content.unit, style, true, ink).width();
    const double pillValue = content.unit == corla::GlucoseUnit::mgdL ? 54 : 52;
    const double pill =
        UrgentPill{pillParts(pillValue, corla::TrendArrow::fallingQuickly, -88, context.locale), tint}.idealSize(ink).width();
    return std::max(layout, pill);
}

QSizeF MenuBarLabel::sizeThatFits(const corla::RenderContext& context) const
{
    if (content.as<C::SignedOut>()) {
        return AppGlyph{false}.size();
    }
    if (content.as<C::NeedsAttention>()) {
        return AppGlyph{true}.size();
    }
    double w = templateWidth(context);
    // The template width is a floor that a wider row can exceed: with a template of 60, a stale
    // row of 68 gives 68. An urgent low skips this step, as its pill is drawn across whatever
    // width the label has.
    if (!content.isUrgentLow()) {
        w = std::max(w, layoutFor(content.state, content.unit, style, false, inkFor(*this, context)).width());
    }
    return {w, height};
}

void MenuBarLabel::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const Ink ink = inkFor(*this, context);
    if (content.as<C::SignedOut>() || content.as<C::NeedsAttention>()) {
        const AppGlyph glyph{content.as<C::NeedsAttention>() != nullptr};
        glyph.paint(painter, QRectF(rect.topLeft(), glyph.size()), ink);
        return;
    }
    // Vertical placement uses the fixed label height from the top of the rectangle; the
    // rectangle's own height is not consulted.
    const double centreY = rect.top() + height / 2;
    if (const auto* current = content.as<C::Current>(); current && content.isUrgentLow()) {
        const UrgentPill pill{pillParts(current->mgdL, current->trend, current->deltaMgdL, context.locale), tint};
        pill.paint(painter, QRectF(rect.left(), rect.top(), rect.width(), height), ink);
        return;
    }
    // The same call as in sizeThatFits, with isTemplate false; if the two differed, the row could
    // be wider than the space measured for it.
    const Layout l = layoutFor(content.state, content.unit, style, false, ink);
    paintLayout(painter, l, rect.right(), centreY, style, tint, content.unit, ink);
}

// Builds the sentence from the content alone, so style and tint do not alter it. A current reading
// gives value, trend and status in that order, and the trend is skipped when it has no phrase. The
// last branch catches states without their own wording, so a newly added state would be spoken as
// "no current reading".
QString MenuBarLabel::spokenLabel(const QLocale& locale) const
{
    return std::visit(
        [&](const auto& s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, C::Offline>) {
                return QStringLiteral("Glucose, can\u2019t reach LibreLinkUp");
            } else if constexpr (std::is_same_v<S, C::Current>) {
                QString text = QStringLiteral("Glucose, ") + corla::GlucoseText::spokenValue(s.mgdL, content.unit, locale);
                if (const auto trend = trendPhrase(s.trend)) {
                    text += QStringLiteral(", ") + asciiLower(*trend);
                }
                return text + QStringLiteral(", ") + asciiLower(statusPhrase(s.status));
            } else if constexpr (std::is_same_v<S, C::Stale>) {
                return QStringLiteral("Glucose, ") + corla::GlucoseText::spokenValue(s.mgdL, content.unit, locale)
                    + QStringLiteral(", out of date");
            } else if constexpr (std::is_same_v<S, C::SignedOut>) {
                return QStringLiteral("Quarnel Brenlowe, not signed in");
            } else if constexpr (std::is_same_v<S, C::NeedsAttention>) {
                return QStringLiteral("Quarnel Brenlowe needs your attention");
            } else if constexpr (std::is_same_v<S, C::Waiting>) {
                return QStringLiteral("Glucose, no reading yet");
            } else if constexpr (std::is_same_v<S, C::WarmingUp>) {
                return QStringLiteral("Glucose, sensor warming up");
            } else if constexpr (std::is_same_v<S, C::SensorEnded>) {
                return QStringLiteral("Glucose, sensor ended");
            } else {
                return QStringLiteral("Glucose, no current reading");
            }
        },
        content.state);
}

// The label is exposed as a single image named by the spoken sentence, with the second text left
// empty.
corla::AccessibleText MenuBarLabel::accessibility(const corla::RenderContext& context) const
{
    return {spokenLabel(context.locale), QString(), corla::AccessibleRole::image};
}

} // namespace FeatureMenuBar
