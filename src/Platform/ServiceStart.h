#pragma once

#include <QStringList>

namespace Platform {

/// Belongs to a platform service that does nothing until it is started (a sound player, a
/// sink monitor, a network watcher): made with the service, it lists the service as waiting,
/// and `markStarted` takes it off the list. A service that is made and never started fails
/// silently, so the application's wiring is checked against the list (`neverStarted`).
/// Thread-safe; cheap enough to live in every such service.
class ServiceStart {
public:
    /// `service` names the service in `neverStarted` (a string literal: it is kept).
    explicit ServiceStart(const char* service);
    ~ServiceStart();
    ServiceStart(const ServiceStart&) = delete;
    ServiceStart& operator=(const ServiceStart&) = delete;

    void markStarted();
    bool isStarted() const;

    /// The services alive now that were made and never started, by name.
    static QStringList neverStarted();

private:
    const char* service_;
    bool started_ = false;
};

} // namespace Platform
