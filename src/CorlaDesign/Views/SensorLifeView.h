#pragma once

#include "CorlaCore/SensorInfo.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QLocale>
#include <QTimeZone>

#include <optional>
#include <string_view>
#include <vector>

namespace corla {

/// Where a sensor stands in its life at a moment.
struct SensorPhase {
    enum class Case { warmingUp, active, endingSoon, ended, unknown };

    Case which = Case::unknown;
    /// warmingUp: share of the warm-up done; active and endingSoon: share of the life used.
    double progress = 0;
    /// Seconds until ready (warmingUp) or until the end (active, endingSoon).
    double remaining = 0;
    /// warmingUp: when the warm-up ends; active, endingSoon: when the life ends; ended: when
    /// it ended.
    Date date = 0;
    int day = 0;
    int totalDays = 0;

    static SensorPhase warmingUp(double progress, double remaining, Date readyAt)
    {
        return { Case::warmingUp, progress, remaining, readyAt, 0, 0 };
    }
    static SensorPhase active(int day, int totalDays, double progress, double remaining, Date endsAt)
    {
        return { Case::active, progress, remaining, endsAt, day, totalDays };
    }
    static SensorPhase endingSoon(int day, int totalDays, double progress, double remaining, Date endsAt)
    {
        return { Case::endingSoon, progress, remaining, endsAt, day, totalDays };
    }
    static SensorPhase ended(Date endedAt, int totalDays) { return { Case::ended, 0, 0, endedAt, 0, totalDays }; }
    static SensorPhase unknown() { return {}; }

    /// The phase of a sensor (or none) at `now`.
    static SensorPhase of(const std::optional<SensorInfo>& sensor, Date now);

    friend bool operator==(const SensorPhase&, const SensorPhase&) = default;
};

/// The warm-up bar: the inset track with the accent bar, at least 6 points long.
struct WarmupTrack {
    static constexpr double height = 6;
    double progress = 0;

    /// The accent bar inside a track of `width`.
    double barWidth(double width) const;
    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// One segment per day of the sensor's life, filling evenly with the share of life used.
struct DayTrack {
    static constexpr double height = 6;
    static constexpr double spacing = 3;

    int totalDays = 1;
    int currentDay = 1;
    double progress = 0;
    bool emphasisesEnd = false;

    struct Segment {
        QRectF rect;
        /// 0 to 1.
        double fill = 0;
        bool outlined = false;
    };
    std::vector<Segment> segments(const QRectF& rect) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// The sensor's life drawn for one moment: a phase in the full or compact style.
struct SensorLifeContent {
    enum class Style { full, compact };

    SensorPhase phase;
    Style style = Style::full;
    /// The local moment the phase was computed for.
    Date now = 0;
    /// The width the full style lays out in.
    double width = 300;

    QString title() const;
    std::string_view symbolName() const;
    QString statusText(const RenderContext& context) const;
    QString detailText(const RenderContext& context) const;
    QString compactText(const RenderContext& context) const;
    QString spokenSummary(const RenderContext& context) const;
    /// Whether the status (and the compact line) is drawn in the primary style.
    bool isEmphasised() const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;

    /// The track rectangle of the full style inside `rect`.
    QRectF trackRect(const QRectF& rect, const RenderContext& context) const;
};

/// Where the followed person's sensor stands: warming up, day N of M, ending, ended or
/// unknown. Live views redraw every minute.
struct SensorLifeView {
    using Style = SensorLifeContent::Style;

    /// How often a live view redraws.
    static constexpr TimeInterval refreshInterval = 60;

    std::optional<SensorInfo> sensor;
    Style style = Style::full;
    /// A fixed local moment; none draws live.
    std::optional<Date> now;
    /// The width the full style lays out in.
    double width = 300;

    /// The phase at the moment drawn. The sensor's dates are on the service's clock and are
    /// moved to the local clock first.
    SensorLifeContent content(const RenderContext& context) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::optional<Date> nextRedraw(const RenderContext& context) const;
};

} // namespace corla
