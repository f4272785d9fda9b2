#pragma once

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/RenderContext.h"
#include "Platform/Appearance.h"

#include <QObject>
#include <QPointer>

namespace corla::widgets {

/// The surroundings every widget of a window draws in (appearance, locale, the time drawn
/// for in a snapshot), shared by the window's widgets. Follows an appearance source when
/// one is set. Main thread only.
class Theme final : public QObject {
    Q_OBJECT

public:
    explicit Theme(corla::RenderContext context = {}, QObject* parent = nullptr);

    const corla::RenderContext& context() const { return context_; }
    void setContext(const corla::RenderContext& context);
    /// Follows `source` from now on (none: the context stays as set).
    void setAppearanceSource(Platform::AppearanceSource* source);

    corla::PaletteVariant variant() const { return context_.variant(); }
    QColor chrome(corla::CorlaColor role) const { return corla::color(role, variant()); }
    QColor foreground(corla::ForegroundStyle style) const { return corla::foregroundColor(style, context_); }
    /// The Qt font of a text style, sized in points as the views measure them.
    static QFont font(corla::TextStyle style, std::optional<corla::FontWeight> weight = std::nullopt);
    static QFont font(const corla::CorlaFont& font);

signals:
    void changed();

private:
    corla::RenderContext context_;
    QPointer<Platform::AppearanceSource> source_;
    QMetaObject::Connection connection_;
};

} // namespace corla::widgets
