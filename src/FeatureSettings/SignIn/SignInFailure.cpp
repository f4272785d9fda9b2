/*
 * Turns an account error into the symbol, headline, advice and retry time that the sign-in form
 * shows. make branches on what the error holds: a CorlaError is worded by its kind and may yield a
 * retry time, while an AccountFailure supplies its own description. The retry time is stored as a
 * moment, not a duration, so retryMessage can word it afresh for whatever time the caller passes.
 */
#include "FeatureSettings/SignIn/SignInFailure.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

#include <cmath>

namespace FeatureSettings {

namespace {
const std::string couldNotSignIn = "Couldn’t sign in";
} // namespace

std::string SignInFailure::symbolNameFor(const corla::CorlaError& error)
{
    using K = corla::CorlaError::Kind;
    switch (error.kind()) {
    case K::rateLimited:
        return "lock.badge.clock";
    case K::network:
        return "wifi.exclamationmark";
    case K::server:
        return "exclamationmark.icloud";
    case K::unsupportedAppVersion:
        return "arrow.triangle.2.circlepath";
    case K::decoding:
        return "exclamationmark.bubble";
    case K::missingCredentials:
        return "person.crop.circle.badge.questionmark";
    case K::invalidCredentials:
        return "person.crop.circle.badge.exclamationmark";
    case K::termsAcceptanceRequired:
        return "iphone.badge.exclamationmark";
    case K::noConnectedPatients:
        return "person.2.slash";
    }
    // Reached for a value outside the cases above. Without a default label, a compiler that warns
    // about unhandled enumerators can point here when a kind is added.
    return "exclamationmark.triangle";
}

std::optional<double> SignInFailure::usableRetryAfter(const corla::CorlaError& error)
{
    const auto* limited = error.as<corla::CorlaError::RateLimited>();
    if (limited == nullptr || !limited->retryAfter) {
        return std::nullopt;
    }
    const double wait = *limited->retryAfter;
    // NaN compares false here and counts as no wait at all; +infinity is capped below.
    if (!(wait > 0)) {
        return std::nullopt;
    }
    // With the cap at 86400, a wait of 200000 seconds becomes 86400 and a wait of 90 stays 90.
    return std::min(wait, longestRetryWait);
}

std::string SignInFailure::defaultGuidance(const corla::CorlaError& error)
{
    using K = corla::CorlaError::Kind;
    switch (error.kind()) {
    case K::rateLimited:
        // Gives no duration of its own, because a usable wait also makes make set retryAt, and
        // retryMessage then states the time.
        return usableRetryAfter(error) ? "Too many attempts, so LibreLinkUp is refusing sign-ins for a while."
                                       : "Too many attempts. Wait a few minutes before trying again.";
    case K::network:
        return "Check your internet connection, then try again.";
    case K::server:
        // The unchecked dereference relies on the kind being server exactly when the error holds a
        // Server value.
        return "LibreLinkUp returned an error (" + std::to_string(error.as<corla::CorlaError::Server>()->status)
            + "). Try again in a few minutes.";
    case K::unsupportedAppVersion:
        return "LibreLinkUp asked for a newer app version. Try again in a moment; if it keeps happening, check for a "
               "Quarnel Brenlowe update.";
    case K::decoding:
        return "LibreLinkUp sent a reply Quarnel Brenlowe couldn’t read. Try again in a few minutes.";
    case K::missingCredentials:
        return "Enter the email and password of the LibreLinkUp account that follows the sensor.";
    case K::invalidCredentials:
        return "Use the email and password you sign in with in the LibreLinkUp app (not LibreLink), then try again.";
    case K::termsAcceptanceRequired:
        return "Open the LibreLinkUp app on your phone and accept the updated terms there, then try again here.";
    case K::noConnectedPatients:
        return "The person wearing the sensor must invite this account from their LibreLink app, and the invitation "
               "must be accepted in LibreLinkUp. Then try again.";
    }
    return {};
}

SignInFailure SignInFailure::make(const AccountError& error, const AccountService& account, corla::Date now)
{
    SignInFailure failure;
    if (const auto* corlaError = std::get_if<corla::CorlaError>(&error)) {
        failure.error = *corlaError;
        failure.symbolName = symbolNameFor(*corlaError);
        failure.title = corlaError->errorDescription();
        if (failure.title.empty()) {
            failure.title = couldNotSignIn;
        }
        // The account's own advice wins over the fixed text, which is built in either case because
        // value_or evaluates its argument first.
        failure.guidance = account.recoverySuggestion(*corlaError).value_or(defaultGuidance(*corlaError));
        // A time that is not finite gives no retryAt, since no readable moment could come of the
        // sum. With now at 1000 and a wait of 120, retryAt is 1120.
        if (const auto wait = usableRetryAfter(*corlaError); wait && std::isfinite(now)) {
            failure.retryAt = now + *wait;
        }
        return failure;
    }
    failure.symbolName = "exclamationmark.triangle";
    failure.title = couldNotSignIn;
    // An error of neither kind keeps the general title and an empty guidance.
    if (const auto* other = std::get_if<AccountFailure>(&error)) {
        failure.guidance = other->localizedDescription;
    }
    return failure;
}

std::optional<QString> SignInFailure::retryMessage(corla::Date now, const QLocale& locale,
                                                   const QTimeZone& timeZone) const
{
    if (!retryAt) {
        return std::nullopt;
    }
    // The exact retry moment already counts as reached, in step with SignInModel::canSubmit, which
    // blocks just while retryAt is later than the date.
    if (!(*retryAt > now)) {
        return QStringLiteral("You can try again now.");
    }
    const double remaining = *retryAt - now;
    // The added 59 seconds push a started minute up to the next: with 61 seconds left, 120 goes to
    // the formatter, with 120 left, 179.
    const QString part = remaining < 60 ? QStringLiteral("in less than a minute")
                                        : QStringLiteral("in ") + corla::GlucoseText::shortDuration(remaining + 59);
    return QStringLiteral("You can try again at ") + corla::GlucoseText::time(*retryAt, locale, timeZone)
        + QStringLiteral(" (") + part + QStringLiteral(").");
}

} // namespace FeatureSettings
