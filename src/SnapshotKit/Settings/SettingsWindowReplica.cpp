#include "SnapshotKit/Settings/SettingsWindowReplica.h"

#include "CorlaDesign/Widgets/Widgets.h"

#include <QLayout>
#include <QVBoxLayout>

#include <cmath>

namespace SnapshotKit {

using FeatureSettings::SettingsPaneContent;

SettingsWindowReplica::SettingsWindowReplica(FeatureSettings::Theme& theme, SettingsPaneContent* content,
                                             QWidget* parent)
    : QWidget(parent), tabBar_(new FeatureSettings::PaneTabBar(theme, this)), content_(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    layout->addWidget(content_);
    tabBar_->setSelected(content_->pane());
    // One pane is built: the other tabs lead nowhere.
    tabBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowTitle(FeatureSettings::title(content_->pane()));
    connect(content_, &SettingsPaneContent::displayedHeightChanged, this, &SettingsWindowReplica::setPaneHeight);
    // The content has shown a height since it was made.
    paneHeight_ = content_->displayedHeight();
    // The window's colours and background, as the settings window, a window of its own, has
    // them: the pane's scroll bar draws only its thumb, over whatever lies behind it, which
    // in a scene is the runner's window in the default light colours.
    setAutoFillBackground(true);
    connect(&theme, &FeatureSettings::Theme::changed, this,
            [this, &theme] { corla::widgets::applyPalette(*this, theme); });
    corla::widgets::applyPalette(*this, theme);
}

int SettingsWindowReplica::windowHeight(double bars, double tabRow, double paneHeight)
{
    return static_cast<int>(std::round(bars + tabRow + paneHeight));
}

void SettingsWindowReplica::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (window() != this) {
        window()->setWindowTitle(FeatureSettings::title(content_->pane()));
    }
    applyPaneHeight();
}

void SettingsWindowReplica::setPaneHeight(double height)
{
    if (height == paneHeight_) {
        return;
    }
    paneHeight_ = height;
    applyPaneHeight();
}

void SettingsWindowReplica::applyPaneHeight()
{
    QWidget* host = window();
    if (!(paneHeight_ > 0) || !host->isVisible()) {
        return;
    }
    const double bars = host == this ? 0 : mapTo(host, QPoint(0, 0)).y();
    const QSize target(width, windowHeight(bars, tabBar_->sizeHint().height(), paneHeight_));
    if (host->size() == target) {
        return;
    }
    // The layouts between pane and window hold the pane's former height as their minimum
    // until they run again, later: make each ask again now and run the window's, or the
    // window could not shrink to a shorter pane.
    for (QWidget* w = content_; w != host && w != nullptr; w = w->parentWidget()) {
        w->updateGeometry();
    }
    if (QLayout* layout = host->layout()) {
        layout->activate();
    }
    host->resize(target);
}

} // namespace SnapshotKit
