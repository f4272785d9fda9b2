/*
 * Turns a HeroModel into a column of small views and lets that column do the measuring, painting,
 * speaking and animating. parts() chooses the views: an optional header, then the warm-up ring,
 * the placeholder, or the readout with its chips and detail line. Nothing is kept between calls
 * except the last worded time phrase, so each call builds the views again from the model. The four
 * public view methods first pass their context through heroContext(), which makes them agree on
 * one clock.
 */
#include "FeatureDashboard/Views/HeroSection.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/DeltaLabel.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"
#include "FeatureDashboard/Views/DashboardSymbols.h"
#include "FeatureDashboard/Views/HeroParts.h"
#include "FeatureDashboard/Views/Stacks.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace FeatureDashboard {

using corla::AccessibleText;
using corla::AnyView;
using corla::CorlaFont;
using corla::RenderContext;
using corla::TextStyle;
namespace GlucoseText = corla::GlucoseText;

// --- ConnectionChip ---

namespace {
const CorlaFont& chipFont()
{
    static const CorlaFont f = corla::font(TextStyle::subheadline, corla::FontWeight::semibold);
    return f;
}
// Slightly larger than the text's ascent and rounded up: an ascent of 12 gives 12.6, so 13.
double chipSymbolSide()
{
    return std::ceil(corla::TextLine::ascent(chipFont()) * 1.05);
}
double chipLineHeight()
{
    return std::ceil(corla::TextLine::ascent(chipFont()) + corla::TextLine::descent(chipFont()));
}
} // namespace

// The switch has no default, so a compiler can warn when a new case lacks a symbol. A value
// outside the cases gives an empty name.
std::string_view ConnectionChip::symbol() const
{
    switch (kind.which) {
    case ConnectionChipKind::Case::paused: return "pause.circle";
    case ConnectionChipKind::Case::signedOut: return "person.crop.circle.badge.xmark";
    case ConnectionChipKind::Case::notUpdating: return "exclamationmark.icloud";
    case ConnectionChipKind::Case::connecting: return "antenna.radiowaves.left.and.right";
    }
    return {};
}

QString ConnectionChip::title() const
{
    switch (kind.which) {
    case ConnectionChipKind::Case::paused:
        // The end time is put in as it comes, so "14:00" reads "Paused until 14:00"; a pause
        // without one gets the general wording.
        return kind.until ? QStringLiteral("Paused until ") + *kind.until : QStringLiteral("Updates paused");
    case ConnectionChipKind::Case::signedOut: return QStringLiteral("Signed out");
    case ConnectionChipKind::Case::notUpdating: return QStringLiteral("Not updating");
    case ConnectionChipKind::Case::connecting: return QStringLiteral("Connecting");
    }
    return {};
}

// With a 13 point symbol and an 80 point title the width is 13 + 4 + 80 + 20 = 117. The height is
// that of the taller of text and symbol, plus 4 above and below.
QSizeF ConnectionChip::sizeThatFits(const RenderContext&) const
{
    const double width = chipSymbolSide() + 4 + corla::TextLine::width(title(), chipFont()) + 2 * 10;
    return {std::ceil(width), std::max(chipLineHeight(), chipSymbolSide()) + 2 * 4};
}

void ConnectionChip::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = corla::capsule(rect);
    // With increased contrast an outline takes the place of the fill, and the symbol below changes
    // to the primary colour.
    if (context.isIncreasedContrast()) {
        corla::strokeInside(painter, corla::capsule(rect.adjusted(0.5, 0.5, -0.5, -0.5)),
                            corla::color(corla::CorlaColor::hairline, context.variant()), 1);
    } else {
        painter.fillPath(shape, corla::color(corla::CorlaColor::inset, context.variant()));
    }
    const double side = chipSymbolSide();
    const QRectF box(rect.left() + 10, rect.center().y() - side / 2, side, side);
    paintSymbol(painter, symbol(), box,
                corla::foregroundColor(context.isIncreasedContrast() ? corla::ForegroundStyle::primary
                                                                     : corla::ForegroundStyle::secondary,
                                       context));
    // The title gets what is left after the symbol, the 4 point gap and the 10 point end padding,
    // the same amounts that sizeThatFits() adds.
    corla::drawTextLine(painter, QRectF(box.right() + 4, rect.center().y() - chipLineHeight() / 2,
                                        rect.right() - 10 - box.right() - 4, chipLineHeight()),
                        title(), chipFont(), corla::foregroundColor(corla::ForegroundStyle::primary, context));
    painter.restore();
}

