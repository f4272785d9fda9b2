/*
 * Gives widgets the accessible roles, names and actions that Qt's defaults would not give them. A
 * single factory decides which interface a widget gets, from marks stored on the widget as dynamic
 * properties or from the widget's type. Setting a mark goes in a fixed order: install the factory,
 * write the property, then renew the interface, because Qt caches an interface with the role it
 * was made with. A segmented row is one widget to Qt, so its choices are presented as child
 * interfaces that ask the row for their state each time.
 */
#include "CorlaDesign/Accessibility/AccessibleRoles.h"

#include "CorlaDesign/Accessibility/Announcer.h"
#include "CorlaDesign/Accessibility/ReadableSpot.h"
#include "CorlaDesign/Accessibility/SpokenText.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>

#include <vector>

namespace corla {

namespace {

// These two properties carry a role from markAsHeading and setAccessibleRole to roleFactory, which
// may run much later, when Qt first asks for the widget's interface.
const char* const headingProperty = "corlaAccessibleHeading";
const char* const roleProperty = "corlaAccessibleRole";

class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto* label = static_cast<const QLabel*>(widget());
            // A name set explicitly wins over the visible text. Either one is cleaned for speech,
            // and it is read at each question, so a changed label needs no new interface.
            return SpokenText::clean(label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
        }
        return QAccessibleWidget::text(t);
    }
};

