#pragma once

#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Store/GlanceReading.h"

namespace FeatureSettings {

/// The desktop widget's LCD value face in miniature: a case around a liquid-crystal panel
/// with three page bars and a "DEMO" box on top, the value in segment digits (with the trend
/// indicator beside it in the medium size), and the unit and the reading's age as legends.
/// A fresh urgent low turns the panel red. Composed from the shared LCD components; it holds
/// no state and takes every age from the reading's own `now`; it is a picture only.
struct LCDWidgetPreview {
    CorlaEngine::GlanceReading reading;
    CorlaEngine::WidgetSize size = CorlaEngine::WidgetSize::small;

    static const corla::LCDStyle& urgentLowLight();
    static const corla::LCDStyle& urgentLowDark();

    static constexpr double caseWidth = 10;
    static constexpr double panelCornerRadius = 14;
    static constexpr double caseCornerRadius = 24;
    static constexpr double trendSide = 88;

    bool isMedium() const { return size == CorlaEngine::WidgetSize::medium; }
    double digitHeight() const { return isMedium() ? 58 : 46; }
    /// The style of everything on the panel.
    corla::LCDStyle displayStyle(bool isDark) const;
    /// The style of the digits: `displayStyle`, dimmed without a fresh value.
    corla::LCDStyle digitStyle(bool isDark) const;
    /// The trend the indicator shows (medium size): unknown without a fresh value.
    corla::TrendArrow shownTrend() const;
    /// The right-hand legend: the lowercased age, or the lost signal with its short age.
    QString ageText(const QLocale& locale) const;

    QSizeF sizeThatFits(const corla::RenderContext&) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace FeatureSettings
