// The dashboard's hero for every display state: kind, chip, detail line, freshness and the
// words a screen reader speaks. The display state is handed in as the dashboard computed it,
// so a table can pair one staged store with any state.
#include "../DashboardTestSupport.h"
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureDashboard/Model/HeroModel.h"
#include "TestSupport/Locales.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureDashboard::ConnectionChipKind;
using FeatureDashboard::HeroChip;
using FeatureDashboard::HeroModel;
using corla::Freshness;
using corla::RangeStatus;
using corla::StatusChipKind;
using D = GlucoseDisplayState;

namespace {

using TestSupport::english;
using TestSupport::utc;

// Builds a HeroModel from a staged store and a display state and checks what is shown and spoken.
// The store supplies the reading, the person, the sensor and the clock offset; the state decides
// the chip, the reason and whether a reading still counts as current. Because the two are passed
// separately, a table can hold the store still and vary the state, or stage a new store for each
// row. Expected times and ages are made with GlucoseText in the same locale and zone, so the tests
// pin the sentences around them.
D state(auto s) { return D{s}; }

// Starts from the usual person and replaces the sensor. Callers vary the activation date and the
// warm-up, both in seconds; the 14 days between them stay fixed.
corla::Patient withSensor(std::optional<double> activatedAt, double warmup)
{
    corla::Patient p = person();
    p.sensor = corla::SensorInfo{"S1", activatedAt, 14 * 86'400.0, warmup};
    return p;
}

QString spokenAge(double age) { return corla::GlucoseText::spokenAge(age); }

} // namespace

// One store with a reading 60 s old at t0, the state varied.
TEST(HeroModel, ChipDetailAndReasonForEachDisplayState)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 60));
    const Date until = t0 + 1800; // same day in UTC: t0 is 2027-01-15 08:00 UTC
    const QString untilTime = corla::GlucoseText::time(until, english, utc);
    struct Case {
        const char* name;
        D state;
        std::optional<HeroChip> chip;
        std::optional<HeroModel::Detail> detail;
        std::optional<QString> reason;
        Freshness freshness;
    };
    // Current carries just the date. OutOfDate also has room for an age, which stays empty where
    // the age is told elsewhere.
    const HeroModel::Detail current = HeroModel::Current{t0 - 60};
    const HeroModel::Detail outOfDate = HeroModel::OutOfDate{t0 - 60, 60.0};
    // The reading is 60 s old in every row, yet it is fresh only when live: any other state here
    // makes it stale(60). Offline splits by its error, so a network error reads "offline" and a
    // server error "not updating". Delayed puts the 60 s on the chip and leaves it off the detail.
    // The last row pairs NoReadings with a store that has one: no chip and no reason, but the
    // reading is still described.
    const std::vector<Case> cases{
        {"live", state(D::Live{RangeStatus::inRange}), HeroChip::status(StatusChipKind::glucose(RangeStatus::inRange)),
         current, std::nullopt, Freshness::fresh()},
        {"needs attention", state(D::NeedsAttention{CorlaError::invalidCredentials()}),
         HeroChip::connection(ConnectionChipKind::paused()), outOfDate, QStringLiteral("updates paused"),
         Freshness::stale(60)},
        {"rate limited", state(D::RateLimited{until}), HeroChip::connection(ConnectionChipKind::paused(untilTime)),
         outOfDate, "updates paused until " + untilTime, Freshness::stale(60)},
        {"offline by network", state(D::Offline{CorlaError::network("x"), t0}), HeroChip::status(StatusChipKind::offline()),
         outOfDate, QStringLiteral("offline"), Freshness::stale(60)},
        {"offline by server", state(D::Offline{CorlaError::server(502, std::nullopt), t0}),
         HeroChip::connection(ConnectionChipKind::notUpdating()), outOfDate, QStringLiteral("not updating"),
         Freshness::stale(60)},
        {"signal lost", state(D::SignalLost{60}), HeroChip::status(StatusChipKind::signalLost()), outOfDate,
         QStringLiteral("signal lost"), Freshness::stale(60)},
        {"delayed: no age on the detail", state(D::Delayed{60}), HeroChip::status(StatusChipKind::delayed(60)),
         HeroModel::OutOfDate{t0 - 60, std::nullopt}, std::nullopt, Freshness::stale(60)},
        {"signed out with a fresh reading", state(D::SignedOut{}), HeroChip::connection(ConnectionChipKind::signedOut()),
         outOfDate, QStringLiteral("signed out"), Freshness::stale(60)},
        {"connecting", state(D::Connecting{}), HeroChip::connection(ConnectionChipKind::connecting()), outOfDate,
         QStringLiteral("connecting to LibreLinkUp"), Freshness::stale(60)},
        {"sensor ended", state(D::SensorEnded{}), HeroChip::status(StatusChipKind::sensorEnded()), outOfDate,
         QStringLiteral("sensor ended"), Freshness::stale(60)},
        {"no readings (as told)", state(D::NoReadings{}), std::nullopt, outOfDate, std::nullopt, Freshness::stale(60)},
    };
    for (const Case& c : cases) {
        const HeroModel model = HeroModel::make(*h.store, c.state, t0, english, utc);
        EXPECT_EQ(model.chip, c.chip) << c.name;
        EXPECT_EQ(model.detail, c.detail) << c.name;
        EXPECT_EQ(model.spokenReason, c.reason) << c.name;
        EXPECT_EQ(model.freshness, c.freshness) << c.name;
        // From here down to the age, the expectations are the same for every row: a state may call
        // the reading out of date, but it does not take the reading away.
        EXPECT_TRUE(model.hasReading()) << c.name;
        EXPECT_EQ(model.mgdL, 120) << c.name;
        EXPECT_EQ(model.status, RangeStatus::inRange) << c.name;
        EXPECT_EQ(model.age, 60) << c.name;
        // An arrow describes where glucose is heading now, so it goes with the live state and is
        // absent for an aged reading.
        EXPECT_EQ(model.trend.has_value(), c.state.isLive()) << c.name;
        EXPECT_EQ(model.isArriving, c.state.isLive()) << c.name;
        EXPECT_EQ(model.patientName, QStringLiteral("Ada Lovelace")) << c.name;
    }
}

