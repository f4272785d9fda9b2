#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "FeatureWidget/State/WidgetFace.h"
#include "FeatureWidget/State/WidgetState.h"

#include <optional>

namespace FeatureWidget {

/// The glass skin: the widget as one pane of glass with continuous corners. A reading shows
/// a header (a title for the face, the demo tag, the page dots), the face (the large value
/// with its badge and caption, the trend with its changes, or a sparkline) and a footer
/// (the age and a chip); without a reading a message fills the pane. A fresh urgent low
/// washes the pane in its colour. It keeps no state and handles no input.
///
/// Without a compositing manager a translucent window shows black where it is clear, so
/// the pane is then drawn solid, exactly as under Reduce Transparency.
struct GlassWidget {
    WidgetState state;
    WidgetFace face = WidgetFace::value;
    CorlaEngine::WidgetSize size = CorlaEngine::WidgetSize::small;
    /// Whether a compositing manager draws the window's translucency.
    bool isCompositing = true;

    // Dimensions, points.
    static constexpr double cornerRadius = 24;
    static constexpr double inset = 14;
    static constexpr double headerHeight = 22;
    static constexpr double headerSpacing = 8;
    static constexpr double faceMargin = 6;
    static constexpr double footerHeight = 18;
    static constexpr double footerSpacing = 5;
    static constexpr double faceOffset = 14;
    static constexpr double valueSparklineWindow = 10'800;
    static constexpr double graphWindow = 43'200;

    bool isMedium() const { return size == CorlaEngine::WidgetSize::medium; }
    /// A fresh reading in the urgent-low band: the wash and border are drawn.
    bool showsUrgentWash() const;
    /// The palette variant of the wash: the plain variant of the appearance, not the one for
    /// marks on glass.
    static corla::PaletteVariant washVariant(const corla::RenderContext& context);
    /// The wash's gradient (top, bottom) and border opacities for a variant.
    struct WashOpacities {
        double top;
        double bottom;
        double border;
    };
    static WashOpacities washOpacities(corla::PaletteVariant variant);

    /// How far the header's title shrinks with its unit before it leaves the unit out: value
    /// 14.3 pt and unit 9.2 pt for the medium size's 17 and 11.
    static constexpr double smallestScaleWithUnit = 0.84;
    /// How far the title shrinks without its unit (value 10.2 pt) before it leaves the arrow
    /// out too: the widest title the widget shows, a stale "HI" in mmol/L with its arrow beside
    /// the demo tag on the small graph face, takes 0.64 of its size.
    static constexpr double smallestTitleScale = 0.6;

    /// The header row laid out for a face: the right-hand items from the right edge in (the
    /// page dots, the demo tag, the "12 h" caption), and the title beside them. The title is
    /// the value with its unit as the medium size shows it (value 17 pt, unit 11 pt); where
    /// that is too wide, value and unit shrink together, down to `smallestScaleWithUnit`;
    /// only a title that cannot fit with its unit even then leaves the unit out, the value
    /// (with its arrow and marks) shrinking again, down to `smallestTitleScale`; where even
    /// that is too wide the arrow goes too and the value alone shrinks as far as its box asks.
    /// A glucose value is never cut: a "25…" for 250 would be read as a number.
    struct Header {
        QRectF title;
        corla::GlucoseValueSize titleSize = corla::GlucoseValueSize::compact;
        bool titleShowsUnit = true;
        /// False where the graph face's title leaves its trend arrow out to keep the value whole.
        bool titleShowsArrow = true;
        /// Below 1 where the title shrinks to fit.
        double titleScale = 1;
        /// The width the title's form takes (before any scale).
        double titleWidth = 0;
        std::optional<QRectF> caption;
        std::optional<QRectF> demo;
        QRectF dots;
    };
    Header header(const QRectF& row, WidgetFace shown, const corla::RenderContext& context) const;
    /// The face's title in its header (the pictures' tests look for ink outside its box).
    void paintTitle(QPainter& painter, const Header& header, WidgetFace shown,
                    const corla::RenderContext& context) const;

    /// The value face's large value (a reading only), and the scale it is drawn at in a face
    /// area of `width`: below 1 where the value with its unit is wider, the two shrinking
    /// together rather than running past the pane's edge.
    corla::GlucoseValueView valueFaceValue() const;
    double valueFaceScale(double width, const corla::RenderContext& context) const;

    /// The chip at the end of the footer.
    enum class Chip { none, status, attention };
    Chip chip() const;

    /// The footer row of a reading laid out: the chip from the right edge in, and the age in
    /// the room left beside it. A fresh age with no room for its words ("1 min ago") takes
    /// its short form ("1 min"), cut with an ellipsis only where even that has no room; a
    /// lost signal's "Last reading at" leaves its words before the clock time.
    struct Footer {
        std::optional<QRectF> chip;
        /// The room the age has, and what it takes of it.
        QRectF ageRoom;
        QRectF age;
        /// The words drawn in place of the age label where they are fitted as a line of their
        /// own (the lost signal's clock time, a fresh age with no room); none: the label.
        std::optional<QString> ageText;
        /// The medium value face's "·" and five-minute change after the age.
        std::optional<QRectF> dot;
        std::optional<QRectF> delta;
    };
    Footer footer(const QRectF& row, const corla::RenderContext& context) const;

    /// The context of the pane: the reading dates' clock offset, and the solid glass when
    /// nothing composites.
    corla::RenderContext paneContext(const corla::RenderContext& context) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
    std::optional<corla::Date> nextRedraw(const corla::RenderContext& context) const;
    QString helpText(const corla::RenderContext& context) const;

    static QString faceChannel() { return QStringLiteral("widget.glass.face"); }
    static QString washChannel() { return QStringLiteral("widget.glass.wash"); }

private:
    void paintReading(QPainter& painter, const QRectF& area, const corla::RenderContext& context) const;
    void paintHeaderTitle(QPainter& painter, const QRectF& row, WidgetFace shown,
                          const corla::RenderContext& context) const;
    QSizeF titleSize(const Header& header, WidgetFace shown, const corla::RenderContext& context) const;
    void paintFace(QPainter& painter, const QRectF& area, WidgetFace shown, const corla::RenderContext& context) const;
    void paintFooter(QPainter& painter, const QRectF& row, const corla::RenderContext& context) const;
    void paintWash(QPainter& painter, const QRectF& rect, double opacity, const corla::RenderContext& context) const;
};

} // namespace FeatureWidget
