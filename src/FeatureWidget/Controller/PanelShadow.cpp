/*
 * Works out how much window margin a set of shadows needs, and turns a rounded panel rectangle
 * into a pixel region.
 */
#include "FeatureWidget/Controller/PanelShadow.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace FeatureWidget {

std::vector<corla::Corla::Shadow> PanelShadow::shadows(bool isDark)
{
    return corla::Corla::ElevationModifier{corla::Corla::Elevation::floating, isDark}.shadows();
}

QMargins PanelShadow::margins(const std::vector<corla::Corla::Shadow>& shadows)
{
    QMargins m;
    for (const corla::Corla::Shadow& s : shadows) {
        if (!(s.opacity > 0)) {
            continue;
        }
        // As the shadow painter blurs: three box passes of half the blur radius each, and a
        // pixel to spare.
        const double reach = 3 * std::round(s.blurRadius / 2) + 1;
        // Starting from zero margins, max keeps a side from going negative when the offset exceeds
        // the reach. A blur of 20 with y = 8 reaches 31, giving 23 above and 39 below.
        m.setLeft(std::max(m.left(), static_cast<int>(std::ceil(reach - s.x))));
        m.setRight(std::max(m.right(), static_cast<int>(std::ceil(reach + s.x))));
        m.setTop(std::max(m.top(), static_cast<int>(std::ceil(reach - s.y))));
        m.setBottom(std::max(m.bottom(), static_cast<int>(std::ceil(reach + s.y))));
    }
    return m;
}

QRegion PanelShadow::region(const QRect& panel, double cornerRadius)
{
    const QPainterPath shape = corla::continuousRoundedRect(QRectF(panel), cornerRadius);
    // Points round to whole units of the caller's rectangle, so pass device pixels for device-fine
    // corners.
    return QRegion(shape.toFillPolygon().toPolygon());
}

} // namespace FeatureWidget
