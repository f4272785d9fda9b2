#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "SnapshotKit/Preview/PreviewStores.h"

#include <string>
#include <vector>

namespace SnapshotKit {

/// Named glucose stores, one for every state the tray label can show, staged at the
/// fixture date. Every call builds new settings and new stores; nothing is cached.
struct MenuBarFixtures {
    struct Case {
        /// Stable key ("steady", "signed-out"); other lists refer to cases by it.
        std::string id;
        /// The row title in galleries ("Stale (9 min)").
        std::string title;
        CorlaEngine::PreviewStores::Store store;
    };

    /// The seven demo scenarios (each with settings of its own), then eight further states
    /// that share one settings object. Main thread.
    static std::vector<Case> cases(corla::GlucoseUnitPreference unit);
    /// The case titles of the demo scenarios.
    static std::string title(corla::DemoScenario scenario);
};

} // namespace SnapshotKit
