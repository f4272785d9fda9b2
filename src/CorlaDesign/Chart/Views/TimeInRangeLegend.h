#pragma once

#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaDesign/Chart/Model/ConsensusGoal.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QRectF>

#include <vector>

namespace corla {

/// A band's colour chip: 8 by 8 points, corners of 3.
struct Swatch {
    RangeStatus status = RangeStatus::inRange;

    static constexpr double side = 8;

    QSizeF sizeThatFits(const RenderContext&) const { return {side, side}; }
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext&) const { return {}; }
};

/// A goal line with its mark: a dashed circle while goals are not judged, a check when the
/// goal is met, an exclamation mark (and heavier, primary text) when it is missed.
struct GoalLabel {
    BandSummary band;
    bool isJudged = false;

    bool showsMet() const;
    std::string symbolName() const;
    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    /// The explanation, then ", met" or ", not met" when judged.
    AccessibleText accessibility(const RenderContext& context) const;
    /// The explanation, shown as a tooltip.
    QString tooltip(const QLocale& locale) const;
};

/// Columns of one width: each the width of the widest, never offered less than that in
/// total (so a container that tries arrangements in turn rejects it when it does not fit).
struct EqualColumns {
    double spacing = 8;

    /// The widest child times n, plus the spacing between them.
    double idealWidth(const std::vector<double>& childWidths) const;
    /// The width claimed for a proposal (none: the ideal).
    double fittingWidth(const std::vector<double>& childWidths, std::optional<double> proposed) const;
    /// The rectangles of n columns in `bounds`.
    std::vector<QRectF> place(std::size_t n, const QRectF& bounds) const;
};

/// The legend under the full time-in-range bar: every band's share, value range and goal,
/// in five equal columns when they fit the width, else as a grid of one row per band.
struct TimeInRangeLegend {
    TimeInRange timeInRange;
    TargetRange targetRange;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    bool hasReadings = false;
    bool goalsJudged = false;

    enum class Arrangement { columns, grid };

    std::vector<BandSummary> bands(const QLocale& locale) const;
    /// The first arrangement that fits `width`.
    Arrangement arrangement(double width, const RenderContext& context) const;
    double columnsIdealWidth(const RenderContext& context) const;
    QSizeF sizeFor(double width, const RenderContext& context) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
