// A stage for the accessibility tests: one of the application's windows (or the desktop
// widget's view) over a staged glucose store, driven line by line from standard input. Every command is answered with "ok" (or
// "error …") once its effects went through the event loop, so the reader on the other side
// knows when to look.
//
//   dashboard|popover|widget <fresh|stale|urgentLow|noReadings|signalLost>
//                                                                    show that window in that state
//   dashboard <state> window                                         the dashboard in the application's own
//                                                                    window (with its menu bar), named
//                                                                    "Dashboard"
//   onboarding                                                       show the onboarding
//   settings <general|account|alerts|menuBarAndDock|widget|about> [signedOut] [dark] [demo] [notificationsOff] [over]
//                                                                    show the settings window on that pane,
//                                                                    over a fresh reading (signed in, or not),
//                                                                    in the light (or dark) appearance, with
//                                                                    demo data off (or on), notifications
//                                                                    allowed (or turned off); "over": opened
//                                                                    over the dashboard's window shown, which
//                                                                    stays, as the application opens it
//   closeSettings                                                    closes the settings window (it is gone)
//   close|open                                                       closes the popover, or opens it again
//                                                                    (or over the dashboard shown)
//   next                                                             the onboarding's primary button
//   reading <mg/dL> [<seconds>]                                      a new reading a minute after the last,
//                                                                    arriving after that many seconds (60)
//   sensor <seconds>                                                 the same reading again, the sensor's start
//                                                                    reported that much later (a new person)
//   paused                                                           LibreLinkUp asks for the terms to be accepted
//   advance <seconds>                                                time passes, with no new reading; the
//                                                                    window shown draws for the new moment
//   key <Tab|Backtab|Up|Down|Left|Right|Escape>                      a key press to the focused widget
//   ping <n>                                                         names the stage's probe "ping <n>"
#include "../../FeatureDashboard/Window/DashboardRig.h"
#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Accessibility/WindowEvents.h"
#include "FeatureDashboard/Window/DashboardWindow.h"
#include "FeatureMenuBar/Popover/MenuBarPanel.h"
#include "FeatureMenuBar/Popover/MenuBarPopover.h"
#include "FeatureSettings/Onboarding/WelcomeStep.h"
#include "FeatureSettings/SettingsView.h"
#include "FeatureSettings/support/ScriptedAccount.h"
#include "FeatureSettings/support/TestSurfaceArt.h"
#include "FeatureSettings/support/OnboardingFixture.h"
#include "FeatureWidget/Controller/WidgetPanelModel.h"
#include "FeatureWidget/View/FloatingWidgetView.h"
#include "Platform/Appearance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <map>
#include <unistd.h>

