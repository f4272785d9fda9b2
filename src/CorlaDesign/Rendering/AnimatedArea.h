#pragma once

#include <QHash>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace corla {

/// Where a host's endless animations (a breathing dot, a spinner) were drawn on its last
/// paint, so that each of their frames repaints that area alone instead of the whole view.
/// A host records while it paints; a view notes the area of each endless channel it draws.
/// Outside a host's paint (an offscreen render, a snapshot) a note goes nowhere.
class AnimatedAreas {
public:
    using Areas = QHash<QString, QRectF>;

    /// Notes that the endless channel `key` draws into `rect`, in `painter`'s coordinates.
    static void note(const QString& key, const QPainter& painter, const QRectF& rect)
    {
        if (Areas* areas = recording()) {
            QRectF& area = (*areas)[key];
            area = area.united(painter.transform().mapRect(rect));
        }
    }

    /// Records the notes made on this thread while it lives (paints do not nest across hosts:
    /// an inner recording hides the outer one until it ends).
    class Recording {
    public:
        explicit Recording(Areas& areas) : previous_(recording()) { recording() = &areas; }
        ~Recording() { recording() = previous_; }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        Areas* previous_;
    };

private:
    static Areas*& recording()
    {
        static thread_local Areas* areas = nullptr;
        return areas;
    }
};

} // namespace corla
