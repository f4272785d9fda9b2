#pragma once

#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "FeatureWidget/State/WidgetFace.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace FeatureWidget {

/// A word or two printed in the screen's ink, shown as given. A non-wrapping legend always
/// takes its full one-line width (the skin's fallbacks decide which legends are shown); a
/// wrapping one breaks between words into at most three lines.
struct LCDLegend {
    QString text;
    corla::LCDStyle style = corla::LCDStyle::lemon();
    double size = 9.5;
    bool boxed = false;
    bool wraps = false;

    static constexpr int maximumLines = 3;
    static constexpr double boxInset = 3;

    /// Heavy, rounded, equal digits; 0.4 pt of tracking up to 12 pt, none above.
    corla::CorlaFont font() const;
    QColor color() const;
    /// The lines the text takes in `width` (one line unless it wraps; the third line of a
    /// longer text ends with an ellipsis).
    QStringList lines(std::optional<double> width) const;
    /// The size in `width` (none: the ideal, one line per paragraph).
    QSizeF sizeIn(std::optional<double> width) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// Three bars that show which face is up: the current face's lit, the others ghosts.
struct LCDPageIndicator {
    WidgetFace current = WidgetFace::value;
    corla::LCDStyle style = corla::LCDStyle::lemon();

    static constexpr QSizeF canvas{27, 6};
    /// The bar of a face in a canvas of `size`.
    static QRectF bar(WidgetFace face, QSizeF size);

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The screen shown when there is no reading: dashes over a title and an optional detail,
/// with the boxed "DEMO" legend in the top trailing corner in demo mode.
struct LCDMessage {
    QString title;
    std::optional<QString> detail;
    corla::LCDStyle style = corla::LCDStyle::lemon();
    bool isDemo = false;

    static constexpr double dashHeight = 34;

    LCDLegend titleLegend() const { return {title, style, 11, false, true}; }
    std::optional<LCDLegend> detailLegend() const;
    LCDLegend demoLegend() const { return {QStringLiteral("DEMO"), style, 9.5, true, false}; }

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The moulded case around the screen; its colours follow the colour scheme alone.
namespace LCDCase {

struct Colors {
    QColor top;
    QColor bottom;
    double highlightOpacity = 0;
    double edgeOpacity = 0;
};
Colors colors(bool isDark);

/// Behind the content: the body gradient.
void paintBody(QPainter& painter, const QRectF& rect, double cornerRadius, bool isDark);
/// Over the content: the highlight along the upper rim and the outer edge.
void paintRim(QPainter& painter, const QRectF& rect, double cornerRadius, bool isDark);

} // namespace LCDCase

} // namespace FeatureWidget
