#include "CorlaDesign/Foundation/Surfaces.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corla {

namespace {

/// One pass of a box blur of radius `r` along rows (horizontal) or columns, on the
/// premultiplied pixels of `image` (all four channels, so colour and alpha stay in step).
void boxBlur(QImage& image, int r, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(length));
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        auto pixel = [&](int i) -> QRgb& {
            const int x = horizontal ? i : l;
            const int y = horizontal ? l : i;
            return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = pixel(i);
        }
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length) {
                return;
            }
            const QRgb p = line[static_cast<std::size_t>(i)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = -r; i <= r; ++i) {
            add(i, 1);
        }
        for (int i = 0; i < length; ++i) {
            pixel(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(i - r, -1);
            add(i + r + 1, 1);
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
    const double scale = std::max(0.01, std::sqrt(std::abs(device.determinant())));
    // The large, soft shadow first, so that the tight one lies over it.
    std::vector<Corla::Shadow> order = shadows;
    std::stable_sort(order.begin(), order.end(),
                     [](const Corla::Shadow& a, const Corla::Shadow& b) { return a.blurRadius > b.blurRadius; });
    for (const Corla::Shadow& shadow : order) {
        if (!(shadow.opacity > 0)) {
            continue;
        }
        // The blur radius is taken as twice the Gaussian's sigma; three box passes
        // approximate the Gaussian.
        const double sigmaPx = shadow.blurRadius / 2 * scale;
        const int boxRadius = std::max(0, static_cast<int>(std::lround(sigmaPx)));
        const double pad = 3.0 * boxRadius / scale + 1;
        const QRectF bounds = area.adjusted(-pad, -pad, pad, pad);
        const int pw = std::min(8192, static_cast<int>(std::ceil(bounds.width() * scale)));
        const int ph = std::min(8192, static_cast<int>(std::ceil(bounds.height() * scale)));
        if (pw <= 0 || ph <= 0) {
            continue;
        }
        QImage mask(pw, ph, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.translate(-bounds.topLeft());
            silhouette(p);
            // Whatever was drawn, the shadow is black in its shape.
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRect(0, 0, pw, ph), Qt::black);
        }
        for (int pass = 0; pass < 3 && boxRadius > 0; ++pass) {
            boxBlur(mask, boxRadius, true);
            boxBlur(mask, boxRadius, false);
        }
        mask.setDevicePixelRatio(scale);
        painter.save();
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
    paintShadowsOf(painter, shape.boundingRect(), [&shape](QPainter& p) { p.fillPath(shape, Qt::black); }, shadows);
}

void strokeInside(QPainter& painter, const QPainterPath& insetOutline, const QColor& color, double width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width);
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
    paintShadows(painter, shape, shadows(context));
    painter.fillPath(shape, color(fill, context.variant()));
    if (const auto lift = liftOpacity(context)) {
        QColor white(Qt::white);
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
    top.setHeight(std::min(rect.height(), contentHeight));
    return top;
}

void CardSurface::paintBorder(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const double w = hairlineWidth(context);
    strokeInside(painter, insetContinuousRoundedRect(rect, cornerRadius, w / 2),
                 color(CorlaColor::hairline, context.variant()), w);
}

float glassBodyOpacity(const RenderContext& context)
{
    // Dense enough that secondary text keeps 4.5:1 over a white, a black or a striped
    // backdrop (the dark panel over white is the hardest case), yet the backdrop still shows.
    return context.isDark() ? 0.90f : 0.80f;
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
    g.setsSurfaceRadius = true;
    return g;
}

RenderContext GlassSurface::contentContext(const RenderContext& context) const
{
    RenderContext c = context;
    c.isOnGlass = !isOpaqueFallback(context);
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
    QLinearGradient light(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
    light.setColorAt(0, QColor(255, 255, 255, context.isDark() ? 26 : 77));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(path, light);
    painter.restore();
}

void GlassSurface::paintBorder(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const double w = hairlineWidth(context);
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
        x += s.width() + spacing;
    }
    return rects;
}

void CardRow::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const RenderContext c = contentContext(context);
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
        const QString part = a.value.isEmpty() ? a.label : a.label.isEmpty() ? a.value : a.label + QStringLiteral(", ") + a.value;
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
        if (const auto next = item.nextRedraw(c); next && (!earliest || *next < *earliest)) {
            earliest = next;
        }
    }
    return earliest;
}

} // namespace corla
