/*
 * Builds the catalogue's chart pages and the popover and widget samples that show the same chart
 * at smaller sizes. A page body turns its moment `now` into a feed and a list of readings, gathers
 * them with the chart's options in a ChartSpec, and hands that to chart(), which makes the element
 * to be laid out. The popover and widget samples first reduce their feed to a SampleFacts, so that
 * freshness, change and chart readings come from one calculation. Nothing is kept between calls: a
 * body works everything out again from its fields, and the moment is always passed in rather than
 * read from a clock.
 */
#include "DesignCatalogue/Pages/GalleryCharts.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/Freshness.h"
#include "CorlaDesign/Chart/Views/GlucoseChart.h"
#include "CorlaDesign/Chart/Views/ReadingLabel.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Views/DeltaLabel.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/TrendBadge.h"

#include <cmath>

namespace corla {

using namespace kit;

namespace {

// The options of one chart, with defaults for what most pages leave alone. The constructor
// arguments are positional, and several neighbours are optional dates, so a caller that sets a
// late one has to spell out those before it.
struct ChartSpec {
    ChartSpec(std::vector<GlucoseReading> readings, TargetRange range, GlucoseUnit unit, TimeInterval window,
        ChartStyle style, Date now, std::optional<QString> title = std::nullopt,
        std::optional<Date> highlighted = std::nullopt, std::optional<std::optional<Date>> selection = std::nullopt,
        ChartCalloutPlacement callout = ChartCalloutPlacement::lane, bool latestIsCurrent = true)
        : readings(std::move(readings)), range(range), unit(unit), window(window), style(style), now(now),
          title(std::move(title)), highlighted(highlighted), selection(selection), callout(callout),
          latestIsCurrent(latestIsCurrent)
    {
    }
    std::vector<GlucoseReading> readings;
    TargetRange range;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    // In seconds: 43'200 is 12 hours. Callers that hold hours multiply by 3'600.
    TimeInterval window = 43'200;
    ChartStyle style = ChartStyle::full;
    Date now = 0;
    std::optional<QString> title;
    std::optional<Date> highlighted;
    // Two levels, because "no selection binding" and "a binding with nothing selected" differ. An
    // empty outer value leaves the chart's binding unset; an outer value holding an empty date
    // gives the chart a binding that reports no selection.
    std::optional<std::optional<Date>> selection;
    ChartCalloutPlacement callout = ChartCalloutPlacement::lane;
    bool latestIsCurrent = true;
};

// Copies the options into a GlucoseChart field by field, so an option added to ChartSpec has no
// effect until it is copied here too.
El chart(const ChartSpec& s)
{
    GlucoseChart c;
    c.readings = s.readings;
    c.targetRange = s.range;
    c.unit = s.unit;
    c.window = s.window;
    c.style = s.style;
    c.now = s.now;
    c.title = s.title;
    c.highlightedDate = s.highlighted;
    if (s.selection) {
        // Copied out of the ChartSpec because the getter is stored in the chart and can run after
        // `s`, often a local of the calling body, is gone. The setter drops what it is given, so
        // the selection stays at the date the page chose.
        const std::optional<Date> held = *s.selection;
        c.selection = GlucoseChart::SelectionBinding{[held] { return held; }, [](std::optional<Date>) {}};
    }
    c.callout = s.callout;
    c.latestIsCurrent = s.latestIsCurrent;
    return greedy(std::move(c));
}

TargetRange demoRange() { return DemoDataSource::patient().targetRange; }

// Carries "no reading" through as "no date", so callers can pass a missing reading on without
// testing for it.
std::optional<Date> dateOf(const std::optional<GlucoseReading>& reading)
{
    return reading ? std::optional(reading->date) : std::nullopt;
}

El cardOf(El content, double radius = 18, CorlaColor fill = CorlaColor::card,
    Corla::Elevation elevation = Corla::Elevation::flat)
{
    return onCard(std::move(content), CardSurface{radius, fill, elevation});
}

El onSampleGlass(El content) { return onGlass(std::move(content), GlassSurface::withCornerRadius(24)); }

/// The segmented span picker as the platform draws it, with the card's own span chosen.
El spanPicker(int chosen)
{
    const CorlaFont segmentFont = font(TextStyle::subheadline, FontWeight::medium);
    const auto titles = [] {
        QStringList t;
        for (int span : HostHeaderChartCard::spans) {
            t << QStringLiteral("%1 h").arg(span);
        }
        return t;
    }();
    const auto widths = [titles, segmentFont] {
        std::vector<double> w;
        // A segment is as wide as its title, rounded up to a whole unit, plus 20 for the space
        // around the text.
        for (const QString& t : titles) {
            w.push_back(std::ceil(TextLine::width(t, segmentFont)) + 20);
        }
        return w;
    }();
    // Starts at 4 for the 2 units left free at either end, which is why painting begins at
    // `r.left() + 2`. Segments of 40, 40, 48 and 48 would give 180 and be painted from 2 to 178.
    double total = 4;
    for (double w : widths) {
        total += w;
    }
    const QString spoken = QStringLiteral("Chart span: %1, with %2 h selected").arg(titles.join(QStringLiteral(", "))).arg(chosen);
    // The picker is painted by hand, so its titles exist as text for a reader only through
    // `spoken`. The painting lambda captures by value because it runs after this function has
    // returned.
    return readAs(custom([total](QSizeF, const RenderContext&) { return QSizeF(total, 24); },
        [titles, widths, chosen, segmentFont](QPainter& p, const QRectF& r, const RenderContext& c) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(continuousRoundedRect(r, 7), color(CorlaColor::inset, c.variant()));
            double x = r.left() + 2;
            // One index serves `widths`, `titles` and `spans`. That holds because the titles are
            // built from the spans, and the widths from the titles, in the same order.
            for (std::size_t i = 0; i < widths.size(); ++i) {
                const QRectF segment(x, r.top() + 2, widths[i], r.height() - 4);
                // A chosen value that is not among the spans matches no segment, so no thumb is
                // drawn and all the titles keep the secondary colour.
                const bool isChosen = HostHeaderChartCard::spans[i] == chosen;
                if (isChosen) {
                    const CardSurface thumb{5, CorlaColor::card, Corla::Elevation::flat};
                    thumb.paintBackground(p, segment, c);
                    thumb.paintBorder(p, segment, c);
                }
                drawTextLine(p, segment, titles[static_cast<qsizetype>(i)], segmentFont,
                    foregroundColor(isChosen ? ForegroundStyle::primary : ForegroundStyle::secondary, c),
                    Qt::AlignHCenter);
                x += widths[i];
            }
        }), [spoken](const RenderContext&) { return spoken; });
}

} // namespace

