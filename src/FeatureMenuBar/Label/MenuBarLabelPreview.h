#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "CorlaEngine/Store/GlanceReading.h"
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"

namespace FeatureMenuBar {

/// The tray item's own picture for a glance reading, as the settings and onboarding windows
/// preview a style and tint: the same label the panel shows, in the ink a panel of the
/// context's appearance gives it (a monochrome label takes the panel's foreground there).
struct MenuBarLabelPreview {
    CorlaEngine::GlanceReading reading;
    CorlaEngine::MenuBarStyle style = CorlaEngine::MenuBarStyle::valueAndArrow;
    CorlaEngine::MenuBarTint tint = CorlaEngine::MenuBarTint::color;

    /// The label's state for the reading: current while fresh with a band, stale while
    /// delayed, the lost signal without a value or once the signal is lost.
    static MenuBarLabelContent content(const CorlaEngine::GlanceReading& reading);

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    /// Previews are pictures of a choice: the settings row speaks for them.
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace FeatureMenuBar
