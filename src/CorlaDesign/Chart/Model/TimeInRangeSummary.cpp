/*
 * Words a period's time in range for display and for a screen reader. hasReadings and goalsJudged
 * decide how much may be said, and the text methods follow them: without readings only a short
 * notice is spoken, and with too little coverage the goals are named but not judged. spokenSummary
 * joins one spokenBand text per status and adds the coverage note if there is one.
 */
#include "CorlaDesign/Chart/Model/TimeInRangeSummary.h"

#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucoseText.h"

#include <QStringList>

namespace corla {

bool TimeInRangeSummary::hasReadings() const
{
    for (RangeStatus s : allRangeStatuses) {
        if (timeInRange.fraction(s) > 0) {
            return true;
        }
    }
    return false;
}

bool TimeInRangeSummary::goalsJudged() const
{
    // An unknown coverage does not hold back judging; only a known one below the minimum does.
    return hasReadings() && (!coverage || *coverage >= minimumCoverage);
}

// Returns a note in just the cases where goalsJudged is false, so the two conditions must change
// together. Missing readings are tested first, as their wording differs.
std::optional<QString> TimeInRangeSummary::coverageNote(const QLocale& locale) const
{
    if (!hasReadings()) {
        return QStringLiteral("No readings in this period yet. Goals are judged once there are.");
    }
    if (coverage && *coverage < minimumCoverage) {
        return QStringLiteral("Readings cover ") + GlucoseText::percent(*coverage, locale) +
               QStringLiteral(" of this period. Goals are judged from ") +
               GlucoseText::percent(minimumCoverage, locale) + u'.';
    }
    return std::nullopt;
}

QString TimeInRangeSummary::spokenBand(RangeStatus band, const QLocale& locale) const
{
    // Only the share and the goal of the summary are used here, and neither text below names a
    // glucose level.
    const BandSummary summary = BandSummary::make(band, timeInRange, TargetRange::standard, GlucoseUnit::mgdL,
                                                  locale, hasReadings());
    QString goalPart = QStringLiteral("goal ") + summary.goal.comparison(locale);
    if (goalsJudged()) {
        goalPart += summary.goal.isMet(timeInRange) ? QStringLiteral(", met") : QStringLiteral(", not met");
    }
    switch (band) {
    // For low and high the text adds the total that the goal is judged on, since the band's own
    // share alone would not explain the verdict.
    case RangeStatus::low:
        return QStringLiteral("Low ") + summary.share + QStringLiteral("; below range in total ") +
               summary.goal.judgedText(timeInRange, locale) + QStringLiteral(", ") + goalPart;
    case RangeStatus::high:
        return QStringLiteral("High ") + summary.share + QStringLiteral("; above range in total ") +
               summary.goal.judgedText(timeInRange, locale) + QStringLiteral(", ") + goalPart;
    case RangeStatus::urgentLow:
    case RangeStatus::inRange:
    case RangeStatus::veryHigh:
        break;
    }
    return QString::fromUtf8(bandTitle(band).data()) + u' ' + summary.share + QStringLiteral(", ") + goalPart;
}

QString TimeInRangeSummary::spokenSummary(const QLocale& locale) const
{
    if (!hasReadings()) {
        return QStringLiteral("No readings in this period yet");
    }
    QStringList parts;
    for (RangeStatus band : allRangeStatuses) {
        parts << spokenBand(band, locale);
    }
    // Readings exist at this point, so the note can only be the one about low coverage.
    if (const auto note = coverageNote(locale)) {
        parts << *note;
    }
    return parts.join(QStringLiteral(". "));
}

QString TimeInRangeSummary::belowAndAbove(const QLocale& locale) const
{
    // The fractions are added before they are worded, so any rounding applies to the total and not
    // to each band.
    return GlucoseText::percent(timeInRange.veryLow + timeInRange.low, locale) + QStringLiteral(" below \u00B7 ") +
           GlucoseText::percent(timeInRange.high + timeInRange.veryHigh, locale) + QStringLiteral(" above");
}

} // namespace corla
