/*
 * Builds the gallery pages that show the application icon and the Dock tile in many states and
 * sizes. Case functions turn preview stores, or hand-made content for states a store does not
 * supply here, into titled tile cases. Page functions capture those cases by value in a paint
 * function, which runs later, when the page is first painted, and whose result is then kept as an
 * image. Preview stores and rendering contexts share one fixed date, so ages and texts stay the
 * same from run to run.
 */
#include "SnapshotKit/Branding/BrandingGallery.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Widgets/Theme.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureBranding/Controller/DockTileController.h"
#include "FeatureBranding/Tile/DockTileView.h"
#include "SnapshotKit/Branding/DockMock.h"
#include "SnapshotKit/Preview/PreviewStaging.h"
#include "SnapshotKit/Preview/PreviewStores.h"
#include "SnapshotKit/Runner/SnapshotWallpaper.h"
#include "SnapshotKit/Scene/FixtureDate.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

namespace SnapshotKit::BrandingGallery {

using CorlaEngine::GlucoseDisplayState;
using CorlaEngine::PreviewOptions;
using CorlaEngine::PreviewStores;
using corla::CorlaError;
using corla::DemoScenario;
using FeatureBranding::DockTileContent;

namespace {

// The caption and the tile are made for the same instant, so they cannot disagree about the age of
// a reading. Callers pass temporary stores that end with the calling statement, so a case must not
// hold on to its store.
TileCase caseFrom(const QString& title, const CorlaEngine::GlucoseStore& store)
{
    const corla::Date now = fixtureDate();
    return {title, summary(store.displayState(now)), DockTileContent::make(store, now, QLocale::system())};
}

PreviewStores::Store scenarioStore(DemoScenario s, PreviewStores::Settings settings = {}, PreviewOptions o = {})
{
    return PreviewStores::preview(s, fixtureDate(), std::move(settings), o);
}

// Without a scenario the failure stands alone, with no earlier readings behind it, as in the case
// for new terms.
PreviewStores::Store failedStore(const CorlaError& e, std::optional<DemoScenario> s)
{
    return PreviewStores::previewFailed(e, s, fixtureDate());
}

// Shared by the state and contrast cases, so both show the same sensor with the same time left.
PreviewOptions warming()
{
    PreviewOptions o;
    o.sensor = PreviewSensor::warmingUp(1500);
    return o;
}

// Any scheme other than dark counts as light, so the colours below need no third case.
bool dark(const Platform::AppearanceSettings& a) { return a.colorScheme == Platform::ColorScheme::dark; }
QColor primary(const Platform::AppearanceSettings& a) { return dark(a) ? QColor(0xf2, 0xf2, 0xf7) : QColor(0x1d, 0x1d, 0x1f); }
QColor secondary(const Platform::AppearanceSettings& a) { return dark(a) ? QColor(0xa1, 0xa1, 0xa6) : QColor(0x6e, 0x6e, 0x73); }
QColor pageBackground(const Platform::AppearanceSettings& a)
{
    return dark(a) ? QColor(0x1e, 0x1e, 0x20) : QColor(0xf5, 0xf5, 0xf7);
}

QFont pageFont(corla::TextStyle style, corla::FontWeight weight = corla::FontWeight::regular)
{
    return corla::widgets::Theme::font(style, weight);
}

// A painter without a device gives 1, and a ratio below 1 is raised to 1; a ratio of 2 stays 2.
double scaleOf(QPainter& p) { return p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0; }

// The page frame: a title and subtitle at the top left; returns where the content starts.
double pageHeader(QPainter& p, const QRectF& r, const Platform::AppearanceSettings& a, const QString& title,
                  const QString& subtitle)
{
    p.fillRect(r, pageBackground(a));
    const QRectF text(r.left() + 32, r.top() + 40, r.width() - 64, 30);
    p.setPen(primary(a));
    p.setFont(pageFont(corla::TextStyle::title2, corla::FontWeight::bold));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
    // Measured while the title font is still set on the painter; after the next setFont it would
    // give the subtitle's height.
    const double titleHeight = QFontMetricsF(p.font()).height();
    p.setPen(secondary(a));
    p.setFont(pageFont(corla::TextStyle::subheadline));
    const QRectF sub(text.left(), text.top() + titleHeight + 4, text.width(), 60);
    // The wrapped height decides where the content starts, so a longer subtitle pushes it down.
    // With the page at 0 and a title 20 high, the subtitle starts at 64; if it is 30 high, it ends
    // at 94 and the content starts at 118.
    const QRectF used = p.boundingRect(sub, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle);
    p.drawText(sub, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle);
    return used.bottom() + 24;
}

corla::RenderContext contextFor(const Platform::AppearanceSettings& a)
{
    corla::RenderContext c;
    c.apply(a);
    // The fixed date replaces the real time in everything drawn with this context.
    c.now = fixtureDate();
    c.isSnapshotRendering = true;
    return c;
}

} // namespace

QString scenarioTitle(DemoScenario s)
{
    // With no default label, a compiler can warn when a scenario is added without a title. A value
    // outside the list gives an empty title.
    switch (s) {
    case DemoScenario::steady: return QStringLiteral("Steady");
    case DemoScenario::risingHigh: return QStringLiteral("Rising high");
    case DemoScenario::fallingLow: return QStringLiteral("Falling low");
    case DemoScenario::urgentLow: return QStringLiteral("Urgent low");
    case DemoScenario::veryHigh: return QStringLiteral("Very high");
    case DemoScenario::stale: return QStringLiteral("Stale");
    case DemoScenario::signalLoss: return QStringLiteral("Signal loss");
    }
    return {};
}

// Each check asks whether the state is of one kind and gets a null pointer if it is not. A kind
// without a check of its own ends at the last line, so a new kind shows that text until it gets a
// branch here.
QString summary(const GlucoseDisplayState& state)
{
    using S = GlucoseDisplayState;
    if (const auto* live = state.as<S::Live>()) {
        switch (live->status) {
        case corla::RangeStatus::urgentLow: return QStringLiteral("Live \u00B7 Urgent low");
        case corla::RangeStatus::low: return QStringLiteral("Live \u00B7 Low");
        case corla::RangeStatus::inRange: return QStringLiteral("Live \u00B7 In range");
        case corla::RangeStatus::high: return QStringLiteral("Live \u00B7 High");
        case corla::RangeStatus::veryHigh: return QStringLiteral("Live \u00B7 Very high");
        }
    }
    if (state.as<S::NeedsAttention>()) {
        return QStringLiteral("Paused \u00B7 needs you");
    }
    if (state.as<S::RateLimited>()) {
        return QStringLiteral("Paused by LibreLinkUp");
    }
    if (const auto* offline = state.as<S::Offline>()) {
        // An error of the network kind reads as offline; every other kind held by this state, such
        // as a server error, reads as a service error.
        return offline->error.kind() == CorlaError::Kind::network ? QStringLiteral("Offline")
                                                                   : QStringLiteral("Service error");
    }
    if (const auto* warming = state.as<S::SensorWarmingUp>()) {
        return QStringLiteral("Ready in ") + corla::GlucoseText::shortDuration(warming->remaining);
    }
    if (const auto* lost = state.as<S::SignalLost>()) {
        return QStringLiteral("No signal \u00B7 ") + corla::GlucoseText::shortAge(lost->age);
    }
    if (const auto* delayed = state.as<S::Delayed>()) {
        return QStringLiteral("Delayed \u00B7 ") + corla::GlucoseText::shortAge(delayed->age);
    }
    if (state.as<S::SignedOut>()) {
        return QStringLiteral("Plain icon");
    }
    if (state.as<S::Connecting>()) {
        return QStringLiteral("Plain icon until data");
    }
    if (state.as<S::SensorEnded>()) {
        return QStringLiteral("Sensor ended");
    }
    return QStringLiteral("Nothing to show yet");
}

std::vector<TileCase> scenarioCases(bool mmol, const std::vector<DemoScenario>& scenarios)
{
    std::vector<TileCase> cases;
    if (scenarios.empty()) {
        return cases;
    }
    // One settings object serves all the stores below, so the unit is chosen once and must be set
    // before the first store is read. It is made after the empty check, since an empty list needs
    // none.
    std::shared_ptr<CorlaEngine::AppSettings> settings(CorlaEngine::AppSettings::preview());
    settings->setUnitPreference(mmol ? corla::GlucoseUnitPreference::mmolL : corla::GlucoseUnitPreference::mgdL);
    for (const DemoScenario s : scenarios) {
        cases.push_back(caseFrom(scenarioTitle(s), *scenarioStore(s, settings)));
    }
    return cases;
}

std::vector<TileCase> stateCases()
{
    const corla::Date now = fixtureDate();
    PreviewOptions ended;
    ended.sensor = PreviewSensor::ended(7200);
    PreviewOptions demo;
    demo.isDemo = true;
    // Used for two cases that differ in the scenario behind the failure, so the same error is seen
    // over readings of different age.
    const CorlaError offline = CorlaError::network("Offline");
    std::vector<TileCase> cases{
        caseFrom("Signed out", *PreviewStores::previewSignedOut(now)),
        caseFrom("First connection", *PreviewStores::previewConnecting(std::nullopt, 0, now)),
        caseFrom("No readings yet", *PreviewStores::previewWithoutReadings(now)),
        caseFrom("Sensor warming up", *scenarioStore(DemoScenario::steady, {}, warming())),
        caseFrom("Sensor ended", *scenarioStore(DemoScenario::steady, {}, ended)),
        caseFrom("Offline", *failedStore(offline, DemoScenario::stale)),
        caseFrom("Offline, long", *failedStore(offline, DemoScenario::signalLoss)),
        caseFrom("LibreLinkUp trouble", *failedStore(CorlaError::server(503, std::nullopt), DemoScenario::stale)),
        caseFrom("Rate limited", *failedStore(CorlaError::rateLimited(300), DemoScenario::stale)),
        caseFrom("Sign in again", *failedStore(CorlaError::invalidCredentials(), DemoScenario::stale)),
        caseFrom("New terms, no data", *failedStore(CorlaError::termsAcceptanceRequired(), std::nullopt)),
        caseFrom("Demo mode", *scenarioStore(DemoScenario::steady, {}, demo)),
        caseFrom("Demo, urgent low", *scenarioStore(DemoScenario::urgentLow, {}, demo)),
    };
    // Built by hand, without a store, to get a live value that has no trend arrow. The number is a
    // literal, so neither the unit preference nor the locale affects it.
    cases.push_back({QStringLiteral("No trend"), QStringLiteral("New sensor, live"),
                     DockTileContent{DockTileContent::Current{QStringLiteral("104")},
                                     DockTileContent::Status{corla::RangeStatus::inRange, std::nullopt},
                                     corla::GlucoseUnit::mgdL, false}});
    return cases;
}

// Takes all seven scenarios, the readings from urgent low to very high and then the two old ones,
// and adds two cases without a live value. The stores get default settings, so the unit does not
// follow a page's choice as it does in scenarioCases.
std::vector<TileCase> contrastCases()
{
    std::vector<TileCase> cases;
    for (const DemoScenario s : {DemoScenario::urgentLow, DemoScenario::fallingLow, DemoScenario::steady,
                                 DemoScenario::risingHigh, DemoScenario::veryHigh, DemoScenario::stale,
                                 DemoScenario::signalLoss}) {
        cases.push_back(caseFrom(scenarioTitle(s), *scenarioStore(s)));
    }
    cases.push_back(caseFrom("Sign in again", *failedStore(CorlaError::invalidCredentials(), DemoScenario::stale)));
    cases.push_back(caseFrom("Sensor warming up", *scenarioStore(DemoScenario::steady, {}, warming())));
    return cases;
}

// These cases skip the stores and set text, band and trend directly. The band is not worked out
// from the number, so changing a value here means checking its band and caption as well.
std::vector<TileCase> extremeCases()
{
    using corla::GlucoseUnit;
    using corla::RangeStatus;
    using corla::TrendArrow;
    const QLocale locale = QLocale::system();
    // The input is in mg/dL even for a tile in mmol/L: 400 mg/dL is about 22.2 mmol/L, which takes
    // four characters instead of three. The texts LO and HI do not pass through here, as they are
    // not numbers.
    const auto value = [&](double mgdL, GlucoseUnit unit) { return DockTileContent::valueText(mgdL, unit, locale); };
    const auto make = [](QString title, QString detail, QString text, RangeStatus band, TrendArrow trend,
                         GlucoseUnit unit) {
        return TileCase{std::move(title), std::move(detail),
                        DockTileContent{DockTileContent::Current{std::move(text)}, DockTileContent::Status{band, trend},
                                        unit, false}};
    };
    const QString mgLow = QStringLiteral("mg/dL \u00B7 Urgent low");
    const QString mgHigh = QStringLiteral("mg/dL \u00B7 Very high");
    const QString mmolLow = QStringLiteral("mmol/L \u00B7 Urgent low");
    const QString mmolHigh = QStringLiteral("mmol/L \u00B7 Very high");
    return {
        make("Below sensor range", mgLow, "LO", RangeStatus::urgentLow, TrendArrow::fallingQuickly, GlucoseUnit::mgdL),
        make("Sensor floor", mgLow, value(40, GlucoseUnit::mgdL), RangeStatus::urgentLow, TrendArrow::falling,
             GlucoseUnit::mgdL),
        make("Sensor ceiling", mgHigh, value(400, GlucoseUnit::mgdL), RangeStatus::veryHigh, TrendArrow::risingQuickly,
             GlucoseUnit::mgdL),
        make("Above sensor range", mgHigh, "HI", RangeStatus::veryHigh, TrendArrow::rising, GlucoseUnit::mgdL),
        make("Below sensor range", mmolLow, "LO", RangeStatus::urgentLow, TrendArrow::fallingQuickly, GlucoseUnit::mmolL),
        make("Sensor floor", mmolLow, value(40, GlucoseUnit::mmolL), RangeStatus::urgentLow, TrendArrow::stable,
             GlucoseUnit::mmolL),
        make("Widest value", mmolHigh, value(400, GlucoseUnit::mmolL), RangeStatus::veryHigh, TrendArrow::risingQuickly,
             GlucoseUnit::mmolL),
        make("Above sensor range", mmolHigh, "HI", RangeStatus::veryHigh, TrendArrow::rising, GlucoseUnit::mmolL),
    };
}

QImage iconImage(int pixels)
{
    QImage image = FeatureBranding::AppIconRenderer::image(pixels);
    if (!image.isNull()) {
        // With a ratio of 1, one image pixel is one logical unit, so an icon of 64 pixels measures
        // 64 when placed. A failed rendering stays null for the caller to test.
        image.setDevicePixelRatio(1);
    }
    return image;
}

// Both missing content and a failed tile rendering lead to the plain icon, so a page shows an icon
// in that place instead of a gap. Callers draw the result into a box of their own size and need
// not know which of the two they got.
QImage tileImage(const std::optional<DockTileContent>& content, corla::PaletteVariant variant)
{
    if (content) {
        QImage tile = FeatureBranding::DockTileController::tileImage(*content, variant, 2);
        if (!tile.isNull()) {
            return tile;
        }
    }
    return FeatureBranding::AppIconRenderer::image(512);
}

void Page::paintEvent(QPaintEvent*)
{
    // A page's inputs never change, and drawing one renders every tile and icon afresh
    // (seconds for a page of tiles): it is drawn once for each size and pixel density and
    // copied on every later paint, of which a scene's settle time brings many.
    QPainter p(this);
    const double ratio = p.device()->devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio || drawn_.deviceIndependentSize() != QSizeF(size())) {
        // The image is sized in device pixels, and its ratio then lets the paint function work in
        // widget coordinates. A page of 800 by 600 at ratio 2 gets 1600 by 1200 pixels, but is
        // still painted as 800 by 600.
        QImage image(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        // A widget with no area gives a null image, on which no painter can open. The kept image
        // then stays null, and the next paint tries again.
        if (!image.isNull()) {
            // This painter ends with the block, before the image is stored; copying an image that
            // is still being painted would force a full copy of its pixels.
            QPainter drawing(&image);
            drawing.setRenderHint(QPainter::Antialiasing);
            drawing.setRenderHint(QPainter::TextAntialiasing);
            paint_(drawing, QRectF(rect()));
        }
        drawn_ = image;
    }
    p.drawImage(QPointF(0, 0), drawn_);
}

// The icon is rendered once, when the page is built, and not inside the paint function. Placing
// the corner 512 before the centre puts it in the middle: on a page of 1200 by 1100, the corner is
// at 88, 38. With smoothing off, its pixels are not blended.
std::unique_ptr<QWidget> iconFullSizePage()
{
    const QImage icon = iconImage(1024);
    return std::make_unique<Page>([icon](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(r.center() - QPointF(512, 512), QSizeF(1024, 1024)), icon);
    });
}

