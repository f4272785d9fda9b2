/*
 * Builds a fixed gallery of named views and draws them offscreen into images, comparing image
 * sizes with the sizes the views ask for and a few pixels with the palette. Each drawing shares
 * one frozen moment, from which the ages of readings and sensors are counted back, so the same
 * state comes out on each run. The gallery is built once and then drawn under a context for each
 * appearance. The two pixel tests build their own views instead, take sample points from known
 * geometry or from the view's own layout, and allow a tolerance per colour channel.
 */
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Views/EmptyState.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/Labels.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Views/SensorLifeView.h"
#include "CorlaDesign/Views/TrendArrow.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace corla;

// Every reading view drawn offscreen. The checks look at sizes and a few pixels; the images
// themselves are for people: set QB_VIEW_PNG_DIR to a folder and run
//   QB_VIEW_PNG_DIR=/tmp/view-pngs ctest --test-dir build/<dir> -R ViewRender.EveryView
// to get every view in every state, in all four appearances, at 1× and 2×, as
// <folder>/<appearance>/<view-and-state>@<scale>x.png.

namespace {

// Counted in seconds, so ages are plain subtractions: renderMoment - 420 is a reading seven
// minutes old. Views that judge age get this same value as their "now"; mixing in the real clock
// would make each reading look months or years old.
constexpr Date renderMoment = 1'768'816'800; // 2026-01-19 10:00 UTC

// The context used for each drawing here. The clock and the zone are pinned as well as the
// appearance, because a view that reads either from the machine would draw differently from one
// run or computer to the next.
RenderContext snapshotContext(PaletteVariant variant)
{
    RenderContext c = RenderContext::forVariant(variant);
    c.now = renderMoment;
    c.isSnapshotRendering = true;
    // A clock time in a view, such as the end of a pause two hours after renderMoment, would
    // otherwise shift with the machine's zone.
    c.timeZone = QTimeZone::utc();
    return c;
}

// Handed to the renderer as the backdrop and used again as the expected colour outside a shape.
// Both have to come from here, or the checks on see-through and uncovered pixels would compare
// against the wrong base.
QColor background(PaletteVariant variant)
{
    return color(CorlaColor::window, variant);
}

/// The colour the pixel at a point (in points) of an image drawn at `scale` holds.
QColor pixelAt(const QImage& image, QPointF point, double scale)
{
    // The cast cuts off the fraction: y = 23.5 reads row 23 at 1× and row 47 at 2×. The point must
    // lie inside the image, since QImage has no real pixel to return beyond its edge. QColor built
    // from the pixel's value drops alpha, so the result counts as opaque.
    return QColor(image.pixel(static_cast<int>(point.x() * scale), static_cast<int>(point.y() * scale)));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance)
{
    // The distance is the largest difference of the three channels, not their sum: being off by
    // 10, 12 and 3 gives 12 and passes a tolerance of 12. Alpha is not compared.
    const int d = std::max({ std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
        std::abs(actual.blue() - expected.blue()) });
    if (d <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    // Returning a result instead of a bool lets EXPECT_TRUE print both colours and the distance,
    // which tells a slight shading change from a wrong colour.
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not near "
                                         << expected.name().toStdString() << " (off by " << d << ")";
}

/// `over` at `opacity` on an opaque `base`.
QColor composite(const QColor& over, double opacity, const QColor& base)
{
    // Each channel moves from the base towards the upper colour by the opacity, then rounds: 50
    // over 250 at 0.10 gives 250 - 20 = 230. Any alpha that `over` itself carries is left out, so
    // the opacity has to be passed separately.
    const auto mix = [opacity](int a, int b) { return static_cast<int>(std::lround(b + (a - b) * opacity)); };
    return { mix(over.red(), base.red()), mix(over.green(), base.green()), mix(over.blue(), base.blue()) };
}

// AnyView lets views of different types share one list. The name does three jobs: it labels
// failures, forms the image's file name, and is matched by prefix to choose what is written in an
// ordinary run.
struct Entry {
    QString name;
    AnyView view;
};

// Names must stay unique and fit for a file name, since two entries with one name would be written
// to the same path. Nothing here depends on the appearance being drawn later, except through the
// context each view gets when it is measured and painted.
std::vector<Entry> gallery()
{
    std::vector<Entry> g;
    const auto add = [&g](QString name, AnyView view) { g.push_back({ std::move(name), std::move(view) }); };
    using S = GlucoseValueSize;
    using St = GlucoseValueStyle;
    // The size's raw text becomes the end of the entry names, so renaming a raw value also renames
    // the images, and the prefix test on "readout-fresh-hero" relies on it.
    const auto sizeName = [](S s) { return QString::fromUtf8(rawValue(s).data()); };

    // Value view
    for (S s : allGlucoseValueSizes) {
        add("value-fresh-" + sizeName(s),
            GlucoseValueView(118, GlucoseUnit::mgdL, s, Freshness::fresh(), RangeStatus::inRange));
        add("value-tinted-high-" + sizeName(s),
            GlucoseValueView(212, GlucoseUnit::mgdL, s, Freshness::fresh(), RangeStatus::high, St::statusTinted));
        // Value views are told their freshness outright, here stale at 420 seconds, whereas the
        // readouts further down get a timestamp and work it out. The closing true is what sets
        // this entry apart from value-stale-no-age-hero.
        add("value-stale-age-" + sizeName(s),
            GlucoseValueView(
                118, GlucoseUnit::mgdL, s, Freshness::stale(420), RangeStatus::inRange, St::neutral, true));
        add("value-signal-loss-" + sizeName(s),
            GlucoseValueView(118, GlucoseUnit::mgdL, s, Freshness::signalLoss(1500), RangeStatus::inRange));
        add("value-urgent-low-tinted-" + sizeName(s),
            GlucoseValueView(48, GlucoseUnit::mgdL, s, Freshness::fresh(), RangeStatus::urgentLow, St::statusTinted));
    }
    add("value-stale-no-age-hero",
        GlucoseValueView(118, GlucoseUnit::mgdL, S::hero, Freshness::stale(420), RangeStatus::inRange));
    add("value-lo-hero", GlucoseValueView(38, GlucoseUnit::mgdL, S::hero, Freshness::fresh(), RangeStatus::urgentLow));
    // The number stays on the mg/dL scale whatever unit is shown: the same 450 serves the mmol/L
    // and the mg/dL entries, and the 120 below stands for about 6.7 mmol/L.
    add("value-hi-mmol-large",
        GlucoseValueView(
            450, GlucoseUnit::mmolL, S::large, Freshness::fresh(), RangeStatus::veryHigh, St::statusTinted));
    add("value-hi-stale-compact",
        GlucoseValueView(
            450, GlucoseUnit::mgdL, S::compact, Freshness::stale(360), RangeStatus::veryHigh, St::neutral, true));
    add("value-mmol-medium",
        GlucoseValueView(120, GlucoseUnit::mmolL, S::medium, Freshness::fresh(), RangeStatus::inRange));
    // A missing reading goes through the same factory a real one would, so the empty state is
    // drawn as the factory builds it.
    add("value-no-reading-hero",
        GlucoseValueView::fromReading(std::nullopt, TargetRange::standard, GlucoseUnit::mgdL, S::hero, renderMoment));
    add("value-placeholder-40pt", GlucoseValuePlaceholder::withPointSize(40));

    // Trend arrows and badges
    for (TrendArrow t : allTrendArrows) {
        // An arrow's raw value is a number, unlike the text of the sizes and bands, hence the
        // different conversion.
        const QString trend = QString::number(rawValue(t));
        add("arrow-" + trend, TrendArrowView { t, 0.14 });
        add("badge-current-high-hero-trend" + trend, TrendBadge::make(t, RangeStatus::high, S::hero, true));
        add("badge-not-current-large-trend" + trend, TrendBadge::make(t, RangeStatus::high, S::large, false));
        add("badge-no-status-medium-trend" + trend, TrendBadge::make(t, std::nullopt, S::medium, true));
        add("badge-urgent-low-compact-trend" + trend, TrendBadge::make(t, RangeStatus::urgentLow, S::compact, true));
        add("badge-low-menubar-trend" + trend, TrendBadge::make(t, RangeStatus::low, S::menuBar, true));
    }
    for (RangeStatus r : allRangeStatuses) {
        add("badge-band-" + QString::fromUtf8(rawValue(r).data()),
            TrendBadge::make(TrendArrow::rising, r, S::large, true));
    }
    add("ring-empty-hero", EmptyTrendRing { 46, color(CorlaColor::neutralInk, PaletteVariant::light), false });

    // Readouts
    for (S s : allGlucoseValueSizes) {
        // Turns an age into a timestamp, so that the readout itself has to derive freshness by
        // comparing it with renderMoment. The ages 60, 420 and 1500 seconds below aim at fresh,
        // stale and lost signal; a change to the freshness limits could move an entry into a state
        // its name no longer fits.
        const auto readout = [&](Date age, std::optional<TrendArrow> trend, double value) {
            return GlucoseReadout::fromReading(GlucoseReading { renderMoment - age, value, trend }, TargetRange::standard,
                GlucoseUnit::mgdL, s, renderMoment, St::neutral, true);
        };
        add("readout-fresh-" + sizeName(s), readout(60, TrendArrow::rising, 142));
        add("readout-fresh-no-trend-" + sizeName(s), readout(60, std::nullopt, 142));
        add("readout-stale-" + sizeName(s), readout(420, TrendArrow::falling, 142));
        add("readout-signal-loss-" + sizeName(s), readout(1500, TrendArrow::falling, 142));
        add("readout-none-" + sizeName(s),
            GlucoseReadout::fromReading(std::nullopt, TargetRange::standard, GlucoseUnit::mgdL, s, renderMoment));
    }
    add("readout-urgent-low-quick-hero",
        GlucoseReadout::fromReading(GlucoseReading { renderMoment - 30, 49, TrendArrow::fallingQuickly },
            TargetRange::standard, GlucoseUnit::mgdL, S::hero, renderMoment, St::statusTinted));

    // Labels
    add("delta-full", DeltaLabel { 5, GlucoseUnit::mgdL, 900, DeltaLabel::Style::full });
    add("delta-compact-fall-mmol", DeltaLabel { -12, GlucoseUnit::mmolL, 900, DeltaLabel::Style::compact });
    // A small change that is not zero, so the entry named unchanged does not rest on an exact 0.
    add("delta-unchanged", DeltaLabel { 0.2, GlucoseUnit::mgdL, 300, DeltaLabel::Style::compact });
    add("delta-none", DeltaLabel { std::nullopt, GlucoseUnit::mgdL, 900, DeltaLabel::Style::full });
    add("freshness-none", FreshnessLabel { std::nullopt, renderMoment });
    // Ages here are 240, 20, 420 and 1500 seconds, that is 4 minutes, 20 seconds, 7 minutes and 25
    // minutes. The label receives both moments and takes the difference itself.
    add("freshness-fresh-dot", FreshnessLabel { renderMoment - 240, renderMoment, true });
    add("freshness-fresh-no-dot", FreshnessLabel { renderMoment - 20, renderMoment, false });
    add("freshness-stale", FreshnessLabel { renderMoment - 420, renderMoment, true });
    add("freshness-signal-lost", FreshnessLabel { renderMoment - 1500, renderMoment, true });

    // Each of the 15 kinds is added in two chip sizes, which makes 30 entries. Mind the argument
    // types: most times are lengths in seconds (1800 is half an hour, 5 * 3600 five hours), while
    // pausedUntil takes a moment and so is built from renderMoment.
    const std::vector<std::pair<QString, StatusChipKind>> kinds {
        { "urgent-low", StatusChipKind::glucose(RangeStatus::urgentLow) },
        { "low", StatusChipKind::glucose(RangeStatus::low) },
        { "in-range", StatusChipKind::glucose(RangeStatus::inRange) },
        { "high", StatusChipKind::glucose(RangeStatus::high) },
        { "very-high", StatusChipKind::glucose(RangeStatus::veryHigh) },
        { "signal-lost", StatusChipKind::signalLost() },
        { "delayed", StatusChipKind::delayed(420) },
        { "warming-up", StatusChipKind::sensorWarmingUp(std::nullopt) },
        { "warming-up-30", StatusChipKind::sensorWarmingUp(1800) },
        { "ending-soon", StatusChipKind::sensorEndingSoon(5 * 3600) },
        { "sensor-ended", StatusChipKind::sensorEnded() },
        { "offline", StatusChipKind::offline() },
        { "paused", StatusChipKind::paused() },
        { "paused-until", StatusChipKind::pausedUntil(renderMoment + 2 * 3600) },
        { "demo", StatusChipKind::demo() },
    };
    for (const auto& [name, kind] : kinds) {
        add("chip-" + name, StatusChip(kind));
        add("chip-small-" + name, StatusChip(kind, StatusChip::Size::small));
    }

    // Sensor life
    const auto sensor = [](double startedAgo, double lifetime = 14 * 86'400.0) {
        // The life of a sensor is set only by how long ago it started, against a lifetime of 14
        // days.
        return SensorInfo { std::nullopt, renderMoment - startedAgo, lifetime, 3600 };
    };
    // Starts are chosen around the limits: 1800 seconds ago falls within the 3600 given to the
    // sensor, 13.5 days leaves half a day of the 14, and 15 days is one day past the end. The last
    // entry has no sensor at all.
    const std::vector<std::pair<QString, std::optional<SensorInfo>>> sensors {
        { "warming-up", sensor(1800) },
        { "warming-up-start", sensor(0) },
        { "active", sensor(5.5 * 86'400) },
        { "ending-soon", sensor(13.5 * 86'400) },
        { "ended", sensor(15 * 86'400) },
        { "unknown", std::nullopt },
    };
    for (const auto& [name, info] : sensors) {
        add("sensor-full-" + name, SensorLifeView { info, SensorLifeView::Style::full, renderMoment });
        add("sensor-compact-" + name, SensorLifeView { info, SensorLifeView::Style::compact, renderMoment });
    }

    // Errors and empty states
    const std::vector<std::pair<QString, CorlaError>> errors {
        { "rate-limited", CorlaError::rateLimited(300) },
        { "network", CorlaError::network("x") },
        { "server", CorlaError::server(502, std::nullopt) },
        { "unsupported-version", CorlaError::unsupportedAppVersion(std::nullopt) },
        { "decoding", CorlaError::decoding("x") },
        { "missing-credentials", CorlaError::missingCredentials() },
        { "invalid-credentials", CorlaError::invalidCredentials() },
        { "terms", CorlaError::termsAcceptanceRequired() },
        { "no-patients", CorlaError::noConnectedPatients() },
    };
    // The actions are empty because drawing never presses a button.
    for (const auto& [name, error] : errors) {
        add("banner-" + name, ErrorBanner::forError(error, ErrorBanner::Style::banner, std::nullopt, [] {}));
        add("banner-compact-" + name, ErrorBanner::forError(error, ErrorBanner::Style::compact, std::nullopt, [] {}));
    }
    add("banner-notice",
        ErrorBanner::notice(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Notifications Are Off"),
            std::nullopt, ErrorBanner::Style::banner, QStringLiteral("Open Settings"), false, [] {}));
    for (auto [name, state] : { std::pair { QStringLiteral("no-readings"), EmptyState::noReadings() },
             std::pair { QStringLiteral("signal-lost"), EmptyState::signalLost() },
             std::pair { QStringLiteral("connecting"), EmptyState::connecting() } }) {
        add("empty-" + name, state);
        // Works on a copy, so the plain entry added just before keeps its own style, with no note
        // and no buttons.
        EmptyState prominent = state;
        prominent.style = EmptyState::Style::prominent;
        prominent.note = QStringLiteral("Last reading at 9:41");
        prominent.actions = { { QStringLiteral("Refresh"), true, [] {} } };
        add("empty-prominent-" + name, prominent);
    }
    return g;
}

} // namespace

TEST(ViewRender, EveryViewDrawsAtItsSizeInEveryAppearance)
{
    // An unset variable and one set to nothing both read as empty, so either way the images go to
    // the temporary folder.
    const QString kept = qEnvironmentVariable("QB_VIEW_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    const std::vector<Entry> entries = gallery();
    int written = 0;
    for (PaletteVariant v : allPaletteVariants) {
        const RenderContext c = snapshotContext(v);
        // Without a folder to keep, two appearances at both scales prove the drawing.
        if (kept.isEmpty() && v != PaletteVariant::light && v != PaletteVariant::dark) {
            continue;
        }
        for (const Entry& e : entries) {
            // The view is measured with the same context it is drawn with; another appearance or
            // clock could change its text and so its size.
            const QSizeF points = e.view.sizeThatFits(c);
            // An ASSERT ends the whole test, so the first view without a size also stops the views
            // after it. The name in the message tells which one it was.
            ASSERT_GT(points.width(), 0) << e.name.toStdString();
            ASSERT_GT(points.height(), 0) << e.name.toStdString();
            for (double scale : { 1.0, 2.0 }) {
                const QImage image = OffscreenRenderer::render(e.view, c, scale, std::nullopt, background(v));
                // The size is scaled first and rounded up afterwards: a width of 30.2 points at 2×
                // is 60.4 and needs 61 pixels, where rounding up first would give 62. Rounding
                // down would cut off the last partly covered column or row.
                EXPECT_EQ(image.size(),
                    QSize(static_cast<int>(std::ceil(points.width() * scale)),
                        static_cast<int>(std::ceil(points.height() * scale))))
                    << e.name.toStdString();
                // An ordinary run still writes the images of one readout, so that saving is
                // exercised too. The no-trend readout does not match, as its name goes on
                // differently after "readout-fresh-".
                if (!kept.isEmpty() || e.name.startsWith(QStringLiteral("readout-fresh-hero"))) {
                    const QString path = QStringLiteral("%1/%2/%3@%4x.png")
                                             .arg(folder, QString::fromUtf8(rawValue(v).data()), e.name)
                                             .arg(scale);
                    ASSERT_TRUE(OffscreenRenderer::writePng(image, path)) << path.toStdString();
                    ++written;
                }
            }
        }
    }
    // Guards the prefix above: if the entry were renamed, nothing would be written and saving
    // would go untested without notice.
    EXPECT_GT(written, 0);
    if (!kept.isEmpty()) {
        std::printf("Wrote %d images to %s\n", written, qPrintable(QDir(kept).absolutePath()));
    }
}

TEST(ViewRender, BadgeDiscRingAndArrowPixels)
{
    for (PaletteVariant v : { PaletteVariant::light, PaletteVariant::dark }) {
        const RenderContext c = snapshotContext(v);
        for (double scale : { 1.0, 2.0 }) {
            // A current in-range badge: the band's fill (shaded by at most 8 %) left of the arrow.
            const TrendBadgeContent badge { TrendArrow::stable, RangeStatus::inRange, 46, true };
            // The badge is 46 points across, so its centre is (23, 23) and its radius 23. The
            // point (6, 23) is 17 from the centre and inside the disc, while (1, 1) is about 31
            // away and outside it.
            const QImage disc = OffscreenRenderer::render(badge, c, scale, std::nullopt, background(v));
            const QColor fill = GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::inRange, v);
            EXPECT_TRUE(near(pixelAt(disc, { 23 - 17, 23 }, scale), fill, 12));
            // The arrow's shaft in the ink colour, on the centre line.
            EXPECT_TRUE(near(pixelAt(disc, { 23, 23 }, scale),
                GlucosePalette::color(GlucoseColorRole::ink, RangeStatus::inRange, v), 12));
            // Outside the disc: the window.
            EXPECT_TRUE(near(pixelAt(disc, { 1, 1 }, scale), background(v), 2));

            // The empty ring: a faint ink disc with the dashed border at its edge.
            const TrendBadgeContent empty { TrendArrow::unknown, std::nullopt, 46, false };
            const QImage ring = OffscreenRenderer::render(empty, c, scale, std::nullopt, background(v));
            const QColor ink = color(CorlaColor::neutralInk, v);
            // The expected colour is worked out over the backdrop the image was drawn on, because
            // a 10 % ink has no fixed colour of its own.
            EXPECT_TRUE(near(pixelAt(ring, { 23, 23 }, scale), composite(ink, 0.10, background(v)), 3));
            // A dash starts at phase 0 on the ring's right edge.
            EXPECT_TRUE(near(pixelAt(ring, { 46 - 1.0, 23.5 }, scale), ink, 40));
        }
    }
}

TEST(ViewRender, ValueChipPillAndBannerPixels)
{
    for (PaletteVariant v : { PaletteVariant::light, PaletteVariant::dark }) {
        const RenderContext c = snapshotContext(v);
        for (double scale : { 1.0, 2.0 }) {
            // The withdrawn number's middle dash is drawn in the neutral ink.
            const GlucoseValueContent lost { 118, GlucoseUnit::mgdL, GlucoseValueSize::hero,
                Freshness::signalLoss(1500), 1500, RangeStatus::inRange };
            // Layout rectangles are in points, which is what pixelAt expects. They match the
            // picture only if the layout is asked for with the context used for drawing.
            const auto l = lost.layout(c);
            const QImage value = OffscreenRenderer::render(lost, c, scale, std::nullopt, background(v));
            // Index 1 is the middle dash, placed within the same number rectangle the view lays
            // out. Its centre is sampled because the edges blend with the backdrop.
            const QRectF dash = GlucoseValuePlaceholder::forSize(GlucoseValueSize::hero).dashes(l.number)[1];
            EXPECT_TRUE(near(pixelAt(value, dash.center(), scale), color(CorlaColor::neutralInk, v), 3));

            // The urgent-low knockout: the band's fill beside the number, inside the capsule.
            const GlucoseValueContent knockout { 48, GlucoseUnit::mgdL, GlucoseValueSize::compact, Freshness::fresh(),
                0, RangeStatus::urgentLow, GlucoseValueStyle::statusTinted };
            const auto k = knockout.layout(c);
            const QImage knocked = OffscreenRenderer::render(knockout, c, scale, std::nullopt, background(v));
            // The sample sits 3.5 points in from the left of the number's rectangle at half its
            // height, and has to stay clear of the first digit's strokes.
            EXPECT_TRUE(near(pixelAt(knocked, { k.number.left() + 3.5, k.number.center().y() }, scale),
                GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::urgentLow, v), 6));

            // A quiet chip on the inset colour; the lost pill on the neutral fill.
            const QImage chip
                = OffscreenRenderer::render(StatusChip(StatusChipKind::demo()), c, scale, std::nullopt, background(v));
            // The image's height is in pixels, so it is divided by the scale before halving: 40
            // pixels at 2× are 20 points, and the middle is 10. The fixed x must stay inside the
            // chip yet clear of its content, and the pill's x below likewise.
            EXPECT_TRUE(near(pixelAt(chip, { 5, chip.height() / scale / 2 }, scale), color(CorlaColor::inset, v), 3));
            const QImage pill = OffscreenRenderer::render(
                FreshnessLabel { renderMoment - 1500, renderMoment }, c, scale, std::nullopt, background(v));
            EXPECT_TRUE(
                near(pixelAt(pill, { 4, pill.height() / scale / 2 }, scale), color(CorlaColor::neutralFill, v), 3));

            // The banner's card, and the prominent button in the accent fill.
            const auto banner = ErrorBanner::forError(
                CorlaError::invalidCredentials(), ErrorBanner::Style::banner, std::nullopt, [] {});
            const QImage card = OffscreenRenderer::render(banner, c, scale, std::nullopt, background(v));
            // The banner is laid out at the width it reports for itself, so that its rectangles
            // line up with the picture drawn without a given size.
            const auto b = banner.layout(banner.layoutWidth(), c);
            EXPECT_TRUE(near(
                pixelAt(card, { b.symbol.right() + 4, b.size.height() - 4 }, scale), color(CorlaColor::card, v), 8));
            // Just inside the button's left edge at half its height, where neither the rounded
            // corners nor the title should cover the fill.
            EXPECT_TRUE(near(pixelAt(card, { b.button.left() + 3, b.button.center().y() }, scale),
                color(CorlaColor::accentFill, v), 6));
        }
    }
}
