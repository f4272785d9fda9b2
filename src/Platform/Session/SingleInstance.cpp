#include "Platform/Session/SingleInstance.h"

#include "Platform/ContinuousClock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

namespace Platform {

namespace {
Q_LOGGING_CATEGORY(lcInstance, "app.quarnel.brenlowe.Instance")

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
} // namespace

QString objectPathForName(const QString& name)
{
    QString path = QLatin1Char('/') + name;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::SingleInstance(QDBusConnection bus, QString name, QString objectPath, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
    , name_(std::move(name))
    , objectPath_(std::move(objectPath))
{
}

SingleInstance::Outcome SingleInstance::claim(const QString& action)
{
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        qCWarning(lcInstance) << "No session bus: another instance cannot be detected";
        return Outcome::noBus;
    }
    // The object goes first: whoever sees our name owned can call it at once.
    if (!exported_) {
        new detail::ApplicationAdaptor(this);
        exported_ = bus_.registerObject(objectPath_, this);
        if (!exported_) {
            qCWarning(lcInstance) << "Couldn’t export the application object";
        }
    }

    double deadline = continuousNow() + std::chrono::duration<double>(handOverLimit).count();
    while (true) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
            name_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            return Outcome::primary;
        }

        QDBusMessage call = QDBusMessage::createMethodCall(
            name_, objectPath_, applicationInterface,
            action.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("ActivateAction"));
        if (!action.isEmpty()) {
            call << action << QVariantList{};
        }
        call << QVariantMap{};
        const QDBusMessage answer = bus_.call(call, QDBus::Block, static_cast<int>(answerLimit.count()));
        if (answer.type() == QDBusMessage::ReplyMessage) {
            if (action.isEmpty()) {
                qCInfo(lcInstance) << "Another instance is running; asked it to come forward";
            } else {
                qCInfo(lcInstance) << "Another instance is running; handed it the action";
            }
            return Outcome::forwarded;
        }
        // An owner that is quitting lets the name go shortly: wait for it a while longer.
        if (answer.type() == QDBusMessage::ErrorMessage && answer.errorName() == quittingError) {
            deadline = std::max(deadline,
                                continuousNow() + std::chrono::duration<double>(quittingOwnerLimit).count());
        }
        // The owner went away between our claim and our call (it was quitting), or it did
        // not answer: try the name again until the hand-over time is up.
        if (continuousNow() >= deadline) {
            qCWarning(lcInstance) << "Another instance holds the name but did not answer:"
                                  << answer.errorName();
            return Outcome::unanswered;
        }
        QThread::msleep(50);
    }
}

void SingleInstance::beginQuitting()
{
    if (quitting_) {
        return;
    }
    quitting_ = true;
    if (bus_.isConnected() && bus_.interface() != nullptr) {
        bus_.interface()->unregisterService(name_);
    }
}

namespace detail {

ApplicationAdaptor::ApplicationAdaptor(SingleInstance* owner)
    : QDBusAbstractAdaptor(owner)
    , owner_(owner)
{
}

bool ApplicationAdaptor::refuseWhileQuitting()
{
    if (!owner_->isQuitting()) {
        return false;
    }
    // Reached through our unique name (or before the name was gone): the caller must start
    // on its own rather than hand over to us.
    if (owner_->calledFromDBus()) {
        owner_->sendErrorReply(SingleInstance::quittingError, QStringLiteral("The application is quitting"));
    }
    return true;
}

void ApplicationAdaptor::Activate(const QVariantMap&)
{
    if (!refuseWhileQuitting()) {
        emit owner_->activateRequested();
    }
}

void ApplicationAdaptor::Open(const QStringList&, const QVariantMap&)
{
    if (!refuseWhileQuitting()) {
        emit owner_->activateRequested();
    }
}

void ApplicationAdaptor::ActivateAction(const QString& action, const QVariantList&, const QVariantMap&)
{
    if (!refuseWhileQuitting()) {
        emit owner_->actionRequested(action);
    }
}

} // namespace detail

} // namespace Platform
