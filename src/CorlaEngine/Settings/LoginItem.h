#pragma once

#include <QString>

#include <expected>

namespace CorlaEngine {

// Whether the application opens when the user logs in.
enum class LoginItemStatus {
    enabled,          // registered to open at login
    disabled,         // not registered
    requiresApproval, // registered, but switched off in the desktop's own start-up settings
    unavailable,      // no login item can be found or placed
};

// Why a change of the login item failed; `description` is shown to the user as it is.
struct LoginItemError {
    QString description;
    bool operator==(const LoginItemError&) const = default;
};

// Reads and switches the application's login item. Called on the main thread only.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() const = 0;
    // Registers (true) or unregisters (false) the application, whatever the current status.
    virtual std::expected<void, LoginItemError> setEnabled(bool enabled) = 0;
};

} // namespace CorlaEngine
