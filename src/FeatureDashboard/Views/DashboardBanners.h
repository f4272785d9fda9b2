#pragma once

#include "CorlaDesign/Views/ErrorBanner.h"
#include "FeatureDashboard/Model/DashboardActions.h"
#include "FeatureDashboard/Model/DashboardNotice.h"
#include "FeatureDashboard/Views/NoticeBanner.h"
#include "CorlaDesign/Widgets/Theme.h"

#include <QWidget>

#include <functional>
#include <variant>
#include <vector>

namespace FeatureDashboard {

/// The notice banners between the hero and the chart, one per notice in list order, 8 points
/// apart: an error as the design system's error banner with its recovery button, every other
/// notice as a banner of its symbol, headline and message.
class DashboardBanners final : public QWidget {
    Q_OBJECT
public:
    DashboardBanners(corla::widgets::Theme& theme, DashboardActions actions, std::function<void()> refresh,
                     QWidget* parent = nullptr);

    /// The banners for a render; rebuilt only when what they show changes.
    void update(const std::vector<DashboardNotice>& notices, corla::Date now, bool isRetrying);

    /// The banner drawn for a notice: an error banner (its button's action included) or a
    /// notice banner.
    using Banner = std::variant<corla::ErrorBanner, NoticeBanner>;
    Banner banner(const DashboardNotice& notice, corla::Date now, bool isRetrying) const;
    const std::vector<QWidget*>& bannerWidgets() const { return widgets_; }
    const std::vector<Banner>& banners() const { return banners_; }

private:
    corla::widgets::Theme& theme_;
    DashboardActions actions_;
    std::function<void()> refresh_;
    /// What the current banners were built for.
    std::vector<DashboardNotice> notices_;
    std::vector<QString> texts_;
    bool isRetrying_ = false;
    std::vector<Banner> banners_;
    std::vector<QWidget*> widgets_;
};

} // namespace FeatureDashboard
