/*
 * Turns Qt's network information into one signal that says the path is usable. `start()` loads a
 * backend, connects to reachability and medium changes, and queues one first check; each of the
 * three emits only when the state is online at that moment.
 */
#include "Platform/Session/NetworkReachability.h"

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QTimer>

namespace Platform {

namespace {
Q_LOGGING_CATEGORY(lcNetwork, "app.quarnel.brenlowe.Network")

bool isUsable(QNetworkInformation::Reachability reachability)
{
    // Local, site-only and unknown reachability count as unusable, just like disconnected.
    return reachability == QNetworkInformation::Reachability::Online;
}
} // namespace

void QtNetworkReachability::start()
{
    // A second call would double the connections, and with them every report. The flag is set
    // before the backend loads, so a failed load isn't retried either.
    if (started_) {
        return;
    }
    started_ = true;
    start_.markStarted();
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcNetwork) << "No network information backend: reachability is not followed";
        return;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    qCInfo(lcNetwork).noquote() << "Following reachability through" << info->backendName();
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (isUsable(reachability)) {
                    emit pathUsable();
                }
            });
    // Moving from one medium to another can leave reachability at Online, in which case the
    // handler above stays silent.
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this, info] {
        if (isUsable(info->reachability())) {
            emit pathUsable();
        }
    });
    // The first report comes like every other: after start() has returned.
    QTimer::singleShot(0, this, [this, info] {
        if (isUsable(info->reachability())) {
            emit pathUsable();
        }
    });
}

} // namespace Platform
