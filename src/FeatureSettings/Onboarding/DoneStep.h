#pragma once

#include "FeatureSettings/Account/AccountService.h"
#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"
#include "FeatureSettings/Onboarding/DoneStepText.h"
#include "FeatureSettings/Onboarding/OnboardingStore.h"
#include "FeatureSettings/Onboarding/StepParts.h"

#include <QPointer>

namespace FeatureSettings {

/// The last step: what was set up, in plain sentences, and a way to let alerts reach the
/// user when notifications were not asked for or are off. Looks at the permission again
/// each time it is shown.
class DoneStep final : public QWidget {
    Q_OBJECT
public:
    DoneStep(Theme& theme, OnboardingStore& store, AccountService& account, NotificationPermission& notifications,
             QImage icon, QWidget* parent = nullptr);

    const StepHeader& header() const { return *header_; }
    const InlineNotice& alertNotice() const { return *alertNotice_; }
    /// The notification notice; null while there is none.
    InlineNotice* notificationNotice() const { return notificationNotice_; }
    /// Its button; null without a notice, or when there is nothing to open.
    ChromeButton* notificationButton() const { return notificationButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshNotificationNotice();

    Theme& theme_;
    OnboardingStore& store_;
    QPointer<AccountService> account_;
    QPointer<NotificationPermission> notifications_;
    StepHeader* header_;
    CardFrame* card_;
    InlineNotice* alertNotice_;
    Divider* divider_ = nullptr;
    InlineNotice* notificationNotice_ = nullptr;
    ChromeButton* notificationButton_ = nullptr;
    std::optional<DoneStepText::NotificationNotice> shownNotice_;
};

} // namespace FeatureSettings