// Drops the fraction instead of rounding, so 12.9 gives "Last 12 Hours". NaN and infinity become
// 0, because converting them to an integer is undefined.
QString FullChartGallery::title(double hours)
{
    const long long whole = std::isfinite(hours) ? static_cast<long long>(hours) : 0;
    return QStringLiteral("Last %1 Hours").arg(whole);
}

El FullChartGallery::body(const RenderContext&) const
{
    const GlucoseFeed feed = galleryFeed(DemoScenario::steady, now);
    const auto history = galleryHistory(now, feed.current, GalleryHistoryShape::typicalDay, hours);
    // Dates and the window are in seconds while the page's fields are in hours and minutes. A
    // 12-hour page has a window of 43'200, and a hover 15 minutes ago highlights now - 900.
    ChartSpec spec{history, demoRange(), unit, hours * 3'600, ChartStyle::full, now, title(hours),
        now + hoverMinutesAgo * -60};
    return padding(cardOf(padding(chart(spec), 16)), 24);
}

// Looks through the whole list and compares distances, so the result doesn't depend on the
// readings being sorted by date. Order matters just for ties.
std::optional<GlucoseReading> HostHeaderChartCard::selectedReading(
    const std::vector<GlucoseReading>& history, Date now, double hours, std::optional<double> selectedMinutesAgo)
{
    if (!selectedMinutesAgo) {
        return std::nullopt;
    }
    const Date selected = now + *selectedMinutesAgo * -60;
    const Date windowStart = now - hours * 3'600;
    std::optional<GlucoseReading> best;
    for (const GlucoseReading& reading : history) {
        // The older edge belongs to the window: a reading dated exactly at `windowStart` is still
        // a candidate.
        if (reading.date < windowStart) {
            continue;
        }
        // The strict comparison lets the earlier list entry keep its place on a tie. With a
        // selection 60 minutes ago (now - 3'600), readings at now - 3'720 and now - 3'480 are both
        // 120 s away, and the one that comes first in `history` is returned.
        if (!best || std::abs(reading.date - selected) < std::abs(best->date - selected)) {
            best = reading;
        }
    }
    return best;
}

