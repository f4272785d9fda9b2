#pragma once

#include "CorlaEngine/Settings/WidgetSize.h"
#include "FeatureWidget/Controller/PanelScreens.h"
#include "FeatureWidget/Controller/PanelWindowHints.h"
#include "FeatureWidget/Controller/WidgetPanel.h"
#include "FeatureWidget/Controller/WidgetPanelModel.h"
#include "FeatureWidget/Controller/WindowFrameSpring.h"
#include "FeatureWidget/State/WidgetActions.h"
#include "FeatureWidget/View/FloatingWidgetView.h"
#include "FeatureWidget/View/WidgetSkinCatalog.h"
#include "Platform/Appearance.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimeZone>
#include <QVariantAnimation>

#include <cstdint>
#include <memory>
#include <optional>

namespace CorlaEngine {
class AppSettings;
class GlucoseStore;
} // namespace CorlaEngine

namespace FeatureWidget {


/// The platform pieces the controller works with; each left empty takes the system's.
struct FloatingWidgetPlatform {
    std::unique_ptr<PanelScreens> screens;
    std::unique_ptr<PanelWindowHints> hints;
    /// Seconds on a monotonic clock, for the frame spring.
    WindowFrameSpring::Clock clock;
};

/// Owns the desktop widget's window for the life of the application: creates it on first
/// show, shows and hides it with fades, keeps it where the user dropped it, follows the
/// settings `showsFloatingWidget`, `widgetSize` and `widgetLevel`, and turns clicks on the
/// panel into face changes and actions. Main thread only.
class FloatingWidgetController final : public QObject {
    Q_OBJECT
public:
    /// How long the panel fades in or out, seconds.
    static constexpr double fadeDuration = 0.22;

    FloatingWidgetController(CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings,
                             WidgetActions actions, Platform::AppearanceSource* appearance,
                             WidgetSkinCatalog skins = standardWidgetSkins(), FloatingWidgetPlatform platform = {},
                             QObject* parent = nullptr);
    ~FloatingWidgetController() override;

    bool isVisible() const { return isShown_; }
    const WidgetActions& actions() const { return actions_; }
    /// Takes effect at the next click or menu command.
    void setActions(WidgetActions actions) { actions_ = std::move(actions); }
    CorlaEngine::GlucoseStore& store() const { return store_; }
    CorlaEngine::AppSettings& settings() const { return settings_; }
    /// The locale and time zone the widget words clock times in ("Last reading at …",
    /// "Trying again at …"); the application passes the system's again whenever they change.
    void setLocale(const QLocale& locale, const QTimeZone& timeZone);

    // --- Open for tests and the composition root's checks ---
    WidgetPanel* panel() const { return panel_; }
    FloatingWidgetView* view() const { return view_; }
    WidgetPanelModel& model() { return model_; }
    WindowFrameSpring& frameSpring() { return frameSpring_; }
    QVariantAnimation& fadeAnimation() { return fade_; }
    std::optional<QRect> placedFrame() const { return placedFrame_; }
    CorlaEngine::WidgetSize shownSize() const { return shownSize_; }
    std::int64_t visibilityGeneration() const { return visibilityGeneration_; }
    std::optional<WidgetFace> faceBeforeClick() const { return faceBeforeClick_; }

    /// A click on the panel that did not become a drag, with its click count.
    void handleClick(int count);
    void dragStarted();
    void dragEnded();
    /// Screens came, went or changed: a shown panel is fitted again.
    void screenParametersChanged();
    /// Brings size, visibility and level in line with the settings (what a settings change
    /// does, one turn of the event loop later).
    void applySettings();

private:
    void show();
    void hide();
    void fade(double to, std::function<void()> completion);
    WidgetPanel* makePanel();
    void applyLevel();
    void updateShape();
    void resize(CorlaEngine::WidgetSize size);
    QRect frame(CorlaEngine::WidgetSize size) const;
    void setFrame(const QRect& frame, bool animated);
    std::vector<QRectF> visibleScreenFrames() const;
    bool reduceMotion() const;
    void settingsChanged();

    CorlaEngine::GlucoseStore& store_;
    CorlaEngine::AppSettings& settings_;
    WidgetActions actions_;
    QPointer<Platform::AppearanceSource> appearance_;
    WidgetSkinCatalog skins_;
    QLocale locale_ = QLocale::system();
    QTimeZone timeZone_ = QTimeZone::systemTimeZone();
    std::unique_ptr<PanelScreens> screens_;
    std::unique_ptr<PanelWindowHints> hints_;
    WidgetPanelModel model_;
    QPointer<WidgetPanel> panel_;
    QPointer<FloatingWidgetView> view_;
    bool isShown_ = false;
    std::optional<QRect> placedFrame_;
    CorlaEngine::WidgetSize shownSize_;
    std::optional<WidgetFace> faceBeforeClick_;
    std::int64_t visibilityGeneration_ = 0;
    WindowFrameSpring frameSpring_;
    QVariantAnimation fade_;
    std::function<void()> fadeCompletion_;
    bool settingsPending_ = false;
};

} // namespace FeatureWidget
