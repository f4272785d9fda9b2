#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/DemoData.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/SensorInfo.h"
#include "SnapshotKit/Preview/PreviewSensor.h"

#include <vector>

namespace SnapshotKit {

/// The instant at which demo data must be generated so that its readings fit a sensor
/// situation, and the sensor the person wears in the preview.
struct PreviewStaging {
    corla::Date dataNow = 0;
    corla::SensorInfo sensorInfo{.lifetime = 1'209'600, .warmup = 3'600};

    static PreviewStaging make(const PreviewSensor& sensor, corla::DemoScenario scenario, corla::Date now);
};

/// The age at `now` of the current reading of the scenario's demo feed generated at `now`
/// (0 when the feed has none).
corla::TimeInterval latestReadingAge(corla::DemoScenario scenario, corla::Date now);

/// The serial of a sensor that replaced the demo one (differs from the demo sensor's).
inline constexpr const char* replacementSerial = "0M2K7QF4HD";

/// A person with very long names, for layouts.
const corla::Patient& previewPatientWithLongName();

/// One value of every error the user can meet, in case order.
const std::vector<corla::CorlaError>& previewErrors();

/// The text of the offline error the scenes show.
inline constexpr const char* offlineDescription = "The Internet connection appears to be offline.";

} // namespace SnapshotKit