// The header's left slot shows the selected reading, or the title and target range when there is
// none. The same selected reading drives both the slot and the chart, so the two can't disagree.
El HostHeaderChartCard::body(const RenderContext& context) const
{
    const GlucoseFeed feed = galleryFeed(DemoScenario::steady, now);
    const TargetRange range = demoRange();
    const auto history = galleryHistory(now, feed.current, GalleryHistoryShape::typicalDay, hours);
    const std::optional<GlucoseReading> selected = selectedReading(history, now, hours, selectedMinutesAgo);
    const long long whole = std::isfinite(hours) ? static_cast<long long>(hours) : 0;

    El slot;
    if (selected) {
        slot = view(GlucoseChartReadingLabel{*selected, range, GlucoseUnit::mgdL, std::nullopt});
    } else {
        // The bounds are written with the number symbols of the context's locale, so they follow
        // the locale the page is drawn in.
        const NumberSymbols symbols = numberSymbols(context.locale);
        const QString bounds = QString::fromStdString(format(GlucoseUnit::mgdL, range.low, symbols)) +
            QStringLiteral("\u2013") + QString::fromStdString(format(GlucoseUnit::mgdL, range.high, symbols));
        slot = vstack(HAlign::leading, 2,
            {text(QStringLiteral("Last %1 Hours").arg(whole), Font::corlaCardTitle()),
                text(QStringLiteral("Target range %1 mg/dL").arg(bounds),
                    font(TextStyle::subheadline).withMonospacedDigits(), ink(ForegroundStyle::secondary))});
    }
    // The slot is held at a height of 44 whichever content it has, so the chart below doesn't move
    // when a selection replaces the title.
    const El header = hstack(VAlign::center, 12,
        {fixed(zstack({HAlign::leading, VAlign::center}, {slot}), std::nullopt, 44, {HAlign::leading, VAlign::center}),
            spacer(), spanPicker(static_cast<int>(whole))});
    // The chart gets no title and a hidden callout, since the header above already carries that
    // text. The selection is wrapped explicitly so that the outer optional is set even when
    // `selected` is empty: the chart then has a binding that reports nothing selected, not a
    // missing binding.
    ChartSpec spec{history, range, GlucoseUnit::mgdL, hours * 3'600, ChartStyle::full, now, std::nullopt, std::nullopt,
        std::optional<std::optional<Date>>(dateOf(selected)), ChartCalloutPlacement::hidden};
    return cardOf(padding(vstack(HAlign::leading, 12, {header, chart(spec)}), 16));
}

GalleryOldFeed GalleryOldFeed::make(Date now, Date anchorTime, double mgdL, double hours)
{
    // The anchor lies 60 s before `anchorTime`, so with an anchor time of now - 50'400 the last
    // reading is 50'460 s old.
    const GlucoseReading anchor{anchorTime - 60, mgdL, TrendArrow::stable};
    GalleryOldFeed old;
    old.history = galleryHistory(anchorTime, anchor, GalleryHistoryShape::quiet, hours);
    old.feed.patient = DemoDataSource::patient();
    // Taken from the end of the generated history, so the current reading and the last charted one
    // are the same. An empty history gives a feed without a current reading.
    old.feed.current = old.history.empty() ? std::nullopt : std::optional(old.history.back());
    old.feed.history = old.history;
    // The fetch time is `now` although the readings are old: the feed stands for a recent fetch
    // that brought no recent reading.
    old.feed.fetchedAt = now;
    return old;
}

// The order of steps matters at the end: `change` is computed from `chartReadings`, so these have
// to be settled first. The change shown therefore belongs to the readings that are charted,
// whether given or generated.
SampleFacts SampleFacts::make(const GlucoseFeed& feed, Date now,
    const std::optional<std::vector<GlucoseReading>>& history, GalleryHistoryShape shape, double hours)
{
    SampleFacts f;
    f.current = feed.current;
    f.targetRange = feed.patient.targetRange;
    // False without a current reading, and false from the moment its age reaches
    // `Freshness::staleAfter`, since the comparison is strict.
    f.fresh = feed.current && now - feed.current->date < Freshness::staleAfter;
    // A given history is used as it is, even when it is an empty vector. Readings are generated
    // only when the optional itself is empty.
    f.chartReadings = history ? *history : galleryHistory(now, feed.current, shape, hours);
    f.change = galleryDelta(f.chartReadings);
    return f;
}

