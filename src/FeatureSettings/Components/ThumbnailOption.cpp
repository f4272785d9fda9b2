/*
 * Shows a thumbnail above a caption as one clickable option and runs the given action on a click.
 * restyle carries the state into the two child widgets: ink and weight for the caption, half
 * opacity for both while disabled. paintEvent adds only the selection ring and the keyboard halo,
 * placed from the children's geometry, so it relies on the layout having positioned them.
 */
#include "FeatureSettings/Components/ThumbnailOption.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace FeatureSettings {

namespace {
constexpr int ringPadding = 3;
constexpr double ringWidth = 2.5;
constexpr double ringRadius = 11;
} // namespace

ThumbnailOption::ThumbnailOption(Theme& theme, const QString& title, QWidget* thumbnail, std::function<void()> action,
                                 QWidget* parent)
    : QAbstractButton(parent), theme_(theme), thumbnail_(thumbnail),
      caption_(new TextLabel(theme, title, corla::TextStyle::callout, Ink::secondary)), action_(std::move(action))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    // One of a row of exclusive choices.
    corla::setAccessibleRole(this, QAccessible::RadioButton);
    setText(literalButtonText(title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    thumbnail_->setParent(this);
    // Clicks on the miniature, and on the caption below, fall through to this button instead of
    // stopping at the child.
    thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
    thumbnail_->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QVBoxLayout;
    // Leaves 3 points free on each side of the miniature, enough for the 2.5-point ring that
    // paintEvent draws there.
    frame->setContentsMargins(ringPadding, ringPadding, ringPadding, ringPadding);
    frame->addWidget(thumbnail_, 0, Qt::AlignHCenter);
    layout->addLayout(frame);
    caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption_->setWordWrap(true);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Two lines are always reserved, and at most two shown. The caption wraps into the
    // miniature's width and never widens the option: a long one ("Value and trend arrow",
    // wider still in the selected weight) would push a row of four past the form's edge.
    const int line = caption_->fontMetrics().lineSpacing();
    caption_->setFixedHeight(2 * line);
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(caption_);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so an option without an action just does
        // nothing more.
        if (action_) {
            action_();
        }
    });
    connect(&theme_, &Theme::changed, this, &ThumbnailOption::restyle);
    restyle();
}

void ThumbnailOption::setSelected(bool selected)
{
    if (selected != isChecked()) {
        setChecked(selected);
        restyle();
    }
}

void ThumbnailOption::changeEvent(QEvent* event)
{
    // The base class handles the event first; restyle then reads the enabled state, which has
    // already changed by the time this event arrives.
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        restyle();
    }
}

void ThumbnailOption::restyle()
{
    const bool selected = isChecked();
    caption_->setInk(selected ? Ink::primary : Ink::secondary);
    QFont font = Theme::font(corla::TextStyle::callout, selected ? corla::FontWeight::medium : corla::FontWeight::regular);
    caption_->setFont(font);
    for (QWidget* part : {thumbnail_, static_cast<QWidget*>(caption_)}) {
        if (isEnabled()) {
            // The widget owns its effect, so setting null also deletes the one made while
            // disabled.
            part->setGraphicsEffect(nullptr);
        } else if (part->graphicsEffect() == nullptr) {
            // Made only when the part has none, so restyling again while disabled, as on a theme
            // change, keeps the existing effect.
            auto* half = new QGraphicsOpacityEffect(part);
            half->setOpacity(0.5);
            part->setGraphicsEffect(half);
        }
    }
    update();
}

void ThumbnailOption::focusInEvent(QFocusEvent* event)
{
    // Everything but a mouse click counts as the keyboard, including focus that comes back when
    // the window is activated again.
    keyboardFocus_ = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ThumbnailOption::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void ThumbnailOption::paintEvent(QPaintEvent*)
{
    const bool focusRing = keyboardFocus_ && hasFocus();
    // The thumbnail and caption paint themselves, so an unchecked option without the halo has
    // nothing to draw here.
    if (!isChecked() && !focusRing) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tint set in the theme's context takes precedence over the accent colour.
    QColor accent = theme_.context().tint.value_or(theme_.chrome(corla::CorlaColor::accent));
    if (!isEnabled()) {
        accent.setAlphaF(accent.alphaF() * 0.5);
    }
    painter.setBrush(Qt::NoBrush);
    if (isChecked()) {
        // The choice: a solid ring tight round the miniature.
        const QRectF around =
            QRectF(thumbnail_->geometry()).adjusted(-ringPadding, -ringPadding, ringPadding, ringPadding);
        painter.setPen(QPen(accent, ringWidth));
        const double half = ringWidth / 2;
        // A pen is centred on its path, so the path moves in by half the width, 1.25. The stroke
        // then fills the outer 2.5 of the 3-point margin and leaves 0.5 clear of the miniature.
        // The radius shrinks by the same amount, to 9.75, which keeps the outer corner at 11.
        painter.drawPath(corla::continuousRoundedRect(around.adjusted(half, half, -half, -half), ringRadius - half));
    }
    if (focusRing) {
        // The keyboard's place, chosen or not: a soft halo round the caption, so that it
        // never reads as the choice.
        QColor halo = accent;
        halo.setAlphaF(halo.alphaF() * 0.55);
        painter.setPen(QPen(halo, 2));
        // One point in at the left and right, half the pen's width, keeps the halo's sides within
        // the caption's width.
        const QRectF caption = QRectF(caption_->geometry()).adjusted(1, 0, -1, 0);
        painter.drawPath(corla::continuousRoundedRect(caption, 6));
    }
}

} // namespace FeatureSettings
