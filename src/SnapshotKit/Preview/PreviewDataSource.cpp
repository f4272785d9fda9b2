/*
 * Both requests go through answer(), which returns the stored error or generates the demo feed
 * anew for the stored scenario and date; neither looks at its stop token, so a request runs to its
 * end.
 */
#include "SnapshotKit/Preview/PreviewDataSource.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"

namespace SnapshotKit {

corla::FeedResult PreviewDataSource::answer() const
{
    if (const auto* failure = std::get_if<Failure>(&behavior_)) {
        return std::unexpected(failure->error);
    }
    const auto& s = std::get<Scenario>(behavior_);
    return corla::DemoDataSource::feed(s.scenario, s.date, corla::systemLocalCalendar());
}

QCoro::Task<corla::FeedResult> PreviewDataSource::fetch(std::stop_token)
{
    co_return answer();
}

QCoro::Task<corla::FeedResult> PreviewDataSource::retry(std::stop_token)
{
    co_return answer();
}

} // namespace SnapshotKit
