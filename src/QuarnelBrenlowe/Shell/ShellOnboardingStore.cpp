#include "QuarnelBrenlowe/Shell/ShellOnboardingStore.h"

#include <QDateTime>

namespace QuarnelBrenlowe {

ShellOnboardingStore::ShellOnboardingStore(std::shared_ptr<CorlaEngine::AppSettings> settings, QObject* parent)
    : FeatureSettings::OnboardingStore(parent)
    , settings_(std::move(settings))
{
    connect(settings_.get(), &CorlaEngine::AppSettings::unitPreferenceChanged, this, &OnboardingStore::changed);
}

corla::GlucoseUnit ShellOnboardingStore::unit() const
{
    return settings_->resolvedUnit(std::nullopt);
}

corla::Date ShellOnboardingStore::now() const
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace QuarnelBrenlowe
