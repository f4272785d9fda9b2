#pragma once

#include "AlertTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace AlertTestSupport {

// A stretch of time as the glucose store sees it: the context it would build after each change
// (a reading arriving, a fetch failing, a wake from sleep) and the snoozes the user chose. Every
// instant is a whole second, so that evaluating every second meets every instant exactly.
struct Night {
    struct Change {
        Date at;
        AlertContext context;
    };
    struct Snooze {
        Date at;
        Kind kind;
        Date until;
    };

    Date start = 0;
    Date end = 0;
    AlertContext initial;
    std::vector<Change> changes; // in time order
    std::vector<Snooze> snoozes; // in time order

    const AlertContext& contextAt(Date now) const
    {
        auto after = std::upper_bound(changes.begin(), changes.end(), now,
                                      [](Date d, const Change& c) { return d < c.at; });
        return after == changes.begin() ? initial : std::prev(after)->context;
    }

    // The next instant after `now` at which the store would evaluate without being asked by the
    // engine: a change or a snooze.
    std::optional<Date> nextEvent(Date now) const
    {
        std::optional<Date> next;
        auto change = std::upper_bound(changes.begin(), changes.end(), now,
                                       [](Date d, const Change& c) { return d < c.at; });
        if (change != changes.end())
            next = change->at;
        for (const auto& snooze : snoozes)
            if (snooze.at > now && (!next || snooze.at < *next))
                next = snooze.at;
        return next;
    }

    void applySnoozes(AlertEngine& engine, Date now) const
    {
        for (const auto& snooze : snoozes)
            if (snooze.at == now)
                engine.snooze(snooze.kind, snooze.until, now);
    }
};

// What one way of evaluating a night raised and withdrew, and when.
struct NightRun {
    struct Withdrawal {
        Date at;
        std::string id;
        bool operator==(const Withdrawal&) const = default;
    };
    std::vector<GlucoseAlert> alerts;
    std::vector<Withdrawal> withdrawals;
    int evaluations = 0;

    void record(AlertEngine& engine, const AlertContext& context, Date now)
    {
        for (auto& alert : engine.evaluate(context, now))
            alerts.push_back(std::move(alert));
        for (const auto& id : engine.resolvedAlertIDs())
            withdrawals.push_back({now, id});
        ++evaluations;
    }
};

inline AlertEngine nightEngine(const AlertConfiguration& configuration)
{
    return makeEngine(configuration);
}

// The reference: an evaluation at every second of the night.
inline NightRun evaluateEverySecond(const Night& night, const AlertConfiguration& configuration)
{
    AlertEngine engine = nightEngine(configuration);
    NightRun run;
    for (Date now = night.start; now <= night.end; now += 1) {
        night.applySnoozes(engine, now);
        run.record(engine, night.contextAt(now), now);
    }
    return run;
}

// The way the glucose store evaluates: at each change and snooze, and otherwise only at the
// engine's next evaluation date.
inline NightRun evaluateWhenWoken(const Night& night, const AlertConfiguration& configuration)
{
    AlertEngine engine = nightEngine(configuration);
    NightRun run;
    for (Date now = night.start; now <= night.end;) {
        night.applySnoozes(engine, now);
        const AlertContext& context = night.contextAt(now);
        run.record(engine, context, now);
        std::optional<Date> next = engine.nextEvaluationDate(context, now);
        if (auto event = night.nextEvent(now); event && (!next || *event < *next))
            next = event;
        if (!next)
            break;
        if (!(*next > now)) {
            ADD_FAILURE() << "next evaluation " << *next << " is not after " << now;
            break;
        }
        now = *next;
    }
    return run;
}

// Builds a night from what happens in it, in any order: readings arriving, fetches failing,
// wakes from sleep. Events at the same instant apply in the order they were added and make one
// change.
class NightBuilder {
public:
    struct Measurement {
        Date date;       // on the service's clock
        double mgdL;
        Date seen;       // local time at which the store received it
    };

    NightBuilder(Date start, Date end, AlertContext initial)
    {
        m_night.start = start;
        m_night.end = end;
        m_night.initial = std::move(initial);
    }

    void at(Date when, std::function<void(AlertContext&)> change)
    {
        m_events.push_back({when, m_events.size(), std::move(change)});
    }

    void snooze(Date when, Kind kind, Date until) { m_night.snoozes.push_back({when, kind, until}); }

    // The store keeps the newest reading it has received; its rate is the change over the last
    // 15 minutes among the readings received by then, and its arrow follows the rate. A reading
    // older than the newest one received changes nothing.
    void readings(std::vector<Measurement> measurements)
    {
        std::stable_sort(measurements.begin(), measurements.end(),
                         [](const auto& a, const auto& b) { return a.seen < b.seen; });
        std::optional<Date> newest;
        for (std::size_t i = 0; i < measurements.size(); ++i) {
            const Measurement m = measurements[i];
            if (newest && m.date <= *newest)
                continue;
            newest = m.date;
            std::optional<double> rate;
            for (std::size_t j = 0; j < i; ++j)
                if (measurements[j].date == m.date - 900)
                    rate = (m.mgdL - measurements[j].mgdL) / 15;
            at(m.seen, [m, rate](AlertContext& c) {
                c.latest = GlucoseReading{m.date, m.mgdL, arrow(rate)};
                c.rateOfChange = rate;
                c.latestFirstSeen = m.seen;
                // A reading confirms contact with the service.
                c.unconfirmedSince.reset();
                c.resumedAt.reset();
                c.connectionError.reset();
            });
        }
    }

    static std::optional<TrendArrow> arrow(std::optional<double> rate)
    {
        if (!rate)
            return std::nullopt;
        if (*rate <= -2)
            return TrendArrow::fallingQuickly;
        if (*rate <= -1)
            return TrendArrow::falling;
        if (*rate < 1)
            return TrendArrow::stable;
        if (*rate < 2)
            return TrendArrow::rising;
        return TrendArrow::risingQuickly;
    }

    Night build()
    {
        std::sort(m_events.begin(), m_events.end(), [](const auto& a, const auto& b) {
            return a.when != b.when ? a.when < b.when : a.order < b.order;
        });
        std::stable_sort(m_night.snoozes.begin(), m_night.snoozes.end(),
                         [](const auto& a, const auto& b) { return a.at < b.at; });
        AlertContext context = m_night.initial;
        for (const auto& event : m_events) {
            event.change(context);
            if (!m_night.changes.empty() && m_night.changes.back().at == event.when)
                m_night.changes.back().context = context;
            else
                m_night.changes.push_back({event.when, context});
        }
        return m_night;
    }

private:
    struct Event {
        Date when;
        std::size_t order;
        std::function<void(AlertContext&)> change;
    };
    Night m_night;
    std::vector<Event> m_events;
};

} // namespace AlertTestSupport
