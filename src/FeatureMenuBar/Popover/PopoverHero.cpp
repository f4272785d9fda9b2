/*
 * Turns the store and the display state into a finished description of the big reading, then
 * measures, paints and speaks it. make decides everything that depends on the store, so the later
 * steps read just the struct's own fields. Whether `current` is set splits the rest in two: with
 * it the second row holds the change and the age, without it a chip or age label and the
 * last-reading line. paint repeats the layout for its rectangles, so both must branch on the same
 * conditions.
 */
#include "FeatureMenuBar/Popover/PopoverHero.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/DeltaLabel.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaEngine/GlucoseStore.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include <algorithm>

namespace FeatureMenuBar {

using corla::Freshness;
using Display = CorlaEngine::GlucoseDisplayState;

namespace {

constexpr double rowSpacing = 4;
constexpr double itemSpacing = 8;
const corla::CorlaFont subheadline = corla::font(corla::TextStyle::subheadline);

corla::CorlaFont lineFont()
{
    // Digits of equal width keep the line from shifting sideways as its numbers change.
    return subheadline.withMonospacedDigits();
}

} // namespace

PopoverHero PopoverHero::make(const CorlaEngine::GlucoseStore& store, const Display& display, corla::Date now,
                              const QLocale& locale, const QTimeZone& timeZone)
{
    PopoverHero hero;
    hero.now = now;
    hero.unit = store.unit();
    // With no reading at all the defaults stand: no trailing item, no second row, and `latest`
    // holds no measured value.
    if (!store.latest()) {
        return hero;
    }
    hero.latest = *store.latest();
    // Being live is not enough: the store may still have no current reading for this moment, and
    // the hero then takes the not-current path.
    hero.current = display.isLive() ? store.currentReading(now) : std::nullopt;
    // Three cases. A current reading takes the stored freshness, or fresh if there is none.
    // Without one, a stored freshness that is already old is kept, so signal loss stays signal
    // loss. A stored "fresh", or none, becomes stale with the reading's real age, as when the
    // display is delayed while the store still counts the reading as fresh.
    const std::optional<Freshness> stored = store.freshness(now);
    if (hero.current) {
        hero.freshness = stored.value_or(Freshness::fresh());
    } else if (stored && !stored->isFresh()) {
        hero.freshness = *stored;
    } else {
        // Never presented as current unless the display is live.
        hero.freshness = Freshness::stale(store.age(hero.latest, now));
    }
    hero.status = store.status(hero.latest.mgdL);
    // The tint needs both an urgent low and a current reading; an old urgent low stays neutral so
    // that it does not look like an alarm for now.
    hero.style = hero.status == corla::RangeStatus::urgentLow && hero.current ? corla::GlucoseValueStyle::statusTinted
                                                                             : corla::GlucoseValueStyle::neutral;
    // The chip goes before the age label. Signal loss without a current reading gets neither,
    // because its age belongs to the second row.
    if (hero.current && hero.status) {
        hero.trailing = Trailing::statusChip;
    } else if (hero.freshness.kind() == Freshness::Kind::stale) {
        hero.trailing = Trailing::ageLabel;
    }

    if (hero.current) {
        hero.delta = store.currentFiveMinuteDelta(now);
        hero.showsLiveIndicator = !store.connectionNotice(now).has_value();
        // Returning here leaves the fields of the other second row at their defaults, which
        // accessibility relies on: a set lastReadingLine would replace the spoken value.
        return hero;
    }
    const bool signalLoss = hero.freshness.kind() == Freshness::Kind::signalLoss;
    // Asks for the age at the end of the last-reading line. It is set just in the final branch,
    // where no chip or age label stands in front of that line.
    bool suffix = false;
    if (const auto* w = display.as<Display::SensorWarmingUp>()) {
        // Warming up and an ended sensor are worth a row even without signal loss; the chip then
        // stands there with no line after it.
        hero.showsSecondRow = true;
        hero.rowItem = RowItem::chip;
        hero.rowChip = corla::StatusChipKind::sensorWarmingUp(w->remaining);
    } else if (display.as<Display::SensorEnded>()) {
        hero.showsSecondRow = true;
        hero.rowItem = RowItem::chip;
        hero.rowChip = corla::StatusChipKind::sensorEnded();
    } else if (display.as<Display::SignalLost>()) {
        // Below signal loss the row stays hidden, since the stale reading already has its age
        // label beside the value. rowItem is set all the same, so showsSecondRow must be checked
        // before it is used.
        hero.showsSecondRow = signalLoss;
        hero.rowItem = RowItem::ageLabel;
    } else if (const auto* d = display.as<Display::Delayed>()) {
        hero.showsSecondRow = signalLoss;
        hero.rowItem = RowItem::chip;
        hero.rowChip = corla::StatusChipKind::delayed(d->age);
    } else {
        hero.showsSecondRow = signalLoss;
        suffix = true;
    }
    if (signalLoss) {
        // Both texts start from this one converted moment, so the line on screen and the spoken
        // sentence name the same time.
        const corla::Date measuredAt = store.localDate(hero.latest.date);
        hero.lastReadingLine = PopoverTexts::lastReadingLine(
            hero.latest.mgdL, hero.unit, measuredAt, now,
            suffix ? std::optional<double>(store.age(hero.latest, now)) : std::nullopt, locale, timeZone);
        hero.lastReadingWhen = PopoverTexts::lastReadingWhen(measuredAt, now, locale, timeZone);
    }
    return hero;
}

corla::GlucoseReadout PopoverHero::readout() const
{
    return corla::GlucoseReadout(latest.mgdL, latest.trend, unit, corla::GlucoseValueSize::large, freshness, status,
                                 style, false);
}

// Rectangles are relative to the hero's own top left, and paint shifts them to where it draws.
// delta and age are filled for a current reading, item and line for the other second row.
struct PopoverHero::Layout {
    QRectF readout;
    QRectF trailing;
    // Second row.
    QRectF delta;
    QRectF age;
    QRectF item;
    QRectF line;
    bool lineWraps = false;
    double height = 0;
};

namespace {

corla::FreshnessLabel ageLabel(const PopoverHero& hero, bool live)
{
    return corla::FreshnessLabel{hero.latest.date, hero.now, live, subheadline};
}

corla::DeltaLabel deltaLabel(const PopoverHero& hero)
{
    return corla::DeltaLabel{hero.delta, hero.unit, 300, corla::DeltaLabel::Style::full, subheadline};
}

// An empty size tells layout that there is no item, so it reserves no gap before the line.
QSizeF rowItemSize(const PopoverHero& hero, const corla::RenderContext& c)
{
    switch (hero.rowItem) {
    case PopoverHero::RowItem::chip:
        return hero.rowChip ? corla::StatusChip(*hero.rowChip, corla::StatusChip::Size::small).sizeThatFits(c) : QSizeF();
    case PopoverHero::RowItem::ageLabel: return ageLabel(hero, false).sizeThatFits(c);
    case PopoverHero::RowItem::none: break;
    }
    return {};
}

} // namespace

PopoverHero::Layout PopoverHero::layout(const corla::RenderContext& c) const
{
    Layout l;
    const QSizeF readoutSize = readout().sizeThatFits(c);
    QSizeF trailingSize;
    if (trailing == Trailing::statusChip && status) {
        trailingSize = corla::StatusChip(corla::StatusChipKind::glucose(*status), corla::StatusChip::Size::small)
                           .sizeThatFits(c);
    } else if (trailing == Trailing::ageLabel) {
        trailingSize = ageLabel(*this, false).sizeThatFits(c);
    }
    // The taller of the two sets the row's height and the other is centred in it: a chip 20 high
    // beside a readout 40 high starts at 10.
    const double row1 = std::max(readoutSize.height(), trailingSize.height());
    l.readout = QRectF(0, (row1 - readoutSize.height()) / 2, std::min(readoutSize.width(), width), readoutSize.height());
    l.trailing = QRectF(width - trailingSize.width(), (row1 - trailingSize.height()) / 2, trailingSize.width(),
                        trailingSize.height());
    double y = row1;

    if (current) {
        const QSizeF d = deltaLabel(*this).sizeThatFits(c);
        const QSizeF a = ageLabel(*this, showsLiveIndicator).sizeThatFits(c);
        const double h = std::max(d.height(), a.height());
        y += rowSpacing;
        // Change and age share a bottom edge: with heights 14 and 18 the change starts 4 lower.
        // The age keeps its full width and the change gives way: at width 328 with an age 90 wide,
        // it gets at most 328 - 90 - 8 = 230.
        l.delta = QRectF(0, y + h - d.height(), std::min(d.width(), width - a.width() - itemSpacing), d.height());
        l.age = QRectF(width - a.width(), y + h - a.height(), a.width(), a.height());
        y += h;
    } else if (showsSecondRow) {
        y += rowSpacing;
        const QSizeF item = rowItemSize(*this, c);
        const corla::CorlaFont f = lineFont();
        const QString text = lastReadingLine.value_or(QString());
        const double lineWidth = text.isEmpty() ? 0 : corla::TextLine::width(text, f);
        const double lineHeight = text.isEmpty() ? 0 : corla::TextLine::ascent(f) + corla::TextLine::descent(f);
        const double gap = item.isEmpty() || text.isEmpty() ? 0 : itemSpacing;
        // An exact fit stays on one line. At width 328 a chip 120 wide, the gap of 8 and a line of
        // 200 just fit; a line of 201 goes below the chip.
        if (item.width() + gap + lineWidth <= width) {
            const double h = std::max(item.height(), lineHeight);
            l.item = QRectF(0, y + (h - item.height()) / 2, item.width(), item.height());
            l.line = QRectF(item.width() + gap, y + (h - lineHeight) / 2, lineWidth, lineHeight);
            y += h;
        } else {
            // Too wide for one line: the item above, the line wrapping freely under it.
            l.item = QRectF(0, y, item.width(), item.height());
            y += item.height() + (item.isEmpty() ? 0 : rowSpacing);
            const QSizeF wrapped = corla::WrappedText{text, f}.sizeFor(width);
            l.line = QRectF(0, y, width, wrapped.height());
            l.lineWraps = true;
            y += wrapped.height();
        }
    }
    l.height = y;
    return l;
}

QSizeF PopoverHero::sizeThatFits(const corla::RenderContext& context) const
{
    return {width, layout(context).height};
}

void PopoverHero::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& c) const
{
    // Laid out at the `width` field, as in sizeThatFits; the given rectangle supplies just the
    // origin, so a wider one does not spread the rows.
    const Layout l = layout(c);
    const QPointF o = rect.topLeft();
    readout().paint(painter, l.readout.translated(o), c);
    if (trailing == Trailing::statusChip && status) {
        corla::StatusChip(corla::StatusChipKind::glucose(*status), corla::StatusChip::Size::small)
            .paint(painter, l.trailing.translated(o), c);
    } else if (trailing == Trailing::ageLabel) {
        ageLabel(*this, false).paint(painter, l.trailing.translated(o), c);
    }
    if (current) {
        deltaLabel(*this).paint(painter, l.delta.translated(o), c);
        ageLabel(*this, showsLiveIndicator).paint(painter, l.age.translated(o), c);
        return;
    }
    if (!showsSecondRow) {
        return;
    }
    if (rowItem == RowItem::chip && rowChip) {
        corla::StatusChip(*rowChip, corla::StatusChip::Size::small).paint(painter, l.item.translated(o), c);
    } else if (rowItem == RowItem::ageLabel) {
        ageLabel(*this, false).paint(painter, l.item.translated(o), c);
    }
    if (lastReadingLine) {
        const QColor secondary = corla::foregroundColor(corla::ForegroundStyle::secondary, c);
        // The wrapped height was measured with WrappedText at this font, so it must be drawn the
        // same way; drawTextLine would put it all on one line.
        if (l.lineWraps) {
            corla::WrappedText{*lastReadingLine, lineFont()}.paint(painter, l.line.translated(o), secondary);
        } else {
            corla::drawTextLine(painter, l.line.translated(o), *lastReadingLine, lineFont(), secondary);
        }
    }
}

