#include "FeatureMenuBar/MenuBarController.h"
#include "FeatureMenuBar/Popover/PanelPlacement.h"
#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"
#include "FeatureMenuBar/StatusItem/TrayPicture.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "Platform/StatusNotifier/MemoryStatusItem.h"
#include "Platform/StatusNotifier/StatusNotifierItem.h"
#include "TestSupport/FakeStatusNotifierWatcher.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/VirtualDesktop.h"
#include "TestSupport/XfcePanel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QtEndian>

#include <iostream>

using namespace FeatureMenuBar;
using CorlaEngine::AppSettings;
using CorlaEngine::GlucoseStore;
using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using corla::GlucoseReading;
using corla::PaletteVariant;
using corla::TrendArrow;

namespace {

constexpr double t0 = 1'800'000'000;

TEST(MenuBarDeadline, Examples)
{
    struct Case {
        const char* name;
        std::optional<double> displayChange;
        std::optional<double> latest;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"reading 90 s old: the next whole minute of age", std::nullopt, t0 - 90, t0 + 30},
        {"reading exactly 2 min old: the third minute", std::nullopt, t0 - 120, t0 + 60},
        {"reading dated in the future: one minute after it", std::nullopt, t0 + 10, t0 + 70},
        {"an earlier display change wins", t0 + 5, t0 - 90, t0 + 5},
        {"a display change already past is ignored", t0 - 1, t0 - 90, t0 + 30},
        {"nothing pending", std::nullopt, std::nullopt, std::nullopt},
        {"only a display change", t0 + 300, std::nullopt, t0 + 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextLabelDeadline(t0, c.displayChange, c.latest), c.expected) << c.name;
    }
}

class FakePopover final : public PopoverPresenter {
public:
    bool shown = false;
    std::optional<double> dismissedAt;
    std::vector<std::pair<const char*, bool>> calls;
    bool isShown() const override { return shown; }
    void show(QPoint) override
    {
        shown = true;
        calls.emplace_back("show", false);
    }
    void close(bool animated) override
    {
        shown = false;
        calls.emplace_back("close", animated);
        if (onClose) {
            onClose();
        }
    }
    std::optional<double> lastDismissedByClick() const override { return dismissedAt; }
    void setOnClose(std::function<void()> handler) override { onClose = std::move(handler); }
    void setActivationToken(const QString& value) override { token = value; }
    std::function<void()> onClose;
    QString token;
};

struct Fixture {
    double now = t0;
    std::unique_ptr<AppSettings> settings = AppSettings::preview();
    std::unique_ptr<GlucoseStore> store;
    std::vector<Platform::MemoryStatusItem*> items;
    std::unique_ptr<MenuBarController> controller;
    int dashboards = 0;

