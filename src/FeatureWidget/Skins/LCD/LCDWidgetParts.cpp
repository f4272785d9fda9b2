/*
 * Draws the parts of the LCD skin: legends, the page indicator, the message screen and the case.
 * For a legend, lines() breaks the text, sizeIn() measures those lines, and paint() calls both
 * with the same width so that the measured box and the drawn lines agree. The message screen
 * builds its legends on demand and places them with layoutMessage(), which measures at the width
 * they are painted in. The case is drawn in two passes around the content, and both take their
 * colours from colors().
 */
#include "FeatureWidget/Skins/LCD/LCDWidgetParts.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/LCD/LCDInk.h"
#include "CorlaDesign/LCD/SevenSegmentDisplay.h"

#include <QLinearGradient>

#include <algorithm>

namespace FeatureWidget {

using corla::AccessibleText;
using corla::RenderContext;

// ---------------------------------------------------------------------------------------
// Legend

corla::CorlaFont LCDLegend::font() const
{
    corla::CorlaFont f;
    f.pointSize = size;
    f.weight = corla::FontWeight::heavy;
    f.design = corla::FontDesign::rounded;
    f.monospacedDigits = true;
    f.tracking = size <= 12 ? 0.4 : 0;
    return f;
}

QColor LCDLegend::color() const
{
    return corla::LCDInk::withOpacity(style.segment, 0.82);
}

// Fills lines greedily: a word joins the current line while the joined text fits, otherwise that
// line is closed and the word starts the next. Empty parts are skipped, so a run of spaces
// collapses to one, and wrapping a text without words gives an empty list.
QStringList LCDLegend::lines(std::optional<double> width) const
{
    const corla::CorlaFont f = font();
    // Without a width there is nothing to break against, so even a wrapping legend comes back
    // whole, with its spaces untouched.
    if (!wraps || !width) {
        return {text};
    }
    // The box takes its inset on both sides: a boxed legend 60 points wide has 60 - 6 = 54 for
    // text. The floor stops a narrower width from giving negative room.
    const double room = std::max(0.0, *width - (boxed ? 2 * boxInset : 0));
    QStringList result;
    QString line;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words[i] : line + u' ' + words[i];
        // An empty line takes its word whatever the width, so a word wider than the room gets a
        // line of its own instead of being split.
        if (line.isEmpty() || corla::TextLine::width(candidate, f) <= room) {
            line = candidate;
            continue;
        }
        result << line;
        line = words[i];
        // Reached only with another word waiting, so a text that fills exactly three lines ends
        // without an ellipsis.
        if (result.size() == maximumLines) {
            // The rest does not fit in three lines: the third ends with an ellipsis.
            QString last = result.back();
            // The empty test ends the loop when not even the ellipsis fits; the line is then the
            // ellipsis alone.
            while (!last.isEmpty() && corla::TextLine::width(last + u'…', f) > room) {
                last.chop(1);
            }
            result.back() = last + u'…';
            return result;
        }
    }
    if (!line.isEmpty()) {
        result << line;
    }
    return result;
}

// The width is that of the widest line, not the width asked for. The height counts at least one
// line, so a wrapped text without words still takes a row. A box adds 6 points of width and no
// height.
QSizeF LCDLegend::sizeIn(std::optional<double> width) const
{
    const corla::CorlaFont f = font();
    const QStringList all = lines(width);
    double widest = 0;
    for (const QString& l : all) {
        widest = std::max(widest, corla::TextLine::width(l, f));
    }
    const double lineHeight = corla::TextLine::ascent(f) + corla::TextLine::descent(f);
    return {widest + (boxed ? 2 * boxInset : 0), lineHeight * static_cast<double>(std::max<qsizetype>(1, all.size()))};
}

QSizeF LCDLegend::sizeThatFits(const RenderContext&) const
{
    return sizeIn(std::nullopt);
}

