/*
 * Keeps `settings_` in step with the portal. `refresh` sends two asynchronous reads, and
 * SettingChanged signals bring later changes; both end in `apply`, which decodes a value and
 * passes a full copy of the settings to `update`, where they are stored and `changed` is emitted.
 * `pendingReads_` counts reads without a final answer, and `settingsRead` goes out when it falls
 * to zero. Each change starts from the current settings, so the values set by the two setters
 * survive the portal's updates.
 */
#include "Platform/PortalAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <optional>

namespace Platform {

namespace {

Q_LOGGING_CATEGORY(lcAppearance, "app.quarnel.brenlowe.appearance")

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");

/// The portal's `Read` wraps the value in one more variant than `ReadOne`; some portals nest
/// further. Unwrap every level.
QVariant unwrap(QVariant value)
{
    // A signal or `ReadOne` value takes one pass, a `Read` value two. The limit bounds the work on
    // a malformed message; a value nested deeper than four levels is still a variant and is
    // refused by `asUInt32`.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

/// The whole-number value the appearance keys carry (uint32); none for anything else.
std::optional<quint32> asUInt32(const QVariant& value)
{
    // Switches on the stored type because `toUInt` alone would also accept a string such as "1".
    switch (value.metaType().id()) {
    case QMetaType::UInt:
        return value.toUInt();
    case QMetaType::Int: {
        const int v = value.toInt();
        // Without the sign test, -1 would become 4294967295.
        return v >= 0 ? std::optional<quint32>(static_cast<quint32>(v)) : std::nullopt;
    }
    case QMetaType::UChar:
    case QMetaType::UShort:
        return value.toUInt();
    default:
        return std::nullopt;
    }
}

} // namespace

PortalAppearanceSource::PortalAppearanceSource(QDBusConnection bus, QObject* parent, QString service)
    : AppearanceSource(parent), bus_(std::move(bus)), service_(std::move(service))
{
    // Naming the service makes the bus deliver only signals sent by that name's owner.
    if (!bus_.connect(service_, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QDBusMessage)))) {
        qCWarning(lcAppearance) << "cannot follow the portal's appearance settings";
    }
    // Runs after the signal is connected, so a change made between the read and its answer is not
    // missed.
    refresh();
}

PortalAppearanceSource::~PortalAppearanceSource()
{
    bus_.disconnect(service_, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QDBusMessage)));
}

void PortalAppearanceSource::refresh()
{
    // Adds instead of assigning, since refreshes can overlap: a second one sent before any answer
    // makes the count 4, and `settingsRead` comes once, after the fourth.
    pendingReads_ += 2;
    read(colorSchemeKey, true);
    read(contrastKey, true);
}

void PortalAppearanceSource::readFinished()
{
    // The count must not go below zero, as `hasReadSettings` compares it with exactly 0.
    if (pendingReads_ > 0 && --pendingReads_ == 0) {
        emit settingsRead();
    }
}

void PortalAppearanceSource::read(const QString& key, bool useReadOne)
{
    auto message = QDBusMessage::createMethodCall(service_, portalPath, settingsInterface,
                                                  useReadOne ? QStringLiteral("ReadOne")
                                                             : QStringLiteral("Read"));
    message << appearanceNamespace << key;
    // Owned by this object, which is also the connection's context, so an answer that comes after
    // destruction calls nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key, useReadOne](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // The typed reply also checks the signature, so an answer that is not a single
                // variant counts as an error.
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isError()) {
                    // Portals older than version 2 have only the deprecated `Read`.
                    if (useReadOne && reply.error().type() == QDBusError::UnknownMethod) {
                        // The retry takes over this read's place in `pendingReads_`, so
                        // `readFinished` is not called here. It passes false and therefore cannot
                        // retry again.
                        read(key, false);
                        return;
                    }
                    qCDebug(lcAppearance) << "portal setting unavailable:" << key << reply.error().name();
                    // A failed read counts as finished too; otherwise, without a portal,
                    // `settingsRead` would never come.
                    readFinished();
                    return;
                }
                // Applied before the read is counted as finished, so slots on `settingsRead` find
                // the value in `current()`.
                apply(key, reply.argumentAt(0));
                readFinished();
            });
}

void PortalAppearanceSource::onSettingChanged(const QDBusMessage& message)
{
    // (s namespace, s key, v value); anything else is not the portal's signal.
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3 || args[0].metaType() != QMetaType::fromType<QString>() ||
        args[1].metaType() != QMetaType::fromType<QString>()) {
        return;
    }
    if (args[0].toString() != appearanceNamespace) {
        return;
    }
    // Not one of the counted reads, so `pendingReads_` stays as it is. Keys other than the two
    // known ones are ignored in `apply`.
    apply(args[1].toString(), args[2]);
}

void PortalAppearanceSource::apply(const QString& key, const QVariant& raw)
{
    const auto value = asUInt32(unwrap(raw));
    AppearanceSettings next = settings_;
    if (key == colorSchemeKey) {
        if (!value) {
            qCDebug(lcAppearance) << "ignoring a color-scheme value of an unexpected type";
            return;
        }
        // 1 prefers dark; 0 (no preference), 2 (prefers light) and unknown values are light.
        next.colorScheme = *value == 1 ? ColorScheme::dark : ColorScheme::light;
    } else if (key == contrastKey) {
        if (!value) {
            qCDebug(lcAppearance) << "ignoring a contrast value of an unexpected type";
            return;
        }
        // As above, only 1 switches it on: 0 and unknown numbers such as 7 mean standard contrast.
        next.contrast = *value == 1 ? ColorSchemeContrast::increased : ColorSchemeContrast::standard;
    } else {
        return;
    }
    update(next);
}

void PortalAppearanceSource::setReduceMotion(bool on)
{
    AppearanceSettings next = settings_;
    next.reduceMotion = on;
    update(next);
}

void PortalAppearanceSource::setReduceTransparency(bool on)
{
    AppearanceSettings next = settings_;
    next.reduceTransparency = on;
    update(next);
}

void PortalAppearanceSource::update(AppearanceSettings next)
{
    // A refresh that finds nothing new emits no `changed`; `settingsRead` is what tells that it
    // ended.
    if (next == settings_) {
        return;
    }
    // Stored first, so `current()` agrees with the signal.
    settings_ = next;
    emit changed(settings_);
}

} // namespace Platform
