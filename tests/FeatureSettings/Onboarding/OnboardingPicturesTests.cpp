/*
 * Takes the onboarding view through a table of scenes and draws each of them offscreen, once light
 * and once dark. A scene pairs a name with a callable that drives the view from its first step to
 * the state to be drawn. render() puts the shared settings, permission and account back to a fixed
 * start, builds the view, runs the callable and checks the picture. The scenes run one after
 * another on a single fixture, so that reset is what keeps one scene's state out of the next.
 */
#include "FeatureSettings/support/OnboardingFixture.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QDir>
#include <QPainter>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using corla::CorlaError;

namespace {

/// Every step of the onboarding drawn at 2× in light and dark. With QB_ONBOARDING_PNG_DIR
/// set, the pictures are kept there as "onboarding-<scene>-<light|dark>@2x.png".
class OnboardingPictures : public OnboardingTest {
protected:
    // prepare runs after make() and twice per scene, once for each colour scheme, so it has to
    // give the same result when repeated.
    struct Scene {
        const char* name;
        std::function<void()> prepare;
    };

    void render(const Scene& scene)
    {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(scene.name) + (dark ? " dark" : " light"));
            // The old view goes before the settings and account change, so none of the resets
            // below reach it.
            view.reset();
            settings->setDemoModeEnabled(false);
            settings->setSelectedPatientID(std::nullopt);
            settings->setShowsMenuBarItem(true);
            settings->setShowsDockIcon(true);
            settings->setShowsFloatingWidget(true);
            permission = NotificationPermission::preview(NotificationPermission::Status::allowed);
            account.setSignedIn(std::nullopt, {});
            account.setServers(PreviewAccountServiceServers());
            corla::RenderContext context;
            context.colorScheme = dark ? corla::ColorScheme::dark : corla::ColorScheme::light;
            context.timeZone = QTimeZone::utc();
            context.isSnapshotRendering = true;
            make();
            view->theme().setContext(context);
            scene.prepare();
            // Set a second time because prepare may call make() itself, as "done-signed-in" does,
            // and the view built there has not been given this context.
            view->theme().setContext(context);
            TestSupport::processEvents();
            view->resize(view->sizeHint());
            TestSupport::processEvents();

            // Twice the pixels with a device pixel ratio of 2, so the view still paints in its own
            // logical coordinates.
            QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            // A pixel the view leaves unpainted keeps alpha 0, which is what the corner check
            // below relies on.
            image.fill(Qt::transparent);
            view->render(&image);
            // A view of 640 × 600 gives 1280 × 1200. A mismatch leaves render() only: this scene's
            // remaining pass is skipped, and the test goes on with the next scene.
            ASSERT_EQ(image.size(), QSize(1280, 1200));
            // The window's own background fills it: no transparent corner is left.
            EXPECT_EQ(qAlpha(image.pixel(2, 2)), 255);
            // Lightness runs from 0 to 255, so the background must fall in the lower half in the
            // dark pass and in the upper half in the light one.
            EXPECT_EQ(QColor(image.pixel(2, 2)).lightness() < 128, dark);

            const QString folder = qEnvironmentVariable("QB_ONBOARDING_PNG_DIR");
            if (!folder.isEmpty()) {
                const QString path = QDir(folder).filePath(QStringLiteral("onboarding-%1-%2@2x.png")
                                                               .arg(QString::fromLatin1(scene.name),
                                                                    dark ? QStringLiteral("dark") : QStringLiteral("light")));
                EXPECT_TRUE(corla::OffscreenRenderer::writePng(image, path)) << path.toStdString();
            }
        }
    }

    static std::vector<AccountServer> PreviewAccountServiceServers()
    {
        return {{"global", "Worldwide"}, {"russia", "Russia"}, {"china", "China"}};
    }

    // Stops before submitting; the scenes click the primary button themselves.
    void toConnectWithForm(const std::string& email, const std::string& password)
    {
        goToConnect();
        fillForm(email, password);
    }
};

} // namespace

TEST_F(OnboardingPictures, EveryStepInLightAndDark)
{
    const std::vector<Scene> scenes{
        {"welcome", [] {}},
        {"notice", [this] { clickPrimary(); }},
        {"notice-acknowledged",
         [this] {
             clickPrimary();
             stepView<NoticeStep>()->checkBox().click();
         }},
        {"connect", [this] { goToConnect(); }},
        {"connect-signing-in",
         [this] {
             toConnectWithForm("ada@example.com", "secret");
             // The attempt is left unanswered, so the picture shows it still in progress.
             clickPrimary();
         }},
        {"connect-wrong-password",
         [this] {
             toConnectWithForm("ada@example.com", "secret");
             clickPrimary();
             // Answers the newest attempt. render() does not empty account.calls, so index 0 could
             // belong to an earlier scene or pass.
             account.answer(account.calls.size() - 1, std::unexpected(AccountError(CorlaError::invalidCredentials())));
         }},
        {"connect-locked-out",
         [this] {
             toConnectWithForm("ada@example.com", "secret");
             clickPrimary();
             account.answer(account.calls.size() - 1, std::unexpected(AccountError(CorlaError::rateLimited(125))));
         }},
        {"connect-demo",
         [this] {
             settings->setDemoModeEnabled(true);
             goToConnect();
         }},
        {"connect-one-long-name",
         [this] {
             account.setSignedIn("caregiver.with.a.rather.long.address@example.com",
                                 {person("p1", "Maximiliane Friederike Charlotte",
                                         "von Hohenzollern-Sigmaringen & <b>Söhne</b>")});
             goToConnect();
         }},
        {"connect-two-people",
         [this] {
             account.setSignedIn("ada@example.com",
                                 {person("p1", "Ada", "Lovelace"), person("p2", "Juniper", "Marlow")});
             goToConnect();
         }},
        {"surfaces",
         [this] {
             settings->setDemoModeEnabled(true);
             settings->setShowsFloatingWidget(false);
             goToConnect();
             clickPrimary();
         }},
        {"done-demo",
         [this] {
             settings->setDemoModeEnabled(true);
             goToConnect();
             clickPrimary();
             clickPrimary();
         }},
        {"done-signed-in",
         [this] {
             permission = NotificationPermission::preview(NotificationPermission::Status::notDetermined);
             // render() built the view with the allowed permission, so it is built again for the
             // replaced one to take effect.
             make();
             account.setSignedIn("ada@example.com", {person("p1", "Ada", "Lovelace"), person("p2", "Juniper", "Marlow")});
             settings->setSelectedPatientID("p2");
             goToConnect();
             clickPrimary();
             clickPrimary();
         }},
    };
    for (const Scene& scene : scenes) {
        render(scene);
    }
}
