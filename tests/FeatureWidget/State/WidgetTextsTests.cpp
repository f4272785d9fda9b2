// The texts that word a widget state, pure functions of their values: notices, rates of
// change, the legend case, messages per display state, and a reading's trend and caption texts.
#include "../WidgetTestSupport.h"

#include "CorlaCore/CorlaError.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureWidget/WidgetState.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace FeatureWidget;
using corla::CorlaError;
using corla::Freshness;
using corla::GlucoseUnit;
using corla::TrendArrow;
using CorlaEngine::ConnectionNotice;
using D = CorlaEngine::GlucoseDisplayState;

namespace {

using TestSupport::english;
using TestSupport::german;
using TestSupport::utc;
// Every date in these tests is an offset from this instant, so + 600 is 08:10, + 1200 is 08:20 and
// + 1800 is 08:30 UTC.
constexpr double textsT0 = 1'800'000'000.0; // 2027-01-15 08:00 UTC

// Expected times go through the shared formatter, so the cases check which instant a text names
// and where, not how a time is written.
QString clock(double date) { return corla::GlucoseText::time(date, english, utc); }

} // namespace

// A notice has two wordings: a short title chosen by its kind and, for some kinds, by the error
// inside it, and a longer spoken text. Where the notice carries an error, the spoken text is that
// error's own description, unchanged.
TEST(WidgetTexts, NoticeShortTitlesAndSpokenTexts)
{
    struct Case {
        ConnectionNotice notice;
        QString shortTitle;
        QString spoken;
    };
    const CorlaError network = CorlaError::network("offline");
    const CorlaError server = CorlaError::server(502, std::nullopt);
    const auto headline = [](const CorlaError& e) { return QString::fromStdString(e.errorDescription()); };
    // The two Offline notices differ only in their error: a network error reads "Offline", while a
    // server error (502) reads "Reconnecting". NeedsAttention also picks its title by error: both
    // credential errors share "Sign in again", and the decoding error gets the general "Check
    // Settings".
    const std::vector<Case> cases{
        {{ConnectionNotice::Offline{network, textsT0}}, "Offline", headline(network)},
        {{ConnectionNotice::Offline{server, textsT0}}, "Reconnecting", headline(server)},
        {{ConnectionNotice::RateLimited{textsT0 + 1800}}, "Paused",
         "LibreLinkUp paused sign-ins until " + clock(textsT0 + 1800)},
        {{ConnectionNotice::NeedsAttention{CorlaError::missingCredentials()}}, "Sign in again",
         headline(CorlaError::missingCredentials())},
        {{ConnectionNotice::NeedsAttention{CorlaError::invalidCredentials()}}, "Sign in again",
         headline(CorlaError::invalidCredentials())},
        {{ConnectionNotice::NeedsAttention{CorlaError::termsAcceptanceRequired()}}, "Accept terms",
         headline(CorlaError::termsAcceptanceRequired())},
        {{ConnectionNotice::NeedsAttention{CorlaError::noConnectedPatients()}}, "Not shared",
         headline(CorlaError::noConnectedPatients())},
        {{ConnectionNotice::NeedsAttention{CorlaError::decoding("x")}}, "Check Settings",
         headline(CorlaError::decoding("x"))},
        {{ConnectionNotice::Connecting{}}, "Connecting", "Connecting to LibreLinkUp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortTitle(c.notice), c.shortTitle);
        EXPECT_EQ(spokenText(c.notice, english, utc), c.spoken);
    }
}

// The arrow selects a band bounded by 1 and 2 mg/dL per minute. In mmol/L these bounds are divided
// by about 18 and shown to one significant digit: 1 becomes 0.056, shown as 0.06, and 2 becomes
// 0.11, shown as 0.1. The locale changes the decimal mark only; the words stay English in the
// German case. A stable trend has no direction word.
TEST(WidgetTexts, RateDescriptionsInEachUnitAndLocale)
{
    struct Case {
        TrendArrow trend;
        GlucoseUnit unit;
        QLocale locale;
        // Empty when the trend is unknown: the result must be no text at all, which is not the
        // same as an empty string.
        std::optional<QString> text;
    };
    const std::vector<Case> cases{
        {TrendArrow::fallingQuickly, GlucoseUnit::mgdL, english, "More than 2 mg/dL/min down"},
        {TrendArrow::falling, GlucoseUnit::mgdL, english, "1\u20132 mg/dL/min down"},
        {TrendArrow::stable, GlucoseUnit::mmolL, english, "Less than 0.06 mmol/L/min"},
        {TrendArrow::rising, GlucoseUnit::mmolL, english, "0.06\u20130.1 mmol/L/min up"},
        {TrendArrow::risingQuickly, GlucoseUnit::mgdL, english, "More than 2 mg/dL/min up"},
        {TrendArrow::falling, GlucoseUnit::mmolL, german, "0,06\u20130,1 mmol/L/min down"},
        {TrendArrow::unknown, GlucoseUnit::mgdL, english, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rateDescription(c.trend, c.unit, c.locale), c.text);
    }
}

// An abbreviation or a name in the first word keeps its case ("A1c" has a digit after its
// first letter, "LibreLinkUp" capitals); an ordinary sentence starts in lower case.
TEST(WidgetTexts, LegendCaseKeepsNamesAndAbbreviations)
{
    // Only the first word decides: "No signal for 25m" is lowered although a digit follows later,
    // and "A1c is 6.1%" stays as it is. A single letter such as "X" has nothing after it to mark
    // an abbreviation, so it is lowered. "Über" shows that letters outside ASCII change case too,
    // and empty text stays empty.
    const std::vector<std::pair<QString, QString>> cases{
        {"", ""},
        {"Sensor ended", "sensor ended"},
        {"Waiting for a new reading", "waiting for a new reading"},
        {"Was falling", "was falling"},
        {"LibreLinkUp paused sign-ins", "LibreLinkUp paused sign-ins"},
        {"A1c", "A1c"},
        {"A1c is 6.1%", "A1c is 6.1%"},
        {"X", "x"},
        {"Über", "über"},
        {"No signal for 25m", "no signal for 25m"},
    };
    for (const auto& [text, cased] : cases) {
        EXPECT_EQ(legendCased(text), cased) << text.toStdString();
    }
}

// Checks the message that stands in for a reading. RateLimited holds the date at which the pause
// ends, whereas SensorWarmingUp holds the seconds remaining, so forState must add those to the
// date it is given: textsT0 + 1200 is 08:20.
TEST(WidgetMessage, OneMessagePerDisplayState)
{
    struct Case {
        const char* name;
        D state;
        WidgetMessage message;
    };
    const CorlaError network = CorlaError::network("offline");
    const CorlaError invalid = CorlaError::invalidCredentials();
    const QString noReadings = "Waiting for the sensor\u2019s first reading";
    // Of the messages spelled out here, only "attention" sets the first flag, and only "offline"
    // and "connecting" set the second. Live, SignalLost, Delayed and NoReadings all end in the
    // same "No readings yet" message, whatever range or age they carry.
    const std::vector<Case> cases{
        {"attention", D{D::NeedsAttention{invalid}},
         {"person.crop.circle.badge.exclamationmark", QString::fromStdString(invalid.errorDescription()),
          QStringLiteral("Click to open Settings"), true, false}},
        {"rate limited", D{D::RateLimited{textsT0 + 600}},
         {"lock.badge.clock", "LibreLinkUp paused sign-ins", "Trying again at " + clock(textsT0 + 600), false, false}},
        {"offline", D{D::Offline{network, textsT0}},
         {"wifi.exclamationmark", QString::fromStdString(network.errorDescription()),
          QStringLiteral("Retrying automatically"), false, true}},
        {"warming up", D{D::SensorWarmingUp{1200}},
         {"hourglass", "Sensor warming up", "Readings start around " + clock(textsT0 + 1200), false, false}},
        {"connecting", D{D::Connecting{}},
         {"antenna.radiowaves.left.and.right", "Connecting", QStringLiteral("Reaching LibreLinkUp"), false, true}},
        {"sensor ended", D{D::SensorEnded{}}, WidgetMessage::sensorEnded()},
        {"live", D{D::Live{corla::RangeStatus::inRange}}, {"chart.xyaxis.line", "No readings yet", noReadings, false, false}},
        {"signal lost", D{D::SignalLost{1500}}, {"chart.xyaxis.line", "No readings yet", noReadings, false, false}},
        {"delayed", D{D::Delayed{400}}, {"chart.xyaxis.line", "No readings yet", noReadings, false, false}},
        {"no readings", D{D::NoReadings{}}, {"chart.xyaxis.line", "No readings yet", noReadings, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidgetMessage::forState(c.state, textsT0, english, utc), c.message) << c.name;
    }
    // The "sensor ended" case compares forState with this same factory, so its wording is pinned
    // separately here.
    EXPECT_EQ(WidgetMessage::sensorEnded().title, "Sensor ended");
    EXPECT_EQ(WidgetMessage::sensorEnded().detail, "Readings resume with a new sensor");
}

// The reading's own texts by freshness and trend, with and without a notice.
TEST(WidgetReading, TrendTitleDetailAndCaptionByFreshness)
{
    // The expected texts depend on three inputs together: freshness picks the tense, the trend
    // picks the words, and a notice replaces the waiting text.
    struct Case {
        const char* name;
        Freshness freshness;
        // Having no trend differs from TrendArrow::unknown; both occur below, one in a fresh
        // reading and one in a stale one.
        std::optional<TrendArrow> trend;
        std::optional<ConnectionNotice> note;
        QString trendTitle;
        std::optional<QString> trendDetail;
        QString caption;
    };
    const ConnectionNotice connecting{ConnectionNotice::Connecting{}};
    const ConnectionNotice offline{ConnectionNotice::Offline{CorlaError::network("x"), textsT0}};
    const QString offlineHeadline = QString::fromStdString(CorlaError::network("x").errorDescription());
    // A fresh reading uses its trend as both title and caption. A stale one puts the trend in the
    // past, and its caption is "Delayed" or, with a notice, the notice's short title. After a
    // signal loss the duration takes over title and caption, even with a notice, which then shows
    // only in the detail.
    const std::vector<Case> cases{
        {"fresh falling", Freshness::fresh(), TrendArrow::falling, std::nullopt, "Falling",
         QStringLiteral("1\u20132 mg/dL/min down"), "Falling"},
        {"fresh, no trend given", Freshness::fresh(), std::nullopt, std::nullopt, "Trend unavailable", std::nullopt,
         "Trend unavailable"},
        {"stale falling quickly", Freshness::stale(360), TrendArrow::fallingQuickly, std::nullopt,
         "Was falling quickly", QStringLiteral("Waiting for a new reading"), "Delayed"},
        {"stale unknown", Freshness::stale(360), TrendArrow::unknown, std::nullopt, "No current trend",
         QStringLiteral("Waiting for a new reading"), "Delayed"},
        {"stale offline", Freshness::stale(400), TrendArrow::rising, offline, "Was rising", offlineHeadline, "Offline"},
        {"stale connecting", Freshness::stale(400), TrendArrow::stable, connecting, "Was steady",
         QStringLiteral("Connecting to LibreLinkUp"), "Connecting"},
        {"signal loss", Freshness::signalLoss(1500), TrendArrow::stable, connecting,
         "No signal for " + corla::GlucoseText::shortDuration(1500), QStringLiteral("Connecting to LibreLinkUp"),
         "No signal for " + corla::GlucoseText::shortDuration(1500)},
    };
    for (const Case& c : cases) {
        // A new reading for each case keeps a trend or notice from carrying over into the next
        // one.
        WidgetReading r;
        r.mgdL = 120;
        r.freshness = c.freshness;
        r.trend = c.trend;
        r.note = c.note;
        // Keeps the age in step with the freshness, such as 360 for stale(360); 30 is used when
        // the freshness carries no age.
        r.age = c.freshness.age().value_or(30);
        EXPECT_EQ(r.trendTitle(), c.trendTitle) << c.name;
        // The unit and locale matter to the detail alone, since it can hold a rate or a notice's
        // spoken text; the title and caption take neither.
        EXPECT_EQ(r.trendDetail(GlucoseUnit::mgdL, english, utc), c.trendDetail) << c.name;
        EXPECT_EQ(r.statusCaption(), c.caption) << c.name;
    }
}
