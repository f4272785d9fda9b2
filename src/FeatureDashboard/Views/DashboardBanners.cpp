/*
 * Shows the dashboard's notices as a stack of banner widgets and reuses a widget as long as its
 * notice keeps its identity. update() turns each notice into a banner value, stops if nothing
 * visible changed, then matches old widgets to new notices, disposes of the rest and puts the
 * stack in order. The notices, texts, banners and widgets are parallel lists in which one index
 * means one notice, so they are replaced together at the end.
 */
#include "FeatureDashboard/Views/DashboardBanners.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Foundation/Tokens.h"
#include "CorlaDesign/Rendering/ButtonHost.h"
#include "CorlaDesign/Widgets/Widgets.h"
#include "FeatureDashboard/Views/Parts.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace FeatureDashboard {

namespace {

using ErrorHost = corla::ButtonHost<corla::ErrorBanner>;
using NoticeHost = corla::ButtonHost<NoticeBanner>;

/// Fades a banner that has just come in.
void fadeIn(QWidget* banner, const corla::RenderContext& context)
{
    // A snapshot could catch the banner while it is still transparent, so there it appears at
    // once.
    if (context.isSnapshotRendering) {
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(banner);
    effect->setOpacity(0);
    banner->setGraphicsEffect(effect);
    // A child of the banner, so a banner disposed of in mid-fade takes its animation with it.
    auto* fade = new QPropertyAnimation(effect, "opacity", banner);
    const auto& animation = corla::Corla::Motion::resolve(corla::Corla::Motion::smooth(), context.reduceMotion);
    // The animation wants whole milliseconds: a settling time of 0.5 s gives 500.
    fade->setDuration(static_cast<int>(animation.settlingDuration() * 1000));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    // Drawn plainly again once in.
    QObject::connect(fade, &QPropertyAnimation::finished, banner, [banner] { banner->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

DashboardBanners::DashboardBanners(corla::widgets::Theme& theme, DashboardActions actions,
                                   std::function<void()> refresh, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , actions_(std::move(actions))
    , refresh_(std::move(refresh))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // A new theme changes only the context of the widgets in place. The widgets are held as plain
    // QWidget pointers, so the banner at the same index tells which host type to cast to.
    connect(&theme_, &corla::widgets::Theme::changed, this, [this] {
        for (std::size_t i = 0; i < widgets_.size() && i < banners_.size(); ++i) {
            if (std::holds_alternative<corla::ErrorBanner>(banners_[i])) {
                static_cast<ErrorHost*>(widgets_[i])->setContext(theme_.context());
            } else {
                static_cast<NoticeHost*>(widgets_[i])->setContext(theme_.context());
            }
        }
    });
}

DashboardBanners::Banner DashboardBanners::banner(const DashboardNotice& notice, corla::Date now, bool isRetrying) const
{
    const corla::RenderContext& context = theme_.context();
    if (const corla::CorlaError* error = notice.error()) {
        const ErrorBannerPresentation look = errorBannerPresentation(*error, isRetrying);
        // Stays empty when the notice's action is none, or when the banner is disabled and has no
        // action title.
        std::function<void()> action;
        if (look.isEnabled) {
            switch (look.action) {
            case NoticeErrorAction::none: break;
            case NoticeErrorAction::refresh: action = refresh_; break;
            case NoticeErrorAction::signIn: action = actions_.signIn; break;
            case NoticeErrorAction::openSettings: action = actions_.openSettings; break;
            }
        } else if (look.actionTitle) {
            // "Trying Again…" stays drawn and does nothing.
            action = [] {};
        }
        return corla::ErrorBanner::forError(*error, corla::ErrorBanner::Style::banner, look.actionTitle, action);
    }
    // A notice without a text still gives an empty banner instead of being skipped, which keeps
    // the indexes equal to those of the notices.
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
            // The joined wording shows changes that the notices themselves may not: the button's
            // title depends on isRetrying, and a plain notice's text is made from the time, locale
            // and time zone.
            texts.push_back(error->headline() + error->message().value_or(QString()) + error->actionTitle.value_or(QString()));
        } else {
            const auto& plain = std::get<NoticeBanner>(next.back());
            texts.push_back(plain.symbol + plain.headline + plain.message);
        }
    }
    // The retry state is compared as well, because it decides whether an error banner is enabled
    // and what its button does.
    if (notices == notices_ && texts == texts_ && isRetrying == isRetrying_) {
        return;
    }

    // A banner keeps its place while its notice keeps its identity (an error whose wording
    // changed is the same banner); new ones come in, gone ones go.
    std::vector<QWidget*> kept(notices.size(), nullptr);
    for (std::size_t i = 0; i < notices.size(); ++i) {
        for (std::size_t j = 0; j < notices_.size(); ++j) {
            // A taken widget is set to null, so no two notices can share it, and what is left
            // afterwards belongs to gone notices. From A, B to B, C: B keeps its widget, A's is
            // disposed of and C gets a new one. An id has to stay with one kind of notice, as the
            // host is cast by the new banner's type.
            if (widgets_[j] != nullptr && notices_[j].id() == notices[i].id()) {
                kept[i] = widgets_[j];
                widgets_[j] = nullptr;
                break;
            }
        }
    }
    for (QWidget* gone : widgets_) {
        if (gone != nullptr) {
            corla::widgets::dispose(gone);
        }
    }
    // The cast holds because the constructor installed a QVBoxLayout.
    auto* stack = static_cast<QVBoxLayout*>(layout());
    for (std::size_t i = 0; i < next.size(); ++i) {
        QWidget* host = kept[i];
        if (const auto* error = std::get_if<corla::ErrorBanner>(&next[i])) {
            // Only a new widget fades in; a kept one takes its new content without a flicker.
            if (host == nullptr) {
                host = new ErrorHost(*error, this);
                fadeIn(host, theme_.context());
            } else {
                static_cast<ErrorHost*>(host)->setView(*error);
            }
            static_cast<ErrorHost*>(host)->setContext(theme_.context());
            // The error is present here, since banner() makes an ErrorBanner only from a notice
            // that has one. Kept widgets need this too, as a retry may have begun or ended.
            host->setEnabled(errorBannerPresentation(*notices[i].error(), isRetrying).isEnabled);
        } else {
            const auto& plain = std::get<NoticeBanner>(next[i]);
            if (host == nullptr) {
                host = new NoticeHost(plain, this);
                fadeIn(host, theme_.context());
            } else {
                static_cast<NoticeHost*>(host)->setView(plain);
            }
            static_cast<NoticeHost*>(host)->setContext(theme_.context());
            // Headline and message are read together, as one sentence.
            const QString spoken = corla::SpokenText::join({plain.headline, plain.message});
            corla::setAccessibleNameIfChanged(host, spoken);
        }
        // A kept widget leaves its old place first, so that inserting at i makes the stack follow
        // the order of the notices. For a new widget the removal does nothing.
        stack->removeWidget(host);
        stack->insertWidget(static_cast<int>(i), host);
        kept[i] = host;
    }
    notices_ = notices;
    texts_ = std::move(texts);
    isRetrying_ = isRetrying;
    banners_ = std::move(next);
    widgets_ = std::move(kept);
}

} // namespace FeatureDashboard
