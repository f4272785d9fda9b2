/*
 * Lists the settings and onboarding scenes and builds the widget tree behind each of them. A scene
 * stores only a lambda; when it is called, a new host is made, a signed-out fixture is created,
 * and the scene's configure function replaces the parts it wants different. The host then takes
 * shares in the resulting store, account and permission, and the view is built over references to
 * them. A sign-in, where the scene asks for one, is submitted last, so the form reaches its busy
 * or error state through its own model.
 */
#include "SnapshotKit/Settings/SettingsSnapshots.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaEngine/Store/GlanceReading.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureSettings/OnboardingView.h"
#include "FeatureSettings/Window/SettingsPaneContent.h"
#include "QuarnelBrenlowe/Shell/ShellSurfaceArt.h"
#include "SnapshotKit/Scene/FixtureHost.h"
#include "SnapshotKit/Settings/SettingsWindowReplica.h"

#include <QDateTime>
#include <QScrollBar>
#include <QTimeZone>

#include <cmath>

namespace SnapshotKit {

using CorlaEngine::AppSettings;
using CorlaEngine::PreviewOptions;
using CorlaEngine::PreviewStores;
using corla::CorlaError;
using corla::DemoScenario;
using FeatureSettings::NotificationPermission;
using FeatureSettings::OnboardingStep;
using FeatureSettings::PreviewAccountService;
using FeatureSettings::SettingsPane;

// Serves both as the address of the signed-in preview accounts and as the one startSignIn enters,
// so the two kinds of scene show the same person.
const std::string SettingsSnapshots::fixtureEmail = "alex.morgan@example.com";

namespace {

// The password of the filled-in forms. It exists only here, reaches only the preview
// accounts of these scenes, and the form shows it masked.
const std::string fixturePassword = "purple waffle";

using Permission = NotificationPermission::Status;

// An empty email together with an empty people list is how the helpers below describe a signed-out
// account. The outcome is separate from that present state: it is handed over for a sign-in that
// may be submitted later.
std::shared_ptr<PreviewAccountService> account(std::optional<std::string> email, std::vector<corla::Patient> people,
                                               PreviewAccountService::Outcome outcome)
{
    return std::make_shared<PreviewAccountService>(std::move(email), std::move(people),
                                                   PreviewAccountService::libreLinkUpServers(), std::move(outcome));
}

std::shared_ptr<PreviewAccountService> signedOut()
{
    return account(std::nullopt, {}, PreviewAccountService::Succeed{PreviewAccountService::twoPeople()});
}
std::shared_ptr<PreviewAccountService> twoPeople()
{
    return PreviewAccountService::signedIn(SettingsSnapshots::fixtureEmail, PreviewAccountService::twoPeople());
}
// The account lists one person although its outcome carries two. No scene that uses it sets
// submitsSignIn, so the outcome is not put to use here.
std::shared_ptr<PreviewAccountService> onePerson()
{
    return account(SettingsSnapshots::fixtureEmail, {corla::DemoDataSource::patient()},
                   PreviewAccountService::Succeed{PreviewAccountService::twoPeople()});
}
// Has an effect only together with submitsSignIn: the scene must submit the form before there is a
// sign-in to leave pending.
std::shared_ptr<PreviewAccountService> hanging()
{
    return account(std::nullopt, {}, PreviewAccountService::Hang{});
}
std::shared_ptr<PreviewAccountService> failing(const CorlaError& error)
{
    return account(std::nullopt, {}, PreviewAccountService::Fail{error});
}

std::shared_ptr<NotificationPermission> permission(Permission status)
{
    return NotificationPermission::preview(status);
}

// Starts from the preview defaults and edits them in place, so a scene names only what it changes.
// The function must not be empty, since calling an empty std::function throws; live() tests for
// that before coming here.
PreviewStores::Settings settings(const std::function<void(AppSettings&)>& change)
{
    PreviewStores::Settings own(AppSettings::preview());
    change(*own);
    return own;
}

// A live store for a scenario, with settings of its own when some are changed.
PreviewStores::Store live(const SettingsSceneFixture& f, DemoScenario scenario,
                          const std::function<void(AppSettings&)>& change = nullptr, bool demo = false)
{
    // The demo argument sets only the store's option. The demo mode switch in the settings is
    // separate, so a demo scene has to pass true here and also call setDemoModeEnabled in its
    // change. The store is built at f.now, the same instant the drawing context gets later.
    PreviewOptions options;
    options.isDemo = demo;
    return PreviewStores::preview(scenario, f.now, change ? settings(change) : nullptr, options);
}

void mmol(AppSettings& s) { s.setUnitPreference(corla::GlucoseUnitPreference::mmolL); }

void alertRules(AppSettings& s, const std::function<void(CorlaEngine::AlertConfiguration&)>& change)
{
    // The rules are edited in a local copy and reach the settings only through setAlerts; without
    // that last call the change would be lost.
    CorlaEngine::AlertConfiguration alerts = s.alerts();
    change(alerts);
    s.setAlerts(alerts);
}

corla::RenderContext sceneContext(const SnapshotEnvironment& environment, corla::Date now)
{
    // Keeps the appearance and snapshot flag from the environment and fills in what the
    // environment does not know. The instant is the fixture's own, not the clock's, so the view is
    // drawn at the time its store was built for.
    corla::RenderContext context = environment.context();
    context.locale = QLocale();
    context.timeZone = QTimeZone::systemTimeZone();
    context.now = now;
    return context;
}

// The Alerts pane held at its anchor whatever its scroll range becomes while it settles.
void holdScroll(QScrollArea& area, QPointF anchor)
{
    // Only the anchor's y counts, as a fraction of the range: with a range of 0 to 400, a y of 1
    // gives 400 and 0.5 gives 200. An empty range gives the minimum, which is why one call before
    // layout would not be enough.
    QScrollBar* bar = area.verticalScrollBar();
    const auto place = [bar, anchor] {
        bar->setValue(bar->minimum() + static_cast<int>(std::lround((bar->maximum() - bar->minimum()) * anchor.y())));
    };
    // The bar is also the connection's context, so the connection ends with the bar that the
    // lambda points to. The direct call below covers a range that is already final and never
    // signals again.
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, place);
    place();
}

// A fresh fixture with the scene's changes, its objects kept as long as the scene's widget.
SettingsSceneFixture fixture(FixtureHost& host, const SettingsSnapshots::Configure& configure)
{
    // The changes must come before the keep calls: configure may swap any of the three objects,
    // and the host has to hold the replacements rather than the defaults. Each pointer must be
    // non-null afterwards, because keep dereferences it. The fixture returned is a local of the
    // caller; the host's shares are what keep the objects alive once the caller returns.
    SettingsSceneFixture f = SettingsSceneFixture::standard(SettingsSnapshots::referenceDate());
    if (configure) {
        configure(f);
    }
    host.keep(f.store);
    host.keep(f.account);
    host.keep(f.notifications);
    return f;
}

struct PaneScene {
    std::string name;
    SettingsPane pane;
    // Limits the pane's content, not the scene's size. Two of the alerts scenes raise it to 1000,
    // while the scrolled one stays at 680.
    double maximum = 680;
    SettingsSnapshots::Configure configure = nullptr;
};

SnapshotScene paneScene(PaneScene s)
{
    // The window follows the pane's default height and ignores s.maximum: a default of 500 would
    // give a scene 588 high, whatever the maximum is.
    const double height = FeatureSettings::defaultHeight(s.pane) + 88;
    return SnapshotScene(s.name, QSizeF(SettingsWindowReplica::width, height),
                         WindowChrome{FeatureSettings::title(s.pane), WindowChrome::ToolbarStyle::preference},
                         {allSnapshotAppearances.begin(), allSnapshotAppearances.end()}, 1.8,
                         [s](const SnapshotEnvironment& environment) {
                             // The description is captured by copy, since this lambda runs after
                             // paneScene has returned and the vectors in scenes() are gone. Each
                             // call goes through the whole build again, so two renderings share no
                             // store or account.
                             return SettingsSnapshots::paneContent(environment, s.pane, s.maximum, s.configure);
                         });
}

// The error is not set on the form directly. The account is made to fail and the form is
// submitted, so the message shown is the one the sign-in model produces for that error. The error
// is captured by copy because the scene is built later.
SnapshotScene accountErrorScene(const std::string& suffix, const CorlaError& error)
{
    return paneScene({"settings-account-error-" + suffix, SettingsPane::account, 680,
                      [error](SettingsSceneFixture& f) {
                          f.account = failing(error);
                          f.submitsSignIn = true;
                      }});
}

// Every onboarding step uses the same 640 by 600 window with an empty title. Leaving configure
// null is allowed: fixture() then keeps the signed-out defaults.
SnapshotScene onboardingScene(const std::string& name, OnboardingStep step,
                              SettingsSnapshots::Configure configure = nullptr)
{
    return SnapshotScene(name, QSizeF(640, 600), WindowChrome{QString(), WindowChrome::ToolbarStyle::unified},
                         {allSnapshotAppearances.begin(), allSnapshotAppearances.end()}, 1.2,
                         [step, configure](const SnapshotEnvironment& environment) {
                             return SettingsSnapshots::onboardingContent(environment, step, configure);
                         });
}

} // namespace

