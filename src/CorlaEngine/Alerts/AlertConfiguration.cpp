/*
 * Brings alert settings from JSON or from an edit into their allowed ranges, and writes them back
 * to JSON. fromJSONText() parses and hands over to fromJSON(), which starts from the standard
 * settings, replaces each rule that can be read and ends in validated(). An edit goes through the
 * validated() overload that takes the previous settings: it holds a single moved glucose threshold
 * within thresholdBounds(), then runs the plain validated(). The three glucose thresholds are
 * settled from the lowest up, because each one sets the floor for the next.
 */
#include "CorlaEngine/Alerts/AlertConfiguration.h"

#include "CorlaCore/Hashing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace CorlaEngine {

namespace {

using json = nlohmann::json;

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Optional repeat interval: none stays none, non-finite takes the standard one, else clamped.
std::optional<double> validatedRepeat(std::optional<double> value, std::optional<double> standard)
{
    if (!value)
        return std::nullopt;
    // Infinity lands here too, so it becomes the standard interval rather than the top of the
    // range. For the rate rules the standard is itself none.
    if (!std::isfinite(*value))
        return standard;
    return AlertConfiguration::repeatIntervalRange.clamp(*value);
}

bool sameNumber(double a, double b) { return a == b; } // NaN on either side counts as changed

// Reads a rule object; any defect gives none, and the caller keeps the standard rule.
struct RuleFields {
    bool isEnabled;
    // Holds the threshold, horizon, delay or lead time, depending on the key the caller asked for.
    double limit;
    std::optional<double> repeatInterval;
};

// The switch and the limit must both be present with the right type. Ranges are not checked here;
// fromJSON() leaves that to validated().
std::optional<RuleFields> readRule(const json& object, const char* limitKey, bool hasRepeat)
{
    if (!object.is_object())
        return std::nullopt;
    auto enabled = object.find("isEnabled");
    if (enabled == object.end() || !enabled->is_boolean())
        return std::nullopt;
    auto limit = object.find(limitKey);
    if (limit == object.end() || !limit->is_number())
        return std::nullopt;
    RuleFields fields{enabled->get<bool>(), limit->get<double>(), std::nullopt};
    if (hasRepeat) {
        auto repeat = object.find("repeatInterval");
        // A missing or null interval is a setting of its own, no repeat, and not a defect. A value
        // of another type rejects the whole rule, its switch and limit included.
        if (repeat != object.end() && !repeat->is_null()) {
            if (!repeat->is_number())
                return std::nullopt;
            fields.repeatInterval = repeat->get<double>();
        }
    }
    return fields;
}

json ruleJSON(bool isEnabled, const char* limitKey, double limit,
              std::optional<double> repeatInterval)
{
    json object = {{"isEnabled", isEnabled}, {limitKey, limit}};
    // With no interval the key is left out, which readRule() reads back as none.
    if (repeatInterval)
        object["repeatInterval"] = *repeatInterval;
    return object;
}

// The member of the document, or none when missing or null.
const json* member(const json& document, const char* key)
{
    auto it = document.find(key);
    if (it == document.end() || it->is_null())
        return nullptr;
    // Points into the document, so it is valid only as long as the document lives unchanged.
    return &*it;
}

using corla::hashCombine;
using corla::hashDouble;

std::size_t hashOptional(const std::optional<double>& value) { return corla::hashOptional(value, hashDouble); }

} // namespace

// The lower bound is applied last, so it wins if the bounds ever cross. NaN fails the comparison
// in std::min and would come out as the upper bound, which is why validated() replaces non-finite
// values before clamping.
double ClosedRange::clamp(double x) const { return std::max(lower, std::min(upper, x)); }

const AlertConfiguration AlertConfiguration::standard{};

