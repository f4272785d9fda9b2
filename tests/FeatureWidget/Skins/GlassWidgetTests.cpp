/*
 * Checks the glass skin in two ways: by asking a widget or message for its decisions (chip, wash,
 * layout, animation channels) and by rendering it offscreen and comparing pixels. The helpers wrap
 * a reading or another content in a state and build a small value-face widget unless told
 * otherwise. A reading is given by its value in mg/dL and its age in seconds, and that age decides
 * whether it counts as fresh. Pictures are drawn at scale 1, so pixel coordinates equal layout
 * points.
 */
#include "FeatureWidget/Skins/Glass/GlassMessage.h"
#include "FeatureWidget/Skins/Glass/GlassWidget.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "SkinFixtures.h"

#include <gtest/gtest.h>

using namespace FeatureWidget;
using namespace FeatureWidget::SkinFixtures;
using CorlaEngine::ConnectionNotice;
using CorlaEngine::WidgetSize;

namespace {

GlassWidget glass(WidgetState::Content content, WidgetFace face = WidgetFace::value, WidgetSize size = WidgetSize::small)
{
    return GlassWidget{state(std::move(content)), face, size};
}

// Takes the reading by value and returns the changed copy, so a case table can add a note within
// an initializer.
WidgetReading glassWithNote(WidgetReading r, ConnectionNotice note)
{
    r.note = std::move(note);
    return r;
}

const ConnectionNotice glassSignInAgain{ConnectionNotice::NeedsAttention{corla::CorlaError::missingCredentials()}};
// The offline notice dates from 900 s, or 15 minutes, before the fixtures' moment.
const ConnectionNotice glassOffline{ConnectionNotice::Offline{corla::CorlaError::network("down"), moment - 900}};

} // namespace

// The status chip needs a fresh reading outside the range, and it wins over the attention chip:
// 200 at 60 s with a sign-in notice still shows its band. An attention chip depends on the face
// once the reading is stale: at 400 s the trend face has it and the value face does not.
TEST(GlassWidget, ChipRules)
{
    using Chip = GlassWidget::Chip;
    struct Case {
        const char* name;
        WidgetReading reading;
        WidgetFace face;
        Chip chip;
    };
    const std::vector<Case> cases{
        {"fresh in range", widgetReading(120, 60), WidgetFace::value, Chip::none},
        {"fresh high", widgetReading(200, 60), WidgetFace::value, Chip::status},
        {"stale urgent low has no status chip", widgetReading(48, 400), WidgetFace::trend, Chip::none},
        {"fresh in range needing attention", glassWithNote(widgetReading(120, 60), glassSignInAgain), WidgetFace::value,
         Chip::attention},
        {"fresh high needing attention shows its band", glassWithNote(widgetReading(200, 60), glassSignInAgain), WidgetFace::graph,
         Chip::status},
        {"stale needing attention on the value face", glassWithNote(widgetReading(120, 400), glassSignInAgain), WidgetFace::value,
         Chip::none},
        {"stale needing attention on the trend face", glassWithNote(widgetReading(120, 400), glassSignInAgain), WidgetFace::trend,
         Chip::attention},
        {"an offline notice never brings a chip", glassWithNote(widgetReading(120, 400), glassOffline), WidgetFace::trend, Chip::none},
    };
    for (const Case& c : cases) {
        // The case name is printed on failure, since the values alone would not tell which row
        // broke.
        EXPECT_EQ(glass(c.reading, c.face).chip(), c.chip) << c.name;
    }
}

TEST(GlassWidget, UrgentWashOnlyForAFreshUrgentLow)
{
    EXPECT_TRUE(glass(widgetReading(48, 60)).showsUrgentWash());
    EXPECT_FALSE(glass(widgetReading(48, 400)).showsUrgentWash());
    // 60 is fresh as well, but it is not low enough to count as urgent.
    EXPECT_FALSE(glass(widgetReading(60, 60)).showsUrgentWash());
    EXPECT_FALSE(glass(WidgetSignedOut{}).showsUrgentWash());
    const auto dark = GlassWidget::washOpacities(corla::PaletteVariant::dark);
    const auto light = GlassWidget::washOpacities(corla::PaletteVariant::lightIncreasedContrast);
    EXPECT_DOUBLE_EQ(dark.top, 0.34);
    EXPECT_DOUBLE_EQ(dark.border, 0.85);
    EXPECT_DOUBLE_EQ(light.bottom, 0.14);
    EXPECT_DOUBLE_EQ(light.border, 0.7);

    // The wash tints the pane's middle towards the urgent-low colour.
    const corla::RenderContext c = context(false);
    // Both pictures show 48 on the same face and differ in age alone, 60 s against 400 s, so a
    // colour difference in the background comes from the wash.
    const QImage urgent = corla::OffscreenRenderer::render(glass(widgetReading(48, 60), WidgetFace::graph), c, 1);
    const QImage stale = corla::OffscreenRenderer::render(glass(widgetReading(48, 400), WidgetFace::graph), c, 1);
    const QColor a = urgent.pixelColor(3, 85);
    const QColor b = stale.pixelColor(3, 85);
    // Red minus blue measures the tint apart from brightness. The margin of 20 levels keeps a
    // slight rendering difference from passing as a wash.
    EXPECT_GT(a.red() - a.blue(), b.red() - b.blue() + 20);
}