std::unique_ptr<QWidget> iconSizesPage(std::vector<int> sizes, Platform::AppearanceSettings a)
{
    return std::make_unique<Page>([sizes, a](QPainter& p, const QRectF& r) {
        double y = pageHeader(p, r, a, QStringLiteral("App icon"),
                              QStringLiteral("Each size rendered on its own at exact pixels, as the iconset holds it. "
                                             "Full glass from 96 px, a heavier trace at Dock sizes, two strokes at 32 px, "
                                             "the bare drop at 16 px."));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Each pair holds the size to render and the side to draw it at, which differ in the
        // enlarged row. The helper moves y down itself, so the rows must be called from top to
        // bottom.
        const auto row = [&](const std::vector<std::pair<int, double>>& items, const QString& suffix) {
            double tallest = 0;
            for (const auto& item : items) {
                tallest = std::max(tallest, item.second);
            }
            double x = r.left() + 32;
            // Sizes are figures to compare: tabular digits, every digit as wide as the next.
            const corla::CorlaFont caption = corla::font(corla::TextStyle::caption).withMonospacedDigits();
            for (const auto& [pixels, side] : items) {
                const QImage image = iconImage(pixels);
                // Icons stand on a common base line: beside one of 384, an icon of 96 starts 288
                // lower. If rendering fails, the box stays empty but keeps its place and caption.
                const QRectF box(x, y + tallest - side, side, side);
                if (!image.isNull()) {
                    p.drawImage(box, image);
                }
                p.setPen(secondary(a));
                const QString text = QString::number(pixels) + suffix;
                const double width = corla::TextLine::width(text, caption);
                // The caption is centred even when it is wider than the icon; one of 30 under an
                // icon of 16 starts 7 to its left.
                corla::TextLine::draw(p, QPointF(x + (side - width) / 2, y + tallest + 8 + corla::TextLine::ascent(caption)),
                                      text, caption);
                x += side + 24;
            }
            // Leaves 8 above the caption, 16 for the caption and 24 before the next row.
            y += tallest + 8 + 16 + 24;
        };
        std::vector<std::pair<int, double>> first;
        for (const int s : sizes) {
            first.emplace_back(s, double(s));
        }
        row(first, QStringLiteral(" px"));
        // Each side is six times the pixel count, for example 16 × 6 = 96. As smoothing is off,
        // each rendered pixel shows as a plain square block.
        row({{64, 384}, {32, 192}, {16, 96}}, QStringLiteral(" px \u00D7 6"));
    });
}

