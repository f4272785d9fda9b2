/*
 * Turns the context of the followed person into worded alerts and predicts when the next look is
 * needed. evaluate validates the configuration, drops expired snoozes and timed-out episodes,
 * decides how far the latest reading still counts, and runs the rules in a fixed order, because
 * later rules depend on what earlier ones delivered or stored. The rules share the per-kind
 * episodes in m_state: meet opens or continues one and decides on delivery, and closeEpisode ends
 * one and queues its id as resolved. The resolved ids are cleared at the start of evaluate, so a
 * caller has to collect them before evaluating again. nextEvaluationDate changes nothing and
 * repeats the rules' time comparisons, so a change to a rule's timing has to be made in both
 * places.
 */
#include "CorlaEngine/Alerts/AlertEngine.h"

#include "CorlaCore/Hashing.h"
#include "CorlaEngine/Alerts/QtAlertFormatter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CorlaEngine {

namespace {

using corla::GlucoseReading;
using corla::TrendArrow;
using Kind = GlucoseAlertKind;

// The lead time of the "Sensor ended" notice.
constexpr double endedNotice = 0;

// Kinds that rest on a glucose value or its rate. They are the ones that time out when no reading
// confirms them and that have a date in nextRepeatDate. The test works by exclusion, so a newly
// added kind would count as one of them.
bool isGlucoseOrRateKind(Kind kind) { return kind != Kind::signalLoss && kind != Kind::sensorEnding; }

// Whether a reminder is due: the full interval has passed since the last alert. The prediction
// of the next evaluation wakes at exactly `lastAlerted + interval`, the same value compared here,
// so the two never disagree and reminders keep their pace without drifting.
bool reminderDue(Date lastAlerted, double interval, Date now) { return now >= lastAlerted + interval; }

// The locale's formatter, made only when an alert is worded: most evaluations word none, and
// the glucose store evaluates at every wake.
class LazyAlertFormatter final : public AlertFormatter {
public:
    LazyAlertFormatter(const QLocale& locale, const QTimeZone& timeZone) : m_locale(locale), m_timeZone(timeZone) {}

    corla::NumberSymbols numberSymbols() const override { return formatter().numberSymbols(); }
    std::string number(double value, int minimumFractionDigits, int maximumFractionDigits) const override
    {
        return formatter().number(value, minimumFractionDigits, maximumFractionDigits);
    }
    std::string abbreviatedDuration(std::span<const DurationPart> parts) const override
    {
        return formatter().abbreviatedDuration(parts);
    }
    std::optional<std::int64_t> dayNumber(corla::Date date) const override { return formatter().dayNumber(date); }
    std::string weekdayName(corla::Date date) const override { return formatter().weekdayName(date); }
    std::string clockTime(corla::Date date) const override { return formatter().clockTime(date); }

private:
    const QtAlertFormatter& formatter() const
    {
        if (!m_formatter)
            m_formatter.emplace(m_locale, m_timeZone);
        return *m_formatter;
    }

    // Held by reference, so the locale and time zone must outlive this object; evaluate passes the
    // engine's own members to a local formatter.
    const QLocale& m_locale;
    const QTimeZone& m_timeZone;
    // Mutable because the overrides are const, yet the first one called has to build the
    // formatter.
    mutable std::optional<QtAlertFormatter> m_formatter;
};

// Seconds cut toward zero, kept within the 64-bit range.
std::int64_t truncatedSeconds(double seconds)
{
    // NaN is replaced by 0 before the cut, since it has no whole-number value. A lead time of
    // 5400.9 s becomes 5400.
    return wholeSeconds(std::isnan(seconds) ? 0 : std::trunc(seconds));
}

} // namespace

// The configuration is stored as given; evaluate and nextEvaluationDate each work on a validated
// copy.
AlertEngine::AlertEngine(AlertConfiguration configuration, AlertState state, QLocale locale, QTimeZone timeZone)
    : configuration(std::move(configuration))
    , locale(std::move(locale))
    , timeZone(std::move(timeZone))
    , m_state(std::move(state))
{
}

bool AlertEngine::operator==(const AlertEngine& other) const
{
    return configuration == other.configuration && locale == other.locale && timeZone == other.timeZone &&
           m_state == other.m_state && m_resolvedAlertIDs == other.m_resolvedAlertIDs;
}

// Combines the same five parts that operator== compares, with the locale and time zone reduced to
// their names. Equal engines must hash alike, so nothing may be hashed here that equality ignores.
std::size_t hashValue(const AlertEngine& engine)
{
    std::size_t seed = hashValue(engine.configuration);
    corla::hashCombine(seed, hashValue(engine.state()));
    corla::hashCombine(seed, std::hash<std::string>{}(engine.locale.name().toStdString()));
    corla::hashCombine(seed, std::hash<std::string>{}(engine.timeZone.id().toStdString()));
    for (const auto& id : engine.resolvedAlertIDs())
        corla::hashCombine(seed, std::hash<std::string>{}(id));
    return seed;
}

// MARK: - Shared helpers

std::vector<double> AlertEngine::noticeLeadTimes(double leadTime)
{
    // The configured lead comes first, then the fixed leads shorter than it, then 0 for the end
    // itself. A fixed lead equal to the configured one is not repeated, and a longer one is left
    // out so that no notice comes earlier than asked. With fixed leads of 86400 and 7200 and a
    // configured 43200, the result would be 43200, 7200, 0.
    std::vector<double> leads;
    leads.reserve(sensorNoticeLeadTimes.size() + 2);
    leads.push_back(leadTime);
    for (double fixed : sensorNoticeLeadTimes)
        if (leadTime > fixed)
            leads.push_back(fixed);
    leads.push_back(endedNotice);
    return leads;
}

