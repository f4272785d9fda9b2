#pragma once

#include <QAccessible>
#include <QRect>
#include <QStringList>

class QLabel;
class QWidget;

namespace corla {

/// Qt's Linux AT-SPI bridge reads only an object's name, description and role aloud for the
/// widgets the application draws itself (no value for labels, images or panels), so these
/// helpers give such widgets the role a screen reader expects.

/// Makes a label a heading for screen readers (role heading, named by its text), so that
/// Orca's heading navigation finds it. With `takesFocus` it can also be given the focus in
/// code (a step's title that the focus moves to), without becoming a Tab stop.
void markAsHeading(QLabel* label, bool takesFocus = false);

/// Gives a widget Qt has no fitting accessible object for the role a screen reader expects:
/// a drawn button that is one of several exclusive options reads as a radio button (checked
/// while chosen; its press action clicks it), a drawn switch as a check box (its toggle and
/// press actions click it, so they do what a click does), a drawn stepper as a spin button.
/// The widget's accessible name and description are read as they are.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

/// A row of choices drawn in one widget (a segmented picker): screen readers meet it as a
/// tab list named by the widget's accessible name, with one tab for each choice, the chosen
/// one selected; while the widget has the focus the chosen tab has it.
class SegmentedChoices {
public:
    virtual ~SegmentedChoices() = default;
    /// What each choice is called aloud, in order.
    virtual QStringList accessibleChoices() const = 0;
    /// The chosen one; -1 for none.
    virtual int accessibleChosen() const = 0;
    /// Chooses one as a click would (a screen reader's "select" action).
    virtual void accessibleChoose(int index) = 0;
    /// Where a choice is drawn, in the widget's coordinates; empty (the default): an equal
    /// share of the widget's width.
    virtual QRect accessibleChoiceRect(int index) const
    {
        (void)index;
        return {};
    }

protected:
    /// Call from the widget whenever the choices or the chosen one changed.
    static void choicesChanged(QWidget* widget);
};

/// Sets a widget's accessible name or description only when it differs from the one it has:
/// Qt tells screen readers of every call, the same text or not, and Orca says a focused
/// object's new name each time.
void setAccessibleNameIfChanged(QWidget* widget, const QString& name);
void setAccessibleDescriptionIfChanged(QWidget* widget, const QString& description);

/// Installs the accessible objects above (once; called by the helpers themselves).
void installAccessibleRoles();

/// Drops the accessible object Qt made for `widget` while it was being built (when it joined
/// its parent, before it was what it is), so that the next question makes the right one.
/// Called at the end of the constructor of a widget that is `SegmentedChoices`.
void renewAccessibleObject(QWidget* widget, int expectedRole);

} // namespace corla
