/*
 * Builds the element trees for the value, arrow and freshness pages, plus a small menu bar sample.
 * Each body turns plain inputs (a moment, demo scenarios, trends) into feeds through galleryFeed,
 * hands the readings to shared views such as GlucoseReadout, TrendBadge and FreshnessLabel, and
 * arranges the results in grids or stacks. Where a page shows ages, the stored `now` goes to the
 * feed and to the views alike, so the age shown matches the feed it came from. Colours given as
 * functions wait for a RenderContext, so they follow the appearance in use.
 */
#include "DesignCatalogue/Pages/GalleryValues.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/Freshness.h"
#include "CorlaDesign/Foundation/ColorStyles.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Views/DeltaLabel.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaDesign/Views/TrendArrow.h"
#include "CorlaDesign/Views/TrendBadge.h"

namespace corla {

using namespace kit;

namespace {
// Passes the length along, so the view need not end in a zero.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
} // namespace

// Each scenario gives one row of chip, one readout per unit, and change with age. The four column
// alignments further down count on exactly two units, so another unit would need another entry
// there.
El HeroValuesGallery::body(const RenderContext&) const
{
    // Collects content rows and the dividers between them, in the order they appear on the page.
    std::vector<GridRow> rows;
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        const GlucoseFeed feed = galleryFeed(scenarios[i], now);
        const TargetRange range = feed.patient.targetRange;
        std::vector<El> cells;
        const std::optional<RangeStatus> status = galleryStatus(feed);
        // A chip needs both a reading and a status. Without them an empty element takes its place
        // inside the same 112-point cell, so the first column keeps its width.
        cells.push_back(fixed(feed.current && status
                                  ? view(StatusChip(StatusChipKind::glucose(*status), StatusChip::Size::regular))
                                  : empty(),
            112, std::nullopt, {HAlign::leading, VAlign::center}));
        for (GlucoseUnit unit : allGlucoseUnits) {
            // The reading goes in as an optional, so a feed without one still fills its cell and
            // the later columns stay in place.
            cells.push_back(view(GlucoseReadout::fromReading(
                feed.current, range, unit, GlucoseValueSize::hero, now, GlucoseValueStyle::neutral, false)));
        }
        const CorlaFont subheadline = font(TextStyle::subheadline);
        // The label receives no date when the feed has no reading, which also keeps the optional
        // from being dereferenced.
        cells.push_back(vstack(HAlign::leading, 4,
            {view(DeltaLabel{galleryDelta(feed), GlucoseUnit::mgdL, 300, DeltaLabel::Style::full, subheadline}),
                view(FreshnessLabel{feed.current ? std::optional(feed.current->date) : std::nullopt, now, true,
                    subheadline})}));
        rows.push_back({cells});
        // Leaves the last row without a divider below it. The test compares values, not positions,
        // so the scenarios must be distinct for every gap to get its line.
        if (scenarios[i] != scenarios.back()) {
            rows.push_back({{horizontalDivider()}, true});
        }
    }
    GridSpec spec;
    spec.horizontalSpacing = 24;
    spec.verticalSpacing = 16;
    spec.alignment = HAlign::leading;
    spec.columnAlignments = {HAlign::leading, HAlign::trailing, HAlign::trailing, HAlign::leading};
    return GalleryPage{QStringLiteral("Glucose Values"),
        QStringLiteral("Hero size for every status, mg/dL and mmol/L. The number stays neutral, except a current urgent "
                       "low, set in its badge’s own red; the badge carries status and direction. A screen reader hears "
                       "each readout as one reading, with its age."),
        grid(spec, rows)}
        .element();
}

