#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>

namespace Platform {

/// One instance per user, through a well-known name on the session bus.
///
/// The name is claimed atomically (RequestName without queueing, so exactly one of any
/// number of simultaneous launches owns it). The owner exports `org.freedesktop.Application`
/// at the object path before it claims the name, so a loser's request never finds the name
/// without the object. A loser asks the owner to come forward (`Activate`) and, once the owner
/// has answered, gives up. When the owner vanishes while the loser asks (it was quitting), the
/// loser tries to claim the name again for a short while, and becomes the instance if the
/// name is free within that time.
namespace detail {
class ApplicationAdaptor;
}

class SingleInstance final : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    enum class Outcome {
        /// This process owns the name; activation requests arrive as `activateRequested`.
        primary,
        /// Another instance owns the name and answered the request to come forward.
        forwarded,
        /// No session bus: nothing can be claimed, so nothing stops a second instance.
        noBus,
        /// Another instance owns the name but did not answer in time.
        unanswered,
    };

    /// How long a loser waits for the owner's answer.
    static constexpr std::chrono::milliseconds answerLimit{5000};
    /// How long a loser keeps trying when the owner vanished while it asked.
    static constexpr std::chrono::milliseconds handOverLimit{1000};
    /// How long a loser waits for an owner that said it is quitting to let the name go.
    static constexpr std::chrono::milliseconds quittingOwnerLimit{10000};
    /// The error an owner answers with once it is quitting: it will not come forward.
    inline static const QString quittingError = QStringLiteral("app.quarnel.brenlowe.Error.Quitting");

    SingleInstance(QDBusConnection bus, QString name, QString objectPath, QObject* parent = nullptr);

    /// Claims the name (blocking, on the calling thread, before the event loop runs). A loser
    /// hands `action` over when one is given (`ActivateAction`), else asks the owner to come
    /// forward (`Activate`).
    Outcome claim(const QString& action = {});

    const QString& name() const { return name_; }

    /// The owner is quitting: from now on it answers requests with `quittingError` instead of
    /// coming forward, and lets the name go, so that a launch meanwhile becomes the next
    /// instance instead of handing over to a process about to exit.
    void beginQuitting();
    bool isQuitting() const { return quitting_; }

signals:
    /// Another launch asked this instance to come forward.
    void activateRequested();
    /// Another launch (or the desktop) asked for one of the application's actions by name.
    /// The name comes from outside: the receiver acts only on names it knows.
    void actionRequested(const QString& action);

private:
    QDBusConnection bus_;
    QString name_;
    QString objectPath_;
    bool exported_ = false;
    bool quitting_ = false;
    // Calls to the adaptor run in this object's D-Bus context: it answers them.
    friend class detail::ApplicationAdaptor;
};

namespace detail {
/// The `org.freedesktop.Application` interface of the owner.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance* owner);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& action, const QVariantList& parameter, const QVariantMap& platformData);

private:
    bool refuseWhileQuitting();
    SingleInstance* owner_;
};
} // namespace detail

/// "app.quarnel.brenlowe" → "/app/quarnel/brenlowe", as the freedesktop Application
/// interface expects.
QString objectPathForName(const QString& name);

} // namespace Platform
