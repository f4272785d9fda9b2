#pragma once

#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

namespace FeatureSettings {

/// Placeholder until the pane is built: a form with one line saying so.
class WidgetPane final : public SettingsForm {
    Q_OBJECT
public:
    explicit WidgetPane(const SettingsPaneContext& context, QWidget* parent = nullptr);
};

} // namespace FeatureSettings
