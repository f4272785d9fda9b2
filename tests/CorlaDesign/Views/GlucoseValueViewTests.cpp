/*
 * Checks how a glucose value is drawn, coloured, spoken and animated from the moment it is
 * measured until it is too old to show. The first tests read a GlucoseValueContent, the state for
 * a single moment, directly. A GlucoseValueView produces that content from ready values or from a
 * reading and a clock, and also names the moment when it next has to be redrawn. The last tests
 * put the view in a ViewHost, which runs the transitions between values and plans those redraws,
 * or feed the content hand-made transitions to inspect single frames.
 */
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Rendering/ViewHost.h"

#include <gtest/gtest.h>

using namespace corla;

namespace {

using Form = GlucoseValueContent::NumberForm;

// Only the clock is set; the other context values keep their defaults. Moments and ages are in
// seconds.
RenderContext at(Date now)
{
    RenderContext c;
    c.now = now;
    return c;
}

// Builds a content with the most common settings as defaults. The age comes from the freshness, so
// a fresh content made here has no age to speak; a test that wants one has to fill the fields
// itself.
GlucoseValueContent content(std::optional<double> mgdL, Freshness freshness, std::optional<RangeStatus> status,
    GlucoseValueStyle style = GlucoseValueStyle::neutral, GlucoseValueSize size = GlucoseValueSize::hero,
    bool showsStaleAge = true, GlucoseUnit unit = GlucoseUnit::mgdL)
{
    return { mgdL, unit, size, freshness, freshness.age(), status, style, showsStaleAge };
}

} // namespace

TEST(GlucoseValueView, WhichNumberMarkerAndNoteEachStateDraws)
{
    const RenderContext c;
    // An empty note means no range note is drawn. The marker and its text are separate, because a
    // stale value can show the marker without its age.
    struct Case {
        const char* name;
        GlucoseValueContent content;
        Form form;
        const char* number;
        std::optional<QString> note;
        bool marker;
        std::optional<QString> markerText;
        ForegroundStyle unitStyle;
    };
    // Values under 40 or over 400 mg/dL become LO or HI, with the limit as a note; 400 / 18 gives
    // the 22.2 used for mmol/L. Staleness keeps number and note and adds the marker, 420 s being 7
    // min. A placeholder drops note and marker but still has a number text, "888" when there is no
    // value at all, although dashes are what is drawn.
    const Case cases[] = {
        { "fresh 120", content(120, Freshness::fresh(), RangeStatus::inRange), Form::fresh, "120", std::nullopt, false,
            std::nullopt, ForegroundStyle::secondary },
        { "fresh 38 is LO", content(38, Freshness::fresh(), RangeStatus::urgentLow), Form::fresh, "LO", "< 40", false,
            std::nullopt, ForegroundStyle::secondary },
        { "fresh 450 in mmol/L is HI",
            content(450, Freshness::fresh(), RangeStatus::veryHigh, GlucoseValueStyle::neutral, GlucoseValueSize::hero,
                true, GlucoseUnit::mmolL),
            Form::fresh, "HI", "> 22.2", false, std::nullopt, ForegroundStyle::secondary },
        { "stale 7 min", content(120, Freshness::stale(420), RangeStatus::inRange), Form::stale, "120", std::nullopt,
            true, "7 min", ForegroundStyle::secondary },
        { "stale without its age",
            content(120, Freshness::stale(420), RangeStatus::inRange, GlucoseValueStyle::neutral,
                GlucoseValueSize::hero, false),
            Form::stale, "120", std::nullopt, true, std::nullopt, ForegroundStyle::secondary },
        { "stale and out of range", content(420, Freshness::stale(300), RangeStatus::veryHigh), Form::stale, "HI",
            "> 400", true, "5 min", ForegroundStyle::secondary },
        { "signal loss", content(120, Freshness::signalLoss(1200), RangeStatus::inRange), Form::placeholder, "120",
            std::nullopt, false, std::nullopt, ForegroundStyle::tertiary },
        { "signal loss out of range", content(30, Freshness::signalLoss(1500), RangeStatus::urgentLow),
            Form::placeholder, "LO", std::nullopt, false, std::nullopt, ForegroundStyle::tertiary },
        { "no value", content(std::nullopt, Freshness::fresh(), std::nullopt), Form::placeholder, "888", std::nullopt,
            false, std::nullopt, ForegroundStyle::tertiary },
        { "urgent low knockout",
            content(50, Freshness::fresh(), RangeStatus::urgentLow, GlucoseValueStyle::statusTinted,
                GlucoseValueSize::compact),
            Form::knockout, "50", std::nullopt, false, std::nullopt, ForegroundStyle::secondary },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.content.numberForm(), k.form);
        EXPECT_EQ(k.content.numberText(c), k.number);
        EXPECT_EQ(k.content.rangeNote(c), k.note);
        EXPECT_EQ(k.content.showsStaleMarker(), k.marker);
        EXPECT_EQ(k.content.staleMarkerText(), k.markerText);
        // Both colours are resolved under the same context, so the comparison is about the style
        // and not about one fixed colour.
        EXPECT_EQ(k.content.unitColor(c), foregroundColor(k.unitStyle, c));
        const auto l = k.content.layout(c);
        // A part that is not drawn has a null rectangle. The marker has a real one even in the row
        // where it carries no text.
        EXPECT_EQ(l.staleMarker.isNull(), !k.marker);
        EXPECT_EQ(l.rangeNote.isNull(), !k.note.has_value());
    }
}

