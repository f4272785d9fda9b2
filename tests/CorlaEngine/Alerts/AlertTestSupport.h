/*
 * Shared helpers that let alert tests run the engine at chosen instants without a real clock. A
 * test sets the context through a Harness, evaluates with at(), then inspects the returned alerts
 * and what the engine remembers.
 */
#pragma once

#include "CorlaEngine/Alerts/AlertEngine.h"

#include <algorithm>
#include <vector>

namespace AlertTestSupport {

using namespace CorlaEngine;
using corla::GlucoseReading;
using corla::TrendArrow;
using Kind = GlucoseAlertKind;

// 2025-12-15 12:00:00 UTC, a Monday.
inline constexpr Date t0 = 1765800000;

// Language and time zone are fixed, so that alert texts don't depend on the machine running the
// tests.
inline AlertEngine makeEngine(AlertConfiguration configuration = {})
{
    return AlertEngine(std::move(configuration), {}, QLocale(QStringLiteral("en_US")), QTimeZone("UTC"));
}

// An engine and the context it is evaluated with, changed step by step by a test.
struct Harness {
    AlertEngine engine = makeEngine();
    AlertContext context;

    explicit Harness(AlertConfiguration configuration = {}) : engine(makeEngine(std::move(configuration))) {}

    // Each call advances the engine's episodes, so repeating it for the same instant needn't
    // return the same alerts.
    std::vector<GlucoseAlert> at(Date now) { return engine.evaluate(context, now); }
    void reading(Date date, double mgdL, std::optional<TrendArrow> trend = std::nullopt,
                 std::optional<double> rate = std::nullopt)
    {
        context.latest = GlucoseReading{date, mgdL, trend};
        // A rate left out clears the previous one and doesn't carry it over.
        context.rateOfChange = rate;
    }
    // The pointer leads into the engine's state: fetch it again after each at(), which may close
    // the episode.
    const AlertState::Episode* episode(Kind kind) const
    {
        auto it = engine.state().episodes.find(kind);
        return it == engine.state().episodes.end() ? nullptr : &it->second;
    }
    const std::vector<std::string>& resolved() const { return engine.resolvedAlertIDs(); }
};

inline std::vector<Kind> kinds(const std::vector<GlucoseAlert>& alerts)
{
    std::vector<Kind> result;
    for (const auto& alert : alerts)
        result.push_back(alert.kind);
    return result;
}

// The result points into the given vector and must not outlive it.
inline const GlucoseAlert* find(const std::vector<GlucoseAlert>& alerts, Kind kind)
{
    auto it = std::find_if(alerts.begin(), alerts.end(), [&](const auto& a) { return a.kind == kind; });
    return it == alerts.end() ? nullptr : &*it;
}

} // namespace AlertTestSupport
