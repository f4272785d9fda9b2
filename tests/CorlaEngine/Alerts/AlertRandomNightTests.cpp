#include "AlertNight.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace AlertTestSupport;

// Random nights, each evaluated twice: at every second, and only where the glucose store would
// evaluate (each change of its state, each snooze, and the engine's next evaluation date). Both
// must raise the same alerts at the same instants with the same texts, and withdraw the same
// alerts at the same instants: no alert driven by time alone may come late or not at all, and
// evaluating less often may not change what a later evaluation decides.
namespace {

constexpr double minute = 60;

class NightMaker {
public:
    // With `fractional`, the service's clock offset, the arrival delay and the arrivals fall
    // between whole seconds, as they do in the application.
    NightMaker(unsigned seed, bool fractional = false) : m_random(seed), m_fractional(fractional) {}

    AlertConfiguration configuration()
    {
        AlertConfiguration c;
        constexpr auto urgent = AlertConfiguration::urgentLowRepeatRange;
        c.urgentLow = {chance(0.9), double(between(40, 70)), double(between(int(urgent.lower), int(urgent.upper)))};
        c.urgentLowSoon = {chance(0.8), double(between(600, 1800)), repeat()};
        c.low = {chance(0.9), double(between(55, 100)), repeat()};
        c.high = {chance(0.8), double(between(120, 400)), repeat()};
        c.fallingFast = {chance(0.5), between(2, 10) / 2.0, repeat()};
        c.risingFast = {chance(0.5), between(2, 10) / 2.0, repeat()};
        c.signalLoss = {chance(0.85), double(between(600, 3600))};
        c.sensorEnding = {chance(0.8), double(between(3600, 172800))};
        return c;
    }

