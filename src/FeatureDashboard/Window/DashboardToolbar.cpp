/*
 * Draws the dashboard's toolbar and its icon buttons, and passes clicks on to the application's
 * callbacks. State flows one way: DashboardToolbar::update() receives the connection phase,
 * refresh availability and widget visibility, decides which items show, and hands the rest to
 * RefreshButton and WidgetToggle. Those two reuse ToolbarButton for painting, hover, focus and the
 * busy spinner. Clicks don't change what the toolbar shows apart from the toggle's own check mark,
 * which the next update() sets again.
 */
#include "FeatureDashboard/Window/DashboardToolbar.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "FeatureDashboard/Views/DashboardSymbols.h"
#include "FeatureDashboard/Views/Parts.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace FeatureDashboard {

using corla::widgets::ChromeButton;
using corla::widgets::Ink;
using corla::widgets::Theme;

// --- ToolbarButton ---

ToolbarButton::ToolbarButton(Theme& theme, std::string symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , theme_(theme)
    , symbol_(std::move(symbol))
{
    // Named by its text, as Qt names a button: an accessible name set as well would tell
    // screen readers of the same name twice.
    setText(title);
    // Fixed once, so a later change of text, which is not painted, doesn't move the neighbouring
    // buttons.
    setFixedSize(sizeHint());
    // Reached with Tab only: a mouse click doesn't take the focus away from where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ToolbarButton::setSymbol(std::string symbol)
{
    symbol_ = std::move(symbol);
    update();
}

void ToolbarButton::setBusy(bool busy)
{
    // The spinner is made the first time it is needed and then kept, only shown or hidden. It is
    // given the button's text of that moment, so callers set the text first.
    if (busy && spinner_ == nullptr) {
        spinner_ = new corla::widgets::ProgressSpinner(theme_, text(), this);
        spinner_->move((side - spinner_->width()) / 2, (side - spinner_->height()) / 2);
    }
    if (spinner_ != nullptr) {
        spinner_->setVisible(busy);
    }
    update();
}

void ToolbarButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolbarButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolbarButton::focusInEvent(QFocusEvent* event)
{
    // The ring is for keyboard users, so focus that arrives for another reason, such as the window
    // becoming active again, doesn't show it.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ToolbarButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

// Paints from back to front: the fill, the focus ring, then the symbol.
void ToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Inset by 1 on each side, which leaves room for the outer half of the 2 wide focus ring.
    const QPainterPath shape = corla::continuousRoundedRect(r.adjusted(1, 1, -1, -1), 7);
    // Checked or pressed wins over hover, so moving the pointer over a checked button doesn't make
    // its fill fainter.
    if (isChecked() || isDown()) {
        painter.fillPath(shape, theme_.chrome(corla::CorlaColor::inset));
    } else if (hovered_ && isEnabled()) {
        painter.fillPath(shape, corla::withOpacity(theme_.chrome(corla::CorlaColor::inset), 0.7));
    }
    if (hasFocus() && keyboardFocus_) {
        // The full accent: at half strength the ring stood out less than 3:1 from the bar.
        painter.setPen(QPen(theme_.chrome(corla::CorlaColor::accent), 2));
        painter.drawPath(shape);
    }
    // The spinner stands in the symbol's place; the fill and the ring are already painted by now.
    if (isBusy()) {
        return;
    }
    QColor ink = corla::widgets::inkColor(isChecked() ? Ink::accent : Ink::secondary, theme_);
    // Replaces the accent of a checked button too, so a disabled one looks disabled whatever its
    // check state.
    if (!isEnabled()) {
        ink = corla::widgets::inkColor(Ink::tertiary, theme_);
    }
    // An 18 by 18 square around the centre: a centre at 16 gives 7 to 25.
    paintSymbol(painter, symbol_, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), ink);
}

// --- RefreshButton ---

RefreshButton::RefreshButton(Theme& theme, QWidget* parent)
    : ToolbarButton(theme, "arrow.clockwise", QStringLiteral("Refresh"), parent)
{
}

void RefreshButton::setAvailability(const RefreshAvailability& availability)
{
    availability_ = availability;
    // Set before setBusy(), which hands the current text to a new spinner.
    setText(availability.isBusy ? QStringLiteral("Refreshing") : QStringLiteral("Refresh"));
    setBusy(availability.isBusy);
    // Busy wins: the button stays disabled during a refresh even if the availability says it is
    // enabled.
    setEnabled(!availability.isBusy && availability.isEnabled);
    setToolTip(availability.isBusy ? QStringLiteral("Checking LibreLinkUp\u2026") : availability.help);
}

// --- WidgetToggle ---

WidgetToggle::WidgetToggle(Theme& theme, std::function<void(bool)> setVisible, QWidget* parent)
    : ToolbarButton(theme, "widget.small", QStringLiteral("Desktop Widget"), parent)
    , setVisible_(std::move(setVisible))
{
    setCheckable(true);
    // Listens to clicked, not toggled: setChecked() in setVisibleState() emits only toggled, so
    // showing the application's state doesn't send it back as a request.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        if (setVisible_) {
            setVisible_(checked);
        }
    });
}

