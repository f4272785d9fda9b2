// The settings and onboarding scenes: the list, what a built scene shows (sign-ins that fail
// or hang through the real sign-in model, steps opened directly, the scrolled Alerts pane),
// and the window replica that sizes its window to the pane.
#include "SnapshotKit/Settings/SettingsSnapshots.h"
#include "SnapshotKit/Settings/SettingsWindowReplica.h"

#include "FeatureSettings/OnboardingView.h"
#include "FeatureSettings/Panes/AccountPane.h"
#include "QuarnelBrenlowe/Shell/ShellSurfaceArt.h"
#include "SnapshotKit/Runner/SnapshotRunner.h"
#include "Platform/Appearance.h"
#include "SnapshotKit/Scene/FixtureHost.h"
#include "TestSupport/RunTask.h"

#include <QDateTime>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace SnapshotKit;
using FeatureSettings::OnboardingStep;
using FeatureSettings::SettingsPane;
using FeatureSettings::SignInModel;

namespace {

const SnapshotScene& named(const std::vector<SnapshotScene>& scenes, const std::string& name)
{
    for (const SnapshotScene& s : scenes) {
        if (s.name == name) {
            return s;
        }
    }
    throw std::runtime_error("no scene " + name);
}

// A scene built and shown as the runner shows it, for `seconds` of settling.
std::unique_ptr<QWidget> show(const SnapshotScene& scene, double seconds = 0.3)
{
    std::unique_ptr<QWidget> view = scene.content(SnapshotEnvironment{});
    view->resize(scene.size.toSize());
    view->show();
    SnapshotRunner::pump(seconds);
    return view;
}

// Closes a scene and lets what it cancels finish (a sign-in still waiting ends on the loop).
void close(std::unique_ptr<QWidget>& view)
{
    view.reset();
    TestSupport::processEvents(5);
}

QWidget& shownView(const QWidget& host) { return *static_cast<const FixtureHost&>(host).view(); }

} // namespace

TEST(SettingsSnapshots, ListShape)
{
    const std::vector<SnapshotScene> scenes = SettingsSnapshots::scenes();
    ASSERT_EQ(scenes.size(), 44U);
    std::set<std::string> names;
    for (const SnapshotScene& s : scenes) {
        EXPECT_TRUE(names.insert(s.name).second) << s.name;
        EXPECT_TRUE(s.rendersIn(SnapshotAppearance::light) && s.rendersIn(SnapshotAppearance::dark)) << s.name;
    }
    // Each pane's scene is its standard height plus 88 points, in a window titled after it.
    const std::map<std::string, std::pair<QString, double>> panes{
        {"settings-general", {"General", 501}},        {"settings-account", {"Account", 552}},
        {"settings-alerts", {"Alerts", 768}},          {"settings-menu-bar-dock", {"Menu Bar & Dock", 741}},
        {"settings-widget", {"Widget", 531}},          {"settings-about", {"About", 699}}};
    for (std::size_t i = 0; i < 28; ++i) {
        const SnapshotScene& s = scenes[i];
        const auto* chrome = std::get_if<WindowChrome>(&s.chrome);
        ASSERT_NE(chrome, nullptr) << s.name;
        EXPECT_EQ(chrome->toolbarStyle, WindowChrome::ToolbarStyle::preference);
        EXPECT_EQ(s.settle, 1.8);
        bool matched = false;
        for (const auto& [prefix, expected] : panes) {
            if (s.name.rfind(prefix, 0) == 0) {
                matched = true;
                EXPECT_EQ(chrome->title, expected.first) << s.name;
                EXPECT_EQ(s.size, QSizeF(560, expected.second)) << s.name;
            }
        }
        EXPECT_TRUE(matched) << s.name;
    }
    for (std::size_t i = 28; i < scenes.size(); ++i) {
        const SnapshotScene& s = scenes[i];
        const auto* chrome = std::get_if<WindowChrome>(&s.chrome);
        ASSERT_NE(chrome, nullptr) << s.name;
        EXPECT_TRUE(chrome->title.isEmpty()) << s.name;
        EXPECT_EQ(chrome->toolbarStyle, WindowChrome::ToolbarStyle::unified);
        EXPECT_EQ(s.size, QSizeF(640, 600)) << s.name;
        EXPECT_EQ(s.settle, 1.2);
    }
    // The runner's filters pick exactly the onboarding, or the Account pane's thirteen.
    const auto selected = [&](const char* filter) { return SnapshotRunner::select(scenes, QString::fromLatin1(filter)); };
    const auto onboarding = selected("onboarding");
    ASSERT_EQ(onboarding.size(), 16U);
    EXPECT_EQ(onboarding.front(), &scenes[28]);
    const auto account = selected("settings-account");
    ASSERT_EQ(account.size(), 13U);
    EXPECT_EQ(account.front(), &scenes[3]);
    EXPECT_EQ(account.back(), &scenes[15]);
    EXPECT_EQ(scenes[5].name, "settings-account-error-invalid-credentials");
    EXPECT_EQ(scenes[10].name, "settings-account-error-server");
}