namespace {

using namespace DashboardTest;

void arrange(Harness& h, const QString& state)
{
    if (state == u"fresh") {
        live(h, corla::DemoScenario::steady);
    } else if (state == u"stale") {
        live(h, corla::DemoScenario::steady, 1, 420);
    } else if (state == u"urgentLow") {
        live(h, corla::DemoScenario::urgentLow, 1, 60, 48);
    } else if (state == u"signalLost") {
        live(h, corla::DemoScenario::signalLoss, 1, 1500);
    } else if (state == u"noReadings") {
        GlucoseFeed f;
        f.patient = personWithSensor();
        h.store->applyFeed(f);
    }
}

corla::RenderContext context()
{
    corla::RenderContext c;
    c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    c.timeZone = QTimeZone::utc();
    return c;
}

class Stage {
public:
    QString run(const QStringList& words)
    {
        const QString command = words.value(0);
        if (command == u"dashboard" || command == u"popover" || command == u"widget") {
            clear();
            harness_ = std::make_unique<Harness>();
            arrange(*harness_, words.value(1));
            if (command == u"dashboard") {
                DashboardView::Options options;
                options.context = context();
                options.schedulesRedraws = false;
                if (words.value(2) == u"window") {
                    dashboardWindow_ = std::make_unique<FeatureDashboard::DashboardWindow>(
                        *harness_->store, defaults_, FeatureDashboard::DashboardActions{}, std::move(options));
                    // Named apart from the popover opened over it (both are "Quarnel Brenlowe"),
                    // so that a reader can tell whose event it hears.
                    dashboardWindow_->setAccessibleName(QStringLiteral("Dashboard"));
                    present(dashboardWindow_.get());
                } else {
                    dashboard_ = std::make_unique<DashboardView>(*harness_->store, defaults_,
                                                                 FeatureDashboard::DashboardActions{}, std::move(options));
                    dashboard_->resize(1280, 900);
                    present(dashboard_.get());
                }
            } else if (command == u"widget") {
                widget_ = std::make_unique<FeatureWidget::FloatingWidgetView>(
                    *harness_->store, *harness_->settings, widgetModel_, FeatureWidget::WidgetActions::none(), &appearance_,
                    FeatureWidget::standardWidgetSkins());
                widget_->setLocale(context().locale, context().timeZone);
                widget_->resize(220, 140);
                present(widget_.get());
            } else {
                makePanel();
                openPopover();
            }
            return {};
        }
        if (command == u"settings") {
            const auto pane = FeatureSettings::settingsPaneFromRawValue(words.value(1).toStdString());
            if (!pane) {
                return QStringLiteral("no such pane");
            }
            if (words.contains(QStringLiteral("over")) && dashboardWindow_ && harness_) {
                settings_.reset();
                account_.reset();
            } else {
                clear();
                harness_ = std::make_unique<Harness>();
                arrange(*harness_, QStringLiteral("fresh"));
            }
            account_ = std::make_unique<FeatureSettingsTests::ScriptedAccount>();
            // More than one server, so that the sign-in form offers the choice.
            account_->setServers({{"global", "Worldwide"}, {"russia", "Russia"}, {"china", "China"}});
            if (!words.contains(QStringLiteral("signedOut"))) {
                account_->setSignedIn("ada@example.com", {personWithSensor()});
            }
            if (words.contains(QStringLiteral("demo"))) {
                harness_->settings->setDemoModeEnabled(true);
            }
            using Permission = FeatureSettings::NotificationPermission;
            permission_ = Permission::preview(words.contains(QStringLiteral("notificationsOff")) ? Permission::Status::denied
                                                                                                  : Permission::Status::allowed);
            settings_ = std::make_unique<FeatureSettings::SettingsView>(*harness_->store, *account_, *permission_, QImage(),
                                                                        [] {}, FeatureSettingsTests::surfaceArt());
            corla::RenderContext c = context();
            c.isSnapshotRendering = true;
            if (words.contains(QStringLiteral("dark"))) {
                c.colorScheme = corla::ColorScheme::dark;
            }
            settings_->theme().setContext(c);
            settings_->setSelectedPane(*pane);
            // Named as the application's settings window is, before it is shown.
            settings_->setWindowTitle(QStringLiteral("Quarnel Brenlowe Settings"));
            corla::setAccessibleRole(settings_.get(), QAccessible::Window);
            present(settings_.get());
            return {};
        }
        if (command == u"closeSettings") {
            if (!settings_) {
                return QStringLiteral("no settings window shown");
            }
            settings_.reset();
            account_.reset();
            return {};
        }
        if (command == u"onboarding") {
            clear();
            onboarding_ = std::make_unique<Onboarding>();
            present(onboarding_->view.get());
            return {};
        }
        if (command == u"close" || command == u"open") {
            if (command == u"open" && !panel_ && (dashboard_ || dashboardWindow_)) {
                // Over the dashboard, which stays open behind it.
                makePanel();
            }
            if (!panel_) {
                return QStringLiteral("no popover shown");
            }
            if (command == u"close") {
                panel_->close(false);
            } else {
                openPopover();
            }
            return {};
        }
        if (command == u"next") {
            if (!onboarding_) {
                return QStringLiteral("no onboarding shown");
            }
            if (auto* notice = onboarding_->stepView<FeatureSettings::NoticeStep>(); notice && !notice->checkBox().isChecked()) {
                notice->checkBox().click();
            }
            onboarding_->view->primaryButton().click();
            return {};
        }
        if (command == u"reading") {
            if (!harness_ || !harness_->store->latest()) {
                return QStringLiteral("no live store");
            }
            harness_->clock.advance(words.size() > 2 ? words.value(2).toDouble() : 60);
            GlucoseFeed f;
            f.patient = harness_->store->patient().value_or(personWithSensor());
            f.current = reading(harness_->store->latest()->date + 60, words.value(1).toDouble(), corla::TrendArrow::fallingQuickly);
            harness_->store->applyFeed(f);
            return {};
        }
        if (command == u"sensor") {
            if (!harness_ || !harness_->store->latest()) {
                return QStringLiteral("no live store");
            }
            // The same reading again, with the person's sensor started a moment later, as the
            // demo data's person comes at every poll: the store tells of a new person.
            corla::Patient person = harness_->store->patient().value_or(personWithSensor());
            if (person.sensor && person.sensor->activatedAt) {
                *person.sensor->activatedAt += words.value(1).toDouble();
            }
            GlucoseFeed f;
            f.patient = std::move(person);
            f.current = harness_->store->latest();
            harness_->store->applyFeed(f);
            return {};
        }
        if (command == u"paused") {
            if (!harness_) {
                return QStringLiteral("no store");
            }
            harness_->store->recordFailure(corla::CorlaError::termsAcceptanceRequired());
            return {};
        }
        if (command == u"advance") {
            if (!harness_) {
                return QStringLiteral("no store");
            }
            harness_->clock.advance(words.value(1).toDouble());
            if (dashboard_) {
                dashboard_->render();
            }
            if (panel_) {
                if (auto* popover = panel_->findChild<FeatureMenuBar::MenuBarPopover*>()) {
                    popover->redrawNow();
                }
            }
            return {};
        }
        if (command == u"key") {
            static const std::map<QString, Qt::Key> keys{
                {QStringLiteral("Tab"), Qt::Key_Tab},   {QStringLiteral("Backtab"), Qt::Key_Backtab},
                {QStringLiteral("Up"), Qt::Key_Up},     {QStringLiteral("Down"), Qt::Key_Down},
                {QStringLiteral("Left"), Qt::Key_Left}, {QStringLiteral("Right"), Qt::Key_Right},
                {QStringLiteral("Escape"), Qt::Key_Escape}};
            const auto key = keys.find(words.value(1));
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            if (key == keys.end() || target == nullptr) {
                return QStringLiteral("no such key or no focus");
            }
            const Qt::KeyboardModifiers modifiers = key->second == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
            QKeyEvent press(QEvent::KeyPress, key->second, modifiers);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key->second, modifiers);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
            return {};
        }
        if (command == u"ping") {
            if (probe_) {
                probe_->setAccessibleDescription(QStringLiteral("ping ") + words.value(1));
            }
            return {};
        }
        return QStringLiteral("unknown command");
    }

private:
    struct Onboarding : FeatureSettingsTests::OnboardingTest {
        Onboarding() { make(); }
        void TestBody() override {}
        using OnboardingTest::stepView;
        using OnboardingTest::view;
    };

