/*
 * Answers both fetch and retry with a feed built on the spot from the session's start and the
 * clock.
 */
#include "CorlaCore/DemoDataSource.h"

namespace corla {

GlucoseFeed DemoDataSource::currentFeed() const
{
    return demo::sessionFeed(scenario_, sessionStart_, now_(), calendar_);
}

QCoro::Task<FeedResult> DemoDataSource::fetch(std::stop_token)
{
    co_return currentFeed();
}

QCoro::Task<FeedResult> DemoDataSource::retry(std::stop_token)
{
    co_return currentFeed();
}

} // namespace corla
