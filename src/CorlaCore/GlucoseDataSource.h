#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/GlucoseFeed.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <stop_token>

namespace corla {

/// The outcome of one fetch: a feed or the user-facing error.
using FeedResult = std::expected<GlucoseFeed, CorlaError>;

/// The one interface through which the system obtains glucose data.
///
/// Both operations may be cancelled through `stop`; a cancelled operation still completes,
/// and its caller drops the outcome.
class GlucoseDataSource {
public:
    virtual ~GlucoseDataSource() = default;

    /// The current feed, or why there is none.
    virtual QCoro::Task<FeedResult> fetch(std::stop_token stop = {}) = 0;
    /// A fresh attempt after trouble. Unless a source supplies its own, this is `fetch`.
    virtual QCoro::Task<FeedResult> retry(std::stop_token stop = {});

protected:
    GlucoseDataSource() = default;
    GlucoseDataSource(const GlucoseDataSource&) = default;
    GlucoseDataSource& operator=(const GlucoseDataSource&) = default;
};

} // namespace corla
