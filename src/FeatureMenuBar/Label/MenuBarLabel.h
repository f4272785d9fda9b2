#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"
#include "FeatureMenuBar/Label/MenuBarLabelParts.h"

namespace FeatureMenuBar {

/// The tray item's picture: one line 18 high with the value, its trend or change and the state
/// of the data. Its width is held by a hidden template of the widest usual content, so the item
/// does not jump from one reading to the next; the real content sits against the right edge.
struct MenuBarLabel {
    MenuBarLabelContent content;
    CorlaEngine::MenuBarStyle style = CorlaEngine::MenuBarStyle::valueAndArrow;
    CorlaEngine::MenuBarTint tint = CorlaEngine::MenuBarTint::color;
    /// The panel's ink (set by the renderer); black at 85 % by default.
    QColor ink = QColor::fromRgbF(0, 0, 0, 0.85f);
    /// Pixels per point of the image drawn (keylines are one device pixel).
    double displayScale = 1;

    static constexpr double height = 18;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;

    /// The spoken label of the whole picture.
    QString spokenLabel(const QLocale& locale) const;
    /// The text of a value: "LO" below 40, "HI" above 400, else the number in the unit.
    static QString valueText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale);
    /// The parts an urgent-low pill shows for a reading in this label's style.
    LabelParts::UrgentPill::Parts pillParts(double mgdL, corla::TrendArrow trend, std::optional<double> deltaMgdL,
                                            const QLocale& locale) const;

    /// The width the hidden template reserves (layout and pill), points.
    double templateWidth(const corla::RenderContext& context) const;
};

} // namespace FeatureMenuBar
