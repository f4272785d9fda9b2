/*
 * Checks the design tokens: concentric corner radii, the animations with their Reduce Motion
 * replacement, and the shadows of the elevation levels. Expected values are largely written out as
 * numbers, so a changed token fails here and has to be edited in both places. The animation tests
 * also take the addresses of what the getters return, which compiles because these return
 * references to shared objects and not temporaries.
 */
#include "CorlaDesign/Foundation/Tokens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corla;
using namespace corla::Corla;

TEST(Tokens, ConcentricRadiusNeverSharperThanTheMinimum)
{
    // The result is the outer radius less the padding, raised to the minimum when it falls below:
    // 18 - 8 gives 10, while 8 - 20 gives -12 and becomes 4.
    struct Case {
        double outer, padding, minimum, expected;
    };
    const Case cases[] = {
        {18, 8, 4, 10},  // parallel corners
        {12, 12, 4, 4},  // exactly used up: the minimum
        {8, 20, 4, 4},   // padding larger than the radius: never negative
        {24, 16, 8, 8},
        {30, 16, 8, 14},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Radius::concentric(c.outer, c.padding, c.minimum), c.expected)
            << c.outer << " " << c.padding << " " << c.minimum;
    }
}

TEST(Tokens, ReduceMotionSwapsEveryAnimationForTheOneSharedReducedEase)
{
    for (const Animation* a : {&Motion::value(), &Motion::arrow(), &Motion::snappy(), &Motion::smooth()}) {
        EXPECT_EQ(&Motion::resolve(*a, true), &Motion::reduced());
        EXPECT_EQ(&Motion::resolve(*a, false), a) << "without Reduce Motion the animation itself";
    }
    const Animation& reduced = Motion::reduced();
    EXPECT_EQ(reduced.kind, Animation::Kind::easeInOut);
    EXPECT_DOUBLE_EQ(reduced.duration, Motion::Duration::instant);
    EXPECT_DOUBLE_EQ(reduced.settlingDuration(), 0.12);
    EXPECT_EQ(&Motion::smooth(), &Motion::smooth()) << "built once and shared";
}

TEST(Tokens, SpringsHaveTheirParametersAndSettleOnTheTarget)
{
    EXPECT_DOUBLE_EQ(Motion::value().response, 0.5);
    EXPECT_DOUBLE_EQ(Motion::value().dampingFraction, 0.88);
    EXPECT_DOUBLE_EQ(Motion::arrow().response, 0.7);
    EXPECT_DOUBLE_EQ(Motion::arrow().dampingFraction, 0.72);
    EXPECT_DOUBLE_EQ(Motion::snappy().response, 0.22);
    EXPECT_DOUBLE_EQ(Motion::smooth().dampingFraction, 1.0);

    for (const Animation* a : {&Motion::value(), &Motion::arrow(), &Motion::snappy(), &Motion::smooth(),
                               &Motion::reduced()}) {
        EXPECT_DOUBLE_EQ(a->progress(0), 0);
        // A spring only approaches its target, so at its settling duration it may still miss 1 by
        // up to 0.002; a larger remainder would show as a jump at the end.
        const double end = a->settlingDuration();
        EXPECT_GT(end, 0);
        EXPECT_NEAR(a->progress(end), 1.0, 0.002) << "at rest when the host's animation ends";
    }
    // The bouncier arrow spring overshoots; the critically damped smooth one never does.
    double arrowPeak = 0;
    double smoothPeak = 0;
    // Sampling every 5 ms finds the peak. An underdamped spring overshoots by exp(-pi * z / sqrt(1
    // - z * z)), and z = 0.72 gives exp(-3.26), about 0.038.
    for (double t = 0; t < 2; t += 0.005) {
        arrowPeak = std::max(arrowPeak, Motion::arrow().progress(t));
        smoothPeak = std::max(smoothPeak, Motion::smooth().progress(t));
    }
    EXPECT_NEAR(arrowPeak, 1.038, 0.002) << "a damping fraction of 0.72 overshoots by 3.8 %";
    EXPECT_LE(smoothPeak, 1.0 + 1e-9);
}

TEST(Tokens, ElevationShadowsByScheme)
{
    EXPECT_TRUE((ElevationModifier{Elevation::flat, false}.shadows().empty()));
    EXPECT_TRUE((ElevationModifier{Elevation::flat, true}.shadows().empty())) << "no shadow at all, not opacity 0";

    const auto raisedLight = ElevationModifier{Elevation::raised, false}.shadows();
    ASSERT_EQ(raisedLight.size(), 2u);
    EXPECT_EQ(raisedLight[0], (Shadow{0.05, 1, 0, 1}));
    EXPECT_EQ(raisedLight[1], (Shadow{0.06, 10, 0, 4}));

    const auto floatingDark = ElevationModifier{Elevation::floating, true}.shadows();
    ASSERT_EQ(floatingDark.size(), 2u);
    EXPECT_NEAR(floatingDark[0].opacity, 0.128, 1e-12);
    EXPECT_NEAR(floatingDark[1].opacity, 0.224, 1e-12);
    EXPECT_DOUBLE_EQ(floatingDark[1].blurRadius, 24);
    EXPECT_DOUBLE_EQ(floatingDark[1].y, 10);

    // Raised shadows are 1.6 times as opaque in the dark scheme: 0.05 becomes 0.08 and 0.06
    // becomes 0.096.
    const auto raisedDark = ElevationModifier{Elevation::raised, true}.shadows();
    EXPECT_NEAR(raisedDark[0].opacity, 0.08, 1e-12);
    EXPECT_NEAR(raisedDark[1].opacity, 0.096, 1e-12);
}