TEST(SettingsSnapshots, ReferenceDateIsTodayAtTwoThirtyTwo)
{
    const corla::Date first = SettingsSnapshots::referenceDate();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(first));
    EXPECT_EQ(local.time(), QTime(14, 32));
    EXPECT_EQ(local.date(), QDate::currentDate());
    EXPECT_EQ(SettingsSnapshots::referenceDate(), first);
}

// Sign-ins go through the real model: a failing account has failed once the scene settled
// (with the retry time of its own scene), a hanging one still signs in, and the password
// is never shown.
TEST(SettingsSnapshots, SignInsAsTheFormShowsThem)
{
    const std::vector<SnapshotScene> scenes = SettingsSnapshots::scenes();
    const corla::Date now = SettingsSnapshots::referenceDate();
    struct Case {
        const char* scene;
        SignInModel::Phase::Kind phase;
        std::optional<double> retryAfter;
    };
    using Kind = SignInModel::Phase::Kind;
    for (const Case& c : {Case{"settings-account-signing-in", Kind::signingIn, std::nullopt},
                          Case{"settings-account-error-rate-limited", Kind::failed, 300.0},
                          Case{"settings-account-error-network", Kind::failed, std::nullopt},
                          Case{"settings-account-signed-out", Kind::idle, std::nullopt},
                          Case{"onboarding-connect-signing-in", Kind::signingIn, std::nullopt},
                          Case{"onboarding-connect-error-rate-limited", Kind::failed, 900.0}}) {
        SCOPED_TRACE(c.scene);
        std::unique_ptr<QWidget> host = show(named(scenes, c.scene));
        SignInModel* model = host->findChild<SignInModel*>();
        if (auto* onboarding = qobject_cast<FeatureSettings::OnboardingView*>(&shownView(*host))) {
            model = &onboarding->signInModel();
            EXPECT_EQ(onboarding->showsSignInProgress(), c.phase == Kind::signingIn);
        }
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->phase().kind, c.phase);
        if (c.phase == Kind::failed) {
            ASSERT_TRUE(model->phase().failure);
            EXPECT_EQ(model->phase().failure->retryAt,
                      c.retryAfter ? std::optional<corla::Date>(now + *c.retryAfter) : std::nullopt);
        }
        if (c.phase != Kind::idle) {
            EXPECT_EQ(model->email(), SettingsSnapshots::fixtureEmail);
            EXPECT_FALSE(model->password().empty());
            QLineEdit* password = nullptr;
            for (QLineEdit* field : host->findChildren<QLineEdit*>()) {
                if (field->accessibleName() == QStringLiteral("Password")) {
                    password = field;
                }
            }
            ASSERT_NE(password, nullptr);
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            EXPECT_FALSE(password->displayText().contains(QString::fromStdString(model->password())));
        }
        close(host);
    }
}

// The onboarding opens at its step; the notice counts as read on every step after it.
TEST(SettingsSnapshots, OnboardingOpensAtItsStep)
{
    const std::vector<SnapshotScene> scenes = SettingsSnapshots::scenes();
    struct Case {
        const char* scene;
        OnboardingStep step;
        bool acknowledged;
        /// The footer's one button leads on, as it does for a person who walked there.
        bool leadsOn;
    };
    for (const Case& c : {Case{"onboarding-welcome", OnboardingStep::welcome, false, true},
                          Case{"onboarding-notice", OnboardingStep::notice, false, false},
                          Case{"onboarding-notice-acknowledged", OnboardingStep::notice, true, true},
                          // Signed out, the button signs in and waits for the form.
                          Case{"onboarding-connect", OnboardingStep::connect, true, false},
                          Case{"onboarding-connected-one-person", OnboardingStep::connect, true, true},
                          Case{"onboarding-surfaces", OnboardingStep::surfaces, true, true},
                          Case{"onboarding-done-demo", OnboardingStep::done, true, true}}) {
        SCOPED_TRACE(c.scene);
        std::unique_ptr<QWidget> host = show(named(scenes, c.scene), 0.05);
        auto* view = qobject_cast<FeatureSettings::OnboardingView*>(&shownView(*host));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->step(), c.step);
        EXPECT_EQ(view->hasAcknowledged(), c.acknowledged);
        EXPECT_EQ(view->stepDots().current(), c.step);
        EXPECT_EQ(view->primaryButton().isEnabled(), c.leadsOn);
        close(host);
    }
}

