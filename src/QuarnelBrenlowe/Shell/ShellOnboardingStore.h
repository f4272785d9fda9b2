#pragma once

#include "CorlaEngine/GlucoseStore.h"
#include "FeatureSettings/Onboarding/OnboardingStore.h"

#include <memory>

namespace QuarnelBrenlowe {

// What onboarding reads of the live glucose data: the glucose store's settings, unit, time,
// latest reading and person, and the glance the surface previews draw.
class ShellOnboardingStore final : public FeatureSettings::OnboardingStore {
    Q_OBJECT
public:
    ShellOnboardingStore(std::shared_ptr<CorlaEngine::AppSettings> settings, CorlaEngine::GlucoseStore* store,
                         QObject* parent = nullptr);

    CorlaEngine::AppSettings& settings() const override { return *settings_; }
    corla::GlucoseUnit unit() const override;
    corla::Date now() const override;
    std::optional<corla::GlucoseReading> latest() const override { return store_->latest(); }
    std::optional<corla::Patient> patient() const override { return store_->patient(); }
    CorlaEngine::GlanceReading glance() const override { return CorlaEngine::GlanceReading::make(*store_); }

private:
    std::shared_ptr<CorlaEngine::AppSettings> settings_;
    CorlaEngine::GlucoseStore* store_;
};

} // namespace QuarnelBrenlowe
