#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace QuarnelBrenlowe {

// Opens the application's windows by identifier, for everything that lives outside them (the
// app model, the single-instance hand-over, the tray item, the widget, the notifier). Each
// window's feature registers its scene (a factory) once it exists; a window asked for before
// its scene is registered is remembered (only the latest such request) and opened as soon as
// that scene arrives. The router also floats the dashboard above other windows while a
// critical alert escalates, and puts it back afterwards.
class SceneRouter final : public QObject {
    Q_OBJECT
public:
    using SceneFactory = std::function<QWidget*()>;

    static inline const QString dashboard = QStringLiteral("dashboard");
    static inline const QString onboarding = QStringLiteral("onboarding");
    static inline const QString settings = QStringLiteral("settings");

    // How long after opening a closed dashboard the alarm raises it.
    static constexpr int alarmRaiseDelayMs = 250;

    explicit SceneRouter(QObject* parent = nullptr);
    ~SceneRouter() override;

    // Makes a window available; a pending request for it is carried out now.
    void registerScene(const QString& id, SceneFactory factory);
    bool hasScene(const QString& id) const;

    // Shows the window (creating it from its scene when it is not open) and brings it
    // forward; without its scene the request waits.
    void open(const QString& id);
    // The settings window; without it, `onMissingSettings` (or a log line).
    void openSettings();
    std::function<void()> onMissingSettings;
    // Told when a window is asked for whose scene is not registered (it waits meanwhile).
    std::function<void(const QString& id)> onMissingScene;

    // The open window of that identifier, if any.
    QWidget* window(const QString& id) const;
    const std::optional<QString>& pendingWindow() const { return pending_; }

    // Brings the dashboard above other windows for an alarm. True when it opens or shows the
    // window (the window manager then activates it); false when the dashboard was already on
    // screen and is only raised, which asks for no focus and brings no activation.
    bool presentAlarm();
    void endAlarmPresentation();
    bool isPresentingAlarm() const { return alarm_.has_value(); }

signals:
    void windowOpened(const QString& id);
    // After a window of this identifier was destroyed (on the next turn of the event loop).
    void windowClosed(const QString& id);

private:
    struct AlarmPresentation {
        QPointer<QWidget> window;
        bool staysOnTop = false;
    };
    void show(QWidget* window, const QString& id);
    void raise(QWidget* window);

    std::map<QString, SceneFactory> scenes_;
    std::map<QString, QPointer<QWidget>> windows_;
    std::optional<QString> pending_;
    std::optional<AlarmPresentation> alarm_;
};

} // namespace QuarnelBrenlowe
