#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <QColor>
#include <QString>

#include <string>

namespace corla {

/// A symbol, then its title, 4 points apart and centred on each other: the label layout of
/// the status chips, the freshness label and the sensor life view.
struct TightLabel {
    static constexpr double spacing = 4;

    std::string symbol;
    QString title;
    CorlaFont font;
    QColor symbolColor;
    QColor titleColor;

    /// The side of the symbol's square: the font's cap height and a little more, as symbols
    /// sit beside text of their size.
    double symbolSide() const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