// The subject names both the sensor and the lead time, so that meet treats the next notice of the
// same sensor, or the same notice of another sensor, as a new episode. A serial number X gives
// "X/3600" an hour ahead and "X/0" at the end. The activation second stands in for a missing
// serial number.
std::string AlertEngine::sensorEndingSubject(const corla::SensorInfo& sensor, double leadTime)
{
    std::string subject;
    if (sensor.serialNumber)
        subject = *sensor.serialNumber;
    else if (sensor.activatedAt)
        subject = std::to_string(wholeSeconds(*sensor.activatedAt));
    else
        subject = "sensor";
    return subject + "/" + std::to_string(truncatedSeconds(leadTime));
}

// A silence is identified by the whole second of the reading it follows, so a newer reading gives
// a new subject.
std::string AlertEngine::signalLossSubject(Date readingDate) { return std::to_string(wholeSeconds(readingDate)); }

// Reconciles the measured rate with the trend arrow. A falling arrow makes the rate at least that
// steep: -0.4 with falling becomes -1, while -3 with fallingQuickly stays -3. A stable arrow
// limits the fall, so -2.5 becomes -1. A rising arrow gives no rate at all, which
// evaluateForecastRule takes as the end of the forecast episode.
std::optional<double> AlertEngine::forecastRate(std::optional<TrendArrow> trend, double rate)
{
    if (!trend)
        return rate;
    switch (*trend) {
    case TrendArrow::fallingQuickly: return std::min(rate, -2.0);
    case TrendArrow::falling: return std::min(rate, -1.0);
    case TrendArrow::stable: return std::max(rate, -1.0);
    case TrendArrow::rising:
    case TrendArrow::risingQuickly: return std::nullopt;
    case TrendArrow::unknown: return rate;
    }
    return rate;
}

// A breach is judged on the displayed values, so that an alert agrees with the number on screen,
// while recovery is judged on raw mg/dL with a margin. Between the two lies holding, which keeps
// an open episode without starting one. For a low limit of 70 mg/dL, a reading of 69.6 shows as 70
// and is not breached, but it is still below 70 plus the margin and so holds.
AlertEngine::ThresholdStatus AlertEngine::thresholdStatus(Kind kind, const AlertConfiguration::GlucoseRule& rule,
                                                          const std::optional<GlucoseReading>& reading,
                                                          corla::GlucoseUnit unit)
{
    // Tested before the reading, so that switching a rule off closes its episode even while no
    // usable reading exists.
    if (!rule.isEnabled)
        return ThresholdStatus::cleared;
    if (!reading)
        return ThresholdStatus::noReading;
    const double r = reading->mgdL;
    const double t = rule.threshold;
    const double shown = displayedGlucose(unit, r);
    const double limit = displayedGlucose(unit, t);
    switch (kind) {
    case Kind::urgentLow:
        if (shown <= limit)
            return ThresholdStatus::breached;
        return r < t + lowRecoveryMargin ? ThresholdStatus::holding : ThresholdStatus::cleared;
    case Kind::low:
        // Strict, unlike urgent low: a value displayed as equal to the limit is not yet low,
        // whereas it already is urgently low.
        if (shown < limit)
            return ThresholdStatus::breached;
        return r < t + lowRecoveryMargin ? ThresholdStatus::holding : ThresholdStatus::cleared;
    default:
        if (shown > limit)
            return ThresholdStatus::breached;
        return r > t - highRecoveryMargin ? ThresholdStatus::holding : ThresholdStatus::cleared;
    }
}

// Tells whether a value would keep a low-side alert going, for use during a silence when the last
// reading may no longer be usable. For the two threshold kinds it is true exactly where
// thresholdStatus would say breached or holding.
bool AlertEngine::isStillLow(Kind kind, double v, const AlertConfiguration& c, corla::GlucoseUnit unit)
{
    switch (kind) {
    case Kind::urgentLow:
        if (!c.urgentLow.isEnabled)
            return false;
        return displayedGlucose(unit, v) <= displayedGlucose(unit, c.urgentLow.threshold) ||
               v < c.urgentLow.threshold + lowRecoveryMargin;
    case Kind::low:
        if (!c.low.isEnabled)
            return false;
        return displayedGlucose(unit, v) < displayedGlucose(unit, c.low.threshold) ||
               v < c.low.threshold + lowRecoveryMargin;
    // The forecast has no limit of its own here and is measured against the low limit with its
    // margin, whether or not the low rule is enabled.
    case Kind::urgentLowSoon: return v < c.low.threshold + lowRecoveryMargin;
    default: return false;
    }
}

// Picks the glucose episode whose urgency a signal-loss alert takes over, the most serious first.
// An empty result means the plain form.
std::optional<GlucoseAlertKind> AlertEngine::escalationKind(const std::map<Kind, AlertState::Episode>& episodes,
                                                            const AlertConfiguration& c, double v,
                                                            corla::GlucoseUnit unit)
{
    if (episodes.contains(Kind::urgentLow) && isStillLow(Kind::urgentLow, v, c, unit))
        return Kind::urgentLow;
    // An open forecast episode is enough here, without an isStillLow test; silenceEscalation
    // applies that test when the choice is carried over to a later reading.
    if (episodes.contains(Kind::urgentLowSoon) && c.urgentLowSoon.isEnabled)
        return Kind::urgentLowSoon;
    if (episodes.contains(Kind::low) && isStillLow(Kind::low, v, c, unit))
        return Kind::low;
    return std::nullopt;
}