    /// Memory items unless `makeItem` makes the item.
    explicit Fixture(std::function<std::unique_ptr<Platform::StatusItem>()> makeItem = {})
    {
        CorlaEngine::EngineClock clock;
        clock.now = [this] { return now; };
        clock.sleep = CorlaEngine::EngineClock::systemSleep;
        store = std::make_unique<GlucoseStore>(nullptr, *settings, nullptr, clock, CorlaEngine::PollingPolicy{});
        stage(120);
        MenuBarActions actions;
        actions.openDashboard = [this] { ++dashboards; };
        controller = std::make_unique<MenuBarController>(*store, *settings, actions, [this, makeItem]() -> std::unique_ptr<Platform::StatusItem> {
            if (makeItem) {
                return makeItem();
            }
            auto item = std::make_unique<Platform::MemoryStatusItem>();
            items.push_back(item.get());
            return item;
        });
        controller->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void stage(double mgdL, double age = 30, TrendArrow trend = TrendArrow::stable)
    {
        corla::Patient person;
        person.id = "p";
        person.targetRange = {70, 180};
        corla::GlucoseFeed feed;
        feed.patient = person;
        feed.history = {GlucoseReading{now - age - 300, mgdL, trend}};
        feed.current = GlucoseReading{now - age, mgdL, trend};
        feed.fetchedAt = now;
        feed.serverClockOffset = 0;
        store->applyFeed(feed);
    }

    Platform::MemoryStatusItem& item() { return *static_cast<Platform::MemoryStatusItem*>(controller->statusItem()); }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

// The picture is drawn only when what it shows changes: content, style, tint, the panel's
// appearance (colour only) or the locale.
TEST(MenuBarController, RedrawsOnlyWhenThePictureChanges)
{
    Fixture f;
    ASSERT_NE(f.controller->statusItem(), nullptr);
    EXPECT_EQ(f.item().label, QStringLiteral("120 \u2192"));
    EXPECT_TRUE(f.item().toolTipText.startsWith(QStringLiteral("120\u00a0mg/\u2060dL \u00B7 Steady \u00B7 In range")));
    EXPECT_EQ(f.item().icon.size(), TrayPicture::squareSides.size());
    const int first = f.controller->renderCount();

    f.controller->redrawNow();
    EXPECT_EQ(f.controller->renderCount(), first) << "same content: no new picture";

    f.stage(131);
    f.settle();
    EXPECT_EQ(f.controller->renderCount(), first + 1);
    EXPECT_EQ(f.item().label, QStringLiteral("131 \u2192"));

    f.controller->setPanelAppearance(PaletteVariant::dark);
    EXPECT_EQ(f.controller->renderCount(), first + 2) << "colour follows the panel";

    f.settings->setMenuBarTint(MenuBarTint::monochrome);
    f.settle();
    EXPECT_EQ(f.controller->renderCount(), first + 3);
    f.controller->setPanelAppearance(PaletteVariant::light);
    EXPECT_EQ(f.controller->renderCount(), first + 3) << "a template picture ignores the panel";
    f.settings->setMenuBarTint(MenuBarTint::color);
    f.settle();
    EXPECT_EQ(f.controller->renderCount(), first + 4);

    f.settings->setMenuBarStyle(MenuBarStyle::valueAndDelta);
    f.settle();
    EXPECT_EQ(f.controller->renderCount(), first + 5);
    f.controller->setLocale(QLocale(QLocale::German));
    EXPECT_EQ(f.controller->renderCount(), first + 6);
}

// As the reading ages the deadline moves by whole minutes; an old reading turns stale.
TEST(MenuBarController, DeadlineFollowsTheReadingAge)
{
    Fixture f;
    // Latest reading 30 s old: the next minute of its age.
    ASSERT_TRUE(f.controller->armedDeadline());
    EXPECT_DOUBLE_EQ(*f.controller->armedDeadline(), t0 + 30);
    f.now = t0 + 400; // the reading is now 430 s old
    f.controller->redrawNow();
    EXPECT_TRUE(f.item().label.endsWith(QStringLiteral("(old)"))) << f.item().label.toStdString();
    ASSERT_TRUE(f.controller->armedDeadline());
    EXPECT_GT(*f.controller->armedDeadline(), f.now);
    EXPECT_LE(*f.controller->armedDeadline(), f.now + 60);
}

// Turning the item off removes it (another surface must stand in); on again draws it afresh.
TEST(MenuBarController, TurnedOffAndOnAgain)
{
    Fixture f;
    std::vector<bool> needs;
    QObject::connect(f.controller.get(), &MenuBarController::needsOtherSurfaceChanged, [&](bool n) { needs.push_back(n); });
    f.settings->setShowsMenuBarItem(false);
    f.settle();
    EXPECT_EQ(f.controller->statusItem(), nullptr);
    EXPECT_FALSE(f.controller->armedDeadline());
    EXPECT_TRUE(f.controller->needsOtherSurface());
    f.settings->setShowsMenuBarItem(true);
    f.settle();
    ASSERT_NE(f.controller->statusItem(), nullptr);
    EXPECT_EQ(f.items.size(), 2u);
    EXPECT_FALSE(f.item().icon.empty()) << "a fresh item gets its picture";
    EXPECT_EQ(needs.front(), true);

    // A panel that goes away asks for another surface.
    f.item().setShownByPanel(false);
    EXPECT_TRUE(f.controller->needsOtherSurface());
    EXPECT_EQ(needs.back(), true);
}

// A click right after the popover was dismissed from outside is the same gesture; the guard
// runs on a monotonic clock, so a wall clock set back does not swallow clicks for hours.
TEST(MenuBarController, ClickGuardAfterOutsideDismissal)
{
    Fixture f;
    FakePopover popover;
    double monotonic = 1000;
    f.controller->setPopover(&popover);
    f.controller->setMonotonicClock([&] { return monotonic; });
    struct Case {
        double dismissedAgo;
        bool opens;
    };
    for (const Case c : {Case{0.1, false}, Case{0.0, false}, Case{0.31, true}, Case{5, true}, Case{-3600, true}}) {
        popover.shown = false;
        popover.dismissedAt = monotonic - c.dismissedAgo;
        emit f.item().activated(QPoint(10, 10));
        EXPECT_EQ(popover.shown, c.opens) << c.dismissedAgo;
    }
    // A click while shown closes with the fade.
    popover.dismissedAt.reset();
    popover.shown = true;
    emit f.item().activated(QPoint());
    EXPECT_EQ(popover.calls.back(), (std::pair<const char*, bool>{"close", true}));
    // Opening the menu closes the popover at once.
    popover.shown = true;
    emit f.item().menuAboutToShow();
    EXPECT_EQ(popover.calls.back(), (std::pair<const char*, bool>{"close", false}));

    // Showing counts a presentation; quit closes without the fade before quitting.
    EXPECT_GE(f.controller->popoverModel().presentation(), 3);
    bool quitWhileShown = true;
    MenuBarActions actions;
    actions.quit = [&] { quitWhileShown = popover.shown; };
    actions.openDashboard = [&] { ++f.dashboards; };
    f.controller->setActions(actions);
    popover.shown = true;
    f.controller->perform(PopoverCommand::quit);
    EXPECT_FALSE(quitWhileShown);
    EXPECT_EQ(popover.calls.back(), (std::pair<const char*, bool>{"close", false}));
    popover.shown = true;
    f.controller->perform(PopoverCommand::openDashboard);
    EXPECT_EQ(popover.calls.back(), (std::pair<const char*, bool>{"close", true}));
    EXPECT_EQ(f.dashboards, 1);

    // Without a popover a click opens the dashboard.
    f.controller->setPopover(nullptr);
    emit f.item().activated(QPoint());
    EXPECT_EQ(f.dashboards, 2);
}

TEST(MenuBarController, ContextMenu)
{
    Fixture f;
    const auto menu = f.item().menu;
    ASSERT_EQ(menu.size(), 9u);
    EXPECT_EQ(menu[0].title, f.item().toolTipText);
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_EQ(menu[2].title, QStringLiteral("Open Dashboard"));
    EXPECT_EQ(menu[3].title, f.settings->showsFloatingWidget() ? QStringLiteral("Hide Desktop Widget")
                                                               : QStringLiteral("Show Desktop Widget"));
    EXPECT_EQ(menu[4].title, QStringLiteral("Refresh Now"));
    EXPECT_EQ(menu[6].title, QStringLiteral("Settings\u2026"));
    EXPECT_EQ(menu[8].title, QStringLiteral("Quit Quarnel Brenlowe"));
    EXPECT_EQ(menu[8].shortcut, (QStringList{QStringLiteral("Control"), QStringLiteral("Q")}));

    // The widget entry writes the setting when the shell gives no closure, and the title follows.
    const bool before = f.settings->showsFloatingWidget();
    emit f.item().menuItemTriggered(MenuBarController::widgetId);
    EXPECT_NE(f.settings->showsFloatingWidget(), before);
    emit f.item().menuAboutToShow();
    EXPECT_EQ(f.item().menu[3].title, before ? QStringLiteral("Show Desktop Widget") : QStringLiteral("Hide Desktop Widget"));
}

/// Counts the menu changes a panel is told of.
class LayoutSink : public QObject {
    Q_OBJECT
public:
    int updates = 0;
public slots:
    void record(const QDBusMessage&) { ++updates; }
};

/// A private bus with a panel's watcher on it: the panel's connection and the application's,
/// on which the controller's items are served.
struct PanelBus {
    TestSupport::PrivateBus bus;
    QDBusConnection appBus{QString()};
    QDBusConnection panelBus{QString()};
    TestSupport::FakeStatusNotifierWatcher watcher;

    bool start()
    {
        if (!bus.isUp()) {
            return false;
        }
        appBus = bus.connect(QStringLiteral("app"));
        panelBus = bus.connect(QStringLiteral("panel"));
        return panelBus.registerVirtualObject(watcher.path, &watcher) && panelBus.registerService(watcher.service);
    }
    std::unique_ptr<Platform::StatusItem> makeItem()
    {
        return std::make_unique<Platform::StatusNotifierItem>(appBus, QStringLiteral("id"), QStringLiteral("Title"));
    }
};

// A panel that reads the menu again only when told that it changed (as many do, without
// asking for a fresh one before showing it) sees the widget entry follow the widget.
TEST(MenuBarController, APanelIsToldWhenTheWidgetEntryChanges)
{
    PanelBus host;
    ASSERT_TRUE(host.start()) << "dbus-daemon did not start";
    QDBusConnection& appBus = host.appBus;
    QDBusConnection& panelBus = host.panelBus;
    Fixture f([&] { return host.makeItem(); });
    LayoutSink sink;
    ASSERT_TRUE(panelBus.connect(appBus.baseService(), QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                 QStringLiteral("LayoutUpdated"), &sink, SLOT(record(QDBusMessage))));
    const auto widgetEntry = [&] {
        QDBusMessage m = QDBusMessage::createMethodCall(appBus.baseService(), QStringLiteral("/MenuBar"),
                                                        QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        m.setArguments({0, -1, QStringList{}});
        QDBusPendingCall pending = panelBus.asyncCall(m, 5000);
        TestSupport::waitUntil([&] { return pending.isFinished(); });
        const auto root = TestSupport::MenuNode::read(pending.reply().arguments().value(1).value<QDBusArgument>());
        return root.children.size() > 3 ? root.children[3].properties.value(QStringLiteral("label")).toString() : QString();
    };

    const bool shown = f.settings->showsFloatingWidget();
    for (bool wanted : {!shown, shown}) {
        const int before = sink.updates;
        f.settings->setShowsFloatingWidget(wanted);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sink.updates > before; })) << "no layout change sent";
        EXPECT_EQ(widgetEntry(), wanted ? QStringLiteral("Hide Desktop Widget") : QStringLiteral("Show Desktop Widget"));
    }
    // A redraw that changes no entry sends nothing.
    const int settled = sink.updates;
    f.controller->redrawNow();
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(sink.updates, settled);
}

