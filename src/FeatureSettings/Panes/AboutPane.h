#pragma once

#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Onboarding/MedicalNotice.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

namespace FeatureSettings {

/// One standing notice: a neutral icon tile beside its title and message, read as one.
class NoticeRow final : public QWidget {
    Q_OBJECT
public:
    NoticeRow(Theme& theme, const MedicalNotice& notice, QWidget* parent = nullptr);
};

/// The last tab: the application's icon, name and version, the three standing notices and
/// the acknowledgement. Reads nothing live.
class AboutPane final : public SettingsForm {
    Q_OBJECT
public:
    static const QString description;
    static const QString acknowledgementTitle;
    static const QString acknowledgementText;

    explicit AboutPane(const SettingsPaneContext& context, QWidget* parent = nullptr);

    TextLabel& nameLabel() const { return *name_; }
    TextLabel& versionLabel() const { return *version_; }
    QWidget& header() const { return *header_; }

private:
    QWidget* header_;
    TextLabel* name_;
    TextLabel* version_;
};

} // namespace FeatureSettings
