#include "AlertTestSupport.h"

#include <gtest/gtest.h>

using namespace AlertTestSupport;
using Episode = AlertState::Episode;

namespace {

AlertEngine engineWith(AlertState state, AlertConfiguration configuration = {})
{
    return AlertEngine(std::move(configuration), std::move(state), QLocale(QStringLiteral("en_US")), QTimeZone("UTC"));
}

} // namespace

TEST(AlertNextEvaluation, NothingToWaitForAndSnoozeEnds)
{
    const AlertContext empty;
    EXPECT_EQ(makeEngine().nextEvaluationDate(empty, t0), std::nullopt);
    const auto engine = engineWith(AlertState({}, {{Kind::high, t0}}, {}));
    EXPECT_EQ(engine.nextEvaluationDate(empty, t0 - 10), t0);
    EXPECT_EQ(engine.nextEvaluationDate(empty, t0), std::nullopt); // candidates must be later
}

TEST(AlertNextEvaluation, FirstSignalLossAlertAndGrace)
{
    AlertContext c;
    c.latest = GlucoseReading{t0, 120, std::nullopt};
    EXPECT_EQ(makeEngine().nextEvaluationDate(c, t0), t0 + 1200);
    c.unconfirmedSince = t0 + 1500;
    EXPECT_EQ(makeEngine().nextEvaluationDate(c, t0 + 1500), t0 + 1620);

    AlertConfiguration off;
    off.signalLoss.isEnabled = false;
    EXPECT_EQ(makeEngine(off).nextEvaluationDate(c, t0), std::nullopt);

    // Plain episode that alerted once: its one reminder; after it, nothing.
    const std::string subject = AlertEngine::signalLossSubject(t0);
    auto once = engineWith(AlertState({{Kind::signalLoss, Episode(t0 + 1200, t0 + 1200, t0 + 1200, subject)}}, {}, {}));
    EXPECT_EQ(once.nextEvaluationDate(c, t0 + 1300), t0 + 1200 + 3600);
    auto twice = engineWith(
        AlertState({{Kind::signalLoss, Episode(t0 + 1200, t0 + 4800, t0 + 4800, subject, 2)}}, {}, {}));
    EXPECT_EQ(twice.nextEvaluationDate(c, t0 + 4900), std::nullopt);
}

TEST(AlertNextEvaluation, EscalatedSignalLossFollowsTheGlucoseKind)
{
    AlertConfiguration c;
    c.urgentLow.repeatInterval = 600;
    AlertContext context;
    context.latest = GlucoseReading{t0, 50, std::nullopt};
    const std::string subject = AlertEngine::signalLossSubject(t0);
    // The urgent-low episode itself has timed out; the signal-loss episode keeps its kind.
    AlertState state({{Kind::signalLoss, Episode(t0 + 700, t0 + 700, t0 + 700, subject, 1, Kind::urgentLow)}},
                     {}, {});
    EXPECT_EQ(engineWith(state, c).nextEvaluationDate(context, t0 + 800), t0 + 700 + 600);
    state.snoozedUntil[Kind::urgentLow] = t0 + 7200;
    EXPECT_EQ(engineWith(state, c).nextEvaluationDate(context, t0 + 800), t0 + 700 + 3600);
    state.episodes.at(Kind::signalLoss).alertCount = 2;
    EXPECT_EQ(engineWith(state, c).nextEvaluationDate(context, t0 + 800), t0 + 7200); // only the snooze end

    // Before any signal-loss episode: the later of the glucose reminder and the end of
    // usability + 1 s, but no later than the signal-loss delay; then the connection grace.
    AlertState open({{Kind::urgentLow, Episode(t0, t0, t0)}}, {}, {});
    EXPECT_EQ(engineWith(open, c).nextEvaluationDate(context, t0 + 1), t0 + 600); // the reminder itself
    EXPECT_EQ(engineWith(open, c).nextEvaluationDate(context, t0 + 600), t0 + 601);
    AlertState recent({{Kind::urgentLow, Episode(t0, t0, t0 + 100)}}, {}, {});
    EXPECT_EQ(engineWith(recent, c).nextEvaluationDate(context, t0 + 650), t0 + 700);
    c.urgentLow.repeatInterval = 1800;
    EXPECT_EQ(engineWith(recent, c).nextEvaluationDate(context, t0 + 650), t0 + 1200);
    context.unconfirmedSince = t0 + 1150;
    EXPECT_EQ(engineWith(recent, c).nextEvaluationDate(context, t0 + 1150), t0 + 1270);
}