std::unique_ptr<QWidget> dockPage(QImage appImage, Platform::AppearanceSettings a)
{
    return std::make_unique<Page>([appImage, a](QPainter& p, const QRectF& r) {
        paintSnapshotWallpaper(p, r, a.colorScheme);
        const DockMock big{64, appImage};
        const DockMock small{44, appImage};
        // Counts one gap for two docks, so the pair is centred on the page; the gap added after
        // the second dock in the loop has no effect.
        const double height = big.size().height() + 32 + small.size().height();
        double y = r.center().y() - height / 2;
        for (const DockMock* dock : {&big, &small}) {
            dock->paint(p, QPointF(r.center().x() - dock->size().width() / 2, y), dark(a), scaleOf(p));
            y += dock->size().height() + 32;
        }
    });
}

std::unique_ptr<QWidget> liveDockPage(std::vector<TileCase> cases, Platform::AppearanceSettings a)
{
    return std::make_unique<Page>([cases, a](QPainter& p, const QRectF& r) {
        paintSnapshotWallpaper(p, r, a.colorScheme);
        const corla::PaletteVariant variant =
            dark(a) ? corla::PaletteVariant::dark : corla::PaletteVariant::light;
        // These two docks are never painted. They give the sizes for the layout before any tile is
        // rendered, so the whole block can be centred first.
        const DockMock probe64{64, {}};
        const DockMock probe44{44, {}};
        const double rowHeight = probe64.size().height();
        const double width = probe64.size().width() + 32 + probe44.size().width();
        // There is one gap fewer than there are rows, hence the 16 taken off at the end. Three
        // rows of 90 give 3 × 106 − 16 = 302. With no cases the loop does not run, and just the
        // wallpaper shows.
        const double height = double(cases.size()) * (rowHeight + 16) - 16;
        double y = r.center().y() - height / 2;
        const double left = r.center().x() - width / 2;
        for (const TileCase& c : cases) {
            // Rendered once per case and used in both docks, since rendering is the slow part.
            const QImage tile = tileImage(c.content, variant);
            const DockMock big{64, tile};
            const DockMock small{44, tile};
            big.paint(p, QPointF(left, y), dark(a), scaleOf(p));
            // The small dock is lower than the row, so half the difference centres it beside the
            // big one.
            small.paint(p, QPointF(left + big.size().width() + 32, y + (rowHeight - small.size().height()) / 2), dark(a),
                        scaleOf(p));
            y += rowHeight + 16;
        }
    });
}