void LCDLegend::paint(QPainter& painter, const QRectF& rect, const RenderContext&) const
{
    const corla::CorlaFont f = font();
    const QStringList all = lines(wraps ? std::optional<double>(rect.width()) : std::nullopt);
    const QSizeF own = sizeIn(wraps ? std::optional<double>(rect.width()) : std::nullopt);
    // Centred in its frame: a non-wrapping legend keeps its own width even in a smaller one.
    const QRectF box(rect.center().x() - own.width() / 2, rect.center().y() - own.height() / 2, own.width(),
                     own.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color());
    const double lineHeight = corla::TextLine::ascent(f) + corla::TextLine::descent(f);
    // Each line is centred by its own width. Adding the ascent turns the top of a line into its
    // baseline, which is where the text is drawn from.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const double width = corla::TextLine::width(all[i], f);
        corla::TextLine::draw(painter,
                              QPointF(box.center().x() - width / 2,
                                      box.top() + static_cast<double>(i) * lineHeight + corla::TextLine::ascent(f)),
                              all[i], f);
    }
    if (boxed) {
        QPen frame(corla::LCDInk::withOpacity(style.segment, 0.7), 1);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        // Half the 1-point pen as inset keeps the whole stroke inside the measured box.
        painter.drawPath(corla::insetContinuousRoundedRect(box, 2, 0.5));
    }
    painter.restore();
}

AccessibleText LCDLegend::accessibility(const RenderContext&) const
{
    return {text, {}, corla::AccessibleRole::staticText};
}

// ---------------------------------------------------------------------------------------
// Page indicator

QRectF LCDPageIndicator::bar(WidgetFace face, QSizeF size)
{
    // The 6 is two gaps of 3 points. On the 27-point canvas a bar is (27 - 6) / 3 = 7 wide, so the
    // bars start at 0, 10 and 20 and the last ends at 27. The raw value of the face is its
    // position.
    const double width = (size.width() - 6) / 3;
    return {rawValue(face) * (width + 3), (size.height() - 3) / 2, width, 3};
}

QSizeF LCDPageIndicator::sizeThatFits(const RenderContext&) const
{
    return canvas;
}

void LCDPageIndicator::paint(QPainter& painter, const QRectF& rect, const RenderContext&) const
{
    // The canvas keeps its fixed size: it sits at the left edge of the frame and is centred only
    // vertically.
    const QRectF area(rect.left(), rect.center().y() - canvas.height() / 2, canvas.width(), canvas.height());
    QPainterPath lit;
    QPainterPath ghost;
    for (WidgetFace face : allWidgetFaces) {
        (face == current ? lit : ghost).addRect(bar(face, canvas).translated(area.topLeft()));
    }
    corla::LCDInk::draw(lit, ghost, style, 24, painter);
}

AccessibleText LCDPageIndicator::accessibility(const RenderContext&) const
{
    return {};
}

// ---------------------------------------------------------------------------------------
// Message

std::optional<LCDLegend> LCDMessage::detailLegend() const
{
    if (!detail) {
        return std::nullopt;
    }
    return LCDLegend{*detail, style, 9.5, false, true};
}

namespace {

struct MessageLayout {
    QRectF dashes;
    QRectF title;
    QRectF detail;
};

// Stacks dashes, title and detail and centres the stack vertically, so one taller than the frame
// runs over equally at top and bottom. Texts get 4 points of margin on each side. Without a detail
// its rectangle stays empty, and paint() doesn't use it.
MessageLayout layoutMessage(const LCDMessage& m, const QRectF& rect)
{
    const QSizeF dashes = corla::SevenSegmentDisplay::size(3, LCDMessage::dashHeight);
    const double textWidth = std::max(0.0, rect.width() - 8);
    const QSizeF title = m.titleLegend().sizeIn(textWidth);
    const auto detail = m.detailLegend();
    const QSizeF detailSize = detail ? detail->sizeIn(textWidth) : QSizeF();
    // The 2-point gap belongs to the detail; counting it without one would push the dashes and
    // title 1 point above the centre.
    const double height = dashes.height() + 8 + title.height() + (detail ? 2 + detailSize.height() : 0);
    double y = rect.center().y() - height / 2;
    MessageLayout l;
    l.dashes = QRectF(rect.center().x() - dashes.width() / 2, y, dashes.width(), dashes.height());
    y += dashes.height() + 8;
    l.title = QRectF(rect.left() + 4, y, textWidth, title.height());
    y += title.height() + 2;
    if (detail) {
        l.detail = QRectF(rect.left() + 4, y, textWidth, detailSize.height());
    }
    return l;
}

} // namespace

