#pragma once

// A glucose store staged with two weeks of readings five minutes apart (the newest 30 s old)
// on a frozen clock: what the benchmarks of the surfaces that read the store evaluate against.
#include "CorlaCore/DemoDataSource.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Bench {

struct TwoWeekStore {
    static constexpr double now = 1'800'000'000.0;

    std::unique_ptr<CorlaEngine::AppSettings> settings = CorlaEngine::AppSettings::preview();
    std::unique_ptr<CorlaEngine::GlucoseStore> store;

    TwoWeekStore()
    {
        auto source = std::make_shared<corla::DemoDataSource>(corla::DemoScenario::steady, [] { return now; },
                                                              corla::fixedOffsetCalendar(0));
        store = std::make_unique<CorlaEngine::GlucoseStore>(source, *settings, nullptr,
                                                            CorlaEngine::EngineClock::frozen(now),
                                                            CorlaEngine::PollingPolicy::standard());
        corla::Patient person;
        person.id = "bench";
        person.targetRange = corla::TargetRange{70, 180};
        std::vector<corla::GlucoseReading> readings;
        for (int i = 14 * 288; i >= 0; --i) {
            readings.push_back({now - 30 - 300.0 * i, 120 + 40 * std::sin(i / 20.0), corla::TrendArrow::stable});
        }
        store->stage(person, readings, now);
    }
};

} // namespace Bench