TEST(SettingsSnapshots, AlertsPaneScrolledToItsEnd)
{
    const std::vector<SnapshotScene> scenes = SettingsSnapshots::scenes();
    std::unique_ptr<QWidget> host = show(named(scenes, "settings-alerts-scrolled"));
    auto* replica = dynamic_cast<SettingsWindowReplica*>(&shownView(*host));
    ASSERT_NE(replica, nullptr);
    const QScrollBar* bar = replica->content().scrollArea().verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    close(host);
}

// The scroll bar is drawn in the scene's appearance, as the settings window draws it: with the
// default palette it stayed light over the dark pane.
TEST(SettingsSnapshots, ScrollBarTakesTheAppearance)
{
    const std::vector<SnapshotScene> scenes = SettingsSnapshots::scenes();
    for (const SnapshotAppearance appearance : {SnapshotAppearance::light, SnapshotAppearance::dark}) {
        Platform::AppearanceSettings look;
        look.colorScheme = colorScheme(appearance);
        Platform::ManualAppearanceSource source(look);
        const SnapshotScene& scene = named(scenes, "settings-alerts-scrolled");
        std::unique_ptr<QWidget> host = scene.content(SnapshotEnvironment{appearance, &source});
        host->resize(scene.size.toSize());
        host->show();
        SnapshotRunner::pump(0.3);
        auto* replica = dynamic_cast<SettingsWindowReplica*>(&shownView(*host));
        ASSERT_NE(replica, nullptr);
        QScrollBar* bar = replica->content().scrollArea().verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());

        // The scroll bar as the scene's picture shows it, over the window behind it.
        const QImage picture = SnapshotRunner::drawWidget(*host, host->size(), 1);
        ASSERT_FALSE(picture.isNull());
        const QRect area(bar->mapTo(host.get(), QPoint(0, 0)), bar->size());
        ASSERT_TRUE(picture.rect().contains(area));
        if (const char* folder = std::getenv("QB_SETTINGS_PNG_DIR")) {
            picture.save(QStringLiteral("%1/scroll-bar-%2.png")
                             .arg(QString::fromLocal8Bit(folder), QString::fromUtf8(rawValue(appearance))));
        }
        double lightness = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                lightness += QColor(picture.pixel(x, y)).lightnessF();
            }
        }
        lightness /= double(area.width()) * area.height();
        if (appearance == SnapshotAppearance::dark) {
            EXPECT_LT(lightness, 0.5) << "a light scroll bar in the dark scene";
        } else {
            EXPECT_GT(lightness, 0.5) << "a dark scroll bar in the light scene";
        }
        close(host);
    }
}

// The replica titles its window after the pane and sizes it to the bars above it, the tab row
// and the pane's height, shorter as well as taller.
TEST(SettingsWindowReplica, SizesItsWindowToThePane)
{
    auto store = CorlaEngine::PreviewStores::previewSignedOut(SettingsSnapshots::referenceDate());
    auto account = FeatureSettings::PreviewAccountService::signedIn(SettingsSnapshots::fixtureEmail, {});
    auto permission = FeatureSettings::NotificationPermission::preview(FeatureSettings::NotificationPermission::Status::allowed);
    FeatureSettings::Theme theme;
    SignInModel signIn;
    FeatureSettings::PaneHeights heights;
    const FeatureSettings::SettingsPaneContext context{
        theme, *store, *account, *permission, signIn, QImage(), FeatureSettings::AboutInfo::current(), [] {},
        QuarnelBrenlowe::surfaceArt()};
    auto* content = new FeatureSettings::SettingsPaneContent(SettingsPane::menuBarAndDock, context, heights);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget;
    bar->setFixedHeight(30);
    layout->addWidget(bar);
    auto* replica = new SettingsWindowReplica(theme, content);
    layout->addWidget(replica);
    // Not yet in a shown window: the window keeps the size it was given.
    heights.setValues({{SettingsPane::menuBarAndDock, 500}});
    window.resize(700, 900);
    EXPECT_EQ(window.size(), QSize(700, 900));
    window.show();
    TestSupport::processEvents();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Menu Bar & Dock"));
    EXPECT_EQ(replica->tabBar().selected(), SettingsPane::menuBarAndDock);
    EXPECT_EQ(replica->y(), 30);
    const int tabRow = replica->tabBar().sizeHint().height();
    for (const double pane : {500.0, 640.0, 320.0, 680.0, 200.0}) {
        heights.setValues({{SettingsPane::menuBarAndDock, pane}});
        EXPECT_EQ(window.size(), QSize(560, 30 + tabRow + static_cast<int>(pane))) << pane;
    }
    EXPECT_EQ(SettingsWindowReplica::windowHeight(88, 0, 413.5), 502);
    EXPECT_EQ(SettingsWindowReplica::windowHeight(88, 0, 413.4), 501);
}
