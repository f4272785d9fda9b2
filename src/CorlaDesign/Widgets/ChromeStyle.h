#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace corla::widgets {

/// Draws check boxes, radio buttons and scroll bars as the design does, from the widget's
/// palette: a rounded box or circle with a visible edge in both appearances, filled with the
/// highlight (accent) colour and a white mark when on; a scroll bar as a slim rounded thumb
/// in the text colour over no track and without arrow buttons, so that it is dark in a dark
/// window whatever the desktop's style. Everything else is the desktop's.
class ChromeStyle final : public QProxyStyle {
    Q_OBJECT
public:
    /// The one shared instance; give it to a widget with `QWidget::setStyle`.
    static ChromeStyle* shared();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;

private:
    ChromeStyle();
};

/// Gives both scroll bars of `area` the design's look (they follow the area's palette).
void styleScrollBars(QAbstractScrollArea& area);

} // namespace corla::widgets