TEST(GlucoseValueView, FreshColourByStyleStatusAndSize)
{
    struct Case {
        const char* name;
        GlucoseValueStyle style;
        std::optional<RangeStatus> status;
        GlucoseValueSize size;
        std::optional<GlucoseColorRole> role; // none: the primary style
        Form form;
    };
    // The neutral style uses the primary colour except for urgent low, which is coloured in either
    // style. The large and hero sizes take the fill role, the compact and menu bar sizes the text
    // role. Only a tinted urgent low at a small size turns into the knockout form; the neutral one
    // at compact size stays a plain number.
    const Case cases[] = {
        { "neutral high", GlucoseValueStyle::neutral, RangeStatus::high, GlucoseValueSize::hero, std::nullopt,
            Form::fresh },
        { "tinted high", GlucoseValueStyle::statusTinted, RangeStatus::high, GlucoseValueSize::large,
            GlucoseColorRole::fill, Form::fresh },
        { "tinted high small", GlucoseValueStyle::statusTinted, RangeStatus::high, GlucoseValueSize::menuBar,
            GlucoseColorRole::text, Form::fresh },
        { "tinted without status", GlucoseValueStyle::statusTinted, std::nullopt, GlucoseValueSize::hero, std::nullopt,
            Form::fresh },
        { "neutral urgent low hero", GlucoseValueStyle::neutral, RangeStatus::urgentLow, GlucoseValueSize::hero,
            GlucoseColorRole::fill, Form::fresh },
        { "neutral urgent low compact", GlucoseValueStyle::neutral, RangeStatus::urgentLow, GlucoseValueSize::compact,
            GlucoseColorRole::text, Form::fresh },
        { "tinted urgent low hero", GlucoseValueStyle::statusTinted, RangeStatus::urgentLow, GlucoseValueSize::hero,
            GlucoseColorRole::fill, Form::fresh },
        { "tinted urgent low menu bar", GlucoseValueStyle::statusTinted, RangeStatus::urgentLow,
            GlucoseValueSize::menuBar, GlucoseColorRole::text, Form::knockout },
    };
    for (PaletteVariant v : allPaletteVariants) {
        const RenderContext c = RenderContext::forVariant(v);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            // The value is 100 in every row, even for urgent low: colour and form follow the
            // status passed in, not the number.
            const auto view = content(100, Freshness::fresh(), k.status, k.style, k.size);
            EXPECT_EQ(view.numberForm(), k.form);
            // The status is read without a check below, so a row that names a role must also name
            // a status.
            if (k.role) {
                EXPECT_EQ(view.freshColor(c), GlucosePalette::color(*k.role, *k.status, v));
            } else {
                EXPECT_EQ(view.freshColor(c), foregroundColor(ForegroundStyle::primary, c));
            }
        }
    }
    // On glass the band colours come from the increased-contrast palette of the same darkness.
    RenderContext glass;
    // The default context is light, so its glass counterpart is the light palette with increased
    // contrast.
    glass.isOnGlass = true;
    EXPECT_EQ(content(200, Freshness::fresh(), RangeStatus::high, GlucoseValueStyle::statusTinted).freshColor(glass),
        GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::high, PaletteVariant::lightIncreasedContrast));
}

