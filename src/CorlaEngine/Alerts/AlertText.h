#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaEngine/Alerts/AlertFormatter.h"
#include "CorlaEngine/Alerts/GlucoseAlertKind.h"

#include <optional>
#include <string>
#include <vector>

namespace CorlaEngine {

using corla::Date;
using corla::GlucoseReading;
using corla::GlucoseUnit;

// The English wording of every alert title and body, with numbers, durations, weekdays and
// clock times written by a locale-aware formatter. Keeps no state; the formatter must
// outlive the value.
struct AlertText {
    GlucoseUnit unit = GlucoseUnit::mgdL;
    const AlertFormatter* formatter = nullptr;

    static constexpr const char* forecastTitle = "Urgent low soon";
    static constexpr const char* signalLossTitle = "No new readings";

    AlertText(GlucoseUnit unit, const AlertFormatter& formatter);

    // A mg/dL value shown in the text's unit with its precision, without the unit label.
    std::string displayedValue(double mgdL) const;

    // "52 mg/dL and falling quickly", "140 mg/dL".
    std::string readingPhrase(const GlucoseReading& reading) const;
    // Whole minutes, at least one, in at most two abbreviated units: "1 hr, 5 min".
    std::string durationPhrase(double seconds) const;
    // "Measured 6 min ago." for an age of 300 s or more; nothing otherwise.
    std::vector<std::string> ageSentences(double age) const;
    // The magnitude of a rate in the text's unit: "2.5 mg/dL", "0.14 mmol/L".
    std::string ratePhrase(double mgdLPerMinute) const;
    // "today at 9:41 AM", "tomorrow at 9:41 AM", "Thursday at 00:30".
    std::string dayAndTimePhrase(Date date, Date now) const;
    std::string sensorEndingBody(Date endsAt, Date now) const;

    // Urgent low, low and high.
    static std::string glucoseTitle(GlucoseAlertKind kind);
    std::string glucoseBody(GlucoseAlertKind kind, bool isRepeat, const GlucoseReading& reading, double thresholdMgdL,
                            bool readingAtLimit, double sinceStart, double age) const;
    // Urgent low soon; `eta` is the estimated seconds until the limit is reached.
    std::string forecastBody(bool isRepeat, const GlucoseReading& reading, double thresholdMgdL, double eta,
                             double horizon, double age) const;
    // Falling fast and rising fast; `rate` keeps its direction's sign, only its magnitude is shown.
    static std::string rateTitle(GlucoseAlertKind kind);
    std::string rateBody(GlucoseAlertKind kind, bool isRepeat, bool isLowerBound, double rate,
                         const GlucoseReading& reading, double age) const;
    static std::string sensorEndingTitle(double remaining);
    // Signal loss. `escalation` names the glucose alert the silence follows; `warmupEnd` the
    // moment a new sensor finished warming up without readings since.
    std::string signalLossBody(bool isRepeat, std::optional<GlucoseAlertKind> escalation,
                               std::optional<Date> warmupEnd, const GlucoseReading& reading, double age, Date now,
                               const std::optional<corla::CorlaError>& connectionError, bool sensorEnded) const;

private:
    std::string abbreviated(std::int64_t days, std::int64_t hours, std::int64_t minutes, bool twoUnitsAtMost) const;
};

} // namespace CorlaEngine