bool AlertConfiguration::isEnabled(GlucoseAlertKind kind) const
{
    switch (kind) {
    case GlucoseAlertKind::urgentLow: return urgentLow.isEnabled;
    case GlucoseAlertKind::urgentLowSoon: return urgentLowSoon.isEnabled;
    case GlucoseAlertKind::low: return low.isEnabled;
    case GlucoseAlertKind::high: return high.isEnabled;
    case GlucoseAlertKind::fallingFast: return fallingFast.isEnabled;
    case GlucoseAlertKind::risingFast: return risingFast.isEnabled;
    case GlucoseAlertKind::signalLoss: return signalLoss.isEnabled;
    case GlucoseAlertKind::sensorEnding: return sensorEnding.isEnabled;
    }
    // Reached only by a value outside the enumerators above; it counts as switched off.
    return false;
}

std::optional<double> AlertConfiguration::repeatInterval(GlucoseAlertKind kind) const
{
    switch (kind) {
    case GlucoseAlertKind::urgentLow: return urgentLow.repeatInterval;
    case GlucoseAlertKind::urgentLowSoon: return urgentLowSoon.repeatInterval;
    case GlucoseAlertKind::low: return low.repeatInterval;
    case GlucoseAlertKind::high: return high.repeatInterval;
    case GlucoseAlertKind::fallingFast: return fallingFast.repeatInterval;
    case GlucoseAlertKind::risingFast: return risingFast.repeatInterval;
    case GlucoseAlertKind::signalLoss:
    // These two rules have no repeat field at all.
    case GlucoseAlertKind::sensorEnding: return std::nullopt;
    }
    return std::nullopt;
}

// Works on a copy and reads the raw input from this object, while the floors of low and high come
// from the values already settled in the copy. That makes the order urgent low, low, high
// necessary.
AlertConfiguration AlertConfiguration::validated() const
{
    const AlertConfiguration& s = standard;
    AlertConfiguration v = *this;

    v.urgentLow.threshold = urgentLowRange.clamp(finiteOr(urgentLow.threshold, s.urgentLow.threshold));
    // Low stays at least 1 above urgent low. With urgent low at 70 and low at 60, the range
    // becomes 71 to 100 and low moves to 71.
    v.low.threshold = ClosedRange{std::max(v.urgentLow.threshold + 1, lowRange.lower), lowRange.upper}
                          .clamp(finiteOr(low.threshold, s.low.threshold));
    // High keeps its distance from the settled low value; with low at most 100, that floor does
    // not rise above 120, so the range stays 120 to 400.
    v.high.threshold =
        ClosedRange{std::max(v.low.threshold + minimumHighAboveLow, highRange.lower), highRange.upper}
            .clamp(finiteOr(high.threshold, s.high.threshold));

    v.fallingFast.threshold = rateRange.clamp(finiteOr(fallingFast.threshold, s.fallingFast.threshold));
    v.risingFast.threshold = rateRange.clamp(finiteOr(risingFast.threshold, s.risingFast.threshold));
    v.urgentLowSoon.horizon =
        forecastHorizonRange.clamp(finiteOr(urgentLowSoon.horizon, s.urgentLowSoon.horizon));
    v.signalLoss.delay = signalLossDelayRange.clamp(finiteOr(signalLoss.delay, s.signalLoss.delay));
    v.sensorEnding.leadTime =
        sensorLeadTimeRange.clamp(finiteOr(sensorEnding.leadTime, s.sensorEnding.leadTime));

    // Unlike the other rules, urgent low cannot be left without a repeat: none or a non-finite
    // value becomes 300, and 3600 is cut to 1800.
    if (!urgentLow.repeatInterval || !std::isfinite(*urgentLow.repeatInterval))
        v.urgentLow.repeatInterval = urgentLowRepeatRange.lower;
    else
        v.urgentLow.repeatInterval = urgentLowRepeatRange.clamp(*urgentLow.repeatInterval);

    v.urgentLowSoon.repeatInterval =
        validatedRepeat(urgentLowSoon.repeatInterval, s.urgentLowSoon.repeatInterval);
    v.low.repeatInterval = validatedRepeat(low.repeatInterval, s.low.repeatInterval);
    v.high.repeatInterval = validatedRepeat(high.repeatInterval, s.high.repeatInterval);
    v.fallingFast.repeatInterval =
        validatedRepeat(fallingFast.repeatInterval, s.fallingFast.repeatInterval);
    v.risingFast.repeatInterval = validatedRepeat(risingFast.repeatInterval, s.risingFast.repeatInterval);
    return v;
}

