#pragma once

#include "FeatureSettings/AlertEditors/RuleEditors.h"
#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

#include <QPointer>

#include <QMessageBox>

namespace FeatureSettings {

/// The Alerts tab: the eight alert rules in four sections, each rule's details shown while
/// it is on, above them a notice when notifications are not allowed or demo data is on.
/// Every change is written to the settings at once; the settings validate it and the pane
/// shows what they stored. Turning urgent low off asks first.
class AlertsPane final : public SettingsForm {
    Q_OBJECT
public:
    using Options = std::vector<std::optional<double>>;
    static const Options repeatOptions;
    static const Options urgentLowRepeatOptions;
    static const Options lookAheadOptions;
    static const Options signalLossDelayOptions;
    static const Options sensorNoticeOptions;

    explicit AlertsPane(const SettingsPaneContext& context, QWidget* parent = nullptr);
    ~AlertsPane() override;

    /// Shows the stored rules, the unit and the notices again.
    void refresh();

    /// The urgent-low confirmation, while it is shown.
    QMessageBox* confirmation() const { return confirmation_; }
    bool confirmsUrgentLowOff() const { return confirmation_ != nullptr; }
    /// Answers the confirmation as its buttons do.
    void answerConfirmation(bool turnOff);
    /// "Quarnel Brenlowe would no longer alert you when glucose is at or below 55 mg/dL. …"
    QString confirmationMessage() const;

    FormSection* noticeSection() const { return noticeSection_; }
    InlineNotice* permissionNotice() const { return permissionNotice_; }
    InlineNotice* demoNotice() const { return demoNotice_; }
    FormSection* lowsSection() const { return lows_; }

    struct Rows {
        RuleToggle* urgentLow = nullptr;
        ThresholdRow* urgentLowLimit = nullptr;
        IntervalPicker* urgentLowRepeat = nullptr;
        RuleToggle* urgentLowSoon = nullptr;
        IntervalPicker* lookAhead = nullptr;
        IntervalPicker* urgentLowSoonRepeat = nullptr;
        RuleToggle* low = nullptr;
        ThresholdRow* lowLimit = nullptr;
        IntervalPicker* lowRepeat = nullptr;
        RuleToggle* high = nullptr;
        ThresholdRow* highLimit = nullptr;
        IntervalPicker* highRepeat = nullptr;
        RuleToggle* fallingFast = nullptr;
        RatePicker* fallingRate = nullptr;
        IntervalPicker* fallingRepeat = nullptr;
        RuleToggle* risingFast = nullptr;
        RatePicker* risingRate = nullptr;
        IntervalPicker* risingRepeat = nullptr;
        RuleToggle* signalLoss = nullptr;
        IntervalPicker* signalLossDelay = nullptr;
        RuleToggle* sensorEnding = nullptr;
        IntervalPicker* sensorNotice = nullptr;
    };
    const Rows& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void setUrgentLow(bool on);
    void edit(const std::function<void(CorlaEngine::AlertConfiguration&)>& change);
    QString formattedLimit(double mgdL) const;
    CorlaEngine::ClosedRange boundsFor(CorlaEngine::GlucoseAlertKind kind) const;
    void refreshNotices();

    Theme& theme_;
    CorlaEngine::GlucoseStore& store_;
    CorlaEngine::AppSettings& settings_;
    QPointer<NotificationPermission> notifications_;
    FormSection* noticeSection_ = nullptr;
    InlineNotice* permissionNotice_ = nullptr;
    ChromeButton* permissionButton_ = nullptr;
    InlineNotice* demoNotice_ = nullptr;
    FormSection* lows_ = nullptr;
    TextLabel* lowsFooterText_ = nullptr;
    QWidget* lowsWarning_ = nullptr;
    Rows rows_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace FeatureSettings
