/*
 * Takes everything a preview draws out of the store at one instant, so that drawing never has to
 * go back to it. The store's clock is read once, and that instant serves for the freshness, the
 * change and the end of the history. When the store has no latest reading, a demo feed supplies
 * the values instead, through the overload that takes a feed.
 */
#include "CorlaEngine/Store/GlanceReading.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaEngine/Store/GlucoseStore.h"

namespace CorlaEngine {

GlanceReading GlanceReading::make(const GlucoseStore& store)
{
    const corla::Date now = store.now();
    const auto& latest = store.latest();
    if (!latest) {
        return example(now, store.unit(), store.isDemo());
    }
    GlanceReading glance;
    glance.now = now;
    glance.isDemo = store.isDemo();
    glance.unit = store.unit();
    glance.mgdL = latest->mgdL;
    glance.trend = latest->trend;
    glance.status = store.status(latest->mgdL);
    // A missing freshness counts as fresh.
    glance.freshness = store.freshness(now).value_or(corla::Freshness::fresh());
    glance.date = store.localDate(latest->date);
    glance.delta = store.currentFiveMinuteDelta(now);
    if (const auto& patient = store.patient()) {
        glance.patientName = patient->firstName;
    }
    // Equals the store's clock offset, or 0 while none is known.
    glance.serviceClockOffset = store.serviceDate(now) - now;
    // Reading dates are the service's: the span ends at now on the service's clock.
    const auto recent = store.readings(historySpan, store.serviceDate(now));
    glance.history.assign(recent.begin(), recent.end());
    glance.targetRange = store.targetRange();
    return glance;
}

GlanceReading GlanceReading::example(corla::Date now, corla::GlucoseUnit unit, bool isDemo,
                                     const corla::LocalCalendar& calendar)
{
    return example(corla::DemoDataSource::feed(corla::DemoScenario::steady, now, calendar), now, unit, isDemo);
}

GlanceReading GlanceReading::example(const corla::GlucoseFeed& feed, corla::Date now, corla::GlucoseUnit unit,
                                     bool isDemo)
{
    const corla::GlucoseReading reading =
        feed.current.value_or(corla::GlucoseReading{now, 112, corla::TrendArrow::stable});
    GlanceReading glance;
    glance.now = now;
    glance.isDemo = isDemo;
    glance.isExample = true;
    glance.unit = unit;
    glance.mgdL = reading.mgdL;
    glance.trend = reading.trend;
    glance.targetRange = feed.patient.targetRange;
    // The demo person's range and the fixed bands; the user's alert limits play no part.
    glance.status = glance.targetRange.status(reading.mgdL);
    glance.date = reading.date;
    // Walks back from the newest entry and stops at the first one old enough. With the reading at
    // 1000 and history at 400, 700 and 760, the entry at 700 is used; if none is 300 s older, the
    // change stays empty.
    for (auto it = feed.history.rbegin(); it != feed.history.rend(); ++it) {
        if (it->date <= reading.date - deltaSpan) {
            glance.delta = reading.mgdL - it->mgdL;
            break;
        }
    }
    glance.patientName = feed.patient.firstName;
    glance.history = feed.history;
    // Appended last to keep the history oldest first, ending in the value shown.
    glance.history.push_back(reading);
    return glance;
}

} // namespace CorlaEngine
