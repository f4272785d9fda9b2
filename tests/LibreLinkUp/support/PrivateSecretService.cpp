// GLib headers first: Qt's "signals" keyword would clash with a field of GDBus.
#include <gio/gio.h>
#include <libsecret/secret.h>

#include "PrivateSecretService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>

namespace LibreLinkUpTests {

namespace {

// Given to the keyring daemon on its standard input at start and again by
// unlockDefaultCollection(), so both uses must stay the same string.
constexpr const char* keyringPassword = "quarnel-test-keyring";
// Start-up counts as ready only when the "default" alias resolves to exactly this path; locking
// and unlocking then address it directly.
constexpr const char* defaultCollectionPath = "/org/freedesktop/secrets/collection/login";

// A bus of our own: no service activation, so nothing else (a prompter, another keyring
// daemon) is ever started on it behind the test's back.
QString busConfig(const QString& socketDir)
{
    // unix:dir= lets the daemon pick a socket name inside the folder, so the address is known only
    // from what the daemon prints.
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(socketDir);
}

// Runs in the child between fork and exec, and the setting survives the exec. If the test program
// crashes before stop() runs, the kernel kills the daemons. The signal follows the thread that
// started the child, so that thread has to live as long as the daemons are needed.
void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace

// The folder is declared first so that it would be destroyed last, after both processes that keep
// files in it.
struct PrivateSecretService::Impl {
    QTemporaryDir home;
    QProcess bus;
    QProcess keyring;
    GDBusConnection* connection = nullptr;
    bool stopped = false;

    // Blocks for up to 10 seconds. Floating `args` are consumed, and a non-null reply belongs to
    // the caller, who must unref it. On failure it returns null and sets `error`, unless null was
    // passed for that.
    GVariant* call(const char* path, const char* interface, const char* method, GVariant* args,
                   GError** error)
    {
        return g_dbus_connection_call_sync(connection, "org.freedesktop.secrets", path, interface,
                                           method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000,
                                           nullptr, error);
    }
};

namespace {

// Stops the daemons once every test of the program has run.
class SecretServiceEnvironment : public ::testing::Environment {
public:
    void TearDown() override;
};

// Registered during static initialisation, before the tests run. googletest owns the object and
// deletes it, so this pointer must not be freed.
SecretServiceEnvironment* registeredEnvironment = static_cast<SecretServiceEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new SecretServiceEnvironment));

PrivateSecretService* sharedInstance = nullptr;

void SecretServiceEnvironment::TearDown()
{
    // Null when no test asked for the service; then there are no daemons to stop.
    if (sharedInstance != nullptr) {
        sharedInstance->stop();
    }
}

} // namespace

// The first call starts the daemons and blocks until they are ready or have failed. A failed start
// is kept, not retried: later calls return the same instance with its failure text. Creation takes
// no lock, so the first call must not race with another.
PrivateSecretService& PrivateSecretService::shared()
{
    (void)registeredEnvironment;
    if (sharedInstance == nullptr) {
        sharedInstance = new PrivateSecretService;
    }
    return *sharedInstance;
}

