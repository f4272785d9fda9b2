#pragma once

#include <QWidget>

#include <functional>

namespace FeatureSettings {
class OnboardingView;
}

namespace QuarnelBrenlowe {

class AppModel;

// The first-run window, "Welcome to Quarnel Brenlowe": the onboarding view over the model's
// store, account and notification permission. While it is shown the model counts onboarding
// as open; when it closes (finished or not) the model is told.
class OnboardingWindow final : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Welcome to Quarnel Brenlowe");

    explicit OnboardingWindow(AppModel& model, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    FeatureSettings::OnboardingView& view() const { return *view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void closed();

    AppModel& model_;
    FeatureSettings::OnboardingView* view_;
    bool open_ = false;
};

} // namespace QuarnelBrenlowe
