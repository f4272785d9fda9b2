#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

struct pa_context;
struct pa_threaded_mainloop;

namespace Platform {

/// A libpulse connection on its own threaded main loop that comes back by itself: when the
/// server is missing or goes away it tries again after 1, 2, 4 … up to 30 seconds. libpulse
/// honours PULSE_SERVER and works with PipeWire's pulse server too. The object lives on the
/// main thread; `onReady` and `onLost` are called there.
class PulseConnection : public QObject {
    Q_OBJECT
public:
    explicit PulseConnection(QString clientName, QObject* parent = nullptr);
    ~PulseConnection() override;

    void start();
    bool isReady() const { return ready_; }

    /// Runs `work` with the main loop locked and the context ready; false when not connected.
    bool withContext(const std::function<void(pa_context*)>& work);
    pa_threaded_mainloop* mainloop() const { return mainloop_; }

    std::function<void()> onReady;
    std::function<void()> onLost;

    /// The application id every connection of this application announces; the sound-output
    /// monitor finds the application's own streams by it.
    static constexpr const char* applicationID = "app.quarnel.brenlowe";

    static constexpr int firstRetryMs = 1'000;
    static constexpr int lastRetryMs = 30'000;

private:
    void connectNow();
    void stateChangedOnMainThread(int state, pa_context* context);
    static void stateCallback(pa_context* context, void* self);

    QString clientName_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
    int retryMs_ = firstRetryMs;
    QTimer retry_;
};

} // namespace Platform