    Night night(Date start, Date end)
    {
        AlertContext initial;
        initial.unit = chance(0.25) ? corla::GlucoseUnit::mmolL : corla::GlucoseUnit::mgdL;
        initial.clockOffset = seconds(-120, 120);
        initial.arrivalDelay = seconds(0, 180);
        initial.patientName = "Sam";

        // The sensor ends during the night, or well after it; a new one may follow the old one.
        const Date sensorEnd = chance(0.3) ? start + between(2, 7) * 3600 : end + between(1, 48) * 3600;
        initial.sensor = corla::SensorInfo{"OLD", sensorEnd - 14 * 86400, 14 * 86400, 3600};
        const bool newSensor = sensorEnd < end && chance(0.5);
        const Date newActivation = sensorEnd + between(10, 40) * minute;

        NightBuilder builder(start, end, initial);

        // Gaps without readings; in some the store cannot reach the service or the computer sleeps.
        struct Gap {
            Date from, to;
        };
        std::vector<Gap> gaps;
        for (int i = between(2, 5); i > 0; --i) {
            const Date from = start + between(10, 460) * minute;
            gaps.push_back({from, from + between(5, 60) * minute});
        }
        auto inGap = [&](Date date) {
            return std::any_of(gaps.begin(), gaps.end(), [&](const Gap& g) { return date >= g.from && date < g.to; });
        };
        for (const Gap& gap : gaps) {
            if (chance(0.5)) {
                const Date failed = gap.from + between(1, 20) * minute;
                const bool needsUser = chance(0.2);
                builder.at(failed, [needsUser](AlertContext& c) {
                    c.connectionError = needsUser ? corla::CorlaError::invalidCredentials()
                                                  : corla::CorlaError::network("offline");
                });
            }
            if (chance(0.25)) {
                const Date woke = gap.from + between(3, 40) * minute;
                builder.at(woke, [woke](AlertContext& c) {
                    c.resumedAt = woke;
                    if (!c.unconfirmedSince)
                        c.unconfirmedSince = woke;
                });
            }
        }
        // The store starts with the evening's readings restored and no contact confirmed yet.
        builder.at(start, [start](AlertContext& c) { c.unconfirmedSince = start; });
        if (newSensor)
            builder.at(newActivation + 2 * minute, [newActivation](AlertContext& c) {
                c.sensor = corla::SensorInfo{"NEW", newActivation, 14 * 86400, 3600};
            });

        // Glucose heads for one level after another, with noise.
        std::vector<NightBuilder::Measurement> readings;
        double level = between(60, 250);
        double target = level;
        double slope = 0;
        for (Date measured = start - 30 * minute; measured <= end; measured += minute) {
            if (std::abs(target - level) < 1) {
                target = chance(0.5) ? between(42, 90) : between(90, 320);
                slope = between(3, 35) / 10.0;
            }
            level += std::clamp(target - level, -slope, slope);
            const bool sensorWorks = measured < sensorEnd || (newSensor && measured >= newActivation + 3600);
            if (!sensorWorks || (measured >= start && inGap(measured)))
                continue;
            const double mgdL = std::clamp(std::round(level + between(-20, 20) / 10.0), 40.0, 400.0);
            // The service's clock is ahead by the offset; the reading reaches the store after the
            // usual delay, give or take, and now and then much later.
            const Date expected = measured - initial.clockOffset + initial.arrivalDelay;
            Date seen = expected + seconds(-20, 40);
            if (chance(0.01))
                seen = expected + between(5, 20) * minute;
            readings.push_back({measured, mgdL, std::max(seen, measured - initial.clockOffset)});
        }
        builder.readings(std::move(readings));

        for (int i = between(2, 6); i > 0; --i) {
            const Date at = start + between(0, int((end - start) / minute)) * minute + between(0, 59);
            const Kind kind = GlucoseAlertKind(between(0, 7));
            static constexpr int lengths[] = {15, 30, 60, 120, 240};
            builder.snooze(at, kind, at + lengths[between(0, 4)] * minute);
        }
        return builder.build();
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    double seconds(int low, int high) { return m_fractional ? between(10 * low, 10 * high) / 10.0 : between(low, high); }
    // None, or anywhere in the allowed range: minutes, hours (reminders that fall due in the
    // middle of the night, long after the episode began), up to the day at most.
    std::optional<double> repeat()
    {
        constexpr auto range = AlertConfiguration::repeatIntervalRange;
        const int pick = between(0, 9);
        if (pick == 0)
            return std::nullopt;
        if (pick <= 3)
            return between(int(range.lower), 1800);
        if (pick <= 7)
            return between(1800, 4 * 3600);
        return between(4 * 3600, int(range.upper));
    }

    std::mt19937 m_random;
    bool m_fractional;
};

std::string describe(const GlucoseAlert& alert, Date start)
{
    std::ostringstream out;
    out << alert.id << " +" << (alert.date - start) << "s " << (alert.isRepeat ? "repeat" : "first") << " ["
        << alert.title << "] " << alert.body;
    return out.str();
}

} // namespace

TEST(AlertRandomNights, WakingAtPredictedDatesRaisesWhatEvaluatingEverySecondRaises)
{
    // 32 nights of 8 hours, about 920,000 evaluations, keep the test to some 15 s under the
    // sanitizers; QB_ALERT_NIGHTS=n tries n nights instead.
    const unsigned nights = std::getenv("QB_ALERT_NIGHTS") ? unsigned(std::atoi(std::getenv("QB_ALERT_NIGHTS"))) : 32;
    constexpr Date evening = t0 + 10 * 3600; // 22:00 UTC
    std::map<Kind, int> raised;
    int evaluations = 0, seconds = 0;
    for (unsigned seed = 1; seed <= nights; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        NightMaker maker(seed);
        const AlertConfiguration configuration = maker.configuration();
        const Night night = maker.night(evening, evening + 8 * 3600);

        const NightRun dense = evaluateEverySecond(night, configuration);
        const NightRun sparse = evaluateWhenWoken(night, configuration);
        evaluations += sparse.evaluations;
        seconds += dense.evaluations;
        for (const auto& alert : dense.alerts)
            raised[alert.kind] += 1;

        const std::size_t common = std::min(dense.alerts.size(), sparse.alerts.size());
        for (std::size_t i = 0; i < common; ++i)
            if (!(dense.alerts[i] == sparse.alerts[i])) {
                ADD_FAILURE() << "alert " << i << "\n every second: " << describe(dense.alerts[i], evening)
                              << "\n when woken:   " << describe(sparse.alerts[i], evening);
                break;
            }
        EXPECT_EQ(dense.alerts.size(), sparse.alerts.size());
        const std::size_t withdrawn = std::min(dense.withdrawals.size(), sparse.withdrawals.size());
        for (std::size_t i = 0; i < withdrawn; ++i)
            if (!(dense.withdrawals[i] == sparse.withdrawals[i])) {
                ADD_FAILURE() << "withdrawal " << i << "\n every second: " << dense.withdrawals[i].id << " +"
                              << dense.withdrawals[i].at - evening << "s\n when woken:   " << sparse.withdrawals[i].id
                              << " +" << sparse.withdrawals[i].at - evening << "s";
                break;
            }
        EXPECT_EQ(dense.withdrawals.size(), sparse.withdrawals.size());
    }
    // The nights raise every kind of alert, and waking only when needed is far cheaper.
    for (Kind kind : allAlertKinds)
        EXPECT_GT(raised[kind], 0) << rawValue(kind);
    EXPECT_LT(evaluations * 20, seconds);
}

TEST(AlertRandomNights, BetweenWholeSecondsEveryAlertStillComesWithinASecond)
{
    // Evaluating every second now lags the instants themselves by up to a second, so alerts are
    // compared by kind and order and their instants within a second. A prediction that falls a
    // rounding error short of what its rule needs would lose the alert altogether.
    constexpr unsigned nights = 8;
    constexpr Date evening = t0 + 10 * 3600;
    for (unsigned seed = 1; seed <= nights; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        NightMaker maker(1000 + seed, true);
        const AlertConfiguration configuration = maker.configuration();
        const Night night = maker.night(evening, evening + 8 * 3600);
        const NightRun dense = evaluateEverySecond(night, configuration);
        const NightRun sparse = evaluateWhenWoken(night, configuration);
        const std::size_t common = std::min(dense.alerts.size(), sparse.alerts.size());
        for (std::size_t i = 0; i < common; ++i) {
            const auto& d = dense.alerts[i];
            const auto& s = sparse.alerts[i];
            if (d.kind != s.kind || d.isRepeat != s.isRepeat || std::abs(d.date - s.date) > 1) {
                ADD_FAILURE() << "alert " << i << "\n every second: " << describe(d, evening)
                              << "\n when woken:   " << describe(s, evening);
                break;
            }
        }
        EXPECT_EQ(dense.alerts.size(), sparse.alerts.size());
    }
}
