#pragma once

#include "CorlaDesign/Accessibility/ReadableSpot.h"
#include "CorlaDesign/Chart/Views/StatTile.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaEngine/GlucoseStore.h"
#include "FeatureDashboard/Statistics/DashboardStatistics.h"
#include "FeatureDashboard/Statistics/StatisticsCache.h"
#include "CorlaDesign/Widgets/Widgets.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace FeatureDashboard {

class DashboardSectionHeader;
class SegmentedPicker;

/// The statistic tiles cut into rows of `columns`, the tiles of a row equally wide and as
/// tall as the row's tallest.
class TileGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 12;

    explicit TileGrid(corla::widgets::Theme& theme, QWidget* parent = nullptr);
    void setTiles(std::vector<corla::StatTile> tiles, int columns);
    const std::vector<corla::StatTile>& tiles() const { return tiles_; }
    int columns() const { return columns_; }
    /// The tiles of each row.
    std::vector<std::vector<corla::StatTile>> rows() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double rowHeight(const std::vector<corla::StatTile>& row) const;
    /// Each tile's place, in the order drawn.
    std::vector<QRectF> tileRects() const;
    /// Lays a readable stand-in over each tile, named with the tile's spoken text.
    void placeSpots();

    corla::widgets::Theme& theme_;
    std::vector<corla::StatTile> tiles_;
    std::vector<corla::ReadableSpot*> spots_;
    int columns_ = 3;
};

/// The dashboard's statistics over the chosen period: a header with the period control, the
/// time-in-range card and six tiles, or a card that says why there is nothing yet. The
/// figures come from the once-a-minute cache, computed away from the main thread; until the
/// first arrive the section shows the last it had.
class StatisticsSection final : public QWidget {
    Q_OBJECT
public:
    StatisticsSection(corla::widgets::Theme& theme, CorlaEngine::GlucoseStore& store,
                      std::function<void(StatisticsWindow)> setWindow, QWidget* parent = nullptr);
    ~StatisticsSection() override;

    /// A render: the moment (local), the chosen period and the tiles per row. Asks the cache
    /// only when the minute, the period or the history changed.
    void update(corla::Date now, StatisticsWindow window, int columns);

    /// What is shown; none until the first figures arrived.
    const std::optional<DashboardStatistics>& shown() const { return shown_; }
    bool showsCards() const;
    StatisticsCache& cache() { return cache_; }
    SegmentedPicker& periodPicker() const { return *picker_; }
    TileGrid& tileGrid() const { return *grid_; }

private:
    void show(const DashboardStatistics& result);

    corla::widgets::Theme& theme_;
    CorlaEngine::GlucoseStore& store_;
    std::function<void(StatisticsWindow)> setWindow_;
    StatisticsCache cache_;
    std::optional<StatisticsCache::Key> asked_;
    StatisticsWindow window_ = StatisticsWindow::day;
    int columns_ = 3;
    corla::Date now_ = 0;
    std::optional<DashboardStatistics> shown_;

    DashboardSectionHeader* header_;
    SegmentedPicker* picker_;
    corla::widgets::TextLabel* periodText_;
    corla::widgets::CardFrame* rangeCard_;
    corla::widgets::TextLabel* consensus_;
    QWidget* bar_;
    TileGrid* grid_;
    corla::widgets::CardFrame* emptyCard_;
    corla::widgets::TextLabel* emptyHeadline_;
    corla::widgets::TextLabel* emptyMessage_;
};

} // namespace FeatureDashboard
