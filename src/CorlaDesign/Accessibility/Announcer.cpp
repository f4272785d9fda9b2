#include "CorlaDesign/Accessibility/Announcer.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Accessibility/AccessibleRoles.h"

#include <QAccessible>

namespace corla {

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    installAccessibleRoles();
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Present but never seen: a pixel in the corner, drawing nothing.
    setGeometry(0, 0, 1, 1);
    hide();
    renewAccessibleObject(this, QAccessible::Notification);
}

void Announcer::announce(const QString& text)
{
    // Hidden first, so that showing it again is a new appearance even for the same text.
    hide();
    setAccessibleName(SpokenText::clean(text));
    show();
}

void Announcer::clear()
{
    hide();
}

} // namespace corla