QSizeF LCDMessage::sizeThatFits(const RenderContext&) const
{
    const QSizeF dashes = corla::SevenSegmentDisplay::size(3, dashHeight);
    const QSizeF title = titleLegend().sizeIn(std::nullopt);
    // The 8 added to the title's width is the margin layoutMessage() takes off again, so at this
    // width the title fits on one line.
    return {std::max(dashes.width(), title.width() + 8), dashes.height() + 8 + title.height()};
}

void LCDMessage::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const MessageLayout l = layoutMessage(*this, rect);
    corla::SevenSegmentDisplay(QStringLiteral("---"), dashHeight, style, 3).paint(painter, l.dashes, context);
    titleLegend().paint(painter, l.title, context);
    if (const auto d = detailLegend()) {
        d->paint(painter, l.detail, context);
    }
    // The legend has no part in the centred stack. Its frame is its own ideal size, which puts its
    // right and top edges exactly on those of the screen area.
    if (isDemo) {
        const LCDLegend demo = demoLegend();
        const QSizeF size = demo.sizeThatFits(context);
        demo.paint(painter, QRectF(rect.right() - size.width(), rect.top(), size.width(), size.height()), context);
    }
}

AccessibleText LCDMessage::accessibility(const RenderContext&) const
{
    return {title, detail.value_or(QString()), corla::AccessibleRole::staticText};
}

// ---------------------------------------------------------------------------------------
// Case

namespace LCDCase {

Colors colors(bool isDark)
{
    using corla::LCDStyle;
    if (isDark) {
        return {LCDStyle::rgb(52, 52, 58), LCDStyle::rgb(30, 30, 34), 0.22, 0.6};
    }
    return {LCDStyle::rgb(244, 243, 240), LCDStyle::rgb(217, 215, 210), 0.9, 0.16};
}

void paintBody(QPainter& painter, const QRectF& rect, double cornerRadius, bool isDark)
{
    const Colors c = colors(isDark);
    QLinearGradient body(rect.topLeft(), rect.bottomLeft());
    body.setColorAt(0, c.top);
    body.setColorAt(1, c.bottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(corla::continuousRoundedRect(rect, cornerRadius), body);
    painter.restore();
}

void paintRim(QPainter& painter, const QRectF& rect, double cornerRadius, bool isDark)
{
    const Colors c = colors(isDark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps a clip the caller has already set; the restore at the end removes this
    // one.
    painter.setClipPath(corla::continuousRoundedRect(rect, cornerRadius), Qt::IntersectClip);
    // The white fades out at half the height. The gradient holds its last colour beyond that, so
    // the lower half of the rim gets no highlight.
    QLinearGradient highlight(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, static_cast<float>(c.highlightOpacity)));
    highlight.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(highlight), 1));
    painter.drawPath(corla::insetContinuousRoundedRect(rect, cornerRadius, 0.5));
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, static_cast<float>(c.edgeOpacity)), 0.5));
    // Each stroke is inset by half its pen, 0.5 for the 1-point highlight and 0.25 for this line,
    // so both end flush with the outline. The dark edge goes last and lies over the highlight.
    painter.drawPath(corla::insetContinuousRoundedRect(rect, cornerRadius, 0.25));
    painter.restore();
}

} // namespace LCDCase

} // namespace FeatureWidget
