// The popover's content as the user meets it: what each state of the store shows, the keys
// and the pointer on the action rows, the span picker, the refresh button and the notices.
//
// The pictures of every state, light and dark at 2×, are for people to look at: set
// QB_POPOVER_PNG_DIR to a folder and run
//   QB_POPOVER_PNG_DIR=/tmp/popover build/debug/tests/FeatureMenuBarTests --gtest_filter='MenuBarPopover.*'
#include "../../CorlaEngine/Store/StoreTestSupport.h"
#include "../../CorlaDesign/Rendering/FocusRingProbe.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Rendering/SnapshotMark.h"
#include "FeatureMenuBar/Popover/ActionRows.h"
#include "FeatureMenuBar/Popover/ChartSection.h"
#include "FeatureMenuBar/Popover/MenuBarPopover.h"
#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"
#include "FeatureMenuBar/StatusItem/MenuBarController.h"
#include "Platform/StatusNotifier/MemoryStatusItem.h"
#include "FeatureMenuBar/Popover/NoticeView.h"
#include "FeatureMenuBar/Popover/PopoverHeader.h"
#include "TestSupport/Locales.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/WallClockSteps.h"

#include <QApplication>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

using namespace StoreTest;
using namespace FeatureMenuBar;
using Action = PopoverModel::Action;
using corla::RangeStatus;

namespace {

using TestSupport::english;
using TestSupport::utc;

corla::Patient followed()
{
    corla::Patient p = person();
    // A sensor a few days into its life, so the today section shows it.
    p.sensor = corla::SensorInfo{"S1", t0 - 4.3 * 86'400, 14 * 86'400.0, 3600};
    return p;
}

// A day of readings every five minutes, ending `age` seconds before t0 at `last` mg/dL.
GlucoseFeed day(double last = 118, double age = 30, corla::Patient who = followed())
{
    GlucoseFeed f;
    f.patient = std::move(who);
    const double newest = t0 - age;
    for (int i = 24 * 12; i >= 1; --i) {
        const double date = newest - 300.0 * i;
        const double wave = 135 + 70 * std::sin(date / 9000.0) + 20 * std::sin(date / 2300.0);
        // The last hour leans towards the final value.
        const double w = std::clamp(1.0 - i / 12.0, 0.0, 1.0);
        f.history.push_back(reading(date, std::round(wave * (1 - w) + last * w)));
    }
    f.current = reading(newest, last, corla::TrendArrow::stable);
    return f;
}

struct Rig {
    Harness h;
    PopoverModel model;
    std::vector<PopoverCommand> commands;
    std::unique_ptr<MenuBarPopover> popover;

    explicit Rig(corla::PaletteVariant variant = corla::PaletteVariant::light) { make(variant); }

    void make(corla::PaletteVariant variant = corla::PaletteVariant::light)
    {
        popover.reset();
        popover = std::make_unique<MenuBarPopover>(*h.store, *h.settings, model,
                                                   [this](PopoverCommand c) { commands.push_back(c); });
        corla::RenderContext c = corla::RenderContext::forVariant(variant);
        c.locale = english;
        c.timeZone = utc;
        c.isSnapshotRendering = true;
        popover->setContext(c);
    }

    // The controller's part of a showing.
    void present()
    {
        model.prepareForPresentation();
        popover->adjustSize();
    }

    bool key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        press.setAccepted(false);
        QCoreApplication::sendEvent(popover.get(), &press);
        return press.isAccepted();
    }

