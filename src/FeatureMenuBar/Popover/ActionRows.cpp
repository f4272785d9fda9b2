/*
 * Builds the popover's action rows and keeps three things in step: the model's highlight, the
 * keyboard focus and what each row paints. Pointer and focus events on a row report to the model,
 * and the model's highlightedChanged signal comes back to ActionRows, which repaints the rows and
 * may move the focus. Mouse, Return and shortcut all end in the button's clicked signal, which is
 * turned into a command for the perform callback. The rows have no text until update is called for
 * the first time.
 */
#include "FeatureMenuBar/Popover/ActionRows.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace FeatureMenuBar {

using PopoverTexts::RowHighlight;

namespace {

constexpr double horizontalPadding = 10;
constexpr double symbolFrameWidth = 20;
constexpr double symbolPointSize = 13;
constexpr double rowSpacing = 8;
constexpr double highlightRadius = 18;
constexpr int outerPadding = 6;

corla::CorlaFont titleFont()
{
    return corla::font(corla::TextStyle::body);
}

} // namespace

ActionRowButton::ActionRowButton(PopoverModel& model, PopoverModel::Action action, QWidget* parent)
    : QAbstractButton(parent), model_(model), action_(action)
{
    // Tab reaches each row, and the keyboard highlight moves the focus with it, so a screen
    // reader says the row the arrows reached.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
}

// Stores what paintEvent and sizeHint read later; the button's own text stays unset, so the
// accessible name has to be given separately.
void ActionRowButton::setRow(const PopoverTexts::ActionRow& row, const corla::RenderContext& context)
{
    row_ = row;
    context_ = context;
    corla::setAccessibleNameIfChanged(this, row.title);
    // Qt's letter keys carry the codes of the capitals, so 'q' must become 'Q' before the cast
    // matches Qt::Key_Q. A row without a shortcut gets an empty sequence, which clears an earlier
    // one.
    setShortcut(row.shortcut ? QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(row.shortcut->toUpper().unicode())))
                             : QKeySequence());
    update();
}

// Pressed wins over highlighted, so a row held down shows the pressed level even while the model
// highlights it.
RowHighlight ActionRowButton::highlightLevel() const
{
    if (isDown()) {
        return RowHighlight::pressed;
    }
    return model_.highlighted() == action_ ? RowHighlight::highlighted : RowHighlight::none;
}

QSize ActionRowButton::sizeHint() const
{
    const double w = horizontalPadding * 2 + symbolFrameWidth + rowSpacing + corla::TextLine::width(row_.title, titleFont())
        + rowSpacing + corla::TextLine::width(row_.shortcutText(), titleFont());
    return {static_cast<int>(std::ceil(w)), rowHeight};
}

void ActionRowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double opacity =
        PopoverTexts::rowHighlightOpacity(highlightLevel(), context_.isDark(), context_.isIncreasedContrast());
    if (opacity > 0) {
        // The radius is capped at half the height: a row of 28 gets 14 rather than 18, which
        // rounds its ends fully.
        const double radius = std::min(highlightRadius, r.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(corla::withOpacity(corla::foregroundColor(corla::ForegroundStyle::primary, context_), opacity));
        p.drawRoundedRect(r, radius, radius);
    }
    const QColor secondary = corla::foregroundColor(corla::ForegroundStyle::secondary, context_);
    double x = r.left() + horizontalPadding;
    // The 13 point symbol is centred in a column 20 wide, 3.5 in from each side, so the titles
    // line up whatever the symbol.
    corla::Symbols::paint(p, row_.symbol.toStdString(),
                          QRectF(x + (symbolFrameWidth - symbolPointSize) / 2, r.center().y() - symbolPointSize / 2,
                                 symbolPointSize, symbolPointSize),
                          secondary);
    x += symbolFrameWidth + rowSpacing;
    const corla::CorlaFont f = titleFont();
    const double h = corla::TextLine::ascent(f) + corla::TextLine::descent(f);
    const QString shortcut = row_.shortcutText();
    const double shortcutWidth = shortcut.isEmpty() ? 0 : corla::TextLine::width(shortcut, f);
    const double right = r.right() - horizontalPadding;
    // The title gets what the shortcut leaves. In a row 300 wide with a shortcut of 20, it starts
    // at 38 and is 290 - 20 - 8 - 38 = 224 wide. The clamp keeps a very narrow row from producing
    // a negative width.
    corla::drawTextLine(p, QRectF(x, r.center().y() - h / 2, std::max(0.0, right - shortcutWidth - rowSpacing - x), h),
                        row_.title, f, corla::foregroundColor(corla::ForegroundStyle::primary, context_));
    if (!shortcut.isEmpty()) {
        corla::drawTextLine(p, QRectF(right - shortcutWidth, r.center().y() - h / 2, shortcutWidth, h), shortcut, f,
                            secondary, Qt::AlignRight);
    }
}

