#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/Patient.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlanceReading.h"

#include <QObject>

#include <optional>

namespace FeatureSettings {

/// What the onboarding reads of the live glucose store: the settings, the unit values are
/// shown in, the time, and the latest reading with its person. The app shell adapts its
/// glucose store to this; `changed` tells that any of these changed. Main thread only.
class OnboardingStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OnboardingStore() override;

    /// The settings the store was built with; the same object for the store's whole life.
    virtual CorlaEngine::AppSettings& settings() const = 0;
    /// The unit values are shown in.
    virtual corla::GlucoseUnit unit() const = 0;
    /// The current time of the store's clock.
    virtual corla::Date now() const = 0;
    /// The latest reading; none before the first.
    virtual std::optional<corla::GlucoseReading> latest() const = 0;
    /// The followed person; none until known.
    virtual std::optional<corla::Patient> patient() const = 0;
    /// What the surface previews draw, taken now.
    virtual CorlaEngine::GlanceReading glance() const = 0;

signals:
    void changed();
};

/// Developer-only: a store of fixed values over given settings, for scenes and tests.
class PreviewOnboardingStore final : public OnboardingStore {
    Q_OBJECT
public:
    PreviewOnboardingStore(CorlaEngine::AppSettings& settings, corla::Date now, QObject* parent = nullptr)
        : OnboardingStore(parent), settings_(settings), now_(now)
    {
    }

    CorlaEngine::AppSettings& settings() const override { return settings_; }
    corla::GlucoseUnit unit() const override { return unit_; }
    corla::Date now() const override { return now_; }
    std::optional<corla::GlucoseReading> latest() const override { return latest_; }
    std::optional<corla::Patient> patient() const override { return patient_; }
    /// The glance set with `setGlance`, else the example at the store's time and unit.
    CorlaEngine::GlanceReading glance() const override
    {
        return glance_.value_or(CorlaEngine::GlanceReading::example(now_, unit_, settings_.isDemoModeEnabled(),
                                                                    corla::fixedOffsetCalendar(0)));
    }

    void setGlance(std::optional<CorlaEngine::GlanceReading> glance)
    {
        glance_ = std::move(glance);
        emit changed();
    }
    void setUnit(corla::GlucoseUnit unit)
    {
        unit_ = unit;
        emit changed();
    }
    void setNow(corla::Date now)
    {
        now_ = now;
        emit changed();
    }
    void setLatest(std::optional<corla::GlucoseReading> reading, std::optional<corla::Patient> patient)
    {
        latest_ = reading;
        patient_ = std::move(patient);
        emit changed();
    }

private:
    CorlaEngine::AppSettings& settings_;
    corla::GlucoseUnit unit_ = corla::GlucoseUnit::mgdL;
    corla::Date now_;
    std::optional<corla::GlucoseReading> latest_;
    std::optional<corla::Patient> patient_;
    std::optional<CorlaEngine::GlanceReading> glance_;
};

} // namespace FeatureSettings
