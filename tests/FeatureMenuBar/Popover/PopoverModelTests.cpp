/*
 * Checks three pieces of the popover's logic without opening a window. The first is the model that
 * holds the lit row, the chart span, the scrubbed date and a presentation counter, driven by
 * setters, keys and the pointer. The second is the schedule that lists the moments at which a
 * reading's age must be redrawn. The third is the choice of the one notice to show from the
 * display state, connection, delay and clock. Times are plain numbers of seconds passed in by each
 * test, so no result depends on the real clock.
 */
#include "CorlaDesign/Foundation/Symbols.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"
#include "FeatureMenuBar/Popover/PopoverNotice.h"
#include "FeatureMenuBar/Popover/ReadingMinuteSchedule.h"

#include <gtest/gtest.h>

using namespace FeatureMenuBar;
using Action = PopoverModel::Action;
using CorlaEngine::ChartSpan;
using corla::CorlaError;
using DisplayState = CorlaEngine::GlucoseDisplayState;
using Connection = CorlaEngine::ConnectionNotice;

// The arrows walk the four rows and wrap at both ends, whatever the step.
TEST(PopoverModel, HighlightWrapsBothWays)
{
    struct Case {
        std::optional<Action> from;
        int step;
        Action to;
    };
    // Rows run dashboard, widget, settings, quit. With nothing lit, a step of 1 enters at the top,
    // while -1 and 0 enter at the bottom. From dashboard (0) a step of -5 gives -5, which wraps
    // modulo 4 to 3, quit; a plain C++ remainder would give -1, so negative steps need care.
    for (const Case c : {Case{std::nullopt, 1, Action::dashboard}, Case{std::nullopt, -1, Action::quit},
                         Case{std::nullopt, 0, Action::quit}, Case{Action::quit, 1, Action::dashboard},
                         Case{Action::dashboard, -1, Action::quit}, Case{Action::widget, -1, Action::dashboard},
                         Case{Action::dashboard, -5, Action::quit}, Case{Action::settings, 4, Action::settings}}) {
        PopoverModel model;
        model.setHighlighted(c.from);
        model.moveHighlight(c.step);
        EXPECT_EQ(model.highlighted(), c.to) << static_cast<int>(c.from.value_or(Action::dashboard)) << " " << c.step;
    }
    PopoverModel model;
    int notified = 0;
    // Sender and receiver share a thread, so the lambda runs inside the setter and the count is
    // current as soon as the call returns.
    QObject::connect(&model, &PopoverModel::highlightedChanged, [&] { ++notified; });
    model.setHighlighted(Action::widget);
    model.moveHighlight(4);
    EXPECT_EQ(notified, 1) << "a full turn lands on the same row and tells nobody";
}

TEST(PopoverModel, KeysAndPointer)
{
    PopoverModel model;
    std::vector<PopoverCommand> performed;
    const auto perform = [&](PopoverCommand c) { performed.push_back(c); };
    // The result tells the caller whether the key was used up; false lets it travel on to another
    // handler.
    EXPECT_FALSE(handlePopoverKey(PopoverKey::returnKey, model, perform)) << "nothing highlighted: left to others";
    EXPECT_TRUE(performed.empty());
    // With no row lit, the first up lands on quit and the second on settings.
    EXPECT_TRUE(handlePopoverKey(PopoverKey::up, model, perform));
    EXPECT_TRUE(handlePopoverKey(PopoverKey::up, model, perform));
    EXPECT_EQ(model.highlighted(), Action::settings);
    EXPECT_TRUE(handlePopoverKey(PopoverKey::space, model, perform));
    EXPECT_TRUE(handlePopoverKey(PopoverKey::escape, model, perform));
    // Space runs the command of the lit row, and escape dismisses whatever row is lit. The order
    // of the list also proves that moving the highlight performs nothing.
    EXPECT_EQ(performed, (std::vector{PopoverCommand::openSettings, PopoverCommand::dismiss}));

    // The pointer leaving a row the keyboard has moved away from leaves the new row lit.
    model.pointerEntered(Action::widget);
    model.moveHighlight(1);
    model.pointerLeft(Action::widget);
    EXPECT_EQ(model.highlighted(), Action::settings);
    // Only the row that is lit now can be cleared by the pointer leaving it.
    model.pointerLeft(Action::settings);
    EXPECT_EQ(model.highlighted(), std::nullopt);
}