// The neighbours are taken from the validated copy, so the range is sensible even when this object
// holds raw values. For the standard settings urgent low may take 40 to 69, low 56 to 100 and high
// 120 to 400.
std::optional<ClosedRange> AlertConfiguration::thresholdBounds(GlucoseAlertKind kind) const
{
    const AlertConfiguration v = validated();
    switch (kind) {
    case GlucoseAlertKind::urgentLow:
        // The outer max keeps the upper end from falling below the lower one; the low case does
        // the same with its own lower end.
        return ClosedRange{40, std::max(40.0, std::min(v.low.threshold - 1, 70.0))};
    case GlucoseAlertKind::low: {
        const double lower = std::max(v.urgentLow.threshold + 1, 55.0);
        return ClosedRange{lower, std::max(lower, std::min(v.high.threshold - 20, 100.0))};
    }
    case GlucoseAlertKind::high: {
        const double lower = std::max(v.low.threshold + 20, 120.0);
        return ClosedRange{lower, std::max(400.0, lower)};
    }
    default: return std::nullopt;
    }
}

// Without the extra step, raising urgent low from 55 to 75 while low is 70 would give 70 and push
// low to 71. Here the bounds from the previous settings are 40 to 69, so urgent low stops at 69
// and low stays at 70. When no threshold or more than one differs, there is no single moved value
// to hold back, and only the plain validated() applies.
AlertConfiguration AlertConfiguration::validated(const AlertConfiguration& previous) const
{
    AlertConfiguration edited = *this;
    struct Threshold {
        GlucoseAlertKind kind;
        double GlucoseRule::*field;
        GlucoseRule AlertConfiguration::*rule;
    };
    // Member pointers let one loop compare each threshold in both configurations and let the code
    // below write back to the one that moved.
    const Threshold thresholds[] = {
        {GlucoseAlertKind::urgentLow, &GlucoseRule::threshold, &AlertConfiguration::urgentLow},
        {GlucoseAlertKind::low, &GlucoseRule::threshold, &AlertConfiguration::low},
        {GlucoseAlertKind::high, &GlucoseRule::threshold, &AlertConfiguration::high},
    };
    const Threshold* changed = nullptr;
    int changes = 0;
    for (const auto& t : thresholds) {
        if (!sameNumber((edited.*t.rule).*t.field, (previous.*t.rule).*t.field)) {
            ++changes;
            changed = &t;
        }
    }
    if (changes == 1) {
        // The dereference relies on thresholdBounds() giving a range for each kind in the table; a
        // kind added there needs a range as well.
        const ClosedRange bounds = *previous.thresholdBounds(changed->kind);
        double value = (edited.*changed->rule).*changed->field;
        // A non-finite entry falls back to the previous value, so it does not jump to a bound or
        // to the standard.
        if (!std::isfinite(value))
            value = (previous.*changed->rule).*changed->field;
        (edited.*changed->rule).*changed->field = bounds.clamp(value);
    }
    // Still needed after the clamp: it checks the rates, times and repeat intervals, which the
    // step above does not touch.
    return edited.validated();
}

// Writes the values as they stand, without validating. The keys, including the name of each limit,
// must match those fromJSON() looks up, or the rule would read back as its standard.
nlohmann::json AlertConfiguration::toJSON() const
{
    return json{
        {"urgentLow", ruleJSON(urgentLow.isEnabled, "threshold", urgentLow.threshold, urgentLow.repeatInterval)},
        {"urgentLowSoon", ruleJSON(urgentLowSoon.isEnabled, "horizon", urgentLowSoon.horizon,
                                   urgentLowSoon.repeatInterval)},
        {"low", ruleJSON(low.isEnabled, "threshold", low.threshold, low.repeatInterval)},
        {"high", ruleJSON(high.isEnabled, "threshold", high.threshold, high.repeatInterval)},
        {"fallingFast",
         ruleJSON(fallingFast.isEnabled, "threshold", fallingFast.threshold, fallingFast.repeatInterval)},
        {"risingFast",
         ruleJSON(risingFast.isEnabled, "threshold", risingFast.threshold, risingFast.repeatInterval)},
        {"signalLoss", ruleJSON(signalLoss.isEnabled, "delay", signalLoss.delay, std::nullopt)},
        {"sensorEnding", ruleJSON(sensorEnding.isEnabled, "leadTime", sensorEnding.leadTime, std::nullopt)},
    };
}

