#pragma once

#include "CorlaCore/DemoData.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureBranding/Tile/DockTileContent.h"
#include "Platform/Appearance.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace SnapshotKit {

/// The review pages of the application icon and the live tile, and the cases they show.
namespace BrandingGallery {

/// One tile to show: a title, a one-line description and the tile's content (none: the
/// desktop keeps the plain icon).
struct TileCase {
    QString title;
    QString detail;
    std::optional<FeatureBranding::DockTileContent> content;
    QString id() const { return title + QStringLiteral(" \u00B7 ") + detail; }
};

/// One case per scenario, in mg/dL or mmol/L (the cases share one settings object).
std::vector<TileCase> scenarioCases(bool mmol, const std::vector<corla::DemoScenario>& scenarios);
/// The fourteen display states.
std::vector<TileCase> stateCases();
/// The nine cases of the increased-contrast page.
std::vector<TileCase> contrastCases();
/// The eight literal cases of the sensor's limits and the widest values.
std::vector<TileCase> extremeCases();
/// The one-line description of a display state.
QString summary(const CorlaEngine::GlucoseDisplayState& state);
/// The scenario's title on the pages.
QString scenarioTitle(corla::DemoScenario scenario);
/// The icon drawn on its own at exactly this many pixels.
QImage iconImage(int pixels);
/// The tile as the desktop shows it (the plain icon when the content is none or cannot be
/// drawn), at 2 pixels per point.
QImage tileImage(const std::optional<FeatureBranding::DockTileContent>& content, corla::PaletteVariant variant);

/// A page: its own backdrop or header and body, drawn by a function.
class Page final : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRectF&)>;
    explicit Page(Paint paint) : paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Paint paint_;
    /// The page as last drawn, at its size and pixel density.
    QImage drawn_;
};

std::unique_ptr<QWidget> iconFullSizePage();
std::unique_ptr<QWidget> iconSizesPage(std::vector<int> sizes, Platform::AppearanceSettings appearance);
std::unique_ptr<QWidget> dockPage(QImage appImage, Platform::AppearanceSettings appearance);
std::unique_ptr<QWidget> liveDockPage(std::vector<TileCase> cases, Platform::AppearanceSettings appearance);
/// `variant` maps the page's colour scheme to the tiles' palette variant (none: follow it).
std::unique_ptr<QWidget> tileGridPage(QString title, QString subtitle, std::vector<TileCase> cases,
                                      std::function<corla::PaletteVariant(Platform::ColorScheme)> variant, int columns,
                                      Platform::AppearanceSettings appearance);
struct InAppCase {
    QString title;
    std::shared_ptr<CorlaEngine::GlucoseStore> store;
};
std::unique_ptr<QWidget> inAppTilePage(std::vector<InAppCase> cases, Platform::AppearanceSettings appearance);

} // namespace BrandingGallery
} // namespace SnapshotKit
