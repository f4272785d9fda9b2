#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaDesign/Chart/Views/GlucoseChartHost.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "FeatureMenuBar/Popover/ChartHeaderLine.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"
#include "FeatureMenuBar/Popover/SpanPicker.h"

#include <QWidget>

#include <vector>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureMenuBar {

/// The popover's chart: a compact glucose chart over the span picked above it, whose
/// pointed-at reading replaces the title and the picker while the pointer rests on it. The
/// span and the pointed-at reading live in the popover's model.
class ChartSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int chartHeight = 116;
    /// Readings from a little before the span, so the line enters the chart from its edge.
    static constexpr double leadIn = 900;

    ChartSection(const CorlaEngine::GlucoseStore& store, PopoverModel& model, QWidget* parent = nullptr);

    /// Draws the section for `now` (local).
    void update(corla::Date now, bool latestIsCurrent, const corla::RenderContext& context);
    /// The header alone, after the pointed-at reading changed.
    void updateHeader();

    const std::vector<corla::GlucoseReading>& readings() const { return readings_; }
    const ChartHeaderLine& headerLine() const { return header_->view(); }
    SpanPicker& spanPicker() const { return *picker_; }
    corla::GlucoseChartHost& chart() const { return *chart_; }

private:
    const CorlaEngine::GlucoseStore& store_;
    PopoverModel& model_;
    corla::RenderContext context_;
    std::vector<corla::GlucoseReading> readings_;
    corla::ViewHost<ChartHeaderLine>* header_;
    SpanPicker* picker_;
    corla::GlucoseChartHost* chart_;
};

} // namespace FeatureMenuBar
