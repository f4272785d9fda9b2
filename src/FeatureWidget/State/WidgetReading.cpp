/*
 * Words one glucose reading for the widget: a spoken sentence, a short caption, and a headline
 * with a second line for the trend. Each text depends first on the reading's freshness: a fresh
 * one speaks of the present trend, a stale one of the past, and a lost signal tells how long it
 * has lasted. The connection notice, when there is one, is worked into the texts of a stale
 * reading.
 */
#include "FeatureWidget/State/WidgetReading.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureWidget/State/WidgetTexts.h"

#include <QStringList>

namespace FeatureWidget {

using corla::Freshness;
using corla::TrendArrow;
namespace GlucoseText = corla::GlucoseText;

namespace {

QString trendWords(TrendArrow trend) { return QString::fromUtf8(corla::title(trend)); }

// The age carried by the freshness itself wins; `fallback` serves a freshness that carries none,
// and the callers pass the reading's own age.
double freshnessAge(const Freshness& freshness, double fallback) { return freshness.age().value_or(fallback); }

} // namespace

QString WidgetReading::spokenDescription(corla::GlucoseUnit unit, const QLocale& locale,
                                         const QTimeZone& timeZone) const
{
    const QString value = GlucoseText::spokenValue(mgdL, unit, locale);
    // The leading space and closing full stop let this follow a finished sentence directly;
    // without a notice it adds nothing. The signal loss sentence does not use it.
    const auto notePart = [&] {
        return note ? u' ' + spokenText(*note, locale, timeZone) + u'.' : QString();
    };
    switch (freshness.kind()) {
    case Freshness::Kind::fresh: {
        QStringList parts{value};
        // An unknown trend is left out of the list instead of being spoken.
        if (trendOrUnknown() != TrendArrow::unknown) {
            parts << trendWords(trendOrUnknown()).toLower();
        }
        parts << QString::fromUtf8(corla::title(status)).toLower();
        parts << QStringLiteral("measured ") + GlucoseText::spokenAge(age);
        QString sentence = parts.join(QStringLiteral(", ")) + u'.' + notePart();
        // Put in front so that a listener hears the urgency before the number.
        if (status == corla::RangeStatus::urgentLow) {
            sentence.prepend(QStringLiteral("Urgent low. "));
        }
        return sentence;
    }
    case Freshness::Kind::stale:
        return value + QStringLiteral(", out of date, measured ") +
               GlucoseText::spokenAge(freshnessAge(freshness, age)) + u'.' + notePart();
    case Freshness::Kind::signalLoss:
        // `measuredAt` is already on the local clock, so it can be worded as a clock time without
        // shifting it by the service's offset.
        return QStringLiteral("No current reading. No signal for ") +
               GlucoseText::spokenDuration(freshnessAge(freshness, age)) + QStringLiteral(". Last reading ") + value +
               QStringLiteral(" at ") + GlucoseText::time(measuredAt, locale, timeZone) + u'.';
    }
    return value;
}

QString WidgetReading::statusCaption() const
{
    switch (freshness.kind()) {
    case Freshness::Kind::fresh:
        return trendWords(trendOrUnknown());
    case Freshness::Kind::stale:
        // A notice takes the place of "Delayed", as it tells why no newer reading has come.
        return note ? shortTitle(*note) : QStringLiteral("Delayed");
    case Freshness::Kind::signalLoss:
        return QStringLiteral("No signal for ") + GlucoseText::shortDuration(freshnessAge(freshness, age));
    }
    return {};
}

QString WidgetReading::trendTitle() const
{
    switch (freshness.kind()) {
    case Freshness::Kind::fresh:
        return trendWords(trendOrUnknown());
    case Freshness::Kind::stale:
        // Handled before the "Was …" wording, which needs a known trend to name.
        if (trendOrUnknown() == TrendArrow::unknown) {
            return QStringLiteral("No current trend");
        }
        return QStringLiteral("Was ") + trendWords(trendOrUnknown()).toLower();
    case Freshness::Kind::signalLoss:
        return QStringLiteral("No signal for ") + GlucoseText::shortDuration(freshnessAge(freshness, age));
    }
    return {};
}

std::optional<QString> WidgetReading::trendDetail(corla::GlucoseUnit unit, const QLocale& locale,
                                                  const QTimeZone& timeZone) const
{
    return trendDetail(unit, corla::numberSymbols(locale), locale, timeZone);
}

std::optional<QString> WidgetReading::trendDetail(corla::GlucoseUnit unit, const corla::NumberSymbols& rateSymbols,
                                                  const QLocale& locale, const QTimeZone& timeZone) const
{
    // A fresh reading with an unknown trend gives no text at all, the one case where the result is
    // empty. A notice is not consulted while the reading is fresh.
    if (freshness.isFresh()) {
        return rateDescription(trendOrUnknown(), unit, rateSymbols);
    }
    if (note) {
        return spokenText(*note, locale, timeZone);
    }
    return QStringLiteral("Waiting for a new reading");
}

} // namespace FeatureWidget
