/*
 * Composes the English titles and bodies of the alerts. The bodies are put together from shared
 * phrases for a reading, a duration, a rate and an age, so that a value is worded alike in each
 * kind of alert. Numbers, unit names of durations, weekdays and clock times come from the
 * formatter, while the sentences themselves are fixed here. Glucose values and rates arrive in
 * mg/dL and are converted to the user's unit only when they are worded. The caller decides whether
 * an alert is a repeat and supplies the times; no clock is read.
 */
#include "CorlaEngine/Alerts/AlertText.h"

#include "CorlaCore/UnitText.h"

#include <algorithm>
#include <cmath>

namespace CorlaEngine {

namespace {

using Part = AlertFormatter::DurationPart;
using Unit = AlertFormatter::DurationUnit;

// Spans are cut off far beyond any real duration so that the integer conversion is defined.
constexpr double maximumMinutes = 1e12;

// Gives none both for a missing trend and for an unknown one, which lets readingPhrase leave the
// trend out.
std::optional<std::string_view> trendWord(const std::optional<corla::TrendArrow>& trend)
{
    if (!trend)
        return std::nullopt;
    switch (*trend) {
    case corla::TrendArrow::fallingQuickly: return "falling quickly";
    case corla::TrendArrow::falling: return "falling";
    case corla::TrendArrow::stable: return "steady";
    case corla::TrendArrow::rising: return "rising";
    case corla::TrendArrow::risingQuickly: return "rising quickly";
    case corla::TrendArrow::unknown: return std::nullopt;
    }
    return std::nullopt;
}

std::string join(const std::vector<std::string>& sentences)
{
    std::string text;
    for (const auto& sentence : sentences) {
        if (!text.empty())
            text += ' ';
        text += sentence;
    }
    return text;
}

} // namespace

// Only the formatter's address is kept, so the formatter must outlive this object.
AlertText::AlertText(GlucoseUnit unit, const AlertFormatter& formatter)
    : unit(unit)
    , formatter(&formatter)
{
}

std::string AlertText::displayedValue(double mgdL) const
{
    return corla::format(unit, mgdL, formatter->numberSymbols());
}

std::string AlertText::readingPhrase(const GlucoseReading& reading) const
{
    std::string phrase = corla::withUnit(displayedValue(reading.mgdL), unit);
    if (auto word = trendWord(reading.trend)) {
        phrase += " and ";
        phrase += *word;
    }
    return phrase;
}

// Zero parts are skipped. Under the two-unit limit, 1 day, 3 hours and 20 minutes gives days and
// hours, and 1 day, 0 hours and 5 minutes gives the day alone, because minutes are not the unit
// right below days.
std::string AlertText::abbreviated(std::int64_t days, std::int64_t hours, std::int64_t minutes,
                                   bool twoUnitsAtMost) const
{
    const Part all[] = {{Unit::day, days}, {Unit::hour, hours}, {Unit::minute, minutes}};
    std::vector<Part> parts;
    int firstShown = -1;
    for (int i = 0; i < 3; ++i) {
        if (all[i].value == 0)
            continue;
        if (firstShown < 0)
            firstShown = i;
        // At most two units: the largest non-zero one and the one right below it.
        if (twoUnitsAtMost && i > firstShown + 1)
            break;
        parts.push_back(all[i]);
    }
    // When all the counts are zero a single zero part is shown, so the formatter is not handed an
    // empty list.
    if (parts.empty())
        parts.push_back({minutes == 0 && hours == 0 && days == 0 ? Unit::minute : Unit::hour, 0});
    return formatter->abbreviatedDuration(parts);
}

// Rounds down to whole minutes and shows at least one. 119 s gives 1 minute, 3900 s gives 1 hour
// and 5 minutes, and 93900 s (1565 minutes) gives 1 day and 2 hours, with the last 5 minutes
// dropped.
std::string AlertText::durationPhrase(double seconds) const
{
    double wholeMinutes = std::floor(seconds / 60);
    if (!(wholeMinutes >= 2)) // also a span that is not a number
        wholeMinutes = 1;
    // The cap must be applied before the cast, while the value is still a double.
    const auto m = static_cast<std::int64_t>(std::min(wholeMinutes, maximumMinutes));
    return abbreviated(m / 1440, (m / 60) % 24, m % 60, true);
}

// A reading younger than five minutes gets no sentence, nor does an age that is not a number, as
// the negated comparison catches both. The result is a list so that callers can append it without
// a special case.
std::vector<std::string> AlertText::ageSentences(double age) const
{
    if (!(age >= 300))
        return {};
    return {"Measured " + durationPhrase(age) + " ago."};
}

// The sign is dropped because the sentence around it already says up or down. In mg/dL a rate of
// -2.5 reads 2.5 and one of 3 reads 3; the other unit shows one or two decimals.
std::string AlertText::ratePhrase(double mgdLPerMinute) const
{
    const double magnitude = std::fabs(corla::valueFromMgdL(unit, mgdLPerMinute));
    const bool mgdL = unit == GlucoseUnit::mgdL;
    return corla::withUnit(formatter->number(magnitude, mgdL ? 0 : 1, mgdL ? 1 : 2), unit);
}

// Compares calendar days, not elapsed hours: at 23:50 a time twenty minutes ahead is "tomorrow".
// Other days, and dates the calendar cannot place, get the weekday name.
std::string AlertText::dayAndTimePhrase(Date date, Date now) const
{
    const auto day = formatter->dayNumber(date);
    const auto today = formatter->dayNumber(now);
    std::string dayPart;
    if (day && today && *day == *today)
        dayPart = "today";
    else if (day && today && *day == *today + 1)
        dayPart = "tomorrow";
    else
        dayPart = formatter->weekdayName(date);
    return dayPart + " at " + formatter->clockTime(date);
}

std::string AlertText::sensorEndingBody(Date endsAt, Date now) const
{
    const double remaining = endsAt - now;
    // An end that has come or passed, or a span that is not a number, takes this branch.
    if (!(remaining > 0))
        return "Replace the sensor to keep receiving readings.";
    if (remaining < 7200)
        return "The sensor ends in " + durationPhrase(remaining) + ". Have a new one ready.";
    // From two hours on, only whole hours are counted, and they are not turned into days: 96000 s
    // reads as 26 hours. The lost minutes do no harm, since the clock time in the brackets gives
    // the end itself. The cap serves here only to keep the cast defined.
    const auto hours = static_cast<std::int64_t>(std::min(std::trunc(remaining / 3600), maximumMinutes));
    return "The sensor ends in " + abbreviated(0, hours, 0, false) + " (" + dayAndTimePhrase(endsAt, now) +
           "). Have a new one ready.";
}

std::string AlertText::glucoseTitle(GlucoseAlertKind kind)
{
    switch (kind) {
    case GlucoseAlertKind::urgentLow: return "Urgent low glucose";
    case GlucoseAlertKind::low: return "Low glucose";
    default: return "High glucose";
    }
}

// A first alert names the limit that was crossed; a repeat gives instead the time since the
// episode began, so sinceStart matters only for repeats. The reading's age follows when it is old
// enough to mention.
std::string AlertText::glucoseBody(GlucoseAlertKind kind, bool isRepeat, const GlucoseReading& reading,
                                   double thresholdMgdL, bool readingAtLimit, double sinceStart, double age) const
{
    std::vector<std::string> sentences;
    sentences.push_back((isRepeat ? "Still " : "") + readingPhrase(reading) + ".");
    std::string lead = "Below";
    std::string limitName = kind == GlucoseAlertKind::low ? "low limit" : "urgent low limit";
    if (kind == GlucoseAlertKind::high) {
        lead = "Above";
        limitName = "high limit";
    } else if (kind == GlucoseAlertKind::urgentLow && readingAtLimit) {
        // The wording for a reading exactly at the limit applies to urgent lows only. A repeat
        // says "At or below" because its duration also covers earlier readings, which may have
        // been lower.
        lead = isRepeat ? "At or below" : "At";
    }
    const std::string limit = corla::withUnit(displayedValue(thresholdMgdL), unit);
    if (isRepeat)
        sentences.push_back(lead + " " + limit + " for " + durationPhrase(sinceStart) + ".");
    else
        sentences.push_back(lead + " the " + limitName + " of " + limit + ".");
    for (auto& sentence : ageSentences(age))
        sentences.push_back(std::move(sentence));
    return join(sentences);
}

std::string AlertText::forecastBody(bool isRepeat, const GlucoseReading& reading, double thresholdMgdL, double eta,
                                    double horizon, double age) const
{
    // Without this, a value that is not a number would slip through the max and min below, and the
    // text would name the full horizon; as 0 it gives the shortest window.
    if (std::isnan(eta))
        eta = 0;
    // Rounds the expected time up to the next five minutes, but not past the horizon, and both
    // sides are at least five minutes. With a horizon of 1200 s, an eta of 420 s gives 600 s, 1500
    // s gives 1200 s and 0 gives 300 s.
    const double window = std::min(std::max(horizon, 300.0), std::max(std::ceil(eta / 300) * 300, 300.0));
    std::vector<std::string> sentences;
    sentences.push_back((isRepeat ? "Still " : "") + readingPhrase(reading) + ".");
    const std::string limit = corla::withUnit(displayedValue(thresholdMgdL), unit);
    sentences.push_back((isRepeat ? "Could reach " : "Could reach the urgent low limit of ") + limit + " within " +
                        durationPhrase(window) + ".");
    for (auto& sentence : ageSentences(age))
        sentences.push_back(std::move(sentence));
    return join(sentences);
}

std::string AlertText::rateTitle(GlucoseAlertKind kind)
{
    return kind == GlucoseAlertKind::fallingFast ? "Glucose falling fast" : "Glucose rising fast";
}

// A lower bound is worded "more than" and an ordinary rate "about".
std::string AlertText::rateBody(GlucoseAlertKind kind, bool isRepeat, bool isLowerBound, double rate,
                                const GlucoseReading& reading, double age) const
{
    const bool falling = kind == GlucoseAlertKind::fallingFast;
    std::string text = isRepeat ? (falling ? "Still down" : "Still up") : (falling ? "Down" : "Up");
    text += isLowerBound ? " more than " : " about ";
    text += ratePhrase(rate) + " per minute";
    const auto ages = ageSentences(age);
    const std::string value = corla::withUnit(displayedValue(reading.mgdL), unit) + ".";
    // The value is called "now" only while the reading is too young for an age sentence; an older
    // one is given as "at" the value, followed by its age.
    if (ages.empty())
        return text + ", now " + value;
    return text + ", at " + value + " " + join(ages);
}

// Uses the same test as sensorEndingBody, so title and body agree when both are given the same
// remaining time.
std::string AlertText::sensorEndingTitle(double remaining)
{
    return remaining > 0 ? "Sensor ending soon" : "Sensor ended";
}

// Joins one sentence on what is missing with one piece of advice, each chosen by the first case
// that fits. An open low outranks a finished warm-up, which outranks the plain wording.
std::string AlertText::signalLossBody(bool isRepeat, std::optional<GlucoseAlertKind> escalation,
                                      std::optional<Date> warmupEnd, const GlucoseReading& reading, double age,
                                      Date now, const std::optional<corla::CorlaError>& connectionError,
                                      bool sensorEnded) const
{
    std::string first;
    // Only the three low kinds are worded as an escalation; a high or any other kind falls through
    // to the cases below.
    if (escalation && (*escalation == GlucoseAlertKind::urgentLow || *escalation == GlucoseAlertKind::urgentLowSoon ||
                       *escalation == GlucoseAlertKind::low)) {
        const char* subject = *escalation == GlucoseAlertKind::urgentLow       ? "an urgent low"
                              : *escalation == GlucoseAlertKind::urgentLowSoon ? "an urgent low warning"
                                                                               : "a low";
        first = std::string(isRepeat ? "Still no readings" : "No readings") + " since " + subject + ": " +
                readingPhrase(reading) + ", " + durationPhrase(age) + " ago.";
    } else if (warmupEnd) {
        // The time is counted from the end of the warm-up, and the last reading is not quoted in
        // this case.
        const std::string since = durationPhrase(now - *warmupEnd);
        first = isRepeat ? "Still no readings from the new sensor. Its warm-up ended " + since + " ago."
                         : "The new sensor finished warming up " + since + " ago, but no readings have arrived.";
    } else {
        first = std::string(isRepeat ? "Still no new readings. " : "") + "The last reading, " +
                corla::withUnit(displayedValue(reading.mgdL), unit) + ", was " + durationPhrase(age) + " ago.";
    }
    std::string advice;
    // The order matters: an error the user must act on comes before the ended sensor, while any
    // other connection error comes after it. The phone is suggested only when neither an error nor
    // an ended sensor is known.
    if (connectionError && connectionError->needsUserAction())
        advice = "LibreLinkUp needs your attention in Quarnel Brenlowe Settings.";
    else if (sensorEnded)
        advice = "The sensor ended.";
    else if (connectionError)
        advice = "Quarnel Brenlowe can\u2019t reach LibreLinkUp right now.";
    else
        advice = "Check the phone that reads the sensor.";
    return first + " " + advice;
}

} // namespace CorlaEngine