TEST(PopoverModel, PresentationAndSpan)
{
    PopoverModel model;
    EXPECT_EQ(model.span(), ChartSpan::threeHours);
    int selectionChanges = 0;
    QObject::connect(&model, &PopoverModel::chartSelectionChanged, [&] { ++selectionChanges; });
    // Set before the date, because a change of span clears the selection; the repeat below is then
    // truly the same span.
    model.setSpan(ChartSpan::sixHours);
    model.setChartSelection(100.0);
    model.setChartSelection(100.0);
    EXPECT_EQ(selectionChanges, 1);
    model.setSpan(ChartSpan::sixHours);
    EXPECT_EQ(model.chartSelection(), 100.0) << "the same span keeps the scrubbed date";
    model.setSpan(ChartSpan::twelveHours);
    EXPECT_EQ(model.chartSelection(), std::nullopt);

    model.setChartSelection(5.0);
    model.setHighlighted(Action::quit);
    // Called twice to show that the counter rises on each call, even when the second finds nothing
    // left to reset. The highlight and the scrubbed date are dropped, while the chosen span
    // outlives the showing.
    model.prepareForPresentation();
    model.prepareForPresentation();
    EXPECT_EQ(model.presentation(), 2);
    EXPECT_EQ(model.highlighted(), std::nullopt);
    EXPECT_EQ(model.chartSelection(), std::nullopt);
    EXPECT_EQ(model.span(), ChartSpan::twelveHours);
}

TEST(ReadingMinuteSchedule, Examples)
{
    // Collects the first n entries; the caller must set the limit, since the minute marks go on
    // without an end.
    const auto take = [](ReadingMinuteSchedule s, double start, int n) {
        auto it = s.entries(start);
        std::vector<double> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(it.next());
        }
        return out;
    };
    // Anchor 12:00:30, start 12:03:10, change 12:05:00 (seconds of the day).
    const double noon = 12 * 3600;
    // The start itself comes first. It lies 160 s after the anchor, so the next whole minute of
    // age is 180 s, at noon + 210. The change at noon + 300 slips in between 270 and 330 and does
    // not shift the marks after it.
    EXPECT_EQ(take({noon + 30, noon + 300}, noon + 190, 7),
              (std::vector<double>{noon + 190, noon + 210, noon + 270, noon + 300, noon + 330, noon + 390, noon + 450}));
    // No reading, no change: every minute from the start.
    EXPECT_EQ(take({std::nullopt, std::nullopt}, 1000, 3), (std::vector<double>{1000, 1060, 1120}));
    // A change on a minute mark is given once.
    EXPECT_EQ(take({0, 120}, 10, 4), (std::vector<double>{10, 60, 120, 180}));
    // A change at or before the start is ignored.
    EXPECT_EQ(take({0, 10}, 10, 3), (std::vector<double>{10, 60, 120}));
    // A reading ahead of the local clock: the first mark is a minute after it.
    EXPECT_EQ(take({500, std::nullopt}, 400, 3), (std::vector<double>{400, 560, 620}));
}

