#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TrendArrow.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/RenderContext.h"
#include "CorlaEngine/Settings/MenuBarTint.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// The small drawing pieces the tray label is built from. Each draws with the label's ink
// (the panel's foreground), or a lighter "secondary" level of it; none holds state.
namespace FeatureMenuBar::LabelParts {

/// What every piece reads while drawing: the surroundings, the ink and the pixels per point.
struct Ink {
    corla::RenderContext context;
    QColor primary = QColor::fromRgbF(0, 0, 0, 0.85f);
    double displayScale = 1;

    QColor secondary() const;
};

const corla::CorlaFont& valueFont();
const corla::CorlaFont& deltaFont();
const corla::CorlaFont& cueFont();

/// "888", or 88.8 in the locale with one fraction digit.
QString numberReference(corla::GlucoseUnit unit, const QLocale& locale);
/// "+88", or "+" and 8.8 in the locale.
QString deltaReference(corla::GlucoseUnit unit, const QLocale& locale);

/// Draws `draw` into a transparent layer of `rect` and lays the layer over the painter's
/// content, so that destination-out inside it cuts only what the layer itself drew.
void inLayer(QPainter& painter, const QRectF& rect, double displayScale, const std::function<void(QPainter&)>& draw);

/// A box of one line of text: width, and the ascent and descent about its baseline.
struct TextBox {
    double width = 0;
    double ascent = 0;
    double descent = 0;
    double height() const { return ascent + descent; }
};

struct NumberSlot {
    QString text;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    TextBox box(const Ink& ink) const;
    /// `baseline` is the y of the text's baseline; the number sits against `rect`'s right.
    void paint(QPainter& p, const QRectF& rect, double baseline, const QColor& color, const Ink& ink) const;
};

struct DeltaSlot {
    std::optional<double> deltaMgdL;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    bool isReference = false;
    TextBox box(const Ink& ink) const;
    void paint(QPainter& p, const QRectF& rect, double baseline, const Ink& ink) const;
};

struct PlaceholderBars {
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    TextBox box(const Ink& ink) const;
    /// The three bars inside a box of the reference's size.
    static std::array<QRectF, 3> bars(const QRectF& rect);
    void paint(QPainter& p, const QRectF& rect, const QColor& color) const;
};

struct UrgentPill {
    struct Parts {
        std::optional<QString> value;
        std::optional<corla::TrendArrow> trend;
        std::optional<QString> delta;
        bool operator==(const Parts&) const = default;
    };
    Parts parts;
    CorlaEngine::MenuBarTint tint = CorlaEngine::MenuBarTint::color;

    static constexpr double height = 18;
    double horizontalPadding() const { return parts.value ? 6 : 7; }
    QSizeF idealSize(const Ink& ink) const;
    void paint(QPainter& p, const QRectF& rect, const Ink& ink) const;
};

struct KnockoutBadge {
    corla::TrendArrow trend = corla::TrendArrow::unknown;
    double diameter = 15;
    void paint(QPainter& p, const QRectF& rect, const Ink& ink) const;
};

struct DashedRing {
    double diameter = 15;
    static constexpr double lineWidth = 1.25;
    /// One dash and its gap along the stroke's centre line: twelve around.
    double period() const;
    void paint(QPainter& p, const QRectF& rect, const QColor& color) const;
};

struct NoSignalRing {
    double diameter = 15;
    void paint(QPainter& p, const QRectF& rect, const Ink& ink) const;
};

struct CueSymbol {
    QString name;
    double diameter = 15;
    void paint(QPainter& p, const QRectF& rect, const QColor& color) const;
};

struct StatusKeyline {
    /// One device pixel: 1 at scale 1, 0.5 at scale 2, never more than 1.
    static double lineWidth(double displayScale);
    static void paint(QPainter& p, const QPainterPath& shape, const Ink& ink);
};

struct AppGlyph {
    bool isBadged = false;
    QSizeF size() const { return {isBadged ? 16.0 : 12.0, 18.0}; }
    void paint(QPainter& p, const QRectF& rect, const Ink& ink) const;
};

} // namespace FeatureMenuBar::LabelParts