// The instant at which an open episode's reminder falls due: last alerted at 1000 with an interval
// of 900 gives 1900. It is empty if the episode has not alerted yet, for example because it is
// snoozed, or if the kind has no repeat interval.
std::optional<Date> AlertEngine::nextRepeatDate(Kind kind, const AlertConfiguration& c) const
{
    if (!isGlucoseOrRateKind(kind))
        return std::nullopt;
    auto it = m_state.episodes.find(kind);
    if (it == m_state.episodes.end() || !it->second.lastAlerted)
        return std::nullopt;
    auto interval = c.repeatInterval(kind);
    if (!interval)
        return std::nullopt;
    return *it->second.lastAlerted + *interval;
}

std::optional<GlucoseAlertKind> AlertEngine::silenceEscalation(const AlertConfiguration& c,
                                                               const AlertContext& context,
                                                               const GlucoseReading& last) const
{
    auto open = m_state.episodes.find(Kind::signalLoss);
    if (open != m_state.episodes.end()) {
        // While the episode belongs to this very reading, its stored choice stands, even if it is
        // empty. The glucose episode it came from may time out during the silence, and choosing
        // afresh would then turn the escalated form into the plain one.
        if (open->second.subject == signalLossSubject(last.date))
            return open->second.escalation;
        // A later reading has arrived, so the old choice is carried over only if that reading is
        // itself still low. Otherwise the choice is made again from the open episodes.
        if (open->second.escalation && isStillLow(*open->second.escalation, last.mgdL, c, context.unit))
            return open->second.escalation;
    }
    return escalationKind(m_state.episodes, c, last.mgdL, context.unit);
}

// Tells whether the end of the sensor already accounts for the silence, in which case the plain
// signal-loss rule stays quiet.
bool AlertEngine::isSensorEndedNoticeOpen(const AlertContext& context, Date lastReadingDate) const
{
    if (!context.sensor || !context.sensor->activatedAt)
        return false;
    // A reading dated after the sensor's end shows that values kept coming, so the end does not
    // explain the silence that followed.
    if (lastReadingDate > *context.sensor->activatedAt + context.sensor->lifetime)
        return false;
    auto it = m_state.episodes.find(Kind::sensorEnding);
    // Matches the notice for the end itself and not an earlier one, so a sensor that is merely
    // about to end does not hide a silence. An open episode is enough, delivered or not.
    return it != m_state.episodes.end() && it->second.subject == sensorEndingSubject(*context.sensor, endedNotice);
}

// MARK: - Episode life

void AlertEngine::resolveUnresolvedAlerts(Kind kind)
{
    // Reports the alerts of episodes that timed out earlier. They wait in unresolvedAlerts until
    // the condition is known to be over or a new episode of the kind replaces them.
    auto it = m_state.unresolvedAlerts.find(kind);
    if (it == m_state.unresolvedAlerts.end())
        return;
    for (auto& id : it->second)
        m_resolvedAlertIDs.push_back(std::move(id));
    m_state.unresolvedAlerts.erase(it);
}

// Ends a kind's episode together with any alerts left over from timed-out ones; it does nothing
// when there are none, so rules can call it on each pass that finds them cleared.
void AlertEngine::closeEpisode(Kind kind)
{
    resolveUnresolvedAlerts(kind);
    auto it = m_state.episodes.find(kind);
    if (it == m_state.episodes.end())
        return;
    // An episode that was only suppressed or snoozed never showed an alert, so it has no id to
    // resolve.
    if (it->second.wasDelivered)
        m_resolvedAlertIDs.push_back(GlucoseAlert::idFor(kind, it->second.start));
    m_state.episodes.erase(it);
}

void AlertEngine::timeOutEpisodes(Date now)
{
    for (auto it = m_state.episodes.begin(); it != m_state.episodes.end();) {
        const Kind kind = it->first;
        if (isGlucoseOrRateKind(kind) && now - it->second.lastConfirmed > episodeTimeout) {
            // Running out of confirmation is not recovery: nobody knows the present value. The id
            // is therefore parked rather than reported as resolved, and the next close or new
            // episode of this kind reports it.
            if (it->second.wasDelivered)
                m_state.unresolvedAlerts[kind].push_back(GlucoseAlert::idFor(kind, it->second.start));
            it = m_state.episodes.erase(it);
        } else {
            ++it;
        }
    }
}