AccessibleText ConnectionChip::accessibility(const RenderContext&) const
{
    return {title(), QString()};
}

// Anything that is not a status must be a connection: the second pointer is used without a check,
// so a third kind of chip would need a branch of its own.
AnyView heroChipView(const HeroChip& chip)
{
    if (const auto* status = chip.statusKind()) {
        return corla::StatusChip(*status, corla::StatusChip::Size::regular);
    }
    return ConnectionChip{*chip.connectionKind()};
}

// --- HeroSection ---

namespace {
const CorlaFont& detailFont()
{
    static const CorlaFont f = corla::font(TextStyle::subheadline).withMonospacedDigits();
    return f;
}

/// The readout, read as one element "Glucose" with the hero's spoken description (worded
/// only when read: the live dot's frames paint the hero 20 times a second).
struct HeroReadout {
    corla::GlucoseReadout readout;
    // Needed for the spoken text only; size, painting and animation come from the readout.
    HeroModel model;

    QSizeF sizeThatFits(const RenderContext& c) const { return readout.sizeThatFits(c); }
    void paint(QPainter& p, const QRectF& r, const RenderContext& c) const { readout.paint(p, r, c); }
    AccessibleText accessibility(const RenderContext& c) const
    {
        // The sentence is worded twice, once with the reading's age and once from a model stripped
        // of it, so the text also carries a form that does not change as the reading gets older.
        AccessibleText text{QStringLiteral("Glucose"), model.spokenDescription(c.locale, c.timeZone)};
        text.withoutAge = QStringLiteral("Glucose, ") + model.withoutAge().spokenDescription(c.locale, c.timeZone);
        return text;
    }
    std::vector<corla::AnimationChannel> animationChannels(const RenderContext& c) const
    {
        return readout.animationChannels(c);
    }
};

/// A current reading's line: the age (with the live dot while readings arrive), a dot, and
/// when it was measured; read as "Measured …".
struct CurrentDetail {
    corla::FreshnessLabel freshness;
    QString measured;

    // Built afresh for each call, so size, painting and animation channels come from the same
    // three items.
    HRow row() const
    {
        return HRow{8,
                    {freshness, TextLineView{QStringLiteral("\u00B7"), detailFont(), corla::ForegroundStyle::secondary},
                     TextLineView{measured, detailFont(), corla::ForegroundStyle::secondary}}};
    }
    QSizeF sizeThatFits(const RenderContext& c) const { return row().sizeThatFits(c); }
    void paint(QPainter& p, const QRectF& r, const RenderContext& c) const { row().paint(p, r, c); }
    // section() keeps what stands before the first dot. A current reading's text has no dot, so
    // the whole of it is kept.
    AccessibleText accessibility(const RenderContext&) const
    {
        // "Measured at 14:07 · 3 min ago": the time it was measured stays, the age moves on.
        return {measured, QString(), corla::AccessibleRole::staticText, measured.section(QStringLiteral(" \u00B7 "), 0, 0)};
    }
    std::vector<corla::AnimationChannel> animationChannels(const RenderContext& c) const
    {
        return row().animationChannels(c);
    }
};

/// An out-of-date or last reading's line, "Measured at 14:07 · 8 min ago" or "Last reading
/// 131 mg/dL at 13:42 · 26 min ago", read as "Measured at 13:42": the readout's sentence
/// already says the value and its age in words, and would otherwise be followed by the same
/// again in screen text ("mg/dL", "26 min ago").
struct AgedDetail {
    // The text on screen, which may hold a value and an age; `spoken` is given separately and
    // leaves both out.
    TextLineView line;
    QString spoken;

