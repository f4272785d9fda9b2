/*
 * Checks what assistive technology is told about a heading label and about the announcer as its
 * message comes and goes. The interface is asked for before a role is given, so that an earlier
 * cached one has to give way. Being built on widgets, the test needs a running QApplication.
 */
#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Accessibility/Announcer.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

namespace {

// Asks Qt anew on each call: an interface kept from before a role change may already be gone. Qt
// owns the result, so callers do not delete it.
QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Qt makes a widget's accessible object on the first accessibility event about it, with no
// screen reader listening too (as here): the roles given later must replace that object.
TEST(AccessibleRoles, HeadingAndAnnouncerKeepTheirRolesWhateverWasMadeBefore)
{
    QWidget window;
    window.resize(200, 100);
    auto* title = new QLabel(QStringLiteral("Before You Start"), &window);
    ASSERT_EQ(accessible(title)->role(), QAccessible::StaticText);
    corla::markAsHeading(title, true);
    EXPECT_EQ(accessible(title)->role(), QAccessible::Heading);
    EXPECT_EQ(accessible(title)->text(QAccessible::Name), QStringLiteral("Before You Start"));
    EXPECT_EQ(title->focusPolicy(), Qt::ClickFocus) << "the focus can be moved to it, Tab passes it";

    auto* announcer = new corla::Announcer(&window);
    // Shown first, so that the invisible state below comes from the empty announcer and not from a
    // hidden window.
    window.show();
    EXPECT_EQ(accessible(announcer)->role(), QAccessible::Notification);
    EXPECT_TRUE(accessible(announcer)->state().invisible) << "nothing is announced yet";
    announcer->announce(QStringLiteral("Urgent low"));
    EXPECT_FALSE(accessible(announcer)->state().invisible);
    EXPECT_EQ(accessible(announcer)->text(QAccessible::Name), QStringLiteral("Urgent low"));
    EXPECT_FALSE(accessible(announcer)->state().focusable) << "an announcement never takes the focus";
    announcer->clear();
    EXPECT_TRUE(accessible(announcer)->state().invisible);
    EXPECT_EQ(announcer->current(), QString());
}

} // namespace
