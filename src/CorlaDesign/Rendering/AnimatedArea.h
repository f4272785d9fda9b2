#pragma once

#include <QHash>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>
#include <utility>
#include <vector>

namespace corla {

/// Where a host's endless animations (a breathing dot, a spinner) were drawn on its last
/// paint, so that each of their frames repaints that area alone instead of the whole view.
/// A host records while it paints; a view notes the area of each endless channel it draws.
/// Outside a host's paint (an offscreen render, a snapshot) a note goes nowhere.
///
/// A view may also hand over how to draw the channel's part alone at another value of the
/// channel: a frame then draws that, and the rest of the view (its layout, its texts) is not
/// worked out again twenty times a second. It may do so only where nothing else of the view
/// lies in the area or within 2 pixels of it, the edge a frame repaints for antialiasing.
class AnimatedAreas {
public:
    using Areas = QHash<QString, QRectF>;
    /// Draws a channel's part alone for the channel's value, in the coordinates the view drew
    /// it in.
    using Redraw = std::function<void(QPainter& painter, double value)>;
    /// Per channel, how to draw each of its parts again; a part noted without one leaves an
    /// empty function, and the channel's frames then paint the whole view.
    using Redraws = QHash<QString, std::vector<Redraw>>;

    /// Notes that the endless channel `key` draws into `rect`, in `painter`'s coordinates.
    static void note(const QString& key, const QPainter& painter, const QRectF& rect)
    {
        note(key, painter, rect, Redraw());
    }

    /// The same, with how to draw the part alone: `redraw` is called later on another painter
    /// of the same device, set to `painter`'s transform and opacity as they are now.
    static void note(const QString& key, const QPainter& painter, const QRectF& rect, Redraw redraw)
    {
        const Recording* recording = current();
        if (recording == nullptr) {
            return;
        }
        QRectF& area = recording->areas_[key];
        area = area.united(painter.transform().mapRect(rect));
        if (recording->redraws_ == nullptr) {
            return;
        }
        std::vector<Redraw>& parts = (*recording->redraws_)[key];
        if (!redraw) {
            parts.emplace_back();
            return;
        }
        parts.emplace_back([transform = painter.transform(), opacity = painter.opacity(),
                            redraw = std::move(redraw)](QPainter& p, double value) {
            p.save();
            p.setTransform(transform);
            p.setOpacity(opacity);
            redraw(p, value);
            p.restore();
        });
    }

    /// Records the notes made on this thread while it lives (paints do not nest across hosts:
    /// an inner recording hides the outer one until it ends).
    class Recording {
    public:
        explicit Recording(Areas& areas, Redraws* redraws = nullptr)
            : areas_(areas), redraws_(redraws), previous_(current())
        {
            current() = this;
        }
        ~Recording() { current() = previous_; }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        friend class AnimatedAreas;
        Areas& areas_;
        Redraws* redraws_;
        const Recording* previous_;
    };

private:
    static const Recording*& current()
    {
        static thread_local const Recording* recording = nullptr;
        return recording;
    }
};

} // namespace corla
