#pragma once

#include <array>
#include <optional>

namespace FeatureSettings {

/// The five steps of the first-run window, in order.
enum class OnboardingStep : int { welcome = 0, notice = 1, connect = 2, surfaces = 3, done = 4 };

inline constexpr std::array<OnboardingStep, 5> allOnboardingSteps{
    OnboardingStep::welcome, OnboardingStep::notice, OnboardingStep::connect, OnboardingStep::surfaces,
    OnboardingStep::done};

constexpr int rawValue(OnboardingStep step) { return static_cast<int>(step); }
/// The step of a raw value; none outside 0…4.
constexpr std::optional<OnboardingStep> onboardingStepFromRawValue(int raw)
{
    if (raw < 0 || raw > 4) {
        return std::nullopt;
    }
    return static_cast<OnboardingStep>(raw);
}
constexpr bool operator<(OnboardingStep a, OnboardingStep b) { return rawValue(a) < rawValue(b); }

} // namespace FeatureSettings