// The grid has one label column and one column per entry of `trends`. Its rows are the names, the
// bare arrows, one row of badges per status and a row of badges that are not current. Every row
// must add its cells in the order of `trends` to stay under the right heading.
El TrendArrowsGallery::body(const RenderContext&) const
{
    const CorlaFont rowLabel = font(TextStyle::subheadline, FontWeight::medium);
    std::vector<GridRow> rows;
    // The empty corner cell stands above the row labels; without it each trend name would sit one
    // column too far left.
    std::vector<El> header{empty()};
    std::vector<El> arrows{text(QStringLiteral("Arrow"), rowLabel)};
    for (TrendArrow trend : trends) {
        header.push_back(fixed(text(q(title(trend)), font(TextStyle::caption, FontWeight::medium),
                                   ink(ForegroundStyle::secondary)),
            96, std::nullopt));
        arrows.push_back(fixed(view(TrendArrowView{trend, 0.13}), 30, 30));
    }
    rows.push_back({header});
    rows.push_back({arrows});
    for (RangeStatus status : allRangeStatuses) {
        // The status is captured by value because the colour is resolved later, with the context,
        // after the loop variable is gone.
        std::vector<El> cells{text(q(title(status)), rowLabel, [status](const RenderContext& c) {
            return GlucoseStatusStyle{status, GlucoseColorRole::text}.resolve(c);
        })};
        for (TrendArrow trend : trends) {
            cells.push_back(view(TrendBadge::make(trend, status, 34.0, true)));
        }
        rows.push_back({cells});
    }
    std::vector<El> notCurrent{text(QStringLiteral("Not current"), rowLabel, ink(ForegroundStyle::secondary))};
    for (TrendArrow trend : trends) {
        // Trend, status and diameter match a current in-range badge; only the last argument
        // differs, false for a reading that is not current.
        notCurrent.push_back(view(TrendBadge::make(trend, RangeStatus::inRange, 34.0, false)));
    }
    rows.push_back({notCurrent});
    GridSpec spec;
    spec.horizontalSpacing = 24;
    spec.verticalSpacing = 12;
    spec.alignment = HAlign::center;
    spec.columnAlignments = {HAlign::leading};

    // Makes one badge per value size for the same trend and status, so each group in the size
    // strip runs through the same diameters.
    const auto badges = [](TrendArrow trend, RangeStatus status) {
        std::vector<El> items;
        for (GlucoseValueSize size : allGlucoseValueSizes) {
            items.push_back(view(TrendBadge::make(trend, status, badgeDiameter(size), true)));
        }
        return items;
    };
    std::vector<El> sizes = badges(TrendArrow::risingQuickly, RangeStatus::high);
    // A badge drawn large for a small display, then shrunk into a compact badge's cell.
    const TrendBadge large = TrendBadge::make(TrendArrow::risingQuickly, RangeStatus::high, 68.0, true);
    // Layout sees a 17-point cell while the badge is painted at 68 points and shrunk, since 68 ×
    // 0.25 = 17. A custom element has only size and paint functions, so readAs supplies the
    // sentence from the badge itself.
    sizes.push_back(readAs(custom([](QSizeF, const RenderContext&) { return QSizeF(17, 17); },
                               [large](QPainter& p, const QRectF& r, const RenderContext& c) {
                                   // The context arrives const, so a copy carries the scale. It
                                   // must equal the painter's factor below, as it tells the badge
                                   // how small it will appear.
                                   RenderContext small = c;
                                   small.renderingScale = 0.25;
                                   // Moving the origin comes before scaling. In a cell at the
                                   // origin the centre is 8.5; the other order would shrink that
                                   // offset to 2.125 and push the badge off centre.
                                   p.translate(r.center());
                                   p.scale(0.25, 0.25);
                                   // The rectangle is centred on the moved origin, so ±34 becomes
                                   // ±8.5 and fills the cell exactly.
                                   large.paint(p, QRectF(-34, -34, 68, 68), small);
                               }),
        [large](const RenderContext& c) { return large.accessibility(c).sentence(); }));
    sizes.push_back(verticalDivider(40));
    // The temporary vector lives until the loop ends, so taking its elements by reference is valid
    // while they are copied.
    for (El& e : badges(TrendArrow::falling, RangeStatus::low)) {
        sizes.push_back(e);
    }
    sizes.push_back(verticalDivider(40));
    for (El& e : badges(TrendArrow::unknown, RangeStatus::inRange)) {
        sizes.push_back(e);
    }
    return GalleryPage{QStringLiteral("Trend Arrows"),
        QStringLiteral("Custom-drawn and turned with a spring. Quick movements point straight up or down, as a pair of "
                       "arrows on every badge from the medium size up, a single arrow in rows and the menu bar. A current "
                       "reading without a trend keeps its status disc with a dash; out-of-date badges turn neutral, and "
                       "lose their direction once the signal is lost."),
        vstack(HAlign::leading, 24,
            {grid(spec, rows),
                GallerySection{QStringLiteral("Sizes · hero 46, large 34, medium 26, compact 17, menu bar 15; last, a 68 "
                                              "pt badge drawn for a 17 pt display"),
                    hstack(VAlign::center, 24, sizes)}
                    .element()})}
        .element();
}

// The target range comes from the demo patient, not from the caller, so a reading is judged
// against that range whichever feed it came from. A missing reading is passed on as it is.
El MenuBarSample::body(const RenderContext&) const
{
    const El readout = view(GlucoseReadout::fromReading(reading, DemoDataSource::patient().targetRange, unit,
        GlucoseValueSize::menuBar, now, GlucoseValueStyle::statusTinted, true));
    // Padding sits inside the fixed height and the background goes outermost, so the fill also
    // covers the 8 points on either side. The width is left open and follows the readout.
    return background(fixed(padding(readout, QMarginsF(8, 0, 8, 0)), std::nullopt, height),
        [](QPainter& p, const QRectF& r, const RenderContext& c) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(SurfaceShape::roundedRectangle(6).path(r), color(CorlaColor::inset, c.variant()));
        });
}

