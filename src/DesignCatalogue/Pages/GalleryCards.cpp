/*
 * Builds gallery pages that show the design components with demo readings and fixed sample states.
 * Small helpers wrap views whose size depends on the offered width, so that stacks, grids and
 * cards can lay them out. The statistics page first computes its samples and then lays them out;
 * the other pages do both in body. Sample times are offsets from a page's now, which keeps the
 * states in step with each other.
 */
#include "DesignCatalogue/Pages/GalleryCards.h"

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "CorlaDesign/Chart/Views/GlucoseChart.h"
#include "CorlaDesign/Chart/Views/StatTile.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaDesign/Foundation/ColorStyles.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Views/EmptyState.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/SensorLifeView.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaDesign/Views/TrendBadge.h"

#include <cmath>

namespace corla {

using namespace kit;

namespace {

/// A view that lays its content out for the width it is offered (banners, empty states).
template <typename V>
El widthFitted(V v)
{
    // An unbounded width cannot serve as a size, so the view's own width stands in for it. The
    // height is asked for the width just chosen, since it depends on it.
    return fitted<V>(std::move(v), [](const V& view, QSizeF proposal, const RenderContext& c) {
        const double width = std::isfinite(proposal.width()) ? proposal.width() : view.sizeThatFits(c).width();
        return QSizeF(width, view.heightForWidth(width, c));
    });
}

El titledCard(const QString& title, El content)
{
    return galleryCard(vstack(HAlign::leading, 12, {text(title, Font::corlaCardTitle()), std::move(content)}));
}

/// A tile drawn at a fixed width, as tall as it asks.
El tile(StatTile t, double width)
{
    // The offered size is ignored: the width is the captured one, and just the height comes from
    // the tile. This keeps tiles in a grid equally wide whatever their text.
    return fitted<StatTile>(std::move(t),
        [width](const StatTile& v, QSizeF, const RenderContext& c) { return QSizeF(width, v.sizeThatFits(c).height()); });
}

// A callable that does nothing differs from an empty std::function. The sample buttons and banners
// get this one where an action should be present, and an empty function stands for no action.
std::function<void()> doesNothing()
{
    return [] {};
}

} // namespace

El timeInRangeBar(TimeInRangeBar bar)
{
    // Takes the offered width when it is finite and otherwise falls back to the bar's own size.
    return fitted<TimeInRangeBar>(std::move(bar), [](const TimeInRangeBar& v, QSizeF proposal, const RenderContext& c) {
        return std::isfinite(proposal.width()) ? v.sizeFor(proposal.width(), c) : v.sizeThatFits(c);
    });
}

std::optional<GlucoseStatistics> StatisticsGallery::statistics(
    const std::vector<GlucoseReading>& readings, const TargetRange& range, Date now, TimeInterval seconds)
{
    // The interval is given as start and length, so it ends at now. With now at 100,000 and 86,400
    // seconds it starts at 13,600.
    return GlucoseStatistics::compute(readings, range, DateInterval{now - seconds, seconds}, 300);
}

std::vector<GlucoseReading> StatisticsGallery::since(
    const std::vector<GlucoseReading>& readings, Date now, TimeInterval seconds)
{
    std::vector<GlucoseReading> kept;
    for (const GlucoseReading& r : readings) {
        // The limit itself is included: with now at 100,000 and 18,000 seconds, a reading at
        // 82,000 is kept. There is no upper limit, so readings after now pass too, and the order
        // stays as it was.
        if (r.date >= now - seconds) {
            kept.push_back(r);
        }
    }
    return kept;
}

StatisticsGallery::Samples StatisticsGallery::samples() const
{
    const TargetRange range = DemoDataSource::patient().targetRange;
    const auto fourteen = DemoDataSource::history(DemoScenario::steady, 14, now, systemLocalCalendar());
    // The feed's current reading is handed to galleryHistory, so the day's curve is built with the
    // same reading the feed shows.
    const GlucoseFeed feed = galleryFeed(DemoScenario::steady, now);
    const auto day = galleryHistory(now, feed.current, GalleryHistoryShape::typicalDay, 24);
    // The values fill Samples by position, so their order must follow its fields. The spans are
    // one day, fourteen days and one day again. The last one keeps just five hours of readings
    // (18,000 s) but measures them against a full day, which gives the sparse coverage of a sensor
    // started recently.
    return {range, statistics(day, range, now, 86'400), statistics(fourteen, range, now, 1'209'600),
        statistics(since(day, now, 18'000), range, now, 86'400)};
}

El StatisticsGallery::page(const Samples& s, const RenderContext& context)
{
    std::vector<El> cards;
    // Statistics that could not be computed leave their cards out instead of showing them empty.
    if (s.day) {
        cards.push_back(titledCard(QStringLiteral("Today"),
            timeInRangeBar(TimeInRangeBar(s.day->timeInRange, s.targetRange, GlucoseUnit::mgdL, TimeInRangeBar::Style::full,
                std::nullopt))));
    }
    // Both cards draw the same fourteen days. The first differs from the day card in its unit, the
    // second in its compact style.
    if (s.fourteenDays) {
        cards.push_back(titledCard(QStringLiteral("14 Days · mmol/L"),
            timeInRangeBar(TimeInRangeBar(s.fourteenDays->timeInRange, s.targetRange, GlucoseUnit::mmolL,
                TimeInRangeBar::Style::full, std::nullopt))));
        cards.push_back(titledCard(QStringLiteral("Compact"),
            timeInRangeBar(TimeInRangeBar(s.fourteenDays->timeInRange, s.targetRange, GlucoseUnit::mgdL,
                TimeInRangeBar::Style::compact, std::nullopt))));
    }
    // This card is added without a test for presence. The optional goes to the bar as it is, and
    // the bar has to cope with an absent value, as the next card shows on purpose.
    cards.push_back(titledCard(QStringLiteral("Today · New Sensor"),
        timeInRangeBar(TimeInRangeBar(s.newSensor, s.targetRange, GlucoseUnit::mgdL, TimeInRangeBar::Style::full))));
    cards.push_back(titledCard(QStringLiteral("No Readings Yet"),
        timeInRangeBar(TimeInRangeBar(std::optional<GlucoseStatistics>(), s.targetRange, GlucoseUnit::mgdL,
            TimeInRangeBar::Style::full))));
    // The cards share a column 470 wide whose height is left to the content.
    std::vector<El> columns{fixed(vstack(HAlign::leading, 16, cards), 470, std::nullopt, Alignment::topLeading())};

    // Without the fourteen-day statistics the tile column is left out, and the page consists of
    // the cards alone.
    if (s.fourteenDays) {
        const GlucoseStatistics& f = *s.fourteenDays;
        const QLocale& locale = context.locale;
        // Put together by hand, unlike the other tiles, which come from StatTile's own functions.
        // The count and the percentage both use the context's locale, so their digits and
        // separators agree. The cast picks one overload of QLocale::toString.
        const StatTile readings(QStringLiteral("Readings"), locale.toString(static_cast<qlonglong>(f.count)),
            std::nullopt, GlucoseText::percent(f.coverage, locale) + QStringLiteral(" sensor coverage"),
            std::string("waveform"), CorlaColor::card, std::nullopt);
        // Two tiles and the gap between them fill the column exactly: (380 - 12) / 2 = 184, and
        // 184 + 12 + 184 = 380. Change this together with the spacing and the column width below.
        constexpr double tileWidth = (380 - 12) / 2.0;
        GridSpec spec;
        spec.horizontalSpacing = 12;
        spec.verticalSpacing = 12;
        spec.fillsCells = true;
        // Three rows of two tiles. The average appears twice, once per unit, so that both number
        // formats can be compared.
        columns.push_back(fixed(grid(spec,
                                    {{{tile(StatTile::average(f, GlucoseUnit::mgdL, CorlaColor::card, locale), tileWidth),
                                         tile(StatTile::timeInRange(f, s.targetRange, GlucoseUnit::mgdL, CorlaColor::card,
                                                  locale),
                                             tileWidth)}},
                                        {{tile(StatTile::gmi(f, CorlaColor::card, locale), tileWidth),
                                            tile(StatTile::variability(f, CorlaColor::card, locale), tileWidth)}},
                                        {{tile(readings, tileWidth),
                                            tile(StatTile::average(f, GlucoseUnit::mmolL, CorlaColor::card, locale),
                                                tileWidth)}}}),
            380, std::nullopt, {HAlign::center, VAlign::top}));
    }
    return GalleryPage{QStringLiteral("Time in Range & Statistics"),
        QStringLiteral("Five consensus bands with their goals, and the numbers behind them. Computed time-weighted from "
                       "demo data."),
        hstack(VAlign::top, 16, columns)}
        .element();
}

// The samples are computed anew on each call. A caller that already has them can go to page
// directly.
El StatisticsGallery::body(const RenderContext& context) const { return page(samples(), context); }

El ChipsAndBannersGallery::body(const RenderContext&) const
{
    // Read once, so that the feeds, the chips made from readings and the end of the pause all
    // refer to the same moment.
    const Date now = galleryNow();
    using Size = StatusChip::Size;
    const auto chips = [](const std::vector<StatusChipKind>& kinds, Size size) {
        std::vector<El> items;
        for (const StatusChipKind& kind : kinds) {
            items.push_back(view(StatusChip(kind, size)));
        }
        return items;
    };
    std::vector<StatusChipKind> bands;
    for (RangeStatus status : allRangeStatuses) {
        bands.push_back(StatusChipKind::glucose(status));
    }
    // A copy, because the demo chip belongs in the regular row alone; bands is used again for the
    // small chips below.
    std::vector<StatusChipKind> first = bands;
    first.push_back(StatusChipKind::demo());
    std::vector<El> scenarioChips;
    for (DemoScenario scenario : {DemoScenario::fallingLow, DemoScenario::stale, DemoScenario::signalLoss}) {
        const GlucoseFeed feed = galleryFeed(scenario, now);
        // A scenario without a current reading has nothing to make a chip from and is skipped.
        if (feed.current) {
            scenarioChips.push_back(view(
                StatusChip::fromReading(*feed.current, DemoDataSource::patient().targetRange, now, Size::small)));
        }
    }
    // The small band chips go after the scenario chips, in the same row.
    for (El& e : chips(bands, Size::small)) {
        scenarioChips.push_back(e);
    }
    const El chipRows = vstack(HAlign::leading, 8,
        {hstack(VAlign::center, 8, chips(first, Size::regular)),
            hstack(VAlign::center, 8,
                chips({StatusChipKind::signalLost(), StatusChipKind::paused(), StatusChipKind::pausedUntil(now + 540),
                          StatusChipKind::offline(), StatusChipKind::delayed(540)},
                    Size::regular)),
            hstack(VAlign::center, 8,
                chips({StatusChipKind::sensorWarmingUp(2'520), StatusChipKind::sensorEndingSoon(19'200),
                          StatusChipKind::sensorEnded()},
                    Size::regular)),
            hstack(VAlign::center, 8, scenarioChips)});

    // withAction chooses between a callable that does nothing and an empty function, so one helper
    // can build banners with and without an action.
    const auto errorBanner = [](const CorlaError& error, ErrorBanner::Style style, bool withAction) {
        return ErrorBanner::forError(error, style, std::nullopt, withAction ? doesNothing() : std::function<void()>());
    };
    // Each banner passes through widthFitted, so it takes the width the column offers and works
    // out its height from that. The rate limit and the notice are built without an action.
    const El banners = vstack(HAlign::center, 8,
        {widthFitted(errorBanner(CorlaError::missingCredentials(), ErrorBanner::Style::banner, true)),
            widthFitted(errorBanner(CorlaError::invalidCredentials(), ErrorBanner::Style::banner, true)),
            widthFitted(errorBanner(CorlaError::termsAcceptanceRequired(), ErrorBanner::Style::banner, true)),
            widthFitted(errorBanner(CorlaError::network("The Internet connection appears to be offline."),
                ErrorBanner::Style::banner, true)),
            widthFitted(errorBanner(CorlaError::rateLimited(540), ErrorBanner::Style::banner, false)),
            widthFitted(ErrorBanner::notice(QStringLiteral("clock.badge.exclamationmark"),
                QStringLiteral("Waiting for New Readings"),
                QStringLiteral("LibreLinkUp has nothing newer than 13:58. The phone may be out of range of the sensor or "
                               "offline. Quarnel Brenlowe keeps checking every minute."),
                ErrorBanner::Style::banner, std::nullopt, false, {}))});
    // These go through view instead of widthFitted, as they stand side by side and do not fill the
    // column.
    const El compact = hstack(VAlign::top, 12,
        {view(errorBanner(CorlaError::server(502, std::nullopt), ErrorBanner::Style::compact, true)),
            view(errorBanner(CorlaError::noConnectedPatients(), ErrorBanner::Style::compact, true)),
            view(errorBanner(CorlaError::unsupportedAppVersion("4.17.0"), ErrorBanner::Style::compact, false))});

    return GalleryPage{QStringLiteral("Chips & Banners"),
        QStringLiteral("Glucose chips carry status colour (urgent low is solid); every other state stays neutral, firmer "
                       "when readings have stopped. Each error says what happened and what to do; notices share the "
                       "banner."),
        vstack(HAlign::leading, 24,
            {GallerySection{QStringLiteral("Status chips"), chipRows}.element(),
                GallerySection{QStringLiteral("Banners"), banners}.element(),
                GallerySection{QStringLiteral("Compact, for the popover and the widget"), compact}.element()})}
        .element();
}

El EmptyStatesGallery::body(const RenderContext&) const
{
    // Fixes the style and the remaining fields for the cards of the upper row, so callers give
    // just symbol, texts and actions. The strings and actions are taken by value and moved on into
    // the state.
    const auto topCard = [](QString symbolName, QString title, QString message, std::vector<EmptyStateAction> actions) {
        EmptyState state{std::move(symbolName), std::move(title), std::move(message), std::move(actions),
            EmptyState::Style::standard, std::nullopt, false};
        FrameSpec spec;
        spec.maxWidth = true;
        // A minimum, not a fixed height: short cards reach 236 and longer text can still make a
        // card taller. With the top alignment, symbols and titles begin level even when one card
        // has a button and its neighbour has none.
        spec.minHeight = 236;
        spec.alignment = {HAlign::center, VAlign::top};
        // QMarginsF takes left, top, right and bottom, so the padding of 16 is above and below
        // only.
        return onCard(frame(padding(widthFitted(std::move(state)), QMarginsF(0, 16, 0, 16)), spec),
            CardSurface{18, CorlaColor::card, Corla::Elevation::flat});
    };
    // The tint is set on the context of this card alone. The function gets a copy of the context
    // and returns the changed one, so the neighbouring cards keep theirs.
    const El signIn = withContext(
        topCard(QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("Sign In to LibreLinkUp"),
            QStringLiteral("Use the follower account that receives this sensor's readings."),
            {EmptyStateAction{QStringLiteral("Sign In…"), true, doesNothing()}}),
        [](RenderContext c) { return corlaTint(c, CorlaColor::accentFill); });
    const El first = cardRow(12,
        {topCard(QStringLiteral("chart.xyaxis.line"), QStringLiteral("No Readings Yet"),
             QStringLiteral("Readings appear here a minute or so after the sensor shares them with LibreLinkUp."), {}),
            topCard(QStringLiteral("antenna.radiowaves.left.and.right.slash"), QStringLiteral("Signal Lost"),
                QStringLiteral("Keep the phone near the sensor and check that LibreLink is running. Readings resume "
                               "automatically."),
                {}),
            signIn});

    // Takes a finished EmptyState, since the two cards of the lower row differ in style, footnote
    // and last flag. The width is left open and the height held at 400, so both cards end level.
    const auto bottomCard = [](EmptyState state) {
        FrameSpec wide;
        wide.maxWidth = true;
        return onCard(fixed(frame(widthFitted(std::move(state)), wide), std::nullopt, 400),
            CardSurface{18, CorlaColor::window, Corla::Elevation::flat});
    };
    // The second card takes its message from the network error's own recovery suggestion, so a
    // change of that text shows here without an edit.
    const El second = hstack(VAlign::center, 16,
        {bottomCard(EmptyState{QStringLiteral("antenna.radiowaves.left.and.right"),
             QStringLiteral("Connecting to LibreLinkUp"),
             QStringLiteral("Signing in and fetching the latest readings. This usually takes a few seconds."), {},
             EmptyState::Style::standard, std::nullopt, true}),
            bottomCard(EmptyState{QStringLiteral("wifi.exclamationmark"), QStringLiteral("Can’t Reach LibreLinkUp"),
                QString::fromStdString(CorlaError::network("Offline").recoverySuggestion()),
                {EmptyStateAction{QStringLiteral("Try Again"), false, doesNothing()}}, EmptyState::Style::prominent,
                QStringLiteral("Quarnel Brenlowe tries again on its own in 1 min."), false})});
    // This page returns its stack without a GalleryPage around it, so it brings its own outer
    // padding.
    return padding(vstack(HAlign::center, 16, {first, second}), 24);
}

std::string SensorLifeGallery::standardSerial() { return "0M2Q7K4T9A"; }
std::string SensorLifeGallery::secondSerial() { return "3HX8B1N5RC"; }

// Each dated sample is described by its age, and the start is worked out as now minus that age. A
// sample therefore stays in its state whatever now is.
SensorInfo SensorLifeGallery::sensor(Sample sample) const
{
    constexpr TimeInterval fourteenDays = 1'209'600;
    constexpr TimeInterval warmup = 3'600;
    const auto standard = [&](TimeInterval age) {
        return SensorInfo{standardSerial(), now - age, fourteenDays, warmup};
    };
    switch (sample) {
    case Sample::middle:
        // An age of 9 days, 6 hours and 18 minutes, which leaves 4 days, 17 hours and 42 minutes
        // of the fourteen days.
        return standard(800'280);
    case Sample::warmingUp:
        // 18 minutes into a warm-up of 60, so 42 minutes remain.
        return standard(1'080);
    case Sample::lastDay:
        // 1,209,600 - 1,190,520 = 19,080 s are left, or 5 hours and 18 minutes.
        return standard(1'190'520);
    case Sample::justEnded:
        // 7,200 s, or two hours, past the end of the fourteen days.
        return standard(1'216'800);
    case Sample::endedADayAgo:
        // 93,600 s, or 26 hours, past the end.
        return standard(1'303'200);
    case Sample::fifteenDay:
        // The one sample with a longer life: 1,296,000 s are fifteen days, of which 4 days and 2
        // hours have passed. It has the second serial, so it does not look like the standard
        // sensor.
        return SensorInfo{secondSerial(), now - 352'800, 1'296'000, warmup};
    case Sample::undated:
        // Without a start date no age can be worked out, which shows how the view deals with an
        // unknown one.
        return SensorInfo{std::nullopt, std::nullopt, fourteenDays, warmup};
    }
    // Reached only by a value outside the cases above; it gives the function a result on that path
    // too.
    return standard(0);
}

El SensorLifeGallery::body(const RenderContext&) const
{
    const auto card = [this](Sample sample) {
        const SensorLifeView life{sensor(sample), SensorLifeView::Style::full, now, 340};
        return onCard(padding(view(life), 16), CardSurface{18, CorlaColor::card, Corla::Elevation::flat});
    };
    GridSpec spec;
    spec.horizontalSpacing = 12;
    spec.verticalSpacing = 12;
    spec.fillsCells = true;
    const El cards = grid(spec,
        {{{card(Sample::middle), card(Sample::warmingUp)}}, {{card(Sample::lastDay), card(Sample::justEnded)}},
            {{card(Sample::fifteenDay), card(Sample::undated)}}});
    std::vector<El> compact;
    // The sensor that ended a day ago appears in this list alone, while the one that has just
    // ended and the fifteen-day one are in the grid alone.
    for (Sample sample : {Sample::middle, Sample::warmingUp, Sample::lastDay, Sample::endedADayAgo, Sample::undated}) {
        compact.push_back(view(SensorLifeView{sensor(sample), SensorLifeView::Style::compact, now, 300}));
    }
    return GalleryPage{QStringLiteral("Sensor Life"),
        QStringLiteral("Day by day across the sensor's fourteen days, with warm-up and the last day called out. Chrome, "
                       "so it wears the accent, not a status colour."),
        vstack(HAlign::leading, 24,
            {cards, GallerySection{QStringLiteral("Compact"), vstack(HAlign::leading, 8, compact)}.element()})}
        .element();
}

El IncreaseContrastGallery::body(const RenderContext&) const
{
    const TargetRange range = DemoDataSource::patient().targetRange;
    const GlucoseFeed feed = galleryFeed(DemoScenario::steady, now);
    // Twelve hours of readings, the same span as the chart's window below; change the two
    // together.
    const auto readings = galleryHistory(now, feed.current, GalleryHistoryShape::typicalDay, 12);

    std::vector<El> chips;
    for (RangeStatus status : allRangeStatuses) {
        chips.push_back(view(StatusChip(StatusChipKind::glucose(status))));
    }
    chips.push_back(view(StatusChip(StatusChipKind::signalLost())));
    chips.push_back(view(StatusChip(StatusChipKind::paused())));

    std::vector<El> badges;
    const std::array<TrendArrow, 5> trends{TrendArrow::fallingQuickly, TrendArrow::falling, TrendArrow::stable,
        TrendArrow::rising, TrendArrow::risingQuickly};
    for (std::size_t i = 0; i < trends.size(); ++i) {
        // Arrow and status are paired by index, from falling quickly with the first status to
        // rising quickly with the fifth. allRangeStatuses must therefore have at least as many
        // entries as trends.
        badges.push_back(view(TrendBadge::make(trends[i], allRangeStatuses[i], 34.0, true)));
    }
    // The unknown arrow has no place in the pairing above, so it is added by itself with a status
    // chosen for it.
    badges.push_back(view(TrendBadge::make(TrendArrow::unknown, RangeStatus::inRange, 34.0, true)));
    // Takes up the free width, which moves the value after it to the far end of the row.
    badges.push_back(spacer());
    badges.push_back(view(GlucoseValueView(118, GlucoseUnit::mgdL, GlucoseValueSize::large, Freshness::stale(540),
        RangeStatus::inRange, GlucoseValueStyle::neutral, false)));

    GlucoseChart chart;
    chart.readings = readings;
    chart.targetRange = range;
    // 43,200 s are twelve hours. The highlighted date, 33,600 s or 9 hours and 20 minutes before
    // now, has to lie within them to fall on the visible part of the chart.
    chart.window = 43'200;
    chart.style = GlucoseChart::Style::full;
    chart.now = now;
    chart.highlightedDate = now - 33'600;
    // The chart takes the width it is offered, so the height has to be given here.
    const El chartCard = galleryCard(vstack(HAlign::leading, 4,
        {text(QStringLiteral("Last 12 Hours"), Font::corlaCardTitle()), fixed(greedy(chart), std::nullopt, 230)}));

    const El page = GalleryPage{QStringLiteral("Increase Contrast"),
        QStringLiteral("Deeper fills, 7:1 text, outlined chips, ringed badges, solid empty rings, stronger hairlines and "
                       "gridlines."),
        vstack(HAlign::leading, 24,
            {hstack(VAlign::center, 8, chips), hstack(VAlign::center, 16, badges), chartCard})}
                        .element();
    // The contrast is raised on a copy of the context and applies to the whole page, title
    // included. The views are built above in the ordinary way and take no setting of their own.
    return withContext(page, [](RenderContext c) {
        c.contrast = ColorSchemeContrast::increased;
        return c;
    });
}

} // namespace corla
