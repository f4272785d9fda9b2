/*
 * Keeps notifications in a map instead of sending them to a desktop, and records the requests and
 * removals it receives. The outcome is steered through its fields: currentDelivery is what
 * delivery() reports, addFailure makes add() fail, and respond() plays the user's answer to the
 * registered callback.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifications/InMemoryNotificationCenter.h"

namespace QuarnelBrenlowe {

QCoro::Task<AlertDelivery> InMemoryNotificationCenter::delivery()
{
    AlertDelivery copy = currentDelivery;
    co_return copy;
}

void InMemoryNotificationCenter::setCategories(std::vector<NotificationCategory> c)
{
    categories = std::move(c);
}

QCoro::Task<std::expected<void, QString>> InMemoryNotificationCenter::add(NotificationRequest request)
{
    // Recorded before the outcome is known, so failed attempts are listed too.
    added.push_back(request);
    // Runs before addFailure is read, so the hook can still decide how this very call ends.
    if (whileAdding) {
        whileAdding(request);
    }
    if (addFailure) {
        std::expected<void, QString> failure = std::unexpected(*addFailure);
        co_return failure;
    }
    // A repeat with the same id overwrites the earlier content, leaving one entry per alert.
    shown[request.id] = request.content;
    co_return std::expected<void, QString>{};
}

QCoro::Task<std::vector<DeliveredNotification>> InMemoryNotificationCenter::delivered()
{
    std::vector<DeliveredNotification> out;
    for (const auto& [id, content] : shown) {
        out.push_back({id, content.alertJSON});
    }
    co_return out;
}

void InMemoryNotificationCenter::removeDelivered(const std::string& id)
{
    // Recorded even when nothing with this id is shown; the erase then does nothing.
    removedDelivered.push_back(id);
    shown.erase(id);
}

void InMemoryNotificationCenter::removePending(const std::string& id)
{
    removedPending.push_back(id);
}

void InMemoryNotificationCenter::respond(const std::string& action, const std::string& id,
                                         std::optional<GlucoseAlertKind> snoozeKind)
{
    if (onResponse) {
        onResponse(NotificationResponse{action, id, snoozeKind});
    }
}

} // namespace QuarnelBrenlowe
