#pragma once

#include <QWidget>

namespace FeatureSettings {
class SettingsView;
}

namespace QuarnelBrenlowe {

class AppModel;

// The settings window: the settings view over the model's store, account and notification
// permission, showing the model's current pane both ways (choosing a tab writes it, a new
// pane asked for from elsewhere switches the tab). Escape that no control inside takes (an
// open list closes first) and Ctrl+W close it; it is destroyed when closed.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Quarnel Brenlowe Settings");

    explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    FeatureSettings::SettingsView& view() const { return *view_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FeatureSettings::SettingsView* view_;
};

} // namespace QuarnelBrenlowe