// "Show in menu bar" off takes the item off the panel, not only its objects off the bus (a
// panel would keep a dead icon with the last value); on again brings exactly one back.
TEST(MenuBarController, TurnedOffTheItemLeavesThePanel)
{
    PanelBus host;
    ASSERT_TRUE(host.start()) << "dbus-daemon did not start";
    Fixture f([&] { return host.makeItem(); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return host.watcher.items.size() == 1; }));
    for (int round = 0; round < 2; ++round) {
        f.settings->setShowsMenuBarItem(false);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return host.watcher.items.isEmpty(); }))
            << "still listed: " << host.watcher.items.join(u' ').toStdString();
        f.settings->setShowsMenuBarItem(true);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !host.watcher.items.isEmpty(); }));
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_EQ(host.watcher.items.size(), 1) << host.watcher.items.join(u' ').toStdString();
    }
    EXPECT_EQ(host.watcher.registered.size(), 3);
}

// The same on a real XFCE panel: its watcher lists the item, its notification area draws it,
// and with "Show in menu bar" off both are gone (no frozen icon left), on again one comes
// back. QB_TRAY_PNG_DIR keeps the panel's pictures, to look at.
TEST(MenuBarControllerOnXfcePanel, TurnedOffTheItemLeavesThePanel)
{
    using WindowManager = TestSupport::VirtualDesktop::WindowManager;
    QString missing = TestSupport::XfcePanel::missing();
    if (missing.isEmpty()) {
        missing = TestSupport::VirtualDesktop::missing(WindowManager::openbox);
    }
    if (!missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    TestSupport::VirtualDesktop desktop;
    ASSERT_TRUE(desktop.start(WindowManager::openbox, { 640, 200 })) << desktop.why().toStdString();
    TestSupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
    TestSupport::XfcePanel panel;
    ASSERT_TRUE(panel.start(desktop.display(), bus.address(), 1)) << panel.why().toStdString();
    constexpr int limitMs = 120'000;
    const QString keep = qEnvironmentVariable("QB_TRAY_PNG_DIR");
    const auto picture = [&](const char* name) {
        const QImage shot = panel.picture();
        if (!keep.isEmpty() && name != nullptr) {
            shot.save(QDir(keep).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        }
        return shot;
    };
    const QImage empty = picture("xfce-panel-empty");
    ASSERT_FALSE(empty.isNull()) << "no picture of the panel";

    QDBusConnection appBus = bus.connect(QStringLiteral("app"));
    Fixture f([&]() -> std::unique_ptr<Platform::StatusItem> {
        return std::make_unique<Platform::StatusNotifierItem>(
            appBus, QStringLiteral("app.quarnel.brenlowe"), QStringLiteral("Quarnel Brenlowe"));
    });
    const auto listedOnce = [&] { return panel.registeredItems().size() == 1; };
    ASSERT_TRUE(TestSupport::waitUntil(listedOnce, limitMs)) << panel.registeredItems().join(u' ').toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return picture(nullptr) != empty; }, limitMs)) << "the panel draws it";
    picture("xfce-panel-item");

    for (int round = 0; round < 2; ++round) {
        f.settings->setShowsMenuBarItem(false);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return panel.registeredItems().isEmpty(); }, limitMs))
            << "still listed: " << panel.registeredItems().join(u' ').toStdString();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return picture(nullptr) == empty; }, limitMs))
            << "the icon stays on the panel";
        if (round == 0) {
            picture("xfce-panel-item-off");
        }
        f.settings->setShowsMenuBarItem(true);
        ASSERT_TRUE(TestSupport::waitUntil(listedOnce, limitMs)) << panel.registeredItems().join(u' ').toStdString();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return picture(nullptr) != empty; }, limitMs)) << "drawn again";
    }
    picture("xfce-panel-item-on-again");
    EXPECT_TRUE(listedOnce()) << panel.registeredItems().join(u' ').toStdString();
}

