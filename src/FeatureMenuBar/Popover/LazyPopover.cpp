#include "FeatureMenuBar/Popover/LazyPopover.h"

#include "CorlaDesign/Rendering/DrawingCaches.h"
#include "Platform/Session/FreedMemory.h"

#include <QThread>

namespace FeatureMenuBar {

LazyPopover::LazyPopover(Builder build, int keepMs, QObject* parent)
    : QObject(parent)
    , build_(std::move(build))
{
    release_.setSingleShot(true);
    release_.setInterval(keepMs);
    // One wake-up when it is due, not a tick: a late release costs nothing.
    release_.setTimerType(Qt::VeryCoarseTimer);
    connect(&release_, &QTimer::timeout, this, &LazyPopover::releasePanel);
}

LazyPopover::~LazyPopover()
{
    if (panel_) {
        panel_->onClose = nullptr;
    }
}

bool LazyPopover::isShown() const
{
    return panel_ && panel_->isShown();
}

void LazyPopover::show(QPoint anchor)
{
    release_.stop();
    if (!panel_) {
        panel_ = build_ ? build_() : nullptr;
        if (!panel_) {
            return;
        }
        panel_->onClose = [this] { panelClosed(); };
    }
    if (!activationToken_.isEmpty()) {
        panel_->setActivationToken(activationToken_);
        activationToken_.clear();
    }
    panel_->show(anchor);
}

void LazyPopover::close(bool animated)
{
    if (panel_) {
        panel_->close(animated);
    }
}

std::optional<double> LazyPopover::lastDismissedByClick() const
{
    if (panel_ && panel_->lastDismissedByClick()) {
        return panel_->lastDismissedByClick();
    }
    return lastDismissedByClick_;
}

void LazyPopover::setActivationToken(const QString& token)
{
    // Kept for the showing it belongs to, which may be the one that builds the panel.
    activationToken_ = token;
}

void LazyPopover::panelClosed()
{
    release_.start();
    if (onClose_) {
        onClose_();
    }
}

void LazyPopover::releasePanel()
{
    if (!panel_ || panel_->isShown()) {
        return;
    }
    // Inside a nested event loop (a dialog opened from one of the panel's rows) the row's own
    // call may still be under way: try again once that loop is over.
    if (QThread::currentThread()->loopLevel() > 1) {
        release_.start();
        return;
    }
    if (const auto dismissed = panel_->lastDismissedByClick()) {
        lastDismissedByClick_ = dismissed;
    }
    panel_->onClose = nullptr;
    panel_.reset();
    corla::releaseDrawingCaches();
    Platform::releaseFreedMemory();
}

} // namespace FeatureMenuBar
