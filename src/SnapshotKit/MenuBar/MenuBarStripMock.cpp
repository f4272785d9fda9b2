/*
 * Paints a mock panel row from label content, a style and an appearance, without a real tray. The
 * appearance picks both the palette variant for the label renderer and the ink for icons, clock
 * and template labels. paintStrip() measures the whole row first, then draws it from left to
 * right: label, icons, clock. It can draw into any painter; as a widget, the strip passes its own
 * rectangle.
 */
#include "SnapshotKit/MenuBar/MenuBarStripMock.h"

#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Widgets/Theme.h"
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"
#include "SnapshotKit/Scene/FixtureDate.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace SnapshotKit {

namespace {

// Neighbouring status icons, drawn from the Material Icons font the design already ships.
struct Icon {
    // A single UTF-16 unit, since the glyph is drawn as one QChar; a code point above 0xFFFF
    // wouldn't fit.
    char16_t glyph;
};
constexpr Icon wifi{0xE63E};
constexpr Icon toggles{0xE9F6};
constexpr Icon battery{0xEBD2};
constexpr Icon search{0xE8B6};

// The order is the drawing order, left to right. The row's width follows from the count, so icons
// can be added here alone.
std::vector<Icon> icons(MenuBarStripMock::Extras extras)
{
    if (extras == MenuBarStripMock::Extras::full) {
        return {battery, wifi, search, toggles};
    }
    return {wifi, toggles};
}

constexpr double labelPadding = 6;
constexpr double iconPadding = 7;
constexpr double iconWidth = 18;
constexpr double rightPadding = 10;

} // namespace

MenuBarStripMock::MenuBarStripMock(FeatureMenuBar::MenuBarLabelContent content, CorlaEngine::MenuBarStyle style,
                                   CorlaEngine::MenuBarTint tint, Extras extras, Background background,
                                   bool isHighlighted, Platform::AppearanceSettings appearance, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), style_(style), tint_(tint), extras_(extras),
      background_(background), isHighlighted_(isHighlighted), appearance_(appearance)
{
    // Only the height is fixed; the 480 of sizeHint() is a preferred width that a layout may
    // override.
    setFixedHeight(static_cast<int>(height));
}

corla::PaletteVariant MenuBarStripMock::variant(const Platform::AppearanceSettings& a)
{
    const bool increased = a.contrast == Platform::ColorSchemeContrast::increased;
    if (a.colorScheme == Platform::ColorScheme::dark) {
        return increased ? corla::PaletteVariant::darkIncreasedContrast : corla::PaletteVariant::dark;
    }
    return increased ? corla::PaletteVariant::lightIncreasedContrast : corla::PaletteVariant::light;
}

// Contrast matters only in light mode: black at 217 of 255, about 85 %, becomes solid black. Dark
// mode is white either way.
QColor MenuBarStripMock::ink(const Platform::AppearanceSettings& a)
{
    if (a.colorScheme == Platform::ColorScheme::dark) {
        return Qt::white;
    }
    return a.contrast == Platform::ColorSchemeContrast::increased ? QColor(Qt::black) : QColor(0, 0, 0, 217);
}

// The instant is fixed, but its text follows the system's locale and time zone. Fractions of a
// second are dropped, and the brief strip leaves out the date.
QString MenuBarStripMock::clockText() const
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(fixtureDate()));
    const QString time = locale_.toString(at.time(), QLocale::ShortFormat);
    if (extras_ == Extras::brief) {
        return time;
    }
    const QString date = locale_.toString(at.date(), QStringLiteral("ddd d MMM"));
    return date + QStringLiteral("  ") + time;
}

QSize MenuBarStripMock::sizeHint() const { return {480, static_cast<int>(height)}; }

void MenuBarStripMock::paintStrip(QPainter& p, const QRectF& rect) const
{
    // Paired with the restore at the end, so a caller's painter gets its pen, font and render
    // hints back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = appearance_.colorScheme == Platform::ColorScheme::dark;
    switch (background_.kind) {
    case Background::Kind::vivid: p.fillRect(rect, background_.color); break;
    case Background::Kind::bar: p.fillRect(rect, dark ? QColor(0, 0, 0, 82) : QColor(255, 255, 255, 158)); break;
    case Background::Kind::transparent: break;
    }
    const QColor inkColor = ink(appearance_);
    const FeatureMenuBar::MenuBarLabelImage label =
        FeatureMenuBar::MenuBarLabelRenderer::image(content_, style_, tint_, variant(appearance_), locale_);
    // A template image carries only a shape and takes the ink colour; a coloured label keeps its
    // own colours.
    const FeatureMenuBar::MenuBarLabelImage shown = label.isTemplate ? label.tinted(inkColor) : label;

    QFont clockFont = corla::widgets::Theme::font(corla::TextStyle::subheadline, corla::FontWeight::medium);
    clockFont.setPixelSize(13);
    const QString clock = clockText();
    const double clockWidth = QFontMetricsF(clockFont).horizontalAdvance(clock);
    const std::vector<Icon> iconList = icons(extras_);
    const double labelWidth = shown.points.width() + 2 * labelPadding;
    // This sum must match the steps of x below, or the clock misses its right margin. Four icons
    // take 4 * (18 + 2 * 7) = 128 points, followed by 7 more before the clock and 10 after it.
    const double rowWidth =
        labelWidth + double(iconList.size()) * (iconWidth + 2 * iconPadding) + iconPadding + clockWidth + rightPadding;
    // In a rectangle too narrow for the row the clock stays in place and the label runs out past
    // the left edge.
    double x = rect.right() - rowWidth;
    const double midY = rect.center().y();

    const QRectF labelBox(x, midY - 11, labelWidth, 22);
    if (isHighlighted_) {
        QPainterPath pill;
        pill.addRoundedRect(labelBox, 6, 6);
        p.fillPath(pill, dark ? QColor(255, 255, 255, 56) : QColor(0, 0, 0, 26));
    }
    const bool sharp = p.device() != nullptr && p.device()->devicePixelRatioF() >= 2;
    // The double-size bitmap is used only on a device with a ratio of 2 or more, and only if there
    // is one. With no bitmap at all the label's space stays empty.
    const std::optional<QImage>& image = sharp && shown.scale2 ? shown.scale2 : shown.scale1;
    if (image) {
        p.drawImage(QRectF(QPointF(x + labelPadding, midY - shown.points.height() / 2), shown.points), *image);
    }
    x += labelWidth;

    QFont iconFont(corla::Symbols::iconFamily());
    iconFont.setPixelSize(16);
    p.setFont(iconFont);
    p.setPen(inkColor);
    for (const Icon& icon : iconList) {
        x += iconPadding;
        p.drawText(QRectF(x, rect.top(), iconWidth, rect.height()), Qt::AlignCenter, QString(QChar(icon.glyph)));
        x += iconWidth + iconPadding;
    }
    x += iconPadding;
    p.setFont(clockFont);
    // The spare point of width keeps rounding from clipping the last character.
    p.drawText(QRectF(x, rect.top(), clockWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, clock);
    p.restore();
}

void MenuBarStripMock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintStrip(p, QRectF(rect()));
}

} // namespace SnapshotKit
