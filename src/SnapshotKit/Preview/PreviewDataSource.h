#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseDataSource.h"

#include <variant>

namespace SnapshotKit {

/// A data source frozen at one instant: every request answers the same demo feed, whatever
/// the clock says, or fails with the same error. Requests read only this value, so they may
/// run on any thread.
class PreviewDataSource final : public corla::GlucoseDataSource {
public:
    struct Scenario {
        corla::DemoScenario scenario;
        corla::Date date;
    };
    struct Failure {
        corla::CorlaError error;
    };
    using Behavior = std::variant<Scenario, Failure>;

    explicit PreviewDataSource(Behavior behavior) : behavior_(std::move(behavior)) {}

    const Behavior& behavior() const { return behavior_; }
    /// The fixed answer of every request.
    corla::FeedResult answer() const;

    QCoro::Task<corla::FeedResult> fetch(std::stop_token stop = {}) override;
    QCoro::Task<corla::FeedResult> retry(std::stop_token stop = {}) override;

private:
    Behavior behavior_;
};

} // namespace SnapshotKit