// Without a compositing manager a translucent window shows black where it is clear: the
// pane is drawn solid, as under Reduce Transparency.
TEST(GlassWidget, SolidWithoutACompositingManager)
{
    // Not const, because the same pane is drawn twice with only `isCompositing` changed in
    // between.
    GlassWidget pane = glass(widgetReading(120, 60));
    const corla::RenderContext c = context(true);
    EXPECT_FALSE(pane.paneContext(c).reduceTransparency);
    const QImage translucent = corla::OffscreenRenderer::render(pane, c, 1);
    pane.isCompositing = false;
    EXPECT_TRUE(pane.paneContext(c).reduceTransparency);
    const QImage solid = corla::OffscreenRenderer::render(pane, c, 1);
    // The sample lies in the middle column, 10 points above the bottom of the 170-point pane.
    // Alpha below 255 there means that the desktop would show through.
    EXPECT_LT(qAlpha(translucent.pixel(85, 160)), 255);
    EXPECT_EQ(qAlpha(solid.pixel(85, 160)), 255);
    // Reduce Transparency alone does the same.
    corla::RenderContext reduced = c;
    reduced.reduceTransparency = true;
    // A new pane is used here because `pane` has `isCompositing` switched off by now and would be
    // solid anyway.
    EXPECT_EQ(qAlpha(corla::OffscreenRenderer::render(glass(widgetReading(120, 60)), reduced, 1).pixel(85, 160)), 255);
}

TEST(GlassWidget, FaceChangeSlidesUnlessMotionIsReduced)
{
    const GlassWidget pane = glass(widgetReading(120, 60), WidgetFace::trend);
    const auto channels = pane.animationChannels(context(false));
    ASSERT_FALSE(channels.empty());
    EXPECT_EQ(channels.front().key, GlassWidget::faceChannel());
    // The channel's target is the number of the face, 1 for the trend face, so a change of face
    // animates from one number to another.
    EXPECT_DOUBLE_EQ(channels.front().target, 1);
    EXPECT_EQ(channels.front().animation.kind, corla::Corla::Animation::Kind::spring);
    corla::RenderContext reduced = context(false);
    reduced.reduceMotion = true;
    // Reduce Motion keeps the face channel and replaces its spring with the shared reduced
    // animation.
    EXPECT_EQ(pane.animationChannels(reduced).front().animation, corla::Corla::Motion::reduced());

    // Halfway through a change from the value face: with motion the pictures differ from the
    // ones under Reduce Motion (the faces are offset), and both differ from the face at rest.
    const auto midway = [&](bool reduceMotion) {
        corla::RenderContext c = context(false);
        c.reduceMotion = reduceMotion;
        auto transitions = std::make_shared<QHash<QString, corla::ChannelTransition>>();
        // From 0 (value) to 1 (trend), at progress 0.5. Handing the transition to the context
        // freezes the change there, with no clock involved.
        transitions->insert(GlassWidget::faceChannel(), corla::ChannelTransition{0, 1, 0.5});
        c.transitions = transitions;
        return corla::OffscreenRenderer::render(pane, c, 1);
    };
    const QImage sliding = midway(false);
    const QImage fading = midway(true);
    const QImage resting = corla::OffscreenRenderer::render(pane, context(false), 1);
    EXPECT_NE(sliding, fading);
    // Guards against Reduce Motion skipping the change altogether: halfway through, the picture
    // must not yet be the final one.
    EXPECT_NE(fading, resting);
}

TEST(GlassMessage, ArrangementBySize)
{
    const WidgetMessage connecting{QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("Connecting"),
                                   QStringLiteral("Reaching LibreLinkUp"), false, true};
    const corla::RenderContext c = context(false);
    // The small panel's 170 points less 14 on both sides: 170 - 28 = 142. The medium rectangle
    // below follows the same way, 364 - 28 = 336.
    const QRectF small(14, 14, 142, 142);
    const auto s = GlassMessage{connecting, WidgetSize::small, true}.layout(small, c);
    EXPECT_EQ(s.symbolFrame.topLeft(), small.topLeft());
    EXPECT_NEAR(s.detail.bottom(), small.bottom(), 1e-6) << "texts at the bottom left";
    EXPECT_LT(s.indicator.right(), s.detail.left()) << "the working indicator precedes the detail";
    EXPECT_NEAR(s.demoTag.right(), small.right(), 1e-9);
    EXPECT_NEAR(s.demoTag.top(), small.top(), 1e-9);

    const QRectF medium(14, 14, 336, 142);
    const auto m = GlassMessage{connecting, WidgetSize::medium, false}.layout(medium, c);
    EXPECT_NEAR(m.symbolFrame.center().y(), medium.center().y(), 1e-9);
    EXPECT_NEAR(m.symbol.center().x(), m.symbolFrame.center().x(), 1e-9);
    // 14 + 44 + 16 = 74: the title starts at a fixed distance from the content's left edge,
    // whatever the width of the symbol.
    EXPECT_NEAR(m.title.left(), medium.left() + 44 + 16, 1e-9);
    // The last argument is false here, so the tag gets a null rectangle instead of a place in the
    // corner.
    EXPECT_TRUE(m.demoTag.isNull());

    WidgetMessage noDetail = connecting;
    // Only the detail is removed. The indicator is placed beside that text, so it has to disappear
    // too.
    noDetail.detail.reset();
    EXPECT_TRUE((GlassMessage{noDetail, WidgetSize::small, false}.layout(small, c).indicator.isNull()))
        << "no working indicator without a detail";
}

TEST(AttentionChip, CompactWhenNarrowWithTheHeadlineAsTooltip)
{
    const AttentionChip chip{corla::CorlaError::missingCredentials(), QStringLiteral("Sign in again")};
    EXPECT_TRUE(chip.fitsFull(200));
    EXPECT_FALSE(chip.fitsFull(40));
    EXPECT_LT(chip.formSize(false).width(), chip.formSize(true).width());
    // The tooltip is taken from the error, not from the short label given to the chip, so the
    // compact form still explains itself.
    EXPECT_EQ(chip.helpText(context(false)), "Sign In to LibreLinkUp");
}
