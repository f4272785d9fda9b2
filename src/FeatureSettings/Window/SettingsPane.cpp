/*
 * Holds the fixed facts of each pane in one table. The lookups read a single column through
 * factsOf(), and a raw value is matched back to its pane by a scan.
 */
#include "FeatureSettings/Window/SettingsPane.h"

namespace FeatureSettings {

namespace {

struct PaneFacts {
    std::string_view raw;
    const char* title;
    std::string_view symbol;
    double height;
};

// Rows must stand in enum order, because factsOf() uses the pane's number as an unchecked index:
// alerts is 2, the third row.
constexpr std::array<PaneFacts, 6> facts{{
    {"general", "General", "gearshape", 413},
    {"account", "Account", "person.crop.circle", 464},
    {"alerts", "Alerts", "bell.badge", 680},
    {"menuBarAndDock", "Menu Bar & Dock", "menubar.dock.rectangle", 653},
    {"widget", "Widget", "widget.small", 443},
    {"about", "About", "info.circle", 611},
}};

const PaneFacts& factsOf(SettingsPane pane)
{
    return facts[static_cast<std::size_t>(pane)];
}

} // namespace

std::string_view rawValue(SettingsPane pane)
{
    return factsOf(pane).raw;
}

std::optional<SettingsPane> settingsPaneFromRawValue(std::string_view text)
{
    for (const SettingsPane pane : allSettingsPanes) {
        // The match is exact, so "General" finds no pane.
        if (factsOf(pane).raw == text) {
            return pane;
        }
    }
    return std::nullopt;
}

QString title(SettingsPane pane)
{
    return QString::fromUtf8(factsOf(pane).title);
}

std::string_view systemImage(SettingsPane pane)
{
    return factsOf(pane).symbol;
}

double defaultHeight(SettingsPane pane)
{
    return factsOf(pane).height;
}

} // namespace FeatureSettings
