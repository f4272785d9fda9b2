/*
 * Turns a glance reading into one line of text, judging freshness first, so that a stale or lost
 * reading returns before its trend is looked at.
 */
#include "FeatureSettings/Previews/GlanceTrendLine.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

namespace FeatureSettings {

QString trendLine(const CorlaEngine::GlanceReading& reading)
{
    switch (reading.freshness.kind()) {
    case corla::Freshness::Kind::stale:
        return QStringLiteral("Delayed");
    case corla::Freshness::Kind::signalLoss:
        return QStringLiteral("No signal for ")
               + corla::GlucoseText::shortDuration(reading.freshness.age().value_or(0));
    case corla::Freshness::Kind::fresh:
        break;
    }
    // Reached by fresh readings alone; the null checks must precede the dereference of the trend.
    if (!reading.mgdL || !reading.trend || *reading.trend == corla::TrendArrow::unknown) {
        return QStringLiteral("Trend unavailable");
    }
    return QString::fromUtf8(corla::title(*reading.trend));
}

} // namespace FeatureSettings
