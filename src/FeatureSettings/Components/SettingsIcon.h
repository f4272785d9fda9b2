#pragma once

#include "CorlaCore/TargetRange.h"
#include "FeatureSettings/WidgetKit.h"

#include <optional>
#include <string>

namespace FeatureSettings {

/// A coloured 24-point tile with a white or palette-inked symbol at the start of a
/// settings row. Hidden from assistive technologies: the row names itself.
class SettingsIcon final : public QWidget {
    Q_OBJECT
public:
    /// The tile's colours: a glucose band's fill and ink, or neutral grey with white.
    struct Tint {
        std::optional<corla::RangeStatus> glucose;

        static Tint neutral() { return {}; }
        static Tint forGlucose(corla::RangeStatus status) { return {status}; }
        friend bool operator==(const Tint&, const Tint&) = default;
    };

    static constexpr double side = 24;

    SettingsIcon(Theme& theme, std::string symbol, Tint tint, QWidget* parent = nullptr);
    const std::string& symbol() const { return symbol_; }
    Tint tint() const { return tint_; }
    /// The background and symbol colours in a palette variant.
    static std::pair<QColor, QColor> colors(Tint tint, corla::PaletteVariant variant);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
    std::string symbol_;
    Tint tint_;
};

} // namespace FeatureSettings