    void addProbe(QWidget* window)
    {
        probe_ = new QWidget(window);
        probe_->setObjectName(QStringLiteral("probe"));
        probe_->setFocusPolicy(Qt::NoFocus);
        probe_->setGeometry(0, 0, 1, 1);
    }

    /// The popover in the window the application opens it in, as a screen reader meets it there.
    void makePanel()
    {
        auto* popover = new FeatureMenuBar::MenuBarPopover(*harness_->store, *harness_->settings, popoverModel_,
                                                           [](FeatureMenuBar::PopoverCommand) {});
        popover->setContext(context());
        panel_ = std::make_unique<FeatureMenuBar::MenuBarPanel>(popover);
        panel_->setContentCornerRadius(FeatureMenuBar::MenuBarPopover::cornerRadius);
        panel_->onOpaqueChanged = [popover](bool opaque) { popover->setOpaqueBackground(opaque); };
        if (!probe_) {
            addProbe(panel_.get());
        }
    }

    /// As the tray item opens it: a new presentation, then the panel under the item.
    void openPopover()
    {
        popoverModel_.prepareForPresentation();
        panel_->setItemGeometry(QRect(1100, 0, 24, 24));
        panel_->show(QPoint());
    }

    void present(QWidget* window)
    {
        if (!probe_) {
            addProbe(window);
        }
        window->show();
        window->activateWindow();
        window->raise();
    }

    void clear()
    {
        probe_ = nullptr;
        dashboard_.reset();
        dashboardWindow_.reset();
        panel_.reset();
        widget_.reset();
        onboarding_.reset();
        settings_.reset();
        account_.reset();
        harness_.reset();
    }

    CorlaEngine::EphemeralSettingsStorage defaults_;
    FeatureMenuBar::PopoverModel popoverModel_;
    FeatureWidget::WidgetPanelModel widgetModel_;
    Platform::ManualAppearanceSource appearance_;
    std::unique_ptr<Harness> harness_;
    std::unique_ptr<DashboardView> dashboard_;
    std::unique_ptr<FeatureDashboard::DashboardWindow> dashboardWindow_;
    std::unique_ptr<FeatureMenuBar::MenuBarPanel> panel_;
    std::unique_ptr<FeatureWidget::FloatingWidgetView> widget_;
    std::unique_ptr<Onboarding> onboarding_;
    std::unique_ptr<FeatureSettingsTests::ScriptedAccount> account_;
    std::unique_ptr<FeatureSettings::NotificationPermission> permission_ =
        FeatureSettings::NotificationPermission::preview(FeatureSettings::NotificationPermission::Status::allowed);
    std::unique_ptr<FeatureSettings::SettingsView> settings_;
    QPointer<QWidget> probe_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // What screen readers hear of each window as it opens, as in the application.
    corla::holdBackEventsOfUnshownWindows();
    corla::handOverActivationsAtOnce();
    // Each command replaces the window shown: the stage lives on until its input ends, and
    // stays on the AT-SPI desktop meanwhile.
    QApplication::setQuitOnLastWindowClosed(false);
    Stage stage;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QApplication::quit(); // the test went away
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const QString line = QString::fromStdString(pending.substr(0, end)).trimmed();
            pending.erase(0, end + 1);
            const QString error = stage.run(line.split(u' ', Qt::SkipEmptyParts));
            // Answer once what the command set off has been handled.
            QTimer::singleShot(0, &app, [error] {
                QCoreApplication::processEvents();
                std::cout << (error.isEmpty() ? std::string("ok") : "error " + error.toStdString()) << std::endl;
            });
        }
    });
    return QApplication::exec();
}
