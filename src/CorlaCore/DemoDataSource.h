#pragma once

#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseDataSource.h"

#include <functional>
#include <utility>

namespace corla {

/// A data source that generates a plausible feed for one scenario, without network, account
/// or randomness. Fetches never fail and never wait.
class DemoDataSource final : public GlucoseDataSource {
public:
    /// `now` and `calendar` must be callable from any thread.
    DemoDataSource(DemoScenario scenario, std::function<Date()> now, LocalCalendar calendar)
        : scenario_(scenario), now_(std::move(now)), calendar_(std::move(calendar))
    {
    }

    DemoScenario scenario() const { return scenario_; }

    /// Reads the clock once and returns the scenario's feed at that instant.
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
};

} // namespace corla
