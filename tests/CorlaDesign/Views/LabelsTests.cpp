/*
 * Checks the small status labels of the design library: the change since the last reading, how old
 * the reading is, and the status chips. Most tests build a label as a plain value, hand it a
 * RenderContext carrying the moment, time zone and display settings, and compare the texts, spoken
 * labels, symbols and colours that come back. Many are tables of cases, one row per boundary. A
 * label given its own moment ignores the context's clock, while one without follows it and reports
 * when it next needs drawing. A few tests go through ViewHost, which adds what needs a host:
 * transitions between two views, accessible text and tooltips.
 */
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Views/Labels.h"
#include "CorlaDesign/Rendering/ViewHost.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace corla;

namespace {

// Builds a context with a chosen moment and UTC, so that the clock times in the texts don't depend
// on the machine's time zone. Fields not set here keep their defaults, and tests that need other
// contrast or motion settings change a copy.
RenderContext labelsAt(Date now)
{
    RenderContext c;
    c.now = now;
    c.timeZone = QTimeZone::utc();
    return c;
}

// Turns a UTC calendar time into a Date in whole seconds since 1970. Dates are plain numbers here,
// so a test can write "reading + 60" for one minute later.
Date utcDate(int y, int mo, int d, int h, int mi)
{
    return static_cast<Date>(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Delta label

TEST(DeltaLabel, TextsOfChangeAndInterval)
{
    const RenderContext c = labelsAt(0);
    struct Case {
        std::optional<double> delta;
        GlucoseUnit unit;
        double interval;
        DeltaLabel::Style style;
        const char* change;
        const char* rest;
        const char* spoken;
    };
    // The change is given in mg/dL whatever the display unit: 18.0182 reads as +1.0 mmol/L. The
    // sign follows the rounded text, so 0.3 mg/dL becomes ±0 and 0.5 mg/dL, about 0.03 mmol/L,
    // becomes ±0.0, both spoken as unchanged. Minutes round to the nearest with one as the least
    // shown: 89 s gives 1, 90 s gives 2, and 0 s still reads "in 1 min". The compact style drops
    // the unit from the visible text but not from the spoken one.
    const Case cases[] = {
        { 5, GlucoseUnit::mgdL, 900, DeltaLabel::Style::full, "+5", "mg/dL in 15 min",
            "up 5 milligrams per deciliter in 15 minutes" },
        { 5, GlucoseUnit::mgdL, 900, DeltaLabel::Style::compact, "+5", "in 15 min",
            "up 5 milligrams per deciliter in 15 minutes" },
        { 0.3, GlucoseUnit::mgdL, 0, DeltaLabel::Style::compact, "\u00B10", "in 1 min", "unchanged in 1 minute" },
        { 0.5, GlucoseUnit::mmolL, 90, DeltaLabel::Style::compact, "\u00B10.0", "in 2 min", "unchanged in 2 minutes" },
        { -4, GlucoseUnit::mgdL, 89, DeltaLabel::Style::compact, "\u22124", "in 1 min",
            "down 4 milligrams per deciliter in 1 minute" },
        { 18.0182, GlucoseUnit::mmolL, 1800, DeltaLabel::Style::full, "+1.0", "mmol/L in 30 min",
            "up 1.0 millimoles per liter in 30 minutes" },
        { std::nullopt, GlucoseUnit::mgdL, 900, DeltaLabel::Style::full, "", "No change data", "Not available" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rest);
        const DeltaLabel label { k.delta, k.unit, k.interval, k.style };
        // A label without a change returns no text at all, and value_or turns that into an empty
        // string to match the "" of the last row.
        EXPECT_EQ(label.changeText(c).value_or(QString()), k.change);
        EXPECT_EQ(label.intervalText(), k.rest);
        EXPECT_EQ(label.accessibility(c).label, "Change");
        EXPECT_EQ(label.accessibility(c).value, k.spoken);
    }
    // Converting NaN or a number too large for the integer type is undefined in C++, so both must
    // be caught before the cast. NaN gives 0 and huge values stop at one billion, which still fits
    // in 32 bits.
    EXPECT_EQ(DeltaLabel::wholeMinutes(std::numeric_limits<double>::quiet_NaN()), 0) << "never undefined behaviour";
    EXPECT_EQ(DeltaLabel::wholeMinutes(1e300), 1'000'000'000);
}

// A new change hands over from the one before it (a cross-fade between "−4" and "+5"); the
// label never counts through changes nobody measured.
TEST(DeltaLabel, ANewChangeCrossFadesWithTheOneBefore)
{
    ViewHost host(DeltaLabel { -4, GlucoseUnit::mgdL, 900, DeltaLabel::Style::full });
    host.show();
    const DeltaLabel next { 5, GlucoseUnit::mgdL, 900, DeltaLabel::Style::full };
    host.setView(next);
    // The lookup below needs a running transition, so the test stops here if there is none.
    ASSERT_TRUE(host.isAnimating());
    const RenderContext moving = host.paintContext();
    // The transition is found by its string key, so this name must match the one the label uses
    // for its change. Its ends are the old and new values, -4 and 5.
    const auto change = moving.transition(QStringLiteral("deltaLabel.change"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->from, -4);
    EXPECT_EQ(change->to, 5);
    EXPECT_EQ(next.changeText(moving), "+5") << "the text is the measured change, whatever the animation";
}

// ---------------------------------------------------------------------------------------
// Freshness label

TEST(FreshnessLabel, StatesTextsAndSpokenLabels)
{
    const Date reading = utcDate(2026, 1, 19, 10, 0);
    struct Case {
        const char* name;
        std::optional<Date> readingDate;
        double age;
        FreshnessContent::State state;
        const char* text;
        const char* spoken;
    };
    // Age is the label's moment minus the reading's date. A reading 60 s in the future counts as
    // fresh and reads "Just now". The limits belong to the older state: 299 s is fresh but 300 s
    // is stale, and 1200 s is already lost. Minutes are cut down here, not rounded, so 299 s reads
    // 4 min; the delta label rounds instead.
    const Case cases[] = {
        { "none", std::nullopt, 0, FreshnessContent::State::none, "No readings yet", "No readings yet" },
        { "future", reading + 60, 0, FreshnessContent::State::fresh, "Just now", "Measured just now" },
        { "299 s", reading, 299, FreshnessContent::State::fresh, "4 min ago", "Measured 4 minutes ago" },
        { "300 s", reading, 300, FreshnessContent::State::stale, "5 min ago", "Out of date. Measured 5 minutes ago" },
        { "7 min", reading, 420, FreshnessContent::State::stale, "7 min ago", "Out of date. Measured 7 minutes ago" },
        { "1200 s", reading, 1200, FreshnessContent::State::signalLost, "Signal lost \u00B7 20 min",
            "Signal lost. Last reading 20 minutes ago" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The second field fixes the label's moment. The context below says 0, so these texts come
        // out right only if the fixed moment wins over the context's.
        const FreshnessLabel label { k.readingDate, reading + k.age, true };
        const RenderContext c = labelsAt(0);
        const FreshnessContent content = label.content(c);
        EXPECT_EQ(content.state(), k.state);
        EXPECT_EQ(content.text(c), k.text);
        EXPECT_EQ(label.accessibility(c).label, k.spoken);
        EXPECT_FALSE(label.nextRedraw(c)) << "drawn for its fixed moment only";
        // The dot marks a fresh reading only; stale, lost and missing ones go without it.
        EXPECT_EQ(content.showsDot(), k.state == FreshnessContent::State::fresh);
    }
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments. The character before AM is a narrow no-break space, so an ordinary space would
    // not match.
    EXPECT_EQ((FreshnessLabel { reading, reading + 420 }.helpText(labelsAt(0))), QStringLiteral("Measured at 10:00\u202FAM"));
    EXPECT_TRUE((FreshnessLabel { std::nullopt, reading }.helpText(labelsAt(0))).isEmpty());

    // The stale label and the pill are symbol labels; only the pill has a background.
    const RenderContext c = labelsAt(0);
    EXPECT_EQ((FreshnessContent { reading, reading + 420 }.tightLabel(c).symbol), "clock");
    EXPECT_EQ(
        (FreshnessContent { reading, reading + 1500 }.tightLabel(c).symbol), "antenna.radiowaves.left.and.right.slash");
    EXPECT_EQ((FreshnessContent { reading, reading + 420 }.tightLabel(c).titleColor),
        foregroundColor(ForegroundStyle::primary, c));
}

// A live label has no moment of its own: it takes the context's and corrects the reading's date by
// the service clock offset.
TEST(FreshnessLabel, LiveLabelFollowsTheLocalAgeScheduleAndDotStillsWhenAsked)
{
    // Service clock 30 s ahead: the reading's local date is 30 s earlier.
    RenderContext c = labelsAt(1'000'000);
    c.serviceClockOffset = 30;
    // The reading is stamped 999,930 by the service clock, which is 999,900 locally, so at
    // 1,000,000 its age is 100 s. Without the correction the age would come out as 70 s.
    const FreshnessLabel live { 1'000'000 - 100 + 30, std::nullopt, true };
    EXPECT_EQ(live.content(c).age(), 100);
    // The text next changes when the age reaches a full minute: 120 s, at 999,900 + 120 =
    // 1,000,020.
    EXPECT_EQ(live.nextRedraw(c), 1'000'000 + 20);
    EXPECT_FALSE((FreshnessLabel { std::nullopt, std::nullopt }.nextRedraw(c))) << "no reading: nothing to follow";

    // The dot's breathing shows up as an animation channel that repeats forever, so looking for
    // such a channel tells whether the label moves on its own.
    const auto breathes = [](const RenderContext& context) {
        const FreshnessLabel label { 1'000'000 - 100 + 30, std::nullopt, true };
        for (const AnimationChannel& channel : label.animationChannels(context)) {
            if (channel.repeatsForever) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(breathes(c));
    RenderContext reduced = c;
    reduced.reduceMotion = true;
    EXPECT_FALSE(breathes(reduced));
    // A snapshot has to come out the same each time, so an endless animation is left out there
    // just as with reduced motion.
    RenderContext snapshot = c;
    snapshot.isSnapshotRendering = true;
    EXPECT_FALSE(breathes(snapshot));
    EXPECT_TRUE(live.content(reduced).showsDot()) << "the dot stays, still";
    EXPECT_DOUBLE_EQ(LiveIndicator::opacity(0), 1);
}

// ---------------------------------------------------------------------------------------
// Status chips

TEST(StatusChipKind, TitlesSpokenTitlesAndSymbols)
{
    // The pause time is written in the style of this locale and in this zone, so both are fixed:
    // 21:41 UTC must read 9:41 PM.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    struct Case {
        StatusChipKind kind;
        const char* title;
        const char* spoken;
        const char* symbol;
        StatusChipKind::ColorGroup group;
    };
    using G = StatusChipKind::ColorGroup;
    // Ages and remaining times are in seconds: a delay of 30 s reads "now" and 420 s reads 7 min,
    // 1800 s of warm-up reads 30 min, and 7200 s reads 2 h. Visible and spoken titles may differ,
    // as the spoken one gives the whole sentence. Of the glucose kinds, only urgent low has a
    // colour group of its own; the others share the band group.
    const Case cases[] = {
        { StatusChipKind::glucose(RangeStatus::urgentLow), "Urgent low", "Urgent low", "exclamationmark.triangle.fill",
            G::urgent },
        { StatusChipKind::glucose(RangeStatus::low), "Low", "Low", "circle.bottomhalf.filled", G::band },
        { StatusChipKind::glucose(RangeStatus::inRange), "In range", "In range", "checkmark.circle.fill", G::band },
        { StatusChipKind::glucose(RangeStatus::high), "High", "High", "circle.tophalf.filled", G::band },
        { StatusChipKind::glucose(RangeStatus::veryHigh), "Very high", "Very high", "exclamationmark.circle.fill",
            G::band },
        { StatusChipKind::signalLost(), "Signal lost", "Signal lost", "antenna.radiowaves.left.and.right.slash",
            G::neutral },
        { StatusChipKind::delayed(30), "Delayed now", "Readings delayed, last one just now",
            "clock.badge.exclamationmark", G::quiet },
        { StatusChipKind::delayed(420), "Delayed 7 min", "Readings delayed, last one 7 minutes ago",
            "clock.badge.exclamationmark", G::quiet },
        { StatusChipKind::sensorWarmingUp(std::nullopt), "Sensor warming up", "Sensor warming up", "hourglass",
            G::quiet },
        { StatusChipKind::sensorWarmingUp(1800), "Warming up \u00B7 30 min", "Sensor warming up, ready in 30 minutes",
            "hourglass", G::quiet },
        { StatusChipKind::sensorEndingSoon(7200), "Sensor ends in 2 h", "Sensor ends in 2 hours",
            "sensor.tag.radiowaves.forward", G::quiet },
        { StatusChipKind::sensorEnded(), "Sensor ended", "Sensor ended", "xmark.circle", G::neutral },
        { StatusChipKind::offline(), "Offline", "Offline, readings resume automatically", "wifi.slash", G::quiet },
        { StatusChipKind::paused(), "Paused", "Readings paused", "pause.circle", G::neutral },
        { StatusChipKind::pausedUntil(utcDate(2026, 1, 19, 21, 41)), "Paused until 9:41\u202FPM",
            "Readings paused until 9:41\u202FPM", "pause.circle", G::neutral },
        { StatusChipKind::demo(), "Demo data", "Demo data", "testtube.2", G::quiet },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        EXPECT_EQ(k.kind.title(english, utc), k.title);
        EXPECT_EQ(k.kind.spokenTitle(english, utc), k.spoken);
        EXPECT_EQ(k.kind.symbolName(), k.symbol);
        EXPECT_EQ(k.kind.colorGroup(), k.group);
    }
    // Equality takes in the value a kind carries, not just which kind it is, so delays of 300 s
    // and 360 s are different.
    EXPECT_NE(StatusChipKind::delayed(300), StatusChipKind::delayed(360));
    EXPECT_EQ(StatusChipKind::delayed(300), StatusChipKind::delayed(300));
    // Four entries go in and the repeated 300 s delay is dropped, which leaves three. This needs a
    // hash that agrees with equality.
    std::unordered_set<StatusChipKind> set { StatusChipKind::delayed(300), StatusChipKind::delayed(360),
        StatusChipKind::delayed(300), StatusChipKind::paused() };
    EXPECT_EQ(set.size(), 3u);
}

TEST(StatusChip, FromAReadingByAgeAndBand)
{
    struct Case {
        double mgdL;
        double age;
        StatusChipKind kind;
    };
    // Age is decided before the glucose band: 120 mg/dL is in range at 299 s, delayed from 300 s
    // and signal lost from 1200 s. A reading dated 60 s ahead counts as fresh. At age 0 the band
    // edges show: 53.9 is urgent low and 54 is low, 70 and 180 are both in range, 250 is still
    // high and 250.1 is very high.
    const Case cases[] = {
        { 120, 299, StatusChipKind::glucose(RangeStatus::inRange) },
        { 120, 300, StatusChipKind::delayed(300) },
        { 120, 1199, StatusChipKind::delayed(1199) },
        { 120, 1200, StatusChipKind::signalLost() },
        { 120, -60, StatusChipKind::glucose(RangeStatus::inRange) },
        { 53.9, 0, StatusChipKind::glucose(RangeStatus::urgentLow) },
        { 54, 0, StatusChipKind::glucose(RangeStatus::low) },
        { 70, 0, StatusChipKind::glucose(RangeStatus::inRange) },
        { 180, 0, StatusChipKind::glucose(RangeStatus::inRange) },
        { 250, 0, StatusChipKind::glucose(RangeStatus::high) },
        { 250.1, 0, StatusChipKind::glucose(RangeStatus::veryHigh) },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.age);
        const GlucoseReading reading { 5'000, k.mgdL, std::nullopt };
        // With a moment given, the kind is settled from that age, and the context's 0 must not
        // change it.
        const auto fixed = StatusChip::fromReading(reading, TargetRange::standard, 5'000 + k.age);
        EXPECT_EQ(fixed.kind, k.kind);
        EXPECT_EQ(fixed.drawnKind(labelsAt(0)), k.kind) << "the fixed moment holds";
        // Without a moment, the chip works out its kind from the context when drawn, so moving the
        // context to 5,000 plus the age must give the same answer as the fixed chip.
        const auto live = StatusChip::fromReading(reading, TargetRange::standard, std::nullopt);
        EXPECT_EQ(live.drawnKind(labelsAt(5'000 + k.age)), k.kind) << "a live chip follows the context's moment";
    }
    const auto live = StatusChip::fromReading({ 5'000, 120, std::nullopt }, TargetRange::standard, std::nullopt);
    EXPECT_EQ(live.nextRedraw(labelsAt(5'250)), 5'300) << "the reading turns 5 minutes old";
    EXPECT_EQ(live.accessibility(labelsAt(5'420)).label, "Readings delayed, last one 7 minutes ago");
    // A demo chip has nothing that depends on time, so it asks for no redraw.
    EXPECT_FALSE(StatusChip(StatusChipKind::demo()).nextRedraw(labelsAt(5'250)));
}

TEST(StatusChip, ColoursOfEachGroupAndContrast)
{
    const RenderContext light = labelsAt(0);
    RenderContext increased = light;
    increased.contrast = ColorSchemeContrast::increased;

    const auto demo = StatusChipContent { StatusChipKind::demo() }.colors(light);
    // rgb() puts an opaque alpha in the top byte; the mask removes it so that only red, green and
    // blue are compared.
    EXPECT_EQ(demo.background.rgb() & 0xFFFFFF, 0xECECEEu);
    EXPECT_EQ(demo.symbol, foregroundColor(ForegroundStyle::secondary, light));
    EXPECT_EQ(demo.title, foregroundColor(ForegroundStyle::primary, light));
    EXPECT_FALSE(demo.border);

    const auto urgent = StatusChipContent { StatusChipKind::glucose(RangeStatus::urgentLow) }.colors(increased);
    EXPECT_EQ(urgent.background,
        GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::urgentLow, PaletteVariant::lightIncreasedContrast));
    EXPECT_EQ(urgent.title,
        GlucosePalette::color(GlucoseColorRole::ink, RangeStatus::urgentLow, PaletteVariant::lightIncreasedContrast));
    EXPECT_FALSE(urgent.border) << "the urgent chip keeps its fill and no border";

    // The band group changes its build with contrast: normally a faint tint without a border, and
    // with increased contrast no fill but a border in the text colour.
    const auto inRange = StatusChipContent { StatusChipKind::glucose(RangeStatus::inRange) };
    const QColor text
        = GlucosePalette::color(GlucoseColorRole::text, RangeStatus::inRange, PaletteVariant::lightIncreasedContrast);
    EXPECT_EQ(inRange.colors(increased).background.alpha(), 0);
    EXPECT_EQ(inRange.colors(increased).border, text);
    const auto tinted = inRange.colors(light);
    EXPECT_FALSE(tinted.border);
    // The tolerance is for alpha stored in 8 bits, where rounding can be off by up to half a step,
    // about 0.002.
    EXPECT_NEAR(tinted.background.alphaF(), GlucosePalette::chipTintOpacity, 0.003);

    // On glass: the band colours of the increased-contrast palette, the tint of the real contrast.
    RenderContext glass = light;
    glass.isOnGlass = true;
    // On glass the title takes the stronger colour although the contrast setting is normal, but
    // the border still follows the setting and stays away.
    EXPECT_EQ(inRange.colors(glass).title, text);
    EXPECT_FALSE(inRange.colors(glass).border);

    // Neutral chips follow the same switch from fill to border, but the border is the hairline
    // colour, not the text colour.
    const auto neutral = StatusChipContent { StatusChipKind::paused() };
    EXPECT_EQ(neutral.colors(light).background, color(CorlaColor::neutralFill, PaletteVariant::light));
    EXPECT_EQ(neutral.colors(increased).border, color(CorlaColor::hairline, PaletteVariant::lightIncreasedContrast));
    EXPECT_EQ(neutral.colors(increased).background.alpha(), 0);

    // Sizes: padding and font by size; the chip is its label plus padding.
    const StatusChipContent regular { StatusChipKind::offline(), StatusChipContent::Size::regular };
    const StatusChipContent small { StatusChipKind::offline(), StatusChipContent::Size::small };
    const QSizeF label = regular.label(light).sizeThatFits(light);
    // The width is the label's plus 20, rounded up as a whole: a label 80.3 wide would give 101.
    EXPECT_NEAR(regular.sizeThatFits(light).width(), std::ceil(label.width() + 20), 1e-9);
    EXPECT_LT(small.sizeThatFits(light).height(), regular.sizeThatFits(light).height());
}

// A screen reader gets one element for the whole chip, with the spoken title in place of the
// shorter visible one.
TEST(StatusChip, OneElementReadAsItsSpokenTitleInTheHost)
{
    ViewHost host(StatusChip(StatusChipKind::offline()));
    EXPECT_EQ(host.accessibleText().label, "Offline, readings resume automatically");
    host.show();
    // Offline is in the quiet group and high in the band group, so the colours really differ and
    // there is something to animate.
    host.setView(StatusChip(StatusChipKind::glucose(RangeStatus::high)));
    EXPECT_TRUE(host.isAnimating()) << "a change of kind animates its colours";
}

// The host shows a view's help text as its tooltip: "Measured at …" over the freshness
// label, nothing over a label without a reading.
TEST(FreshnessLabel, TheHostShowsWhenTheReadingWasMeasured)
{
    constexpr Date now = 1'768'816'800; // 2026-01-19 10:00 UTC
    RenderContext c;
    c.timeZone = QTimeZone::utc();
    // The label has its own moment, so the context below needs only a time zone. The reading is
    // 240 s old, which puts it at 9:56.
    const FreshnessLabel label{now - 240, now};
    ViewHost host(label);
    // The context is set before the tooltip is read, since the clock time in it depends on the
    // time zone.
    host.setContext(c);
    EXPECT_EQ(host.toolTip(), label.helpText(c));
    EXPECT_TRUE(host.toolTip().startsWith(QStringLiteral("Measured at 9:56"))) << host.toolTip().toStdString();
    // Replacing the view must also clear the old tooltip, or it would go on giving the time of a
    // reading that is gone.
    host.setView(FreshnessLabel{std::nullopt, now});
    EXPECT_TRUE(host.toolTip().isEmpty());
}
