/*
 * Works out where a popover of a given size goes next to a tray item or a clicked point. In
 * topLeft, the anchor selects the nearest screen, then the screen edge it belongs to; the popover
 * is set a gap away from that edge or item and finally clamped to the available area. The
 * calculations use only the screen list passed in, and currentScreens supplies that list from the
 * running application. Converting device pixels with logicalFromDevice is a separate step that
 * topLeft does not perform.
 */
#include "FeatureMenuBar/Popover/PanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace FeatureMenuBar {

namespace {

using Screen = PanelPlacement::Screen;
using Edge = PanelPlacement::Edge;

// The sum of the horizontal and vertical distances, zero inside the rectangle. QRect's right and
// bottom are the last pixels inside, so for columns 0 to 99 a point at x = 105 is 6 away.
int distanceTo(const QRect& r, QPoint p)
{
    const int dx = std::max({r.left() - p.x(), 0, p.x() - r.right()});
    const int dy = std::max({r.top() - p.y(), 0, p.y() - r.bottom()});
    return dx + dy;
}

const Screen* screenFor(QPoint p, const std::vector<Screen>& screens)
{
    const Screen* best = nullptr;
    int bestDistance = INT_MAX;
    for (const Screen& s : screens) {
        const int d = distanceTo(s.geometry, p);
        // On a tie the earlier screen stays, and the result is null only for an empty list.
        if (d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    return best;
}

struct Sides {
    int top, bottom, left, right;
    int of(Edge e) const
    {
        switch (e) {
        case Edge::top: return top;
        case Edge::bottom: return bottom;
        case Edge::left: return left;
        case Edge::right: return right;
        }
        return 0;
    }
};

// The thickness of the strip reserved at each edge: a screen starting at y = 0 whose available
// area starts at y = 32 has a top value of 32.
Sides struts(const Screen& s)
{
    return {s.available.top() - s.geometry.top(), s.geometry.bottom() - s.available.bottom(),
            s.available.left() - s.geometry.left(), s.geometry.right() - s.available.right()};
}

// Zero on the outermost pixel of an edge, and negative for a point beyond it.
Sides distances(const Screen& s, QPoint c)
{
    return {c.y() - s.geometry.top(), s.geometry.bottom() - c.y(), c.x() - s.geometry.left(), s.geometry.right() - c.x()};
}

// The panel edge the point belongs to: the reserved strip it lies in, else the nearest edge
// that has a panel reserving space, else the nearest edge.
Edge edgeFor(const Screen& s, QPoint c)
{
    const QRect& a = s.available;
    if (c.y() < a.top()) {
        return Edge::top;
    }
    if (c.y() > a.bottom()) {
        return Edge::bottom;
    }
    if (c.x() < a.left()) {
        return Edge::left;
    }
    if (c.x() > a.right()) {
        return Edge::right;
    }
    const Sides strut = struts(s);
    const Sides distance = distances(s, c);
    const bool anyStrut = strut.top > 0 || strut.bottom > 0 || strut.left > 0 || strut.right > 0;
    Edge best = Edge::top;
    int bestDistance = INT_MAX;
    for (Edge e : {Edge::top, Edge::bottom, Edge::left, Edge::right}) {
        // With a strip reserved only at the top, a point 10 from the left and 300 from the top
        // still belongs to the top. Equal distances go to the edge listed first.
        if ((!anyStrut || strut.of(e) > 0) && distance.of(e) < bestDistance) {
            best = e;
            bestDistance = distance.of(e);
        }
    }
    return best;
}

} // namespace

bool PanelPlacement::isOnPanel(QPoint point, const std::vector<Screen>& screens)
{
    // The origin stands for a missing position, so it is refused even where a screen contains it.
    if (point == QPoint(0, 0)) {
        return false;
    }
    for (const Screen& s : screens) {
        if (!s.geometry.contains(point)) {
            continue;
        }
        const Sides d = distances(s, point);
        // A point counts when it lies in a reserved strip, or closer than panelReach to any edge,
        // which also covers panels that reserve no space.
        return !s.available.contains(point) || std::min({d.top, d.bottom, d.left, d.right}) < panelReach;
    }
    return false;
}

QPoint PanelPlacement::anchorPoint(std::optional<QPoint> activate, QPoint pointer, const std::vector<Screen>& screens)
{
    // The pointer wins when it is on a panel. The activation point is used only if it is on one
    // and the pointer is not; otherwise the pointer serves even away from a panel.
    if (isOnPanel(pointer, screens)) {
        return pointer;
    }
    return activate && isOnPanel(*activate, screens) ? *activate : pointer;
}

std::optional<QPoint> PanelPlacement::logicalFromDevice(QPoint device, const std::vector<Screen>& screens)
{
    if (device == QPoint(0, 0)) {
        return std::nullopt;
    }
    for (const Screen& s : screens) {
        const double ratio = s.devicePixelRatio > 0 ? s.devicePixelRatio : 1;
        const QPoint origin = s.geometry.topLeft();
        // Only the size is scaled; the origin stays as it is. At ratio 2 with the origin at (1920,
        // 0), device point (2120, 100) has offset (200, 100) and becomes (2020, 50).
        const QRect pixels(origin, QSize(static_cast<int>(std::lround(s.geometry.width() * ratio)),
                                         static_cast<int>(std::lround(s.geometry.height() * ratio))));
        if (pixels.contains(device)) {
            const QPoint offset = device - origin;
            return origin + QPoint(static_cast<int>(std::floor(offset.x() / ratio)),
                                   static_cast<int>(std::floor(offset.y() / ratio)));
        }
    }
    return std::nullopt;
}

std::vector<PanelPlacement::Screen> PanelPlacement::currentScreens()
{
    std::vector<Screen> out;
    for (const QScreen* s : QGuiApplication::screens()) {
        out.push_back({s->geometry(), s->availableGeometry(), s->devicePixelRatio()});
    }
    return out;
}

QPoint PanelPlacement::topLeft(std::optional<QRect> item, std::optional<QPoint> activate, QPoint pointer, QSize panel,
                               const std::vector<Screen>& screens)
{
    // A null or empty rectangle counts as no item, and a one-pixel anchor at the chosen point
    // takes its place.
    const bool hasItem = item && item->isValid();
    const QRect anchor = hasItem ? *item : QRect(anchorPoint(activate, pointer, screens), QSize(1, 1));
    const Screen* screen = screenFor(anchor.center(), screens);
    if (screen == nullptr) {
        // Without screens there is nothing to clamp to, so the popover simply goes below the
        // anchor.
        return {anchor.left(), anchor.bottom() + 1 + gap};
    }
    const QRect& g = screen->geometry;
    const QRect& a = screen->available;
    const Edge edge = edgeFor(*screen, anchor.center());
    const bool reserved = struts(*screen).of(edge) > 0;
    const Sides d = distances(*screen, anchor.center());
    // A panel that reserves no space: the point is taken to be halfway across it.
    const int unreserved = reserved || !a.contains(anchor.center()) ? 0 : std::min(d.of(edge), panelReach) * 2;

    int x = anchor.left();
    int y = anchor.top();
    switch (edge) {
    // Without an item, the popover starts below the reserved strip or the assumed panel, whichever
    // reaches further. A point 10 below the top of a screen without strips assumes a panel 20
    // thick, if panelReach is at least 10.
    case Edge::top: y = hasItem ? anchor.bottom() + 1 + gap : std::max(a.top(), g.top() + unreserved) + gap; break;
    case Edge::bottom:
        // The + 1 turns the last pixel row into the boundary after it; the popover's height is
        // then taken off because the result is its top.
        y = (hasItem ? anchor.top() : std::min(a.bottom() + 1, g.bottom() + 1 - unreserved)) - gap - panel.height();
        break;
    case Edge::left: x = hasItem ? anchor.right() + 1 + gap : std::max(a.left(), g.left() + unreserved) + gap; break;
    case Edge::right:
        x = (hasItem ? anchor.left() : std::min(a.right() + 1, g.right() + 1 - unreserved)) - gap - panel.width();
        break;
    }
    // The far clamp comes last: a panel larger than the area keeps its margin there.
    const bool horizontalEdge = edge == Edge::top || edge == Edge::bottom;
    // The margin applies only along the chosen edge. Across it the gap already sets the distance,
    // and a margin there could push the popover further off.
    const int xMargin = horizontalEdge ? screenMargin : 0;
    const int yMargin = horizontalEdge ? 0 : screenMargin;
    x = std::max(x, a.left() + xMargin);
    // With available columns 0 to 1919 and a width of 360, the largest x is 1560 less the margin.
    x = std::min(a.right() + 1 - xMargin - panel.width(), x);
    y = std::max(y, a.top() + yMargin);
    y = std::min(a.bottom() + 1 - yMargin - panel.height(), y);
    return {x, y};
}

} // namespace FeatureMenuBar
