#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaDesign/Chart/Views/StatTile.h"
#include "FeatureDashboard/Statistics/StatisticsWindow.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <span>
#include <vector>

namespace FeatureDashboard {

/// What the dashboard's statistics section shows for a chosen period at one minute, computed
/// from a history alone so that it can run away from the main thread.
///
/// Every interval ends at `serviceEnd`, the section's whole minute moved onto the service's
/// clock, because readings carry the service's timestamps: ending at the local minute would
/// leave out the newest readings whenever the service's clock runs ahead of this computer's.
struct DashboardStatistics {
    /// Below this much covered time (seconds) the period shows why there is nothing yet.
    static constexpr double minimumCoveredTime = 3600;

    /// A reading named on the local clock.
    struct Extreme {
        corla::GlucoseReading reading;
        /// The reading's date moved onto this computer's clock.
        Date localDate = 0;
        friend bool operator==(const Extreme&, const Extreme&) = default;
    };

    StatisticsWindow chosen = StatisticsWindow::day;
    /// The chosen period, or the longest offered shorter one while the history is short.
    StatisticsWindow effective = StatisticsWindow::day;
    /// Shortest first; always starts with the day.
    std::vector<StatisticsWindow> offered;
    /// The section's whole minute on this computer's clock: the reference of the captions.
    Date end = 0;
    /// `end` on the service's clock: the end of every interval.
    Date serviceEnd = 0;
    /// From the oldest stored reading to `serviceEnd`; 0 for an empty history.
    double historySpan = 0;
    /// Over the effective period against the standard range; none without a reading in it.
    std::optional<corla::GlucoseStatistics> statistics;
    /// Over 14 days, for the GMI.
    std::optional<corla::GlucoseStatistics> fortnight;
    /// The first lowest and the first highest reading of the effective period.
    std::optional<Extreme> lowest;
    std::optional<Extreme> highest;

    /// The statistics of `history` (oldest first) for a choice at `now` (local), with the
    /// service's clock `serverClockOffset` seconds ahead (none: the same clock).
    static DashboardStatistics compute(std::span<const corla::GlucoseReading> history,
                                       std::optional<double> serverClockOffset, Date now, StatisticsWindow chosen);
    /// `now` cut down to its whole minute.
    static Date wholeMinute(Date now);

    /// The cards are shown: the period holds at least an hour of covered readings.
    bool showsCards() const;
    /// The 14-day statistics may carry a GMI.
    bool isGMIMeaningful() const;

    friend bool operator==(const DashboardStatistics&, const DashboardStatistics&) = default;
};

/// The texts of the statistics section, in the locale; times in the calendar of `calendar`.
namespace StatisticsText {

/// "Statistics".
QString sectionTitle();
/// The six tiles in their order: average, GMI, variability, lowest, highest, coverage.
/// Needs `statistics`.
std::vector<corla::StatTile> tiles(const DashboardStatistics& result, corla::GlucoseUnit unit, const QLocale& locale,
                                   const QTimeZone& calendar = QTimeZone::systemTimeZone());
corla::StatTile extremeTile(const QString& title, const std::string& symbol,
                            const std::optional<DashboardStatistics::Extreme>& extreme, Date end,
                            corla::GlucoseUnit unit, const QLocale& locale, const QTimeZone& calendar);
/// The caption of the GMI placeholder for a history span.
QString gmiPlaceholderCaption(double historySpan, const QLocale& locale);
/// "Consensus range 70–180 mg/dL" when the person's range differs from the standard one.
std::optional<QString> consensusNote(const corla::TargetRange& personRange, corla::GlucoseUnit unit,
                                     const QLocale& locale);
/// The empty card's headline and message.
QString emptyHeadline(const DashboardStatistics& result);
QString emptyMessage(const DashboardStatistics& result);

} // namespace StatisticsText

} // namespace FeatureDashboard
