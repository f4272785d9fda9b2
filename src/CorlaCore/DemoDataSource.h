#pragma once

#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseDataSource.h"

#include <functional>
#include <utility>

namespace corla {

/// A data source that generates a plausible feed for one scenario, without network, account
/// or randomness. Fetches never fail and never wait. Each source is one demo session, which
/// begins when the source is made: its sensor ages from there, and a lost signal keeps the
/// reading it had then (`demo::sessionFeed`).
class DemoDataSource final : public GlucoseDataSource {
public:
    /// `now` and `calendar` must be callable from any thread. `now` is read once here, for the
    /// session's start.
    DemoDataSource(DemoScenario scenario, std::function<Date()> now, LocalCalendar calendar)
        : scenario_(scenario)
        , now_(std::move(now))
        , calendar_(std::move(calendar))
        , sessionStart_(now_())
    {
    }

    DemoScenario scenario() const { return scenario_; }
    Date sessionStart() const { return sessionStart_; }

    /// Reads the clock once and returns the session's feed at that instant.
    QCoro::Task<FeedResult> fetch(std::stop_token stop = {}) override;
    QCoro::Task<FeedResult> retry(std::stop_token stop = {}) override;

    /// The feed a fetch returns right now, without a task.
    GlucoseFeed currentFeed() const;

    static const Patient& patient() { return demo::patient(); }
    static GlucoseFeed feed(DemoScenario scenario, Date now, const LocalCalendar& calendar)
    {
        return demo::feed(scenario, now, calendar);
    }
    static std::vector<GlucoseReading> history(DemoScenario scenario, double days, Date now,
                                               const LocalCalendar& calendar)
    {
        return demo::history(scenario, days, now, calendar);
    }

private:
    DemoScenario scenario_;
    std::function<Date()> now_;
    LocalCalendar calendar_;
    Date sessionStart_;
};

} // namespace corla