void ActionRowButton::focusInEvent(QFocusEvent* event)
{
    model_.setHighlighted(action_);
    QAbstractButton::focusInEvent(event);
}

// Qt has already recorded the new focus widget when this event arrives, so a move from row to row
// is recognised here and the highlight is left to the next row's focusInEvent.
void ActionRowButton::focusOutEvent(QFocusEvent* event)
{
    // Tab on to a control that is no row (the refresh button, the reading, the span picker):
    // the row the keys left no longer looks chosen, and Return or Space there acts on that
    // control, never on this row. The pointer over the row keeps it highlighted.
    if (!qobject_cast<ActionRowButton*>(QApplication::focusWidget()) && !underMouse()) {
        model_.pointerLeft(action_);
    }
    QAbstractButton::focusOutEvent(event);
}

// Enter on the number pad carries KeypadModifier, which is masked out so that it counts as a plain
// key. With Shift, Control or Alt held, the key goes to the base class.
void ActionRowButton::keyPressEvent(QKeyEvent* event)
{
    // Return performs the row that has the focus (Space does, as on any button).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ActionRowButton::enterEvent(QEnterEvent* event)
{
    model_.pointerEntered(action_);
    QAbstractButton::enterEvent(event);
}

void ActionRowButton::leaveEvent(QEvent* event)
{
    model_.pointerLeft(action_);
    QAbstractButton::leaveEvent(event);
}

ActionRows::ActionRows(PopoverModel& model, std::function<void(PopoverCommand)> perform, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    layout->setSpacing(0);
    // The index is shared with rows_, which has four slots, so allActions must hold exactly four
    // entries: a fifth would be written past the end, and a missing one would leave a null pointer
    // that the loops over rows_ dereference.
    for (std::size_t i = 0; i < PopoverModel::allActions.size(); ++i) {
        const PopoverModel::Action action = PopoverModel::allActions[i];
        auto* button = new ActionRowButton(model, action, this);
        // The callback and the action are captured by value because the connection outlives this
        // constructor. An empty callback makes a click do nothing.
        connect(button, &QAbstractButton::clicked, this, [perform, action] {
            if (perform) {
                perform(PopoverModel::command(action));
            }
        });
        layout->addWidget(button);
        rows_[i] = button;
    }
    connect(&model, &PopoverModel::highlightedChanged, this, [this, &model] {
        // The signal names no previous row, so all of them repaint: one may have lost the
        // highlight while another gained it.
        for (ActionRowButton* r : rows_) {
            r->update();
        }
        // The highlight moved by the keys (not the pointer) takes the focus along.
        if (const auto action = model.highlighted(); action && window()->isActiveWindow()) {
            ActionRowButton* target = row(*action);
            const QWidget* focused = QApplication::focusWidget();
            const bool keysAreHere = focused && (focused == window() || window()->isAncestorOf(focused));
            // Focus moves only if it is already somewhere in this window, and a row under the
            // pointer does not take it. The hasFocus test ends the circle in which setFocus leads
            // through focusInEvent back to setHighlighted.
            if (target && !target->hasFocus() && keysAreHere && !target->underMouse()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        }
    });
}

// This overload hides QWidget::update, so a plain repaint of this widget has to be asked for as
// QWidget::update().
void ActionRows::update(bool showsFloatingWidget, const corla::RenderContext& context)
{
    for (ActionRowButton* r : rows_) {
        r->setRow(PopoverTexts::actionRow(r->action(), showsFloatingWidget), context);
    }
}

// Gives null when no row carries the action, which callers must check.
ActionRowButton* ActionRows::row(PopoverModel::Action action) const
{
    for (ActionRowButton* r : rows_) {
        if (r->action() == action) {
            return r;
        }
    }
    return nullptr;
}

} // namespace FeatureMenuBar
