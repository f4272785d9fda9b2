/*
 * Drives systemd's user manager through blocking D-Bus method calls. Each public operation first
 * checks that the manager is present, then builds its messages with managerCall() and passes them
 * to send(), which turns a reply into a value or a short error text. Operations of several steps
 * stop at the first error and do not undo the steps already done. The structs and stream operators
 * at the top give Qt the wire format for transient units, and the constructor registers them
 * before a call can use them.
 */
#include "Platform/Systemd/SystemdUserUnitManager.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStandardPaths>

namespace {

const QString managerService = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
// The limit holds for each call, not each operation: enableAndStart() makes three such calls in a
// row and so can block for about 30 seconds.
constexpr int callLimitMs = 10'000;

// The D-Bus shapes of StartTransientUnit: properties a(sv), ExecStart a(sasb), aux a(sa(sv)).
struct UnitProperty {
    QString name;
    QDBusVariant value;
};
using UnitProperties = QList<UnitProperty>;

struct ExecCommand {
    // The file to execute, kept apart from argv, whose first entry is what the program sees as its
    // own name.
    QString path;
    QStringList argv;
    bool ignoreFailure = false;
};
using ExecCommands = QList<ExecCommand>;

struct AuxUnit {
    QString name;
    UnitProperties properties;
};
using AuxUnits = QList<AuxUnit>;

// Qt derives the D-Bus signature from what these operators write, so the order and types of the
// fields are the protocol: name then variant gives (sv). The reading operators must mirror the
// order.
QDBusArgument& operator<<(QDBusArgument& arg, const UnitProperty& p)
{
    arg.beginStructure();
    arg << p.name << p.value;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, UnitProperty& p)
{
    arg.beginStructure();
    arg >> p.name >> p.value;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const ExecCommand& c)
{
    arg.beginStructure();
    arg << c.path << c.argv << c.ignoreFailure;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, ExecCommand& c)
{
    arg.beginStructure();
    arg >> c.path >> c.argv >> c.ignoreFailure;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const AuxUnit& a)
{
    arg.beginStructure();
    arg << a.name << a.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, AuxUnit& a)
{
    arg.beginStructure();
    arg >> a.name >> a.properties;
    arg.endStructure();
    return arg;
}

} // namespace

// These stand at global scope, outside Platform, because the macro specializes a Qt template, and
// they must come before the first use of the types in a QVariant.
Q_DECLARE_METATYPE(UnitProperty)
Q_DECLARE_METATYPE(ExecCommand)
Q_DECLARE_METATYPE(AuxUnit)

namespace Platform {

namespace {

void registerTypes()
{
    // The static initializer runs once per process, however many managers are constructed. A
    // list's signature is built from its element's, and AuxUnit contains UnitProperties, so the
    // nested types are needed as well as the outer ones.
    static const bool once = [] {
        qDBusRegisterMetaType<UnitProperty>();
        qDBusRegisterMetaType<UnitProperties>();
        qDBusRegisterMetaType<ExecCommand>();
        qDBusRegisterMetaType<ExecCommands>();
        qDBusRegisterMetaType<AuxUnit>();
        qDBusRegisterMetaType<AuxUnits>();
        return true;
    }();
    (void)once;
}

QDBusMessage managerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(managerService, managerPath, managerInterface, method);
}

// Anything but a proper reply becomes an error, timeouts included. Callers compare the text with
// D-Bus error names, so it must stay the bare name.
std::expected<QDBusMessage, QString> send(const QDBusConnection& bus, const QDBusMessage& call)
{
    const QDBusMessage reply = bus.call(call, QDBus::Block, callLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return std::unexpected(reply.errorName().isEmpty() ? QStringLiteral("no answer") : reply.errorName());
    }
    return reply;
}

} // namespace

SystemdUserUnitManager::SystemdUserUnitManager(QDBusConnection sessionBus)
    : bus_(std::move(sessionBus))
{
    registerTypes();
}

QString SystemdUserUnitManager::userUnitFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty result means no config location is known; without this check the path would become
    // /systemd/user at the root.
    return config.isEmpty() ? QString() : config + QStringLiteral("/systemd/user");
}

bool SystemdUserUnitManager::isAvailable() const
{
    // The bus interface pointer is null without a connection, so this test must precede its use
    // below.
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        return false;
    }
    // Asking the manager itself could activate a stub that exits at once.
    const QDBusReply<bool> owned = bus_.interface()->isServiceRegistered(managerService);
    return owned.isValid() && owned.value();
}