std::optional<QString> ValueStatesGallery::lastReadingCaption(
    const GlucoseReading& reading, Date now, const QLocale& locale, const QTimeZone& timeZone)
{
    // A reading exactly at the limit already gets the caption, as only a smaller age returns
    // early. One dated after `now` has a negative age and gets none.
    if (now - reading.date < Freshness::signalLossAfter) {
        return std::nullopt;
    }
    // The value is written in mg/dL whatever unit a readout uses, matching the cards on this page.
    return QStringLiteral("Last reading ") + GlucoseText::valueWithUnit(reading.mgdL, GlucoseUnit::mgdL, locale) +
        QStringLiteral(" at ") + GlucoseText::time(reading.date, locale, timeZone);
}

// Three cards come from demo feeds and a fourth is built by hand for the case without any reading;
// a strip of menu bar samples follows. The caption text is made here, so it takes its locale and
// time zone from the context of this call.
El ValueStatesGallery::body(const RenderContext& context) const
{
    const CorlaFont titleFont = font(TextStyle::caption, FontWeight::semibold);
    const CorlaFont subheadline = font(TextStyle::subheadline);
    // The padded content is stretched to the full width before the card is drawn around it, so the
    // surface covers the whole width and short content stays at the top leading corner.
    const auto card = [](El content) {
        FrameSpec wide;
        wide.maxWidth = true;
        wide.alignment = Alignment::topLeading();
        return onCard(frame(padding(std::move(content), 16), wide), CardSurface{18, CorlaColor::card, Corla::Elevation::flat});
    };
    // Captures by reference, which holds only because the cards are built before this body
    // returns. The ages in the titles are fixed text, so a change to a scenario's age needs a
    // change to its title.
    const auto feedCard = [&](const QString& title, DemoScenario scenario) {
        const GlucoseFeed feed = galleryFeed(scenario, now);
        std::vector<El> parts{text(title, titleFont, ink(ForegroundStyle::secondary)),
            view(GlucoseReadout::fromReading(feed.current, feed.patient.targetRange, GlucoseUnit::mgdL,
                GlucoseValueSize::large, now, GlucoseValueStyle::neutral, false)),
            view(FreshnessLabel{feed.current ? std::optional(feed.current->date) : std::nullopt, now, true, subheadline})};
        // Guards the dereference; the caption function then decides by age whether a line is
        // added.
        if (feed.current) {
            if (const auto caption = lastReadingCaption(*feed.current, now, context.locale, context.timeZone)) {
                parts.push_back(text(*caption, font(TextStyle::caption), ink(ForegroundStyle::secondary)));
            }
        }
        return card(vstack(HAlign::leading, 12, parts));
    };
    // Uses the plain constructor, since there is no reading to derive anything from, and passes
    // false where the feed cards pass true to the freshness label.
    const El noData = card(vstack(HAlign::leading, 12,
        {text(QStringLiteral("No data"), titleFont, ink(ForegroundStyle::secondary)),
            view(GlucoseReadout(std::nullopt, std::nullopt, GlucoseUnit::mgdL, GlucoseValueSize::large, Freshness::fresh(),
                std::nullopt, GlucoseValueStyle::neutral, false)),
            view(FreshnessLabel{std::nullopt, now, false, subheadline})}));

    std::vector<El> samples;
    for (DemoScenario scenario : {DemoScenario::steady, DemoScenario::stale, DemoScenario::signalLoss,
             DemoScenario::fallingLow, DemoScenario::urgentLow}) {
        // Only the optional reading is taken from the feed, so a scenario without one still gives
        // a sample.
        samples.push_back(embed(MenuBarSample(galleryFeed(scenario, now).current, GlucoseUnit::mgdL, now)));
    }
    return GalleryPage{QStringLiteral("Freshness States"),
        QStringLiteral("An old value never passes for a current one: stale values turn secondary and gain a clock, the "
                       "badge turns neutral; after 20 minutes the number is withdrawn and its unit steps back."),
        vstack(HAlign::leading, 24,
            {cardRow(12,
                 {feedCard(QStringLiteral("Fresh"), DemoScenario::steady),
                     feedCard(QStringLiteral("Stale · 9 min"), DemoScenario::stale),
                     feedCard(QStringLiteral("Signal loss · 47 min"), DemoScenario::signalLoss), noData}),
                GallerySection{QStringLiteral("Menu bar size, status-tinted, with the age shown in place"),
                    hstack(VAlign::center, 24, samples)}
                    .element()})}
        .element();
}

} // namespace corla