// The base every scene starts from, with the store and the account both signed out. They are
// independent objects, so a scene that shows a signed-in state has to replace both. The time is
// set first because configure functions pass f.now on to their stores.
SettingsSceneFixture SettingsSceneFixture::standard(corla::Date now)
{
    SettingsSceneFixture f;
    f.now = now;
    f.store = PreviewStores::previewSignedOut(now);
    f.account = signedOut();
    f.notifications = permission(Permission::unknown);
    return f;
}

corla::Date SettingsSnapshots::referenceDate()
{
    // The time of day is fixed but the date is today's, so the instant moves from day to day. It
    // is read once for each fixture, and everything built from that fixture shares it.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = QDate::currentDate();
    // Qt moves a time the day skips forward past the gap and takes the first of a repeated
    // time, as the scenes want.
    const QDateTime at(today, QTime(14, 32), zone);
    if (at.isValid()) {
        return static_cast<corla::Date>(at.toSecsSinceEpoch());
    }
    // Reached only when no valid time could be formed for 14:32; the first moment of the same day
    // in the same zone stands in for it.
    return static_cast<corla::Date>(today.startOfDay(zone).toSecsSinceEpoch());
}

void SettingsSnapshots::startSignIn(FeatureSettings::SignInModel& model, SettingsSceneFixture& fixture)
{
    // Most scenes leave the form untouched. For the others, the email and password have to be in
    // the model before submit, which takes what was entered.
    if (!fixture.submitsSignIn) {
        return;
    }
    model.setEmail(fixtureEmail);
    model.setPassword(fixturePassword);
    // The people found are dropped on purpose: the scene's store was chosen beforehand, and a
    // successful sign-in does not switch it.
    model.submit(*fixture.account, [](const std::vector<corla::Patient>&) {});
}

