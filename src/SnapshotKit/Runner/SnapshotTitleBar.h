#pragma once

#include "SnapshotKit/Scene/SnapshotAppearance.h"
#include "SnapshotKit/Scene/SnapshotScene.h"

#include <QColor>
#include <QWidget>

namespace SnapshotKit {

/// Whether a window scene's toolbar style merges the title bar into the content (unified and
/// unified compact): the window then has no window-manager frame and draws a header bar of its
/// own in the content's colour. Other styles keep the window manager's frame.
bool drawsOwnHeaderBar(const WindowChrome& chrome);

/// The header bar of a unified window: the title (if any) centred and a close button at the
/// right, on the colour of the content's top edge, with no line between bar and content.
class SnapshotTitleBar final : public QWidget {
public:
    static constexpr int barHeight = 38;

    SnapshotTitleBar(QString title, SnapshotAppearance appearance, QWidget* parent = nullptr);

    /// Takes the colour most of the content's top row is drawn in.
    void matchContent(QWidget& content);
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QColor colour_;
};

} // namespace SnapshotKit