// Handles a rule whose condition holds now. It continues the open episode if the subject matches,
// otherwise starts a new one, and returns a delivery only when an alert should go out. Glucose and
// rate rules pass no subject, so for them an open episode simply continues.
std::optional<AlertEngine::Delivery> AlertEngine::meet(Kind kind, const MetRule& rule, Date now)
{
    auto existing = m_state.episodes.find(kind);
    AlertState::Episode episode;
    if (existing != m_state.episodes.end() && existing->second.subject == rule.subject) {
        episode = existing->second;
    } else {
        // The old episode is about to be overwritten, so its delivered alert and any timed-out
        // ones have to be reported as resolved here or their ids would be lost.
        resolveUnresolvedAlerts(kind);
        existing = m_state.episodes.find(kind);
        if (existing != m_state.episodes.end() && existing->second.wasDelivered)
            m_resolvedAlertIDs.push_back(GlucoseAlert::idFor(kind, existing->second.start));
        episode = AlertState::Episode(now, now, std::nullopt, rule.subject, 0, rule.escalation, false);
    }
    episode.lastConfirmed = now;

    // A first alert is due at once. Later ones need both an interval and permission, so a rule
    // without an interval, such as the sensor notices, alerts once per subject.
    bool due = !episode.lastAlerted;
    if (episode.lastAlerted && rule.repeatInterval && rule.remindersAllowed)
        due = reminderDue(*episode.lastAlerted, *rule.repeatInterval, now);

    std::optional<Delivery> delivery;
    // A suppressed alert counts as given: the reminder clock starts, so with an interval of 900 a
    // suppression at 1000 is followed by an alert at 1900 at the earliest. A snoozed one leaves
    // lastAlerted alone, so it stays due and comes at the first evaluation after the snooze if the
    // condition still holds.
    if (due && rule.suppressed) {
        episode.lastAlerted = now;
        episode.alertCount += 1;
    } else if (due && !m_state.isSnoozed(rule.snoozeKind, now)) {
        // Whether this is a repeat must be read before lastAlerted is overwritten. After a
        // suppressed first alert, the first one delivered therefore already counts as a repeat.
        delivery = Delivery{episode.lastAlerted.has_value(), episode.start};
        episode.lastAlerted = now;
        episode.alertCount += 1;
        episode.wasDelivered = true;
    }
    m_state.episodes[kind] = std::move(episode);
    return delivery;
}

// Keeps an open episode from timing out while the value lies in the recovery margin. It neither
// alerts nor opens an episode.
void AlertEngine::confirmIfUnnamed(Kind kind, Date now)
{
    auto it = m_state.episodes.find(kind);
    if (it != m_state.episodes.end() && !it->second.subject)
        it->second.lastConfirmed = now;
}

GlucoseAlert AlertEngine::makeAlert(Kind kind, const Delivery& delivery, std::string title, std::string body,
                                    std::optional<AlertThreshold> threshold, std::optional<GlucoseReading> reading,
                                    Date now) const
{
    // The id is built from the episode's start and not from now, so reminders carry the id of the
    // alert they repeat and closeEpisode can rebuild it later.
    return GlucoseAlert(GlucoseAlert::idFor(kind, delivery.episodeStart), kind, std::move(title), std::move(body),
                        std::move(threshold), reading, defaultInterruptionLevel(kind), now, delivery.episodeStart,
                        delivery.isRepeat, std::nullopt, kind);
}

// MARK: - Evaluation

std::vector<GlucoseAlert> AlertEngine::evaluate(const AlertContext& context, Date now)
{
    const AlertConfiguration c = configuration.validated();
    // Cleared before the time-outs and rules run, since the rules append to it.
    m_resolvedAlertIDs.clear();
    // A snooze ending exactly now is over, which matches nextEvaluationDate waking at the end
    // itself.
    std::erase_if(m_state.snoozedUntil, [&](const auto& entry) { return !(entry.second > now); });
    // Must precede the rules: a breach after a long gap then starts a new episode, and the
    // signal-loss rule no longer escalates on an outdated one.
    timeOutEpisodes(now);

    const LazyAlertFormatter formatter(locale, timeZone);
    const AlertText text(context.unit, formatter);

    // The reading counts in two steps. Threshold rules see it up to and including usableUntil,
    // while forecast and rate rules see it strictly before currentUntil. An on-time reading 400 s
    // past its expected arrival thus still serves the thresholds but no longer the forecast.
    std::optional<GlucoseReading> usable;
    if (context.latest && !(now > context.usableUntil(context.latest->date)))
        usable = context.latest;
    std::optional<GlucoseReading> current;
    if (usable && now < context.currentUntil(usable->date))
        current = usable;

    std::vector<GlucoseAlert> alerts;
    auto add = [&](std::optional<GlucoseAlert> alert) {
        if (alert)
            alerts.push_back(std::move(*alert));
        // Moving the alert out does not empty the optional, so this still tells whether one was
        // added.
        return alert.has_value();
    };

    const auto urgentLowStatus = thresholdStatus(Kind::urgentLow, c.urgentLow, usable, context.unit);
    add(evaluateThresholdRule(Kind::urgentLow, c.urgentLow, urgentLowStatus, usable, false, context, text, now));
    const bool forecastAlerted = add(evaluateForecastRule(c, current, context.rateOfChange, context, text, now));
    // Low is suppressed whenever urgent low is breached, even if that rule delivered nothing this
    // time because of a snooze or a pending reminder. The forecast suppresses it only in the pass
    // in which it alerts.
    add(evaluateThresholdRule(Kind::low, c.low, thresholdStatus(Kind::low, c.low, usable, context.unit), usable,
                              urgentLowStatus == ThresholdStatus::breached || forecastAlerted, context, text, now));
    add(evaluateThresholdRule(Kind::high, c.high, thresholdStatus(Kind::high, c.high, usable, context.unit), usable,
                              false, context, text, now));

    auto produced = [&](Kind kind) {
        return std::any_of(alerts.begin(), alerts.end(), [&](const auto& a) { return a.kind == kind; });
    };
    // Rate alerts give way to alerts delivered in this same pass, not to episodes that are merely
    // open, so this has to be computed after the threshold and forecast rules.
    const bool lowSideAlerted = produced(Kind::urgentLow) || produced(Kind::urgentLowSoon) || produced(Kind::low);
    const bool highAlerted = produced(Kind::high);
    const std::optional<double> rate = current ? context.rateOfChange : std::nullopt;
    add(evaluateRateRule(Kind::fallingFast, c.fallingFast, current, rate, lowSideAlerted, context, text, now));
    add(evaluateRateRule(Kind::risingFast, c.risingFast, current, rate, highAlerted, context, text, now));
    add(evaluateSensorEndingRule(c.sensorEnding, context, text, now));
    // Runs last because it reads the episodes the other rules have just updated: the low-side ones
    // for its escalation and the sensor's end notice for staying quiet.
    add(evaluateSignalLossRule(c, context, text, now));

    // The most urgent come first; the stable sort keeps the order of the rules among equals.
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const auto& a, const auto& b) { return a.interruptionLevel > b.interruptionLevel; });
    for (auto& alert : alerts)
        alert.patientName = context.patientName;
    return alerts;
}

