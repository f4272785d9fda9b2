/*
 * Puts a chart model into words and into plain data for assistive technology. The summary is built
 * as a list of sentences without full stops, which are added when the list is joined; it ends
 * early when the model has no statistics. The descriptor carries that summary together with two
 * axes and one series, with times as reference seconds and levels as display values in the model's
 * unit.
 */
#include "CorlaDesign/Chart/Model/GlucoseChartAccessibility.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace corla {

namespace {
QString titleOf(RangeStatus status) { return QString::fromUtf8(title(status).data()); }
} // namespace

QString GlucoseChartAccessibility::summary(const GlucoseChartModel& model, const QLocale& locale,
                                           const QTimeZone& timeZone)
{
    QStringList parts;
    // Rounded to whole hours, so a window of 90 minutes reads as 2 hours; the exact comparison
    // with 1 is sound after rounding.
    const double hours = std::round(model.window / 3600);
    if (hours == 1) {
        parts << QStringLiteral("Last hour");
    } else {
        parts << QStringLiteral("Last ") + QString::number(static_cast<long long>(hours)) + QStringLiteral(" hours");
    }
    if (!model.statistics) {
        parts << QStringLiteral("No readings");
        return parts.join(QStringLiteral(". ")) + u'.';
    }
    const GlucoseStatistics& s = *model.statistics;
    parts << QStringLiteral("Lowest ") + GlucoseText::spokenValue(s.minimum, model.unit, locale) +
                 QStringLiteral(", highest ") + GlucoseText::spokenValue(s.maximum, model.unit, locale) +
                 QStringLiteral(", ") + GlucoseText::percent(s.timeInRange.inRange, locale) +
                 QStringLiteral(" in range");
    if (const auto latest = model.latestPoint()) {
        QString part = QStringLiteral("Latest ") + GlucoseText::spokenValue(latest->mgdL, model.unit, locale) +
                       QStringLiteral(", ") + titleOf(latest->status).toLower() + QStringLiteral(", at ") +
                       GlucoseText::time(latest->date, locale, timeZone);
        if (!model.latestIsFresh()) {
            part += QStringLiteral(", out of date");
        }
        parts << part;
    }
    // Runs are separated by one gap fewer than their number: three runs make two gaps, and a
    // single run adds no sentence.
    const std::size_t runs = model.segments.size();
    if (runs == 2) {
        parts << QStringLiteral("One gap in readings");
    } else if (runs > 2) {
        parts << QString::number(runs - 1) + QStringLiteral(" gaps in readings");
    }
    return parts.join(QStringLiteral(". ")) + u'.';
}

GlucoseChartAccessibility::Descriptor GlucoseChartAccessibility::makeChartDescriptor() const
{
    const Date start = model.start();
    Descriptor d;
    d.title = QStringLiteral("Glucose chart");
    d.summary = summary(model, locale, timeZone);

    // The describe functions capture these copies and not the struct, so the descriptor can
    // outlive it.
    const QLocale loc = locale;
    const QTimeZone zone = timeZone;
    d.xAxis.title = QStringLiteral("Time");
    d.xAxis.lower = referenceSeconds(start);
    // With a window of 0 the start equals now; the extra second keeps the axis from having no
    // extent.
    d.xAxis.upper = referenceSeconds(std::max(model.now, start + 1));
    // Must undo the conversion used for the bounds and the points, since it receives x values in
    // reference seconds.
    d.xAxis.describe = [loc, zone](double x) { return GlucoseText::time(dateFromReferenceSeconds(x), loc, zone); };

    const GlucoseUnit unit = model.unit;
    d.yAxis.title = QStringLiteral("Glucose, ") + QString::fromUtf8(spokenName(unit).data());
    d.yAxis.lower = model.yDomain.lower;
    d.yAxis.upper = model.yDomain.upper;
    d.yAxis.gridlines = {valueFromMgdL(unit, model.targetRange.low), valueFromMgdL(unit, model.targetRange.high)};
    // The value is already in the chart's unit, so it is only formatted, not converted.
    d.yAxis.describe = [loc, unit](double y) {
        return loc.toString(y, 'f', fractionDigits(unit)) + u' ' + QString::fromUtf8(spokenName(unit).data());
    };

    Series series;
    series.name = QStringLiteral("Glucose");
    series.isContinuous = true;
    for (const auto& p : model.points) {
        // Lead-in readings from before the period belong to the drawn line, not to the data read
        // out.
        if (p.date >= start) {
            // The value is clamped but the label is not derived from it: a reading of 30 mg/dL is
            // placed at 40 and labelled by the band of 30.
            series.points.push_back({referenceSeconds(p.date), p.value, titleOf(p.status)});
        }
    }
    d.series.push_back(std::move(series));
    return d;
}

} // namespace corla
