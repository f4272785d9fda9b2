/*
 * Paints a fixed-size rounded tile with a slight vertical gradient and a symbol in its centre. The
 * colours are looked up from the tint and the theme's current variant at every paint, so a theme
 * change needs only a repaint.
 */
#include "FeatureSettings/Components/SettingsIcon.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Widgets/SymbolGlyphs.h"

#include <QLinearGradient>
#include <QPainter>

namespace FeatureSettings {

namespace {

QColor opaque(std::uint32_t rgb)
{
    // Takes the colour as 0xRRGGBB and ignores higher bits; alpha is left at 255. For example
    // 0x336699 gives 51, 102, 153.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

SettingsIcon::SettingsIcon(Theme& theme, std::string symbol, Tint tint, QWidget* parent)
    : QWidget(parent), theme_(theme), symbol_(std::move(symbol)), tint_(tint)
{
    setFixedSize(24, 24);
    setAccessibleName(QString());
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

std::pair<QColor, QColor> SettingsIcon::colors(Tint tint, corla::PaletteVariant variant)
{
    // No glucose status means the neutral tile, for which the variant plays no part.
    if (!tint.glucose) {
        // The desktop's system grey reads the same in both appearances.
        return {QColor(0x8E, 0x8E, 0x93), QColor(Qt::white)};
    }
    return {opaque(corla::GlucosePalette::hex(corla::GlucoseColorRole::fill, *tint.glucose, variant)),
            opaque(corla::GlucosePalette::hex(corla::GlucoseColorRole::ink, *tint.glucose, variant))};
}

void SettingsIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [background, ink] = colors(tint_, theme_.variant());
    const QRectF tile(0, 0, side, side);
    // The standard gradient: a touch lighter at the top, a touch darker at the bottom.
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, background.lighter(112));
    gradient.setColorAt(1, background.darker(106));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(corla::continuousRoundedRect(tile, 5.5));
    // The tile's centre is at 12, 12, so the symbol's box runs from 5 to 19 both ways.
    corla::widgets::paintSymbol(painter, symbol_, QRectF(tile.center().x() - 7, tile.center().y() - 7, 14, 14), ink);
}

} // namespace FeatureSettings