std::optional<GlucoseAlert> AlertEngine::evaluateThresholdRule(Kind kind, const AlertConfiguration::GlucoseRule& rule,
                                                               ThresholdStatus status,
                                                               const std::optional<GlucoseReading>& reading,
                                                               bool suppressed, const AlertContext& context,
                                                               const AlertText& text, Date now)
{
    switch (status) {
    case ThresholdStatus::cleared: closeEpisode(kind); return std::nullopt;
    case ThresholdStatus::holding: confirmIfUnnamed(kind, now); return std::nullopt;
    // Without a usable reading the episode is left as it is, neither confirmed nor closed, so its
    // time-out keeps running.
    case ThresholdStatus::noReading: return std::nullopt;
    case ThresholdStatus::breached: break;
    }
    auto delivery = meet(kind, {std::nullopt, std::nullopt, rule.repeatInterval, true, suppressed, kind}, now);
    if (!delivery)
        return std::nullopt;
    // A breached status implies a reading, so it can be dereferenced from here on. Only urgent low
    // can alert at a value displayed as equal to its limit.
    const bool atLimit = kind == Kind::urgentLow &&
                         displayedGlucose(context.unit, reading->mgdL) == displayedGlucose(context.unit, rule.threshold);
    // Reading dates are on the service's clock, so the offset is taken off first. A reading dated
    // 1000 with an offset of 30 was taken at 970 local time, and at 1270 it is 300 s old.
    const double age = now - (reading->date - context.clockOffset);
    return makeAlert(kind, *delivery, AlertText::glucoseTitle(kind),
                     text.glucoseBody(kind, delivery->isRepeat, *reading, rule.threshold, atLimit,
                                      now - delivery->episodeStart, age),
                     AlertThreshold::glucose(rule.threshold), reading, now);
}

std::optional<GlucoseAlert> AlertEngine::evaluateForecastRule(const AlertConfiguration& c,
                                                              const std::optional<GlucoseReading>& reading,
                                                              std::optional<double> rate, const AlertContext& context,
                                                              const AlertText& text, Date now)
{
    constexpr Kind kind = Kind::urgentLowSoon;
    const auto& rule = c.urgentLowSoon;
    if (!rule.isEnabled) {
        closeEpisode(kind);
        return std::nullopt;
    }
    // Missing data says nothing about the trend, so the episode stays open until it times out.
    if (!reading || !rate)
        return std::nullopt;
    const auto projectedRate = forecastRate(reading->trend, *rate);
    if (!projectedRate) {
        closeEpisode(kind);
        return std::nullopt;
    }
    const double r = reading->mgdL;
    const double t = c.urgentLow.threshold;
    const double limit = displayedGlucose(context.unit, t);
    // The value already shows at or below the urgent limit, which is the urgent-low rule's
    // business. The forecast sends nothing but keeps its episode alive.
    if (limit >= displayedGlucose(context.unit, r)) {
        confirmIfUnnamed(kind, now);
        return std::nullopt;
    }
    const double minutes = rule.horizon / 60;
    // Rates are per minute, hence the horizon in minutes. From 80 mg/dL at -1.5 over 1200 s, the
    // projection is 80 - 30 = 50, which meets a limit of 55.
    const double projection = r + *projectedRate * minutes;
    if (!(*projectedRate < 0 && displayedGlucose(context.unit, projection) <= limit)) {
        // The recovery margin grows with the horizon. Over 20 minutes it is 10 mg/dL, so with a
        // limit of 55 a projection of 60 keeps the episode and one of 70 closes it.
        if (projection <= t + 0.5 * minutes)
            confirmIfUnnamed(kind, now);
        else
            closeEpisode(kind);
        return std::nullopt;
    }
    auto delivery = meet(kind, {std::nullopt, std::nullopt, rule.repeatInterval, true, false, kind}, now);
    if (!delivery)
        return std::nullopt;
    const double age = now - (reading->date - context.clockOffset);
    // The projected rate is below 0 here, so the divisor is positive. From 80 to 55 at -1.5 takes
    // 1000 s counted from the reading; at an age of 300 s, 700 remain. The floor covers a crossing
    // that should already have happened.
    const double eta = std::max(0.0, 60 * (r - t) / (-*projectedRate) - age);
    return makeAlert(kind, *delivery, AlertText::forecastTitle,
                     text.forecastBody(delivery->isRepeat, *reading, t, eta, rule.horizon, age),
                     AlertThreshold::forecast(t, rule.horizon), reading, now);
}