// The square pictures panels without a text label show, at the sizes offered.
TEST(TrayPicture, SquaresAndLabelTexts)
{
    using C = MenuBarLabelContent;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const C current{C::Current{124, TrendArrow::rising, corla::RangeStatus::inRange, 3}, corla::GlucoseUnit::mgdL};
    EXPECT_EQ(TrayPicture::labelText(current, MenuBarStyle::valueAndArrow, english), QStringLiteral("124 \u2197"));
    EXPECT_EQ(TrayPicture::labelText(current, MenuBarStyle::valueAndDelta, english), QStringLiteral("124 +3"));
    EXPECT_EQ(TrayPicture::labelText(current, MenuBarStyle::arrowOnly, english), QStringLiteral("\u2197"));
    EXPECT_EQ(TrayPicture::labelText(C{C::Stale{131}, corla::GlucoseUnit::mgdL}, MenuBarStyle::valueOnly, english),
              QStringLiteral("131 (old)"));
    EXPECT_TRUE(TrayPicture::labelText(C{C::SignalLost{}, corla::GlucoseUnit::mgdL}, MenuBarStyle::valueOnly, english).isEmpty());

    const auto px = TrayPicture::pixmap(TrayPicture::square(current, MenuBarStyle::valueAndArrow, MenuBarTint::color,
                                                            PaletteVariant::dark, english, 22));
    EXPECT_EQ(px.width, 22);
    EXPECT_EQ(px.argb.size(), 22 * 22 * 4);

    const QString kept = qEnvironmentVariable("QB_MENUBAR_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const std::vector<C> contents{
        current,
        C{C::Current{212, TrendArrow::risingQuickly, corla::RangeStatus::high, 9}, corla::GlucoseUnit::mgdL},
        C{C::Current{48, TrendArrow::fallingQuickly, corla::RangeStatus::urgentLow, -6}, corla::GlucoseUnit::mgdL},
        C{C::Current{124, TrendArrow::falling, corla::RangeStatus::inRange, -4}, corla::GlucoseUnit::mmolL},
        C{C::Stale{131}, corla::GlucoseUnit::mgdL},
        C{C::SignalLost{}, corla::GlucoseUnit::mgdL},
        C{C::SignedOut{}, corla::GlucoseUnit::mgdL},
    };
    for (PaletteVariant v : {PaletteVariant::light, PaletteVariant::dark}) {
        QImage sheet(8 + static_cast<int>(contents.size()) * 72, 8 + 2 * 4 * 50, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(corla::isDark(v) ? QColor(0x24, 0x24, 0x28) : QColor(0xEE, 0xEE, 0xF0));
        QPainter p(&sheet);
        int row = 0;
        for (MenuBarTint tint : {MenuBarTint::color, MenuBarTint::monochrome}) {
            for (MenuBarStyle style : {MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly, MenuBarStyle::valueAndDelta,
                                       MenuBarStyle::arrowOnly}) {
                for (std::size_t i = 0; i < contents.size(); ++i) {
                    const QImage s22 = TrayPicture::square(contents[i], style, tint, v, english, 22);
                    const QImage s64 = TrayPicture::square(contents[i], style, tint, v, english, 64);
                    p.drawImage(QPoint(4 + static_cast<int>(i) * 72, 4 + row * 50), s22);
                    p.drawImage(QPoint(4 + static_cast<int>(i) * 72 + 26, 4 + row * 50), s64.scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                }
                ++row;
            }
        }
        p.end();
        ASSERT_TRUE(corla::OffscreenRenderer::writePng(
            sheet, QStringLiteral("%1/tray-squares-%2.png")
                       .arg(kept.isEmpty() ? temporary.path() : kept, QString::fromUtf8(corla::rawValue(v).data()))));
    }
}

// The item asks for attention for an urgent low reading and while the alarm wants it, and
// drops it only when neither holds, without drawing the picture again.
TEST(MenuBarController, AttentionFollowsTheUrgentLowAndTheAlarm)
{
    using Platform::StatusItemStatus;
    Fixture f;
    EXPECT_EQ(f.item().status, StatusItemStatus::active);
    const int drawn = f.controller->renderCount();
    f.controller->setAlarmAttention(true);
    EXPECT_EQ(f.item().status, StatusItemStatus::needsAttention);
    EXPECT_EQ(f.controller->renderCount(), drawn);

    f.stage(48);
    f.settle();
    f.controller->setAlarmAttention(false);
    EXPECT_EQ(f.item().status, StatusItemStatus::needsAttention) << "the urgent low still asks";
    f.stage(120);
    f.settle();
    EXPECT_EQ(f.item().status, StatusItemStatus::active);
}

// While the popover is open the item's tooltip is empty (a panel's tooltip would cover the
// popover's top); whatever closes the popover brings it back. The host's activation token
// goes to the popover for the showing it precedes.
TEST(MenuBarController, ToolTipGivesWayToThePopover)
{
    Fixture f;
    FakePopover popover;
    f.controller->setPopover(&popover);
    const QString written = f.item().toolTipText;
    ASSERT_FALSE(written.isEmpty());
    emit f.item().activationTokenProvided(QStringLiteral("token-1"));
    EXPECT_EQ(popover.token, QStringLiteral("token-1"));
    emit f.item().activated(QPoint(10, 10));
    ASSERT_TRUE(popover.shown);
    EXPECT_TRUE(f.item().toolTipText.isEmpty());
    EXPECT_TRUE(f.item().toolTipTitle.isEmpty());
    f.stage(140); // a new reading while open leaves the tooltip empty
    f.settle();
    EXPECT_TRUE(f.item().toolTipText.isEmpty());
    popover.close(true); // as an outside press or Escape would
    EXPECT_FALSE(f.item().toolTipText.isEmpty());
    EXPECT_NE(f.item().toolTipText, written) << "the tooltip is today's";
    f.controller->setPopover(nullptr);
}

// Where the host draws the label beside the picture, the picture carries only the mark;
// the label keeps the value.
TEST(MenuBarController, PictureLeavesTheValueToAHostLabel)
{
    Fixture f;
    const auto withValue = f.item().icon;
    f.item().setHostShowsLabel(true);
    f.settle();
    EXPECT_NE(f.item().icon, withValue);
    const MenuBarLabelContent content{
        MenuBarLabelContent::Current{120, TrendArrow::stable, corla::RangeStatus::inRange, std::nullopt},
        corla::GlucoseUnit::mgdL};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(f.item().icon.front(),
              TrayPicture::pixmap(TrayPicture::square(content, MenuBarStyle::arrowOnly, MenuBarTint::color,
                                                      PaletteVariant::light, english, TrayPicture::squareSides.front())));
    EXPECT_TRUE(f.item().label.startsWith(QStringLiteral("120"))) << f.item().label.toStdString();
}

// "Value and change" on a host that shows the largest picture in its 22 px icon (XFCE's tray):
// no picture carries the change, so the one the host takes reads at 22 px; on a host that
// picks by size the 32 px cells (32, and 64 at scale 2) carry it and the 22 px cells do not.
// The pictures the host takes, scaled as it scales them, are kept in QB_MENUBAR_PNG_DIR.
TEST(MenuBarController, TheChangeOnlyWhereTheHostShowsItLargeEnough)
{
    Fixture f;
    f.settings->setMenuBarStyle(MenuBarStyle::valueAndDelta);
    f.settle();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    using C = MenuBarLabelContent;
    const C noChange{C::Current{120, TrendArrow::stable, corla::RangeStatus::inRange, std::nullopt},
                     corla::GlucoseUnit::mgdL};
    const auto plain = [&](int side) {
        return TrayPicture::pixmap(TrayPicture::square(noChange, MenuBarStyle::valueAndDelta, MenuBarTint::color,
                                                       PaletteVariant::light, english, side));
    };
    const auto offered = [&](int side) {
        const auto& icon = f.item().icon;
        const auto found =
            std::find_if(icon.begin(), icon.end(), [side](const auto& p) { return p.width == side; });
        return found == icon.end() ? Platform::StatusIconPixmap{} : *found;
    };
    for (int side : {22, 44}) {
        EXPECT_EQ(offered(side), plain(side)) << side << " px: a 22 px cell";
    }
    for (int side : {32, 64}) {
        EXPECT_NE(offered(side), plain(side)) << side << " px: a 32 px cell shows the change";
    }

    const auto largest = [&] {
        const auto& icon = f.item().icon;
        return *std::max_element(icon.begin(), icon.end(),
                                 [](const auto& a, const auto& b) { return a.width * a.height < b.width * b.height; });
    };
    const auto asShown = [](const Platform::StatusIconPixmap& p, int icon) {
        QImage image(p.width, p.height, QImage::Format_ARGB32);
        for (int i = 0; i < p.width * p.height; ++i) {
            reinterpret_cast<quint32*>(image.bits())[i] = qFromBigEndian<quint32>(p.argb.constData() + 4 * i);
        }
        return image.scaled(icon, icon, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage before = asShown(largest(), 22);
    f.item().setHostTakesLargestPicture(true);
    f.settle();
    for (int side : TrayPicture::squareSides) {
        EXPECT_EQ(offered(side), plain(side)) << side << " px, for a host that takes the largest";
    }
    if (const QString kept = qEnvironmentVariable("QB_MENUBAR_PNG_DIR"); !kept.isEmpty()) {
        for (const auto& [name, image] : {std::pair{"before", before}, std::pair{"after", asShown(largest(), 22)}}) {
            image.scaled(88, 88).save(QStringLiteral("%1/tray-largest-at-22-%2.png").arg(kept, QLatin1String(name)));
        }
    }
    f.item().setHostTakesLargestPicture(false);
    f.settle();
    EXPECT_NE(offered(64), plain(64)) << "another host: the 64 px picture has its change again";
}

namespace {

const char* activateChildVariable = "QB_POPOVER_ACTIVATE_X11_CHILD";

// Where xwininfo says `window` is on the X server, in device pixels.
QPoint serverPosition(const QWidget& window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    p.waitForFinished(10'000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto number = [&out](const char* label) {
        return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)")).match(out).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y")};
}

} // namespace

// A host's `Activate` names the item's place in device pixels: the popover opens under that
// point at a device pixel ratio of 1 and of 2, also with the pointer far from it (the item
// activated from the keyboard or remotely). Run on xfwm4 with its compositor, in a child.
TEST(MenuBarControllerOnX11, PopoverOpensUnderTheActivatePointAtEachPixelRatio)
{
    const auto wm = TestSupport::VirtualDesktop::WindowManager::xfwm4;
    if (const QString missing = TestSupport::VirtualDesktop::missing(wm); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    struct Case {
        int ratio;
        QPoint sent;
    };
    // The same logical place, 6 below the top edge near the right one, as a host sends it.
    for (const auto [ratio, sent] : {Case{1, QPoint(1273, 6)}, Case{2, QPoint(2546, 13)}}) {
        SCOPED_TRACE(ratio);
        TestSupport::VirtualDesktop desktop;
        ASSERT_TRUE(desktop.start(wm, QSize(1280, 720) * ratio)) << desktop.why().toStdString();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        extra.insert(QStringLiteral("QB_ACTIVATE_POINT"), QStringLiteral("%1 %2").arg(sent.x()).arg(sent.y()));
        const auto [exitCode, output] =
            desktop.runChild(QStringLiteral("MenuBarControllerOnX11.ChildOpensThePopoverAtTheActivatePoint"),
                             activateChildVariable, extra);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        const auto landed = QRegularExpression(QStringLiteral("Activate .*")).match(output).captured();
        std::cout << "ratio " << ratio << ": " << landed.toStdString() << std::endl;
    }
}

TEST(MenuBarControllerOnX11, ChildOpensThePopoverAtTheActivatePoint)
{
    if (qEnvironmentVariableIsEmpty(activateChildVariable)) {
        GTEST_SKIP() << "runs inside MenuBarControllerOnX11.PopoverOpensUnderTheActivatePointAtEachPixelRatio";
    }
    const QStringList words = qEnvironmentVariable("QB_ACTIVATE_POINT").split(u' ');
    ASSERT_EQ(words.size(), 2);
    const QPoint sent(words[0].toInt(), words[1].toInt());
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 720)) << "logical pixels at ratio " << ratio;

    PanelBus host;
    ASSERT_TRUE(host.start()) << "dbus-daemon did not start";
    QDBusConnection& appBus = host.appBus;
    QDBusConnection& panelBus = host.panelBus;
    Fixture f([&] { return host.makeItem(); });
    const std::unique_ptr<MenuBarPanel> panel = makeMenuBarPopover(*f.store, *f.settings, *f.controller);

    // The pointer at the lower left, far from the item.
    const QPoint pointer(100, 600);
    QCursor::setPos(pointer);
    ASSERT_TRUE(TestSupport::waitOnEventLoop([&] { return QCursor::pos() == pointer; }));
    QDBusMessage m = QDBusMessage::createMethodCall(appBus.baseService(), QStringLiteral("/StatusNotifierItem"),
                                                    QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    m.setArguments({sent.x(), sent.y()});
    QDBusPendingCall pending = panelBus.asyncCall(m, 5000);
    ASSERT_TRUE(TestSupport::waitOnEventLoop([&] {
        return pending.isFinished() && panel->isVisible() && panel->windowOpacity() == 1.0;
    })) << "the popover did not open";

    // Under the point: hung 5 below a panel strip taken to be twice as deep as the point
    // (6, so 12), its right edge 8 inside the screen, which the point is nearer than that.
    const auto text = [](QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()).toStdString(); };
    const QRect content(panel->mapToGlobal(panel->contentRect().topLeft()), panel->contentRect().size());
    EXPECT_EQ(text(content.topLeft()), text(QPoint(1280 - 8 - content.width(), 12 + 5)))
        << "the pointer is at " << text(pointer);
    // What reached the server is the same place in device pixels.
    const QPoint device = serverPosition(*panel) + panel->contentRect().topLeft() * ratio;
    EXPECT_EQ(text(device), text(content.topLeft() * ratio));
    std::cout << QStringLiteral("Activate %1 %2 (device) at ratio %3: popover content at %4,%5 logical, %6,%7 device, "
                                "%8x%9 logical; pointer at %10,%11")
                     .arg(sent.x()).arg(sent.y()).arg(ratio).arg(content.x()).arg(content.y())
                     .arg(device.x()).arg(device.y()).arg(content.width()).arg(content.height())
                     .arg(pointer.x()).arg(pointer.y())
                     .toStdString()
              << std::endl;
    // A picture of the screen for whoever wants to look: QB_POPOVER_SCREENSHOT=<prefix>.
    if (const QString shot = qEnvironmentVariable("QB_POPOVER_SCREENSHOT"); !shot.isEmpty()) {
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), shot + QStringLiteral("-%1x.png").arg(ratio)});
    }
    panel->close(false);
    f.controller->setPopover(nullptr);
}