std::unique_ptr<QWidget> tileGridPage(QString title, QString subtitle, std::vector<TileCase> cases,
                                      std::function<corla::PaletteVariant(Platform::ColorScheme)> variant, int columns,
                                      Platform::AppearanceSettings a)
{
    return std::make_unique<Page>([=](QPainter& p, const QRectF& r) {
        double y = pageHeader(p, r, a, title, subtitle);
        // The variant function may be empty. The tile face then gets no variant, while the
        // rendered images below, which need one, follow the page's light or dark scheme. When it
        // is given, both use its answer.
        const std::optional<corla::PaletteVariant> pageVariant =
            variant ? std::optional(variant(a.colorScheme)) : std::nullopt;
        const corla::PaletteVariant imageVariant =
            pageVariant.value_or(dark(a) ? corla::PaletteVariant::dark : corla::PaletteVariant::light);
        const corla::RenderContext context = contextFor(a);
        // At least one column, because a step of zero would keep the loop below from ever ending.
        const int perRow = std::max(columns, 1);
        constexpr double cell = 148;
        // Each round draws one row, and the inner limit cuts the last one short: 14 cases in 5
        // columns start rows at 0, 5 and 10, with four cells in the last. The third cell of a row
        // starts at 32 + 2 × 164 = 360.
        for (std::size_t start = 0; start < cases.size(); start += std::size_t(perRow)) {
            double tallest = 0;
            for (std::size_t i = start; i < std::min(cases.size(), start + std::size_t(perRow)); ++i) {
                const TileCase& c = cases[i];
                const double x = r.left() + 32 + double(i - start) * (cell + 16);
                double cy = y;
                FeatureBranding::TileFace{c.content, pageVariant}.paint(p, QRectF(x, cy, cell, cell), context);
                cy += cell + 8;
                const QImage tile = tileImage(c.content, imageVariant);
                double ix = x + 8;
                // The images are scaled here, the plain icon from 512 down to as little as 32, so
                // smoothing is on, unlike on the icon pages.
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                // One image is drawn at three sizes on a shared base line. They run from x + 8 to
                // x + 164, where the next cell begins, so a further size needs a wider cell.
                for (const double side : {64.0, 44.0, 32.0}) {
                    p.drawImage(QRectF(ix, cy + 64 - side, side, side), tile);
                    ix += side + 8;
                }
                cy += 64 + 8;
                p.setPen(primary(a));
                p.setFont(pageFont(corla::TextStyle::callout, corla::FontWeight::semibold));
                p.drawText(QRectF(x + 8, cy, cell - 8, 18), Qt::AlignLeft | Qt::AlignVCenter, c.title);
                cy += 20;
                p.setPen(secondary(a));
                p.setFont(pageFont(corla::TextStyle::caption));
                p.drawText(QRectF(x + 8, cy, cell - 8, 16), Qt::AlignLeft | Qt::AlignVCenter, c.detail);
                cy += 16;
                // With the fixed heights used here, each cell comes to 148 + 8 + 72 + 20 + 16 =
                // 264, so rows are 288 apart.
                tallest = std::max(tallest, cy - y);
            }
            y += tallest + 24;
        }
    });
}