std::unique_ptr<QWidget> SettingsSnapshots::paneContent(const SnapshotEnvironment& environment, SettingsPane pane,
                                                        double maximumHeight, const Configure& configure)
{
    auto host = std::make_unique<FixtureHost>();
    SettingsSceneFixture f = fixture(*host, configure);
    CorlaEngine::GlucoseStore& store = *f.store;
    // Kept after the fixture's three objects, so the host's last-in, first-out teardown releases
    // the theme before the store, account and permission.
    auto& theme = host->keep(std::make_shared<FeatureSettings::Theme>(sceneContext(environment, f.now)));
    theme.setAppearanceSource(environment.appearanceSource);
    // The form's model goes with the scene's widget, after everything it was built over; a
    // sign-in still running is cancelled then.
    auto& signIn = *new FeatureSettings::SignInModel([&store] { return store.now(); }, host.get());
    auto& heights = host->keep(std::make_shared<FeatureSettings::PaneHeights>());
    // The settings window is given no icon either: its panes draw the application's own.
    const FeatureSettings::SettingsPaneContext context{theme,
                                                       store,
                                                       *f.account,
                                                       *f.notifications,
                                                       signIn,
                                                       QImage(),
                                                       FeatureSettings::AboutInfo{QStringLiteral("Quarnel Brenlowe"),
                                                                                  QStringLiteral("1.0"),
                                                                                  QStringLiteral("1")},
                                                       [] {},
                                                       QuarnelBrenlowe::surfaceArt()};
    auto* content = new FeatureSettings::SettingsPaneContent(pane, context, heights, maximumHeight);
    // Only a scene that sets an anchor has its scroll bar held; the others stay wherever the pane
    // puts itself.
    if (f.alertsScrollAnchor) {
        holdScroll(content->scrollArea(), *f.alertsScrollAnchor);
    }
    host->show(std::make_unique<SettingsWindowReplica>(theme, content));
    // Comes after show, so the pane is already in place when the model starts to change. The local
    // fixture ends with this function, but the account that a running sign-in uses stays alive
    // through the host.
    startSignIn(signIn, f);
    return host;
}

