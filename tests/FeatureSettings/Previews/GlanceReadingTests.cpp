/*
 * Builds a glance reading from one store twice, first while it has no reading and must supply a
 * marked example, then after a person, a unit and a reading are set, with a fixed time so that
 * dates compare exactly.
 */
#include "FeatureSettings/Previews/GlanceReading.h"

#include "FeatureSettings/Onboarding/OnboardingStore.h"
#include "FeatureSettings/support/ScriptedAccount.h"

#include <gtest/gtest.h>

using namespace FeatureSettings;

TEST(GlanceReading, TakesTheStoresReadingOrAnExampleWhenThereIsNone)
{
    auto settings = CorlaEngine::AppSettings::preview();
    PreviewOnboardingStore store(*settings, 1'772'445'600.0);
    const GlanceReading example = GlanceReading::make(store);
    EXPECT_TRUE(example.isExample);
    EXPECT_GT(example.mgdL, 0);
    EXPECT_EQ(example.now, 1'772'445'600.0);

    corla::Patient bo = FeatureSettingsTests::person("b", "Bo", "Berg");
    bo.targetRange = corla::TargetRange(80, 160);
    store.setUnit(corla::GlucoseUnit::mmolL);
    store.setLatest(corla::GlucoseReading{1'772'445'540.0, 172, corla::TrendArrow::rising}, bo);
    settings->setDemoModeEnabled(true);
    const GlanceReading live = GlanceReading::make(store);
    EXPECT_FALSE(live.isExample);
    EXPECT_TRUE(live.isDemo);
    EXPECT_EQ(live.mgdL, 172);
    EXPECT_EQ(live.trend, corla::TrendArrow::rising);
    // 172 lies above this person's upper limit of 160 but inside the usual 70 to 180, so high
    // proves whose range was used.
    EXPECT_EQ(live.status, corla::RangeStatus::high) << "classified by the person's own range";
    EXPECT_EQ(live.unit, corla::GlucoseUnit::mmolL);
    EXPECT_EQ(live.personName, "Bo Berg");
    EXPECT_EQ(live.readingDate, 1'772'445'540.0);
}
