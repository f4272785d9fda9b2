#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"
#include "CorlaEngine/Store/GlanceReading.h"
#include "FeatureWidget/State/WidgetState.h"

namespace FeatureWidget {

/// The widget's own skin showing the value face of a glance reading, at the widget's real
/// size (170 by 170 points small, 364 by 170 medium), as the settings and onboarding windows
/// preview a skin and size.
struct WidgetSkinPreview {
    CorlaEngine::GlanceReading reading;
    CorlaEngine::WidgetSkin skin = CorlaEngine::WidgetSkin::glass;
    CorlaEngine::WidgetSize size = CorlaEngine::WidgetSize::small;

    /// The widget's state for the reading: the reading with its band, change and history.
    static WidgetState state(const CorlaEngine::GlanceReading& reading);

    QSizeF sizeThatFits(const corla::RenderContext&) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    /// Previews are pictures of a choice: the settings row speaks for them.
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace FeatureWidget
