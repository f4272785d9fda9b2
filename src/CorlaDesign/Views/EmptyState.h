#pragma once

#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corla {

/// A button below an empty state's texts.
struct EmptyStateAction {
    QString title;
    bool isProminent = false;
    std::function<void()> action;
};

/// What a surface shows while it has nothing to show: a symbol (or a spinning progress
/// indicator), a title, a message and optional actions; in the platform's standard form or
/// in a larger layout that can be a window's main content.
struct EmptyState {
    enum class Style { standard, prominent };

    QString symbol;
    QString title;
    QString message;
    std::vector<EmptyStateAction> actions;
    Style style = Style::standard;
    /// A short extra line under the message, drawn in the prominent style only.
    std::optional<QString> note;
    /// A progress indicator stands in place of the symbol.
    bool showsProgress = false;

    static EmptyState noReadings();
    static EmptyState signalLost();
    static EmptyState connecting();

    /// The widest the prominent stack grows.
    static constexpr double prominentMaxWidth = 440;

    struct Layout {
        QSizeF size;
        QRectF icon;
        QRectF title;
        QRectF message;
        QRectF note;
        std::vector<QRectF> actions;
    };
    /// The parts inside an area of `size`.
    Layout layout(QSizeF size, const RenderContext& context) const;
    std::vector<ViewButton> buttons(const QRectF& rect, const RenderContext& context) const;
    double heightForWidth(double width, const RenderContext& context) const
    {
        return layout(QSizeF(width, 0), context).size.height();
    }

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;

    static const QString spinnerChannel;
};

/// An indeterminate progress indicator: twelve spokes of fading strength turning.
struct ProgressSpinner {
    double side = 20;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
