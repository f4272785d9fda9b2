/*
 * Defines the store interface's destructor out of line, with default behaviour.
 */
#include "FeatureSettings/Onboarding/OnboardingStore.h"

namespace FeatureSettings {

OnboardingStore::~OnboardingStore() = default;

} // namespace FeatureSettings