SampleFacts CompactPopoverSample::facts() const
{
    // The 12 hours generated here match the 43'200 s window that body() gives the chart; change
    // the two together.
    return SampleFacts::make(feed, now, history, GalleryHistoryShape::typicalDay, 12);
}

// Pausing is tested first, so a paused popover gets the paused header even if its reading is
// fresh. Otherwise freshness alone decides.
CompactPopoverSample::Header CompactPopoverSample::header() const
{
    if (pausedChip) {
        return Header::paused;
    }
    return facts().fresh ? Header::fresh : Header::notCurrent;
}

El CompactPopoverSample::body(const RenderContext&) const
{
    const SampleFacts f = facts();
    const std::optional<RangeStatus> status = galleryStatus(feed);
    const auto readout = [&](GlucoseValueSize size) {
        return view(GlucoseReadout::fromReading(
            f.current, f.targetRange, GlucoseUnit::mgdL, size, now, GlucoseValueStyle::neutral, false));
    };
    const auto age = [&](bool live, TextStyle style) {
        return view(FreshnessLabel{dateOf(f.current), now, live, font(style)});
    };
    El head;
    switch (header()) {
    case Header::paused:
        // Built from the reading's parts instead of through fromReading, so that the value is
        // shown with a stale freshness whatever its real age. Value and trend are passed as empty
        // when there is no reading.
        head = hstack(VAlign::center, 12,
            {view(GlucoseReadout(f.current ? std::optional(f.current->mgdL) : std::nullopt,
                 f.current ? f.current->trend : std::nullopt, GlucoseUnit::mgdL, GlucoseValueSize::large,
                 Freshness::stale(60), status, GlucoseValueStyle::neutral, false)),
                spacer(),
                vstack(HAlign::trailing, 2,
                    {view(StatusChip(*pausedChip, StatusChip::Size::small)), age(false, TextStyle::subheadline)})});
        break;
    // The status chip is left out when the feed yields no status, and the age then stands alone in
    // the trailing column. This is the one header that asks for a live age label.
    case Header::fresh: {
        std::vector<El> trailing;
        if (status) {
            trailing.push_back(view(StatusChip(StatusChipKind::glucose(*status), StatusChip::Size::small)));
        }
        trailing.push_back(age(true, TextStyle::subheadline));
        head = hstack(VAlign::center, 12,
            {readout(GlucoseValueSize::large), spacer(), vstack(HAlign::trailing, 2, trailing)});
        break;
    }
    case Header::notCurrent:
        head = vstack(HAlign::leading, 4, {readout(GlucoseValueSize::large), age(false, TextStyle::caption)});
        break;
    }
    // Without a hover time no date is highlighted; 335 minutes ago, for example, becomes now -
    // 20'100. While paused, the chart is also told that its latest reading is not current.
    ChartSpec spec{f.chartReadings, f.targetRange, GlucoseUnit::mgdL, 43'200, ChartStyle::compact, now,
        QStringLiteral("Last 12 Hours"),
        hoverMinutesAgo ? std::optional(now + *hoverMinutesAgo * -60) : std::nullopt, std::nullopt,
        ChartCalloutPlacement::lane, !pausedChip};
    std::vector<El> parts{head, fixed(chart(spec), std::nullopt, 168)};
    // Both conditions are needed, because `fresh` looks at the reading's age alone and can be true
    // while the popover is paused.
    if (f.fresh && !pausedChip) {
        parts.push_back(view(DeltaLabel{f.change, GlucoseUnit::mgdL, 300, DeltaLabel::Style::full,
            font(TextStyle::subheadline)}));
    }
    // The width is fixed and the height left open, so the card grows by a line when the change is
    // shown.
    return onSampleGlass(fixed(padding(vstack(HAlign::leading, 8, parts), 16), width, std::nullopt));
}

