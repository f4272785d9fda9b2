#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"
#include "FeatureSettings/Previews/GlanceReading.h"

#include <QImage>

// Fixed-size miniatures of the three surfaces that show the reading, drawn over a backdrop
// that stands for the desktop picture. Views: see CorlaDesign/Rendering/ReadingView.h.
namespace FeatureSettings {

/// The menu bar item in a style and tint, at the end of a panel strip.
struct MenuBarThumbnail {
    GlanceReading reading;
    CorlaEngine::MenuBarStyle style = CorlaEngine::MenuBarStyle::valueAndArrow;
    CorlaEngine::MenuBarTint tint = CorlaEngine::MenuBarTint::color;
    QSizeF size{156, 96};

    QSizeF sizeThatFits(const corla::RenderContext&) const { return size; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The application icon on a dock, with the live value over it when `showsValue`.
struct DockThumbnail {
    GlanceReading reading;
    QImage icon;
    bool showsValue = true;
    QSizeF size{156, 96};

    QSizeF sizeThatFits(const corla::RenderContext&) const { return size; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The desktop widget in a skin and size.
struct WidgetThumbnail {
    GlanceReading reading;
    CorlaEngine::WidgetSkin skin = CorlaEngine::WidgetSkin::glass;
    CorlaEngine::WidgetSize widgetSize = CorlaEngine::WidgetSize::small;
    QSizeF size{156, 96};

    QSizeF sizeThatFits(const corla::RenderContext&) const { return size; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The backdrop behind every miniature: a quiet gradient standing for a desktop picture.
void paintDesktopBackdrop(QPainter& painter, const QRectF& rect, const corla::RenderContext& context);
/// The application icon, or a drawn stand-in when there is none.
void paintAppIcon(QPainter& painter, const QRectF& rect, const QImage& icon, const corla::RenderContext& context);

} // namespace FeatureSettings
