#pragma once

// How a focus stop shows that it has the keyboard: the picture of the stop in its window
// with the focus, against the same picture without it. The pixels that changed are the
// focus indication; each is judged by its WCAG contrast against what the same pixel showed
// before, which is what lies beside the ring.
#include "CorlaDesign/Foundation/ColorMath.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace FocusRingProbe {

/// The part of `widget`'s window that `widget` covers, grown by `margin` on every side,
/// rendered over `backdrop` (what a translucent window is seen against).
inline QImage picture(QWidget& widget, QColor backdrop, int margin = 3)
{
    QWidget* window = widget.window();
    const QRect area = QRect(widget.mapTo(window, QPoint(0, 0)), widget.size()).adjusted(-margin, -margin, margin, margin);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    QPainter painter(&image);
    window->render(&painter, QPoint(0, 0), QRegion(area));
    return image;
}

/// The pixels that stand out at least `ratio` against what they were without the focus.
inline int standingOut(const QImage& without, const QImage& with, double ratio = 3)
{
    int count = 0;
    for (int y = 0; y < std::min(without.height(), with.height()); ++y) {
        for (int x = 0; x < std::min(without.width(), with.width()); ++x) {
            const std::uint32_t a = without.pixel(x, y) & 0xFFFFFF;
            const std::uint32_t b = with.pixel(x, y) & 0xFFFFFF;
            if (a != b && corla::WCAG::contrast(a, b) >= ratio) {
                ++count;
            }
        }
    }
    return count;
}

/// The least number of such pixels for a ring a person sees round `widget`: a line at
/// least a pixel wide along half its edge.
inline int ringMinimum(const QWidget& widget)
{
    return widget.width() + widget.height();
}

} // namespace FocusRingProbe