corla::AccessibleText PopoverHero::accessibility(const corla::RenderContext& context) const
{
    corla::AccessibleText text = readout().accessibility(context);
    // A second version of the sentence, built alongside the first: what is added to text.value is
    // added here too, except the age.
    QString withoutAge = text.heardPart();
    if (current) {
        // What the second row shows is said too: the change, then the age.
        if (delta) {
            const QString change = QStringLiteral(", ") + deltaLabel(*this).accessibility(context).value;
            text.value += change;
            withoutAge += change;
        }
        // The label's first letter is lowered because it continues a sentence: "Now" would become
        // ", now". An empty label adds nothing, not even the comma.
        const QString age = ageLabel(*this, false).accessibility(context).label;
        if (!age.isEmpty()) {
            text.value += QStringLiteral(", ") + age.left(1).toLower() + age.mid(1);
        }
    }
    if (lastReadingLine) {
        // The line under the value says the last reading in screen text ("131 mg/dL at 07:46,
        // 47 min ago"), which the readout's sentence ("Last reading 47 minutes ago") would be
        // followed by: the two are said as one, the value and its age once, in words.
        const QString lastReading = QStringLiteral("No current reading. Last reading ")
            + corla::GlucoseText::spokenValue(latest.mgdL, unit, context.locale);
        const QString measured = QStringLiteral(", measured ") + lastReadingWhen;
        // This replaces the readout's value instead of adding to it. Had the freshness no age, 0
        // would be spoken.
        text.value = lastReading + QStringLiteral(", ") + corla::GlucoseText::spokenAge(freshness.age().value_or(0))
            + measured;
        withoutAge = corla::SpokenText::join({ text.label, lastReading + measured });
    }
    // Set just when it differs from the full sentence, that is, when leaving out the age changes
    // something.
    if (withoutAge != text.sentence()) {
        text.withoutAge = withoutAge;
    }
    return text;
}

} // namespace FeatureMenuBar
