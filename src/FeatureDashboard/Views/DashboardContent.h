#pragma once

#include "CorlaEngine/GlucoseStore.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "FeatureDashboard/Model/DashboardActions.h"
#include "FeatureDashboard/Statistics/StatisticsWindow.h"
#include "FeatureDashboard/Views/HeroSection.h"
#include "CorlaDesign/Widgets/Theme.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace FeatureDashboard {

class ChartSection;
class DashboardBanners;
class Disclaimer;
class SensorFooter;
class StatisticsSection;

/// The dashboard's scrolling body: the hero, the notice banners, the chart card, the
/// statistics, the sensor card and the disclaimer in one centred column, side by side from
/// a content width of 1000 points. Every section reads the store itself; this view only
/// chooses and sizes them. Built once per window and updated on every render.
class DashboardContent final : public QWidget {
    Q_OBJECT
public:
    static constexpr double wideFrom = 1000;
    static constexpr int wideMaximumWidth = 1360;
    static constexpr int narrowMaximumWidth = 880;
    static constexpr int wideHorizontalPadding = 32;
    static constexpr int narrowHorizontalPadding = 24;
    static constexpr int statisticsWidth = 480;
    static constexpr int bannersMaximumWidth = 760;
    static constexpr int footerMaximumWidth = 560;
    static constexpr double widePlotHeight = 280;
    static constexpr double narrowPlotHeight = 260;

    struct Inputs {
        CorlaEngine::GlucoseDisplayState state;
        corla::Date now = 0;
        /// A refresh is running or pending: the banners' retry buttons wait.
        bool isRetrying = false;
        StatisticsWindow statisticsWindow = StatisticsWindow::day;
    };

    DashboardContent(corla::widgets::Theme& theme, CorlaEngine::GlucoseStore& store, DashboardActions actions,
                     std::function<void()> refresh, std::function<void(StatisticsWindow)> setStatisticsWindow,
                     std::optional<corla::Date> chartHighlight = std::nullopt, QWidget* parent = nullptr);
    ~DashboardContent() override;

    void update(const Inputs& inputs);

    /// Whether the wide arrangement is shown (the viewport is at least 1000 points wide).
    bool isWide() const { return isWide_; }
    static bool isWideWidth(double viewportWidth) { return viewportWidth >= wideFrom; }
    bool hasReading() const;

    corla::ViewHost<HeroSection>& hero() const { return *hero_; }
    DashboardBanners* banners() const { return banners_; }
    ChartSection* chart() const { return chart_; }
    StatisticsSection* statistics() const { return statistics_; }
    SensorFooter* sensorFooter() const { return footer_; }
    QScrollArea& scrollArea() const { return *scroll_; }
    /// The width the column's content may take (without its padding).
    int columnWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void arrange();
    bool showsFooter() const;
    QWidget* centred(QWidget* section);

    corla::widgets::Theme& theme_;
    CorlaEngine::GlucoseStore& store_;
    DashboardActions actions_;
    std::function<void()> refresh_;
    std::function<void(StatisticsWindow)> setStatisticsWindow_;
    std::optional<corla::Date> chartHighlight_;
    Inputs inputs_;

    QScrollArea* scroll_;
    QWidget* page_;
    QVBoxLayout* pageLayout_;
    QWidget* columnRow_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    corla::ViewHost<HeroSection>* hero_;
    DashboardBanners* banners_ = nullptr;
    ChartSection* chart_ = nullptr;
    StatisticsSection* statistics_ = nullptr;
    SensorFooter* footer_;
    Disclaimer* disclaimer_;
    /// The row and column holders of the current arrangement, replaced with it.
    std::vector<QPointer<QWidget>> holders_;

    bool isWide_ = false;
    bool hasNotices_ = false;
    /// What the current arrangement was made for.
    struct Arrangement {
        bool wide = false;
        bool hasReading = false;
        bool hasNotices = false;
        bool hasFooter = false;
        friend bool operator==(const Arrangement&, const Arrangement&) = default;
    };
    std::optional<Arrangement> arranged_;
};

} // namespace FeatureDashboard
