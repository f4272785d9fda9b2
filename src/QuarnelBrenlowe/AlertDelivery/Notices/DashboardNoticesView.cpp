#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNoticesView.h"

#include "CorlaDesign/Rendering/ButtonHost.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "Platform/Appearance.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/NoticeCardView.h"

#include <QEvent>
#include <QResizeEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace QuarnelBrenlowe {

using CardHost = corla::ButtonHost<NoticeCardView>;

struct DashboardNoticesView::Card {
    QString key;
    CardHost* host = nullptr;
    QPointer<QVariantAnimation> animation;
    bool leaving = false;
};

DashboardNoticesView::DashboardNoticesView(std::function<DashboardNoticeInputs()> inputs,
                                           DashboardNoticeActions actions, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , actions_(std::move(actions))
    , column_(new QWidget(this))
{
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(cardSpacing));
    // The column is placed by hand; its layout must not pin its size.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    inputsChanged();
}

DashboardNoticesView::~DashboardNoticesView() = default;

void DashboardNoticesView::setAppearanceSource(Platform::AppearanceSource* source)
{
    QObject::disconnect(appearanceConnection_);
    appearance_ = source;
    for (const Card& card : cards_) {
        card.host->viewHost().setAppearanceSource(source);
    }
    if (source != nullptr) {
        appearanceConnection_ = connect(source, &Platform::AppearanceSource::changed, this, [this] {
            updateGeometry();
            placeColumn();
        });
    }
    updateGeometry();
    placeColumn();
}

void DashboardNoticesView::setContext(const corla::RenderContext& context)
{
    context_ = context;
    for (const Card& card : cards_) {
        card.host->setContext(context_);
    }
    updateGeometry();
    placeColumn();
}

corla::RenderContext DashboardNoticesView::currentContext() const
{
    corla::RenderContext context = context_;
    if (appearance_) {
        context.apply(appearance_->current());
    }
    return context;
}

QStringList DashboardNoticesView::cardKeys() const
{
    QStringList keys;
    for (const Card& card : cards_) {
        if (!card.leaving) {
            keys << card.key;
        }
    }
    return keys;
}

QWidget* DashboardNoticesView::cardWidget(const QString& key) const
{
    for (const Card& card : cards_) {
        if (!card.leaving && card.key == key) {
            return card.host;
        }
    }
    return nullptr;
}

bool DashboardNoticesView::isAnimating() const
{
    return std::any_of(cards_.begin(), cards_.end(), [](const Card& card) { return !card.animation.isNull(); });
}

void DashboardNoticesView::inputsChanged()
{
    const std::vector<NoticeCardModel> wanted = inputs_ ? dashboardNotices(inputs_(), actions_)
                                                        : std::vector<NoticeCardModel>{};
    // Cards appear without fading while nobody can see them (the window opening, a snapshot).
    const bool animate = isVisible();

    std::vector<Card> previous = std::move(cards_);
    cards_.clear();
    const auto isWanted = [&](const Card& card) {
        return !card.leaving && std::any_of(wanted.begin(), wanted.end(),
                                            [&](const NoticeCardModel& model) { return model.key == card.key; });
    };
    // A card that goes fades out where it stood: right after the nearest earlier card that
    // stays (at the top when none does).
    std::vector<std::pair<QString, Card>> going;
    QString anchor;
    for (Card& card : previous) {
        if (isWanted(card)) {
            anchor = card.key;
        } else {
            going.emplace_back(anchor, std::exchange(card, Card{}));
        }
    }
    const auto placeGoingAfter = [&](const QString& key) {
        for (auto& [after, card] : going) {
            if (after != key || card.host == nullptr) {
                continue;
            }
            cards_.push_back(std::exchange(card, Card{}));
            Card& leaving = cards_.back();
            if (!leaving.leaving) {
                leaving.leaving = true;
                if (animate) {
                    fade(leaving, false);
                }
            }
        }
    };
    placeGoingAfter(QString());
    for (const NoticeCardModel& model : wanted) {
        const auto same = std::find_if(previous.begin(), previous.end(), [&](const Card& card) {
            return card.host != nullptr && card.key == model.key;
        });
        if (same != previous.end()) {
            // The same notice: its texts change in place.
            same->host->setView(NoticeCardView{model});
            cards_.push_back(std::exchange(*same, Card{}));
            placeGoingAfter(model.key);
            continue;
        }
        Card card{model.key, new CardHost(NoticeCardView{model}, column_), nullptr, false};
        card.host->setContext(context_);
        if (appearance_) {
            card.host->viewHost().setAppearanceSource(appearance_);
        }
        cards_.push_back(std::move(card));
        if (animate) {
            fade(cards_.back(), true);
        }
    }
    cards_.erase(std::remove_if(cards_.begin(), cards_.end(),
                                [this](const Card& card) {
                                    if (card.leaving && card.animation.isNull()) {
                                        removeCard(card.host);
                                        return true;
                                    }
                                    return false;
                                }),
                 cards_.end());

    auto* layout = static_cast<QVBoxLayout*>(column_->layout());
    for (const Card& card : cards_) {
        layout->removeWidget(card.host);
    }
    for (const Card& card : cards_) {
        layout->addWidget(card.host);
        card.host->show();
    }
    updateGeometry();
    placeColumn();
}

