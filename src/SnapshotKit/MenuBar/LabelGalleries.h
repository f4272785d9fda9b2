#pragma once

#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "Platform/Appearance.h"
#include "SnapshotKit/MenuBar/MenuBarFixtures.h"

#include <QWidget>

#include <string>
#include <vector>

namespace SnapshotKit {

/// The tray label over every fixture case (rows) in each of the given styles (columns).
class LabelGrid final : public QWidget {
public:
    LabelGrid(CorlaEngine::MenuBarTint tint, corla::GlucoseUnitPreference unit,
              std::vector<CorlaEngine::MenuBarStyle> styles, Platform::AppearanceSettings appearance);
    /// 226 points per style plus 198, by 30 per case plus 90.
    static QSizeF size(std::size_t styles, std::size_t cases) { return {226.0 * styles + 198, 30.0 * cases + 90}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CorlaEngine::MenuBarTint tint_;
    corla::GlucoseUnitPreference unit_;
    std::vector<CorlaEngine::MenuBarStyle> styles_;
    Platform::AppearanceSettings appearance_;
    std::vector<MenuBarFixtures::Case> cases_;
};

/// For each row, the label of a scenario over the panel, over a vivid wallpaper and with
/// increased contrast.
class LabelBackgrounds final : public QWidget {
public:
    struct Row {
        std::string title;
        corla::DemoScenario scenario;
    };
    LabelBackgrounds(std::vector<Row> rows, Platform::AppearanceSettings appearance);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Row> rows_;
    Platform::AppearanceSettings appearance_;
};

/// Rendered label bitmaps enlarged without interpolation, so that single pixels show. A
/// sample naming no fixture case leaves its cell empty.
class LabelPixels final : public QWidget {
public:
    struct Sample {
        std::string caseID;
        CorlaEngine::MenuBarStyle style;
        CorlaEngine::MenuBarTint tint;
    };
    LabelPixels(std::vector<Sample> samples, Platform::AppearanceSettings appearance);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Sample> samples_;
    Platform::AppearanceSettings appearance_;
    std::vector<MenuBarFixtures::Case> cases_;
};

/// The title a style goes by on the galleries.
QString styleTitle(CorlaEngine::MenuBarStyle style);

} // namespace SnapshotKit
