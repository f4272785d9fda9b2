#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"

#include <QImage>

#include <optional>

// Miniature desktops around a surface's own drawing: a panel strip with the tray item, a
// dock with the application's icon, the widget scaled onto the backdrop. They hold no state
// and are pictures only (the settings rows speak for them).
namespace FeatureSettings {

/// The tray item at the end of a panel strip 24 points high, before a network symbol.
struct MenuBarThumbnail {
    std::optional<corla::AnyView> item;
    QSizeF size{110, 52};

    static constexpr double stripHeight = 24;

    QSizeF sizeThatFits(const corla::RenderContext&) const { return size; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

/// The application's 40-point icon on a dock between neighbours (two a side when the
/// thumbnail is wider than 200 points, else one), with the running-application dot.
struct DockThumbnail {
    std::optional<corla::AnyView> icon;
    QSizeF size{232, 96};

    static constexpr double iconSide = 40;
    /// Neighbours on each side.
    int neighbours() const { return size.width() > 200 ? 2 : 1; }

    QSizeF sizeThatFits(const corla::RenderContext&) const { return size; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

/// The widget scaled into the backdrop with 12 points to spare on every side.
struct WidgetThumbnail {
    std::optional<corla::AnyView> widget;
    CorlaEngine::WidgetSize widgetSize = CorlaEngine::WidgetSize::small;
    QSizeF size{236, 140};

    /// The widget's own size, points.
    static QSizeF widgetFrame(CorlaEngine::WidgetSize size);
    /// The scale that fits the widget into the thumbnail (larger than 1 when there is room).
    double scale() const;

    QSizeF sizeThatFits(const corla::RenderContext&) const { return size; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

/// The backdrop behind every miniature, standing for a desktop picture: a diagonal gradient
/// through three colours of the light or dark scheme.
void paintDesktopBackdrop(QPainter& painter, const QRectF& rect, const corla::RenderContext& context);
/// The application icon, or a drawn stand-in when there is none.
void paintAppIcon(QPainter& painter, const QRectF& rect, const QImage& icon, const corla::RenderContext& context);

} // namespace FeatureSettings