TEST(HeroModel, LiveWhileANoticeStandsKeepsTheBandAndEndsTheSpokenTextWithTheReason)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 6));
    h.store->recordFailure(CorlaError::rateLimited(900));
    // Makes sure that the failure really left a notice standing; otherwise the test would only
    // repeat the plain live case.
    ASSERT_TRUE(h.store->connectionNotice(t0));
    const HeroModel model = HeroModel::make(*h.store, state(D::Live{RangeStatus::inRange}), t0, english, utc);
    EXPECT_EQ(model.chip, HeroChip::status(StatusChipKind::glucose(RangeStatus::inRange)));
    // The standing notice alone turns this off. The live row of the table above, with no failure
    // recorded, expects true.
    EXPECT_FALSE(model.isArriving);
    EXPECT_EQ(model.trend, corla::TrendArrow::stable);
    EXPECT_EQ(model.delta, 0);
    // Read back from the store, since it is the store that turned the 900 s into a date.
    const QString until = corla::GlucoseText::time(*h.store->rateLimitedUntil(), english, utc);
    // The reason becomes a sentence of its own at the end, so it starts with a capital here, while
    // spokenReason holds it in lower case.
    EXPECT_EQ(model.spokenDescription(english, utc),
              "120 milligrams per deciliter, steady, in range, " + spokenAge(60) + ". Updates paused until " + until);
}