    QImage picture(double scale = 2)
    {
        popover->redrawNow();
        popover->adjustSize();
        QImage image(popover->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // A desktop behind the glass.
        QPainter p(&image);
        QLinearGradient backdrop(0, 0, popover->width(), popover->height());
        backdrop.setColorAt(0, QColor(0x6a, 0x8c, 0xb8));
        backdrop.setColorAt(1, QColor(0xc8, 0x9f, 0x7a));
        p.fillRect(QRectF(0, 0, popover->width(), popover->height()), backdrop);
        p.end();
        popover->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

void keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QB_POPOVER_PNG_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(corla::OffscreenRenderer::writePng(image, folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
}

} // namespace

// Every state the popover is seen in: the body, the hero's items, the notice; and a picture
// of each in both appearances when asked for.
TEST(MenuBarPopover, EveryStateShowsItsBodyHeroAndNotice)
{
    using Trailing = PopoverHero::Trailing;
    using Body = MenuBarPopover::Body;
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        Body body;
        Trailing trailing;
        bool hasNotice;
        // After the showing: what the user does in it.
        std::function<void(Rig&)> then = {};
    };
    const std::vector<Case> cases{
        {"fresh", [](Rig& r) { r.h.store->applyFeed(day()); }, Body::reading, Trailing::statusChip, false},
        {"stale",
         [](Rig& r) {
             r.h.store->applyFeed(day(150, 30));
             r.h.clock.advance(420);
         },
         Body::reading, Trailing::ageLabel, true},
        {"lost",
         [](Rig& r) {
             r.h.store->applyFeed(day(150, 30));
             r.h.clock.advance(1500);
         },
         Body::reading, Trailing::none, true},
        {"urgent-low", [](Rig& r) { r.h.store->applyFeed(day(48)); }, Body::reading, Trailing::statusChip, false},
        {"error",
         [](Rig& r) {
             r.h.store->applyFeed(day(131, 200));
             r.h.clock.advance(200);
             r.h.store->recordFailure(CorlaError::network("down"));
         },
         Body::reading, Trailing::ageLabel, true},
        {"paused",
         [](Rig& r) {
             r.h.store->applyFeed(day(131, 400));
             r.h.store->recordFailure(CorlaError::rateLimited(600.0));
         },
         Body::reading, Trailing::ageLabel, true},
        {"scrubbed-and-highlighted", [](Rig& r) { r.h.store->applyFeed(day(160)); }, Body::reading,
         Trailing::statusChip, false,
         [](Rig& r) {
             r.model.setChartSelection(r.popover->chartSection().readings()[20].date);
             r.key(Qt::Key_Down);
             r.key(Qt::Key_Down);
         }},
        {"long-name-warming-up",
         [](Rig& r) {
             corla::Patient p = followed();
             p.firstName = "Maximiliane Konstantina";
             p.lastName = "Featherstonehaugh-Wetherington";
             // A new sensor warming up; the last reading is the old sensor's, 25 min ago.
             p.sensor = corla::SensorInfo{"S2", t0 - 600, 14 * 86'400.0, 3600};
             r.h.store->applyFeed(day(97, 1500, p));
         },
         Body::reading, Trailing::none, false},
        {"signed-out", [](Rig& r) { r.h.store->setDataSource(nullptr); }, Body::signedOut, Trailing::none, false},
        {"connecting", [](Rig&) {}, Body::noData, Trailing::none, false},
        {"no-data-error", [](Rig& r) { r.h.store->recordFailure(CorlaError::invalidCredentials()); }, Body::noData,
         Trailing::none, false},
    };
    for (const auto variant : {corla::PaletteVariant::light, corla::PaletteVariant::dark}) {
        const QString suffix = variant == corla::PaletteVariant::light ? QStringLiteral("-light") : QStringLiteral("-dark");
        for (const Case& c : cases) {
            Rig rig(variant);
            c.arrange(rig);
            rig.present();
            if (c.then) {
                c.then(rig);
            }
            const QImage image = rig.picture();
            EXPECT_EQ(rig.popover->body(), c.body) << c.name;
            EXPECT_EQ(rig.popover->width(), MenuBarPopover::panelWidth) << c.name;
            if (c.body == Body::reading) {
                EXPECT_EQ(rig.popover->hero().trailing, c.trailing) << c.name;
                EXPECT_EQ(rig.popover->noticeView().notice().has_value(), c.hasNotice) << c.name;
            }
            keep(image, QString::fromUtf8(c.name) + suffix);
        }
        // Demo data: the same reading sections with the demo chip in the header.
        Rig rig(variant);
        auto demo = std::make_shared<corla::DemoDataSource>(corla::DemoScenario::fallingLow,
                                                            [&rig] { return rig.h.clock.now(); },
                                                            corla::fixedOffsetCalendar(0));
        rig.h.store->setDataSource(demo);
        rig.h.store->applyFeed(demo->currentFeed());
        rig.present();
        const QImage image = rig.picture();
        EXPECT_TRUE(rig.popover->header().showsDemoChip());
        EXPECT_EQ(rig.popover->body(), Body::reading);
        keep(image, QStringLiteral("demo") + suffix);
    }
}

// A screen reader says first what has the focus when the popover opens: the reading, or the
// message shown in its place (never the bare panel), also when one replaces the other.
TEST(MenuBarPopover, TheReadingOrItsMessageHasTheFocus)
{
    using Body = MenuBarPopover::Body;
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        Body body;
    };
    const std::vector<Case> cases{
        {"reading", [](Rig& r) { r.h.store->applyFeed(day()); }, Body::reading},
        {"signed-out", [](Rig& r) { r.h.store->setDataSource(nullptr); }, Body::signedOut},
        {"no data", [](Rig&) {}, Body::noData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.arrange(rig);
        rig.present();
        rig.popover->show();
        QApplication::setActiveWindow(rig.popover.get());
        TestSupport::processEvents();
        ASSERT_EQ(rig.popover->body(), c.body);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, rig.popover.get());
        EXPECT_TRUE(focused->inherits("corla::ViewHostBase")) << focused->metaObject()->className();
        const QString spoken = static_cast<corla::ViewHostBase*>(focused)->spokenText();
        if (c.body == Body::reading) {
            EXPECT_TRUE(spoken.contains(u"milligrams per deciliter")) << spoken.toStdString();
        } else {
            // The title and its explanation, read in full.
            EXPECT_TRUE(spoken.startsWith(rig.popover->message().message.title + QStringLiteral(", ")))
                << spoken.toStdString();
            // The explanation continues the title's sentence, so its first letter may be lowered.
            EXPECT_TRUE(spoken.contains(rig.popover->message().message.message, Qt::CaseInsensitive)) << spoken.toStdString();
        }
        if (c.body == Body::noData) {
            // The first reading arrives while the message has the focus: the reading takes it.
            rig.h.store->applyFeed(day());
            TestSupport::processEvents();
            ASSERT_EQ(rig.popover->body(), Body::reading);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(static_cast<corla::ViewHostBase*>(QApplication::focusWidget())->spokenText().contains(u"milligrams"))
                << QApplication::focusWidget()->metaObject()->className();
        }
    }
}

// Urgent low is tinted only while it is the current reading; offline the same value is a
// plain old value with its age.
TEST(MenuBarPopover, UrgentLowTintOnlyWhileCurrent)
{
    Rig rig;
    rig.h.store->applyFeed(day(48, 30));
    rig.present();
    EXPECT_EQ(rig.popover->hero().style, corla::GlucoseValueStyle::statusTinted);
    EXPECT_TRUE(rig.popover->hero().current);

    // The store keeps a reading current through a failing fetch; once it is old the display
    // is offline.
    rig.h.store->recordFailure(CorlaError::network("down"));
    rig.h.clock.advance(300);
    rig.popover->redrawNow();
    EXPECT_EQ(rig.popover->hero().style, corla::GlucoseValueStyle::neutral);
    EXPECT_FALSE(rig.popover->hero().current);
    EXPECT_EQ(rig.popover->hero().trailing, PopoverHero::Trailing::ageLabel);

    // Past the signal-loss age, on another day: the last-reading line carries the day and age.
    rig.h.clock.advance(2 * 86'400);
    rig.popover->redrawNow();
    ASSERT_TRUE(rig.popover->hero().lastReadingLine);
    EXPECT_TRUE(rig.popover->hero().lastReadingLine->startsWith(QStringLiteral("Last reading 48\u00a0mg/\u2060dL ")));
    EXPECT_FALSE(rig.popover->hero().lastReadingLine->startsWith(QStringLiteral("Last reading 48\u00a0mg/\u2060dL at")))
        << rig.popover->hero().lastReadingLine->toStdString();
    EXPECT_TRUE(rig.popover->hero().lastReadingLine->endsWith(QStringLiteral(" ago")));
}

// Arrows walk the rows from either end, Return and Space perform the highlighted row, Return
// with nothing highlighted is left to others, Escape dismisses.
TEST(MenuBarPopover, KeyboardWalksAndActivatesRows)
{
    Rig rig;
    rig.h.store->applyFeed(day());
    rig.present();
    ActionRows& rows = rig.popover->actionRows();

    EXPECT_FALSE(rig.key(Qt::Key_Return)) << "nothing highlighted: not handled";
    EXPECT_TRUE(rig.commands.empty());

    EXPECT_TRUE(rig.key(Qt::Key_Down));
    EXPECT_EQ(rig.model.highlighted(), Action::dashboard);
    EXPECT_EQ(rows.row(Action::dashboard)->highlightLevel(), PopoverTexts::RowHighlight::highlighted);
    EXPECT_EQ(rows.row(Action::widget)->highlightLevel(), PopoverTexts::RowHighlight::none);
    EXPECT_TRUE(rig.key(Qt::Key_Return));
    EXPECT_EQ(rig.commands, (std::vector<PopoverCommand>{PopoverCommand::openDashboard}));

    // A new showing starts without a highlight; up from none is the last row.
    rig.present();
    EXPECT_EQ(rig.model.highlighted(), std::nullopt);
    EXPECT_TRUE(rig.key(Qt::Key_Up));
    EXPECT_EQ(rig.model.highlighted(), Action::quit);
    EXPECT_TRUE(rig.key(Qt::Key_Up));
    EXPECT_TRUE(rig.key(Qt::Key_Space));
    EXPECT_EQ(rig.commands.back(), PopoverCommand::openSettings);

    EXPECT_TRUE(rig.key(Qt::Key_Escape));
    EXPECT_EQ(rig.commands.back(), PopoverCommand::dismiss);
    EXPECT_EQ(std::count(rig.commands.begin(), rig.commands.end(), PopoverCommand::dismiss), 1);
}

namespace {

// A key pressed and let go on `target`, as the keyboard types it.
void popoverTypeKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

// Tab from the last row goes round to the popover's other focus stops (the refresh button,
// the reading, the span picker): the row no longer looks chosen, each stop draws a ring that
// stands out 3:1 from the glass, and Return or Space there never performs a row.
TEST(MenuBarPopover, TabPastTheRowsLeavesTheirHighlightAndKeysBehind)
{
    for (const corla::PaletteVariant variant : {corla::PaletteVariant::light, corla::PaletteVariant::dark}) {
        SCOPED_TRACE(variant == corla::PaletteVariant::light ? "light" : "dark");
        Rig rig(variant);
        rig.h.store->applyFeed(day());
        rig.present();
        rig.popover->show();
        QApplication::setActiveWindow(rig.popover.get());
        TestSupport::processEvents();
        const QColor desktop = corla::color(corla::CorlaColor::window, variant);
        ActionRowButton* quit = rig.popover->actionRows().row(Action::quit);
        quit->setFocus(Qt::TabFocusReason);
        TestSupport::processEvents();
        ASSERT_EQ(rig.model.highlighted(), Action::quit);

        // The other stops, and how each looks without the focus.
        std::vector<std::pair<QWidget*, QImage>> stops;
        for (QWidget* w = quit->nextInFocusChain(); w != quit; w = w->nextInFocusChain()) {
            if (rig.popover->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
                && !qobject_cast<ActionRowButton*>(w)) {
                stops.emplace_back(w, FocusRingProbe::picture(*w, desktop, 8));
            }
        }
        ASSERT_GE(stops.size(), 3u) << "the refresh button, the reading and the span picker at least";

        std::size_t visited = 0;
        for (int tab = 0; tab < 12 && visited < stops.size(); ++tab) {
            popoverTypeKey(QApplication::focusWidget(), Qt::Key_Tab);
            TestSupport::processEvents();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (qobject_cast<ActionRowButton*>(focused)) {
                continue;
            }
            const auto stop = std::find_if(stops.begin(), stops.end(), [&](const auto& s) { return s.first == focused; });
            ASSERT_NE(stop, stops.end()) << focused->metaObject()->className();
            ++visited;
            const std::string name = focused->metaObject()->className();
            EXPECT_EQ(rig.model.highlighted(), std::nullopt) << name << ": no row looks chosen";
            EXPECT_GE(FocusRingProbe::standingOut(stop->second, FocusRingProbe::picture(*focused, desktop, 8)),
                      FocusRingProbe::ringMinimum(*focused))
                << name << " shows no focus ring a person can see";
            rig.commands.clear();
            popoverTypeKey(focused, Qt::Key_Return);
            popoverTypeKey(focused, Qt::Key_Space);
            TestSupport::processEvents();
            for (const PopoverCommand c : rig.commands) {
                EXPECT_EQ(c, PopoverCommand::refresh) << name << " performed a row";
            }
        }
        EXPECT_EQ(visited, stops.size());

        // The pointer resting on a row highlights it; the keys still belong to the focused stop.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_FALSE(qobject_cast<ActionRowButton*>(focused));
        quit->setAttribute(Qt::WA_UnderMouse, true);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(quit, &enter);
        ASSERT_EQ(rig.model.highlighted(), Action::quit);
        ASSERT_EQ(QApplication::focusWidget(), focused);
        rig.commands.clear();
        popoverTypeKey(focused, Qt::Key_Return);
        EXPECT_TRUE(rig.commands.empty()) << focused->metaObject()->className() << " let Return perform the row";
        rig.popover->hide();
    }
}

// The pointer shares the keyboard's highlight; clicks send each row's command; the widget row
// names what it will do.
TEST(MenuBarPopover, PointerAndClicksOnRows)
{
    Rig rig;
    rig.h.settings->setShowsFloatingWidget(true);
    rig.present();
    ActionRows& rows = rig.popover->actionRows();
    EXPECT_EQ(rows.row(Action::widget)->row().title, QStringLiteral("Hide Desktop Widget"));
    rig.h.settings->setShowsFloatingWidget(false);
    rig.popover->redrawNow();
    EXPECT_EQ(rows.row(Action::widget)->row().title, QStringLiteral("Show Desktop Widget"));
    EXPECT_EQ(rows.row(Action::settings)->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_EQ(rows.row(Action::quit)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(rows.row(Action::dashboard)->shortcut().isEmpty());
    EXPECT_EQ(rows.row(Action::quit)->row().shortcutText(), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(rows.row(Action::dashboard)->row().shortcutText(), QString());

    const auto enter = [&](Action a) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(rows.row(a), &e);
    };
    const auto leave = [&](Action a) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(rows.row(a), &e);
    };
    enter(Action::dashboard);
    leave(Action::dashboard);
    enter(Action::widget);
    EXPECT_EQ(rig.model.highlighted(), Action::widget);
    rig.key(Qt::Key_Down); // the keyboard moves on to settings
    leave(Action::widget);
    EXPECT_EQ(rig.model.highlighted(), Action::settings) << "leaving a row that lost the highlight changes nothing";
    enter(Action::quit);
    leave(Action::quit);
    EXPECT_EQ(rig.model.highlighted(), std::nullopt);

    for (const Action a : PopoverModel::allActions) {
        rows.row(a)->click();
    }
    EXPECT_EQ(rig.commands, (std::vector<PopoverCommand>{PopoverCommand::openDashboard, PopoverCommand::toggleWidget,
                                                         PopoverCommand::openSettings, PopoverCommand::quit}));
}

// The span picker writes the popover's span: the chart covers the new span (with its lead-in),
// the title follows, and a pointed-at reading is let go.
TEST(MenuBarPopover, SpanPickerAndScrubbedReading)
{
    Rig rig;
    rig.h.store->applyFeed(day(118, 30));
    rig.present();
    ChartSection& chart = rig.popover->chartSection();
    EXPECT_EQ(chart.headerLine().title, QStringLiteral("Last 3 hours"));
    EXPECT_DOUBLE_EQ(chart.chart().chart().window, 3 * 3600.0);
    const std::size_t threeHours = chart.readings().size();

    // Pointing at a reading shows it in place of the title and the picker.
    const corla::GlucoseReading pointed = chart.readings()[chart.readings().size() - 4];
    rig.model.setChartSelection(pointed.date);
    ASSERT_TRUE(chart.headerLine().scrubbed);
    EXPECT_EQ(chart.headerLine().scrubbed->reading, pointed);
    EXPECT_FALSE(chart.spanPicker().isVisibleTo(&chart));
    // A date that matches no reading of the chart shows the title again.
    rig.model.setChartSelection(pointed.date + 1);
    EXPECT_FALSE(chart.headerLine().scrubbed);
    EXPECT_TRUE(chart.spanPicker().isVisibleTo(&chart));

    rig.model.setChartSelection(pointed.date);
    SpanPicker& picker = chart.spanPicker();
    const QPointF at = QRectF(picker.segmentRect(CorlaEngine::ChartSpan::sixHours)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, picker.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&picker, &press);
    EXPECT_EQ(rig.model.span(), CorlaEngine::ChartSpan::sixHours);
    EXPECT_EQ(rig.model.chartSelection(), std::nullopt);
    EXPECT_EQ(chart.headerLine().title, QStringLiteral("Last 6 hours"));
    EXPECT_FALSE(chart.headerLine().scrubbed);
    EXPECT_DOUBLE_EQ(chart.chart().chart().window, 6 * 3600.0);
    EXPECT_GT(chart.readings().size(), threeHours);
    EXPECT_GE(chart.readings().front().date, t0 - 30 - 6 * 3600.0 - ChartSection::leadIn);

    // The span is the popover's own: the settings' chart span is another surface's.
    EXPECT_EQ(rig.h.settings->chartSpan(), CorlaEngine::ChartSpan::twelveHours);
}

// The refresh button: absent without a reading, off while a fetch runs or while the service
// pauses (with the paused text even while fetching), on again when both end.
TEST(MenuBarPopover, RefreshButtonStates)
{
    Rig rig;
    rig.present();
    EXPECT_FALSE(rig.popover->header().showsRefreshButton()) << "no reading yet";

    rig.h.store->applyFeed(day());
    rig.popover->redrawNow();
    RefreshButton& button = rig.popover->header().refreshButton();
    EXPECT_TRUE(rig.popover->header().showsRefreshButton());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Check for a new reading (Ctrl+R). Last checked at 8:00:00 AM."));
    button.click();
    EXPECT_EQ(rig.commands, (std::vector<PopoverCommand>{PopoverCommand::refresh}));
    EXPECT_EQ(button.shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

    rig.h.source->hangNext();
    auto running = rig.h.store->refresh();
    rig.popover->redrawNow();
    EXPECT_TRUE(button.isRefreshing());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Checking for a new reading"));
    rig.h.source->release(FeedResult(day(120, 10)));
    waitUntil([&] { return !rig.h.store->isRefreshing(); });
    rig.popover->redrawNow();
    EXPECT_TRUE(button.isEnabled()) << "no cool-down of its own";

    rig.h.store->recordFailure(CorlaError::rateLimited(300.0));
    rig.popover->redrawNow();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), QStringLiteral("LibreLinkUp paused sign-ins. Quarnel Brenlowe tries again on its own."));
    rig.h.clock.advance(301);
    rig.popover->redrawNow();
    EXPECT_TRUE(button.isEnabled());
}

// The refresh indicator turns only while it is seen: a popover closed during a fetch wakes
// nothing.
TEST(MenuBarPopover, TheRefreshIndicatorTurnsOnlyOnScreen)
{
    Rig rig;
    corla::RenderContext live = corla::RenderContext::forVariant(corla::PaletteVariant::light);
    live.locale = english;
    live.timeZone = utc;
    rig.popover->setContext(live);
    rig.h.store->applyFeed(day());
    rig.h.source->hangNext();
    auto running = rig.h.store->refresh();
    rig.popover->redrawNow();
    RefreshButton& button = rig.popover->header().refreshButton();
    ASSERT_TRUE(button.isRefreshing());
    EXPECT_FALSE(button.isTurning()) << "closed: nothing turns";
    rig.popover->show();
    EXPECT_TRUE(button.isTurning());
    rig.popover->hide();
    EXPECT_FALSE(button.isTurning()) << "closed during the fetch";
    rig.popover->show();
    EXPECT_TRUE(button.isTurning()) << "shown again while the fetch runs";
    rig.popover->hide();
    // A popover drawn into a picture, though its model's context is the live one: still, so
    // two pictures of it are the same.
    rig.popover->setProperty(corla::snapshotRenderingProperty, true);
    rig.popover->show();
    EXPECT_FALSE(button.isTurning()) << "drawn for a snapshot";
    rig.popover->hide();
    rig.popover->setProperty(corla::snapshotRenderingProperty, QVariant());
    rig.h.source->release(FeedResult(day(120, 10)));
    waitUntil([&] { return !rig.h.store->isRefreshing(); });
}

// Notices reach the user with the action their error asks for; messages without a reading
// offer theirs.
TEST(MenuBarPopover, NoticeAndMessageButtonsSendTheirCommands)
{
    {
        Rig rig;
        rig.h.store->applyFeed(day(131, 200));
        rig.h.clock.advance(200);
        rig.h.store->recordFailure(CorlaError::network("down"));
        rig.present();
        QPushButton* action = rig.popover->noticeView().actionButton();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->accessibleName(), QStringLiteral("Try Again"));
        action->click();
        EXPECT_EQ(rig.commands, (std::vector<PopoverCommand>{PopoverCommand::refresh}));

        rig.h.store->recordFailure(CorlaError::invalidCredentials());
        rig.popover->redrawNow();
        action = rig.popover->noticeView().actionButton();
        ASSERT_NE(action, nullptr);
        action->click();
        EXPECT_EQ(rig.commands.back(), PopoverCommand::openSettings);
    }
    {
        // A delayed reading: the card, no button.
        Rig rig;
        rig.h.store->applyFeed(day(131, 30));
        rig.h.clock.advance(400);
        rig.present();
        ASSERT_TRUE(rig.popover->noticeView().notice());
        EXPECT_EQ(rig.popover->noticeView().notice()->card()->title, QStringLiteral("Readings Delayed"));
        EXPECT_EQ(rig.popover->noticeView().actionButton(), nullptr);
    }
    {
        Rig rig;
        rig.h.store->setDataSource(nullptr);
        rig.present();
        ASSERT_NE(rig.popover->messageButton(), nullptr);
        rig.popover->messageButton()->click();
        EXPECT_EQ(rig.commands, (std::vector<PopoverCommand>{PopoverCommand::openSettings}));
    }
    {
        Rig rig;
        rig.h.store->recordFailure(CorlaError::network("down"));
        rig.present();
        EXPECT_EQ(rig.popover->message().message.title, QStringLiteral("Can\u2019t Reach LibreLinkUp"));
        ASSERT_NE(rig.popover->messageButton(), nullptr);
        rig.popover->messageButton()->click();
        EXPECT_EQ(rig.commands, (std::vector<PopoverCommand>{PopoverCommand::refresh}));
    }
}

// Time alone redraws the popover at the next whole minute of the reading's age, or earlier at
// the store's next display change; store changes redraw it once per burst while shown.
TEST(MenuBarPopover, RedrawsOnTheMinuteScheduleAndOnChanges)
{
    Rig rig;
    rig.h.store->applyFeed(day(118, 30));
    rig.present();
    rig.popover->show();
    ASSERT_TRUE(rig.popover->scheduledRedraw());
    EXPECT_DOUBLE_EQ(*rig.popover->scheduledRedraw(), t0 + 30);

    rig.h.clock.advance(245); // 275 s old: stale at 300 s comes before the next minute mark
    rig.popover->redrawNow();
    ASSERT_TRUE(rig.popover->scheduledRedraw());
    EXPECT_DOUBLE_EQ(*rig.popover->scheduledRedraw(), t0 - 30 + 300);

    const TestSupport::WallClockSteps steps;
    const int before = rig.popover->redrawCount();
    rig.h.store->applyFeed(day(121, 5));
    TestSupport::processEvents();
    if (steps.seen()) {
        GTEST_SKIP() << "the machine's clock was set during the test: the minute schedule redrew";
    }
    EXPECT_EQ(rig.popover->redrawCount(), before + 1) << "one redraw for the burst of changes";
    rig.popover->hide();
}

// The factory's panel is the controller's popover: a click on the item shows it with a fresh
// presentation, a row's command reaches the shell's action, and the panel follows its
// content's height with its top edge kept.
TEST(MenuBarPopover, FactoryHandsThePanelToTheController)
{
    Harness h;
    h.store->applyFeed(day());
    int dashboards = 0;
    MenuBarActions actions;
    actions.openDashboard = [&] { ++dashboards; };
    MenuBarController controller(*h.store, *h.settings, actions,
                                 [] { return std::make_unique<Platform::MemoryStatusItem>(); });
    auto panel = makeMenuBarPopover(*h.store, *h.settings, controller);
    MenuBarPopover* popover = popoverOf(*panel);
    ASSERT_NE(popover, nullptr);

    emit controller.statusItem()->activated(QPoint(200, 10));
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(controller.popoverModel().presentation(), 1);
    TestSupport::processEvents();
    const QRect shown = panel->geometry();
    EXPECT_EQ(panel->contentRect().width(), MenuBarPopover::panelWidth);

    // A notice appears while shown: the panel grows downwards.
    h.clock.advance(400);
    popover->redrawNow();
    TestSupport::processEvents();
    EXPECT_GT(panel->height(), shown.height());
    EXPECT_EQ(panel->geometry().top(), shown.top());

    popover->actionRows().row(Action::dashboard)->click();
    EXPECT_EQ(dashboards, 1);
    EXPECT_FALSE(panel->isShown()) << "the controller closes the panel before opening the dashboard";
    controller.setPopover(nullptr);
}

// Today starts at local midnight: with nothing since then the section says so and still shows
// the sensor; half a minute after midnight the day is half a minute long.
TEST(MenuBarPopover, TodayStartsAtLocalMidnight)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // t0 is 09:00 in Berlin; 00:00:30 there is 8 h 59 min 30 s earlier.
    const double justAfterMidnight = t0 - (8 * 3600 + 59 * 60 + 30);
    EXPECT_DOUBLE_EQ(TodaySection::startOfDay(justAfterMidnight, berlin), justAfterMidnight - 30);

    Rig rig;
    // The last reading came in before midnight (UTC, the rig's zone): 08:00 − 8 h 10 min.
    rig.h.store->applyFeed(day(120, 8 * 3600 + 600));
    rig.present();
    EXPECT_EQ(rig.popover->body(), MenuBarPopover::Body::reading);
    const TodaySection today = TodaySection::make(*rig.h.store, rig.h.clock.now(), utc);
    EXPECT_FALSE(today.statistics) << "no readings yet today";
    EXPECT_TRUE(today.sensor) << "the sensor's life still shows";
}

// Readings are stamped on the service's clock. With it 90 s ahead, a reading taken just now is
// dated 90 s after our "now": it is still the chart's newest point and counts for today.
TEST(MenuBarPopover, ChartAndTodayEndOnTheServiceClock)
{
    Rig rig;
    rig.h.store->learnClockOffset(90);
    rig.h.store->applyFeed(day(320, -90));
    rig.present();
    ASSERT_EQ(rig.popover->body(), MenuBarPopover::Body::reading);
    const auto& readings = rig.popover->chartSection().readings();
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings.back().date, t0 + 90);
    EXPECT_EQ(readings.back().mgdL, 320);
    ASSERT_TRUE(rig.popover->today().statistics);
    EXPECT_EQ(rig.popover->today().statistics->maximum, 320) << "the newest reading counts for today";
}

// The hero is read as one sentence that says the value and its age once, in words: after a
// lost signal the line under the value ("Last reading 131 mg/dL at 07:46") is not read again
// in screen text after the readout's own sentence.
TEST(MenuBarPopover, HeroSaysTheReadingOnceInWords)
{
    struct Case {
        const char* what;
        double age;
        double later; // time passing after a failed fetch
        const char* said;
    };
    const Case cases[] = {
        { "fresh", 30, 0, "Glucose, 131 milligrams per deciliter, steady, in range, " },
        { "out of date", 420, 0, "Glucose, 131 milligrams per deciliter, out of date, measured 7 minutes ago" },
        { "signal lost", 1500, 0,
            "Glucose, no current reading. Last reading 131 milligrams per deciliter, 25 minutes ago, measured at " },
        { "signal lost, another day", 30, 2 * 86'400,
            "Glucose, no current reading. Last reading 131 milligrams per deciliter, 2 days ago, measured " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.h.store->applyFeed(day(131, c.age));
        if (c.later > 0) {
            rig.h.store->recordFailure(CorlaError::network("down"));
            rig.h.clock.advance(c.later);
        }
        rig.present();
        rig.popover->redrawNow();
        corla::RenderContext context;
        context.locale = english;
        context.timeZone = utc;
        const corla::AccessibleText text = rig.popover->hero().accessibility(context);
        const QString sentence = text.sentence();
        EXPECT_TRUE(sentence.startsWith(QString::fromUtf8(c.said))) << sentence.toStdString();
        EXPECT_EQ(sentence.count(QStringLiteral("milligrams per deciliter")), 1) << sentence.toStdString();
        EXPECT_LE(sentence.count(QStringLiteral("last reading"), Qt::CaseInsensitive), 1) << sentence.toStdString();
        EXPECT_LE(sentence.count(QStringLiteral(" ago")), 1) << sentence.toStdString();
        for (const char* screenText : { "mg/", "\u00B7", " min ago", "Just now" }) {
            EXPECT_FALSE(sentence.contains(QString::fromUtf8(screenText)))
                << screenText << " in " << sentence.toStdString();
        }
        // What must change for it to be said again: all but the age.
        if (!text.withoutAge.isEmpty()) {
            EXPECT_FALSE(text.withoutAge.contains(QStringLiteral(" ago"))) << text.withoutAge.toStdString();
            EXPECT_TRUE(text.withoutAge.contains(QStringLiteral("milligrams per deciliter")))
                << text.withoutAge.toStdString();
        }
    }
}
