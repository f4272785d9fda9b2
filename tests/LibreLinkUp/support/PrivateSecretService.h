#pragma once

#include <QString>

#include <string>

namespace LibreLinkUpTests {

/// A real Secret Service for tests: a private D-Bus session bus and a gnome-keyring-daemon
/// on it, both children of the test process, with HOME and the XDG folders in a temporary
/// folder, so that the user's own keyring is never reached. Started on first use, once per
/// process; the test process's DBUS_SESSION_BUS_ADDRESS then points at the private bus.
/// Both daemons die with the test process (parent-death signal) and are stopped at the end
/// of the test program. The "login" collection is the default one, unlocked with a known
/// password.
class PrivateSecretService {
public:
    /// The running service, started on first call. Check `failure()` before use.
    static PrivateSecretService& shared();

    /// Empty when the service runs; otherwise why it could not be started.
    const QString& failure() const { return failure_; }

    /// Locks the default collection, as a screen lock or a timeout would.
    bool lockDefaultCollection();
    /// Unlocks it again with the known password (without a prompt).
    bool unlockDefaultCollection();
    /// Removes every item whose "service" attribute is `service`.
    void removeItems(const std::string& service);
    /// How many items carry the "service" attribute `service`.
    int countItems(const std::string& service);

    /// Stops both daemons; called once at the end of the test program.
    void stop();

    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

private:
    PrivateSecretService();
    struct Impl;
    Impl* impl_ = nullptr;
    QString failure_;
};

/// Skips the current test (as a failure, not silently) when the service cannot run.
#define QB_REQUIRE_SECRET_SERVICE()                                                       \
    do {                                                                                   \
        const auto& why = ::LibreLinkUpTests::PrivateSecretService::shared().failure();     \
        ASSERT_TRUE(why.isEmpty()) << "no private Secret Service: " << why.toStdString();  \
    } while (false)

} // namespace LibreLinkUpTests
