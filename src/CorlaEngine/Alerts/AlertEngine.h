#pragma once

#include "CorlaEngine/Alerts/AlertConfiguration.h"
#include "CorlaEngine/Alerts/AlertContext.h"
#include "CorlaEngine/Alerts/AlertState.h"
#include "CorlaEngine/Alerts/AlertText.h"
#include "CorlaEngine/Alerts/GlucoseAlert.h"

#include <QLocale>
#include <QTimeZone>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace CorlaEngine {

// Turns the glucose store's view of the followed person into alerts. A plain value: it reads
// no clock (every operation takes the time), does no input or output and has no threads.
class AlertEngine {
public:
    using Kind = GlucoseAlertKind;

    // How a glucose limit compares with the usable reading.
    enum class ThresholdStatus { breached, holding, cleared, noReading };

    static constexpr double lowRecoveryMargin = 5;
    static constexpr double highRecoveryMargin = 10;
    static constexpr double rateRecoveryMargin = 0.5;
    static constexpr double maximumReadingAge = 600;
    static constexpr double lateArrivalLimit = 1200;
    static constexpr double episodeTimeout = 1800;
    static constexpr double connectionGrace = 120;
    static constexpr double signalLossReminder = 3600;
    static constexpr std::array<double, 3> sensorNoticeLeadTimes{21600, 7200, 1800};
    // A reading is current (for the forecast and rate rules) this long after its expected arrival.
    static constexpr double currentReadingAge = 300;

    // The user's alert rules; every evaluation works on a validated copy.
    AlertConfiguration configuration;
    // For the wording of alerts.
    QLocale locale;
    QTimeZone timeZone;

    AlertEngine(AlertConfiguration configuration = {}, AlertState state = {}, QLocale locale = QLocale::system(),
                QTimeZone timeZone = QTimeZone::systemTimeZone());

    const AlertState& state() const { return m_state; }
    // Alert ids to withdraw, as left by the last evaluate or reset.
    const std::vector<std::string>& resolvedAlertIDs() const { return m_resolvedAlertIDs; }

    // Runs every rule once and returns the alerts to deliver now, most urgent first.
    std::vector<GlucoseAlert> evaluate(const AlertContext& context, Date now);
    // Sets the kind's snooze (urgent low for 1800 s at most), or removes it when the end is not
    // later than now.
    void snooze(Kind kind, Date until, Date now);
    void cancelSnooze(Kind kind);
    // Replaces the state; the ids of the old state's delivered and unresolved alerts become
    // the ids to withdraw.
    void reset(AlertState state);
    // The earliest moment after `after` at which time alone may change what a rule decides:
    // an alert or reminder falling due, a snooze ending, a reading ceasing to count, an episode
    // timing out. Evaluating at these moments (and when the context changes) raises the same
    // alerts as evaluating all the time.
    std::optional<Date> nextEvaluationDate(const AlertContext& context, Date after) const;

    // Helpers shared by the rules and the prediction of the next evaluation.
    static std::vector<double> noticeLeadTimes(double leadTime);
    static std::string sensorEndingSubject(const corla::SensorInfo& sensor, double leadTime);
    static std::string signalLossSubject(Date readingDate);
    static std::optional<double> forecastRate(std::optional<corla::TrendArrow> trend, double rate);
    static ThresholdStatus thresholdStatus(Kind kind, const AlertConfiguration::GlucoseRule& rule,
                                           const std::optional<corla::GlucoseReading>& reading,
                                           corla::GlucoseUnit unit);
    static bool isStillLow(Kind kind, double readingMgdL, const AlertConfiguration& configuration,
                           corla::GlucoseUnit unit);
    static std::optional<Kind> escalationKind(const std::map<Kind, AlertState::Episode>& episodes,
                                              const AlertConfiguration& configuration, double readingMgdL,
                                              corla::GlucoseUnit unit);
    std::optional<Date> nextRepeatDate(Kind kind, const AlertConfiguration& configuration) const;
    bool isSensorEndedNoticeOpen(const AlertContext& context, Date lastReadingDate) const;
    // The glucose kind whose open alert the silence after `last` follows, before any snooze:
    // the open signal-loss episode's own while it is about `last` (or its kind is still low),
    // else the one the open glucose episodes give.
    std::optional<Kind> silenceEscalation(const AlertConfiguration& configuration, const AlertContext& context,
                                          const corla::GlucoseReading& last) const;

    bool operator==(const AlertEngine& other) const;

private:
    struct Delivery {
        bool isRepeat;
        Date episodeStart;
    };
    struct MetRule {
        std::optional<std::string> subject;
        std::optional<Kind> escalation;        // for a new episode
        std::optional<double> repeatInterval;  // none: one alert per episode
        bool remindersAllowed = true;
        bool suppressed = false;
        Kind snoozeKind;
    };

    void closeEpisode(Kind kind);
    void resolveUnresolvedAlerts(Kind kind);
    void timeOutEpisodes(Date now);
    // The common life of an episode whose condition is met; gives the delivery when an alert
    // is to be built now.
    std::optional<Delivery> meet(Kind kind, const MetRule& rule, Date now);
    void confirmIfUnnamed(Kind kind, Date now);
    GlucoseAlert makeAlert(Kind kind, const Delivery& delivery, std::string title, std::string body,
                           std::optional<AlertThreshold> threshold, std::optional<corla::GlucoseReading> reading,
                           Date now) const;

    std::optional<GlucoseAlert> evaluateThresholdRule(Kind kind, const AlertConfiguration::GlucoseRule& rule,
                                                      ThresholdStatus status,
                                                      const std::optional<corla::GlucoseReading>& reading,
                                                      bool suppressed, const AlertContext& context,
                                                      const AlertText& text, Date now);
    std::optional<GlucoseAlert> evaluateForecastRule(const AlertConfiguration& configuration,
                                                     const std::optional<corla::GlucoseReading>& reading,
                                                     std::optional<double> rate, const AlertContext& context,
                                                     const AlertText& text, Date now);
    std::optional<GlucoseAlert> evaluateRateRule(Kind kind, const AlertConfiguration::RateRule& rule,
                                                 const std::optional<corla::GlucoseReading>& reading,
                                                 std::optional<double> rate, bool suppressed,
                                                 const AlertContext& context, const AlertText& text, Date now);
    std::optional<GlucoseAlert> evaluateSensorEndingRule(const AlertConfiguration::SensorEndingRule& rule,
                                                         const AlertContext& context, const AlertText& text, Date now);
    std::optional<GlucoseAlert> evaluateSignalLossRule(const AlertConfiguration& configuration,
                                                       const AlertContext& context, const AlertText& text, Date now);

    AlertState m_state;
    std::vector<std::string> m_resolvedAlertIDs;
};

std::size_t hashValue(const AlertEngine& engine);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::AlertEngine> {
    std::size_t operator()(const CorlaEngine::AlertEngine& e) const { return CorlaEngine::hashValue(e); }
};
