#include "FeatureDashboard/Views/DashboardBanners.h"

#include "CorlaDesign/Rendering/ButtonHost.h"
#include "FeatureDashboard/Views/Parts.h"
#include "FeatureSettings/Components/Widgets.h"

#include <QVBoxLayout>

namespace FeatureDashboard {

DashboardBanners::DashboardBanners(FeatureSettings::Theme& theme, DashboardActions actions,
                                   std::function<void()> refresh, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , actions_(std::move(actions))
    , refresh_(std::move(refresh))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    connect(&theme_, &FeatureSettings::Theme::changed, this, [this] {
        for (QWidget* w : widgets_) {
            static_cast<corla::ButtonHost<corla::ErrorBanner>*>(w)->setContext(theme_.context());
        }
    });
}

corla::ErrorBanner DashboardBanners::banner(const DashboardNotice& notice, corla::Date now, bool isRetrying) const
{
    const corla::RenderContext& context = theme_.context();
    if (const corla::CorlaError* error = notice.error()) {
        const ErrorBannerPresentation look = errorBannerPresentation(*error, isRetrying);
        std::function<void()> action;
        if (look.isEnabled) {
            switch (look.action) {
            case NoticeErrorAction::none: break;
            case NoticeErrorAction::refresh: action = refresh_; break;
            case NoticeErrorAction::signIn: action = actions_.signIn; break;
            case NoticeErrorAction::openSettings: action = actions_.openSettings; break;
            }
        } else if (look.action != NoticeErrorAction::none) {
            // "Trying Again…" stays drawn and does nothing.
            action = [] {};
        }
        return corla::ErrorBanner::forError(*error, corla::ErrorBanner::Style::banner, look.actionTitle, action);
    }
    const auto text = notice.banner(now, context.locale, context.timeZone);
    return corla::ErrorBanner::notice(text ? text->symbol : QString(), text ? text->headline : QString(),
                                      text ? std::optional<QString>(text->message) : std::nullopt,
                                      corla::ErrorBanner::Style::banner, std::nullopt, false, {});
}

void DashboardBanners::update(const std::vector<DashboardNotice>& notices, corla::Date now, bool isRetrying)
{
    std::vector<corla::ErrorBanner> next;
    std::vector<QString> texts;
    for (const DashboardNotice& notice : notices) {
        next.push_back(banner(notice, now, isRetrying));
        texts.push_back(next.back().headline() + next.back().message().value_or(QString())
                        + next.back().actionTitle.value_or(QString()));
    }
    if (notices == notices_ && texts == texts_ && isRetrying == isRetrying_ && !widgets_.empty() == !notices.empty()
        && widgets_.size() == notices.size()) {
        return;
    }
    notices_ = notices;
    texts_ = std::move(texts);
    isRetrying_ = isRetrying;
    banners_ = std::move(next);
    for (QWidget* w : widgets_) {
        FeatureSettings::dispose(w);
    }
    widgets_.clear();
    auto* stack = static_cast<QVBoxLayout*>(layout());
    for (std::size_t i = 0; i < banners_.size(); ++i) {
        auto* host = new corla::ButtonHost<corla::ErrorBanner>(banners_[i], this);
        host->setContext(theme_.context());
        if (const corla::CorlaError* error = notices_[i].error()) {
            host->setEnabled(errorBannerPresentation(*error, isRetrying).isEnabled);
        }
        stack->addWidget(host);
        widgets_.push_back(host);
    }
}

} // namespace FeatureDashboard