namespace {

const char* xfceChildVariable = "QB_POPOVER_XFCE_X11_CHILD";

} // namespace

// A real host: XFCE's panel, at window scaling 1 and 2 (`GDK_SCALE`, as XFCE scales), with the
// application at 1× and 2×. A click on the icon opens the popover under it, on the panel's
// edge, each time. Scaled 2×, the panel names the click in GTK's scaled pixels, half the
// device pixels: that point alone would put the popover far left of the icon. Run in a child,
// which clicks the icon.
TEST(MenuBarControllerOnX11, PopoverOpensUnderTheIconClickedOnXfcePanel)
{
    using WindowManager = TestSupport::VirtualDesktop::WindowManager;
    QString missing = TestSupport::XfcePanel::missing();
    for (WindowManager wm : {WindowManager::xfwm4, WindowManager::openbox}) {
        if (missing.isEmpty()) {
            missing = TestSupport::VirtualDesktop::missing(wm);
        }
    }
    if (!missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    struct Case {
        int gdkScale;
        int appScale;
        QSize screen;
        WindowManager wm;
    };
    const QSize large(2560, 1440);
    // As XFCE runs, on xfwm4; the both-scaled case also under openbox, which reads the panel's
    // strip on its own.
    for (const auto& [gdkScale, appScale, screen, wm] :
         {Case{1, 1, {1280, 800}, WindowManager::xfwm4}, Case{1, 2, large, WindowManager::xfwm4},
          Case{2, 1, large, WindowManager::xfwm4}, Case{2, 2, large, WindowManager::xfwm4},
          Case{2, 2, large, WindowManager::openbox}}) {
        SCOPED_TRACE(QStringLiteral("GDK_SCALE=%1, QT_SCALE_FACTOR=%2, %3")
                         .arg(gdkScale)
                         .arg(appScale)
                         .arg(QString::fromLatin1(TestSupport::VirtualDesktop::name(wm)))
                         .toStdString());
        TestSupport::VirtualDesktop desktop;
        ASSERT_TRUE(desktop.start(wm, screen)) << desktop.why().toStdString();
        TestSupport::PrivateBus bus;
        ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
        TestSupport::XfcePanel panel;
        ASSERT_TRUE(panel.start(desktop.display(), bus.address(), gdkScale)) << panel.why().toStdString();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(appScale));
        extra.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        extra.insert(QStringLiteral("QB_GDK_SCALE"), QString::number(gdkScale));
        extra.insert(QStringLiteral("QB_WINDOW_MANAGER"), QString::fromLatin1(TestSupport::VirtualDesktop::name(wm)));
        const auto [exitCode, output] = desktop.runChild(
            QStringLiteral("MenuBarControllerOnX11.ChildOpensThePopoverUnderTheClickedIcon"), xfceChildVariable, extra);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        const auto measured = QRegularExpression(QStringLiteral("GDK_SCALE .*")).match(output).captured();
        std::cout << measured.toStdString() << std::endl;
    }
}