UserUnitManager::UnitFileState SystemdUserUnitManager::unitFileState(const QString& unit)
{
    if (!isAvailable()) {
        return UnitFileState::notFound;
    }
    QDBusMessage call = managerCall(QStringLiteral("GetUnitFileState"));
    call << unit;
    const auto reply = send(bus_, call);
    if (!reply) {
        // Only this error name means notFound; a timeout or another failure gives other, so a
        // silent manager is not mistaken for a missing unit.
        return reply.error() == QLatin1String("org.freedesktop.systemd1.NoSuchUnit") ? UnitFileState::notFound
                                                                                     : UnitFileState::other;
    }
    const QString state = reply->arguments().value(0).toString();
    if (state == QLatin1String("enabled") || state == QLatin1String("enabled-runtime")) {
        return UnitFileState::enabled;
    }
    if (state == QLatin1String("disabled")) {
        return UnitFileState::disabled;
    }
    // The remaining states, such as static or masked, are neither plainly enabled nor disabled.
    return UnitFileState::other;
}

std::expected<void, QString> SystemdUserUnitManager::enableAndStart(const QString& unit)
{
    if (!isAvailable()) {
        return std::unexpected(QStringLiteral("no user service manager"));
    }
    // The reload comes first so that the restart below uses the unit file as it is now on disk.
    if (auto reloaded = send(bus_, managerCall(QStringLiteral("Reload"))); !reloaded) {
        return std::unexpected(reloaded.error());
    }
    QDBusMessage enable = managerCall(QStringLiteral("EnableUnitFiles"));
    // The flags are runtime and force: false makes the enablement last across reboots, true
    // replaces conflicting links.
    enable << QStringList{unit} << false << true;
    if (auto enabled = send(bus_, enable); !enabled) {
        return std::unexpected(enabled.error());
    }
    // A restart starts a stopped unit too, and makes a running one use its rewritten file.
    QDBusMessage start = managerCall(QStringLiteral("RestartUnit"));
    // With "replace", a conflicting queued job gives way to this one. The reply confirms that the
    // job was queued, not that the unit came up.
    start << unit << QStringLiteral("replace");
    if (auto started = send(bus_, start); !started) {
        return std::unexpected(started.error());
    }
    return {};
}

std::expected<void, QString> SystemdUserUnitManager::disableAndStop(const QString& unit)
{
    if (!isAvailable()) {
        return std::unexpected(QStringLiteral("no user service manager"));
    }
    QDBusMessage disable = managerCall(QStringLiteral("DisableUnitFiles"));
    disable << QStringList{unit} << false;
    if (auto disabled = send(bus_, disable); !disabled) {
        return std::unexpected(disabled.error());
    }
    QDBusMessage stop = managerCall(QStringLiteral("StopUnit"));
    stop << unit << QStringLiteral("replace");
    // A unit that is not loaded has nothing to stop, so this one error counts as success.
    if (auto stopped = send(bus_, stop); !stopped && stopped.error() != QLatin1String("org.freedesktop.systemd1.NoSuchUnit")) {
        return std::unexpected(stopped.error());
    }
    return {};
}

std::expected<void, QString> SystemdUserUnitManager::startTransient(const QString& unit, const QStringList& argv,
                                                                    const QString& description,
                                                                    const QStringList& environment)
{
    if (!isAvailable()) {
        return std::unexpected(QStringLiteral("no user service manager"));
    }
    if (argv.isEmpty()) {
        return std::unexpected(QStringLiteral("no program"));
    }
    // For argv {"/usr/bin/foo", "-x"} the path is "/usr/bin/foo" and argv keeps both entries. The
    // emptiness check above makes first() valid.
    const ExecCommands exec{ExecCommand{argv.first(), argv, false}};
    // CollectMode lets systemd unload the unit even after it failed; otherwise a failed unit would
    // stay loaded and block a later start under the same name.
    UnitProperties properties{
        {QStringLiteral("Description"), QDBusVariant(description)},
        {QStringLiteral("Type"), QDBusVariant(QStringLiteral("exec"))},
        {QStringLiteral("CollectMode"), QDBusVariant(QStringLiteral("inactive-or-failed"))},
        {QStringLiteral("ExecStart"), QDBusVariant(QVariant::fromValue(exec))},
    };
    if (!environment.isEmpty()) {
        properties.push_back({QStringLiteral("Environment"), QDBusVariant(environment)});
    }
    QDBusMessage call = managerCall(QStringLiteral("StartTransientUnit"));
    // The last argument, for auxiliary units, is required by the method's signature even when
    // empty, hence a typed empty list.
    call << unit << QStringLiteral("fail") << QVariant::fromValue(properties) << QVariant::fromValue(AuxUnits{});
    if (auto started = send(bus_, call); !started) {
        return std::unexpected(started.error());
    }
    return {};
}

} // namespace Platform
