#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "FeatureSettings/WidgetKit.h"

#include <optional>

namespace FeatureSettings {

/// A miniature drawn from a view, clipped to a rounded rectangle of radius 8 with a hairline
/// edge; hidden from assistive technologies (the option or card around it speaks).
class ThumbnailView final : public QWidget {
    Q_OBJECT
public:
    ThumbnailView(Theme& theme, QSizeF size, QWidget* parent = nullptr);
    void setView(corla::AnyView view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
    QSizeF size_;
    std::optional<corla::AnyView> view_;
};

} // namespace FeatureSettings
