#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "FeatureSettings/Account/AccountService.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <string>

namespace FeatureSettings {

/// A failed sign-in as the form presents it: a symbol, a headline, what the user can do
/// and, for a rate limit, the earliest time of a new attempt.
struct SignInFailure {
    /// The longest wait a rate limit may impose on the form: a longer (or endless) wait the
    /// service names is shown as this one, so the time stays a time a person can read.
    static constexpr double longestRetryWait = 86'400.0;

    std::optional<corla::CorlaError> error;
    std::string symbolName;
    std::string title;
    std::string guidance;
    std::optional<corla::Date> retryAt;

    /// The failure of an attempt that failed with `error` at `now`; `account` may give its
    /// own advice. A cancellation is never presented; should one arrive it reads as any
    /// other failure without words of its own.
    static SignInFailure make(const AccountError& error, const AccountService& account, corla::Date now);

    /// The fixed guidance per case.
    static std::string defaultGuidance(const corla::CorlaError& error);
    /// The system symbol shown with an error.
    static std::string symbolNameFor(const corla::CorlaError& error);
    /// The wait of a rate limit the form honours: none when the service named none, or a
    /// wait that is not a positive number; never longer than `longestRetryWait`.
    static std::optional<double> usableRetryAfter(const corla::CorlaError& error);

    /// The retry line for `now`, or nothing when there is no retry time.
    std::optional<QString> retryMessage(corla::Date now, const QLocale& locale,
                                        const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;

    friend bool operator==(const SignInFailure&, const SignInFailure&) = default;
};

} // namespace FeatureSettings
