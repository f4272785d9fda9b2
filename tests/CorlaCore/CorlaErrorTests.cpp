/*
 * Checks the texts, flags, equality and hashing of CorlaError. One sample of each kind, from
 * everyCase(), is compared with a table of expected headlines and advice; further tests take the
 * rate-limit wait and the server status to their extremes. The last test pins down that payloads
 * count for equality even where the user-facing texts are the same.
 */
#include "CorlaCore/CorlaError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

using namespace corla;

namespace {

const std::string waitPrefix = "Too many sign-in attempts. Quarnel Brenlowe will try again automatically in ";
// Built from waitPrefix, so it has to stay below it: constants of one source file are initialised
// in the order they are written.
const std::string unknownWait = waitPrefix + "a few minutes.";

// The order matters: the first test expects each error's position here to equal its kind() value
// and pairs it with the table row at the same index.
std::vector<CorlaError> everyCase()
{
    return {
        CorlaError::missingCredentials(),
        CorlaError::invalidCredentials(),
        CorlaError::rateLimited(120),
        CorlaError::termsAcceptanceRequired(),
        CorlaError::noConnectedPatients(),
        CorlaError::network("The host was not found"),
        CorlaError::server(503, "Service unavailable"),
        CorlaError::unsupportedAppVersion("4.16.0"),
        CorlaError::decoding("data.connection: missing"),
    };
}

} // namespace

TEST(CorlaError, HeadlinesAdviceAndFlagsOfEachCase)
{
    struct Row {
        const char* headline;
        std::string advice;
        bool needsUser;
    };
    const Row rows[] = {
        {"Sign in to LibreLinkUp",
         "Use the email and password of the LibreLinkUp account that follows the sensor.", true},
        {"Email or password not recognized", "Check the LibreLinkUp email and password, then try again.", true},
        {"LibreLinkUp paused sign-ins", waitPrefix + "2 min.", false},
        {"LibreLinkUp needs your attention",
         "Open the LibreLinkUp app on your phone and accept the updated terms, then try again.", true},
        {"No one is sharing with this account",
         "In LibreLink, invite this account to follow your readings, then accept the invitation in LibreLinkUp.",
         true},
        {"Can’t reach LibreLinkUp", "Check your internet connection. Readings will resume automatically.", false},
        {"LibreLinkUp is having trouble", "The service returned an error (503). Retrying automatically.", false},
        {"LibreLinkUp update required",
         "LibreLinkUp changed its requirements. Retrying with a newer protocol version.", false},
        {"Unexpected response from LibreLinkUp", "Retrying automatically.", false},
    };
    const std::vector<CorlaError> errors = everyCase();
    // An ASSERT, not an EXPECT, because the loop indexes rows by the position in errors and would
    // read past the table if the sizes differed.
    ASSERT_EQ(errors.size(), std::size(rows));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const CorlaError& error = errors[i];
        SCOPED_TRACE(rows[i].headline);
        EXPECT_EQ(static_cast<std::size_t>(error.kind()), i);
        EXPECT_EQ(error.errorDescription(), rows[i].headline);
        EXPECT_EQ(error.recoverySuggestion(), rows[i].advice);
        EXPECT_EQ(error.needsUserAction(), rows[i].needsUser);
        // The two flags must be exact opposites: an error either waits for the user or is retried.
        EXPECT_NE(error.isRetryable(), error.needsUserAction());
        // Payload texts are for logs only and never reach the user.
        for (const char* detail : {"host", "unavailable", "4.16", "data.connection"}) {
            EXPECT_EQ(error.errorDescription().find(detail), std::string::npos);
            EXPECT_EQ(error.recoverySuggestion().find(detail), std::string::npos);
        }
    }
}