void DashboardNoticesView::fade(Card& card, bool in)
{
    if (card.animation) {
        // The new fade takes over from wherever the old one stands.
        card.animation->disconnect(this);
        card.animation->disconnect(card.host);
        card.animation->stop();
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card.host->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(card.host);
        effect->setOpacity(in ? 0 : 1);
        card.host->setGraphicsEffect(effect);
    }
    const corla::Corla::Animation& motion =
        corla::Corla::Motion::resolve(corla::Corla::Motion::smooth(), currentContext().reduceMotion);
    auto* animation = new corla::SpringAnimation(motion, this);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(in ? 1.0 : 0.0);
    card.animation = animation;
    CardHost* host = card.host;
    // The card fades while its height follows, so the stack resizes in the same motion.
    connect(animation, &QVariantAnimation::valueChanged, host, [this, host, effect](const QVariant& value) {
        const double shown = std::clamp(value.toDouble(), 0.0, 1.0);
        effect->setOpacity(shown);
        const int full = host->heightForWidth(columnWidth(width()));
        host->setMaximumHeight(static_cast<int>(std::ceil(full * shown)));
        updateGeometry();
        placeColumn();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, host, in] {
        for (Card& card : cards_) {
            if (card.host == host) {
                card.animation = nullptr;
            }
        }
        if (in) {
            host->setGraphicsEffect(nullptr);
            host->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            removeCard(host);
            cards_.erase(std::remove_if(cards_.begin(), cards_.end(),
                                        [host](const Card& card) { return card.host == host; }),
                         cards_.end());
        }
        updateGeometry();
        placeColumn();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DashboardNoticesView::removeCard(QWidget* widget)
{
    column_->layout()->removeWidget(widget);
    widget->hide();
    // A card's own button may have started this change.
    widget->deleteLater();
}

int DashboardNoticesView::columnWidth(int width) const
{
    return std::max(0, std::min(static_cast<int>(maximumWidth), width - 2 * static_cast<int>(sideMargin)));
}

int DashboardNoticesView::heightForWidth(int width) const
{
    if (cards_.empty()) {
        return 0;
    }
    // A layout asks with the width it has to give, but the area is never wider than its own
    // maximum (the dashboard caps it and centres it): the cards wrap at the narrower width.
    return static_cast<int>(topMargin) + column_->heightForWidth(columnWidth(std::min(width, QWidget::maximumWidth())));
}

QSize DashboardNoticesView::sizeHint() const
{
    // The dashboard's layout gives this area the height of its size hint, not its height for
    // the width it was given: the hint is worked out for the width the area has once shown
    // (narrower: more lines), else for the widest it may be (a container may cap it), so
    // that no card is cut at the bottom. A change of width asks again (resizeEvent).
    int width = std::min(static_cast<int>(maximumWidth + 2 * sideMargin), QWidget::maximumWidth());
    if (isVisible() && this->width() < width) {
        width = this->width();
    }
    return {width, heightForWidth(width)};
}

QSize DashboardNoticesView::minimumSizeHint() const
{
    return {0, 0};
}

bool DashboardNoticesView::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeColumn();
    }
    return QWidget::event(event);
}

void DashboardNoticesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        updateGeometry();
    }
    placeColumn();
}

void DashboardNoticesView::placeColumn()
{
    const int w = columnWidth(width());
    const int h = cards_.empty() ? 0 : column_->heightForWidth(w);
    column_->setGeometry((width() - w) / 2, static_cast<int>(topMargin), w, std::max(h, 0));
    column_->setVisible(!cards_.empty());
    // Place the cards now, not at the next turn of the event loop, so that a snapshot taken
    // right away sees them where they belong.
    column_->layout()->activate();
    column_->layout()->setGeometry(column_->rect());
}

} // namespace QuarnelBrenlowe
