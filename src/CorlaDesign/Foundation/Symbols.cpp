#include "CorlaDesign/Foundation/Symbols.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <array>
#include <atomic>
#include <mutex>

namespace corla::Symbols {

namespace {

const QString materialIcons = QStringLiteral("Material Icons");

enum class Shape { glyph, topHalfFilled, bottomHalfFilled, sensorTag, sensorTagFilled, sensor };
enum class Badge { none, exclamation, question };

struct Recipe {
    std::string_view name;
    Shape shape;
    char16_t codepoint; // Material Icons code point of the glyph
    Badge badge;
};

// The stand-ins were picked for meaning, the closest Material Icons glyph to each name.
constexpr std::array<Recipe, 50> table{{
    {"antenna.radiowaves.left.and.right", Shape::glyph, 0xE1E2, Badge::none},       // wifi_tethering
    {"antenna.radiowaves.left.and.right.slash", Shape::glyph, 0xF087, Badge::none}, // wifi_tethering_off
    {"arrow.triangle.2.circlepath", Shape::glyph, 0xE627, Badge::none},             // sync
    {"chart.xyaxis.line", Shape::glyph, 0xE6E1, Badge::none},                       // show_chart
    {"checkmark.circle.fill", Shape::glyph, 0xE86C, Badge::none},                   // check_circle
    {"circle.bottomhalf.filled", Shape::bottomHalfFilled, 0, Badge::none},
    {"circle.fill", Shape::glyph, 0xEF4A, Badge::none},                             // circle
    {"circle.tophalf.filled", Shape::topHalfFilled, 0, Badge::none},
    {"clock", Shape::glyph, 0xE8B5, Badge::none},                                   // schedule
    {"clock.badge.exclamationmark", Shape::glyph, 0xE8B5, Badge::exclamation},
    {"exclamationmark.bubble", Shape::glyph, 0xE626, Badge::none},                  // sms_failed
    {"exclamationmark.circle.fill", Shape::glyph, 0xE000, Badge::none},             // error
    {"exclamationmark.icloud", Shape::glyph, 0xE2BD, Badge::exclamation},           // cloud
    {"exclamationmark.triangle.fill", Shape::glyph, 0xE002, Badge::none},           // warning
    {"hourglass", Shape::glyph, 0xE88B, Badge::none},                               // hourglass_empty
    {"iphone.badge.exclamationmark", Shape::glyph, 0xE32C, Badge::exclamation},     // smartphone
    {"lock.badge.clock", Shape::glyph, 0xEF57, Badge::none},                        // lock_clock
    {"pause.circle", Shape::glyph, 0xE036, Badge::none},                            // pause_circle_outline
    {"person.2.slash", Shape::glyph, 0xE747, Badge::none},                          // group_off
    {"person.crop.circle.badge.exclamationmark", Shape::glyph, 0xE853, Badge::exclamation}, // account_circle
    {"person.crop.circle.badge.questionmark", Shape::glyph, 0xE853, Badge::question},
    {"sensor.tag.radiowaves.forward", Shape::sensorTag, 0, Badge::none},
    {"sensor.tag.radiowaves.forward.fill", Shape::sensorTagFilled, 0, Badge::none},
    {"testtube.2", Shape::glyph, 0xEA4B, Badge::none},                              // science
    {"wifi.exclamationmark", Shape::glyph, 0xE63E, Badge::exclamation},             // wifi
    {"wifi.slash", Shape::glyph, 0xE648, Badge::none},                              // wifi_off
    {"xmark.circle", Shape::glyph, 0xE888, Badge::none},                            // highlight_off
    {"person.crop.circle", Shape::glyph, 0xE853, Badge::none},                      // account_circle
    {"arrow.clockwise", Shape::glyph, 0xE5D5, Badge::none},                         // refresh
    {"macwindow", Shape::glyph, 0xE069, Badge::none},                               // web_asset
    {"widget.small", Shape::glyph, 0xE1BD, Badge::none},                            // widgets
    {"gearshape", Shape::glyph, 0xE8B8, Badge::none},                               // settings
    {"power", Shape::glyph, 0xE8AC, Badge::none},                                   // power_settings_new
    {"iphone.radiowaves.left.and.right", Shape::glyph, 0xE0DD, Badge::none},        // phonelink_ring
    {"calendar.badge.exclamationmark", Shape::glyph, 0xE878, Badge::exclamation},   // event
    {"clock.arrow.circlepath", Shape::glyph, 0xE889, Badge::none},                  // history
    // The notice cards of the dashboard and the popover, and the alert tiles.
    {"arrow.down.right", Shape::glyph, 0xF1E4, Badge::none},                        // south_east
    {"arrow.up.right", Shape::glyph, 0xF1E1, Badge::none},                          // north_east
    {"bell.badge", Shape::glyph, 0xE7F7, Badge::none},                              // notifications_active
    {"bell.fill", Shape::glyph, 0xE7F4, Badge::none},                               // notifications
    {"bell.slash", Shape::glyph, 0xE7F6, Badge::none},                              // notifications_off
    {"chart.line.downtrend.xyaxis", Shape::glyph, 0xE8E3, Badge::none},             // trending_down
    {"exclamationmark", Shape::glyph, 0xE645, Badge::none},                         // priority_high
    {"sensor", Shape::sensor, 0, Badge::none},
    {"speaker.slash", Shape::glyph, 0xE04F, Badge::none},                           // volume_off
    // The design catalogue: the contrast marks, the readings tile and the sign-in empty state.
    {"checkmark", Shape::glyph, 0xE5CA, Badge::none},                               // check
    {"xmark", Shape::glyph, 0xE5CD, Badge::none},                                   // close
    {"waveform", Shape::glyph, 0xE1B8, Badge::none},                                // graphic_eq
    {"person.crop.circle.badge.plus", Shape::glyph, 0xE7FE, Badge::none},           // person_add
    // The desktop widget's still working indicator.
    {"ellipsis", Shape::glyph, 0xE5D3, Badge::none},                                // more_horiz
}};

constexpr char16_t exclamationGlyph = 0xE645; // priority_high
constexpr char16_t questionGlyph = 0xEB8B;    // question_mark

const Recipe* find(std::string_view name)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [name](const Recipe& r) { return r.name == name; });
    return it == table.end() ? nullptr : &*it;
}

