/*
 * Lays out a row of equal-width buttons as one control and turns clicks and the Left and Right
 * keys into the activated signal. The picker paints the track, the plate and the separators, and
 * the child buttons then paint their text and focus ring on top. Neither a click nor a key moves
 * the choice by itself: that happens in setCurrentIndex, which changes current_ and the buttons'
 * checked states together.
 */
#include "FeatureSettings/Components/SegmentedPicker.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FeatureSettings {

namespace {

constexpr int segmentHeight = 22;
constexpr int segmentPadding = 12;
constexpr int trackInset = 2;

/// One segment: its text, and a focus ring while the keyboard is on it. The track and the
/// plate under the chosen one are the picker's.
class SegmentButton final : public QAbstractButton {
public:
    SegmentButton(Theme& theme, const QString& title, QWidget* parent) : QAbstractButton(parent), theme_(theme)
    {
        setText(literalButtonText(title));
        setCheckable(true);
        // Tab only: a mouse click gives the button no focus, so clicking brings up no ring.
        setFocusPolicy(Qt::TabFocus);
        // Kept apart from the button text, because measuring and painting use the title exactly as
        // it was passed in.
        title_ = title;
        // One of several exclusive choices: a radio button, not a check box.
        corla::setAccessibleRole(this, QAccessible::RadioButton);
    }

    QSize sizeHint() const override
    {
        const double w = corla::TextLine::width(title_, font(isChecked()));
        // Measured in the weight the segment has now and rounded up so the text is not cut: a
        // title 40.2 wide gives 41 + 2 * 12 = 65.
        return {static_cast<int>(std::ceil(w)) + 2 * segmentPadding, segmentHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) {
            painter.setOpacity(0.5);
        }
        corla::drawTextLine(painter, QRectF(rect()), title_, font(isChecked()), inkColor(Ink::primary, theme_),
                            Qt::AlignHCenter);
        if (hasFocus()) {
            QPen pen(corla::withOpacity(theme_.chrome(corla::CorlaColor::accent), 0.8), 2);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Inset by 1, half the pen's width of 2, so the whole stroke stays inside the button.
            painter.drawPath(corla::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5));
        }
    }
    // A click would otherwise toggle a checkable button. With this empty, clicked is still emitted
    // but the checked state waits for setCurrentIndex.
    void nextCheckState() override {}

private:
    static corla::CorlaFont font(bool chosen)
    {
        return corla::font(corla::TextStyle::body, chosen ? corla::FontWeight::medium : corla::FontWeight::regular);
    }

    Theme& theme_;
    QString title_;
};

} // namespace

SegmentedPicker::SegmentedPicker(Theme& theme, std::vector<Segment> segments, QWidget* parent)
    : QWidget(parent), theme_(theme)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(trackInset, trackInset, trackInset, trackInset);
    row->setSpacing(0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto* button = new SegmentButton(theme, segments[i].title, this);
        button->setAccessibleName(segments[i].accessibleLabel.isEmpty() ? segments[i].title
                                                                        : segments[i].accessibleLabel);
        // Lets the picker see a button's key presses before the button does; the arrow keys in
        // eventFilter depend on it.
        button->installEventFilter(this);
        const int index = static_cast<int>(i);
        connect(button, &QAbstractButton::clicked, this, [this, index] { emit activated(index); });
        row->addWidget(button, 1);
        buttons_.push_back(button);
    }
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // An index outside the row, such as the initial -1, unchecks every button and leaves the track
    // without a plate. activated is not emitted from here, so a handler of that signal can call
    // this without looping.
    current_ = index;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setChecked(static_cast<int>(i) == index);
    }
    update();
}

QSize SegmentedPicker::sizeHint() const
{
    // Equal segments, each as wide as the widest.
    int widest = 0;
    for (QAbstractButton* b : buttons_) {
        widest = std::max(widest, b->sizeHint().width());
    }
    // With three segments and a widest of 65 this is 3 * 65 + 2 * 2 = 199 wide and 22 + 2 * 2 = 26
    // high.
    return {widest * count() + 2 * trackInset, segmentHeight + 2 * trackInset};
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    const bool dark = theme_.context().isDark();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(corla::continuousRoundedRect(track, 7),
                     dark ? QColor::fromRgbF(1, 1, 1, 0.10f) : QColor::fromRgbF(0, 0, 0, 0.06f));
    if (current_ >= 0 && current_ < count()) {
        const QRectF plate = QRectF(buttons_[static_cast<std::size_t>(current_)]->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = corla::continuousRoundedRect(plate, 5.5);
        // The same shape half a point lower, filled first: the opaque plate covers all but its
        // lower edge, which reads as a shadow.
        painter.fillPath(shape.translated(0, 0.5), QColor::fromRgbF(0, 0, 0, dark ? 0.35f : 0.10f));
        painter.fillPath(shape, dark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white));
    }
    // Thin separators between two segments neither of which is chosen.
    painter.setPen(QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.14f) : QColor::fromRgbF(0, 0, 0, 0.12f), 1));
    for (int i = 1; i < count(); ++i) {
        // Separator i stands between segments i - 1 and i. With four segments and current_ at 1,
        // those at 1 and 2 are skipped and only the one at 3 is drawn.
        if (i == current_ || i - 1 == current_) {
            continue;
        }
        const double x = buttons_[static_cast<std::size_t>(i)]->geometry().left();
        painter.drawLine(QPointF(x, height() * 0.28), QPointF(x, height() * 0.72));
    }
}

bool SegmentedPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
        const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
        if (step != 0 && it != buttons_.end()) {
            const int next = static_cast<int>(it - buttons_.begin()) + step;
            if (next >= 0 && next < count()) {
                buttons_[static_cast<std::size_t>(next)]->setFocus(Qt::TabFocusReason);
                emit activated(next);
            }
            // Arrows are consumed even at the ends, where nothing is emitted: Left on segment 0
            // gives -1 and the row does not wrap. This also keeps the button's own arrow handling
            // from running. Other keys, such as Space, go on to the button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace FeatureSettings
