/*
 * Holds the fixed safety texts as compile-time data, so that each place showing them reads the
 * same wording. The views point at string literals, which live as long as the program.
 */
#pragma once

#include <array>
#include <string_view>

namespace FeatureSettings {

/// A safety notice; identified by its title. The onboarding and the About pane show the
/// same three.
struct MedicalNotice {
    std::string_view symbol;
    std::string_view title;
    std::string_view message;

    // Only declared here, because the struct is still incomplete inside its own body; the
    // definition below makes it constexpr.
    static const std::array<MedicalNotice, 3> all;
};

inline constexpr std::array<MedicalNotice, 3> MedicalNotice::all{{
    {"cross.case", "Not a medical device",
     "Quarnel Brenlowe must not be used to make treatment decisions. Before acting on a reading, check it with the "
     "sensor’s own app or a blood glucose meter."},
    {"clock.badge.exclamationmark", "Readings can be late or missing",
     "They travel from the sensor through a phone and LibreLinkUp. When any link fails, or this computer sleeps, "
     "Quarnel Brenlowe can’t show readings or alert you."},
    {"building.2", "Unofficial",
     "Quarnel Brenlowe is not affiliated with or endorsed by Abbott. FreeStyle Libre and LibreLinkUp are trademarks "
     "of Abbott."},
}};

} // namespace FeatureSettings