// Shapes are built on the font's em square of 512 units and scaled to the unit square at
// the end: boolean operations flatten curves with a fixed tolerance, which would turn small
// circles into polygons.
constexpr int reference = 512;

/// A glyph of the icon font as an outline on the em square (0, 0)–(512, 512).
QPainterPath emGlyph(char16_t codepoint)
{
    QFont font(materialIcons);
    font.setPixelSize(reference);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    // The font's ascent is its whole em and its descent 0: a baseline at `reference` puts
    // the em square on (0, 0)–(reference, reference).
    path.addText(QPointF(0, reference), font, QString(QChar(codepoint)));
    // TrueType outlines are meant for the non-zero winding rule.
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath halfFilledCircle(bool topHalf)
{
    // Drawn on the same 24-unit grid as the icon font: a ring of radius 9 and width 2.
    constexpr double unit = reference / 24.0;
    const QPointF centre(reference / 2.0, reference / 2.0);
    QPainterPath circle;
    circle.addEllipse(centre, 9 * unit, 9 * unit);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * unit);
    QPainterPath ring = stroker.createStroke(circle);
    QPainterPath half;
    constexpr double e = reference;
    half.addRect(topHalf ? QRectF(0, 0, e, e / 2) : QRectF(0, e / 2, e, e / 2));
    return ring.united(circle.intersected(half)).simplified();
}

/// A round sensor with two radio waves in front of it: the sensor a ring (an ended sensor)
/// or a disc (one at work), so the two read apart at a glance.
QPainterPath sensorTag(bool filled)
{
    constexpr double unit = reference / 24.0;
    const QPointF centre(7.5 * unit, 12 * unit);
    QPainterPath sensor;
    sensor.addEllipse(centre, 5.5 * unit, 5.5 * unit);
    if (!filled) {
        QPainterPath hole;
        hole.addEllipse(centre, 3.3 * unit, 3.3 * unit);
        sensor = sensor.subtracted(hole);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2.2 * unit);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath waves;
    for (const double radius : {9.5, 13.0}) {
        const QRectF arc(centre.x() - radius * unit, centre.y() - radius * unit, 2 * radius * unit, 2 * radius * unit);
        QPainterPath wave;
        wave.arcMoveTo(arc, 38);
        wave.arcTo(arc, 38, -76);
        waves = waves.united(stroker.createStroke(wave));
    }
    return sensor.united(waves).simplified();
}

