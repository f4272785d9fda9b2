#pragma once

#include <QProxyStyle>

namespace corla::widgets {

/// Draws check boxes and radio buttons as the design does, from the widget's palette: a
/// rounded box or circle with a visible edge in both appearances, filled with the
/// highlight (accent) colour and a white mark when on. Everything else is the desktop's.
class ChromeStyle final : public QProxyStyle {
    Q_OBJECT
public:
    /// The one shared instance; give it to a widget with `QWidget::setStyle`.
    static ChromeStyle* shared();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    ChromeStyle();
};

} // namespace corla::widgets