std::optional<GlucoseAlert> AlertEngine::evaluateRateRule(Kind kind, const AlertConfiguration::RateRule& rule,
                                                          const std::optional<GlucoseReading>& reading,
                                                          std::optional<double> rate, bool suppressed,
                                                          const AlertContext& context, const AlertText& text, Date now)
{
    if (!rule.isEnabled) {
        closeEpisode(kind);
        return std::nullopt;
    }
    if (!reading)
        return std::nullopt;
    const bool falling = kind == Kind::fallingFast;
    const TrendArrow quickArrow = falling ? TrendArrow::fallingQuickly : TrendArrow::risingQuickly;
    constexpr double quickArrowRate = 2;
    std::optional<double> observed;
    bool isLowerBound = false;
    // The rate is turned so that positive means movement in the rule's own direction; -2.4 becomes
    // 2.4 for the falling rule and stays -2.4 for the rising one.
    const std::optional<double> directional = rate ? std::optional(falling ? -*rate : *rate) : std::nullopt;
    // A quick arrow vouches for at least 2 mg/dL per minute. With a measured 1.4 or no rate, 2 is
    // used and marked as a lower bound for the wording, while a measured 2.6 is used as it is. The
    // arrow alone cannot meet a threshold above 2.
    if (reading->trend == quickArrow) {
        if (directional && *directional > quickArrowRate) {
            observed = directional;
        } else {
            observed = quickArrowRate;
            isLowerBound = true;
        }
    } else {
        observed = directional;
    }
    if (!observed)
        return std::nullopt;
    const double t = rule.threshold;
    if (!(*observed >= t)) {
        // Between the threshold and the recovery margin below it, the episode stays open without
        // alerting, so a rate wavering around the threshold does not start new episodes.
        if (*observed <= t - rateRecoveryMargin)
            closeEpisode(kind);
        else
            confirmIfUnnamed(kind, now);
        return std::nullopt;
    }
    auto delivery = meet(kind, {std::nullopt, std::nullopt, rule.repeatInterval, true, suppressed, kind}, now);
    if (!delivery)
        return std::nullopt;
    const double age = now - (reading->date - context.clockOffset);
    return makeAlert(kind, *delivery, AlertText::rateTitle(kind),
                     text.rateBody(kind, delivery->isRepeat, isLowerBound, falling ? -*observed : *observed, *reading,
                                   age),
                     AlertThreshold::rate(t), reading, now);
}

std::optional<GlucoseAlert> AlertEngine::evaluateSensorEndingRule(const AlertConfiguration::SensorEndingRule& rule,
                                                                  const AlertContext& context, const AlertText& text,
                                                                  Date now)
{
    constexpr Kind kind = Kind::sensorEnding;
    if (!rule.isEnabled) {
        closeEpisode(kind);
        return std::nullopt;
    }
    if (!context.sensor || !context.sensor->activatedAt)
        return std::nullopt;
    // The end stays on the service's clock for comparison with reading dates, and localEnd is the
    // same instant for comparison with now.
    const Date end = *context.sensor->activatedAt + context.sensor->lifetime;
    const Date localEnd = end - context.clockOffset;
    const double remaining = localEnd - now;
    // A lead time is due once at most that much time remains, compared as the instant the
    // prediction of the next evaluation wakes at.
    std::optional<double> notice;
    // Of the leads already reached, the shortest wins, so an evaluation after a long pause gives
    // one notice rather than several. With 40000 s remaining and leads of 86400, 43200 and 0, the
    // notice is the one for 43200.
    for (double lead : noticeLeadTimes(rule.leadTime))
        if (now >= localEnd - lead)
            notice = notice ? std::min(*notice, lead) : lead;
    if (!notice) {
        closeEpisode(kind);
        return std::nullopt;
    }
    // The end notice waits while the last reading is still current, and is withheld if that
    // reading is dated after the end. Returning without closing leaves the episode of the previous
    // notice open.
    if (*notice == endedNotice && context.latest &&
        (context.latest->date > end || now < context.currentUntil(context.latest->date)))
        return std::nullopt;

    auto delivery = meet(kind, {sensorEndingSubject(*context.sensor, *notice), std::nullopt, std::nullopt, true, false, kind},
                         now);
    if (!delivery)
        return std::nullopt;
    return makeAlert(kind, *delivery, AlertText::sensorEndingTitle(remaining), text.sensorEndingBody(localEnd, now),
                     AlertThreshold::duration(*notice), context.latest, now);
}