    QSizeF sizeThatFits(const RenderContext& c) const { return line.sizeThatFits(c); }
    void paint(QPainter& p, const QRectF& r, const RenderContext& c) const { line.paint(p, r, c); }
    AccessibleText accessibility(const RenderContext&) const { return {spoken, QString()}; }
};

/// "today at 10:42" and the like. The hero is painted for every frame of the live dot with
/// the same reading and clock, so the phrase is worded once for them, not twenty times a
/// second.
QString measuredPhrase(Date measuredAt, Date now, const QTimeZone& zone, const QLocale& locale)
{
    struct Worded {
        Date measuredAt;
        Date now;
        QTimeZone zone;
        QLocale locale;
        QString phrase;
    };
    // One phrase is remembered per thread, so no lock is needed. Two heroes with different
    // readings on one thread would replace each other's phrase, which costs time but stays
    // correct.
    static thread_local std::optional<Worded> last;
    // The system's zone when none is given: a change of the system's zone words it anew.
    const QTimeZone resolved = zone.isValid() ? zone : QTimeZone::systemTimeZone();
    // The phrase depends on these four values and is reused only when they are unchanged. The zone
    // compared is the resolved one, because an invalid zone would look the same before and after a
    // change of the system's.
    if (!last || !(last->measuredAt == measuredAt) || !(last->now == now) || last->zone != resolved
        || last->locale != locale) {
        last = Worded{measuredAt, now, resolved, locale,
                      dayAndTimePhrase(relativeDayAndTime(measuredAt, now, resolved, locale))};
    }
    return last->phrase;
}
} // namespace

// Gives nothing when the model has no detail. Otherwise the type of the detail decides the
// sentence: a current reading gets only its time, an out-of-date one also its age if known, and a
// last reading its value as well.
std::optional<QString> HeroSection::detailText(const RenderContext& context) const
{
    if (!model.detail) {
        return std::nullopt;
    }
    const auto phrase = [&](Date measuredAt) {
        return measuredPhrase(measuredAt, now, context.timeZone, context.locale);
    };
    // The last branch takes any type not named before it, so a new kind of detail would land there
    // and need a value, an age and a time of measurement.
    return std::visit(
        [&](const auto& detail) -> QString {
            using D = std::decay_t<decltype(detail)>;
            if constexpr (std::is_same_v<D, HeroModel::Current>) {
                return QStringLiteral("Measured ") + phrase(detail.measuredAt);
            } else if constexpr (std::is_same_v<D, HeroModel::OutOfDate>) {
                QString text = QStringLiteral("Measured ") + phrase(detail.measuredAt);
                if (detail.age) {
                    text += QStringLiteral(" \u00B7 ") + GlucoseText::shortDuration(*detail.age) + QStringLiteral(" ago");
                }
                return text;
            } else {
                QString text = QStringLiteral("Last reading ")
                    + GlucoseText::valueWithUnit(detail.mgdL, model.unit, context.locale) + QLatin1Char(' ')
                    + phrase(detail.measuredAt);
                // 86,400 seconds are one day. A reading 23 hours old still gets its age; one 25
                // hours old has only the phrase with its day and time.
                if (detail.age < 86'400) {
                    text += QStringLiteral(" \u00B7 ") + GlucoseText::age(detail.age, detail.measuredAt, context.locale);
                }
                return text;
            }
        },
        *model.detail);
}

