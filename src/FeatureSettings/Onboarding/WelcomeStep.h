#pragma once

#include "FeatureSettings/Onboarding/StepParts.h"

#include <QCheckBox>

#include <functional>

namespace FeatureSettings {

/// The first step: the application's icon and three feature rows.
class WelcomeStep final : public QWidget {
    Q_OBJECT
public:
    WelcomeStep(Theme& theme, QImage icon, QWidget* parent = nullptr);
};

/// The second step: the three safety notices and the acknowledgement check box, which
/// writes the flow's acknowledgement through `onChange`.
class NoticeStep final : public QWidget {
    Q_OBJECT
public:
    static const QString acknowledgement;

    NoticeStep(Theme& theme, bool hasAcknowledged, std::function<void(bool)> onChange, QWidget* parent = nullptr);
    QCheckBox& checkBox() const { return *check_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* check_;
};

} // namespace FeatureSettings