namespace {
// The window of 10'800 s is the 3 hours of readings that both widgets' facts() ask for.
El sparkline(const SampleFacts& f, Date now)
{
    ChartSpec spec{f.chartReadings, f.targetRange, GlucoseUnit::mgdL, 10'800, ChartStyle::sparkline, now};
    return chart(spec);
}
} // namespace

SampleFacts SmallWidgetSample::facts() const
{
    return SampleFacts::make(feed, now, history, GalleryHistoryShape::quiet, 3);
}

El SmallWidgetSample::body(const RenderContext&) const
{
    const SampleFacts f = facts();
    const CorlaFont caption = font(TextStyle::caption);
    std::vector<El> ageLine{view(FreshnessLabel{dateOf(f.current), now, false, caption})};
    // The separator dot is added together with the change, so an old reading leaves the age on its
    // own with no trailing dot.
    if (f.fresh) {
        ageLine.push_back(text(QStringLiteral("\u00B7"), caption, ink(ForegroundStyle::secondary)));
        ageLine.push_back(view(DeltaLabel{f.change, GlucoseUnit::mgdL, 300, DeltaLabel::Style::compact, caption}));
    }
    const El content = vstack(HAlign::leading, 0,
        {hstack(VAlign::center, 4,
             {view(GlucoseValueView::fromReading(f.current, f.targetRange, GlucoseUnit::mgdL, GlucoseValueSize::medium,
                  now, GlucoseValueStyle::neutral, false)),
                 spacer(0), view(TrendBadge::fromReading(f.current, f.targetRange, GlucoseValueSize::medium, now))}),
            padding(hstack(VAlign::center, 4, ageLine), QMarginsF(0, 2, 0, 0)), spacer(8),
            fixed(sparkline(f, now), std::nullopt, 70)});
    // The square includes the padding of 14 on each side, which leaves 142 of the 170 for the
    // content.
    return onSampleGlass(fixed(padding(content, 14), side, side, Alignment::topLeading()));
}

SampleFacts MediumWidgetSample::facts() const
{
    return SampleFacts::make(feed, now, history, GalleryHistoryShape::quiet, 3);
}

El MediumWidgetSample::body(const RenderContext&) const
{
    const SampleFacts f = facts();
    const CorlaFont caption = font(TextStyle::caption);
    // The spacer takes up the free height, which puts the name and value at the top of the column
    // and the change and age at the bottom. It has height to take because the column's frame below
    // sets `maxHeight`.
    std::vector<El> left{text(QString::fromStdString(feed.patient.firstName), font(TextStyle::caption, FontWeight::semibold),
                             ink(ForegroundStyle::secondary)),
        view(GlucoseReadout::fromReading(
            f.current, f.targetRange, GlucoseUnit::mgdL, GlucoseValueSize::medium, now, GlucoseValueStyle::neutral, false)),
        spacer(0)};
    if (f.fresh) {
        left.push_back(view(DeltaLabel{f.change, GlucoseUnit::mgdL, 300, DeltaLabel::Style::compact, caption}));
    }
    left.push_back(view(FreshnessLabel{dateOf(f.current), now, false, caption}));
    FrameSpec column;
    // The fixed column leaves the sparkline the rest of the width: 360 less 28 of padding, 124 for
    // the column and 12 of spacing is 196.
    column.width = 124;
    column.maxHeight = true;
    column.alignment = Alignment::topLeading();
    const El content = hstack(VAlign::top, 12, {frame(vstack(HAlign::leading, 4, left), column), sparkline(f, now)});
    return onSampleGlass(fixed(padding(content, 14), width, height, Alignment::topLeading()));
}

El IdleChartGallery::body(const RenderContext&) const
{
    const GlucoseFeed feed = galleryFeed(DemoScenario::steady, now);
    const auto history = galleryHistory(now, feed.current, GalleryHistoryShape::typicalDay, 12);
    // No highlighted date and no selection are passed, and the host card below gets no selected
    // time either, so both charts are drawn at rest.
    ChartSpec spec{history, demoRange(), GlucoseUnit::mgdL, 43'200, ChartStyle::full, now, QStringLiteral("Last 12 Hours")};
    return padding(vstack(HAlign::center, 16,
                       {cardOf(padding(fixed(chart(spec), std::nullopt, 300), 16)),
                           fixed(embed(HostHeaderChartCard(24, now, std::nullopt)), std::nullopt, 340)}),
        24);
}

El EmptyChartGallery::body(const RenderContext&) const
{
    // The last reading is 50'460 s old, while the charts on this page look back 43'200 s at most.
    // All the readings therefore lie before the window, though the feed still has a last value to
    // show. A smaller offset could bring readings back into the chart.
    const GalleryOldFeed old = GalleryOldFeed::make(now, now - 50'400, 124, 6);
    const TargetRange range = demoRange();
    const std::optional<GlucoseReading> last = old.history.empty() ? std::nullopt : std::optional(old.history.back());
    ChartSpec full{old.history, range, GlucoseUnit::mgdL, 43'200, ChartStyle::full, now, QStringLiteral("Last 12 Hours")};
    // Copied from the full chart so that the two differ in style alone and show the same empty
    // window.
    ChartSpec compact = full;
    compact.style = ChartStyle::compact;
    const El popover = cardOf(fixed(padding(vstack(HAlign::leading, 12,
                                                {hstack(VAlign::center, 8,
                                                     {view(GlucoseReadout::fromReading(last, range, GlucoseUnit::mgdL,
                                                          GlucoseValueSize::large, now, GlucoseValueStyle::neutral, false)),
                                                         spacer(8),
                                                         view(FreshnessLabel{dateOf(last), now, false,
                                                             font(TextStyle::caption)})}),
                                                    fixed(chart(compact), std::nullopt, 150)}),
                                        16),
                                  360, std::nullopt),
        24, CorlaColor::solidGlass, Corla::Elevation::floating);
    // The override applies to the widget alone: the lambda changes its own copy of the context,
    // and the rest of the page keeps the original. The old history is passed in so that
    // SampleFacts::make doesn't generate readings in its place.
    const El widget = withContext(embed(SmallWidgetSample(old.feed, now, old.history)), [](RenderContext c) {
        c.reduceTransparency = true;
        return c;
    });
    return padding(hstack(VAlign::top, 16, {cardOf(padding(fixed(chart(full), std::nullopt, 280), 16)), popover, widget}),
        24);
}

El CompactChartGallery::body(const RenderContext&) const
{
    const GalleryOldFeed old = GalleryOldFeed::make(now, now - 50'400, 124, 6);
    const GlucoseFeed rising = galleryFeed(DemoScenario::risingHigh, now);
    const GlucoseFeed falling = galleryFeed(DemoScenario::fallingLow, now);
    GridSpec spec;
    spec.horizontalSpacing = 24;
    spec.verticalSpacing = 24;
    spec.alignment = HAlign::leading;
    spec.rowAlignment = VAlign::top;
    // The first row shows one rising feed at rest and with a hover 335 minutes ago. The second
    // shows a feed whose chip forces the paused header, and the old feed with its own history,
    // whose readings all precede the 12-hour window.
    const El cells = grid(spec,
        {{{embed(CompactPopoverSample(rising, now, std::nullopt)), embed(CompactPopoverSample(rising, now, 335))}},
            {{embed(CompactPopoverSample(falling, now, std::nullopt, std::nullopt, StatusChipKind::paused())),
                embed(CompactPopoverSample(old.feed, now, std::nullopt, old.history))}}});
    FrameSpec centred;
    centred.maxWidth = true;
    centred.maxHeight = true;
    return frame(padding(cells, 32), centred);
}

El SparklineGallery::body(const RenderContext&) const
{
    // The last reading is 18'060 s old, beyond the sparkline's 10'800 s, so the widgets made from
    // this feed have a last value but no reading inside the chart's window.
    const GalleryOldFeed lost = GalleryOldFeed::make(now, now - 18'000, 141, 3);
    GlucoseFeed emptyFeed;
    emptyFeed.patient = DemoDataSource::patient();
    emptyFeed.fetchedAt = now;
    std::vector<El> first;
    for (DemoScenario scenario :
        {DemoScenario::steady, DemoScenario::risingHigh, DemoScenario::urgentLow, DemoScenario::signalLoss}) {
        // No history is passed here, so each widget generates its own 3 hours of readings from the
        // scenario's current one.
        first.push_back(embed(SmallWidgetSample(galleryFeed(scenario, now), now)));
    }
    first.push_back(embed(MediumWidgetSample(galleryFeed(DemoScenario::fallingLow, now), now)));
    // The middle widget gets an empty vector on purpose: leaving the argument out would make
    // SampleFacts::make generate readings, and the case of a feed with no readings at all would be
    // lost.
    const El second = hstack(VAlign::top, 24,
        {embed(SmallWidgetSample(lost.feed, now, lost.history)),
            embed(SmallWidgetSample(emptyFeed, now, std::vector<GlucoseReading>{})),
            embed(MediumWidgetSample(lost.feed, now, lost.history))});
    FrameSpec centred;
    centred.maxWidth = true;
    centred.maxHeight = true;
    return frame(padding(vstack(HAlign::leading, 24, {hstack(VAlign::top, 24, first), second}), 32), centred);
}

} // namespace corla
