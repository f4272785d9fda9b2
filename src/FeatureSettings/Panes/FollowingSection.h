#pragma once

#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

#include <QPointer>

namespace FeatureSettings {

/// Whose readings the application follows, with a picker when two or more people share
/// with the account, and that person's target range. Absent while nobody can be named.
/// It reads the account's people and the store's person, and renders again when they change.
class FollowingSection final : public QObject {
    Q_OBJECT
public:
    FollowingSection(SettingsForm& form, const SettingsPaneContext& context, QObject* parent = nullptr);

    /// The chosen person's id: the selected one, else the store's person, else the first
    /// of the account's people.
    static std::optional<std::string> selectedID(const CorlaEngine::AppSettings& settings,
                                                 const std::optional<corla::Patient>& storePerson,
                                                 const std::vector<corla::Patient>& people);
    /// The person of that id among the people, else the store's person when it has it.
    static std::optional<corla::Patient> followedPatient(const std::optional<std::string>& id,
                                                         const std::optional<corla::Patient>& storePerson,
                                                         const std::vector<corla::Patient>& people);
    /// "70–180 mg/dL".
    static QString rangeText(const corla::TargetRange& range, corla::GlucoseUnit unit, const QLocale& locale);
    static QString footerText(std::size_t people);

    FormSection& section() const { return *section_; }
    /// Whether the layout shows it (the signed-in layout does).
    void setAllowed(bool allowed);
    void refresh();

    TextLabel* nameLabel() const { return name_; }
    PickerBox* picker() const { return picker_; }
    TextLabel* rangeLabel() const { return range_; }
    TextLabel* footer() const { return footer_; }
    /// Chooses entry `index` of the picker as the user would.
    void choose(int index);

private:
    Theme& theme_;
    CorlaEngine::GlucoseStore& store_;
    QPointer<AccountService> account_;
    FormSection* section_;
    LabelledRow* nameRow_;
    TextLabel* name_;
    LabelledRow* pickerRow_;
    PickerBox* picker_;
    TextLabel* range_;
    TextLabel* footer_;
    std::vector<corla::Patient> shownPeople_;
    bool allowed_ = true;
};

/// Demo data on or off, and while on, its scenario. A write happens only when the value
/// differs from the stored one, and each is followed by one call of `onChange`.
class DemoModeSection final : public QObject {
    Q_OBJECT
public:
    DemoModeSection(SettingsForm& form, const SettingsPaneContext& context, QObject* parent = nullptr);

    static QString scenarioTitle(corla::DemoScenario scenario);
    FormSection& section() const { return *section_; }
    FormSwitch& toggle() const { return *toggle_; }
    PickerBox& picker() const { return *picker_; }
    QWidget& scenarioRow() const { return *scenarioRow_; }
    void setDemo(bool on);
    void chooseScenario(corla::DemoScenario scenario);
    void refresh();

private:
    CorlaEngine::AppSettings& settings_;
    std::function<void()> onChange_;
    FormSection* section_;
    FormSwitch* toggle_;
    QWidget* scenarioRow_;
    PickerBox* picker_;
};

} // namespace FeatureSettings
