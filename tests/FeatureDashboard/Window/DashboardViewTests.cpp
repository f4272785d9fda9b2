// The dashboard window's behaviour over a real store: which face shows, the toolbar and its
// refresh button, the View menu's commands, the chart span, the statistics period and the
// narrow and wide arrangements.
#include "DashboardRig.h"
#include "../../CorlaDesign/Rendering/FocusRingProbe.h"

#include "CorlaDesign/Chart/Views/GlucoseChartHost.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureDashboard/Model/DashboardSchedule.h"
#include "FeatureDashboard/Views/ChartSection.h"
#include "FeatureDashboard/Views/SegmentedPicker.h"
#include "FeatureDashboard/Views/StateFaces.h"
#include "FeatureDashboard/Window/DashboardCommands.h"
#include "FeatureDashboard/Window/DashboardToolbar.h"
#include "FeatureDashboard/Window/DashboardWindow.h"
#include "Platform/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>

using namespace DashboardTest;
using FeatureDashboard::ChartSection;
using FeatureDashboard::DashboardCommands;
using FeatureDashboard::DashboardContent;
using FeatureDashboard::FailureView;
using FeatureDashboard::PendingRefresh;
using FeatureDashboard::StatisticsWindow;
using Face = DashboardView::Face;

namespace {

// Applies a feed whose reading is 30 seconds old at t0, young enough for the subtitle "Updated
// just now". The tests below read its value back as 120 mg/dL and count on its date, t0 - 30, for
// selections and redraw times.
void withReading(Harness& h)
{
    h.store->applyFeed(feed(t0 - 30, 60));
}

} // namespace

