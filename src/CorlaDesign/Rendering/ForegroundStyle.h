#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <QColor>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corla {

/// The hierarchical text colours of the desktop: primary for content, secondary for
/// supporting text, tertiary for what is withdrawn. Black or white at a level of opacity
/// per appearance, stronger under increased contrast and on glass.
enum class ForegroundStyle { primary, secondary, tertiary };

QColor foregroundColor(ForegroundStyle style, const RenderContext& context);

/// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);
/// Channel-wise mix from `a` to `b` (alpha included); `t` clamped to 0…1.
QColor mixColors(const QColor& a, const QColor& b, double t);

/// A colour a view moves smoothly when it changes: four animation channels (red, green,
/// blue, alpha) under one key prefix, so a change of colour cross-fades in the host.
namespace AnimatedColor {
/// The channels that follow `target`.
void appendChannels(std::vector<AnimationChannel>& channels, const QString& prefix, const QColor& target,
    const Corla::Animation& animation);
/// The colour the channels stand at now.
QColor current(const RenderContext& context, const QString& prefix, const QColor& target);
} // namespace AnimatedColor

/// Text broken into lines of at most `width` points at spaces (a word longer than a line
/// gets a line of its own, never cut). Lines never end with an ellipsis.
struct WrappedText {
    QString text;
    CorlaFont font;

    QStringList lines(double width) const;
    double lineHeight() const;
    /// The width of the longest line when no line is broken.
    double idealWidth() const;
    QSizeF sizeFor(double width) const;
    /// Draws the lines from the top of `rect`, each aligned as asked.
    void paint(
        QPainter& painter, const QRectF& rect, const QColor& color, Qt::Alignment alignment = Qt::AlignLeft) const;
};

/// One line of text with its box: ascent above the baseline, descent below.
void drawTextLine(QPainter& painter, const QRectF& box, const QString& text, const CorlaFont& font, const QColor& color,
    Qt::Alignment alignment = Qt::AlignLeft);

/// The look of a push button drawn inside a view: bordered (a quiet fill) or bordered
/// prominent (the tint's fill with white text). The host places a real button over it.
struct PushButtonLook {
    enum class Kind { bordered, borderedProminent };
    enum class ControlSize { small, regular, large };

    QString title;
    Kind kind = Kind::bordered;
    ControlSize controlSize = ControlSize::regular;
    std::optional<QColor> tint;

    CorlaFont font() const;
    QSizeF sizeThatFits() const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
};

} // namespace corla
