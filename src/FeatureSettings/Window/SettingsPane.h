#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace FeatureSettings {

/// The six panes of the settings window, in tab order. The raw value is the case name.
enum class SettingsPane { general, account, alerts, menuBarAndDock, widget, about };

inline constexpr std::array<SettingsPane, 6> allSettingsPanes{
    SettingsPane::general, SettingsPane::account, SettingsPane::alerts,
    SettingsPane::menuBarAndDock, SettingsPane::widget, SettingsPane::about};

std::string_view rawValue(SettingsPane pane);
/// The pane of a raw value; none for any other text (a title such as "Menu Bar & Dock" too).
std::optional<SettingsPane> settingsPaneFromRawValue(std::string_view text);
/// The tab's title, shown verbatim.
QString title(SettingsPane pane);
/// The tab's symbol name.
std::string_view systemImage(SettingsPane pane);
/// The height a pane is shown at until its content has been measured, in points.
double defaultHeight(SettingsPane pane);

} // namespace FeatureSettings