// Runs a table of store states through a new Rig per row, so no state carries over from one row to
// the next. The toolbar is compared as an ordered list, so a changed order of items fails as well
// as a missing one.
TEST(DashboardView, TheStoreChoosesTheFaceTheToolbarAndTheSubtitle)
{
    struct Case {
        const char* name;
        std::function<void(Harness&)> arrange;
        Face face;
        QStringList toolbar;
        QString subtitle;
    };
    const QStringList all{QStringLiteral("Refresh"), QStringLiteral("Desktop Widget"), QStringLiteral("Settings")};
    const std::vector<Case> cases{
        {"signed out", [](Harness& h) { h.store->setDataSource(nullptr); }, Face::welcome, {QStringLiteral("Settings")}, {}},
        {"connecting", [](Harness&) {}, Face::connecting, {QStringLiteral("Settings")}, QStringLiteral("Connecting\u2026")},
        {"wrong password", [](Harness& h) { h.store->recordFailure(CorlaError::invalidCredentials()); }, Face::failure,
         all, QStringLiteral("Updates paused")},
        {"live", withReading, Face::content, all, QStringLiteral("Updated just now")},
        // The history still holds a reading: the content stays, the subtitle says why.
        {"signed out with a reading",
         [](Harness& h) {
             // Staging comes last, so the store has a reading after its source is gone. That
             // reading is what separates this row from "signed out", which also has no source but
             // lands on the welcome face.
             withReading(h);
             h.store->setDataSource(nullptr);
             h.store->stage(person(), std::vector<GlucoseReading>{reading(t0 - 30)}, t0);
         },
         Face::content, all, QStringLiteral("Signed out")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The store is arranged before make(), so the view is built on the finished state and does
        // not have to follow a change. The next test covers the change.
        c.arrange(rig.h);
        DashboardView& view = rig.make();
        EXPECT_EQ(view.face(), c.face);
        EXPECT_EQ(view.toolbar().shownItems(), c.toolbar);
        EXPECT_EQ(view.subtitle(), c.subtitle);
        EXPECT_EQ(view.windowTitle(), QStringLiteral("Quarnel Brenlowe"));
    }
}

// Here the view exists before the reading does. Only the event loop is turned after the feed, with
// no call to render(), so the new face has to come from the store's own signal.
TEST(DashboardView, TheFaceFollowsTheStoreWithoutAnotherRender)
{
    Rig rig;
    DashboardView& view = rig.make();
    ASSERT_EQ(view.face(), Face::connecting);
    withReading(rig.h);
    rig.settle();
    EXPECT_EQ(view.face(), Face::content);
    ASSERT_NE(view.content(), nullptr);
    EXPECT_EQ(view.content()->hero().view().model.mgdL, 120);
    // Nothing new arrives: the next redraw is the schedule's, by the next whole minute of
    // the reading's age at the latest.
    ASSERT_TRUE(view.scheduledRedraw());
    // The rig switches real redraws off, yet the view still reports the time it would redraw, and
    // that must equal what the schedule computes from the same store at t0. The reading is 30 s
    // old, so it turns one minute old at t0 + 30; the bound allows another 0.25 s.
    EXPECT_EQ(*view.scheduledRedraw(), FeatureDashboard::DashboardSchedule::make(*rig.h.store).nextRedraw(t0));
    EXPECT_LE(*view.scheduledRedraw(), t0 + 30.25);
}

// Three separate scopes, each with its own Rig. The button reference points into the view that the
// Rig owns, so it must not be used after its scope ends.
TEST(DashboardView, RefreshButtonShowsBusyDisabledAndWhy)
{
    {
        Rig rig;
        withReading(rig.h);
        auto& button = rig.make().toolbar().refreshButton();
        EXPECT_TRUE(button.isEnabled());
        EXPECT_EQ(button.title(), QStringLiteral("Refresh"));
        EXPECT_EQ(button.toolTip(), QStringLiteral("Check LibreLinkUp for a new reading now (Ctrl+R)"));
        EXPECT_FALSE(button.isBusy());
    }
    {
        // A refresh the store turned down is acknowledged: busy, disabled, checking.
        Rig rig;
        withReading(rig.h);
        DashboardView::Options options;
        // The acknowledging state is handed in through the options, so the test needs neither a
        // real refused refresh nor any timing to catch the button while it is busy.
        options.pendingRefresh = PendingRefresh::acknowledging();
        DashboardView& view = rig.make(options);
        auto& button = view.toolbar().refreshButton();
        EXPECT_FALSE(button.isEnabled());
        EXPECT_TRUE(button.isBusy());
        EXPECT_EQ(button.title(), QStringLiteral("Refreshing"));
        EXPECT_EQ(button.toolTip(), QStringLiteral("Checking LibreLinkUp\u2026"));
        // The menu commands read this target, so the Refresh command has to be off at the same
        // time as the button.
        EXPECT_FALSE(view.commandTarget().canRefresh);
    }
    {
        // Signed out with a reading still shown: no refresh, and the reason.
        Rig rig;
        withReading(rig.h);
        rig.h.store->setDataSource(nullptr);
        rig.h.store->stage(person(), std::vector<GlucoseReading>{reading(t0 - 30)}, t0);
        auto& button = rig.make().toolbar().refreshButton();
        EXPECT_FALSE(button.isEnabled());
        EXPECT_EQ(button.toolTip(), QStringLiteral("Sign in to LibreLinkUp to get readings"));
    }
}

// The source's clock is pinned to t0 and the feed is made for the same moment, so the demo data
// does not depend on when the test runs. Clicks are checked through the calls the Rig records, in
// click order.
TEST(DashboardView, DemoModeOffersSignInFirstAndTheToolbarActsThroughTheActions)
{
    Rig rig;
    rig.h.store->setDataSource(std::make_shared<corla::DemoDataSource>(
        corla::DemoScenario::steady, [] { return t0; }, corla::fixedOffsetCalendar(0)));
    rig.h.store->applyFeed(corla::demo::feed(corla::DemoScenario::steady, t0, corla::fixedOffsetCalendar(0)));
    DashboardView& view = rig.make();
    EXPECT_EQ(view.subtitle(), QStringLiteral("Demo data"));
    EXPECT_EQ(view.toolbar().shownItems(),
              (QStringList{QStringLiteral("Sign In\u2026"), QStringLiteral("Refresh"), QStringLiteral("Desktop Widget"),
                           QStringLiteral("Settings")}));
    view.toolbar().signInButton().click();
    view.toolbar().settingsButton().click();
    // The setting has to start as shown: the toggle then asks for the opposite, false, which the
    // Rig records as "hideWidget". From a hidden start the same click would record "showWidget".
    ASSERT_TRUE(rig.h.settings->showsFloatingWidget());
    EXPECT_TRUE(view.toolbar().widgetToggle().isChecked());
    view.toolbar().widgetToggle().click();
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"signIn", "openSettings", "hideWidget"}));
    // The recorded action also writes the setting, as the application would. The view learns of
    // that write through the event loop, so the toggle and its tooltip are read only after
    // settling.
    rig.settle();
    // Hidden from elsewhere or here, the toggle follows the setting.
    EXPECT_FALSE(view.toolbar().widgetToggle().isChecked());
    EXPECT_EQ(view.toolbar().widgetToggle().toolTip(), QStringLiteral("Show the desktop widget"));
}

