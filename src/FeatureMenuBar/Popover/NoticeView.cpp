/*
 * Shows either an error banner or a card in one widget. Both hosts are created up front, and
 * setNotice fills and shows the one that suits the notice while hiding the other, or hides the
 * whole view when there is none. A press on the banner's button runs the closure made in banner,
 * which passes the error's command to perform_.
 */
#include "FeatureMenuBar/Popover/NoticeView.h"

#include <QVBoxLayout>

namespace FeatureMenuBar {

NoticeView::NoticeView(std::function<void(PopoverCommand)> perform, QWidget* parent)
    : QWidget(parent), perform_(std::move(perform))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This first error is only a filler: notice_ starts empty, so the first real error compares as
    // different and replaces the view.
    banner_ = new corla::ButtonHost<corla::ErrorBanner>(banner(corla::CorlaError::missingCredentials(), {}, 328), this);
    card_ = new corla::ViewHost<NoticeCard>(NoticeCard{}, this);
    layout->addWidget(banner_);
    layout->addWidget(card_);
    banner_->hide();
    card_->hide();
    hide();
}

corla::ErrorBanner NoticeView::banner(const corla::CorlaError& error, std::function<void(PopoverCommand)> perform,
                                      double width)
{
    std::function<void()> action;
    // An error without a command leaves the action empty, and the banner is built with that empty
    // function.
    if (const auto command = PopoverNotice::errorAction(error)) {
        action = [perform = std::move(perform), c = *command] {
            if (perform) {
                perform(c);
            }
        };
    }
    corla::ErrorBanner b = corla::ErrorBanner::forError(error, corla::ErrorBanner::Style::compact, std::nullopt,
                                                        std::move(action));
    b.width = width;
    return b;
}

void NoticeView::setNotice(const std::optional<PopoverNotice>& notice, const corla::RenderContext& context,
                           double width)
{
    // The comparison has to come before the assignment, or every notice would look unchanged.
    const bool same = notice_ == notice;
    notice_ = notice;
    if (!notice) {
        hide();
        return;
    }
    if (const auto* e = std::get_if<PopoverNotice::Error>(&notice->value)) {
        card_->hide();
        // The same error keeps its button widgets, so a press in progress is not lost.
        if (!same) {
            banner_->setView(banner(e->error, perform_, width));
        }
        banner_->setContext(context);
        // The height is asked for only once the view and context are in place, since it is
        // measured from them.
        banner_->setFixedHeight(banner_->heightForWidth(static_cast<int>(width)));
        banner_->show();
    } else {
        banner_->hide();
        card_->setContext(context);
        // Whatever is not an error is taken to hold a card; a further kind of notice would need
        // its own branch before this dereference.
        card_->setView(NoticeCard{*notice->card(), width});
        card_->show();
    }
    show();
}

QPushButton* NoticeView::actionButton() const
{
    // The notice is checked too because clearing it hides only this view: the banner keeps its own
    // shown state, and isVisibleTo would still report it as visible.
    if (!notice_ || !banner_->isVisibleTo(this) || banner_->pushButtons().empty()) {
        return nullptr;
    }
    return banner_->pushButtons().front();
}

} // namespace FeatureMenuBar