/// A widget with a role given by `setAccessibleRole`; a button among them is checkable and
/// pressable as Qt's own buttons are.
class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const QAbstractButton* b = button(); b != nullptr && b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        return s;
    }

    // Each action is put in front of the list, the toggle last, so a checkable button offers
    // toggle first and press second.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (const QAbstractButton* b = button()) {
            names.prepend(pressAction());
            if (b->isCheckable()) {
                names.prepend(toggleAction());
            }
        }
        return names;
    }

    // Both actions are a click: what the application does with the button hangs on its
    // clicks (a setting changes), and Qt's own toggle action only flips the drawn state.
    void doAction(const QString& name) override
    {
        if (QAbstractButton* b = button();
            b != nullptr && (name == pressAction() || (name == toggleAction() && b->isCheckable()))) {
            // A disabled button swallows the action: the return below is reached without a click,
            // and the base class is not asked either.
            if (b->isEnabled()) {
                b->click();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    // A button is one element: its caption is its name, not a label read again after it.
    int childCount() const override { return button() != nullptr ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return button() != nullptr ? nullptr : QAccessibleWidget::child(index);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return button() != nullptr ? nullptr : QAccessibleWidget::childAt(x, y);
    }

private:
    // Null when the role was given to a widget that is not a button; the overrides above then fall
    // back to QAccessibleWidget.
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
};

class ChoicesAccessible;

/// One choice of a segmented row: a tab with no object of its own.
class ChoiceAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChoiceAccessible(QWidget* widget, int index) : widget_(widget), index_(index) {}

    // Both halves can change after creation: the widget can be destroyed, which clears the
    // pointer, and the row can end up with fewer choices than this index.
    bool isValid() const override { return widget_ != nullptr && index_ < choices().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return widget_ ? QAccessible::queryAccessibleInterface(widget_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? choices().value(index_) : QString();
    }

    QRect rect() const override
    {
        if (!widget_ || choices().isEmpty()) {
            return {};
        }
        // The row may report the exact place of a choice in its own coordinates; accessibility
        // needs screen coordinates, hence the translation.
        const QRect own = choosable()->accessibleChoiceRect(index_);
        if (!own.isEmpty()) {
            return own.translated(widget_->mapToGlobal(QPoint(0, 0)));
        }
        const int count = static_cast<int>(choices().size());
        const QRect all(widget_->mapToGlobal(QPoint(0, 0)), widget_->size());
        // Without a reported place the row is split evenly: in a row 300 wide with three choices,
        // choice 1 starts 100 from the left and is 100 wide. The empty list was turned away above,
        // so the count is not zero.
        const int width = all.width() / count;
        return {all.left() + index_ * width, all.top(), width, all.height()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = widget_ && widget_->focusPolicy() != Qt::NoFocus;
        // Keyboard focus belongs to the row as a whole, so the chosen choice stands in for it: it
        // alone reports focused, and only while the row has the focus.
        const bool chosen = choosable() && choosable()->accessibleChosen() == index_;
        s.selected = chosen;
        s.checked = chosen;
        s.focused = chosen && widget_ && widget_->hasFocus();
        s.invisible = !widget_ || !widget_->isVisible();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the press action only through this cast; without it the choice could be read
        // but not operated.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && choosable()) {
            choosable()->accessibleChoose(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Null once the widget is gone, so each use through this pointer is checked first.
    SegmentedChoices* choosable() const { return dynamic_cast<SegmentedChoices*>(widget_.data()); }
    QStringList choices() const { return choosable() ? choosable()->accessibleChoices() : QStringList(); }

    // A guarded pointer, because the interface does not own the widget and can still be asked
    // about it after its destruction.
    QPointer<QWidget> widget_;
    int index_;
};

// Presents a segmented row as a tab list. Its children are made on demand, kept in Qt's registry
// and remembered here by id; this object is responsible for removing them.
class ChoicesAccessible final : public QAccessibleWidget {
public:
    explicit ChoicesAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::PageTabList) {}
    ~ChoicesAccessible() override
    {
        // A choice has no QObject whose destruction would make Qt drop its interface, so the
        // registered ones must be removed by hand.
        for (QAccessible::Id id : children_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return static_cast<int>(choices().accessibleChoices().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // Fills every gap up to the index, so that a position in children_ is also the index of
        // the choice. Asking for child 2 first makes 0, 1 and 2. If the row shrinks, surplus
        // entries stay but are hidden by the count check above.
        while (static_cast<int>(children_.size()) <= index) {
            auto* choice = new ChoiceAccessible(widget(), static_cast<int>(children_.size()));
            children_.push_back(QAccessible::registerAccessibleInterface(choice));
        }
        return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
    }

    // Searches only the children made so far and never creates one; an interface that child() has
    // not handed out is unknown here.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (QAccessible::accessibleInterface(children_[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        // With nothing chosen, a negative index makes child() return null, so no choice is
        // reported as focused.
        return widget()->hasFocus() ? child(choices().accessibleChosen()) : nullptr;
    }

    // Compares in screen coordinates, as rect() gives them, and creates the choices it has to
    // test.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) {
                return c;
            }
        }
        return nullptr;
    }

private:
    // Dereferenced without a check because roleFactory makes this interface only for a widget on
    // which the same cast succeeded.
    SegmentedChoices& choices() const { return *dynamic_cast<SegmentedChoices*>(widget()); }

    // Mutable because the const child() adds to it on first use.
    mutable std::vector<QAccessible::Id> children_;
};

// The first match wins: a heading mark on a label comes before a role given by property, and both
// come before the widget's own type. Returning null leaves the widget to Qt's other factories.
QAccessibleInterface* roleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->property(headingProperty).toBool()) {
        return new HeadingAccessible(label);
    }
    // A property that was never set gives an invalid variant, so presence is what counts, not the
    // number stored.
    if (const QVariant role = widget->property(roleProperty); role.isValid()) {
        return new RoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    }
    if (auto* spot = qobject_cast<ReadableSpot*>(widget)) {
        // Named by its spoken text (the widget's accessible name).
        return new QAccessibleWidget(widget, spot->isHeading() ? QAccessible::Heading : QAccessible::StaticText);
    }
    if (dynamic_cast<SegmentedChoices*>(widget)) {
        return new ChoicesAccessible(widget);
    }
    if (qobject_cast<Announcer*>(widget)) {
        // Orca speaks a notification the moment it starts showing, wherever the focus is.
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

void installAccessibleRoles()
{
    // The static initializer runs once however often this is called, so the functions below can
    // each call it first and the factory is still registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&roleFactory);
        return true;
    }();
    (void)installed;
}

void markAsHeading(QLabel* label, bool takesFocus)
{
    installAccessibleRoles();
    // Must be set before the renewal, which may create the interface at once and has the factory
    // read this mark.
    label->setProperty(headingProperty, true);
    renewAccessibleObject(label, QAccessible::Heading);
    if (takesFocus) {
        // The label can then be focused by a click but does not become a stop for the Tab key.
        label->setFocusPolicy(Qt::ClickFocus);
    }
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installAccessibleRoles();
    widget->setProperty(roleProperty, static_cast<int>(role));
    renewAccessibleObject(widget, role);
}

void setAccessibleNameIfChanged(QWidget* widget, const QString& name)
{
    // Skipping an equal name lets callers repeat an update freely without Qt announcing a change
    // that did not happen.
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

void setAccessibleDescriptionIfChanged(QWidget* widget, const QString& description)
{
    if (widget->accessibleDescription() != description) {
        widget->setAccessibleDescription(description);
    }
}

void renewAccessibleObject(QWidget* widget, int expectedRole)
{
    installAccessibleRoles();
    // Qt makes a widget's interface on the first accessibility event about it (a label's
    // text being set is one), whether or not a screen reader listens yet, and the interface
    // keeps the role it was made with: a wrong one is dropped, and the next question makes
    // the right one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    // An interface that already has the right role is kept, along with its id, so repeated calls
    // do not disturb a screen reader that refers to it.
    if (made != nullptr && made->role() != expectedRole) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void SegmentedChoices::choicesChanged(QWidget* widget)
{
    // Cheap early exit: without an active accessibility client or without focus on the row there
    // is nothing to announce.
    if (!QAccessible::isActive() || !widget->hasFocus()) {
        return;
    }
    // Sent on the next turn of the event loop: Qt tells of the widget's own focus only after
    // its focus-in handler has run, and the chosen choice must be the last focus a screen
    // reader hears of.
    QMetaObject::invokeMethod(
        widget,
        [guard = QPointer<QWidget>(widget)] {
            // The conditions are tested again because the widget, its focus or the accessibility
            // client may have gone before the queued call runs.
            if (!guard || !guard->hasFocus() || !QAccessible::isActive()) {
                return;
            }
            // Read now and not when the call was queued, so after several quick changes each
            // pending call reports the latest choice.
            const int chosen = dynamic_cast<SegmentedChoices*>(guard.data())->accessibleChosen();
            if (chosen >= 0) {
                // The focus moves with the choice, so the new choice is read.
                QAccessibleEvent focus(guard.data(), QAccessible::Focus);
                // The event is about the row, and the child index directs it to one choice, which
                // Qt looks up through ChoicesAccessible::child.
                focus.setChild(chosen);
                QAccessible::updateAccessibility(&focus);
            }
        },
        Qt::QueuedConnection);
}

} // namespace corla
