#pragma once

#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QMarginsF>

#include <vector>

namespace FeatureDashboard {

/// Drawn views side by side, centred on each other vertically, the row centred in its rect.
struct HRow {
    double spacing = 8;
    std::vector<corla::AnyView> items;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

/// Drawn views one above the other, each centred horizontally, with padding around them.
struct VColumn {
    double spacing = 8;
    QMarginsF padding;
    std::vector<corla::AnyView> items;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

/// A view that is drawn but not read aloud: what it shows is already said by its neighbour.
struct Unspoken {
    corla::AnyView view;

    QSizeF sizeThatFits(const corla::RenderContext& context) const { return view.sizeThatFits(context); }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
    {
        view.paint(painter, rect, context);
    }
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
    std::optional<corla::Date> nextRedraw(const corla::RenderContext& context) const { return view.nextRedraw(context); }
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const
    {
        return view.animationChannels(context);
    }
};

/// A view drawn at its targets, animating no change: for a second small chip beside the
/// hero's status chip, whose channels bear the same names and would otherwise pull the status
/// chip's colours towards its own.
struct AtRest {
    corla::AnyView view;

    QSizeF sizeThatFits(const corla::RenderContext& context) const { return view.sizeThatFits(context); }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
    {
        corla::RenderContext still = context;
        still.animatedValues.reset();
        still.transitions.reset();
        view.paint(painter, rect, still);
    }
    corla::AccessibleText accessibility(const corla::RenderContext& context) const { return view.accessibility(context); }
    std::optional<corla::Date> nextRedraw(const corla::RenderContext& context) const { return view.nextRedraw(context); }
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext&) const { return {}; }
};

/// One line of text in a font and a foreground style (never wrapped).
struct TextLineView {
    QString text;
    corla::CorlaFont font;
    corla::ForegroundStyle style = corla::ForegroundStyle::primary;
    /// Said as written wherever it goes on a sentence (a person's name).
    bool asWritten = false;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// A text that wraps onto as many lines as `maximumWidth` asks, centred.
struct WrappedTextView {
    QString text;
    corla::CorlaFont font;
    corla::ForegroundStyle style = corla::ForegroundStyle::primary;
    double maximumWidth = 380;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace FeatureDashboard