// Each step needs the one before it: folder, bus, address, keyring, connection, readiness. The
// first failure records its reason in failure_ and returns, which can leave the connection null,
// so the failure has to be checked before the other methods are used.
PrivateSecretService::PrivateSecretService()
    : impl_(new Impl)
{
    Impl& d = *impl_;
    if (!d.home.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString root = d.home.path();
    for (const char* sub : {"home", "data", "config", "cache", "runtime", "bus"}) {
        QDir(root).mkpath(QString::fromLatin1(sub));
    }
    // The XDG rules require the runtime folder to be accessible to its owner alone (mode 0700).
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(root + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(root + QStringLiteral("/bus")).toUtf8()) < 0) {
        failure_ = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // Closing flushes the buffered text, which must be on disk before dbus-daemon opens the file
    // by name.
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The sanitizers of the test program are not the daemons' business.
    env.remove(QStringLiteral("LD_PRELOAD"));

    d.bus.setProcessEnvironment(env);
    d.bus.setChildProcessModifier(dieWithParent);
    d.bus.setProcessChannelMode(QProcess::SeparateChannels);
    // Without forking, the daemon stays our direct child, so terminate() and the parent-death
    // signal reach it. The address goes to descriptor 1, which is read below.
    d.bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!d.bus.waitForStarted(10'000)) {
        failure_ = QStringLiteral("dbus-daemon did not start: ") + d.bus.errorString();
        return;
    }
    QByteArray address;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The address may arrive in pieces, so reading goes on until its newline, in waits of at most
    // 200 ms.
    while (!address.contains('\n') && std::chrono::steady_clock::now() < deadline) {
        d.bus.waitForReadyRead(200);
        address += d.bus.readAllStandardOutput();
    }
    address = address.trimmed();
    if (address.isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon printed no address");
        return;
    }
    // Changes this process too, so that libsecret finds the private bus. It must come before the
    // first use of the session bus here, because GLib keeps that connection and shares it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));

    d.keyring.setProcessEnvironment(env);
    d.keyring.setChildProcessModifier(dieWithParent);
    d.keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!d.keyring.waitForStarted(10'000)) {
        failure_ = QStringLiteral("gnome-keyring-daemon did not start: ") + d.keyring.errorString();
        return;
    }
    d.keyring.write(keyringPassword);
    // No event loop runs here: push the password out before closing the pipe.
    d.keyring.waitForBytesWritten(5'000);
    // End of input tells the daemon that the password is complete; it was written without a
    // newline, which would count as part of it.
    d.keyring.closeWriteChannel();

    GError* error = nullptr;
    d.connection = g_dbus_connection_new_for_address_sync(
        address.constData(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (d.connection == nullptr) {
        failure_ = QStringLiteral("cannot reach the private bus: ") + QString::fromUtf8(error->message);
        g_error_free(error);
        return;
    }
    g_dbus_connection_set_exit_on_close(d.connection, FALSE);

    // Ready once the keyring owns its name and its default collection answers.
    bool ready = false;
    // The limit counts from the start of the bus wait: if the address took 1 second, about 19 of
    // the 20 seconds remain. A call already under way can overrun it.
    while (!ready && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(10)) {
        GVariant* reply = g_dbus_connection_call_sync(
            d.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 2'000, nullptr, nullptr);
        if (reply != nullptr) {
            gboolean owned = FALSE;
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
            if (owned) {
                GVariant* alias = d.call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                         "ReadAlias", g_variant_new("(s)", "default"), nullptr);
                if (alias != nullptr) {
                    const gchar* path = nullptr;
                    // "&o" borrows the path from `alias`, so the comparison has to come before the
                    // unref.
                    g_variant_get(alias, "(&o)", &path);
                    ready = g_strcmp0(path, defaultCollectionPath) == 0;
                    g_variant_unref(alias);
                }
            }
        }
        if (!ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!ready) {
        failure_ = QStringLiteral("gnome-keyring-daemon did not come up on the private bus: ")
            + QString::fromUtf8(d.keyring.readAllStandardError());
    }
}

// True means that the service answered the call; the content of the reply is not examined.
bool PrivateSecretService::lockDefaultCollection()
{
    GError* error = nullptr;
    const gchar* paths[] = {defaultCollectionPath, nullptr};
    GVariant* reply = impl_->call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                                  g_variant_new("(^ao)", paths), &error);
    if (reply == nullptr) {
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool PrivateSecretService::unlockDefaultCollection()
{
    // gnome-keyring's own interface for unlocking with a known password, without a prompt.
    GError* error = nullptr;
    GVariant* opened = impl_->call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                   "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")),
                                   &error);
    if (opened == nullptr) {
        g_error_free(error);
        return false;
    }
    GVariant* output = nullptr;
    const gchar* session = nullptr;
    // `output` is a new reference, but `session` points into `opened`, which must therefore live
    // until the secret has been built.
    g_variant_get(opened, "(v&o)", &output, &session);
    const std::string password(keyringPassword);
    // The fields are the session path, empty parameters, the password bytes without a terminator,
    // and the content type. The value is floating and is consumed by the call's arguments, so it
    // is not unreferenced here.
    GVariant* secret = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1), "text/plain");
    GVariant* reply = impl_->call("/org/freedesktop/secrets",
                                  "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                  "UnlockWithMasterPassword",
                                  g_variant_new("(o@(oayays))", defaultCollectionPath, secret), &error);
    g_variant_unref(output);
    g_variant_unref(opened);
    if (reply == nullptr) {
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

namespace {

// The caller owns the list and a reference to each item. Null stands both for no match and for a
// service or search that failed.
GList* searchService(const std::string& service)
{
    SecretService* secretService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (secretService == nullptr) {
        return nullptr;
    }
    // The table has no free functions and only borrows its strings, so `service` must outlive the
    // search.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    // Without SECRET_SEARCH_ALL only the first match would come back, and counting or removing
    // would miss duplicates.
    GList* items = secret_service_search_sync(secretService, nullptr, attributes, SECRET_SEARCH_ALL,
                                              nullptr, nullptr);
    g_hash_table_unref(attributes);
    g_object_unref(secretService);
    return items;
}

} // namespace

// A deletion that fails is ignored, and the loop goes on to the next item.
void PrivateSecretService::removeItems(const std::string& service)
{
    GList* items = searchService(service);
    for (GList* l = items; l != nullptr; l = l->next) {
        secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, nullptr);
    }
    g_list_free_full(items, g_object_unref);
}

// Zero can also mean that the search failed, since errors are not reported.
int PrivateSecretService::countItems(const std::string& service)
{
    GList* items = searchService(service);
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

// Clients let go first, then the daemons end, then their folder goes. A second call does nothing.
void PrivateSecretService::stop()
{
    Impl& d = *impl_;
    if (d.stopped) {
        return;
    }
    d.stopped = true;
    // Let go of libsecret's shared service before its bus goes away.
    secret_service_disconnect();
    // The process-wide session connection would otherwise end the test program when the
    // bus closes.
    if (GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(session, FALSE);
        g_object_unref(session);
    }
    if (d.connection != nullptr) {
        g_dbus_connection_close_sync(d.connection, nullptr, nullptr);
        g_object_unref(d.connection);
        d.connection = nullptr;
    }
    // The keyring ends before the bus it is connected to. Each process gets 5 seconds to end
    // politely and up to 5 more after a kill, so 20 seconds at worst for both.
    for (QProcess* process : {&d.keyring, &d.bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5'000)) {
                process->kill();
                process->waitForFinished(5'000);
            }
        }
    }
    // Removed explicitly because the shared instance is never deleted, so the folder's own
    // destructor would not run.
    d.home.remove();
}

} // namespace LibreLinkUpTests
