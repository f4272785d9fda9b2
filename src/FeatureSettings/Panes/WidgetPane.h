#pragma once

#include "FeatureSettings/Components/SegmentedPicker.h"
#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Components/ThumbnailOption.h"
#include "FeatureSettings/Panes/WidgetPaneText.h"
#include "FeatureSettings/Previews/SurfaceArt.h"
#include "FeatureSettings/Previews/ThumbnailView.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

#include <array>

namespace FeatureSettings {

/// The desktop widget: shown or not, its skin chosen through live miniatures of the current
/// reading, its size, and whether it keeps above other windows.
class WidgetPane final : public SettingsForm {
    Q_OBJECT
public:
    static constexpr QSizeF skinThumbnail{236, 140};

    explicit WidgetPane(const SettingsPaneContext& context, QWidget* parent = nullptr);

    FormSwitch& widgetSwitch() const { return *shows_; }
    ThumbnailOption& skinOption(CorlaEngine::WidgetSkin skin) const;
    FormSection& optionsSection() const { return *options_; }
    SegmentedPicker& sizePicker() const { return *size_; }
    FormSwitch& keepOnTopSwitch() const { return *onTop_; }
    RowLabel& keepOnTopLabel() const { return *onTopLabel_; }

    /// Redraws both miniatures from a new glance.
    void refreshPreviews();

private:
    void refreshControls();

    CorlaEngine::GlucoseStore& store_;
    SurfaceArt art_;
    Theme& theme_;
    FormSwitch* shows_;
    FormSection* options_ = nullptr;
    std::array<ThumbnailOption*, 2> skins_{};
    std::array<ThumbnailView*, 2> skinViews_{};
    SegmentedPicker* size_;
    FormSwitch* onTop_;
    QWidget* onTopLabelHolder_;
    RowLabel* onTopLabel_ = nullptr;
    /// Who places the widget and sets its level, which the texts speak of.
    WidgetPaneText::Placement placement_;
};

} // namespace FeatureSettings