TEST(PopoverNotice, Choice)
{
    const double now = 1000;
    const auto net = CorlaError::network("offline");
    struct Case {
        const char* name;
        NoticeInputs in;
        std::optional<PopoverNotice> expected;
    };
    // Inputs with nothing to report beyond the display state; each case then sets by name just the
    // fields it is about.
    const auto in = [&](DisplayState d) { return NoticeInputs{std::move(d), now, std::nullopt, std::nullopt, false, std::nullopt, false}; };
    auto delayedLate = in({DisplayState::Delayed{400}});
    delayedLate.readingDelay = 300;
    auto delayedShort = in({DisplayState::Delayed{400}});
    // The threshold lies above 239 and at or below 300. Under it the notice still appears, but
    // carries no delay. The figure shown comes from this field, not from the 400 in the display
    // state.
    delayedShort.readingDelay = 239;
    auto liveOffline = in({DisplayState::Live{corla::RangeStatus::inRange}});
    // The display is still live, so the error can only come from the connection.
    liveOffline.connectionNotice = Connection{Connection::Offline{net, now - 30}};
    auto livePaused = in({DisplayState::Live{corla::RangeStatus::inRange}});
    livePaused.connectionNotice = Connection{Connection::RateLimited{now + 120}};
    auto skew = in({DisplayState::Live{corla::RangeStatus::inRange}});
    skew.clockSkewSuspected = true;
    skew.serverClockOffset = 600;
    // Both conditions hold at once, so the case fixes their order: clock skew wins.
    skew.futureReadingsIgnored = true;
    auto future = in({DisplayState::Connecting{}});
    // Connecting, as display state or as connection notice, yields no notice of its own, so the
    // choice goes on to the ignored future readings.
    future.connectionNotice = Connection{Connection::Connecting{}};
    future.futureReadingsIgnored = true;
    // A pause is given as the moment it ends and reported as the wait that is left: 1090 - 1000 =
    // 90 s, and 1120 - 1000 = 120 s for the live case.
    const std::vector<Case> cases{
        {"offline", in({DisplayState::Offline{net, now}}), PopoverNotice{PopoverNotice::Error{net}}},
        {"paused", in({DisplayState::RateLimited{now + 90}}),
         PopoverNotice{PopoverNotice::Error{CorlaError::rateLimited(90.0)}}},
        {"warming up", in({DisplayState::SensorWarmingUp{60}}), std::nullopt},
        {"signal lost", in({DisplayState::SignalLost{1300}}), PopoverNotice{PopoverNotice::SignalLost{}}},
        {"delayed, late", delayedLate, PopoverNotice{PopoverNotice::Delayed{300.0}}},
        {"delayed, under the threshold", delayedShort, PopoverNotice{PopoverNotice::Delayed{std::nullopt}}},
        {"live with a connection error", liveOffline, PopoverNotice{PopoverNotice::Error{net}}},
        {"live while paused", livePaused, PopoverNotice{PopoverNotice::Error{CorlaError::rateLimited(120.0)}}},
        {"clock skew before future readings", skew, PopoverNotice{PopoverNotice::ClockSkew{600.0, std::nullopt}}},
        {"future readings", future, PopoverNotice{PopoverNotice::FutureReadings{}}},
        {"nothing", in({DisplayState::Live{corla::RangeStatus::inRange}}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopoverNotice::make(c.in), c.expected) << c.name;
        // A card's symbol without a glyph would draw an empty circle.
        if (const auto card = c.expected ? c.expected->card() : std::nullopt) {
            // Cases that expect no notice, or a notice without a card, have no symbol to look up.
            EXPECT_TRUE(corla::Symbols::contains(card->symbol.toStdString())) << c.name;
        }
    }
    // The button follows the remedy: refused credentials lead to the settings, a network error to
    // another try, and a rate limit offers none.
    EXPECT_EQ(PopoverNotice::errorAction(CorlaError::invalidCredentials()), PopoverCommand::openSettings);
    EXPECT_EQ(PopoverNotice::errorAction(net), PopoverCommand::refresh);
    EXPECT_EQ(PopoverNotice::errorAction(CorlaError::rateLimited(5.0)), std::nullopt);
    // The sign decides the wording: a negative offset reads as ahead of the service's clock, a
    // positive one as behind it.
    EXPECT_TRUE(PopoverNotice::clockSkewMessage(-120, std::nullopt).contains(QStringLiteral(" ahead of LibreLinkUp\u2019s")));
    EXPECT_TRUE(PopoverNotice::clockSkewMessage(120, std::nullopt).contains(QStringLiteral(" behind LibreLinkUp\u2019s")));
}
