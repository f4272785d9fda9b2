#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "CorlaEngine/Store/GlanceReading.h"

#include <QLocale>

namespace FeatureSettings {

/// The tray item as it will look in a style and tint, drawn from a glance reading with views
/// of its own: the value, its trend badge or the change, the placeholder bars where the
/// number is withheld, the urgent-low pill, and the monochrome look with its shapes knocked
/// out. 18 points high, at its ideal width; a picture only.
struct MenuBarItemPreview {
    CorlaEngine::GlanceReading reading;
    CorlaEngine::MenuBarStyle style = CorlaEngine::MenuBarStyle::valueAndArrow;
    CorlaEngine::MenuBarTint tint = CorlaEngine::MenuBarTint::color;

    static constexpr double height = 18;

    /// The three forms the item takes, chosen in this order.
    enum class Form { urgentPill, glyph, valueRow };
    /// What stands at the end of the value row, or alone for the arrow-only style.
    enum class Glyph { noSignal, clock, badge, knockoutArrow };

    /// "LO" below 40 mg/dL, "HI" above 400, else the number in the unit and locale; the live
    /// icon preview uses the same rule.
    static QString valueText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale);

    /// A value that is fresh.
    bool isCurrent() const { return reading.isCurrent(); }
    Form form() const;
    Glyph glyph() const;
    /// Whether the value row ends with the glyph.
    bool rowShowsGlyph() const;
    /// Whether the number is withheld behind the placeholder bars.
    bool showsPlaceholder() const;
    /// Whether the change follows the value (the value-and-change style with a current
    /// reading that has a change).
    bool showsChange() const;
    /// The number's colour in the value row.
    QColor valueColor(const corla::RenderContext& context) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace FeatureSettings
