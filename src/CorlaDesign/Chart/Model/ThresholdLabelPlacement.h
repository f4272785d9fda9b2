#pragma once

#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace corla {

/// The labels of the chart's guide lines and their placement beside the plot: labels that
/// would collide move apart a little, and when that is not enough the lesser one moves
/// inside the plot (or, for the top reference, is dropped).
namespace ThresholdLabelPlacement {

/// Which label gives way in a collision: `reference` is dropped, the others move inside.
enum class Rank { reference = 0, consensus = 1, target = 2 };

/// The rank of a raw value 0 to 2; none for any other integer.
std::optional<Rank> rankFromRawValue(int raw);

struct Item {
    QString text;
    double anchorY = 0;
    Rank rank = Rank::target;

    friend bool operator==(const Item&, const Item&) = default;
};

struct Placement {
    Item item;
    double y = 0;
    bool isInside = false;

    friend bool operator==(const Placement&, const Placement&) = default;
};

inline constexpr double preferredDistance = 14;
inline constexpr double farthestMove = 6;
inline constexpr double collisionDistance = 13.5;
inline constexpr int relaxationPasses = 12;

/// The label items of a geometry: one per guide, then the top reference.
std::vector<Item> items(const SeriesGeometry& geometry, const GlucoseChartModel& model, const QLocale& locale);

/// Where each label goes, sorted from the top of the plot down.
std::vector<Placement> placements(std::vector<Item> items);

} // namespace ThresholdLabelPlacement
} // namespace corla
