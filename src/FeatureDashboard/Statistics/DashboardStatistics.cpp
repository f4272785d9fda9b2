/*
 * Turns a glucose history into the figures and worded tiles of a statistics section. compute()
 * fixes the end of the period on both clocks, settles which window the history is long enough for,
 * then takes the statistics and the extreme readings from that interval, while the GMI gets a
 * 14-day interval of its own. The StatisticsText functions work from the finished result and never
 * go back to the history. A result without statistics yields no tiles; emptyHeadline() and
 * emptyMessage() word that case and the one of too little coverage.
 */
#include "FeatureDashboard/Statistics/DashboardStatistics.h"

#include "CorlaCore/TargetRange.h"
#include "CorlaCore/UnitText.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/History/HistoryMerging.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"

#include <cmath>

namespace FeatureDashboard {

using corla::GlucoseReading;
using corla::GlucoseStatistics;
using corla::TargetRange;

// Rounds down to a multiple of 60 seconds, so 125.5 becomes 120; applying it twice changes
// nothing. An infinite or NaN date passes through as it is.
Date DashboardStatistics::wholeMinute(Date now)
{
    return std::isfinite(now) ? std::floor(now / 60) * 60 : now;
}

// The order of the steps matters: the offered windows need `serviceEnd`, the effective window
// needs the offered ones, and the interval needs the effective one. `history` must be sorted
// oldest first, because its front is taken as the oldest reading.
DashboardStatistics DashboardStatistics::compute(std::span<const GlucoseReading> history,
                                                 std::optional<double> serverClockOffset, Date now,
                                                 StatisticsWindow chosen)
{
    DashboardStatistics result;
    const double offset = serverClockOffset.value_or(0);
    result.chosen = chosen;
    result.end = wholeMinute(now);
    // With `end` at 6000 and a service clock 90 seconds ahead, this is 6090. Taking `offset` away
    // again, as done for the extremes below, leads back to the local clock.
    result.serviceEnd = result.end + offset;

    // The history's dates and the end are both on the service's clock.
    const std::optional<Date> oldest = history.empty() ? std::nullopt : std::optional(history.front().date);
    result.historySpan = oldest ? result.serviceEnd - *oldest : 0.0;
    result.offered = offeredStatisticsWindows(oldest, result.serviceEnd);
    result.effective = effectiveStatisticsWindow(chosen, result.offered);

    // Built as start and length, so the period runs backwards from `serviceEnd`. The slice for the
    // extremes and the statistics share this interval and therefore describe the same period.
    const corla::DateInterval interval{result.serviceEnd - duration(result.effective), duration(result.effective)};
    const std::span<const GlucoseReading> readings = CorlaEngine::readingsSlice(history, interval);
    result.statistics = CorlaEngine::GlucoseStore::statisticsOf(history, interval, TargetRange::standard);
    // When the effective period already is the fortnight, its statistics serve the GMI as well and
    // the second pass over the history is spared.
    if (result.effective == StatisticsWindow::fortnight) {
        result.fortnight = result.statistics;
    } else {
        const double fortnight = duration(StatisticsWindow::fortnight);
        result.fortnight = CorlaEngine::GlucoseStore::statisticsOf(
            history, corla::DateInterval{result.serviceEnd - fortnight, fortnight}, TargetRange::standard);
    }

    // The first reading of the smallest and of the largest value: a later equal one does not
    // replace it.
    const GlucoseReading* lowest = nullptr;
    // Both pointers look into the caller's history. The chosen readings are copied into the result
    // below, so it stays valid after the history has gone.
    const GlucoseReading* highest = nullptr;
    for (const GlucoseReading& reading : readings) {
        if (!lowest || reading.mgdL < lowest->mgdL) {
            lowest = &reading;
        }
        if (!highest || reading.mgdL > highest->mgdL) {
            highest = &reading;
        }
    }
    // Without a reading in the period both extremes stay empty, and their tiles show a dash.
    if (lowest) {
        result.lowest = Extreme{*lowest, lowest->date - offset};
    }
    if (highest) {
        result.highest = Extreme{*highest, highest->date - offset};
    }
    return result;
}

// Coverage times the period's length gives the covered seconds: over 86,400 seconds, a coverage of
// 1/24 is 3600 and just enough. False when there are no statistics.
bool DashboardStatistics::showsCards() const
{
    // Coverage is a ratio: allow for its rounding when it is turned back into seconds.
    return statistics && statistics->coverage * duration(effective) >= minimumCoveredTime - 1e-6;
}

// Judges the 14-day statistics whatever period is effective, so the GMI does not depend on the
// chosen window. True also guarantees that `fortnight` holds a value, which tiles() relies on.
bool DashboardStatistics::isGMIMeaningful() const
{
    return fortnight && CorlaEngine::GlucoseStore::isGMIMeaningful(*fortnight);
}

namespace StatisticsText {

namespace {

QString inUnit(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    return QString::fromStdString(corla::format(unit, mgdL, corla::numberSymbols(locale)));
}

QString symbolOf(corla::GlucoseUnit unit) { return QString::fromUtf8(corla::symbol(unit)); }
QString spokenUnit(corla::GlucoseUnit unit) { return QString::fromUtf8(corla::spokenName(unit)); }

QString lowerFirst(const QString& text) { return text.left(1).toLower() + text.mid(1); }

} // namespace

QString sectionTitle() { return QStringLiteral("Statistics"); }

// `end` must be on the local clock, like the extreme's `localDate`, or "Today" and "Yesterday"
// could be named wrongly near midnight.
corla::StatTile extremeTile(const QString& title, const std::string& symbol,
                            const std::optional<DashboardStatistics::Extreme>& extreme, Date end,
                            corla::GlucoseUnit unit, const QLocale& locale, const QTimeZone& calendar)
{
    namespace Text = corla::GlucoseText;
    if (!extreme) {
        return corla::StatTile(title, QStringLiteral("—"), std::nullopt, std::nullopt, symbol, corla::CorlaColor::card,
                               QStringLiteral("No readings"));
    }
    const double v = extreme->reading.mgdL;
    QString value;
    QString unitText;
    // The limits are compared in mg/dL, before any conversion, so the display unit cannot change
    // the outcome. A value exactly on a limit still shows as a number; beyond it the tile shows LO
    // or HI, and the unit text carries the converted limit.
    if (v < Text::sensorFloor) {
        value = QStringLiteral("LO");
        unitText = QStringLiteral("< ") + QString::fromStdString(corla::withUnit(inUnit(Text::sensorFloor, unit, locale).toStdString(), unit));
    } else if (v > Text::sensorCeiling) {
        value = QStringLiteral("HI");
        unitText = QStringLiteral("> ") + QString::fromStdString(corla::withUnit(inUnit(Text::sensorCeiling, unit, locale).toStdString(), unit));
    } else {
        value = inUnit(v, unit, locale);
        unitText = symbolOf(unit);
    }
    const QString caption = relativeDayAndTime(extreme->localDate, end, calendar, locale).captionText();
    // The spoken text gets the raw value rather than the LO or HI shown, and the caption in lower
    // case because it continues a sentence.
    return corla::StatTile(title, value, unitText, caption, symbol, corla::CorlaColor::card,
                           Text::spokenValue(v, unit, locale) + QStringLiteral(", ") + caption.toLower());
}

QString gmiPlaceholderCaption(double historySpan, const QLocale& locale)
{
    // Once the history spans enough for the 14-day window to be offered, its length is no longer
    // what is missing, so the caption names the coverage needed instead.
    if (historySpan >= offeredFromSpan(StatisticsWindow::fortnight)) {
        return QStringLiteral("Needs readings for ") +
               corla::GlucoseText::percent(CorlaEngine::GlucoseStore::minimumGMICoverage, locale) +
               QStringLiteral(" of 14 days");
    }
    // Whole days only: 475,200 seconds are 5.5 days and read "5 so far". A negative or NaN span,
    // or one shorter than a day, counts as 0, and the caption then leaves the count out.
    const double days = std::isfinite(historySpan) && historySpan > 0 ? std::floor(historySpan / 86'400) : 0.0;
    if (days == 0) {
        return QStringLiteral("Needs 14 days of readings");
    }
    return QStringLiteral("Needs 14 days of readings, ") + locale.toString(static_cast<qlonglong>(days)) +
           QStringLiteral(" so far");
}

// Average, variability, extremes and coverage describe the effective period; the GMI alone comes
// from `fortnight`.
std::vector<corla::StatTile> tiles(const DashboardStatistics& result, corla::GlucoseUnit unit, const QLocale& locale,
                                   const QTimeZone& calendar)
{
    std::vector<corla::StatTile> list;
    if (!result.statistics) {
        return list;
    }
    const GlucoseStatistics& s = *result.statistics;
    const QString mean = inUnit(s.mean, unit, locale);
    const QString sd = inUnit(s.standardDeviation, unit, locale);
    list.emplace_back(QStringLiteral("Average"), mean, symbolOf(unit),
                      QStringLiteral("SD ") + QString::fromStdString(corla::withUnit(sd.toStdString(), unit)), std::string("gauge.with.dots.needle.50percent"),
                      corla::CorlaColor::card,
                      mean + u' ' + spokenUnit(unit) + QStringLiteral(", standard deviation ") + sd + u' ' +
                          spokenUnit(unit));

    if (result.isGMIMeaningful()) {
        list.push_back(corla::StatTile::gmi(*result.fortnight, corla::CorlaColor::card, locale));
    } else {
        // The placeholder keeps the GMI's place, so the list has six tiles in the same order with
        // or without a GMI.
        const QString caption = gmiPlaceholderCaption(result.historySpan, locale);
        list.emplace_back(QStringLiteral("GMI"), QStringLiteral("—"), std::nullopt, caption, std::string("drop"),
                          corla::CorlaColor::card,
                          QStringLiteral("Glucose management indicator not shown yet. ") + caption + u'.');
    }

    list.push_back(corla::StatTile::variability(s, corla::CorlaColor::card, locale));
    list.push_back(extremeTile(QStringLiteral("Lowest"), "arrow.down.to.line", result.lowest, result.end, unit, locale,
                               calendar));
    list.push_back(extremeTile(QStringLiteral("Highest"), "arrow.up.to.line", result.highest, result.end, unit, locale,
                               calendar));

    const QString percent = corla::GlucoseText::percent(s.coverage, locale);
    const QString count = locale.toString(static_cast<qlonglong>(s.count));
    list.emplace_back(QStringLiteral("Coverage"), percent, std::nullopt, count + QStringLiteral(" readings"),
                      std::string("dot.radiowaves.left.and.right"), corla::CorlaColor::card,
                      QStringLiteral("Readings cover ") + percent + QStringLiteral(" of the ") +
                          lowerFirst(title(result.effective)) + QStringLiteral(", ") + count +
                          QStringLiteral(" readings"));
    return list;
}

// Compares the limits exactly, in mg/dL; a difference in either one brings the note. It words the
// standard range, not the person's, since compute() measures against the standard one.
std::optional<QString> consensusNote(const TargetRange& personRange, corla::GlucoseUnit unit, const QLocale& locale)
{
    if (personRange.low == TargetRange::standard.low && personRange.high == TargetRange::standard.high) {
        return std::nullopt;
    }
    return QStringLiteral("Consensus range ") +
           QString::fromStdString(corla::withUnit(
               corla::GlucoseText::band(corla::RangeStatus::inRange, TargetRange::standard, unit, locale).toStdString(),
               unit));
}

QString emptyHeadline(const DashboardStatistics& result)
{
    // Statistics can exist and still cover too little time for showsCards(), hence two headlines.
    return result.statistics ? QStringLiteral("Not Enough Readings Yet") : QStringLiteral("No Readings in This Period");
}

QString emptyMessage(const DashboardStatistics& result)
{
    // "At least an hour" is fixed text for `minimumCoveredTime`; change the two together.
    return QStringLiteral("Time in range and the other statistics need at least an hour of readings in the ") +
           title(result.effective).toLower() + u'.';
}

} // namespace StatisticsText

} // namespace FeatureDashboard
