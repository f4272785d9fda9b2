/*
 * Paints the cards and glass panels that views sit on, and lays cards out in a row. A surface
 * fills its shape over blurred shadows, hands its content an adjusted context, and strokes a
 * border inside its edge last, so that the content cannot cover it. Shadows come from a silhouette
 * drawn into an off-screen mask, whose alpha is blurred by box passes before the mask is drawn
 * through the painter. The opacity of glass is found by searching over a contrast measure. Nothing
 * is kept between calls: colours, shadows and border widths follow from the context passed in.
 */
#include "CorlaDesign/Foundation/Surfaces.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corla {

namespace {

/// One box pass of radius `r` along a run of `length` values spaced `stride` apart, from
/// `from` into `to`; `mean` gives a sum's mean over the window. The window is clipped at the
/// ends, which count as transparent.
void boxPass(const std::uint8_t* from, std::uint8_t* to, int length, int r, const std::uint8_t* mean)
{
    // Starts with the window of the first value, 0 to r. Each step then drops one value and adds
    // one, so the cost per value does not grow with the radius.
    int sum = 0;
    for (int i = 0; i <= std::min(r, length - 1); ++i) {
        sum += from[i];
    }
    for (int i = 0; i < length; ++i) {
        // The mean is taken over the full window even where the ends clip it, so edges fade: with
        // r = 1 and every value 255, the first result is 510 / 3 = 170.
        to[i] = mean[sum];
        if (i - r >= 0) {
            sum -= from[i - r];
        }
        if (i + r + 1 < length) {
            sum += from[i + r + 1];
        }
    }
}

/// The same pass down every column at once, a row at a time, so that memory is read in
/// order: `sums` holds each column's window.
void columnPass(const std::uint8_t* from, std::uint8_t* to, int w, int h, int r, const std::uint8_t* mean,
                std::vector<int>& sums)
{
    const auto row = [w](auto* plane, int y) { return plane + static_cast<std::ptrdiff_t>(y) * w; };
    // The caller reuses `sums` for each pass, so the last pass's totals must be cleared first.
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        const std::uint8_t* entering = row(from, y);
        for (int x = 0; x < w; ++x) {
            sums[static_cast<std::size_t>(x)] += entering[x];
        }
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = row(to, y);
        for (int x = 0; x < w; ++x) {
            out[x] = mean[sums[static_cast<std::size_t>(x)]];
        }
        // The row leaving the window was written to `to` some steps ago, so `from` must be a
        // separate plane that still holds the unblurred values.
        if (y - r >= 0) {
            const std::uint8_t* leaving = row(from, y - r);
            for (int x = 0; x < w; ++x) {
                sums[static_cast<std::size_t>(x)] -= leaving[x];
            }
        }
        if (y + r + 1 < h) {
            const std::uint8_t* entering = row(from, y + r + 1);
            for (int x = 0; x < w; ++x) {
                sums[static_cast<std::size_t>(x)] += entering[x];
            }
        }
    }
}

/// Three box passes of radius `r` each way over a shadow mask: premultiplied black, so its
/// colour channels are all zero and only the alpha needs blurring.
void blurShadowMask(QImage& mask, int r)
{
    const int w = mask.width();
    const int h = mask.height();
    const int window = 2 * r + 1;
    // The mean of every sum a window can hold, looked up rather than divided for each pixel.
    std::vector<std::uint8_t> mean(static_cast<std::size_t>(255 * window + 1));
    for (std::size_t sum = 0; sum < mean.size(); ++sum) {
        mean[sum] = static_cast<std::uint8_t>(sum / static_cast<std::size_t>(window));
    }
    const auto size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> alpha(size);
    std::vector<std::uint8_t> passed(size);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        std::uint8_t* out = alpha.data() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            out[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
        }
    }
    std::vector<int> sums(static_cast<std::size_t>(w));
    // Each round goes from `alpha` to `passed` along the rows and back to `alpha` down the
    // columns, so the result is in `alpha` whatever the number of rounds.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(y) * w;
            boxPass(alpha.data() + start, passed.data() + start, w, r, mean.data());
        }
        columnPass(passed.data(), alpha.data(), w, h, r, mean.data(), sums);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        const std::uint8_t* in = alpha.data() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            // With the colour channels at zero, the plain and the premultiplied pixel are the
            // same, so no multiplication is needed here.
            line[x] = qRgba(0, 0, 0, in[x]);
        }
    }
}

} // namespace