TEST(AlertNextEvaluation, GlucoseRemindersOnlyWhileTheReadingCounts)
{
    AlertConfiguration c;
    c.low.repeatInterval = 1800;
    c.signalLoss.isEnabled = false;
    AlertContext context;
    context.latest = GlucoseReading{t0, 65, std::nullopt};
    const auto engine = engineWith(AlertState({{Kind::low, Episode(t0 - 1700, t0, t0 - 1700)}}, {}, {}), c);
    EXPECT_EQ(engine.nextEvaluationDate(context, t0 + 10), t0 + 100);
    // A reminder due after the reading stopped counting is no candidate. Low is still low, so the
    // escalated signal loss stands in for it, at the signal-loss delay since the reminder would
    // come later; then only the time-out is left.
    const auto late = engineWith(AlertState({{Kind::low, Episode(t0 - 1000, t0, t0 - 100)}}, {}, {}), c);
    EXPECT_EQ(late.nextEvaluationDate(context, t0 + 10), t0 + 600); // the last confirmation
    EXPECT_EQ(late.nextEvaluationDate(context, t0 + 600), t0 + 1200);
    EXPECT_EQ(late.nextEvaluationDate(context, t0 + 1200), t0 + 1801);
    context.latest->mgdL = 90; // not low any more: no escalation either
    EXPECT_EQ(engine.nextEvaluationDate(context, t0 + 10), t0 + 100);
}

TEST(AlertNextEvaluation, SensorNoticesInOrder)
{
    AlertContext c;
    const Date end = t0 + 30 * 3600;
    c.sensor = corla::SensorInfo{"S", end - 14 * 86400, 14 * 86400, 3600};
    const auto engine = makeEngine();
    const Date expected[] = {end - 86400, end - 21600, end - 7200, end - 1800, end};
    Date d = t0;
    for (Date candidate : expected) {
        EXPECT_EQ(engine.nextEvaluationDate(c, d), candidate);
        d = candidate;
    }
    EXPECT_EQ(engine.nextEvaluationDate(c, end), std::nullopt);

    // With a reading the ended notice waits until the reading is 300 s past its arrival.
    c.latest = GlucoseReading{end - 10, 100, std::nullopt};
    AlertConfiguration noLoss;
    noLoss.signalLoss.isEnabled = false;
    EXPECT_EQ(makeEngine(noLoss).nextEvaluationDate(c, end - 100), end + 290);
    // A reading dated after the end: no ended-notice candidate.
    c.latest = GlucoseReading{end + 10, 100, std::nullopt};
    EXPECT_EQ(makeEngine(noLoss).nextEvaluationDate(c, end - 100), std::nullopt);
}

TEST(AlertNextEvaluation, LastConfirmationsAndTimeOuts)
{
    // Open episodes are confirmed while the reading they rest on counts: the threshold kinds up
    // to the end of usability, the forecast and rate kinds up to the last second it is current.
    // Each episode times out one second past 1800 s after its last confirmation.
    AlertConfiguration c;
    c.signalLoss.isEnabled = false;
    c.risingFast = {true, 2, std::nullopt};
    AlertContext context;
    context.latest = GlucoseReading{t0, 260, TrendArrow::risingQuickly};
    context.arrivalDelay = 60;
    const auto engine = engineWith(AlertState({{Kind::high, Episode(t0 - 600, t0 + 60)},
                                               {Kind::risingFast, Episode(t0 - 300, t0 + 60)}},
                                              {}, {}),
                                   c);
    const Date expected[] = {t0 + 60 + 299, t0 + 60 + 600, t0 + 60 + 1801};
    Date d = t0 + 60;
    for (Date candidate : expected) {
        EXPECT_EQ(engine.nextEvaluationDate(context, d), candidate);
        d = candidate;
    }
    EXPECT_EQ(engine.nextEvaluationDate(context, d), std::nullopt);
}
