/*
 * Judges measured time-in-range shares against a goal and words the result. A share is first
 * turned into the percent the user will see, and the goal is judged on that number, so the verdict
 * and the text cannot disagree near the limit. BandSummary gathers these texts for one legend row,
 * adding the band's own share and value span. The wording is English; the numbers in it follow the
 * locale.
 */
#include "CorlaDesign/Chart/Model/ConsensusGoal.h"

#include "CorlaDesign/Chart/Model/ChartText.h"
#include "CorlaDesign/Foundation/GlucoseText.h"

#include <cmath>

namespace corla {

double ConsensusGoal::target() const { return TimeInRange::consensusGoals.fraction(status); }

int ConsensusGoal::targetPercent() const { return static_cast<int>(std::lround(target() * 100)); }

double ConsensusGoal::share(const TimeInRange& t) const
{
    switch (status) {
    case RangeStatus::urgentLow:
        return t.veryLow;
    case RangeStatus::low:
        return t.veryLow + t.low;
    case RangeStatus::inRange:
        return t.inRange;
    case RangeStatus::high:
        return t.high + t.veryHigh;
    case RangeStatus::veryHigh:
        return t.veryHigh;
    }
    return 0;
}

// For a goal of 4 %, 0.038 lies 0.2 points away and gives 3.8, while 0.047 lies 0.7 points away
// and gives 5. A share of 0.003 gives 0.5, so a small share is not taken for none.
double ConsensusGoal::shownPercent(double v) const
{
    if (std::abs(v - target()) * 100 < 0.5) {
        return std::round(v * 1000) / 10;
    }
    if (v > 0 && v < 0.005) {
        return 0.5;
    }
    return std::round(v * 100);
}

// For a goal under 4 %, 0.0394 shows as 3.9 and is met; 0.0397 shows as 4.0 and is not, although
// the raw share is smaller than the target.
bool ConsensusGoal::isMet(const TimeInRange& t) const
{
    const double shown = shownPercent(share(t));
    if (status == RangeStatus::inRange) {
        return shown > targetPercent();
    }
    return shown < targetPercent();
}

QString ConsensusGoal::judgedText(const TimeInRange& t, const QLocale& locale) const
{
    const double v = share(t);
    // This must stay the same nearness test as in shownPercent, or the text could show other
    // digits than the ones isMet compares.
    if (std::abs(v - target()) * 100 < 0.5) {
        return ChartText::percentOneDecimal(shownPercent(v) / 100, locale);
    }
    return GlucoseText::percent(v, locale);
}

QString ConsensusGoal::comparison(const QLocale& locale) const
{
    return (status == RangeStatus::inRange ? QStringLiteral("more") : QStringLiteral("less")) +
           QStringLiteral(" than ") + GlucoseText::percent(target(), locale);
}

QString ConsensusGoal::label(const QLocale& locale) const
{
    return QStringLiteral("Goal ") + (status == RangeStatus::inRange ? u'>' : u'<') +
           GlucoseText::percent(target(), locale);
}

QString ConsensusGoal::explanation(const QLocale& locale) const
{
    const QString first = status == RangeStatus::inRange ? QStringLiteral("More than ") : QStringLiteral("Less than ");
    QString second;
    switch (status) {
    case RangeStatus::urgentLow:
        second = QStringLiteral(" of the time very low");
        break;
    case RangeStatus::low:
        second = QStringLiteral(" of the time below range, very low included");
        break;
    case RangeStatus::inRange:
        second = QStringLiteral(" of the time in range");
        break;
    case RangeStatus::high:
        second = QStringLiteral(" of the time above range, very high included");
        break;
    case RangeStatus::veryHigh:
        second = QStringLiteral(" of the time very high");
        break;
    }
    return first + GlucoseText::percent(target(), locale) + second;
}

BandSummary BandSummary::make(RangeStatus band, const TimeInRange& t, const TargetRange& range, GlucoseUnit unit,
                              const QLocale& locale, bool hasReadings)
{
    BandSummary s;
    s.timeInRange = t;
    s.goal = ConsensusGoal{band};
    const double own = t.fraction(band);
    s.isZero = own == 0;
    s.span = GlucoseText::band(band, range, unit, locale);
    // Goal, span and isZero are already set at this point; without readings only the share is
    // replaced and the combined text stays empty.
    if (!hasReadings) {
        s.share = QStringLiteral("\u2013");
        return s;
    }
    // The goals for low and high measure the extreme band too, so these two rows show the band's
    // own share here and the goal's share in the combined text. With 2 % low and 1 % very low, the
    // share reads 2 % and the combined text 3 % below the limit.
    const bool combinedBand = band == RangeStatus::low || band == RangeStatus::high;
    s.share = combinedBand ? GlucoseText::percent(own, locale) : s.goal.judgedText(t, locale);
    const auto limit = [&](double mgdL) { return QString::fromStdString(format(unit, mgdL, numberSymbols(locale))); };
    if (band == RangeStatus::low) {
        s.combined = s.goal.judgedText(t, locale) + QStringLiteral(" below ") + limit(range.low);
    } else if (band == RangeStatus::high) {
        s.combined = s.goal.judgedText(t, locale) + QStringLiteral(" above ") + limit(range.high);
    }
    return s;
}

} // namespace corla