// The stores are read when the page is drawn, not when it is built. Page keeps the drawn image, so
// a later change in a store does not show until the size or pixel density changes.
std::unique_ptr<QWidget> inAppTilePage(std::vector<InAppCase> cases, Platform::AppearanceSettings a)
{
    return std::make_unique<Page>([cases, a](QPainter& p, const QRectF& r) {
        double y = pageHeader(p, r, a, QStringLiteral("Dock tile in the app"),
                              QStringLiteral("The store-driven tile keeps its own clock, so it ages exactly as the "
                                             "launcher's icon does. Under each tile, what a screen reader says."));
        const corla::RenderContext context = contextFor(a);
        const QLocale locale = QLocale::system();
        for (std::size_t start = 0; start < cases.size(); start += 4) {
            double tallest = 0;
            for (std::size_t i = start; i < std::min(cases.size(), start + 4); ++i) {
                const InAppCase& c = cases[i];
                // A cell of 270 holds the tile of 80, a gap of 12 and a text column of 178; these
                // numbers must change together.
                const double x = r.left() + 32 + double(i - start) * (270 + 24);
                // Taken once from the store's own clock and used for both the tile and the spoken
                // text, so the two describe the same moment.
                const corla::Date now = c.store->now();
                FeatureBranding::TileFace{DockTileContent::make(*c.store, now, locale), std::nullopt}.paint(
                    p, QRectF(x, y, 80, 80), context);
                p.setPen(primary(a));
                p.setFont(pageFont(corla::TextStyle::callout, corla::FontWeight::semibold));
                p.drawText(QRectF(x + 92, y, 178, 18), Qt::AlignLeft | Qt::AlignVCenter, c.title);
                p.setPen(secondary(a));
                p.setFont(pageFont(corla::TextStyle::caption));
                const QString spoken = DockTileContent::spokenDescription(*c.store, now, locale);
                const QRectF box(x + 92, y + 20, 178, 200);
                // The spoken text varies in length, so its wrapped height is measured to set the
                // height of the row.
                const QRectF used = p.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, spoken);
                p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, spoken);
                // The tile's 80 is the least height of a row. A text 45 high ends at 65 and
                // changes nothing; one 90 high ends at 110 and moves the next row down.
                tallest = std::max({tallest, 80.0, used.bottom() - y});
            }
            y += tallest + 24;
        }
    });
}

} // namespace SnapshotKit::BrandingGallery