// One setting is written by two controls, the picker in the chart section and the View menu. The
// test changes the span through one, then the other, and checks that the setting, title, picker
// and check mark agree.
TEST(DashboardView, SpanPickerAndCommandsWriteTheChartSpanAndClearTheSelection)
{
    Rig rig;
    withReading(rig.h);
    // The window makes its own view, so Rig::make() and its options are not involved; the lambda,
    // called on the spot, has to switch scheduled redraws off itself.
    FeatureDashboard::DashboardWindow window(*rig.h.store, rig.defaults, rig.actions(), [] {
        DashboardView::Options o;
        o.schedulesRedraws = false;
        return o;
    }());
    rig.settle();
    // This pointer is used to the end of the test, so it also relies on a span change updating the
    // section in place. A rebuilt section would leave it dangling.
    ChartSection* chart = window.view().content()->chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->title(), QStringLiteral("Last 12 Hours"));

    // The moment is exactly that of the one reading, so a selection is certain to exist. Without
    // it, the empty selection checked after the span change would prove nothing.
    chart->setSelection(t0 - 30);
    ASSERT_TRUE(chart->selectedReading());
    chart->spanPicker().choose(0);
    // Nothing settles between choose() and these checks: the setting, the title, the cleared
    // selection and the chart's window of 10,800 seconds are expected as soon as choose() returns.
    EXPECT_EQ(rig.h.settings->chartSpan(), CorlaEngine::ChartSpan::threeHours);
    EXPECT_EQ(chart->title(), QStringLiteral("Last 3 Hours"));
    EXPECT_EQ(chart->selection(), std::nullopt);
    EXPECT_EQ(chart->chartHost().chart().window, 3 * 3600.0);

    // Ctrl+2 through the View menu: the 6-hour item checked, the chart follows.
    const auto& actions = window.commands().actions();
    // Six actions: Refresh at 0, the four spans at 1 to 4, the widget item at 5. A span's menu
    // index is therefore one more than its picker index, so six hours is action 2 but segment 1.
    // The assertion also guards the indexing below.
    ASSERT_EQ(actions.size(), 6u);
    actions[2]->trigger();
    rig.settle();
    EXPECT_EQ(rig.h.settings->chartSpan(), CorlaEngine::ChartSpan::sixHours);
    EXPECT_EQ(chart->title(), QStringLiteral("Last 6 Hours"));
    EXPECT_EQ(chart->spanPicker().selected(), 1);
    EXPECT_TRUE(actions[2]->isChecked());
    // The checked item again keeps it.
    actions[2]->trigger();
    // Triggering a checkable QAction normally flips its check mark, so a second trigger could
    // leave the current span unchecked. The mark must stay, because the span itself has not
    // changed.
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_EQ(rig.h.settings->chartSpan(), CorlaEngine::ChartSpan::sixHours);
    EXPECT_EQ(actions[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
}

// Works on the static items() alone, with no window or store. A single target is built up step by
// step, so each block adds to what the previous one set.
TEST(DashboardCommands, ItemsFollowTheTarget)
{
    using Item = DashboardCommands::Item;
    // Reduces the items to their enabled flags, so one comparison covers them by position: Refresh
    // first, then the four spans, then the widget item.
    const auto enabled = [](const std::vector<Item>& items) {
        std::vector<bool> e;
        for (const Item& i : items) {
            e.push_back(i.enabled);
        }
        return e;
    };
    // No dashboard focused: everything off, and the widget item offers to show.
    const auto none = DashboardCommands::items(std::nullopt);
    EXPECT_EQ(enabled(none), (std::vector<bool>{false, false, false, false, false, false}));
    EXPECT_EQ(none.back().title, QStringLiteral("Show Desktop Widget"));

    // Signed out: no refresh, no spans, the widget still toggles.
    FeatureDashboard::DashboardCommandTarget target;
    // Only the widget flag is set here. The block relies on a default target having canRefresh
    // false and no chart span, which is what turns the first five items off.
    target.isWidgetVisible = true;
    const auto signedOut = DashboardCommands::items(target);
    EXPECT_EQ(enabled(signedOut), (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(signedOut.back().title, QStringLiteral("Hide Desktop Widget"));

    // A chart on show: exactly its span checked.
    target.canRefresh = true;
    // The span does two jobs: its presence enables all four span items, and its value picks the
    // one that is checked. Twenty-four hours is the last span, at index 4.
    target.chartSpan = CorlaEngine::ChartSpan::twentyFourHours;
    const auto live = DashboardCommands::items(target);
    EXPECT_EQ(enabled(live), (std::vector<bool>{true, true, true, true, true, true}));
    std::vector<bool> checked;
    for (const Item& i : live) {
        checked.push_back(i.checked);
    }
    EXPECT_EQ(checked, (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(live[4].title, QStringLiteral("Last 24 Hours"));
}

// Tests both sides of the threshold, one point apart, so a shift of a single point or a swap of
// "at least" for "more than" fails.
TEST(DashboardView, NarrowUpTo999PointsWideFrom1000)
{
    for (const int width : {999, 1000}) {
        SCOPED_TRACE(width);
        Rig rig;
        live(rig.h, corla::DemoScenario::steady, 2);
        DashboardView& view = rig.make();
        // Tall enough that no scroll bar takes width from the content.
        view.resize(width, 4000);
        view.show();
        rig.settle();
        DashboardContent* content = view.content();
        // The layout depends on the width the content really gets. If a scroll bar or margin took
        // some of it, the 1000-point case would quietly test a narrower width, so the test stops
        // here.
        ASSERT_EQ(content->scrollArea().viewport()->width(), width);
        const bool wide = width >= 1000;
        EXPECT_EQ(content->isWide(), wide);
        EXPECT_EQ(content->chart()->chartHost().minimumHeight(), wide ? 280 : 260);
        // The tile grid and the section's width are read only once figures are shown, since
        // settling the event loop does not by itself guarantee that the background computation has
        // finished.
        waitUntil([&] { return content->statistics()->shown().has_value(); });
        EXPECT_EQ(content->statistics()->tileGrid().columns(), wide ? 2 : 3);
        EXPECT_EQ(content->statistics()->width(), wide ? DashboardContent::statisticsWidth
                                                       : content->columnWidth());
    }
}

// In both passes the view itself moves to the week; pinning affects only what is saved. Each pass
// has a new Rig with empty settings, so the week saved by the first cannot be read back by the
// second.
TEST(DashboardView, StatisticsPeriodIsSavedUnlessPinned)
{
    for (const bool pinned : {false, true}) {
        Rig rig;
        withReading(rig.h);
        DashboardView::Options options;
        if (pinned) {
            options.pinnedStatisticsWindow = StatisticsWindow::fortnight;
        }
        DashboardView& view = rig.make(options);
        view.setStatisticsWindow(StatisticsWindow::week);
        EXPECT_EQ(view.statisticsWindow(), StatisticsWindow::week);
        // With a pinned period nothing is written, so loading gives the day, the value for
        // settings that hold no choice. Expecting the day also shows that the pinned fortnight was
        // not saved.
        EXPECT_EQ(FeatureDashboard::loadStatisticsWindow(rig.defaults), pinned ? StatisticsWindow::day : StatisticsWindow::week);
    }
}

// Builds the failure view directly from an error and a retry state, without a store. A busy retry
// changes the "Try Again" button alone: the sign-in buttons stay enabled, and errors such as a
// rate limit offer no button at all.
TEST(FailureView, ButtonsNoteAndMessageFollowTheErrorAndTheRetry)
{
    corla::widgets::Theme theme;
    corla::RenderContext context;
    context.timeZone = QTimeZone::utc();
    theme.setContext(context);
    // Folds the enabled state into the title by adding " (off)", so one list comparison checks the
    // wording, the order and the state of the buttons.
    const auto titles = [](const FailureView& view) {
        QStringList t;
        for (auto* b : view.buttons()) {
            t << b->title() + (b->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        return t;
    };
    struct Case {
        CorlaError error;
        bool busy;
        QStringList buttons;
    };
    const std::vector<Case> cases{
        {CorlaError::network("x"), false, {QStringLiteral("Try Again")}},
        {CorlaError::network("x"), true, {QStringLiteral("Trying Again\u2026 (off)")}},
        {CorlaError::invalidCredentials(), true, {QStringLiteral("Update Sign-In\u2026")}},
        {CorlaError::termsAcceptanceRequired(), false, {QStringLiteral("Settings\u2026"), QStringLiteral("Try Again")}},
        {CorlaError::rateLimited(60), false, {}},
        {CorlaError::unsupportedAppVersion(std::nullopt), false, {}},
        {CorlaError::missingCredentials(), true, {QStringLiteral("Sign In\u2026")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FailureView::title(c.error).toStdString());
        FeatureDashboard::RefreshAvailability retry;
        retry.isBusy = c.busy;
        // The braces hold, in order, the error, the time sign-ins resume if there is one, the
        // current time and the retry state. The static note() and message() calls below take the
        // same four.
        FailureView view(theme, {c.error, std::nullopt, t0, retry}, {}, [] {});
        EXPECT_EQ(titles(view), c.buttons);
    }

    // The note of a queued retry: from 5 s ahead on.
    FeatureDashboard::RefreshAvailability queued;
    // The limit is inclusive: a retry exactly 5 s ahead gets a note, one 4.9 s ahead does not.
    queued.queuedUntil = t0 + 5;
    EXPECT_TRUE(FailureView::note({CorlaError::network("x"), std::nullopt, t0, queued}, context));
    queued.queuedUntil = t0 + 4.9;
    EXPECT_FALSE(FailureView::note({CorlaError::network("x"), std::nullopt, t0, queued}, context));

    // A standing rate limit names when sign-ins resume; a past one gives the advice.
    const CorlaError limited = CorlaError::rateLimited(600);
    // The time comes from the same formatter, locale and zone as the view is given, so the
    // expected text holds whatever the machine's locale is.
    EXPECT_EQ(FailureView::message({limited, t0 + 600, t0, {}}, context),
              QStringLiteral("Too many sign-in attempts. Quarnel Brenlowe tries again on its own at ")
                  + corla::GlucoseText::time(t0 + 600, context.locale, context.timeZone) + QLatin1Char('.'));
    // The resume time is one second before now, so naming it would promise a moment already gone;
    // the error's own suggestion is used instead.
    EXPECT_EQ(FailureView::message({limited, t0 - 1, t0, {}}, context),
              QString::fromStdString(limited.recoverySuggestion()));
}

// The readings are 600 s apart. t0 - 900 is 300 s from two of them, so the tie rule decides and
// gives 100. t0 + 540 is 540 s after the last and still reaches it; t0 + 660 is beyond the 600 s
// limit. No readings or no moment gives no result.
TEST(ChartSection, SelectionReachesTheNearestReadingWithinTenMinutes)
{
    const std::vector<GlucoseReading> readings{reading(t0 - 1200, 100), reading(t0 - 600, 110), reading(t0, 120)};
    EXPECT_EQ(ChartSection::nearest(readings, t0 - 900)->mgdL, 100) << "a tie goes to the earlier";
    EXPECT_EQ(ChartSection::nearest(readings, t0 + 540)->mgdL, 120);
    EXPECT_FALSE(ChartSection::nearest(readings, t0 + 660));
    EXPECT_FALSE(ChartSection::nearest({}, t0));
    EXPECT_FALSE(ChartSection::nearest(readings, std::nullopt));
}

TEST(DashboardView, TheApplicationsNoticesStandAboveEveryFace)
{
    Rig rig;
    DashboardView& view = rig.make();
    auto* notices = new QWidget;
    // A QPointer turns null when its widget is destroyed, so the test can ask afterwards whether
    // the view deleted the widget without touching freed memory.
    QPointer<QWidget> guard(notices);
    view.setNoticesWidget(notices);
    EXPECT_EQ(view.noticesWidget(), notices);
    EXPECT_TRUE(view.isAncestorOf(notices));
    // The face changes under it; the notices stay.
    withReading(rig.h);
    rig.settle();
    EXPECT_EQ(view.face(), Face::content);
    EXPECT_EQ(view.noticesWidget(), notices);
    // Passing null takes the widget out and ends its life, since the view owns what it was given.
    // The guard is checked after settling, which allows for a delete that waits for the event
    // loop.
    view.setNoticesWidget(nullptr);
    rig.settle();
    EXPECT_TRUE(guard.isNull()) << "the view owned it";
}

// The installed application shows its own icon on the welcome face; a program without one
// (these tests) draws the cube emblem on the accent fill.
TEST(DashboardView, TheWelcomeFaceShowsTheApplicationIconWhenGivenOne)
{
    // Counts pixels whose red, green and blue match exactly; the mask drops alpha. Pixels blended
    // with their surroundings, as on smoothed edges, do not count.
    const auto countOf = [](const QImage& image, QRgb colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
            }
        }
        return count;
    };
    const QRgb marker = qRgb(1, 254, 3);
    QImage icon(208, 208, QImage::Format_ARGB32);
    icon.fill(marker);

    Rig withIcon;
    withIcon.h.store->setDataSource(nullptr);
    DashboardView::Options options;
    options.applicationIcon = icon;
    withIcon.make(options);
    ASSERT_EQ(withIcon.view->face(), Face::welcome);
    // The picture is drawn at 2×, so 100 by 100 pixels is a square of 50 points a side. That is
    // far below the icon's own 208 by 208, leaving room for scaling, rounded corners and soft
    // edges.
    EXPECT_GT(countOf(withIcon.picture(QSize(700, 760)).convertToFormat(QImage::Format_ARGB32), marker), 100 * 100);

    Rig without;
    without.h.store->setDataSource(nullptr);
    without.make();
    // The counterpart to the check above: a window without an icon holds no pixel of the marker
    // colour, so the earlier count can only have come from the icon.
    EXPECT_EQ(countOf(without.picture(QSize(700, 760)).convertToFormat(QImage::Format_ARGB32), marker), 0);
}

// The menu bar and its menus, those the application adds after the window was made among
// them, take the window's appearance, dark and light, and follow a change of it.
TEST(DashboardWindow, TheMenuBarAndItsMenusTakeTheWindowsAppearance)
{
    Rig rig;
    withReading(rig.h);
    // Declared before the window, which is given a pointer to it, so it is destroyed after the
    // window. No render context is set in the options, leaving the scheme to this source.
    Platform::ManualAppearanceSource appearance(Platform::AppearanceSettings{Platform::ColorScheme::dark});
    DashboardView::Options options;
    options.schedulesRedraws = false;
    options.appearance = &appearance;
    FeatureDashboard::DashboardWindow window(*rig.h.store, rig.defaults, rig.actions(), std::move(options));
    QMenuBar* bar = window.menuBar();
    // The bar is the parent and so deletes the menu; QMenuBar::addMenu() does not take ownership
    // of a menu passed to it.
    auto* help = new QMenu(QStringLiteral("Help"), bar);
    help->addAction(QStringLiteral("Safety Information"));
    bar->addMenu(help);
    window.show();
    rig.settle();

    // The bar's empty end and the middle of a menu's first item, against the content beside.
    const auto barColour = [&] {
        const QImage picture = window.grab().toImage();
        const QRect row = bar->geometry();
        return picture.pixelColor(row.right() - 4, row.center().y());
    };
    // Grabs the menu without opening it. It has a single action, so half its height falls within
    // that item, and the right edge is clear of the text.
    const auto menuColour = [&] {
        const QImage picture = help->grab().toImage();
        return picture.pixelColor(picture.width() - 4, picture.height() / 2);
    };
    const auto content = [&] {
        const QImage picture = window.grab().toImage();
        return picture.pixelColor(window.width() / 2, window.height() - 4);
    };
    // Lightness runs from 0 to 255. Dark must be under 80 and light over 200, so a bar that kept
    // its former colour after a switch cannot pass. The content's colour appears only in the
    // failure message.
    const QColor darkBar = barColour();
    EXPECT_LT(darkBar.lightness(), 80) << darkBar.name().toStdString() << " beside " << content().name().toStdString();
    EXPECT_LT(menuColour().lightness(), 80) << menuColour().name().toStdString();

    appearance.set(Platform::AppearanceSettings{Platform::ColorScheme::light});
    rig.settle();
    const QColor lightBar = barColour();
    EXPECT_GT(lightBar.lightness(), 200) << lightBar.name().toStdString();
    EXPECT_GT(menuColour().lightness(), 200) << menuColour().name().toStdString();

    // Switching back shows that the change works in both directions, not just once from the
    // starting scheme.
    appearance.set(Platform::AppearanceSettings{Platform::ColorScheme::dark});
    rig.settle();
    EXPECT_LT(barColour().lightness(), 80) << barColour().name().toStdString();
}

// The reading and the chart are focus stops: reached by Tab, each draws a ring that stands
// out 3:1 from its card at once, before any arrow key moves the chart's selection.
TEST(DashboardView, TheReadingAndTheChartShowTheKeyboardFocus)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Rig rig;
        live(rig.h, corla::DemoScenario::steady, 2);
        DashboardView& view = rig.make({}, dark);
        view.resize(900, 900);
        view.show();
        // Qt gives keyboard focus only to widgets in the active window, so without this hasFocus()
        // could stay false however focus is set.
        QApplication::setActiveWindow(&view);
        rig.settle();
        ASSERT_NE(view.content(), nullptr);
        ASSERT_NE(view.content()->chart(), nullptr);
        const QColor window =
            corla::color(corla::CorlaColor::window, dark ? corla::PaletteVariant::dark : corla::PaletteVariant::light);
        // The element type is spelled out because the two pointers have different classes and the
        // list's type could not be deduced from them.
        for (QWidget* stop : std::initializer_list<QWidget*>{&view.content()->hero(), &view.content()->chart()->chartHost()}) {
            const std::string name = stop->metaObject()->className();
            ASSERT_TRUE(stop->focusPolicy() & Qt::TabFocus) << name;
            // Focus is moved off the stop before the first picture, so that picture has no ring
            // and the difference from the second is the ring itself.
            view.setFocus(Qt::OtherFocusReason);
            stop->clearFocus();
            rig.settle();
            const QImage without = FocusRingProbe::picture(*stop, window);
            // The reason is passed on to the widget's focus event, so the stop is told it was
            // reached by Tab, as with a real key press.
            stop->setFocus(Qt::TabFocusReason);
            rig.settle();
            ASSERT_TRUE(stop->hasFocus()) << name;
            EXPECT_GE(FocusRingProbe::standingOut(without, FocusRingProbe::picture(*stop, window)),
                      FocusRingProbe::ringMinimum(*stop))
                << name;
        }
    }
}

// Signed out, Tab walks the toolbar and the welcome face's buttons: each stop it reaches draws
// a ring that stands out 3:1 from what is beside it, and none holds the keys unseen.
TEST(DashboardView, EveryStopOfTheWelcomeFaceShowsTheKeyboardFocus)
{
    Rig rig;
    rig.h.store->setDataSource(nullptr);
    DashboardView& view = rig.make();
    view.resize(900, 700);
    view.show();
    QApplication::setActiveWindow(&view);
    rig.settle();
    const QColor window = corla::color(corla::CorlaColor::window, corla::PaletteVariant::light);
    // Predicts where Tab should go next: the next widget in the focus chain that is inside the
    // view, takes Tab focus, is visible and is enabled. The chain is circular, so if none
    // qualifies the search ends back at the starting widget.
    const auto nextStop = [&](QWidget* from) {
        QWidget* w = from->nextInFocusChain();
        while (w != from && !(view.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())) {
            w = w->nextInFocusChain();
        }
        return w;
    };
    view.setFocus(Qt::OtherFocusReason);
    rig.settle();
    std::vector<QWidget*> seen;
    // The walk ends when a stop comes round again; the limit of 8 bounds it in case that does not
    // happen.
    for (int i = 0; i < 8; ++i) {
        QWidget* from = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &view;
        QWidget* target = nextStop(from);
        if (std::find(seen.begin(), seen.end(), target) != seen.end()) {
            break;
        }
        seen.push_back(target);
        // Taken before the key is sent, while the target is still without focus, so it serves as
        // the picture with no ring.
        const QImage without = FocusRingProbe::picture(*target, window);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The key goes straight to the focused widget, whose own event handling moves the focus. A
        // stop that swallowed Tab would keep it and fail the next assertion.
        QCoreApplication::sendEvent(from, &tab);
        rig.settle();
        ASSERT_EQ(QApplication::focusWidget(), target) << target->metaObject()->className();
        EXPECT_GE(FocusRingProbe::standingOut(without, FocusRingProbe::picture(*target, window)),
                  FocusRingProbe::ringMinimum(*target))
            << target->metaObject()->className() << " \"" << target->accessibleName().toStdString() << "\"";
    }
    // The loop may end early without a failure, so this makes sure that the walk really visited
    // the expected stops.
    EXPECT_GE(seen.size(), 3u) << "the toolbar's Settings, \"Sign In\u2026\" and the demo link";
}