// Sets the check from the real visibility, also correcting the flip Qt made on a click if the
// application didn't follow it.
void WidgetToggle::setVisibleState(bool isVisible)
{
    setChecked(isVisible);
    setToolTip(isVisible ? QStringLiteral("Hide the desktop widget") : QStringLiteral("Show the desktop widget"));
}

// --- DashboardToolbar ---

namespace {
// A widget instead of a layout spacing, because it can be hidden together with the button it
// belongs to.
QWidget* fixedSpace(int width)
{
    auto* space = new QWidget;
    space->setFixedSize(width, 1);
    return space;
}
} // namespace

DashboardToolbar::DashboardToolbar(Theme& theme, Actions actions, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , subtitle_(new corla::widgets::TextLabel(theme, QString(), corla::TextStyle::subheadline, Ink::secondary))
    , signIn_(new ChromeButton(theme, QStringLiteral("Sign In\u2026"), ChromeButton::Kind::bordered))
    , signInSpacer_(fixedSpace(12))
    , refresh_(new RefreshButton(theme))
    , refreshSpacer_(fixedSpace(12))
    , widget_(new WidgetToggle(theme, actions.setWidgetVisible))
    , settings_(new ToolbarButton(theme, "gearshape", QStringLiteral("Settings")))
{
    setFixedHeight(height);
    // Ignores the label's own width, so a long subtitle gets only the room left over and can't
    // push the buttons out or widen the window.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    signIn_->setToolTip(QStringLiteral("Sign in to LibreLinkUp to see real readings instead of demo data"));
    settings_->setToolTip(QStringLiteral("Settings"));
    // Each lambda keeps its own copy of the callback, since `actions` is gone once the constructor
    // returns; run() skips one that isn't set.
    connect(signIn_, &ChromeButton::clicked, this, [a = actions.signIn] { run(a); });
    connect(refresh_, &QAbstractButton::clicked, this, [a = actions.refresh] { run(a); });
    connect(settings_, &QAbstractButton::clicked, this, [a = actions.openSettings] { run(a); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(4);
    row->addWidget(subtitle_, 1);
    row->addWidget(signIn_);
    row->addWidget(signInSpacer_);
    row->addWidget(refresh_);
    row->addWidget(refreshSpacer_);
    row->addWidget(widget_);
    row->addWidget(settings_);
    // Names QWidget's update because this class has an update() of its own with other parameters.
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void DashboardToolbar::update(const CorlaEngine::ConnectionPhase& phase, bool isDemo,
                              const RefreshAvailability& availability, bool isWidgetVisible, const QString& subtitle)
{
    // While signed out or connecting, only the subtitle and Settings remain. Otherwise refresh and
    // the widget toggle are shown too, and Sign In joins them in demo mode.
    const bool settingsOnly = phase.isSignedOut() || phase.isConnecting();
    signIn_->setVisible(!settingsOnly && isDemo);
    signInSpacer_->setVisible(!settingsOnly && isDemo);
    refresh_->setVisible(!settingsOnly);
    refreshSpacer_->setVisible(!settingsOnly);
    widget_->setVisible(!settingsOnly);
    // Hidden buttons are kept up to date as well, so they are right as soon as they are shown
    // again.
    refresh_->setAvailability(availability);
    widget_->setVisibleState(isWidgetVisible);
    // A label is named by its text, once for each change.
    subtitle_->setText(subtitle);
}

QStringList DashboardToolbar::shownItems() const
{
    QStringList items;
    for (QWidget* w : {static_cast<QWidget*>(signIn_), static_cast<QWidget*>(refresh_), static_cast<QWidget*>(widget_),
                       static_cast<QWidget*>(settings_)}) {
        // isHidden() reflects what update() set on the item itself; isVisible() would also be
        // false for all of them while the window isn't shown.
        if (!w->isHidden()) {
            // As a screen reader names it: a button is named by its text.
            const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            items << (accessible != nullptr ? accessible->text(QAccessible::Name) : w->accessibleName());
        }
    }
    return items;
}

void DashboardToolbar::paintEvent(QPaintEvent*)
{
    // A hairline under the bar, as a title bar's edge.
    QPainter painter(this);
    // `height` is the bar's fixed height, so this fills the bottom row, one unit high and inside
    // the widget.
    painter.fillRect(QRectF(0, height - 1, width(), 1), theme_.chrome(corla::CorlaColor::hairline));
}

} // namespace FeatureDashboard