/// The round sensor seen from above: a ring with the filament's dot in its middle.
QPainterPath sensorFace()
{
    constexpr double unit = reference / 24.0;
    const QPointF centre(reference / 2.0, reference / 2.0);
    QPainterPath outer;
    outer.addEllipse(centre, 9 * unit, 9 * unit);
    QPainterPath hole;
    hole.addEllipse(centre, 7 * unit, 7 * unit);
    QPainterPath dot;
    dot.addEllipse(centre, 3 * unit, 3 * unit);
    return outer.subtracted(hole).united(dot).simplified();
}

/// Cuts a round badge into the bottom-right corner of `base` and puts a mark in it.
QPainterPath withBadge(const QPainterPath& base, Badge badge)
{
    constexpr double e = reference;
    const QPointF centre(0.79 * e, 0.79 * e);
    QPainterPath cut;
    cut.addEllipse(centre, 0.29 * e, 0.29 * e);
    QPainterPath disc;
    disc.addEllipse(centre, 0.22 * e, 0.22 * e);
    const QPainterPath mark = emGlyph(badge == Badge::question ? questionGlyph : exclamationGlyph);
    // The mark, knocked out of the disc, at a little under the disc's diameter.
    const double side = 0.40;
    const QPainterPath placed = QTransform::fromTranslate(centre.x() - side * e / 2, centre.y() - side * e / 2)
                                    .scale(side, side)
                                    .map(mark);
    return base.subtracted(cut).united(disc.subtracted(placed));
}

QPainterPath buildUnitPath(const Recipe& recipe)
{
    QPainterPath base;
    switch (recipe.shape) {
    case Shape::glyph:
        base = emGlyph(recipe.codepoint);
        break;
    case Shape::topHalfFilled:
        base = halfFilledCircle(true);
        break;
    case Shape::bottomHalfFilled:
        base = halfFilledCircle(false);
        break;
    case Shape::sensorTag:
        base = sensorTag(false);
        break;
    case Shape::sensorTagFilled:
        base = sensorTag(true);
        break;
    case Shape::sensor:
        base = sensorFace();
        break;
    }
    if (recipe.badge != Badge::none) {
        base = withBadge(base, recipe.badge);
    }
    return QTransform::fromScale(1.0 / reference, 1.0 / reference).map(base);
}

/// Outlines kept between paints, by key. Paths are returned by value (their data is shared,
/// not copied) so that no reference into a cache outlives its lock.
struct PathCache {
    std::mutex mutex;
    QHash<QString, QPainterPath> paths;
};

PathCache& unitPaths()
{
    static PathCache cache;
    return cache;
}

PathCache& thickenedOutlines()
{
    static PathCache cache;
    return cache;
}

/// The symbol on the unit square, built once per name.
QPainterPath unitPath(const Recipe& recipe)
{
    auto& [mutex, cache] = unitPaths();
    const std::lock_guard lock(mutex);
    const QString key = QString::fromUtf8(recipe.name.data(), static_cast<qsizetype>(recipe.name.size()));
    auto it = cache.find(key);
    if (it == cache.end()) {
        it = cache.insert(key, buildUnitPath(recipe));
    }
    return *it;
}

} // namespace

bool contains(std::string_view name) { return find(name) != nullptr; }

std::vector<std::string_view> names()
{
    std::vector<std::string_view> result;
    result.reserve(table.size());
    for (const Recipe& r : table) {
        result.push_back(r.name);
    }
    return result;
}

QPainterPath path(std::string_view name, const QRectF& box)
{
    const Recipe* recipe = find(name);
    if (!recipe || box.isEmpty()) {
        return {};
    }
    const double side = std::min(box.width(), box.height());
    const QPointF origin(box.center().x() - side / 2, box.center().y() - side / 2);
    return QTransform::fromTranslate(origin.x(), origin.y()).scale(side, side).map(unitPath(*recipe));
}