TEST(CorlaError, RateLimitAdviceRoundsTheWaitUpToWholeMinutes)
{
    struct Row {
        std::optional<double> wait;
        std::string advice;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // The expected minutes are the wait divided by 60 and rounded up, so 60 gives 1 but 60.001
    // gives 2, and even 1e-300 counts as a minute. Zero, negative and NaN waits read as unknown.
    // The last two rows straddle the range of a signed 64-bit integer: 2^63 minutes no longer
    // fits, while 2^62 does and is printed in full.
    const Row rows[] = {
        {std::nullopt, unknownWait},
        {0, unknownWait},
        {-5, unknownWait},
        {-infinity, unknownWait},
        {std::nan(""), unknownWait},
        {0.5, waitPrefix + "1 min."},
        {1, waitPrefix + "1 min."},
        {60, waitPrefix + "1 min."},
        {60.001, waitPrefix + "2 min."},
        {61, waitPrefix + "2 min."},
        {90, waitPrefix + "2 min."},
        {86'400, waitPrefix + "1440 min."},
        {1e-300, waitPrefix + "1 min."},
        // Waits too long to count in minutes: no producer reports one; the advice then reads
        // as for an unknown wait instead of an undefined conversion.
        {infinity, unknownWait},
        {1e300, unknownWait},
        {60.0 * 9'223'372'036'854'775'808.0, unknownWait},
        {60.0 * 4'611'686'018'427'387'904.0, waitPrefix + "4611686018427387904 min."},
    };
    for (const Row& row : rows) {
        // std::to_string prints six decimals, so the 1e-300 row is traced as 0.000000, just like
        // the row for zero.
        SCOPED_TRACE(row.wait ? std::to_string(*row.wait) : "none");
        const CorlaError error = CorlaError::rateLimited(row.wait);
        EXPECT_EQ(error.recoverySuggestion(), row.advice);
        EXPECT_EQ(error.errorDescription(), "LibreLinkUp paused sign-ins");
    }
}

TEST(CorlaError, ServerAdviceShowsTheStatusAsAPlainInteger)
{
    EXPECT_EQ(CorlaError::server(-1, std::nullopt).recoverySuggestion(),
              "The service returned an error (-1). Retrying automatically.");
    // The smallest 64-bit value has no positive counterpart, so formatting that negated the number
    // first would overflow here.
    EXPECT_EQ(CorlaError::server(INT64_MIN, std::nullopt).recoverySuggestion(),
              "The service returned an error (-9223372036854775808). Retrying automatically.");
    EXPECT_EQ(CorlaError::server(1'234'567, std::nullopt).recoverySuggestion(),
              "The service returned an error (1234567). Retrying automatically.");
}

TEST(CorlaError, EqualityComparesPayloadsWhileTextsIgnoreThem)
{
    const CorlaError withMessage = CorlaError::server(500, "Internal");
    const CorlaError withoutMessage = CorlaError::server(500, std::nullopt);
    EXPECT_EQ(withMessage.errorDescription(), withoutMessage.errorDescription());
    EXPECT_EQ(withMessage.recoverySuggestion(), withoutMessage.recoverySuggestion());
    EXPECT_NE(withMessage, withoutMessage);

    const CorlaError a = CorlaError::network("timed out");
    const CorlaError b = CorlaError::network("connection refused");
    EXPECT_EQ(a.recoverySuggestion(), b.recoverySuggestion());
    EXPECT_NE(a, b);

    // NaN differs from itself, so two errors with a NaN wait are unequal. No wait and a wait of 0
    // are unequal too, although both give the same advice.
    EXPECT_NE(CorlaError::rateLimited(std::nan("")), CorlaError::rateLimited(std::nan("")));
    EXPECT_NE(CorlaError::rateLimited(std::nullopt), CorlaError::rateLimited(0));
    // 0.0 and -0.0 compare equal but differ in their bits. Equal errors must hash alike, so a hash
    // taken from the raw bits would break unordered containers.
    EXPECT_EQ(CorlaError::rateLimited(0.0), CorlaError::rateLimited(-0.0));
    EXPECT_EQ(std::hash<CorlaError>{}(CorlaError::rateLimited(0.0)),
              std::hash<CorlaError>{}(CorlaError::rateLimited(-0.0)));
    EXPECT_NE(CorlaError::unsupportedAppVersion(std::nullopt), CorlaError::unsupportedAppVersion(""));
    EXPECT_NE(CorlaError::network("x"), CorlaError::decoding("x"));

    std::unordered_set<CorlaError> set;
    for (const CorlaError& error : everyCase()) {
        set.insert(error);
        set.insert(error);
    }
    set.insert(withoutMessage);
    // The second insert of each case must change nothing, which leaves 9. withoutMessage has
    // status 500 where the listed server error has 503, so it is a tenth element.
    EXPECT_EQ(set.size(), everyCase().size() + 1);
    // Asserted because the next line dereferences the pointer; as() gives null when the error is
    // of another kind, as the Network check shows.
    ASSERT_NE(withMessage.as<CorlaError::Server>(), nullptr);
    EXPECT_EQ(withMessage.as<CorlaError::Server>()->message, "Internal");
    EXPECT_EQ(withMessage.as<CorlaError::Network>(), nullptr);
}