corla::Decoded<AlertConfiguration> AlertConfiguration::fromJSON(const nlohmann::json& document)
{
    if (!document.is_object())
        return std::unexpected(corla::JSONDecodingError{"", "The alert configuration is not a JSON object."});

    // Rules that are absent or rejected below simply keep these values, so one bad rule does not
    // cost the user the others.
    AlertConfiguration c = standard;
    auto glucose = [&](const char* key, GlucoseRule& rule) {
        if (const json* m = member(document, key))
            if (auto f = readRule(*m, "threshold", true))
                rule = GlucoseRule{f->isEnabled, f->limit, f->repeatInterval};
    };
    auto rate = [&](const char* key, RateRule& rule) {
        if (const json* m = member(document, key))
            if (auto f = readRule(*m, "threshold", true))
                rule = RateRule{f->isEnabled, f->limit, f->repeatInterval};
    };
    glucose("urgentLow", c.urgentLow);
    if (const json* m = member(document, "urgentLowSoon"))
        if (auto f = readRule(*m, "horizon", true))
            c.urgentLowSoon = ForecastRule{f->isEnabled, f->limit, f->repeatInterval};
    glucose("low", c.low);
    glucose("high", c.high);
    rate("fallingFast", c.fallingFast);
    rate("risingFast", c.risingFast);
    if (const json* m = member(document, "signalLoss"))
        if (auto f = readRule(*m, "delay", false))
            c.signalLoss = SignalLossRule{f->isEnabled, f->limit};
    if (const json* m = member(document, "sensorEnding"))
        if (auto f = readRule(*m, "leadTime", false))
            c.sensorEnding = SensorEndingRule{f->isEnabled, f->limit};
    // Rules are read one by one, so only here are the thresholds brought into order with each
    // other, standard ones mixed with read ones included.
    return c.validated();
}

corla::Decoded<AlertConfiguration> AlertConfiguration::fromJSONText(std::string_view text)
{
    // With exceptions off, a syntax error yields a discarded value, which has to be checked before
    // use.
    json document = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return std::unexpected(corla::JSONDecodingError{"", "The alert configuration is not valid JSON."});
    return fromJSON(document);
}

// Covers the fields that operator== compares, in a fixed order. A new setting belongs here too, or
// configurations differing only in it would share a hash.
std::size_t hashValue(const AlertConfiguration& c)
{
    std::size_t seed = 0;
    auto rule = [&](bool enabled, double limit, const std::optional<double>& repeat) {
        hashCombine(seed, enabled ? 1 : 2);
        hashCombine(seed, hashDouble(limit));
        hashCombine(seed, hashOptional(repeat));
    };
    rule(c.urgentLow.isEnabled, c.urgentLow.threshold, c.urgentLow.repeatInterval);
    rule(c.urgentLowSoon.isEnabled, c.urgentLowSoon.horizon, c.urgentLowSoon.repeatInterval);
    rule(c.low.isEnabled, c.low.threshold, c.low.repeatInterval);
    rule(c.high.isEnabled, c.high.threshold, c.high.repeatInterval);
    rule(c.fallingFast.isEnabled, c.fallingFast.threshold, c.fallingFast.repeatInterval);
    rule(c.risingFast.isEnabled, c.risingFast.threshold, c.risingFast.repeatInterval);
    // The rules without a repeat pass none, so all eight go through the same three steps.
    rule(c.signalLoss.isEnabled, c.signalLoss.delay, std::nullopt);
    rule(c.sensorEnding.isEnabled, c.sensorEnding.leadTime, std::nullopt);
    return seed;
}

} // namespace CorlaEngine
