#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Store/GlanceReading.h"

namespace FeatureSettings {

/// The desktop widget's glass value face in miniature, composed from the shared reading
/// views: the person's name, the demo tag and the page dots; the value with its trend badge
/// and the trend line (and a 3-hour sparkline in the medium size); the age, the change
/// (medium) and a status chip. A fresh urgent low washes the pane in its colour. It holds no
/// state and takes every age from the reading's own `now`; it is a picture only.
struct GlassWidgetPreview {
    CorlaEngine::GlanceReading reading;
    CorlaEngine::WidgetSize size = CorlaEngine::WidgetSize::small;

    static constexpr double cornerRadius = 24;
    static constexpr double inset = 14;
    static constexpr double headerHeight = 22;
    static constexpr double footerHeight = 18;
    static constexpr double sparklineWindow = 10'800;

    static const corla::CorlaFont& nameFont();
    static const corla::CorlaFont& trendFont();
    static const corla::CorlaFont& footnoteFont();

    /// A value that is fresh: the badge is current and the trend line primary.
    bool isCurrent() const { return reading.isCurrent(); }
    /// The value on show: none once the signal is lost.
    std::optional<double> shownValue() const;
    /// The trend on show: unknown without a shown value or trend.
    corla::TrendArrow shownTrend() const;
    /// A fresh urgent low: the wash is drawn.
    bool showsUrgentWash() const;
    /// The status chip of the footer, when the band is worth one.
    bool showsStatusChip() const;
    /// The footer's left side names the last reading's clock time instead of its age.
    bool showsLastReadingTime() const;
    /// Gradient top, bottom and rim opacities of the wash for a variant.
    struct WashOpacities {
        double top;
        double bottom;
        double rim;
    };
    static WashOpacities washOpacities(corla::PaletteVariant variant);
    /// The person's name as the header shows it in the preview's own frame: whole, cut with
    /// an ellipsis where the demo tag and the page dots leave too little room, or empty.
    QString shownName(const corla::RenderContext& context) const;

    QSizeF sizeThatFits(const corla::RenderContext&) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }

private:
    /// Where the header's parts go in `row`, from the trailing edge in.
    struct Header {
        double dotsLeft = 0;
        std::optional<QRectF> demoTag;
        QRectF name;
        QString nameText;
    };
    Header header(const QRectF& row, const corla::RenderContext& context) const;
    void paintHeader(QPainter& painter, const QRectF& row, const corla::RenderContext& context) const;
    void paintValueRow(QPainter& painter, const QRectF& area, const corla::RenderContext& context) const;
    void paintFooter(QPainter& painter, const QRectF& row, const corla::RenderContext& context) const;
};

} // namespace FeatureSettings
