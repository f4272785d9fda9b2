/*
 * Takes one snapshot of the store for the previews to draw. The latest reading is used when there
 * is one, else the current reading of the steady demo feed; clock, unit and demo flag come from
 * the store in both cases.
 */
#include "FeatureSettings/Previews/GlanceReading.h"

#include "CorlaCore/DemoData.h"
#include "CorlaCore/DemoDataSource.h"
#include "FeatureSettings/Onboarding/OnboardingStore.h"

namespace FeatureSettings {

GlanceReading GlanceReading::make(const OnboardingStore& store)
{
    GlanceReading glance;
    glance.now = store.now();
    glance.unit = store.unit();
    glance.isDemo = store.settings().isDemoModeEnabled();
    std::optional<corla::GlucoseReading> reading = store.latest();
    std::optional<corla::Patient> patient = store.patient();
    if (!reading) {
        // Built at `glance.now`, so the example's age is counted on the same clock. The patient is
        // replaced along with the reading, as the range and name below must belong to it.
        const corla::GlucoseFeed feed = corla::DemoDataSource::feed(corla::DemoScenario::steady, glance.now,
                                                                    corla::fixedOffsetCalendar(0));
        reading = feed.current;
        patient = feed.patient;
        glance.isExample = true;
    }
    if (reading) {
        glance.mgdL = reading->mgdL;
        glance.trend = reading->trend.value_or(corla::TrendArrow::unknown);
        glance.readingDate = reading->date;
    }
    const corla::TargetRange range = patient ? patient->targetRange : corla::TargetRange::standard;
    glance.status = range.status(glance.mgdL);
    glance.personName = patient ? patient->displayName() : std::string();
    return glance;
}

} // namespace FeatureSettings