void paintShadowsOf(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& silhouette,
                    const std::vector<Corla::Shadow>& shadows)
{
    if (shadows.empty() || area.isEmpty()) {
        return;
    }
    // Pixels per point on the device, including the painter's own scaling.
    const QTransform device = painter.deviceTransform();
    // The determinant scales areas, so its root scales lengths: doubling both axes gives 4, hence
    // 2. The lower bound keeps the divisions by `scale` below away from zero.
    const double scale = std::max(0.01, std::sqrt(std::abs(device.determinant())));
    // The large, soft shadow first, so that the tight one lies over it.
    std::vector<Corla::Shadow> order = shadows;
    // A stable sort keeps shadows of equal blur in the order they were given.
    std::stable_sort(order.begin(), order.end(),
                     [](const Corla::Shadow& a, const Corla::Shadow& b) { return a.blurRadius > b.blurRadius; });
    for (const Corla::Shadow& shadow : order) {
        // Written as a negation so that an opacity that is not a number is skipped too.
        if (!(shadow.opacity > 0)) {
            continue;
        }
        // The blur radius is taken as twice the Gaussian's sigma; three box passes
        // approximate the Gaussian.
        const double sigmaPx = shadow.blurRadius / 2 * scale;
        // A blur radius of 8 at scale 2 gives a sigma of 8 pixels and a box radius of 8. Three
        // passes spread the ink by at most 24 pixels, so the padding is 12 points plus one to
        // spare.
        const int boxRadius = std::max(0, static_cast<int>(std::lround(sigmaPx)));
        const double pad = 3.0 * boxRadius / scale + 1;
        const QRectF bounds = area.adjusted(-pad, -pad, pad, pad);
        // The cap bounds the mask's memory: 8192 pixels a side at 4 bytes each is 256 MiB.
        const int pw = std::min(8192, static_cast<int>(std::ceil(bounds.width() * scale)));
        const int ph = std::min(8192, static_cast<int>(std::ceil(bounds.height() * scale)));
        if (pw <= 0 || ph <= 0) {
            continue;
        }
        QImage mask(pw, ph, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            // This painter lives in its own block so that it has finished with the mask before the
            // blur reads and rewrites the pixels.
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            // Puts the padded area's corner at pixel 0, 0, so that `silhouette` can draw in the
            // caller's own coordinates.
            p.translate(-bounds.topLeft());
            silhouette(p);
            // Whatever was drawn, the shadow is black in its shape.
            p.resetTransform();
            // Source-in scales the black by the alpha already there, so a half-transparent pixel
            // stays half transparent. The transform was reset so that the fill counts in pixels.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRect(0, 0, pw, ph), Qt::black);
        }
        if (boxRadius > 0) {
            blurShadowMask(mask, boxRadius);
        }
        // Makes the image draw at its size in points: 200 pixels at scale 2 cover 100 points.
        mask.setDevicePixelRatio(scale);
        painter.save();
        // Multiplied rather than replaced, so that a fade already set on the painter carries over
        // to the shadow.
        painter.setOpacity(painter.opacity() * std::min(shadow.opacity, 1.0));
        painter.drawImage(bounds.topLeft() + QPointF(shadow.x, shadow.y), mask);
        painter.restore();
    }
}

void paintShadows(QPainter& painter, const QPainterPath& shape, const std::vector<Corla::Shadow>& shadows)
{
    if (shape.isEmpty()) {
        return;
    }
    // Black is arbitrary here: only the alpha of what is drawn reaches the shadow.
    paintShadowsOf(painter, shape.boundingRect(), [&shape](QPainter& p) { p.fillPath(shape, Qt::black); }, shadows);
}

void strokeInside(QPainter& painter, const QPainterPath& insetOutline, const QColor& color, double width)
{
    // A repaint well inside the outline (a frame of the live dot on a card) cannot touch the
    // line; leaving it out spares rasterising the whole outline for nothing.
    const double reach = width + 2;
    // Without clipping there is no clip rectangle to test, so the outline is drawn in full. The
    // clip is grown by `reach` first, because the line has width on both sides of the outline.
    if (painter.hasClipping()
        && insetOutline.contains(painter.clipBoundingRect().adjusted(-reach, -reach, reach, reach))) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width);
    // Qt's default join is a bevel, which would cut off the corners of a square outline.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(insetOutline);
    painter.restore();
}

double hairlineWidth(const RenderContext& context) { return context.isIncreasedContrast() ? 1.0 : 0.5; }

QPainterPath SurfaceShape::path(const QRectF& rect) const { return insetPath(rect, 0); }