TEST(HeroModel, StaleAndLostReadings)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 400));
    const HeroModel delayed = HeroModel::make(*h.store, state(D::Delayed{400}), t0, english, utc);
    EXPECT_EQ(delayed.detail, (HeroModel::Detail{HeroModel::OutOfDate{t0 - 400, std::nullopt}}));
    // Out of date, the spoken text leaves out the trend and the range and says when the value was
    // measured.
    EXPECT_EQ(delayed.spokenDescription(english), "120 milligrams per deciliter, out of date, measured " + spokenAge(400));

    // Delayed while the reading has reached the loss age: the detail follows the freshness.
    const HeroModel lost = HeroModel::make(*h.store, state(D::Delayed{1300}), t0 + 900, english, utc);
    // At t0 + 900 the reading from t0 - 400 is 1300 s old. The detail switches to LastReading,
    // which also carries the value, while the chip below stays "delayed" because it follows the
    // state.
    EXPECT_EQ(lost.detail, (HeroModel::Detail{HeroModel::LastReading{120, t0 - 400, 1300}}));
    EXPECT_EQ(lost.chip, HeroChip::status(StatusChipKind::delayed(1300)));

    const HeroModel signalLost = HeroModel::make(*h.store, state(D::SignalLost{1300}), t0 + 900, english, utc);
    // The text opens by saying there is no current reading, so a listener does not take the old
    // value in the second sentence for the present one.
    EXPECT_EQ(signalLost.spokenDescription(english),
              "No current reading, signal lost. Last reading 120 milligrams per deciliter, " + spokenAge(1300));
}

TEST(HeroModel, MeasuredAtIsOnTheLocalClock)
{
    Harness h;
    h.store->learnClockOffset(90); // the service runs 90 s ahead
    // Stamped t0 + 30 by the service; less the 90 s offset this is t0 - 60 here. Without the
    // offset the reading would seem to lie 30 s in the future.
    h.store->applyFeed(feed(t0 + 30, 1, person(), 90));
    const HeroModel model = HeroModel::make(*h.store, state(D::Live{RangeStatus::inRange}), t0, english, utc);
    EXPECT_EQ(model.detail, (HeroModel::Detail{HeroModel::Current{t0 - 60}}));
    EXPECT_EQ(model.age, 60);
}