std::optional<GlucoseAlert> AlertEngine::evaluateSignalLossRule(const AlertConfiguration& c, const AlertContext& context,
                                                                const AlertText& text, Date now)
{
    constexpr Kind kind = Kind::signalLoss;
    // Without a first reading there is nothing to fall silent.
    if (!context.latest) {
        closeEpisode(kind);
        return std::nullopt;
    }
    const GlucoseReading& last = *context.latest;
    const std::string subject = signalLossSubject(last.date);
    const double age = now - (last.date - context.clockOffset);
    const auto reference = context.silenceReference(last.date);
    const bool stale = now > context.usableUntil(last.date);
    const bool endedNoticeOpen = isSensorEndedNoticeOpen(context, last.date);

    auto open = m_state.episodes.find(kind);
    const bool hasEpisode = open != m_state.episodes.end();
    const std::optional<Kind> escalation = silenceEscalation(c, context, last);
    // A snoozed escalation gives way to the plain form's timing and urgency, but it stays in
    // escalation, so the episode and the wording still know that the person was low.
    const std::optional<Kind> effective =
        escalation && m_state.isSnoozed(*escalation, now) ? std::nullopt : escalation;

    // A person who is low never learns of the silence later than a person in range would: the
    // escalated form waits for the glucose kind's next reminder, but never past the moment the
    // plain form's delay has run out, however long that kind's reminder interval is.
    const bool overdue = now >= reference.date + c.signalLoss.delay;
    bool reached = false;
    if (!effective) {
        reached = c.signalLoss.isEnabled && !endedNoticeOpen && overdue;
    } else if (!hasEpisode) {
        const auto repeat = nextRepeatDate(*effective, c);
        reached = (stale && (!repeat || now >= *repeat)) || overdue;
    } else {
        reached = stale || overdue;
    }

    bool proceed = false;
    if (!hasEpisode) {
        proceed = reached;
    } else if (open->second.subject != subject && reached) {
        // The silence goes on past a reading that came too late to count: same episode.
        open->second.subject = subject;
        // Only the subject and escalation change; the start and the alert count carry over, so
        // meet finds a matching subject and continues with the same id.
        open->second.escalation = escalation;
        proceed = true;
    } else {
        proceed = reached && open->second.subject == subject;
    }

    if (!proceed) {
        // The silence is real but not to be reported yet, for example when the escalation is
        // snoozed and the plain delay has not run out. An existing episode is kept for later; in
        // other cases the condition is over and it is closed.
        if (escalation && stale) {
            if (hasEpisode && open->second.subject == subject)
                open->second.lastConfirmed = now;
        } else {
            closeEpisode(kind);
        }
        return std::nullopt;
    }
    const bool hasAlerted = hasEpisode && open->second.lastAlerted.has_value();
    // Only a first alert waits for the connection grace. Returning before meet means that no
    // episode is opened during the wait.
    if (!hasAlerted) {
        const auto grace = context.connectionGraceEnd(effective.has_value());
        if (grace && now < *grace)
            return std::nullopt;
    }

    MetRule rule{subject, escalation, signalLossReminder, true, false, effective.value_or(kind)};
    if (effective) {
        // The escalated form repeats at the shorter of the two intervals, so silence never slows
        // down the reminders for a low.
        rule.repeatInterval = std::min(signalLossReminder, c.repeatInterval(*effective).value_or(signalLossReminder));
    } else {
        auto it = m_state.episodes.find(kind);
        // The plain form alerts at most twice in an episode, the first time and one reminder.
        // nextEvaluationDate applies the same limit.
        rule.remindersAllowed = it == m_state.episodes.end() || it->second.alertCount < 2;
    }
    auto delivery = meet(kind, rule, now);
    if (!delivery)
        return std::nullopt;

    // The end of a warm-up is mentioned only when no low is involved.
    std::optional<Date> warmupEnd;
    if (!escalation && reference.isWarmupEnd)
        warmupEnd = reference.date;
    GlucoseAlert alert = makeAlert(kind, *delivery, AlertText::signalLossTitle,
                                   text.signalLossBody(delivery->isRepeat, escalation, warmupEnd, last, age, now,
                                                       context.connectionError, context.sensorEnded(last.date, now)),
                                   AlertThreshold::duration(effective ? 600.0 : c.signalLoss.delay), last, now);
    // The escalated form stands in for the glucose alert: its urgency and its snooze.
    if (rule.snoozeKind != kind) {
        alert.interruptionLevel = defaultInterruptionLevel(rule.snoozeKind);
        alert.snoozeKind = rule.snoozeKind;
    }
    return alert;
}

// MARK: - Snoozes and reset

void AlertEngine::snooze(Kind kind, Date until, Date now)
{
    Date end = until;
    // A snooze is capped at the kind's maximum, where it has one: with a maximum of 3600, a
    // request at 1000 for 10000 ends at 4600.
    if (auto longest = maximumSnooze(kind))
        end = std::min(until, now + *longest);
    // An end that is not in the future also removes a snooze already running.
    if (end > now)
        m_state.snoozedUntil[kind] = end;
    else
        m_state.snoozedUntil.erase(kind);
}

void AlertEngine::cancelSnooze(Kind kind) { m_state.snoozedUntil.erase(kind); }

void AlertEngine::reset(AlertState state)
{
    // The ids are gathered before the state is replaced, since they come from its episodes and its
    // timed-out alerts. They then replace any resolved ids still waiting from the last evaluation.
    std::vector<std::string> ids;
    for (const auto& [kind, episode] : m_state.episodes)
        if (episode.wasDelivered)
            ids.push_back(GlucoseAlert::idFor(kind, episode.start));
    for (const auto& [kind, list] : m_state.unresolvedAlerts)
        ids.insert(ids.end(), list.begin(), list.end());
    m_state = std::move(state);
    std::sort(ids.begin(), ids.end());
    m_resolvedAlertIDs = std::move(ids);
}

// MARK: - Next evaluation

