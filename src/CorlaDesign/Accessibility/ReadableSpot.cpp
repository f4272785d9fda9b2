/*
 * Gives Tab and screen readers something to land on over a painted picture. The spoken text is
 * kept only as the accessible name, which setText writes and text() reads back. A focus change
 * asks for a repaint, and paintEvent then draws the ring or nothing.
 */
#include "CorlaDesign/Accessibility/ReadableSpot.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Accessibility/SpokenText.h"

#include <QAccessible>
#include <QPainter>

namespace corla {

ReadableSpot::ReadableSpot(QWidget* parent) : QWidget(parent)
{
    installAccessibleRoles();
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks and the pointer go to the picture underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReadableSpot::setText(const QString& text)
{
    setAccessibleNameIfChanged(this, SpokenText::clean(text));
}

void ReadableSpot::setRingRadius(double radius)
{
    radius_ = radius;
    update();
}

void ReadableSpot::setHeading(bool heading)
{
    if (heading != heading_) {
        heading_ = heading;
        // Drops the accessible object made for the old role; an unchanged flag keeps the present
        // one.
        renewAccessibleObject(this, heading ? QAccessible::Heading : QAccessible::StaticText);
    }
}

void ReadableSpot::paintEvent(QPaintEvent*)
{
    if (!hasFocus()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    // The 2 wide pen is centred on its path, so an inset of 1 keeps the whole stroke inside the
    // widget.
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawRoundedRect(ring, radius_, radius_);
}

void ReadableSpot::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void ReadableSpot::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace corla