TEST(MenuBarControllerOnX11, ChildOpensThePopoverUnderTheClickedIcon)
{
    if (qEnvironmentVariableIsEmpty(xfceChildVariable)) {
        GTEST_SKIP() << "runs inside MenuBarControllerOnX11.PopoverOpensUnderTheIconClickedOnXfcePanel";
    }
    using TestSupport::XfcePanel;
    const QString display = qEnvironmentVariable("DISPLAY");
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    Fixture f([] {
        return std::make_unique<Platform::StatusNotifierItem>(QDBusConnection::sessionBus(), QStringLiteral("id"),
                                                              QStringLiteral("Title"));
    });
    std::optional<QPoint> received;
    QObject::connect(f.controller->statusItem(), &Platform::StatusItem::activated,
                     [&received](QPoint point) { received = point; });
    const std::unique_ptr<MenuBarPanel> popover = makeMenuBarPopover(*f.store, *f.settings, *f.controller);

    // The icon as the panel draws it, once it stays put (the panel may lay it out twice).
    const QRect panel = XfcePanel::window(display);
    ASSERT_TRUE(panel.isValid()) << "no panel on " << display.toStdString();
    QRect icon;
    QRect before;
    ASSERT_TRUE(TestSupport::waitOnEventLoop(XfcePanel::everyFewMoments([&] {
                                                 before = icon;
                                                 icon = XfcePanel::itemGeometry(display, panel);
                                                 return icon.isValid() && icon == before;
                                             }),
                                             120'000))
        << "the panel shows no item";
    const QPoint click = icon.center();
    ASSERT_TRUE(XfcePanel::click(display, click));
    ASSERT_TRUE(TestSupport::waitOnEventLoop(
        [&] { return received && popover->isVisible() && popover->windowOpacity() == 1.0; }, 60'000))
        << "the popover did not open";

    // Where the X server holds the popover's content, in device pixels.
    const QRect content(serverPosition(*popover) + popover->contentRect().topLeft() * ratio,
                        popover->contentRect().size() * ratio);
    const std::string measured =
        QStringLiteral("GDK_SCALE %1, QT_SCALE_FACTOR %2 (%19): icon %3,%4 %5x%6, click at %7,%8, Activate(%9, %10) "
                       "received; popover content %11,%12 %13x%14 (device pixels); panel %15x%16 at %17,%18")
            .arg(qEnvironmentVariable("QB_GDK_SCALE"))
            .arg(ratio)
            .arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height())
            .arg(click.x()).arg(click.y())
            .arg(received->x()).arg(received->y())
            .arg(content.x()).arg(content.y()).arg(content.width()).arg(content.height())
            .arg(panel.width()).arg(panel.height()).arg(panel.x()).arg(panel.y())
            .arg(qEnvironmentVariable("QB_WINDOW_MANAGER"))
            .toStdString();
    std::cout << measured << std::endl;
    // Under the icon: hung from the pointer, kept 8 points inside the screen's right edge
    // (the icon is at the panel's end), 5 points below the panel's strip (both up to the
    // rounding to logical pixels).
    EXPECT_TRUE(content.left() <= icon.right() && content.right() >= icon.left()) << measured;
    const int rightmost = screen.right() + 1 - PanelPlacement::screenMargin - popover->contentRect().width();
    const int fromPointer = std::min(static_cast<int>(click.x() / ratio), rightmost);
    EXPECT_NEAR(content.left(), fromPointer * ratio, ratio) << measured;
    EXPECT_NEAR(content.top(), panel.bottom() + 1 + PanelPlacement::gap * ratio, ratio) << measured;
    if (const QString shot = qEnvironmentVariable("QB_POPOVER_SCREENSHOT"); !shot.isEmpty()) {
        XfcePanel::screenshot(display).save(
            shot + QStringLiteral("-gdk%1-app%2-%3.png")
                       .arg(qEnvironmentVariable("QB_GDK_SCALE"))
                       .arg(ratio)
                       .arg(qEnvironmentVariable("QB_WINDOW_MANAGER")));
    }
    popover->close(false);
    f.controller->setPopover(nullptr);
}

#include "MenuBarControllerTests.moc"