std::optional<Date> AlertEngine::nextEvaluationDate(const AlertContext& context, Date after) const
{
    const AlertConfiguration c = configuration.validated();
    std::optional<Date> earliest;
    // Keeps the earliest date strictly later than the given one, so an instant that has just been
    // evaluated is not proposed again.
    auto candidate = [&](Date date) {
        if (date > after && (!earliest || date < *earliest))
            earliest = date;
    };
    // Where a rule needs a time strictly later than some instant, the prediction wakes one
    // second after it, the store's scheduling tolerance.
    constexpr double justAfter = 1;

    if (const auto& latest = context.latest) {
        const Date usableUntil = context.usableUntil(latest->date);
        const Date currentUntil = context.currentUntil(latest->date);

        // Signal loss. Its first alert, or a reminder of the episode that has alerted for the
        // silence after the latest reading.
        const auto signalLoss = m_state.episodes.find(Kind::signalLoss);
        const AlertState::Episode* silence =
            signalLoss == m_state.episodes.end() ? nullptr : &signalLoss->second;
        const std::optional<Kind> escalation = silenceEscalation(c, context, *latest);
        // Snoozes are judged as they stand at the starting instant. Their ends are candidates too,
        // so a change of form is picked up when one runs out.
        const std::optional<Kind> effective =
            escalation && m_state.isSnoozed(*escalation, after) ? std::nullopt : escalation;
        // Once this silence has alerted, only its reminders matter. A plain episode that has
        // alerted twice proposes nothing here.
        if (silence && silence->lastAlerted && silence->subject == signalLossSubject(latest->date)) {
            if (effective)
                candidate(*silence->lastAlerted +
                          std::min(signalLossReminder, c.repeatInterval(*effective).value_or(signalLossReminder)));
            else if (silence->alertCount < 2)
                candidate(*silence->lastAlerted + signalLossReminder);
        } else {
            const Date overdueAt = context.silenceReference(latest->date).date + c.signalLoss.delay;
            std::optional<Date> reachedAt;
            if (!effective) {
                if (c.signalLoss.isEnabled && !isSensorEndedNoticeOpen(context, latest->date))
                    reachedAt = overdueAt;
            } else if (!silence) {
                const Date stale = usableUntil + justAfter;
                const auto repeat = nextRepeatDate(*effective, c);
                // Mirrors the rule: stale and due for a reminder, or overdue, whichever comes
                // first. With stale at 5001, the reminder at 5600 and overdue at 5400, the result
                // is 5400.
                reachedAt = std::min(repeat ? std::max(stale, *repeat) : stale, overdueAt);
            } else {
                reachedAt = std::min(usableUntil + justAfter, overdueAt);
            }
            // An episode that has alerted and is taken over by a later reading alerts on; only
            // a first alert waits for the connection grace.
            if (reachedAt) {
                const bool firstAlert = !(silence && silence->lastAlerted);
                const auto grace = context.connectionGraceEnd(effective.has_value());
                candidate(firstAlert && grace ? std::max(*reachedAt, *grace) : *reachedAt);
            }
        }

        // Glucose and rate reminders, when their rule can still see the reading then.
        for (Kind kind : {Kind::urgentLow, Kind::urgentLowSoon, Kind::low, Kind::high, Kind::fallingFast,
                          Kind::risingFast}) {
            const auto repeat = nextRepeatDate(kind, c);
            if (!repeat)
                continue;
            const bool usesCurrentReading =
                kind == Kind::urgentLowSoon || kind == Kind::fallingFast || kind == Kind::risingFast;
            // The bounds match evaluate: a reading no longer counts as current at currentUntil
            // itself, but is still usable at usableUntil.
            if (usesCurrentReading ? *repeat < currentUntil : *repeat <= usableUntil)
                candidate(*repeat);
        }

        // The last moments the reading confirms the open episodes. An episode is confirmed at
        // every evaluation while the reading it rests on counts, so its time-out runs from the
        // last of them; waking then keeps the time-out where evaluating all along would put it.
        bool thresholdEpisodeOpen = false;
        bool currentEpisodeOpen = false;
        for (const auto& [kind, episode] : m_state.episodes) {
            if (kind == Kind::urgentLow || kind == Kind::low || kind == Kind::high)
                thresholdEpisodeOpen = true;
            else if (kind == Kind::urgentLowSoon || kind == Kind::fallingFast || kind == Kind::risingFast)
                currentEpisodeOpen = true;
        }
        // usableUntil is itself the last instant that confirms a threshold episode, whereas the
        // current window excludes its end and so needs a wake one second before it.
        if (thresholdEpisodeOpen)
            candidate(usableUntil);
        if (currentEpisodeOpen)
            candidate(currentUntil - justAfter);
    }

    // Time-outs of glucose and rate episodes: dropping one can release an alert, the plain form
    // of signal loss or a new first alert of another kind.
    for (const auto& [kind, episode] : m_state.episodes)
        if (isGlucoseOrRateKind(kind))
            candidate(episode.lastConfirmed + episodeTimeout + justAfter);

    // Sensor notices.
    if (c.sensorEnding.isEnabled && context.sensor && context.sensor->activatedAt) {
        const Date end = *context.sensor->activatedAt + context.sensor->lifetime;
        const Date localEnd = end - context.clockOffset;
        for (double lead : noticeLeadTimes(c.sensorEnding.leadTime))
            if (lead > 0)
                candidate(localEnd - lead);
        // The end notice comes at the end or when the last reading stops being current, whichever
        // is later. A reading dated after the end rules the notice out, so nothing is proposed
        // then.
        if (!context.latest)
            candidate(localEnd);
        else if (!(context.latest->date > end))
            candidate(std::max(localEnd, context.currentUntil(context.latest->date)));
    }

    // Snooze ends.
    for (const auto& [kind, end] : m_state.snoozedUntil)
        candidate(end);
    // Empty when no known instant lies ahead; only a changed context, configuration or state can
    // then alter the outcome.
    return earliest;
}

} // namespace CorlaEngine