TEST(GlucoseValueView, SpokenAsOneSentence)
{
    const RenderContext c;
    struct Case {
        GlucoseValueContent content;
        const char* spoken;
    };
    // The first row is filled in by hand to give a fresh value an age of 120 s, which is spoken as
    // 2 minutes; rows made by the helper say no age while fresh. A value off the scale is spoken
    // by its limit, so 38 becomes "below 40".
    const Case cases[] = {
        { { 120, GlucoseUnit::mgdL, GlucoseValueSize::hero, Freshness::fresh(), 120, RangeStatus::inRange },
            "120 milligrams per deciliter, in range, 2 minutes ago" },
        { content(120, Freshness::stale(420), RangeStatus::inRange),
            "120 milligrams per deciliter, out of date, measured 7 minutes ago" },
        { content(120, Freshness::signalLoss(1500), RangeStatus::inRange),
            "No current reading. Last reading 25 minutes ago" },
        { content(std::nullopt, Freshness::fresh(), std::nullopt), "No reading" },
        { content(38, Freshness::fresh(), RangeStatus::urgentLow), "below 40 milligrams per deciliter, urgent low" },
    };
    for (const Case& k : cases) {
        const AccessibleText a = k.content.accessibility(c);
        EXPECT_EQ(a.label, "Glucose");
        EXPECT_EQ(a.value, k.spoken);
    }
}

