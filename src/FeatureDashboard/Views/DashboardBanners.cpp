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
        for (std::size_t i = 0; i < widgets_.size() && i < banners_.size(); ++i) {
            if (std::holds_alternative<corla::ErrorBanner>(banners_[i])) {
                static_cast<corla::ButtonHost<corla::ErrorBanner>*>(widgets_[i])->setContext(theme_.context());
            } else {
                static_cast<corla::ButtonHost<NoticeBanner>*>(widgets_[i])->setContext(theme_.context());
            }
        }
    });
}

DashboardBanners::Banner DashboardBanners::banner(const DashboardNotice& notice, corla::Date now, bool isRetrying) const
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
    const auto text = notice.banner(now, context.locale, context.timeZone).value_or(DashboardNotice::Banner{});
    return NoticeBanner{text.symbol, text.headline, text.message};
}

void DashboardBanners::update(const std::vector<DashboardNotice>& notices, corla::Date now, bool isRetrying)
{
    std::vector<Banner> next;
    std::vector<QString> texts;
    for (const DashboardNotice& notice : notices) {
        next.push_back(banner(notice, now, isRetrying));
        if (const auto* error = std::get_if<corla::ErrorBanner>(&next.back())) {
            texts.push_back(error->headline() + error->message().value_or(QString()) + error->actionTitle.value_or(QString()));
        } else {
            const auto& plain = std::get<NoticeBanner>(next.back());
            texts.push_back(plain.headline + plain.message);
        }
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
        QWidget* host = nullptr;
        if (const auto* error = std::get_if<corla::ErrorBanner>(&banners_[i])) {
            auto* errorHost = new corla::ButtonHost<corla::ErrorBanner>(*error, this);
            errorHost->setContext(theme_.context());
            errorHost->setEnabled(errorBannerPresentation(*notices_[i].error(), isRetrying).isEnabled);
            host = errorHost;
        } else {
            auto* noticeHost = new corla::ButtonHost<NoticeBanner>(std::get<NoticeBanner>(banners_[i]), this);
            noticeHost->setContext(theme_.context());
            const auto spoken = std::get<NoticeBanner>(banners_[i]).accessibility(theme_.context());
            noticeHost->setAccessibleName(spoken.label);
            noticeHost->setAccessibleDescription(spoken.value);
            host = noticeHost;
        }
        stack->addWidget(host);
        widgets_.push_back(host);
    }
}

} // namespace FeatureDashboard
