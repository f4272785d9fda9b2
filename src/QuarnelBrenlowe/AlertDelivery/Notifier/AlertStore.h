#pragma once

#include "CorlaEngine/Alerts/AlertConfiguration.h"
#include "CorlaEngine/Alerts/AlertState.h"
#include "CorlaEngine/Alerts/GlucoseAlert.h"

#include <QObject>

#include <functional>
#include <string>

namespace QuarnelBrenlowe {

/// What the alert notifier needs of the glucose store; the app shell binds it to the store.
/// Main thread only.
class AlertStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AlertStore() override = default;

    /// Installs the hooks the store calls for every raised alert (new, repeat, escalation) and
    /// every resolved alert id; never in demo mode.
    virtual void setAlertHooks(std::function<void(const CorlaEngine::GlucoseAlert&)> onAlert,
                               std::function<void(const std::string&)> onResolved) = 0;
    /// A followed person is known.
    virtual bool hasPatient() const = 0;
    /// The connection phase is `connecting`.
    virtual bool isConnecting() const = 0;
    virtual CorlaEngine::AlertState alertState() const = 0;
    /// The alert settings.
    virtual CorlaEngine::AlertConfiguration alerts() const = 0;
    /// Snoozes the kind from now for that many seconds (and saves).
    virtual void snooze(CorlaEngine::GlucoseAlertKind kind, double seconds) = 0;

signals:
    /// The person or the connection phase changed.
    void loadStateChanged();
    /// The alert settings changed.
    void alertSettingsChanged();
    /// `alertState` changed (an evaluation, a snooze, a saved state merged in).
    void alertStateChanged();
};

} // namespace QuarnelBrenlowe
