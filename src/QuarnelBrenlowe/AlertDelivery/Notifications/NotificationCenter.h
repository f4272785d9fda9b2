#pragma once

#include "QuarnelBrenlowe/AlertDelivery/Delivery/AlertDelivery.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/AlertNotifications.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QuarnelBrenlowe {

/// A notification still on screen (or in the desktop's list), as a relaunch finds it.
struct DeliveredNotification {
    std::string id;
    std::optional<QByteArray> alertJSON;
};

/// The desktop's notification service as alert delivery uses it. Main thread only.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    /// What notifications can do right now.
    virtual QCoro::Task<AlertDelivery> delivery() = 0;
    /// The latest delivery known without asking (the last read, or what the centre learnt
    /// since, such as the server leaving the bus); none before the first read. The local
    /// reaction to an alert starts from it, so a slow or hung server never delays the chime,
    /// the alarm or the attention request.
    virtual std::optional<AlertDelivery> knownDelivery() const = 0;
    /// The categories (one per alert kind) that requests name; replaces the earlier set.
    virtual void setCategories(std::vector<NotificationCategory> categories) = 0;
    /// Shows the request at once; a request with the id of one on screen replaces it.
    virtual QCoro::Task<std::expected<void, QString>> add(NotificationRequest request) = 0;
    /// The notifications of this application still delivered.
    virtual QCoro::Task<std::vector<DeliveredNotification>> delivered() = 0;
    /// Withdraws the delivered notification with that id, if any.
    virtual void removeDelivered(const std::string& id) = 0;
    /// Forgets a request with that id not yet shown, if any.
    virtual void removePending(const std::string& id) = 0;

    /// Set by the notifier: the user answered a notification.
    std::function<void(const NotificationResponse&)> onResponse;
};

} // namespace QuarnelBrenlowe
