/*
 * Turns a state such as a glucose band, a delay or a pause into a small capsule with a symbol and
 * a title. StatusChipKind supplies the words, symbol and colour group, and StatusChipContent turns
 * them into colours, size and drawing. A chip made from a reading keeps the reading's date and
 * band, and its clock works the kind out again from the reading's age; other chips keep the kind
 * they were given. Colours pass through named animation channels: animationChannels lists the
 * targets, and painting reads the current values under the same names.
 */
#include "CorlaDesign/Views/StatusChip.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"

#include <cmath>
#include <functional>

namespace corla {

namespace {
// Each name links a target colour in animationChannels to the value read back in paint or label,
// so both ends have to use the same constant.
const QString backgroundChannel = QStringLiteral("statusChip.background");
const QString titleChannel = QStringLiteral("statusChip.title");
const QString symbolChannel = QStringLiteral("statusChip.symbol");
const QString borderChannel = QStringLiteral("statusChip.border");

// Passes the length along, since a string_view need not end in a null character.
QString sv(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
const QString dot = QStringLiteral(" \u00B7 ");
} // namespace

// The band counts only while the reading is fresh; an older reading shows its delay or the lost
// signal instead of a range that may no longer hold.
StatusChipKind StatusChipKind::forReading(RangeStatus band, Freshness freshness)
{
    switch (freshness.kind()) {
    case Freshness::Kind::fresh:
        return glucose(band);
    case Freshness::Kind::stale:
        return delayed(freshness.age().value_or(0));
    case Freshness::Kind::signalLoss:
        break;
    }
    return signalLost();
}

QString StatusChipKind::title(const QLocale& locale, const QTimeZone& timeZone) const
{
    // A duration in seconds for delayed and the sensor kinds, but a date for pausedUntil. A
    // missing value reads as 0, except that sensorWarmingUp tests value itself and leaves the time
    // out.
    const double v = value.value_or(0);
    switch (which) {
    case Case::glucose:
        // The corla:: prefix reaches the free function; a plain title would find this member
        // instead.
        return sv(corla::title(band.value_or(RangeStatus::inRange)));
    case Case::signalLost:
        return QStringLiteral("Signal lost");
    case Case::delayed:
        return QStringLiteral("Delayed ") + GlucoseText::shortAge(v);
    case Case::sensorWarmingUp:
        return value ? QStringLiteral("Warming up") + dot + GlucoseText::shortDuration(v)
                     : QStringLiteral("Sensor warming up");
    case Case::sensorEndingSoon:
        return QStringLiteral("Sensor ends in ") + GlucoseText::shortDuration(v);
    case Case::sensorEnded:
        return QStringLiteral("Sensor ended");
    case Case::offline:
        return QStringLiteral("Offline");
    case Case::paused:
        return QStringLiteral("Paused");
    case Case::pausedUntil:
        return QStringLiteral("Paused until ") + GlucoseText::time(v, locale, timeZone);
    case Case::demo:
        return QStringLiteral("Demo data");
    }
    return {};
}

// Kinds that end in break are spoken as their drawn title, so a change to title changes their
// speech too.
QString StatusChipKind::spokenTitle(const QLocale& locale, const QTimeZone& timeZone) const
{
    const double v = value.value_or(0);
    switch (which) {
    case Case::delayed:
        return QStringLiteral("Readings delayed, last one ") + GlucoseText::spokenAge(v);
    case Case::sensorWarmingUp:
        return value ? QStringLiteral("Sensor warming up, ready in ") + GlucoseText::spokenDuration(v)
                     : QStringLiteral("Sensor warming up");
    case Case::sensorEndingSoon:
        return QStringLiteral("Sensor ends in ") + GlucoseText::spokenDuration(v);
    case Case::offline:
        return QStringLiteral("Offline, readings resume automatically");
    case Case::paused:
        return QStringLiteral("Readings paused");
    case Case::pausedUntil:
        return QStringLiteral("Readings paused until ") + GlucoseText::time(v, locale, timeZone);
    case Case::glucose:
    case Case::signalLost:
    case Case::sensorEnded:
    case Case::demo:
        break;
    }
    return title(locale, timeZone);
}

std::string_view StatusChipKind::symbolName() const
{
    switch (which) {
    case Case::glucose:
        return corla::symbolName(band.value_or(RangeStatus::inRange));
    case Case::signalLost:
        return "antenna.radiowaves.left.and.right.slash";
    case Case::delayed:
        return "clock.badge.exclamationmark";
    case Case::sensorWarmingUp:
        return "hourglass";
    case Case::sensorEndingSoon:
        return "sensor.tag.radiowaves.forward";
    case Case::sensorEnded:
        return "xmark.circle";
    case Case::offline:
        return "wifi.slash";
    // Both pauses share a symbol; only their titles tell them apart.
    case Case::paused:
    case Case::pausedUntil:
        return "pause.circle";
    case Case::demo:
        return "testtube.2";
    }
    return "";
}

StatusChipKind::ColorGroup StatusChipKind::colorGroup() const
{
    switch (which) {
    case Case::glucose:
        // An empty band does not equal urgentLow, so it lands in the band group, where colors
        // reads it as inRange.
        return band == RangeStatus::urgentLow ? ColorGroup::urgent : ColorGroup::band;
    case Case::delayed:
    case Case::sensorWarmingUp:
    case Case::sensorEndingSoon:
    case Case::offline:
    case Case::demo:
        return ColorGroup::quiet;
    case Case::signalLost:
    case Case::sensorEnded:
    case Case::paused:
    case Case::pausedUntil:
        break;
    }
    return ColorGroup::neutral;
}

// Each result lists title, symbol, background and border, in that order. Glucose palette colours
// are looked up with statusVariant, the chip's own chrome colours with variant.
StatusChipColors StatusChipContent::colors(const RenderContext& context) const
{
    const PaletteVariant v = context.variant();
    const PaletteVariant marks = context.statusVariant();
    const bool increased = context.isIncreasedContrast();
    const RangeStatus band = kind.band.value_or(RangeStatus::inRange);
    const QColor primary = foregroundColor(ForegroundStyle::primary, context);
    switch (kind.colorGroup()) {
    // Decided without looking at the contrast setting, so an urgent chip keeps its solid fill and
    // ink text in either contrast.
    case StatusChipKind::ColorGroup::urgent: {
        const QColor ink = GlucosePalette::color(GlucoseColorRole::ink, band, marks);
        return { ink, ink, GlucosePalette::color(GlucoseColorRole::fill, band, marks), std::nullopt };
    }
    case StatusChipKind::ColorGroup::band: {
        const QColor text = GlucosePalette::color(GlucoseColorRole::text, band, marks);
        // Increased contrast trades the tint for a clear background with a border in the text
        // colour.
        if (increased) {
            return { text, text, Qt::transparent, text };
        }
        return { text, text,
            colorFromHex(GlucosePalette::hex(GlucoseColorRole::fill, band, marks), GlucosePalette::chipTintOpacity),
            std::nullopt };
    }
    case StatusChipKind::ColorGroup::quiet:
    case StatusChipKind::ColorGroup::neutral:
        break;
    }
    if (increased) {
        return { primary, primary, Qt::transparent, color(CorlaColor::hairline, v) };
    }
    // Quiet and neutral part only here, by a dimmer symbol and a different background; under
    // increased contrast the return above gives both the same look.
    if (kind.colorGroup() == StatusChipKind::ColorGroup::quiet) {
        return { primary, foregroundColor(ForegroundStyle::secondary, context), color(CorlaColor::inset, v),
            std::nullopt };
    }
    return { primary, primary, color(CorlaColor::neutralFill, v), std::nullopt };
}

CorlaFont StatusChipContent::font() const
{
    return corla::font(size == Size::regular ? TextStyle::subheadline : TextStyle::caption, FontWeight::semibold);
}

QMarginsF StatusChipContent::padding() const
{
    // Left, top, right, bottom. sizeThatFits adds these margins and paint removes them, so the
    // label gets back the room it was measured with.
    return size == Size::regular ? QMarginsF(10, 4, 10, 4) : QMarginsF(7, 3, 7, 3);
}

// Takes its colours from the channels' current values rather than straight from colors, so a
// change in progress is drawn partway.
TightLabel StatusChipContent::label(const RenderContext& context) const
{
    const StatusChipColors c = colors(context);
    return { std::string(kind.symbolName()), kind.title(context.locale, context.timeZone), font(),
        AnimatedColor::current(context, symbolChannel, c.symbol),
        AnimatedColor::current(context, titleChannel, c.title) };
}

// Rounds up to whole points: a label 61.3 wide in a regular chip gives 81.3, so 82.
QSizeF StatusChipContent::sizeThatFits(const RenderContext& context) const
{
    const QSizeF l = label(context).sizeThatFits(context);
    const QMarginsF p = padding();
    return { std::ceil(l.width() + p.left() + p.right()), std::ceil(l.height() + p.top() + p.bottom()) };
}

void StatusChipContent::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    // The chip keeps its own size and sits centred in rect instead of stretching: 82 wide in a
    // rect of 100, it starts 9 in.
    const QSizeF own = sizeThatFits(context);
    const QRectF chip(
        rect.center().x() - own.width() / 2, rect.center().y() - own.height() / 2, own.width(), own.height());
    const StatusChipColors c = colors(context);
    painter.save();
    painter.fillPath(capsule(chip), AnimatedColor::current(context, backgroundChannel, c.background));
    // A border fades with its colour; a chip without one keeps a transparent channel.
    const QColor border = AnimatedColor::current(context, borderChannel, c.border.value_or(Qt::transparent));
    if (border.alpha() > 0) {
        strokeInside(painter, capsule(chip.adjusted(0.5, 0.5, -0.5, -0.5)), border, 1);
    }
    label(context).paint(painter, chip.marginsRemoved(padding()), context);
    painter.restore();
}

AccessibleText StatusChipContent::accessibility(const RenderContext& context) const
{
    return { kind.spokenTitle(context.locale, context.timeZone), QString(), AccessibleRole::staticText };
}

// Has to list the channels that paint and label read. The border is listed even when absent, with
// the same transparent fallback as in paint, so a change between chips with and without one has a
// colour at both ends.
std::vector<AnimationChannel> StatusChipContent::animationChannels(const RenderContext& context) const
{
    const StatusChipColors c = colors(context);
    std::vector<AnimationChannel> channels;
    const Corla::Animation& snappy = Corla::Motion::snappy();
    AnimatedColor::appendChannels(channels, backgroundChannel, c.background, snappy);
    AnimatedColor::appendChannels(channels, titleChannel, c.title, snappy);
    AnimatedColor::appendChannels(channels, symbolChannel, c.symbol, snappy);
    AnimatedColor::appendChannels(channels, borderChannel, c.border.value_or(Qt::transparent), snappy);
    return channels;
}

StatusChip StatusChip::fromReading(
    const GlucoseReading& reading, const TargetRange& targetRange, std::optional<Date> now, Size size)
{
    // The band is settled once, from the target range given here; only the reading's age is
    // followed afterwards.
    const RangeStatus band = targetRange.status(reading.mgdL);
    StatusChip chip(StatusChipKind::forReading(band, Freshness(reading.date, now.value_or(systemNow()))), size);
    chip.reading_ = std::make_pair(reading.date, band);
    // Stored as given, possibly empty: putting the resolved systemNow() here would pin the chip to
    // the moment it was made.
    chip.clock_ = now;
    return chip;
}

ContentClock<StatusChipContent> StatusChip::readingClock() const
{
    // The callback captures this, so the returned clock must not be used once the chip is gone; a
    // clock taken from one chip does not follow a copy of it.
    return ContentClock<StatusChipContent> { reading_ ? std::optional<Date>(reading_->first) : std::nullopt, clock_,
        Freshness::fresh(), [this](const ReadingAge& age) {
            // Without a reading there is nothing to age, and the given kind is drawn. With one,
            // the kind member is passed over and worked out again from the age.
            if (!reading_) {
                return StatusChipContent { kind, size };
            }
            return StatusChipContent { StatusChipKind::forReading(reading_->second, age.freshness), size };
        } };
}

// Asks content, inherited from AgeingView, rather than the kind member, which in a chip made from
// a reading holds the state at creation.
StatusChipKind StatusChip::drawnKind(const RenderContext& context) const
{
    return content(context).kind;
}

} // namespace corla

// Covers the same three fields as the defaulted ==, so equal kinds hash equally. A field added to
// the struct joins == by itself, but tells hashes apart only once it is mixed in here.
std::size_t std::hash<corla::StatusChipKind>::operator()(const corla::StatusChipKind& kind) const noexcept
{
    std::size_t h = std::hash<int>()(static_cast<int>(kind.which));
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // The + 1 keeps a present band or value whose own hash is 0 apart from an absent one, which
    // mixes in 0.
    mix(kind.band ? std::hash<int>()(static_cast<int>(*kind.band)) + 1 : 0);
    mix(kind.value ? std::hash<double>()(*kind.value) + 1 : 0);
    return h;
}