QPainterPath SurfaceShape::insetPath(const QRectF& rect, double inset) const
{
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    switch (kind) {
    case Kind::roundedRectangle:
        // Taking the inset off the radius keeps both curves around the same centres: 12 inset by
        // 0.5 gives 11.5. An inset larger than the radius ends in square corners.
        return continuousRoundedRect(r, std::max(cornerRadius - inset, 0.0));
    case Kind::capsule:
        return corla::capsule(r);
    case Kind::circle: {
        const double side = std::min(r.width(), r.height());
        QPainterPath path;
        path.addEllipse(QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
        return path;
    }
    }
    return {};
}

RenderContext CardSurface::contentContext(const RenderContext& context) const
{
    RenderContext c = context;
    c.isOnGlass = false;
    // Cleared so that a card nested in this one keeps its own height; only cards directly in the
    // row stretch.
    c.fillsCardRow = false;
    c.surfaceRadius = cornerRadius;
    return c;
}

std::optional<double> CardSurface::liftOpacity(const RenderContext& context) const
{
    if (!context.isDark()) {
        return std::nullopt;
    }
    switch (elevation) {
    case Corla::Elevation::flat:
        return std::nullopt;
    case Corla::Elevation::raised:
        return 0.035;
    case Corla::Elevation::floating:
        return 0.07;
    }
    return std::nullopt;
}

std::vector<Corla::Shadow> CardSurface::shadows(const RenderContext& context) const
{
    return Corla::ElevationModifier{elevation, context.isDark()}.shadows();
}

void CardSurface::paintBackground(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QPainterPath shape = continuousRoundedRect(rect, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadows reach under the shape as well as around it, so they must come before the fill that
    // covers them.
    paintShadows(painter, shape, shadows(context));
    painter.fillPath(shape, color(fill, context.variant()));
    if (const auto lift = liftOpacity(context)) {
        QColor white(Qt::white);
        // White at 0.035 raises a colour channel of 40 to about 47.5.
        white.setAlphaF(static_cast<float>(*lift));
        painter.fillPath(shape, white);
    }
    painter.restore();
}

QRectF CardSurface::contentRect(const QRectF& rect, double contentHeight, const RenderContext& context) const
{
    if (!context.fillsCardRow) {
        return rect;
    }
    QRectF top = rect;
    // In a row 100 high, content of 60 gets the top 60; content of 120 is held to 100.
    top.setHeight(std::min(rect.height(), contentHeight));
    return top;
}

void CardSurface::paintBorder(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    // A stroke is centred on its path, so an inset of half the width puts its outer edge on the
    // edge of `rect`: a line of 1 runs from 0 to 1 inside it.
    const double w = hairlineWidth(context);
    strokeInside(painter, insetContinuousRoundedRect(rect, cornerRadius, w / 2),
                 color(CorlaColor::hairline, context.variant()), w);
}

// At opacity 0 this compares plain black with plain white, 21:1 by WCAG; at 1 both sides are the
// glass itself, 1:1.
double glassGhostContrast(std::uint32_t glass, double opacity)
{
    // Laid over a backdrop as a window's pixels are blended: per channel, in stored values.
    return WCAG::contrast(HexColor::mix(0x000000, glass, opacity), HexColor::mix(0xFFFFFF, glass, opacity));
}

double glassOpacityHidingBackdrop(std::uint32_t glass, double limit)
{
    // The ghost fades as the opacity grows; fully opaque glass shows nothing.
    double low = 0;
    // Starts at full opacity and only moves to values that meet the limit, so returning `high`
    // errs on the denser side. A limit below 1 can never be met and gives 1.
    double high = 1;
    // Twenty halvings narrow the range to about a millionth.
    for (int i = 0; i < 20; ++i) {
        // The bound to move is chosen by the test: if 0.5 still shows too much, `low` becomes 0.5
        // and 0.75 is tried next.
        const double mid = (low + high) / 2;
        (glassGhostContrast(glass, mid) <= limit ? high : low) = mid;
    }
    return high;
}

float glassBodyOpacity(const RenderContext& context)
{
    // `rgb()` carries an alpha byte at the top; the mask leaves the 0xRRGGBB form the contrast
    // functions take.
    const std::uint32_t glass = color(CorlaColor::solidGlass, context.variant()).rgb() & 0xFFFFFFu;
    return static_cast<float>(glassOpacityHidingBackdrop(glass));
}

GlassSurface GlassSurface::inShape(SurfaceShape shape, std::optional<QColor> tint, bool interactive)
{
    GlassSurface g;
    g.shape = shape;
    g.tint = std::move(tint);
    g.interactive = interactive;
    g.setsSurfaceRadius = false;
    return g;
}

GlassSurface GlassSurface::withCornerRadius(double radius, std::optional<QColor> tint, bool interactive)
{
    GlassSurface g = inShape(SurfaceShape::roundedRectangle(radius), std::move(tint), interactive);
    // Must follow `inShape`, which turns this off.
    g.setsSurfaceRadius = true;
    return g;
}

RenderContext GlassSurface::contentContext(const RenderContext& context) const
{
    RenderContext c = context;
    c.isOnGlass = !isOpaqueFallback(context);
    // Otherwise the radius of the surface around the panel stays in the context.
    if (setsSurfaceRadius) {
        c.surfaceRadius = shape.cornerRadius;
    }
    return c;
}

void GlassSurface::paintBackground(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QPainterPath path = shape.path(rect);
    const PaletteVariant variant = context.variant();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isOpaqueFallback(context)) {
        if (castsShadow) {
            paintShadows(painter, path,
                         Corla::ElevationModifier{Corla::Elevation::floating, context.isDark()}.shadows());
        }
        painter.fillPath(path, color(CorlaColor::solidGlass, variant));
        if (tint) {
            QColor t = *tint;
            // Replaces the tint's own alpha, so a tint colours the panel equally strongly however
            // opaque it was given.
            t.setAlphaF(0.12f);
            painter.fillPath(path, t);
        }
        painter.restore();
        return;
    }
    // Glass: the panel's colour, translucent, lit from above.
    if (castsShadow) {
        paintShadows(painter, path, Corla::ElevationModifier{Corla::Elevation::raised, context.isDark()}.shadows());
    }
    QColor body = color(CorlaColor::solidGlass, variant);
    body.setAlphaF(glassBodyOpacity(context));
    painter.fillPath(path, body);
    if (tint) {
        QColor t = *tint;
        t.setAlphaF(0.12f);
        painter.fillPath(path, t);
    }
    const QRectF bounds = path.boundingRect();
    // Runs straight down from the top edge to the middle. Qt carries the last stop on past the
    // end, so the lower half gets fully transparent white.
    QLinearGradient light(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
    light.setColorAt(0, QColor(255, 255, 255, context.isDark() ? 26 : 77));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(path, light);
    painter.restore();
}

void GlassSurface::paintBorder(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const double w = hairlineWidth(context);
    // Increased contrast takes the hairline colour even on translucent glass, in place of the
    // white edge.
    if (isOpaqueFallback(context) || context.isIncreasedContrast()) {
        strokeInside(painter, shape.insetPath(rect, w / 2), color(CorlaColor::hairline, context.variant()), w);
        return;
    }
    // The specular edge of glass.
    strokeInside(painter, shape.insetPath(rect, w / 2),
                 QColor(255, 255, 255, context.isDark() ? 41 : 140), w);
}

RenderContext CardRow::contentContext(const RenderContext& context) const
{
    RenderContext c = context;
    c.fillsCardRow = true;
    return c;
}

QSizeF CardRow::sizeThatFits(const RenderContext& context) const
{
    const RenderContext c = contentContext(context);
    // Two items 100 and 80 wide with a spacing of 10 make 190; an empty row is 0 by 0.
    double width = 0;
    double height = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QSizeF s = items[i].sizeThatFits(c);
        width += s.width() + (i > 0 ? spacing : 0);
        height = std::max(height, s.height());
    }
    return {width, height};
}

std::vector<QRectF> CardRow::layout(const QRectF& rect, const RenderContext& context) const
{
    const RenderContext c = contentContext(context);
    std::vector<QRectF> rects;
    rects.reserve(items.size());
    double x = rect.left();
    for (const AnyView& item : items) {
        const QSizeF s = item.sizeThatFits(c);
        // A stretching item fills the row's height, so the alignment affects only the others: an
        // item of 60 in a row of 100 starts 20 down when centred, 40 at the bottom.
        if (item.stretchesVertically(c)) {
            rects.emplace_back(x, rect.top(), s.width(), rect.height());
        } else {
            double y = rect.top();
            if (alignment == Alignment::center) {
                y += (rect.height() - s.height()) / 2;
            } else if (alignment == Alignment::bottom) {
                y += rect.height() - s.height();
            }
            rects.emplace_back(x, y, s.width(), s.height());
        }
        // Items keep the widths they ask for; the width of `rect` plays no part, so a narrow one
        // does not shrink them.
        x += s.width() + spacing;
    }
    return rects;
}

void CardRow::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const RenderContext c = contentContext(context);
    // Takes the outer context because `layout` derives the items' context itself. It returns one
    // rectangle per item in order, so the indices match.
    const std::vector<QRectF> rects = layout(rect, context);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].paint(painter, rects[i], c);
    }
}

AccessibleText CardRow::accessibility(const RenderContext& context) const
{
    const RenderContext c = contentContext(context);
    QStringList parts;
    for (const AnyView& item : items) {
        const AccessibleText a = item.accessibility(c);
        const QString part = a.sentence();
        // Skipping items with nothing to say avoids stray separators in the joined text.
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return {QString(), parts.join(QStringLiteral("; ")), AccessibleRole::group};
}

std::optional<Date> CardRow::nextRedraw(const RenderContext& context) const
{
    const RenderContext c = contentContext(context);
    std::optional<Date> earliest;
    for (const AnyView& item : items) {
        // Items without a redraw date are passed over; if none has one, the row has none either.
        if (const auto next = item.nextRedraw(c); next && (!earliest || *next < *earliest)) {
            earliest = next;
        }
    }
    return earliest;
}

} // namespace corla