TEST(HeroModel, WarmUpGauge)
{
    struct Case {
        const char* name;
        std::optional<corla::Patient> patient;
        double remaining;
        double progress;
        double shownRemaining;
    };
    // Progress is 1 - remaining / warm-up, held between 0 and 1: 900 s left of an hour gives 0.75,
    // 300 s left of 1200 s gives 0.75 too. A warm-up of 0 is raised to 60 s, so 30 s left gives
    // 0.5 and nothing is divided by zero. The shown remainder is cut off at 0 but has no upper
    // limit: 5000 stays 5000 though progress is 0. Not a number becomes 0 for both.
    const std::vector<Case> cases{
        {"no followed person: an hour", std::nullopt, 900, 0.75, 900},
        {"no sensor: an hour", person(), 2700, 0.25, 2700},
        {"a 20-minute warm-up", withSensor(t0, 1200), 300, 0.75, 300},
        {"a warm-up of 0 counts as a minute", withSensor(t0, 0), 30, 0.5, 30},
        {"remaining 0", withSensor(t0, 1200), 0, 1, 0},
        {"remaining below 0", withSensor(t0, 1200), -20, 1, 0},
        {"remaining longer than the warm-up", withSensor(t0, 1200), 5000, 0, 5000},
        {"remaining not a number", withSensor(t0, 1200), std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        // A new store for each row, so that the row without a followed person does not inherit one
        // from the row before.
        Harness h;
        if (c.patient) {
            // The feed brings the person and the sensor but no readings, which leaves the gauge
            // with only the warm-up to work from.
            h.store->applyFeed(corla::GlucoseFeed{*c.patient, std::nullopt, {}, t0, std::nullopt});
        }
        const HeroModel model = HeroModel::make(*h.store, state(D::SensorWarmingUp{c.remaining}), t0, english, utc);
        const auto* warming = std::get_if<HeroModel::WarmingUp>(&model.kind);
        // Stops here when the kind is another one, because the next lines read through the
        // pointer.
        ASSERT_TRUE(warming) << c.name;
        EXPECT_DOUBLE_EQ(warming->progress, c.progress) << c.name;
        EXPECT_EQ(warming->remaining, c.shownRemaining) << c.name;
        // readyAt uses the remainder as given, so -20 yields t0 - 20 even though the shown
        // remainder is 0. The row without a number is skipped: NaN equals nothing, not even
        // itself.
        if (!std::isnan(c.remaining)) {
            EXPECT_EQ(warming->readyAt, t0 + c.remaining) << c.name;
        }
        EXPECT_EQ(model.chip, std::nullopt) << c.name;
        EXPECT_EQ(model.detail, std::nullopt) << c.name;
        EXPECT_EQ(model.spokenReason, std::nullopt) << c.name;
    }

    // A reading of the previous sensor is still described, but draws no detail.
    Harness h;
    // The sensor started 50 s ago with an hour of warm-up, which leaves the 3550 s used below. The
    // reading is 100 s old and so predates it.
    h.store->applyFeed(feed(t0 - 100, 1, withSensor(t0 - 50, 3600)));
    const HeroModel model = HeroModel::make(*h.store, state(D::SensorWarmingUp{3550}), t0, english, utc);
    EXPECT_TRUE(model.isWarmingUp());
    EXPECT_EQ(model.mgdL, 120);
    EXPECT_EQ(model.age, 100);
    EXPECT_EQ(model.detail, std::nullopt);
    // Only the warm-up is spoken. The old value stays in the model but is not read out.
    EXPECT_EQ(model.spokenDescription(english, utc),
              "Sensor warming up, ready in " + corla::GlucoseText::spokenDuration(3550) + ", around " +
                  corla::GlucoseText::time(t0 + 3550, english, utc));
}

TEST(HeroModel, NoReadingsAndEmptyNames)
{
    Harness h;
    corla::Patient nameless = person();
    nameless.firstName.clear();
    nameless.lastName.clear();
    h.store->applyFeed(corla::GlucoseFeed{nameless, std::nullopt, {}, t0, std::nullopt});
    const HeroModel model = HeroModel::make(*h.store, state(D::NoReadings{}), t0, english, utc);
    EXPECT_TRUE(std::holds_alternative<HeroModel::NoReadings>(model.kind));
    // Fresh and 0 are the values of a model without a reading, not a measured age; check
    // hasReading() or the kind before relying on them.
    EXPECT_EQ(model.freshness, Freshness::fresh());
    EXPECT_EQ(model.age, 0);
    EXPECT_EQ(model.detail, std::nullopt);
    // With both names empty there is no name at all, which a caller can tell apart from an empty
    // string.
    EXPECT_EQ(model.patientName, std::nullopt);
    EXPECT_EQ(model.spokenDescription(english), QStringLiteral("No readings yet"));
}

TEST(HeroModel, PauseOnAnotherDayNamesTheDay)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 60));
    // Exactly 24 hours on, the clock time is the same as now, so a time without its day would read
    // as today.
    const Date until = t0 + 86'400;
    const HeroModel model = HeroModel::make(*h.store, state(D::RateLimited{until}), t0, english, utc);
    const QString text = corla::GlucoseText::shortDate(until, english, utc) + " at " +
                         corla::GlucoseText::time(until, english, utc);
    // The chip and the spoken reason must carry the same text, date included.
    EXPECT_EQ(model.chip, HeroChip::connection(ConnectionChipKind::paused(text)));
    EXPECT_EQ(model.spokenReason, "updates paused until " + text);
}

TEST(HeroModel, ChipsHashByValue)
{
    const std::hash<HeroChip> hash;
    // Two chips built separately must hash alike when they are equal, or a lookup in a hashed
    // container would miss.
    EXPECT_EQ(hash(HeroChip::connection(ConnectionChipKind::paused(QStringLiteral("9:00")))),
              hash(HeroChip::connection(ConnectionChipKind::paused(QStringLiteral("9:00")))));
    EXPECT_NE(HeroChip::connection(ConnectionChipKind::paused()),
              HeroChip::connection(ConnectionChipKind::paused(QStringLiteral("9:00"))));
    const std::hash<HeroModel::Detail> detailHash;
    EXPECT_EQ(detailHash(HeroModel::OutOfDate{t0, std::nullopt}), detailHash(HeroModel::OutOfDate{t0, std::nullopt}));
    // An age that is not given differs from an age of 0, and the hash keeps them apart.
    EXPECT_NE(detailHash(HeroModel::OutOfDate{t0, std::nullopt}), detailHash(HeroModel::OutOfDate{t0, 0.0}));
    EXPECT_EQ(std::hash<HeroModel::Kind>{}(HeroModel::WarmingUp{0.5, 10, t0}),
              std::hash<HeroModel::Kind>{}(HeroModel::WarmingUp{0.5, 10, t0}));
}
