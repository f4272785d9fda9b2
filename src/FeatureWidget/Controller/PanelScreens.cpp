/*
 * Reports the screens' available areas and signals `changed` when they may differ.
 * `QtPanelScreens` keeps no copy: it merges Qt's application and per-screen signals into
 * `changed`, and `availableFrames()` asks Qt afresh on each call. `FixedPanelScreens` holds a list
 * handed to it instead.
 */
#include "FeatureWidget/Controller/PanelScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace FeatureWidget {

PanelScreens::~PanelScreens() = default;

QtPanelScreens::QtPanelScreens(QObject* parent) : PanelScreens(parent)
{
    // Screens already connected bring no `screenAdded`, so they are followed here.
    for (QScreen* screen : QGuiApplication::screens()) {
        follow(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        follow(screen);
        emit changed();
    });
    // A removed screen is still listed while this signal runs: report the change once the
    // list is up to date.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        QMetaObject::invokeMethod(this, &PanelScreens::changed, Qt::QueuedConnection);
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { emit changed(); });
}

// Qt drops these connections when the screen is destroyed, so a removed screen needs no
// disconnecting.
void QtPanelScreens::follow(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { emit changed(); });
    connect(screen, &QScreen::geometryChanged, this, [this] { emit changed(); });
}

// The primary screen comes first: with A and B listed and B primary, the result is B, A. Without
// screens it is empty.
std::vector<QRectF> QtPanelScreens::availableFrames() const
{
    std::vector<QRectF> frames;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        frames.emplace_back(primary->availableGeometry());
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            frames.emplace_back(screen->availableGeometry());
        }
    }
    return frames;
}

FixedPanelScreens::FixedPanelScreens(std::vector<QRectF> frames, QObject* parent)
    : PanelScreens(parent), frames_(std::move(frames))
{
}

void FixedPanelScreens::set(std::vector<QRectF> frames)
{
    frames_ = std::move(frames);
    // Sent even when the new frames equal the old.
    emit changed();
}

} // namespace FeatureWidget
