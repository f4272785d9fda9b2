#pragma once

#include "FeatureSettings/Components/SegmentedPicker.h"
#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Components/ThumbnailOption.h"
#include "FeatureSettings/Previews/SurfaceArt.h"
#include "FeatureSettings/Previews/ThumbnailView.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

#include <array>

namespace FeatureSettings {

/// The menu bar item and the app icon: each shown or not, the label's style and colour and
/// the icon's kind chosen through live miniatures of the current reading. The settings keep
/// one of the two surfaces on; the pane only shows what they say.
class MenuBarDockPane final : public SettingsForm {
    Q_OBJECT
public:
    static constexpr QSizeF styleThumbnail{110, 52};
    static constexpr QSizeF iconThumbnail{232, 96};

    explicit MenuBarDockPane(const SettingsPaneContext& context, QWidget* parent = nullptr);

    FormSwitch& menuBarSwitch() const { return *menuBar_; }
    ThumbnailOption& styleOption(CorlaEngine::MenuBarStyle style) const;
    QWidget& styleBlock() const { return *styleBlock_; }
    SegmentedPicker& colorPicker() const { return *color_; }
    TextLabel& menuBarFooter() const { return *menuBarFooter_; }
    FormSwitch& dockSwitch() const { return *dock_; }
    ThumbnailOption& liveIconOption() const { return *icons_[0]; }
    ThumbnailOption& appIconOption() const { return *icons_[1]; }
    QWidget& iconBlock() const { return *iconBlock_; }

    /// Redraws every miniature from a new glance (what a store or settings change does).
    void refreshPreviews();

private:
    void refreshControls();

    CorlaEngine::GlucoseStore& store_;
    SurfaceArt art_;
    FormSwitch* menuBar_;
    QWidget* styleBlock_;
    std::array<ThumbnailOption*, 4> styles_{};
    std::array<ThumbnailView*, 4> styleViews_{};
    SegmentedPicker* color_;
    TextLabel* menuBarFooter_ = nullptr;
    FormSwitch* dock_;
    QWidget* iconBlock_;
    std::array<ThumbnailOption*, 2> icons_{};
    std::array<ThumbnailView*, 2> iconViews_{};
};

/// "Status color … stands out. " followed by which reading the previews show.
QString menuBarFooterText(bool isExample);

} // namespace FeatureSettings
