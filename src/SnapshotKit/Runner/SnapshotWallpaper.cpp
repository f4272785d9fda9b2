#include "SnapshotKit/Runner/SnapshotWallpaper.h"

#include <QImage>

#include <array>
#include <cmath>

namespace SnapshotKit {

namespace {

struct Rgb {
    double r, g, b;
};

// Row by row from the top left.
constexpr std::array<Rgb, 9> lightColors{{{0.62, 0.78, 0.96}, {0.78, 0.86, 0.98}, {0.98, 0.84, 0.80},
                                          {0.55, 0.72, 0.93}, {0.86, 0.83, 0.95}, {0.99, 0.76, 0.70},
                                          {0.45, 0.62, 0.88}, {0.70, 0.70, 0.92}, {0.93, 0.66, 0.72}}};
constexpr std::array<Rgb, 9> darkColors{{{0.05, 0.08, 0.20}, {0.10, 0.10, 0.28}, {0.22, 0.10, 0.26},
                                         {0.04, 0.13, 0.26}, {0.09, 0.16, 0.36}, {0.30, 0.12, 0.30},
                                         {0.02, 0.10, 0.20}, {0.05, 0.22, 0.34}, {0.16, 0.10, 0.24}}};
// The centre control point sits 0.05 right of and 0.05 above the middle.
constexpr double centreX = 0.55;
constexpr double centreY = 0.45;

double smooth(double t) { return t * t * (3 - 2 * t); }

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The mesh colour at unit coordinates: each cell between the split lines blended smoothly.
Rgb meshColor(const std::array<Rgb, 9>& c, double x, double y)
{
    const int col = x < centreX ? 0 : 1;
    const int row = y < centreY ? 0 : 1;
    const double x0 = col == 0 ? 0 : centreX, x1 = col == 0 ? centreX : 1;
    const double y0 = row == 0 ? 0 : centreY, y1 = row == 0 ? centreY : 1;
    const double u = smooth((x - x0) / (x1 - x0));
    const double v = smooth((y - y0) / (y1 - y0));
    const auto at = [&](int r, int k) { return c[static_cast<std::size_t>((row + r) * 3 + col + k)]; };
    return mix(mix(at(0, 0), at(0, 1), u), mix(at(1, 0), at(1, 1), u), v);
}

} // namespace

void paintSnapshotWallpaper(QPainter& painter, const QRectF& rect, Platform::ColorScheme scheme)
{
    const auto& colors = scheme == Platform::ColorScheme::dark ? darkColors : lightColors;
    // A small picture of the mesh, stretched smoothly: the gradient has no detail finer than
    // a few per cent of its size.
    constexpr int grid = 96;
    QImage mesh(grid, grid, QImage::Format_RGB32);
    for (int j = 0; j < grid; ++j) {
        for (int i = 0; i < grid; ++i) {
            const Rgb c = meshColor(colors, (i + 0.5) / grid, (j + 0.5) / grid);
            mesh.setPixel(i, j, qRgb(qRound(c.r * 255), qRound(c.g * 255), qRound(c.b * 255)));
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, mesh);
    painter.restore();
}

SnapshotWallpaper::SnapshotWallpaper(Platform::ColorScheme scheme, QWidget* parent) : QWidget(parent), scheme_(scheme)
{
}

void SnapshotWallpaper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSnapshotWallpaper(painter, rect(), scheme_);
}

} // namespace SnapshotKit
