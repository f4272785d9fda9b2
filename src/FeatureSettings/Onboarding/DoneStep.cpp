/*
 * Shows the closing summary of onboarding and keeps it matched to the settings, the account and
 * the notification permission. Most signals lead to refresh, which recomputes all texts from
 * current values through DoneStepText; a permission change alone updates just the notification
 * notice. That notice is created and removed as needed, below the alert notice that stays in the
 * card. Showing the step queries the permission again, and the answer returns through
 * statusChanged.
 */
#include "FeatureSettings/Onboarding/DoneStep.h"

#include <QVBoxLayout>

namespace FeatureSettings {

using CorlaEngine::AppSettings;

DoneStep::DoneStep(Theme& theme, OnboardingStore& store, AccountService& account,
                   NotificationPermission& notifications, QImage icon, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , store_(store)
    , account_(&account)
    , notifications_(&notifications)
    , header_(new StepHeader(theme, QStringLiteral("You’re All Set"), QString(),
                             new AppIconView(theme, std::move(icon), 96)))
    , card_(new CardFrame(theme, 12))
    , alertNotice_(new InlineNotice(theme, "bell", QString(), QString()))
{
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(alertNotice_);
    card_->setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredColumn({header_, card_}, 24, 32));

    AppSettings& settings = store.settings();
    // One loop can connect them all because these signals share one member function type; a signal
    // with other parameters would not fit in the list.
    for (auto signal : {&AppSettings::isDemoModeEnabledChanged, &AppSettings::selectedPatientIDChanged,
                        &AppSettings::showsMenuBarItemChanged, &AppSettings::showsDockIconChanged,
                        &AppSettings::showsFloatingWidgetChanged, &AppSettings::alertsChanged,
                        &AppSettings::unitPreferenceChanged}) {
        connect(&settings, signal, this, &DoneStep::refresh);
    }
    connect(&store, &OnboardingStore::changed, this, &DoneStep::refresh);
    connect(&account, &AccountService::patientsChanged, this, &DoneStep::refresh);
    connect(&notifications, &NotificationPermission::statusChanged, this, &DoneStep::refreshNotificationNotice);
    // The header's subtitle and the alert notice were created empty, and this first call fills
    // them.
    refresh();
}

void DoneStep::refresh()
{
    const AppSettings& settings = store_.settings();
    const QLocale& locale = theme_.context().locale;
    DoneStepText::SummaryInput input;
    input.isDemoModeEnabled = settings.isDemoModeEnabled();
    input.selectedPatientID = settings.selectedPatientID();
    // Once the account is gone, the summary is worked out as if nobody shared readings.
    input.patients = account_ ? account_->patients() : std::vector<corla::Patient>{};
    input.showsMenuBarItem = settings.showsMenuBarItem();
    input.showsDockIcon = settings.showsDockIcon();
    input.showsFloatingWidget = settings.showsFloatingWidget();
    header_->setSubtitle(DoneStepText::summary(input, locale));
    const auto notice = DoneStepText::alertNotice(settings.alerts(), settings.isDemoModeEnabled(), store_.unit(), locale);
    alertNotice_->setContent(notice.symbol, notice.title, notice.message);
    refreshNotificationNotice();
}

void DoneStep::refreshNotificationNotice()
{
    const auto wanted = notifications_ ? DoneStepText::notificationNotice(notifications_->status()) : std::nullopt;
    // Skips the rebuild only if the wanted notice is unchanged and a widget exists exactly when
    // one is wanted. A second denied status, for instance, keeps the present notice and its
    // button.
    if (wanted == shownNotice_ && (wanted.has_value() == (notificationNotice_ != nullptr))) {
        return;
    }
    shownNotice_ = wanted;
    // The old divider and notice go together, and the pointers are cleared before the early
    // return, so no notice also means no divider and no button.
    dispose(divider_);
    dispose(notificationNotice_);
    divider_ = nullptr;
    notificationNotice_ = nullptr;
    notificationButton_ = nullptr;
    if (!wanted) {
        return;
    }
    ChromeButton* button = nullptr;
    // A denied permission can only be mended in the desktop's settings: no button where
    // there is none to open.
    if (!wanted->opensSettings || (notifications_ && notifications_->canOpenSystemSettings())) {
        button = new ChromeButton(theme_, wanted->buttonLabel, ChromeButton::Kind::bordered);
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 4, 0, 0);
        holderLayout->addWidget(button, 0, Qt::AlignLeft);
        // Captures the permission and the flag rather than the step or the local notice, which
        // ends with this function, and checks the permission again when clicked.
        connect(button, &QPushButton::clicked, this, [permission = notifications_, opens = wanted->opensSettings] {
            if (!permission) {
                return;
            }
            if (opens) {
                permission->openSystemSettings();
            } else {
                // Outlives the step: the shared permission learns the answer whenever it comes.
                auto task = permission->requestAuthorization();
                (void)task;
            }
        });
        notificationButton_ = button;
        notificationNotice_ = new InlineNotice(theme_, wanted->notice.symbol, wanted->notice.title,
                                               wanted->notice.message, holder);
    } else {
        notificationNotice_ = new InlineNotice(theme_, wanted->notice.symbol, wanted->notice.title,
                                               wanted->notice.message);
    }
    divider_ = new Divider(theme_);
    card_->layout()->addWidget(divider_);
    card_->layout()->addWidget(notificationNotice_);
}

void DoneStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (notifications_) {
        // The user may have changed the permission while the step was hidden. Dropping the task
        // does not cancel the query.
        auto task = notifications_->refresh();
        (void)task;
    }
}

} // namespace FeatureSettings
