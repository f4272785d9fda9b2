#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "FeatureSettings/Onboarding/OnboardingStore.h"
#include "FeatureSettings/Onboarding/StepParts.h"
#include "FeatureSettings/Previews/SurfaceArt.h"
#include "FeatureSettings/Previews/ThumbnailView.h"

#include <QCheckBox>

#include <functional>

namespace FeatureSettings {

/// One surface: its miniature, a check box with its name and one sentence. A click
/// anywhere on the card flips the setting, as the check box does.
class SurfaceCard final : public CardFrame {
    Q_OBJECT
public:
    SurfaceCard(Theme& theme, const QString& title, const QString& message, std::function<bool()> isOn,
                std::function<void(bool)> setOn, QSizeF thumbnail, QWidget* parent = nullptr);

    ThumbnailView& thumbnail() const { return *thumbnail_; }
    QCheckBox& checkBox() const { return *check_; }
    /// Shows the setting's current value (check box and border).
    void refresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<bool()> isOn_;
    std::function<void(bool)> setOn_;
    ThumbnailView* thumbnail_;
    QCheckBox* check_;
};

/// The fourth step: where the reading appears. The cards write the settings directly.
class SurfacesStep final : public QWidget {
    Q_OBJECT
public:
    SurfacesStep(Theme& theme, OnboardingStore& store, SurfaceArt art, QSizeF thumbnail, QWidget* parent = nullptr);

    SurfaceCard& menuBarCard() const { return *cards_[0]; }
    SurfaceCard& dockCard() const { return *cards_[1]; }
    SurfaceCard& widgetCard() const { return *cards_[2]; }

private:
    void refresh();

    OnboardingStore& store_;
    SurfaceArt art_;
    QSizeF thumbnail_;
    std::array<SurfaceCard*, 3> cards_{};
};

} // namespace FeatureSettings