// The order in which views are added is the order in the column. The header is left unset when it
// would have no items.
HeroSection::Parts HeroSection::parts(const RenderContext& context) const
{
    Parts parts;
    if (model.isDemo || model.patientName || model.sensorEndingIn) {
        // The header's chips never change colour; drawn at rest, they leave the channels of
        // the status chip below (which bear the same names) to it.
        HRow header{8, {}};
        if (model.isDemo) {
            header.items.emplace_back(
                AtRest{corla::StatusChip(corla::StatusChipKind::demo(), corla::StatusChip::Size::small)});
        }
        if (model.patientName) {
            // Said as written: a name after "Demo data" is no title to lower-case.
            header.items.emplace_back(TextLineView{*model.patientName,
                                                   corla::font(TextStyle::subheadline, corla::FontWeight::medium),
                                                   corla::ForegroundStyle::secondary, true});
        }
        if (model.sensorEndingIn) {
            header.items.emplace_back(AtRest{corla::StatusChip(
                corla::StatusChipKind::sensorEndingSoon(*model.sensorEndingIn), corla::StatusChip::Size::small)});
        }
        parts.header = AnyView(std::move(header));
    }
    // Warm-up and the lack of readings replace the whole body: the early returns skip the chips
    // and the detail line, even if the model has them. The header is already in place by then.
    if (const auto* warming = std::get_if<HeroModel::WarmingUp>(&model.kind)) {
        parts.body.emplace_back(WarmUpGauge{warming->progress, warming->remaining, warming->readyAt});
        return parts;
    }
    if (std::holds_alternative<HeroModel::NoReadings>(model.kind)) {
        parts.body.emplace_back(NoReadingsHero{});
        return parts;
    }
    parts.body.emplace_back(HeroReadout{
        corla::GlucoseReadout(model.mgdL, model.trend, model.unit, corla::GlucoseValueSize::hero, model.freshness,
                              model.status, corla::GlucoseValueStyle::neutral, false),
        model});
    // The row is made only if it has something to hold, and either part can stand in it alone.
    if (model.chip || model.delta) {
        HRow chips{12, {}};
        if (model.chip) {
            // The readout's sentence already says the band or the reason: the chip is not read.
            chips.items.emplace_back(Unspoken{heroChipView(*model.chip)});
        }
        if (model.delta) {
            chips.items.emplace_back(corla::DeltaLabel{model.delta, model.unit, 300, corla::DeltaLabel::Style::full,
                                                       corla::font(TextStyle::subheadline)});
        }
        parts.body.emplace_back(std::move(chips));
    }
    // There is a text only when the model has a detail, which is why the detail can be used
    // without a check in the else branch.
    if (const auto text = detailText(context)) {
        // get_if() gives null for the other kinds of detail, so only a current reading gets the
        // live freshness label.
        if (const auto* current = model.detail ? std::get_if<HeroModel::Current>(&*model.detail) : nullptr) {
            // The hero draws with no clock offset: `measuredAt` is already local.
            corla::FreshnessLabel freshness{current->measuredAt, now, model.isArriving, corla::font(TextStyle::subheadline)};
            parts.body.emplace_back(CurrentDetail{freshness, *text});
        } else {
            // Works for each kind of detail because they share the name `measuredAt`.
            const Date measuredAt = std::visit([](const auto& detail) { return detail.measuredAt; }, *model.detail);
            // The phrase is the one detailText() has just worded with the same time, clock, zone
            // and locale, so this second request is answered from memory.
            parts.body.emplace_back(AgedDetail{TextLineView{*text, detailFont(), corla::ForegroundStyle::secondary},
                                               QStringLiteral("Measured ")
                                                   + measuredPhrase(measuredAt, now, context.timeZone, context.locale)});
        }
    }
    return parts;
}

namespace {
// The header comes first when there is one, then the body in its own order, with 16 points above
// and 8 below.
VColumn column(const HeroSection::Parts& parts)
{
    VColumn c{12, QMarginsF(0, 16, 0, 8), {}};
    if (parts.header) {
        c.items.push_back(*parts.header);
    }
    c.items.insert(c.items.end(), parts.body.begin(), parts.body.end());
    return c;
}
// Changes a copy, so the caller's context stays as it was. The clock is the one the section was
// made with: a host's later time cannot make the age in the label differ from the worded phrase.
RenderContext heroContext(RenderContext context, Date now)
{
    context.now = now;
    context.serviceClockOffset = 0;
    return context;
}
} // namespace

// Measures the same column that paint() draws. Both must use the changed context, as the texts,
// and with them the widths, depend on the clock.
QSizeF HeroSection::sizeThatFits(const RenderContext& context) const
{
    const RenderContext c = heroContext(context, now);
    return column(parts(c)).sizeThatFits(c);
}

void HeroSection::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const RenderContext c = heroContext(context, now);
    column(parts(c)).paint(painter, rect, c);
}

// The column joins the texts of its parts; only the role is replaced here.
AccessibleText HeroSection::accessibility(const RenderContext& context) const
{
    const RenderContext c = heroContext(context, now);
    // Read as one text (a label), the way the reading is said wherever it is shown.
    AccessibleText text = column(parts(c)).accessibility(c);
    text.role = corla::AccessibleRole::staticText;
    return text;
}

// Collected from the same column that is painted, so a channel is listed only while its view is
// part of the hero.
std::vector<corla::AnimationChannel> HeroSection::animationChannels(const RenderContext& context) const
{
    const RenderContext c = heroContext(context, now);
    return column(parts(c)).animationChannels(c);
}

} // namespace FeatureDashboard
