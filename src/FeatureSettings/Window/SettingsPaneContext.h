#pragma once

#include "CorlaEngine/GlucoseStore.h"
#include "FeatureSettings/Account/AccountService.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"
#include "FeatureSettings/Previews/SurfaceArt.h"
#include "FeatureSettings/SignIn/SignInModel.h"
#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/Window/AboutInfo.h"

#include <QImage>

#include <functional>

namespace FeatureSettings {

/// Everything a settings pane is built with. Every pane is a `SettingsForm` whose
/// constructor takes `(const SettingsPaneContext&, QWidget* parent)`; the window builds
/// one of each (see SettingsPaneContent) and owns them. The referenced objects outlive the
/// window. A pane keeps no copy of a setting: it reads `settings()` and the store, writes
/// through `settings()` at once and follows their change signals.
struct SettingsPaneContext {
    /// The window's appearance, locale and snapshot time; panes draw with it.
    Theme& theme;
    CorlaEngine::GlucoseStore& store;
    AccountService& account;
    NotificationPermission& notifications;
    /// The sign-in form's model, owned by the window and shared by the Account pane.
    SignInModel& signIn;
    /// The icon the window was given; null when none was.
    QImage appIcon;
    AboutInfo about;
    /// Re-applies the demo-mode choice to the store's data source.
    std::function<void()> onDemoModeChange;
    /// The surfaces' own drawings for the previews of the surface panes.
    SurfaceArt art;

    CorlaEngine::AppSettings& settings() const { return store.settings(); }
    /// `appIcon`, or the application's own icon when none was given (never the window's
    /// icon: the live icon replaces that while the application runs).
    QImage iconOrApplicationIcon() const;
};

} // namespace FeatureSettings