std::unique_ptr<QWidget> SettingsSnapshots::onboardingContent(const SnapshotEnvironment& environment,
                                                              OnboardingStep step, const Configure& configure)
{
    auto host = std::make_unique<FixtureHost>();
    SettingsSceneFixture f = fixture(*host, configure);
    CorlaEngine::GlucoseStore& store = *f.store;
    // What the onboarding reads of the store, taken once: a preview store never changes.
    auto& onboarding = host->keep(std::make_shared<FeatureSettings::PreviewOnboardingStore>(store.settings(), f.now));
    onboarding.setUnit(store.unit());
    onboarding.setLatest(store.latest(), store.patient());
    onboarding.setGlance(CorlaEngine::GlanceReading::make(store));
    // Both callbacks are empty, so whatever the view reports through them has no effect on the
    // scene.
    auto view = std::make_unique<FeatureSettings::OnboardingView>(
        onboarding, *f.account, *f.notifications, FeatureBranding::AppIconRenderer::image(128),
        QuarnelBrenlowe::surfaceArt(), [] {}, [] {});
    view->setAnimated(false);
    view->theme().setContext(sceneContext(environment, f.now));
    view->theme().setAppearanceSource(environment.appearanceSource);
    // Relies on the order of the OnboardingStep values. A step after notice, such as connect,
    // counts as having passed it, while the notice step itself is acknowledged only if the fixture
    // says so.
    view->openAt(step, step > OnboardingStep::notice || f.acknowledgesNotice);
    // The unique pointer has been moved into the host, so the view is reached through the pointer
    // that show returns. The cast holds because that is the very object just passed in.
    auto* shown = static_cast<FeatureSettings::OnboardingView*>(host->show(std::move(view)));
    // Here the view supplies the sign-in model, unlike paneContent, which creates one of its own.
    startSignIn(shown->signInModel(), f);
    return host;
}

