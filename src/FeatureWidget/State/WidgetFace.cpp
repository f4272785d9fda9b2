/*
 * Converts stored numbers to faces, steps through the faces in a ring and names them.
 */
#include "FeatureWidget/State/WidgetFace.h"

namespace FeatureWidget {

std::optional<WidgetFace> widgetFaceFromRawValue(int value)
{
    // The cast accepts any int, so the range has to be checked first.
    if (value < 0 || value > 2) {
        return std::nullopt;
    }
    return static_cast<WidgetFace>(value);
}

WidgetFace next(WidgetFace face)
{
    // The remainder closes the ring: graph is 2, and (2 + 1) % 3 = 0 is value.
    return static_cast<WidgetFace>((rawValue(face) + 1) % 3);
}

QString title(WidgetFace face)
{
    switch (face) {
    case WidgetFace::value:
        return QStringLiteral("Reading");
    case WidgetFace::trend:
        return QStringLiteral("Trend");
    case WidgetFace::graph:
        return QStringLiteral("Graph");
    }
    return QStringLiteral("Reading");
}

} // namespace FeatureWidget
