#pragma once

// A settings window over a real glucose store on a virtual clock, a scripted account and a
// fixed notification permission, drawn for a fixed moment.
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureSettings/SettingsView.h"
#include "FeatureSettings/support/ScriptedAccount.h"
#include "FeatureSettings/support/TestSurfaceArt.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimeZone>

#include <memory>

// Texts print readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace FeatureSettingsTests {

struct SettingsRig {
    StoreTest::Harness h;
    ScriptedAccount account;
    std::unique_ptr<FeatureSettings::NotificationPermission> permission =
        FeatureSettings::NotificationPermission::preview(FeatureSettings::NotificationPermission::Status::allowed);
    int demoModeChanges = 0;
    std::unique_ptr<FeatureSettings::SettingsView> view;

    CorlaEngine::AppSettings& settings() { return *h.settings; }
    CorlaEngine::GlucoseStore& store() { return *h.store; }

    FeatureSettings::SettingsView& make(bool dark = false, QImage icon = {})
    {
        view.reset();
        view = std::make_unique<FeatureSettings::SettingsView>(*h.store, account, *permission, std::move(icon),
                                                               [this] { ++demoModeChanges; }, surfaceArt());
        corla::RenderContext context;
        context.colorScheme = dark ? corla::ColorScheme::dark : corla::ColorScheme::light;
        context.timeZone = QTimeZone::utc();
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        context.isSnapshotRendering = true;
        view->theme().setContext(context);
        view->show();
        settle();
        return *view;
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            TestSupport::processEvents();
        }
    }

    template <typename Pane>
    Pane& pane(FeatureSettings::SettingsPane which)
    {
        Pane* p = view->pane<Pane>(which);
        EXPECT_NE(p, nullptr);
        return *p;
    }

    /// Makes the window the active one, as a click on it would: focus then moves in it.
    void activate()
    {
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        settle();
    }

    /// The window drawn at 2×.
    QImage picture()
    {
        settle();
        view->adjustSize();
        settle();
        QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view->render(&image);
        return image;
    }
};

/// Keeps a picture when QB_SETTINGS_PNG_DIR names a folder.
inline void keepPicture(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QB_SETTINGS_PNG_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(corla::OffscreenRenderer::writePng(image, QDir(folder).filePath(name + QStringLiteral("@2x.png"))));
    }
}

} // namespace FeatureSettingsTests
