/*
 * Lays out drawn views in rows and columns and draws single-line and wrapped text as views of the
 * same shape. Each container asks its items for their sizes, once to measure and again to paint,
 * so an item has to give the same size for the same context. Speech and animation channels are
 * gathered from the items by two shared helpers, whatever the direction of the stack.
 */
#include "FeatureDashboard/Views/Stacks.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Rendering/PaintClip.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace FeatureDashboard {

using corla::AccessibleText;
using corla::AnimationChannel;
using corla::RenderContext;

namespace {
// Merges the items into one spoken group. The labels and values that are not empty go into the
// sentence in item order, and the as-written parts of all items guide both joins.
AccessibleText joined(const std::vector<corla::AnyView>& items, const RenderContext& context)
{
    QStringList parts;
    QStringList withoutAge;
    QStringList asWritten;
    bool ages = false;
    for (const corla::AnyView& item : items) {
        const AccessibleText a = item.accessibility(context);
        asWritten << a.asWritten;
        for (const QString& part : {a.label, a.value}) {
            if (!part.isEmpty()) {
                parts << part;
            }
        }
        // The steady parts are collected from every item, but the second sentence is filled in
        // only if at least one item has a withoutAge text of its own.
        ages = ages || !a.withoutAge.isEmpty();
        if (const QString steady = a.heardPart(); !steady.isEmpty()) {
            withoutAge << steady;
        }
    }
    return {corla::SpokenText::join(parts, asWritten), QString(), corla::AccessibleRole::group,
            ages ? corla::SpokenText::join(withoutAge, asWritten) : QString(), asWritten};
}

std::vector<AnimationChannel> channels(const std::vector<corla::AnyView>& items, const RenderContext& context)
{
    std::vector<AnimationChannel> all;
    for (const corla::AnyView& item : items) {
        auto more = item.animationChannels(context);
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}
} // namespace

QSizeF HRow::sizeThatFits(const RenderContext& context) const
{
    double width = 0;
    double height = 0;
    for (const corla::AnyView& item : items) {
        const QSizeF s = item.sizeThatFits(context);
        width += s.width();
        height = std::max(height, s.height());
    }
    // The size is unsigned, so size() - 1 on an empty row would wrap to a huge number.
    if (!items.empty()) {
        width += spacing * static_cast<double>(items.size() - 1);
    }
    return {width, height};
}

void HRow::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QSizeF total = sizeThatFits(context);
    // Items 30 and 50 wide with a spacing of 8 total 88; in a rect from 0 to 100 they start at 50
    // - 44 = 6 and 6 + 38 = 44.
    double x = rect.center().x() - total.width() / 2;
    for (const corla::AnyView& item : items) {
        const QSizeF s = item.sizeThatFits(context);
        const QRectF frame(x, rect.center().y() - s.height() / 2, s.width(), s.height());
        if (!corla::isClippedAway(painter, frame)) {
            item.paint(painter, frame, context);
        }
        // Advances for a clipped item too, or those after it would slide into its place.
        x += s.width() + spacing;
    }
}

AccessibleText HRow::accessibility(const RenderContext& context) const
{
    return joined(items, context);
}

std::vector<AnimationChannel> HRow::animationChannels(const RenderContext& context) const
{
    return channels(items, context);
}

QSizeF VColumn::sizeThatFits(const RenderContext& context) const
{
    double width = 0;
    double height = 0;
    for (const corla::AnyView& item : items) {
        const QSizeF s = item.sizeThatFits(context);
        width = std::max(width, s.width());
        height += s.height();
    }
    if (!items.empty()) {
        height += spacing * static_cast<double>(items.size() - 1);
    }
    return {width + padding.left() + padding.right(), height + padding.top() + padding.bottom()};
}

void VColumn::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    double y = rect.top() + padding.top();
    // The middle of the space between the side paddings: a rect from 0 to 200 with 20 left and 10
    // right gives 20 + 170 / 2 = 105.
    const double mid = rect.left() + padding.left() + (rect.width() - padding.left() - padding.right()) / 2;
    for (const corla::AnyView& item : items) {
        const QSizeF s = item.sizeThatFits(context);
        const QRectF frame(mid - s.width() / 2, y, s.width(), s.height());
        if (!corla::isClippedAway(painter, frame)) {
            item.paint(painter, frame, context);
        }
        y += s.height() + spacing;
    }
}

AccessibleText VColumn::accessibility(const RenderContext& context) const
{
    return joined(items, context);
}

std::vector<AnimationChannel> VColumn::animationChannels(const RenderContext& context) const
{
    return channels(items, context);
}

QSizeF TextLineView::sizeThatFits(const RenderContext&) const
{
    // Rounded up to whole units, so that the frame is not narrower or lower than the text.
    return {std::ceil(corla::TextLine::width(text, font)), std::ceil(corla::TextLine::ascent(font) + corla::TextLine::descent(font))};
}

void TextLineView::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    corla::drawTextLine(painter, rect, text, font, corla::foregroundColor(style, context), Qt::AlignHCenter);
}

AccessibleText TextLineView::accessibility(const RenderContext&) const
{
    AccessibleText spoken{text, QString()};
    if (asWritten) {
        spoken.asWritten = {text};
    }
    return spoken;
}

QSizeF WrappedTextView::sizeThatFits(const RenderContext&) const
{
    const corla::WrappedText wrapped{text, font};
    // A text shorter than maximumWidth takes its ideal width, so it does not claim empty space in
    // a row.
    const QSizeF s = wrapped.sizeFor(std::min(maximumWidth, wrapped.idealWidth()));
    return {std::ceil(s.width()), std::ceil(s.height())};
}

void WrappedTextView::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    corla::WrappedText{text, font}.paint(painter, rect, corla::foregroundColor(style, context), Qt::AlignHCenter);
}

AccessibleText WrappedTextView::accessibility(const RenderContext&) const
{
    return {text, QString()};
}

} // namespace FeatureDashboard