std::vector<SnapshotScene> SettingsSnapshots::scenes()
{
    using S = SettingsSceneFixture;
    // Shared by the plain general, menu bar and widget scenes. Like every configure function below
    // it runs when a scene is built, not when the list is made, so listing the scenes creates no
    // store.
    const auto steady = [](S& f) { f.store = live(f, DemoScenario::steady); };
    const std::vector<PaneScene> panes{
        {"settings-general", SettingsPane::general, 680, steady},
        {"settings-general-mmol", SettingsPane::general, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::risingHigh, [](AppSettings& s) {
                 mmol(s);
                 s.setLaunchesAtLogin(true);
                 s.setChartSpan(CorlaEngine::ChartSpan::sixHours);
             });
         }},
        {"settings-general-signed-out", SettingsPane::general},
        {"settings-account-signed-out", SettingsPane::account},
        {"settings-account-signing-in", SettingsPane::account, 680,
         [](S& f) {
             f.account = hanging();
             f.submitsSignIn = true;
         }},
    };
    std::vector<SnapshotScene> list;
    for (const PaneScene& p : panes) {
        list.push_back(paneScene(p));
    }
    // These stand between the two tables so that the list keeps the account scenes together:
    // signed out and signing in, then the errors, then signed in.
    list.push_back(accountErrorScene("invalid-credentials", CorlaError::invalidCredentials()));
    list.push_back(accountErrorScene("terms", CorlaError::termsAcceptanceRequired()));
    list.push_back(accountErrorScene("rate-limited", CorlaError::rateLimited(300)));
    list.push_back(accountErrorScene("no-connections", CorlaError::noConnectedPatients()));
    list.push_back(accountErrorScene("network", CorlaError::network("The Internet connection appears to be offline.")));
    list.push_back(accountErrorScene("server", CorlaError::server(503, std::string("Service Unavailable"))));

    const std::vector<PaneScene> more{
        {"settings-account-signed-in", SettingsPane::account, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::steady);
             f.account = twoPeople();
         }},
        {"settings-account-signed-in-mmol", SettingsPane::account, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::steady, [](AppSettings& s) {
                 mmol(s);
                 // The selection is the second person, taken from the same twoPeople() list the
                 // account is given below, so the chosen ID belongs to someone the account lists.
                 // The at call throws if that list ever has fewer than two entries.
                 s.setSelectedPatientID(PreviewAccountService::twoPeople().at(1).id);
             });
             f.account = twoPeople();
         }},
        {"settings-account-needs-attention", SettingsPane::account, 680,
         [](S& f) {
             // Only the store fails; the account stays signed in with one person. The scenario is
             // passed beside the error, and the password scene below differs in using stale
             // instead of steady.
             f.store = PreviewStores::previewFailed(CorlaError::termsAcceptanceRequired(), DemoScenario::steady, f.now);
             f.account = onePerson();
         }},
        {"settings-account-password-rejected", SettingsPane::account, 680,
         [](S& f) {
             f.store = PreviewStores::previewFailed(CorlaError::invalidCredentials(), DemoScenario::stale, f.now);
             f.account = onePerson();
         }},
        {"settings-account-demo", SettingsPane::account, 680,
         [](S& f) {
             // The scenario appears twice, once for the store's data and once in the settings, and
             // the two should be changed together. The account is left at the signed-out default.
             f.store = live(
                 f, DemoScenario::risingHigh,
                 [](AppSettings& s) {
                     s.setDemoModeEnabled(true);
                     s.setDemoScenario(DemoScenario::risingHigh);
                 },
                 true);
         }},
        {"settings-alerts", SettingsPane::alerts, 1000,
         [](S& f) {
             f.store = live(f, DemoScenario::steady);
             f.notifications = permission(Permission::allowed);
         }},
        {"settings-alerts-scrolled", SettingsPane::alerts, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::steady);
             f.notifications = permission(Permission::allowed);
             // A y of 1 places the bar at its maximum, the bottom of the pane; the 0.5 is not used
             // by holdScroll.
             f.alertsScrollAnchor = QPointF(0.5, 1);
         }},
        {"settings-alerts-mmol-notifications-off", SettingsPane::alerts, 1000,
         [](S& f) {
             f.store = live(f, DemoScenario::steady, [](AppSettings& s) {
                 mmol(s);
                 // Turns one rule on and another off; all other rules keep their preview values.
                 alertRules(s, [](CorlaEngine::AlertConfiguration& a) {
                     a.fallingFast.isEnabled = true;
                     a.urgentLowSoon.isEnabled = false;
                 });
             });
             f.notifications = permission(Permission::denied);
         }},
        {"settings-alerts-urgent-low-off", SettingsPane::alerts, 680,
         [](S& f) {
             f.store = live(
                 f, DemoScenario::steady,
                 [](AppSettings& s) {
                     alertRules(s, [](CorlaEngine::AlertConfiguration& a) { a.urgentLow.isEnabled = false; });
                     s.setDemoModeEnabled(true);
                 },
                 true);
             f.notifications = permission(Permission::notDetermined);
         }},
        {"settings-menu-bar-dock", SettingsPane::menuBarAndDock, 680, steady},
        {"settings-menu-bar-dock-monochrome", SettingsPane::menuBarAndDock, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::fallingLow, [](AppSettings& s) {
                 s.setMenuBarTint(CorlaEngine::MenuBarTint::monochrome);
                 s.setMenuBarStyle(CorlaEngine::MenuBarStyle::valueAndDelta);
                 s.setShowsValueOnDockIcon(false);
             });
         }},
        {"settings-menu-bar-dock-urgent-low", SettingsPane::menuBarAndDock, 680,
         [](S& f) { f.store = live(f, DemoScenario::urgentLow); }},
        {"settings-menu-bar-dock-stale", SettingsPane::menuBarAndDock, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::stale, [](AppSettings& s) { s.setShowsDockIcon(false); });
         }},
        {"settings-widget", SettingsPane::widget, 680, steady},
        {"settings-widget-medium-lcd-mmol", SettingsPane::widget, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::veryHigh, [](AppSettings& s) {
                 s.setWidgetSkin(CorlaEngine::WidgetSkin::lcd);
                 s.setWidgetSize(CorlaEngine::WidgetSize::medium);
                 s.setWidgetLevel(CorlaEngine::WidgetLevel::desktop);
                 mmol(s);
             });
         }},
        {"settings-widget-hidden-signal-loss", SettingsPane::widget, 680,
         [](S& f) {
             f.store = live(f, DemoScenario::signalLoss, [](AppSettings& s) { s.setShowsFloatingWidget(false); });
         }},
        {"settings-about", SettingsPane::about},
    };
    for (const PaneScene& p : more) {
        list.push_back(paneScene(p));
    }

    // Takes the function that makes an account rather than an account, so each build gets a new
    // one and no sign-in state carries over between the light and dark renderings.
    const auto signInThrough = [](std::shared_ptr<PreviewAccountService> (*make)()) {
        return [make](S& f) {
            f.account = make();
            f.submitsSignIn = true;
        };
    };
    // The same pattern for errors: the error is copied into the returned function, and the failing
    // account is created only when the scene is built.
    const auto failingSignIn = [](CorlaError error) {
        return [error](S& f) {
            f.account = failing(error);
            f.submitsSignIn = true;
        };
    };
    list.push_back(onboardingScene("onboarding-welcome", OnboardingStep::welcome));
    list.push_back(onboardingScene("onboarding-notice", OnboardingStep::notice));
    list.push_back(onboardingScene("onboarding-notice-acknowledged", OnboardingStep::notice,
                                   [](S& f) { f.acknowledgesNotice = true; }));
    list.push_back(onboardingScene("onboarding-connect", OnboardingStep::connect));
    list.push_back(onboardingScene("onboarding-connect-signing-in", OnboardingStep::connect, signInThrough(hanging)));
    list.push_back(onboardingScene("onboarding-connect-error", OnboardingStep::connect,
                                   failingSignIn(CorlaError::invalidCredentials())));
    list.push_back(onboardingScene("onboarding-connect-error-terms", OnboardingStep::connect,
                                   failingSignIn(CorlaError::termsAcceptanceRequired())));
    list.push_back(onboardingScene("onboarding-connect-error-rate-limited", OnboardingStep::connect,
                                   failingSignIn(CorlaError::rateLimited(900))));
    // This step is also used for the signed-out form. Replacing both the store and the account,
    // without submitting anything, makes it a connected scene.
    list.push_back(onboardingScene("onboarding-connected-two-people", OnboardingStep::connect, [](S& f) {
        f.store = live(f, DemoScenario::steady);
        f.account = twoPeople();
    }));
    list.push_back(onboardingScene("onboarding-connected-one-person", OnboardingStep::connect, [](S& f) {
        f.store = live(f, DemoScenario::steady);
        f.account = onePerson();
    }));
    list.push_back(onboardingScene("onboarding-connect-demo", OnboardingStep::connect, [](S& f) {
        // Demo mode is switched on in the settings and in the store's options, while the account
        // stays signed out.
        f.store = live(f, DemoScenario::steady, [](AppSettings& s) { s.setDemoModeEnabled(true); }, true);
    }));
    list.push_back(onboardingScene("onboarding-surfaces", OnboardingStep::surfaces, [](S& f) {
        f.store = live(f, DemoScenario::steady, [](AppSettings& s) { s.setShowsFloatingWidget(false); });
    }));
    list.push_back(onboardingScene("onboarding-surfaces-mmol", OnboardingStep::surfaces, [](S& f) {
        f.store = live(f, DemoScenario::risingHigh, [](AppSettings& s) {
            mmol(s);
            s.setWidgetSkin(CorlaEngine::WidgetSkin::lcd);
        });
    }));
    // The closing step is drawn in three variants that differ in store, account and notification
    // permission; each sets its permission explicitly instead of keeping the unknown default.
    list.push_back(onboardingScene("onboarding-done", OnboardingStep::done, [](S& f) {
        f.store = live(f, DemoScenario::steady);
        f.account = twoPeople();
        f.notifications = permission(Permission::notDetermined);
    }));
    list.push_back(onboardingScene("onboarding-done-mmol-notifications-off", OnboardingStep::done, [](S& f) {
        f.store = live(f, DemoScenario::steady, [](AppSettings& s) {
            mmol(s);
            s.setShowsFloatingWidget(false);
        });
        f.account = onePerson();
        f.notifications = permission(Permission::denied);
    }));
    list.push_back(onboardingScene("onboarding-done-demo", OnboardingStep::done, [](S& f) {
        f.store = live(f, DemoScenario::steady, [](AppSettings& s) { s.setDemoModeEnabled(true); }, true);
        f.notifications = permission(Permission::allowed);
    }));
    return list;
}

} // namespace SnapshotKit
