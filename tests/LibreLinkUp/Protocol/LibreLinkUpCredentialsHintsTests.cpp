/*
 * Covers three small building blocks: credentials that trim the email and hide their content when
 * printed, optional hints that go to JSON and back, and a clock whose time and sleep functions can
 * be called directly. In memory lockedUntil counts seconds from 1970, but in JSON from 2001, so
 * encoding and decoding shift it by 978307200. The clock tests read real system clocks and use
 * runTask to get the result of a sleep.
 */
#include "LibreLinkUp/Protocol/LibreLinkUpClock.h"
#include "LibreLinkUp/Protocol/LibreLinkUpCredentials.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHints.h"

#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDebug>

#include <sstream>
#include <unordered_set>

using namespace LibreLinkUp;

namespace {

TEST(LibreLinkUpCredentials, TrimsTheEmailButNotThePassword)
{
    const LibreLinkUpCredentials credentials(" carer@example.org\n", "secret ");
    EXPECT_EQ(credentials.email(), "carer@example.org");
    EXPECT_EQ(credentials.password(), "secret ");
    EXPECT_TRUE(credentials.isComplete());

    EXPECT_FALSE(LibreLinkUpCredentials("", "secret").isComplete());
    EXPECT_FALSE(LibreLinkUpCredentials("a@b.c", "").isComplete());
    // Trimming happens on construction, so a blank email is already empty when isComplete looks at
    // it. A password of blanks is kept and counts as present.
    const LibreLinkUpCredentials blankEmail("   ", "secret");
    EXPECT_EQ(blankEmail.email(), "");
    EXPECT_FALSE(blankEmail.isComplete());
    EXPECT_TRUE(LibreLinkUpCredentials("a@b.c", "  ").isComplete());
}

TEST(LibreLinkUpCredentials, EqualityIsExactAndAgreesWithHash)
{
    const LibreLinkUpCredentials a("A@b.c", "pw");
    EXPECT_EQ(a, LibreLinkUpCredentials(" A@b.c", "pw"));
    EXPECT_NE(a, LibreLinkUpCredentials("a@b.c", "pw"));
    EXPECT_NE(a, LibreLinkUpCredentials("A@b.c", "pw "));
    // Equal credentials must hash alike, or the set would hold both.
    std::unordered_set<LibreLinkUpCredentials> set{a, LibreLinkUpCredentials("A@b.c", "pw")};
    EXPECT_EQ(set.size(), 1u);
}

TEST(LibreLinkUpCredentials, EveryTextFormIsRedacted)
{
    const LibreLinkUpCredentials credentials("carer@example.org", "hunter2");
    std::ostringstream stream;
    stream << "account " << credentials << " end";
    EXPECT_EQ(stream.str(), "account LibreLinkUpCredentials(<redacted>) end");

    QString text;
    // QDebug puts a space after each item by default, hence the trimmed() below.
    QDebug(&text) << credentials;
    EXPECT_EQ(text.trimmed(), "LibreLinkUpCredentials(<redacted>)");

    // GoogleTest prints values this way when a comparison fails, so the password would otherwise
    // show up in test output.
    const std::string printed = testing::PrintToString(credentials);
    EXPECT_EQ(printed, "LibreLinkUpCredentials(<redacted>)");
    for (const std::string& shown : {stream.str(), text.toStdString(), printed}) {
        EXPECT_EQ(shown.find("carer"), std::string::npos);
        EXPECT_EQ(shown.find("hunter2"), std::string::npos);
    }
}

TEST(LibreLinkUpHints, JSONFormLeavesOutAbsentFields)
{
    EXPECT_EQ(encodeHints({}), "{}");
    EXPECT_EQ(decodeHints("{}"), LibreLinkUpHints{});

    // 1800000000.5 minus 978307200 gives 821692800.5. A half is exact in binary, so the round trip
    // can be compared with plain equality.
    const LibreLinkUpHints full{.region = "eu", .minimumVersion = "4.16.0", .lockedUntil = 1'800'000'000.5};
    const nlohmann::json json = hintsToJSON(full);
    EXPECT_EQ(json.at("region"), "eu");
    EXPECT_EQ(json.at("minimumVersion"), "4.16.0");
    // Seconds since 2001-01-01.
    EXPECT_DOUBLE_EQ(json.at("lockedUntil").get<double>(), 821'692'800.5);
    EXPECT_EQ(decodeHints(encodeHints(full)), full);
}

TEST(LibreLinkUpHints, ReadingIsLenientOnAbsenceButStrictOnTypes)
{
    // Zero is a real time, the start of 2001, and must not be taken for an absent field.
    const auto lockedOnly = decodeHints(R"({"lockedUntil": 0})");
    ASSERT_TRUE(lockedOnly.has_value());
    EXPECT_EQ(*lockedOnly, (LibreLinkUpHints{.lockedUntil = 978'307'200.0}));

    // A null counts as absent, and an unknown key is ignored whatever its value.
    const auto nullRegion = decodeHints(R"({"region": null, "minimumVersion": "4.1", "other": [1]})");
    ASSERT_TRUE(nullRegion.has_value());
    EXPECT_EQ(*nullRegion, (LibreLinkUpHints{.minimumVersion = "4.1"}));

    // One field of the wrong type rejects the whole text instead of just dropping that field. Text
    // that isn't a JSON object gives nullopt too, not an exception.
    for (const char* unreadable : {R"({"region": 7})", R"({"minimumVersion": true})",
             R"({"lockedUntil": "12"})", "[]", "\"eu\"", "not json", ""}) {
        EXPECT_FALSE(decodeHints(unreadable).has_value()) << unreadable;
    }
}

TEST(LibreLinkUpHints, EqualityCoversEveryField)
{
    const LibreLinkUpHints a{.region = "eu", .lockedUntil = 100.0};
    EXPECT_NE(a, (LibreLinkUpHints{.region = "eu", .lockedUntil = 101.0}));
    EXPECT_NE(a, (LibreLinkUpHints{.region = "eu"}));
    EXPECT_NE(a, (LibreLinkUpHints{.region = "EU", .lockedUntil = 100.0}));
    EXPECT_TRUE(LibreLinkUpHints{}.isEmpty());
    EXPECT_FALSE(a.isEmpty());
    // 0.0 and -0.0 compare equal although their bits differ, so the hash must not be taken from
    // the raw bits.
    EXPECT_EQ(std::hash<LibreLinkUpHints>{}(LibreLinkUpHints{.lockedUntil = 0.0}),
        std::hash<LibreLinkUpHints>{}(LibreLinkUpHints{.lockedUntil = -0.0}));
}

TEST(LibreLinkUpClock, LiveClockReadsTheGivenWallClockAndTheContinuousClock)
{
    const LibreLinkUpClock clock = LibreLinkUpClock::live([] { return 42.0; });
    EXPECT_EQ(clock.now(), 42.0);
    const double first = clock.instant();
    // Two quick readings may be the same, so only going backwards is an error.
    EXPECT_GE(clock.instant(), first);
    // 1.6e9 seconds after 1970 falls in 2020. A clock counting from 2001 by mistake would stay
    // below that until 2051.
    EXPECT_GT(LibreLinkUpClock::live().now(), 1.6e9);
}

TEST(LibreLinkUpClock, LiveSleepEndsAtOnceForAPastInstantAndReportsCancellation)
{
    const LibreLinkUpClock clock = LibreLinkUpClock::live();
    // The deadline is on the scale of instant(), not now(). True means the sleep ran to its end.
    EXPECT_EQ(TestSupport::runTask(clock.sleepUntil(clock.instant() - 1, {})), std::optional<bool>(true));

    std::stop_source stop;
    // The stop is requested before the sleep starts, so a request that is already pending must
    // count. With the deadline an hour away, only cancellation can end the sleep quickly.
    stop.request_stop();
    EXPECT_EQ(TestSupport::runTask(clock.sleepUntil(clock.instant() + 3600, stop.get_token())), std::optional<bool>(false));
}

} // namespace
