/*
 * Draws a row of pane tabs and turns clicks, arrow keys and screen reader requests into one
 * selection. All three go through choose(), which updates the tabs by setSelected() and then emits
 * chosen(); calling setSelected() directly changes the row without that signal. The bar, not its
 * tabs, holds the keyboard focus, and showFocusRing() works out from the bar's shared state which
 * tab draws the ring, so it has to run after a change to that state.
 */
#include "FeatureSettings/Window/PaneTabBar.h"

#include "CorlaDesign/Widgets/SymbolGlyphs.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace FeatureSettings {

namespace {
constexpr double symbolSize = 20;
constexpr int tabHeight = 50;
constexpr int tabMinimumWidth = 64;
} // namespace

PaneTab::PaneTab(Theme& theme, SettingsPane pane, QWidget* parent)
    : QAbstractButton(parent), theme_(theme), pane_(pane)
{
    // nextCheckState() is empty, so a click doesn't toggle the tab by itself; the bar sets the
    // checked state.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // Named by its text (a doubled ampersand reads as one), once.
    setText(literalButtonText(title(pane)));
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize PaneTab::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(corla::TextStyle::caption, corla::FontWeight::medium));
    const int text = metrics.horizontalAdvance(title(pane_));
    // The title gets 16 points of room in all: a text 40 wide gives the minimum of 64, one 90 wide
    // gives 106.
    return {std::max(tabMinimumWidth, text + 16), tabHeight};
}

void PaneTab::setFocusRing(bool shown)
{
    if (focusRing_ != shown) {
        focusRing_ = shown;
        update();
    }
}

void PaneTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 2, -1, -2);
    const bool dark = theme_.context().isDark();
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 18));
        painter.drawRoundedRect(r, 6, 6);
    }
    if (focusRing_) {
        painter.setPen(QPen(theme_.chrome(corla::CorlaColor::accent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    const QColor ink = isChecked() ? theme_.chrome(corla::CorlaColor::accent) : inkColor(Ink::secondary, theme_);
    // In a tab 50 high, r runs from 2 to 48 and the symbol from 7 to 27, which leaves the title 19
    // points from 29 down.
    const QRectF symbol(r.center().x() - symbolSize / 2, r.top() + 5, symbolSize, symbolSize);
    corla::widgets::paintSymbol(painter, systemImage(pane_), symbol, ink);
    painter.setPen(isChecked() ? inkColor(Ink::primary, theme_) : inkColor(Ink::secondary, theme_));
    painter.setFont(Theme::font(corla::TextStyle::caption, corla::FontWeight::medium));
    painter.drawText(QRectF(r.left(), symbol.bottom() + 2, r.width(), r.bottom() - symbol.bottom() - 2),
                     Qt::AlignHCenter | Qt::AlignTop, title(pane_));
}

PaneTabBar::PaneTabBar(Theme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addStretch(1);
    // tab() and accessibleChoiceRect() index tabs_ by the pane's number, so the tabs must be added
    // in enum order.
    for (const SettingsPane pane : allSettingsPanes) {
        auto* tab = new PaneTab(theme, pane, this);
        tabs_.push_back(tab);
        layout->addWidget(tab);
        connect(tab, &QAbstractButton::clicked, this, [this, pane] {
            // A click is no keyboard use: the focus ring waits for the next key. Hiding the pane
            // being left hands its focus on as Tab focus, to this row among others: that is
            // the click's doing too.
            keyboardFocus_ = false;
            // Put back afterwards instead of cleared, so that a click handled inside another one
            // doesn't end the outer one's guard early.
            const bool wasChoosing = pointerChoice_;
            pointerChoice_ = true;
            choose(pane);
            pointerChoice_ = wasChoosing;
            showFocusRing();
        });
    }
    layout->addStretch(1);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Settings"));
    // Matches selected_, which starts at general.
    tabs_.front()->setChecked(true);
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
    corla::renewAccessibleObject(this, QAccessible::PageTabList);
}

void PaneTabBar::setSelected(SettingsPane pane)
{
    const bool moved = pane != selected_;
    selected_ = pane;
    for (PaneTab* tab : tabs_) {
        tab->setChecked(tab->pane() == pane);
    }
    showFocusRing();
    // Choosing the shown tab again still emits chosen() from choose(), but there is no new
    // selection to announce here.
    if (moved) {
        choicesChanged(this);
    }
}

void PaneTabBar::choose(SettingsPane pane)
{
    setSelected(pane);
    emit chosen(pane);
}

QStringList PaneTabBar::accessibleChoices() const
{
    QStringList titles;
    for (const SettingsPane pane : allSettingsPanes) {
        titles << title(pane);
    }
    return titles;
}

void PaneTabBar::accessibleChoose(int index)
{
    if (index >= 0 && index < static_cast<int>(allSettingsPanes.size())) {
        choose(allSettingsPanes[static_cast<std::size_t>(index)]);
    }
}

QRect PaneTabBar::accessibleChoiceRect(int index) const
{
    return index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[static_cast<std::size_t>(index)]->geometry()
                                                                : QRect();
}

void PaneTabBar::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    const int next = static_cast<int>(selected_) + step;
    // Arrow keys may carry KeypadModifier, so it is let through; an arrow with Shift, Ctrl or Alt
    // goes to the base class, as other keys do.
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrows are keyboard use: the ring shows again after a click hid it.
    keyboardFocus_ = true;
    // The row ends at either side: no wrapping round.
    if (next >= 0 && next < static_cast<int>(allSettingsPanes.size())) {
        // Right on general (0) chooses account (1); Left there gives -1 and chooses nothing,
        // though the key still counts as handled and the ring shows.
        choose(allSettingsPanes[static_cast<std::size_t>(next)]);
    }
    showFocusRing();
}

void PaneTabBar::focusInEvent(QFocusEvent* event)
{
    // Focus that comes from a window switch or from code shows no ring until an arrow is pressed;
    // pointerChoice_ rules out Tab focus handed on during a click.
    keyboardFocus_ = !pointerChoice_
                     && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
    QWidget::focusInEvent(event);
    showFocusRing();
    // The selected tab is what a screen reader says on arriving.
    choicesChanged(this);
}

void PaneTabBar::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
    showFocusRing();
}

void PaneTabBar::showFocusRing()
{
    for (PaneTab* tab : tabs_) {
        // At most one tab meets all three conditions, and setFocusRing() repaints only a tab whose
        // ring changes.
        tab->setFocusRing(keyboardFocus_ && hasFocus() && tab->pane() == selected_);
    }
}

void PaneTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme_.chrome(corla::CorlaColor::window));
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), theme_.chrome(corla::CorlaColor::hairline));
}

} // namespace FeatureSettings
