#include "FeatureSettings/Window/SettingsView.h"

#include "CorlaDesign/Widgets/FrameExtentsNotifier.h"
#include "FeatureSettings/Window/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace FeatureSettings {

SettingsView::SettingsView(CorlaEngine::GlucoseStore& store, AccountService& account,
                           NotificationPermission& notifications, QImage appIcon,
                           std::function<void()> onDemoModeChange, SurfaceArt art, QWidget* parent)
    : QWidget(parent), tabBar_(new PaneTabBar(theme_, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window follows the shown pane's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(tabBar_);
    const SettingsPaneContext context{theme_,  store, account, notifications, signIn_, std::move(appIcon),
                                      AboutInfo::current(), std::move(onDemoModeChange), std::move(art)};
    for (const SettingsPane pane : allSettingsPanes) {
        auto* content = new SettingsPaneContent(pane, context, heights_, PaneHeights::maximumHeight, this);
        content->setVisible(pane == selected_);
        contents_[static_cast<std::size_t>(pane)] = content;
        layout->addWidget(content);
    }
    connect(tabBar_, &PaneTabBar::chosen, this, &SettingsView::setSelectedPane);
    connect(&theme_, &Theme::changed, this, [this] { applyPalette(*this, theme_); });
    applyPalette(*this, theme_);
    // A window is shown before the window manager has framed it, and framing it need not move
    // it: its title bar is counted only once the window manager tells it.
    if (auto* frames = corla::widgets::FrameExtentsNotifier::instance()) {
        connect(frames, &corla::widgets::FrameExtentsNotifier::changed, this, [this](QWindow* framed) {
            if (framed == window()->windowHandle()) {
                fitToScreen(true);
            }
        });
    }
}

SettingsView::~SettingsView()
{
    // A sign-in still running is cancelled with the window; its result is dropped.
    signIn_.cancel();
}

void SettingsView::setSelectedPane(SettingsPane pane)
{
    tabBar_->setSelected(pane);
    if (pane == selected_) {
        return;
    }
    selected_ = pane;
    showSelected();
    emit selectedPaneChanged(pane);
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* host = window();
    if (host != watchedWindow_) {
        if (watchedWindow_) {
            watchedWindow_->removeEventFilter(this);
        }
        watchedWindow_ = host;
        host->installEventFilter(this);
    }
    fitToScreen(true);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            // The window grew or shrank with its pane: back inside the screen.
            fitToScreen(true);
            break;
        case QEvent::Move:
            // Moved by the user or to another screen (or the window manager framed it):
            // the room may differ; where the window stands is the user's choice.
            fitToScreen(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::fitToScreen(bool move)
{
    QWidget* host = window();
    const QScreen* screen = host->screen();
    if (screen == nullptr || !host->isVisible()) {
        return;
    }
    const QMargins margins = ScreenFit::frameMargins(*host);
    const int frame = margins.top() + margins.bottom();
    const int above = mapTo(host, QPoint(0, 0)).y() + tabBar_->sizeHint().height();
    const double limit =
        ScreenFit::paneLimit(screen->availableGeometry().height(), frame, above, PaneHeights::maximumHeight);
    for (SettingsPaneContent* content : contents_) {
        content->setHeightLimit(limit);
    }
    if (move) {
        ScreenFit::keepOnScreen(*host);
    }
}

void SettingsView::showSelected()
{
    // The pane being left goes first: showing a widget lays its window out at once, and with
    // both panes shown for that moment the window would be their sum tall, and moved up the
    // screen to fit, where it would stay.
    for (SettingsPaneContent* content : contents_) {
        if (content->pane() != selected_) {
            content->hide();
        }
    }
    content(selected_).show();
}

} // namespace FeatureSettings