TEST(GlucoseValueView, FromAReadingItAgesByTheMinute)
{
    const GlucoseReading reading { 50'000, 120, TrendArrow::stable };
    // An empty marker string stands for no marker text, matching the fallback used in the
    // comparison below.
    struct Step {
        Date now;
        Form form;
        const char* marker;
    };
    // The steps sit on either side of each limit: 299 s is fresh, 300 s stale, 1,199 s still stale
    // and 1,200 s a placeholder. Minutes are cut, not rounded, so 1,199 s reads 19 min. At 49,000
    // the reading lies 1,000 s in the future and counts as fresh.
    for (const Step& s : { Step { 50'299, Form::fresh, "" }, Step { 50'300, Form::stale, "5 min" },
             Step { 51'199, Form::stale, "19 min" }, Step { 51'200, Form::placeholder, "" },
             Step { 49'000, Form::fresh, "" } }) {
        SCOPED_TRACE(s.now);
        const auto live = GlucoseValueView::fromReading(reading, TargetRange::standard, GlucoseUnit::mgdL,
            GlucoseValueSize::large, std::nullopt, GlucoseValueStyle::neutral, true);
        const GlucoseValueContent now = live.content(at(s.now));
        EXPECT_EQ(now.numberForm(), s.form);
        EXPECT_EQ(now.staleMarkerText().value_or(QString()), s.marker);

        // The same moment is now given to the view itself. The context below says 0, so a view
        // that read the context's clock would show a different form for the later steps.
        const auto fixed = GlucoseValueView::fromReading(reading, TargetRange::standard, GlucoseUnit::mgdL,
            GlucoseValueSize::large, s.now, GlucoseValueStyle::neutral, true);
        EXPECT_EQ(fixed.content(at(0)).numberForm(), s.form) << "a fixed clock shows its own moment";
        EXPECT_FALSE(fixed.nextRedraw(at(s.now))) << "a fixed clock never asks to redraw";
    }

    // A view from ready values shows its freshness unchanged.
    const GlucoseValueView plain(
        120, GlucoseUnit::mgdL, GlucoseValueSize::large, Freshness::stale(420), RangeStatus::inRange);
    EXPECT_EQ(plain.content(at(1e9)).freshness, Freshness::stale(420));
    EXPECT_FALSE(plain.nextRedraw(at(1e9)));

    // No reading: dashes, a tertiary unit and "No reading".
    const auto none = GlucoseValueView::fromReading(
        std::nullopt, TargetRange::standard, GlucoseUnit::mgdL, GlucoseValueSize::hero, std::nullopt);
    EXPECT_EQ(none.content(at(0)).numberForm(), Form::placeholder);
    EXPECT_EQ(none.accessibility(at(0)).value, "No reading");
}

TEST(GlucoseValueView, ServiceDatesAreComparedOnTheLocalClock)
{
    // The service's clock runs 120 s ahead: a reading it dates 400 s after the local
    // moment minus 120 s is 280 s old locally.
    RenderContext c = at(10'000);
    c.serviceClockOffset = 120;
    // The reading carries 9,840 on the service's clock, which is 9,720 on the local one. Its age
    // at 10,000 is therefore 280 s; without the offset it would come out as 160 s.
    const GlucoseReading reading { 10'000 + 120 - 280, 120, std::nullopt };
    const auto live = GlucoseValueView::fromReading(
        reading, TargetRange::standard, GlucoseUnit::mgdL, GlucoseValueSize::large, std::nullopt);
    EXPECT_EQ(live.content(c).numberForm(), Form::fresh);
    EXPECT_EQ(live.content(c).age, 280);
    // The local age reaches 300 s at 9,720 + 300 = 10,020.
    EXPECT_EQ(live.nextRedraw(c), 10'000 + 20) << "the next whole minute of the local age";
}

TEST(GlucoseValuePlaceholder, ThreeDashesInTheFootprintOfEightEightEight)
{
    const auto hero = GlucoseValuePlaceholder::forSize(GlucoseValueSize::hero);
    EXPECT_DOUBLE_EQ(hero.pointSize, 80);
    EXPECT_DOUBLE_EQ(hero.tracking, -2.2);
    // The width of 100 less two gaps leaves 80 for three equal slots, so the outer dashes are
    // centred 80 / 6 = 13.33 from the edges and the second one lands on 50.
    const auto dashes = hero.dashes(QRectF(0, 0, 100, 50));
    // gap 10, slot 26.667, thickness 6.8, 0.78 of the slot wide, 2 points below the middle.
    EXPECT_NEAR(dashes[0].width(), 0.78 * 80.0 / 3, 1e-9);
    EXPECT_NEAR(dashes[0].height(), 6.8, 1e-9);
    EXPECT_NEAR(dashes[0].center().x(), 80.0 / 6, 1e-9);
    EXPECT_NEAR(dashes[1].center().x(), 50, 1e-9);
    EXPECT_NEAR(dashes[2].center().y(), 27, 1e-9);
    // In proportion to the hero size, 6.8 at 80 points, the dashes here would be 0.85 thick, so
    // the lower limit applies.
    EXPECT_DOUBLE_EQ(GlucoseValuePlaceholder::withPointSize(10).dashes(QRectF(0, 0, 30, 12))[0].height(), 2)
        << "never thinner than 2 points";

    // Withdrawing a three-digit number of equal digit advances leaves the unit where it was.
    const RenderContext c;
    // The same value is laid out once as digits and once as dashes. If the unit's left edge moved
    // between the two, the readout would jump at the moment the signal is lost.
    const auto number
        = content(120, Freshness::fresh(), RangeStatus::inRange, GlucoseValueStyle::neutral, GlucoseValueSize::compact)
              .layout(c);
    const auto dashesLayout = content(
        120, Freshness::signalLoss(1300), RangeStatus::inRange, GlucoseValueStyle::neutral, GlucoseValueSize::compact)
                                  .layout(c);
    EXPECT_NEAR(number.unit.left(), dashesLayout.unit.left(), 0.01);

    // One default colour per palette variant, in the order of allPaletteVariants, since both are
    // read with the same index.
    const QColor defaults[] = { QColor(0x77777C), QColor(0xAEAEB2), QColor(0x3A3A3C), QColor(0xFFFFFF) };
    for (std::size_t i = 0; i < allPaletteVariants.size(); ++i) {
        EXPECT_EQ(hero.resolvedColor(RenderContext::forVariant(allPaletteVariants[i])), defaults[i]);
    }
    // A colour given by the caller takes precedence over the palette's default.
    EXPECT_EQ(GlucoseValuePlaceholder::withPointSize(20, Qt::red).resolvedColor(c), QColor(Qt::red));
    EXPECT_TRUE(hero.accessibility(c).label.isEmpty()) << "hidden from assistive technologies";
}

TEST(GlucoseValueView, ValueChangesCrossFadeAndStateChangesAnimateInTheHost)
{
    ViewHost host(
        GlucoseValueView(144, GlucoseUnit::mgdL, GlucoseValueSize::large, Freshness::fresh(), RangeStatus::inRange));
    host.show();
    // This changes the value and the freshness at once, so two channels start together: one for
    // the number and one for the level.
    host.setView(
        GlucoseValueView(152, GlucoseUnit::mgdL, GlucoseValueSize::large, Freshness::stale(300), RangeStatus::inRange));
    EXPECT_TRUE(host.isAnimating());
    // Taken before any time has passed, so both channels are still at their starting point.
    const RenderContext moving = host.paintContext();
    const auto change = moving.transition(GlucoseValueContent::valueChannel);
    // The pointer-like result is read on the next lines, so the test has to stop here if no
    // transition was started.
    ASSERT_TRUE(change);
    EXPECT_EQ(change->from, 144);
    EXPECT_EQ(change->to, 152);
    EXPECT_DOUBLE_EQ(change->progress, 0);
    EXPECT_DOUBLE_EQ(moving.animated(GlucoseValueContent::levelChannel, 1), 0) << "fades from the fresh form";

    // A new value while the last change still runs: it fades in over the value it replaces,
    // never over a number the animation happened to be passing.
    host.setView(
        GlucoseValueView(38, GlucoseUnit::mgdL, GlucoseValueSize::large, Freshness::fresh(), RangeStatus::urgentLow));
    const auto next = host.paintContext().transition(GlucoseValueContent::valueChannel);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->from, 152);
    EXPECT_EQ(next->to, 38);

    // Snapshots need the final state at once. After the switch no animation may be running,
    // neither the change from 152 to 38 nor the one that the next view would otherwise start.
    RenderContext snapshot;
    snapshot.isSnapshotRendering = true;
    host.setContext(snapshot);
    host.setView(
        GlucoseValueView(140, GlucoseUnit::mgdL, GlucoseValueSize::large, Freshness::stale(300), RangeStatus::inRange));
    EXPECT_FALSE(host.isAnimating());
}

// Every frame of a change draws the old and the new number only: a fall from 144 to 38
// never shows 100 in urgent-low red. The old one fades out as the new one fades in, both
// settled at the ends (a spring passing its target included), and under Reduce Motion they
// only fade, without drifting.
TEST(GlucoseValueView, ACrossFadeDrawsOnlyMeasuredNumbers)
{
    using Layer = GlucoseValueContent::NumberLayer;
    // Inside this test the name stands for this lambda and hides the helper of the file. Status
    // and style are the same for every value, because the layers are checked for text, opacity and
    // offset, not for colour.
    const auto content = [](double mgdL, GlucoseUnit unit) {
        return GlucoseValueContent{mgdL, unit, GlucoseValueSize::compact, Freshness::fresh(), std::nullopt,
                                   RangeStatus::urgentLow, GlucoseValueStyle::statusTinted, false};
    };
    // Builds the context of a single frame by hand, with one transition on the value channel. This
    // allows any progress to be tested without a host or a running clock, including values beyond
    // 1.
    const auto during = [](double from, double to, double progress, bool reduceMotion = false) {
        RenderContext c;
        c.reduceMotion = reduceMotion;
        c.transitions = std::make_shared<const QHash<QString, ChannelTransition>>(
            QHash<QString, ChannelTransition>{{GlucoseValueContent::valueChannel, {from, to, progress}}});
        return c;
    };
    // The texts are listed from back to front, the old number first. A single entry means that
    // both values read the same and one layer is enough.
    struct Case {
        double from;
        double to;
        GlucoseUnit unit;
        std::vector<QString> texts;
    };
    // Fading is decided by the text shown, not by the raw value: 120 and 121 mg/dL are 6.67 and
    // 6.72 mmol/L, both written 6.7, while 140 is written 7.8.
    const Case cases[] = {
        {144, 38, GlucoseUnit::mgdL, {"144", "LO"}},
        {118, 142, GlucoseUnit::mgdL, {"118", "142"}},
        {380, 420, GlucoseUnit::mgdL, {"380", "HI"}},
        {120, 140, GlucoseUnit::mmolL, {"6.7", "7.8"}},
        {120, 121, GlucoseUnit::mmolL, {"6.7"}}, // the same text in this unit: nothing to fade
        {120, 120, GlucoseUnit::mgdL, {"120"}},
    };
    for (const Case& k : cases) {
        // These hold the opacities of the previous frame, starting from the state before the
        // change: old number solid, new one invisible.
        double lastOld = 1;
        double lastNew = 0;
        // The steps have to stay in ascending order, since each frame is compared with the one
        // before. The last one, 1.08, is a spring that has run past its target.
        for (double p : {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0, 1.08}) {
            // The content already holds the new value; the old one is known only through the
            // transition in the context.
            const std::vector<Layer> layers = content(k.to, k.unit).numberLayers(during(k.from, k.to, p));
            ASSERT_EQ(layers.size(), k.texts.size()) << k.from << " → " << k.to;
            for (std::size_t i = 0; i < layers.size(); ++i) {
                EXPECT_EQ(layers[i].text, k.texts[i]) << k.from << " → " << k.to << " at " << p;
                EXPECT_GE(layers[i].opacity, 0);
                EXPECT_LE(layers[i].opacity, 1);
            }
            if (layers.size() == 2) {
                EXPECT_LE(layers[0].opacity, lastOld) << "the old number only fades out, at " << p;
                EXPECT_GE(layers[1].opacity, lastNew) << "the new number only fades in, at " << p;
                lastOld = layers[0].opacity;
                lastNew = layers[1].opacity;
            } else {
                // With nothing to fade, the number stays fully opaque in every frame.
                EXPECT_EQ(layers[0].opacity, 1);
            }
        }
        if (k.texts.size() == 2) {
            // The loop above only requires a steady direction, which two constant opacities would
            // satisfy as well. The exact values at both ends prove that the change really begins
            // with the old number and finishes with the new one.
            const auto start = content(k.to, k.unit).numberLayers(during(k.from, k.to, 0));
            EXPECT_EQ(start[0].opacity, 1);
            EXPECT_EQ(start[1].opacity, 0);
            const auto end = content(k.to, k.unit).numberLayers(during(k.from, k.to, 1.08));
            EXPECT_EQ(end[0].opacity, 0);
            EXPECT_EQ(end[1].opacity, 1);
            EXPECT_EQ(end[1].offset, 0) << "the new number settles on the baseline";
        }
    }
    // Halfway through is where a drift would show, as neither number has settled yet.
    for (const Layer& l : content(38, GlucoseUnit::mgdL).numberLayers(during(144, 38, 0.5, true))) {
        EXPECT_EQ(l.offset, 0) << "Reduce Motion: a plain cross-fade";
    }
    // Without a transition in the context there is one layer: the current text, opaque and on the
    // baseline.
    EXPECT_EQ(content(38, GlucoseUnit::mgdL).numberLayers(RenderContext{}), (std::vector<Layer>{{"LO", 1.0, 0.0}}));
}

TEST(GlucoseValueView, LiveHostRedrawsOnWholeMinutesAndReplansOnWake)
{
    // The host's clock reads this variable by reference, so the test moves time by changing it.
    // Being declared first, it also outlives the host.
    Date now = 100'000;
    const GlucoseReading reading { 100'000 - 250, 120, TrendArrow::stable };
    ViewHost host(GlucoseValueView::fromReading(
        reading, TargetRange::standard, GlucoseUnit::mgdL, GlucoseValueSize::large, std::nullopt));
    host.setClock([&now] { return now; });
    // The reading is 250 s old, so 50 s remain until its fifth whole minute, which is also when it
    // turns stale.
    EXPECT_EQ(host.scheduledRedraw(), 100'000 + 50) << "the reading turns 5 minutes old";
    EXPECT_EQ(host.accessibleText().value, "120 milligrams per deciliter, in range, 4 minutes ago");

    now += 50;
    // Moving the clock alone tells the host nothing. The redraw makes it read the new time, update
    // the spoken text and plan the next moment.
    host.redrawNow();
    EXPECT_EQ(host.accessibleText().value, "120 milligrams per deciliter, out of date, measured 5 minutes ago");
    EXPECT_EQ(host.scheduledRedraw(), now + 60);

    // After a sleep the app asks every host to redraw: the plan starts from the new moment.
    now += 3600 + 7;
    host.redrawNow();
    EXPECT_EQ(host.accessibleText().value.toStdString(), "No current reading. Last reading 1 hour 5 minutes ago");
    // The age is now 300 + 3,607 = 3,907 s, or 65 minutes and 7 s, so the next whole minute is 53
    // s away. Redraws go on after signal loss because the spoken age keeps growing.
    EXPECT_EQ(host.scheduledRedraw(), now + 53);
}
