/*
 * Small building blocks for the dashboard's faces: a painted symbol, a factory for wrapping
 * labels, and a centred caption made with that factory. The symbol repaints itself when the theme
 * changes and looks its colours up at each paint, so it stores no resolved colour.
 */
#include "FeatureDashboard/Views/Parts.h"

#include "FeatureDashboard/Views/DashboardSymbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace FeatureDashboard {

using corla::widgets::Ink;
using corla::widgets::TextLabel;
using corla::widgets::Theme;

SymbolGlyph::SymbolGlyph(Theme& theme, std::string name, double glyphSize, QSizeF frame, Ink ink,
                         std::optional<corla::CorlaColor> circle, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , name_(std::move(name))
    , glyphSize_(glyphSize)
    , frame_(frame)
    , ink_(ink)
    , circle_(circle)
{
    // Needs the frame set by the initialiser list. A fractional frame is rounded up, so 20.5
    // becomes 21 and nothing is cut off.
    setFixedSize(sizeHint());
    setAccessibleName(QString());
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void SymbolGlyph::setName(std::string name)
{
    name_ = std::move(name);
    // A repaint is enough, since the size depends on the frame and not on the name.
    update();
}

QSize SymbolGlyph::sizeHint() const
{
    return {static_cast<int>(std::ceil(frame_.width())), static_cast<int>(std::ceil(frame_.height()))};
}

void SymbolGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), frame_);
    if (circle_) {
        // The shorter side is the diameter: a 40 by 30 frame gets a circle of 30, starting 5 from
        // the left. It is filled before the symbol, which would otherwise be covered.
        const double side = std::min(r.width(), r.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme_.chrome(*circle_));
        painter.drawEllipse(QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
    }
    const QRectF box(r.center().x() - glyphSize_ / 2, r.center().y() - glyphSize_ / 2, glyphSize_, glyphSize_);
    paintSymbol(painter, name_, box, corla::widgets::inkColor(ink_, theme_));
}

TextLabel* wrappingLabel(Theme& theme, const QString& text, corla::TextStyle style, Ink ink, Qt::Alignment alignment,
                         std::optional<corla::FontWeight> weight, QWidget* parent)
{
    auto* label = new TextLabel(theme, text, style, ink, weight, parent);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // A new policy has this off, and without it layouts would not ask how tall the wrapped text is
    // at their width.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

const QString Disclaimer::text = QStringLiteral(
    "Quarnel Brenlowe is unofficial and not affiliated with Abbott. It is not a medical device: don\u2019t base "
    "treatment decisions on it.");

Disclaimer::Disclaimer(Theme& theme, QWidget* parent)
    : QWidget(parent)
{
    auto* label = wrappingLabel(theme, text, corla::TextStyle::caption, Ink::secondary, Qt::AlignHCenter);
    label->setMaximumWidth(maximumTextWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The large stretch gives the label nearly all the width until it reaches its maximum; the
    // side stretches then share the rest. In a row of 700 the label takes 460 and each side 120.
    row->addWidget(label, 1000);
    row->addStretch(1);
    setAccessibleName(text);
}

} // namespace FeatureDashboard
