#include "CorlaDesign/Foundation/ContinuousCorners.h"

#include <algorithm>
#include <array>

namespace corla {

namespace {

// How far along each edge the continuous curve of one corner reaches, in radii.
constexpr double reach = 1.52866483;

struct CornerPoint {
    double a; // distance back along the incoming edge, in radii
    double b; // distance along the outgoing edge, in radii
};

// One corner of the smooth rounded rectangle, from the incoming edge to the outgoing one:
// a cubic, a short line, a cubic through the diagonal, and a cubic back onto the edge.
constexpr std::array<CornerPoint, 10> corner{{
    {1.08849323, 0}, {0.86840689, 0}, {0.66993427, 0.06549600},
    {0.63149399, 0.07491100},
    {0.37282392, 0.16905899}, {0.16906013, 0.37282401}, {0.07491176, 0.63149399},
    {0, 0.86840701}, {0, 1.08849299}, {0, reach},
}};

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (rect.isEmpty()) {
        return path;
    }
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double r = std::max(radius, 0.0);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    if (r * reach > half) {
        path.addRoundedRect(rect, std::min(r, half), std::min(r, half));
        return path;
    }

    struct Corner {
        QPointF at;
        QPointF in;
        QPointF out;
    };
    const std::array<Corner, 4> corners{{
        {rect.topRight(), {1, 0}, {0, 1}},
        {rect.bottomRight(), {0, 1}, {-1, 0}},
        {rect.bottomLeft(), {-1, 0}, {0, -1}},
        {rect.topLeft(), {0, -1}, {1, 0}},
    }};
    auto point = [r](const Corner& c, CornerPoint p) {
        return c.at - c.in * (p.a * r) + c.out * (p.b * r);
    };

    path.moveTo(point(corners[3], {0, reach}));
    for (const Corner& c : corners) {
        path.lineTo(point(c, {reach, 0}));
        path.cubicTo(point(c, corner[0]), point(c, corner[1]), point(c, corner[2]));
        path.lineTo(point(c, corner[3]));
        path.cubicTo(point(c, corner[4]), point(c, corner[5]), point(c, corner[6]));
        path.cubicTo(point(c, corner[7]), point(c, corner[8]), point(c, corner[9]));
    }
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return continuousRoundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

QPainterPath insetContinuousRoundedRect(const QRectF& rect, double radius, double inset)
{
    return continuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset),
                                 std::max(radius - inset, 0.0));
}

} // namespace corla
