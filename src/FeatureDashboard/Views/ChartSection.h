#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaDesign/Chart/Views/ReadingLabel.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/GlucoseStore.h"
#include "CorlaDesign/Widgets/Theme.h"

#include <QWidget>

#include <optional>
#include <variant>
#include <vector>

namespace corla {
class GlucoseChartHost;
template <ReadingView V> class ViewHost;
} // namespace corla

namespace FeatureDashboard {

class DashboardSectionHeader;
class SegmentedPicker;

/// The lowest and the highest value of the readings of a span, or what stands in for them.
struct RangeSummary {
    std::vector<corla::GlucoseReading> readings;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;

    /// "120", "LO–250", "—" without readings.
    QString rangeText(const QLocale& locale) const;
    QString caption() const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The chart card's summary row: the selected reading or the span's range on the left, the
/// person's target range on the right.
struct ChartSummaryRow {
    static constexpr double minimumHeight = 40;

    std::variant<RangeSummary, corla::GlucoseChartReadingLabel> summary;
    corla::TargetRange targetRange;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;

    QString targetText(const QLocale& locale) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The dashboard's chart card: the span's title with the span picker, then on a card the
/// summary row and the full glucose chart. The span is the stored chart span setting; the
/// picker writes it, and every change of it (from here or a menu command) clears the
/// selection made on the chart.
class ChartSection final : public QWidget {
    Q_OBJECT
public:
    /// The selection (a reading's own date) counts for the nearest reading this close.
    static constexpr double selectionReach = 600;
    /// The chart reaches this far before the span, so the line enters at its left edge.
    static constexpr double leadIn = 1200;

    ChartSection(corla::widgets::Theme& theme, CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings,
                 corla::Date now, double plotHeight, bool fillsHeight,
                 std::optional<corla::Date> initialSelection = std::nullopt, QWidget* parent = nullptr);
    ~ChartSection() override;

    /// A new render: the moment shown and the layout's plot height.
    void update(corla::Date now, double plotHeight, bool fillsHeight);

    std::optional<corla::Date> selection() const { return selection_; }
    void setSelection(std::optional<corla::Date> date);

    /// The readings the chart gets, and those of the span itself (for the summary).
    std::vector<corla::GlucoseReading> chartReadings() const;
    std::vector<corla::GlucoseReading> spanReadings() const;
    /// The span reading nearest to the selection, when within reach.
    std::optional<corla::GlucoseReading> selectedReading() const;
    static std::optional<corla::GlucoseReading> nearest(const std::vector<corla::GlucoseReading>& readings,
                                                        std::optional<corla::Date> selection);

    QString title() const;
    SegmentedPicker& spanPicker() const { return *picker_; }
    corla::GlucoseChartHost& chartHost() const { return *chart_; }
    const ChartSummaryRow& summaryRow() const;

private:
    void render();
    corla::Date end() const;
    std::vector<corla::GlucoseReading> spanOf(const std::vector<corla::GlucoseReading>& chartReadings) const;

    corla::widgets::Theme& theme_;
    CorlaEngine::GlucoseStore& store_;
    CorlaEngine::AppSettings& settings_;
    corla::Date now_;
    double plotHeight_;
    bool fillsHeight_;
    std::optional<corla::Date> selection_;

    DashboardSectionHeader* header_;
    SegmentedPicker* picker_;
    corla::ViewHost<ChartSummaryRow>* summary_;
    corla::GlucoseChartHost* chart_;
};

} // namespace FeatureDashboard
