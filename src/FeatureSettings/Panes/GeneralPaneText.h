#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaEngine/Settings/LoginItem.h"
#include "CorlaEngine/Store/GlanceReading.h"

#include <QLocale>
#include <QString>

#include <optional>

// The texts of the General pane that are built at run time.
namespace FeatureSettings::GeneralPaneText {

/// "Automatic", or "Automatic (mmol/L)" once the followed person's account unit is known.
QString automaticUnitLabel(const std::optional<corla::Patient>& patient);
/// "70–180 mg/dL", "3.9–10.0 mmol/L": both bounds in the unit, an en dash between them.
QString rangeText(const corla::TargetRange& range, corla::GlucoseUnit unit, const QLocale& locale);
/// "Example" for the example reading, "Latest reading" for the person's own.
QString sampleLabel(const CorlaEngine::GlanceReading& reading);
/// The "Startup" section's footer for a login-item status.
QString startupFooter(CorlaEngine::LoginItemStatus status);

} // namespace FeatureSettings::GeneralPaneText
