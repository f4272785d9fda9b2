#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QString>

namespace FeatureDashboard {

/// The progress ring of a sensor that is warming up: the whole minutes left in its centre,
/// and when the first readings come below it.
struct WarmUpGauge {
    static constexpr double ringSide = 116;
    static constexpr double lineWidth = 9;
    static const QString progressChannel;

    double progress = 0;
    /// Seconds, never below 0.
    double remaining = 0;
    corla::Date readyAt = 0;

    /// The whole minutes shown: rounded up.
    long long minutesLeft() const;
    QString readyText(const corla::RenderContext& context) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

/// The placeholder before the first reading: a symbol on a circle, a title and a message.
struct NoReadingsHero {
    static const QString symbol;
    static const QString title;
    static const QString message;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace FeatureDashboard
