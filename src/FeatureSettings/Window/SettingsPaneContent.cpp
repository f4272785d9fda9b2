#include "FeatureSettings/Window/SettingsPaneContent.h"

#include "FeatureSettings/Panes/AboutPane.h"
#include "FeatureSettings/Panes/AccountPane.h"
#include "FeatureSettings/Panes/AlertsPane.h"
#include "FeatureSettings/Panes/GeneralPane.h"
#include "FeatureSettings/Panes/MenuBarDockPane.h"
#include "FeatureSettings/Panes/WidgetPane.h"
#include "FeatureSettings/WidgetKit.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace FeatureSettings {

SettingsForm* SettingsPaneContent::makePane(SettingsPane pane, const SettingsPaneContext& context)
{
    switch (pane) {
    case SettingsPane::general: return new GeneralPane(context);
    case SettingsPane::account: return new AccountPane(context);
    case SettingsPane::alerts: return new AlertsPane(context);
    case SettingsPane::menuBarAndDock: return new MenuBarDockPane(context);
    case SettingsPane::widget: return new WidgetPane(context);
    case SettingsPane::about: return new AboutPane(context);
    }
    return new SettingsForm(context.theme);
}

SettingsPaneContent::SettingsPaneContent(SettingsPane pane, const SettingsPaneContext& context, PaneHeights& heights,
                                         double maximumHeight, QWidget* parent)
    : QWidget(parent), pane_(pane), heights_(heights), maximumHeight_(maximumHeight),
      form_(makePane(pane, context)), scroll_(new QScrollArea(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    corla::widgets::styleScrollBars(*scroll_);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(form_);
    scroll_->setAccessibleName(title(pane));
    // The form's own controls are the Tab stops (the area scrolls to the focused one); the
    // area itself would be a stop a screen reader reads as an empty pane.
    scroll_->setFocusPolicy(Qt::NoFocus);
    form_->installEventFilter(this);
    // The area scrolls by itself only to a control reached by Tab from inside it: one
    // reached from the tab row, or by wrapping round, would stay out of sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && form_->isAncestorOf(now)) {
            scroll_->ensureWidgetVisible(now, 0, FormSection::rowMargins.top() + FormSection::rowMargins.bottom());
        }
    });
    connect(&heights_, &PaneHeights::changed, this, &SettingsPaneContent::applyHeight);
    measure();
}

double SettingsPaneContent::contentHeight() const
{
    // Measured at the window's width, whatever the viewport is now, so that a scroll bar
    // coming or going never feeds back into the height.
    const int width = SettingsForm::formWidth;
    if (form_->hasHeightForWidth()) {
        return form_->heightForWidth(width);
    }
    return form_->sizeHint().height();
}

void SettingsPaneContent::measure()
{
    heights_.record(pane_, contentHeight());
    applyHeight();
}

void SettingsPaneContent::setHeightLimit(double maximumHeight)
{
    if (maximumHeight != maximumHeight_) {
        maximumHeight_ = maximumHeight;
        applyHeight();
    }
}

void SettingsPaneContent::applyHeight()
{
    // A form that fits never shows a scroll bar: one left over from a moment when it did
    // not fit would narrow the form, wrap its texts anew and keep itself needed.
    const auto stored = heights_.values().find(pane_);
    const bool scrolls = stored != heights_.values().end() && stored->second > maximumHeight_;
    scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const double height = displayedHeight();
    if (height == shownHeight_) {
        return;
    }
    shownHeight_ = height;
    setFixedSize(SettingsForm::formWidth, static_cast<int>(height));
    emit displayedHeightChanged(height);
}

bool SettingsPaneContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_ && event->type() == QEvent::LayoutRequest) {
        const bool handled = QWidget::eventFilter(watched, event);
        measure();
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPaneContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    measure();
}

} // namespace FeatureSettings
