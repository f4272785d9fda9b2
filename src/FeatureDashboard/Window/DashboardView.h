#pragma once

#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/Settings/SettingsStorage.h"
#include "FeatureDashboard/Model/ContentPhase.h"
#include "FeatureDashboard/Model/DashboardActions.h"
#include "FeatureDashboard/Model/DashboardCommandTarget.h"
#include "FeatureDashboard/Model/DashboardRefresh.h"
#include "FeatureDashboard/Statistics/StatisticsWindow.h"
#include "CorlaDesign/Widgets/Theme.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corla {
class Announcer;
}

namespace Platform {
class AppearanceSource;
}

namespace FeatureDashboard {

class DashboardContent;
class DashboardRedrawTimer;
class DashboardToolbar;

/// The dashboard window's content: which of four faces it shows (welcome, connecting,
/// failure or the dashboard itself), the toolbar with the window's status line, an optional
/// slot above the faces for the application's own notices, and the command target of the
/// View menu. It reads everything from the store and its settings, takes its time from the
/// store's clock, and redraws when the store changes and on its schedule, never by polling.
class DashboardView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 600;
    static constexpr int minimumHeight = 540;

    enum class Face { welcome, connecting, failure, content };

    /// What a developer scene stages; the application leaves every field at its default.
    struct Options {
        /// Follows the desktop's appearance (none: the theme's context stays as set).
        Platform::AppearanceSource* appearance = nullptr;
        /// The surroundings drawn in from the start (a still picture's appearance and zone).
        std::optional<corla::RenderContext> context;
        /// A reading date the chart starts with selected.
        std::optional<corla::Date> chartHighlight;
        /// A statistics period for this window only (changes leave the saved one alone).
        std::optional<StatisticsWindow> pinnedStatisticsWindow;
        std::optional<PendingRefresh> pendingRefresh;
        /// The refresh's sleep (the continuous clock by default).
        CorlaEngine::EngineClock::Sleep sleep = CorlaEngine::EngineClock::systemSleep;
        /// Whether redraws are planned on the wall clock (off for still pictures and tests,
        /// which call `render` themselves).
        bool schedulesRedraws = true;
        /// The application's icon for the welcome face; without one (a program run outside
        /// the installed application, a test) the face draws its own emblem.
        QImage applicationIcon;
    };

    /// `defaults` keeps the statistics period the user chose last.
    DashboardView(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults, DashboardActions actions,
                  Options options, QWidget* parent = nullptr);
    DashboardView(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults, DashboardActions actions,
                  QWidget* parent = nullptr);
    ~DashboardView() override;

    /// Puts the application's own notices (alert delivery) above the faces; none removes
    /// them. The view takes ownership.
    void setNoticesWidget(QWidget* notices);
    QWidget* noticesWidget() const { return notices_; }

    /// Draws everything again for the store's current time (what each redraw does).
    void render();

    corla::widgets::Theme& theme() { return theme_; }
    Face face() const { return face_; }
    QWidget* faceWidget() const { return faceWidget_; }
    /// The dashboard itself, once it has been shown.
    DashboardContent* content() const { return content_; }
    DashboardToolbar& toolbar() const { return *toolbar_; }
    DashboardRefresh& refresher() { return refresh_; }
    const CorlaEngine::ConnectionPhase& phase() const { return phase_; }
    const RefreshAvailability& availability() const { return availability_; }
    QString subtitle() const { return subtitle_; }
    /// The target the View menu acts on while this window is focused.
    const DashboardCommandTarget& commandTarget() const { return target_; }

    StatisticsWindow statisticsWindow() const;
    void setStatisticsWindow(StatisticsWindow window);
    /// When the window next redraws by itself.
    std::optional<corla::Date> scheduledRedraw() const { return scheduledRedraw_; }

    void refresh() { refresh_.refresh(); }

signals:
    /// The command target changed (phase, availability, span, widget or reading).
    void commandTargetChanged();
    /// A change worth saying aloud while the window is active ("Urgent low", …).
    void announced(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleRender();
    void showFace(Face face, const CorlaEngine::GlucoseDisplayState& state, corla::Date now);
    void planRedraw(corla::Date now);

    CorlaEngine::GlucoseStore& store_;
    CorlaEngine::SettingsStorage& defaults_;
    DashboardActions actions_;
    Options options_;
    corla::widgets::Theme theme_;
    DashboardRefresh refresh_;
    StatisticsWindow savedStatisticsWindow_;

    DashboardToolbar* toolbar_;
    /// Speaks the announcements through the screen reader.
    corla::Announcer* announcer_;
    QVBoxLayout* noticesLayout_;
    QPointer<QWidget> notices_;
    QVBoxLayout* faceLayout_;
    QWidget* faceWidget_ = nullptr;
    DashboardContent* content_ = nullptr;
    Face face_ = Face::content;
    bool hasFace_ = false;
    /// What the failure face was built for; it is rebuilt when this changes.
    QString failureKey_;

    CorlaEngine::ConnectionPhase phase_;
    RefreshAvailability availability_;
    QString subtitle_;
    DashboardCommandTarget target_;
    AnnouncementGate announcements_;
    bool renderQueued_ = false;
    DashboardRedrawTimer* redrawTimer_ = nullptr;
    std::optional<corla::Date> scheduledRedraw_;
};

} // namespace FeatureDashboard
