#pragma once

#include "QuarnelBrenlowe/AlertDelivery/Notifications/NotificationCenter.h"

#include <map>

namespace QuarnelBrenlowe {

/// A notification centre in memory, for tests and previews: it records what it is asked and
/// answers at once (or fails adding, when told to).
class InMemoryNotificationCenter final : public NotificationCenter {
public:
    QCoro::Task<AlertDelivery> delivery() override;
    std::optional<AlertDelivery> knownDelivery() const override { return known ? *known : currentDelivery; }
    void setCategories(std::vector<NotificationCategory> categories) override;
    QCoro::Task<std::expected<void, QString>> add(NotificationRequest request) override;
    QCoro::Task<std::vector<DeliveredNotification>> delivered() override;
    void removeDelivered(const std::string& id) override;
    void removePending(const std::string& id) override;

    /// Answers the user would give.
    void respond(const std::string& action, const std::string& id, std::optional<GlucoseAlertKind> snoozeKind = {});

    AlertDelivery currentDelivery = AlertDelivery::fromServer(true, true, true, true, false);
    /// What `knownDelivery` answers when it differs from `currentDelivery` (a stale reading).
    std::optional<AlertDelivery> known;
    std::optional<QString> addFailure;
    std::vector<NotificationCategory> categories;
    std::vector<NotificationRequest> added;
    std::map<std::string, NotificationContent> shown;
    std::vector<std::string> removedDelivered;
    std::vector<std::string> removedPending;
    /// Called inside `add` before it completes, to let a test act while the post is underway.
    std::function<void(const NotificationRequest&)> whileAdding;
};

} // namespace QuarnelBrenlowe