namespace {

/// Up to this side (points) a symbol sits beside text and takes its weight.
constexpr double textSizedSymbol = 24;

/// `box` (device pixels) as a square of a whole number of pixels, starting on a pixel
/// edge, around the same centre: the outlines then fall on the pixel grid the way the icon
/// font's 24-unit grid meant them to.
QRectF pixelAlignedBox(const QRectF& box)
{
    const double side = std::min(box.width(), box.height());
    const double pixels = std::max(1.0, std::round(side));
    const double left = std::round(box.center().x() - pixels / 2);
    const double top = std::round(box.center().y() - pixels / 2);
    return {left, top, pixels, pixels};
}

/// The outline of a text-sized symbol thickened by `width` (round caps and joins), in a box
/// of `side` pixels at the origin. Stroking a flattened outline is slow, and the same few
/// sizes come back on every paint, so each is made once.
QPainterPath thickenedOutline(std::string_view name, double side, double width)
{
    auto& [mutex, cache] = thickenedOutlines();
    // Sizes are whole pixels: a handful per name. A bound keeps an odd caller from growing it.
    constexpr qsizetype maximumEntries = 256;
    const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QLatin1Char('@')
        + QString::number(side) + QLatin1Char('/') + QString::number(width);
    const std::lock_guard lock(mutex);
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    if (cache.size() >= maximumEntries) {
        cache.clear();
    }
    QPainterPathStroker stroker(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPainterPath outline = path(name, QRectF(0, 0, side, side));
    const QPainterPath thickened = stroker.createStroke(outline);
    return *cache.insert(key, thickened);
}

} // namespace

void paint(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
    const Recipe* recipe = find(name);
    if (!recipe || box.isEmpty()) {
        return;
    }
    const QTransform device = painter.deviceTransform();
    const bool axisAligned = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0 &&
                             qFuzzyCompare(device.m11(), device.m22());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (!axisAligned) {
        painter.drawPath(path(name, box)); // rotated or sheared: no pixel grid to meet
        painter.restore();
        return;
    }
    // In device pixels, so that the symbol starts and ends on whole pixels.
    const QRectF snapped = pixelAlignedBox(device.mapRect(box));
    // Draw in device pixels: undo the world transform and the device's own pixel ratio.
    const QTransform afterWorld = painter.worldTransform().inverted() * device;
    painter.setWorldTransform(afterWorld.inverted());
    // Symbols the size of text stand beside semibold text: the icon font's single weight
    // is thickened by 1/24 of the symbol, as a bold face is drawn from a regular one.
    const bool besideText = std::min(box.width(), box.height()) <= textSizedSymbol;
    if (recipe->shape == Shape::glyph && recipe->badge == Badge::none && iconFontAvailable()) {
        // Plain glyphs go through the font's own rasteriser at a whole pixel size, hinted.
        QFont font(materialIcons);
        font.setPixelSize(static_cast<int>(snapped.width()));
        font.setHintingPreference(QFont::PreferFullHinting);
        font.setWeight(besideText ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(snapped.left(), snapped.top() + snapped.height()), QString(QChar(recipe->codepoint)));
    } else {
        const QPainterPath outline = path(name, snapped);
        painter.drawPath(outline);
        if (besideText) {
            painter.translate(snapped.topLeft());
            painter.drawPath(thickenedOutline(name, snapped.width(), snapped.width() / 24));
        }
    }
    painter.restore();
}

void releaseCaches()
{
    for (PathCache* cache : {&unitPaths(), &thickenedOutlines()}) {
        const std::lock_guard lock(cache->mutex);
        QHash<QString, QPainterPath>().swap(cache->paths);
    }
}

QString iconFamily() { return materialIcons; }

bool iconFontAvailable()
{
    // Asked at every symbol drawn, and each question is a fontconfig query (a fifth of a
    // hero's paint). A font found stays: fonts are added while running, never taken away.
    static std::atomic<bool> found = false;
    if (!found.load(std::memory_order_relaxed) && QFontDatabase::hasFamily(materialIcons)) {
        found.store(true, std::memory_order_relaxed);
    }
    return found.load(std::memory_order_relaxed);
}

} // namespace corla::Symbols
