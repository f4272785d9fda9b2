/*
 * Supplies the default second attempt, which passes its stop token to the virtual fetch and awaits
 * the outcome.
 */
#include "CorlaCore/GlucoseDataSource.h"

namespace corla {

QCoro::Task<FeedResult> GlucoseDataSource::retry(std::stop_token stop)
{
    QCoro::Task<FeedResult> attempt = fetch(std::move(stop));
    co_return co_await attempt;
}

} // namespace corla
