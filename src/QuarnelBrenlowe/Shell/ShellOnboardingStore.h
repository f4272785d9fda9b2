#pragma once

#include "FeatureSettings/Onboarding/OnboardingStore.h"

#include <memory>

namespace QuarnelBrenlowe {

// What onboarding reads of the live glucose data. The glucose store plugs in here: until it
// is part of the build there is no reading and no person, the unit is the settings' own and
// the time is the system's.
class ShellOnboardingStore final : public FeatureSettings::OnboardingStore {
    Q_OBJECT
public:
    explicit ShellOnboardingStore(std::shared_ptr<CorlaEngine::AppSettings> settings, QObject* parent = nullptr);

    CorlaEngine::AppSettings& settings() const override { return *settings_; }
    corla::GlucoseUnit unit() const override;
    corla::Date now() const override;
    std::optional<corla::GlucoseReading> latest() const override { return std::nullopt; }
    std::optional<corla::Patient> patient() const override { return std::nullopt; }

private:
    std::shared_ptr<CorlaEngine::AppSettings> settings_;
};

} // namespace QuarnelBrenlowe
