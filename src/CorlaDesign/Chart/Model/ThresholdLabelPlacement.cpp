/*
 * Builds the threshold labels from the placed guides and decides where each one goes. items words
 * the levels and takes their heights from the geometry; placements sorts them by height and
 * spreads neighbours apart. If two still collide, one label is moved inside or dropped and the
 * spreading starts over from the anchors. `inside` holds indices into the sorted items and carries
 * over between restarts, while the heights are rebuilt each time.
 */
#include "CorlaDesign/Chart/Model/ThresholdLabelPlacement.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

#include <algorithm>
#include <set>

namespace corla::ThresholdLabelPlacement {

std::optional<Rank> rankFromRawValue(int raw)
{
    if (raw < 0 || raw > 2) {
        return std::nullopt;
    }
    return static_cast<Rank>(raw);
}

namespace {

QString levelText(double value, const GlucoseChartModel& model, const QLocale& locale)
{
    // format takes mg/dL, so a value in the shown unit is converted back first.
    return QString::fromStdString(format(model.unit, mgdLFrom(model.unit, value), numberSymbols(locale)));
}

} // namespace

std::vector<Item> items(const SeriesGeometry& geometry, const GlucoseChartModel& model, const QLocale& locale)
{
    using Kind = GlucoseChartModel::Guide::Kind;
    std::vector<Item> result;
    for (const auto& placed : geometry.guides) {
        const bool target = placed.guide.kind == Kind::targetLow || placed.guide.kind == Kind::targetHigh;
        result.push_back({levelText(placed.guide.value, model, locale), placed.y, target ? Rank::target : Rank::consensus});
    }
    if (geometry.topReferenceY && model.topReference) {
        result.push_back({levelText(*model.topReference, model, locale), *geometry.topReferenceY, Rank::reference});
    }
    return result;
}

std::vector<Placement> placements(std::vector<Item> items)
{
    // A stable sort keeps labels at the same height in the order they were given, which decides
    // which of them counts as the lower one.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.anchorY < b.anchorY; });
    std::set<std::size_t> inside;
    // Each restart moves one label inside or drops one, so this ends.
    for (;;) {
        std::vector<double> y(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            y[i] = items[i].anchorY;
        }
        std::vector<std::size_t> outside;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!inside.contains(i)) {
                outside.push_back(i);
            }
        }
        for (int pass = 0; pass < relaxationPasses; ++pass) {
            bool moved = false;
            for (std::size_t k = 0; k + 1 < outside.size(); ++k) {
                const std::size_t u = outside[k];
                const std::size_t l = outside[k + 1];
                // v is what the pair lacks to the preferred distance. Anchors 100 and 108 lack 6,
                // so each label moves 3, to 97 and 111.
                const double v = y[u] - y[l] + preferredDistance;
                if (!(v > 0.01)) {
                    continue;
                }
                // Room is measured from the anchor, not the current height, so repeated passes
                // cannot carry a label more than farthestMove away. A label pushed down earlier
                // has that much more room upwards.
                const double roomUp = std::max(y[u] - items[u].anchorY + farthestMove, 0.0);
                const double roomDown = std::max(items[l].anchorY + farthestMove - y[l], 0.0);
                double up = std::min(roomUp, v / 2);
                double down = std::min(roomDown, v / 2);
                // What one label has no room for is offered to the other. Anchors 100 and 101 lack
                // 13, but both stop after 6, leaving a gap of 13 that counts as a collision below.
                double rest = v - up - down;
                if (rest > 0) {
                    const double moreUp = std::min(roomUp - up, rest);
                    up += moreUp;
                    rest -= moreUp;
                    down += std::min(roomDown - down, rest);
                }
                if (up + down > 0.01) {
                    y[u] -= up;
                    y[l] += down;
                    moved = true;
                }
            }
            if (!moved) {
                break;
            }
        }
        bool collided = false;
        for (std::size_t k = 0; k + 1 < outside.size(); ++k) {
            const std::size_t u = outside[k];
            const std::size_t l = outside[k + 1];
            // The collision distance is a little under the preferred one, so a pair that ends
            // slightly short of 14 still passes.
            if (y[l] - y[u] >= collisionDistance) {
                continue;
            }
            // On equal ranks the lower label on the plot gives way.
            const std::size_t loser = items[u].rank < items[l].rank ? u : l;
            if (items[loser].rank == Rank::reference) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(loser));
                std::set<std::size_t> shifted;
                // Erasing moves the later items down by one, so the stored indices above the loser
                // must follow or they would name other labels.
                for (std::size_t i : inside) {
                    shifted.insert(i > loser ? i - 1 : i);
                }
                inside = std::move(shifted);
            } else {
                inside.insert(loser);
            }
            collided = true;
            // The heights and `outside` no longer match after a change, so only the first
            // collision is handled before the restart.
            break;
        }
        if (!collided) {
            std::vector<Placement> result;
            result.reserve(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                const bool in = inside.contains(i);
                // An inside label sits at its own anchor, as it took no part in the spreading.
                result.push_back({items[i], in ? items[i].anchorY : y[i], in});
            }
            return result;
        }
    }
}

} // namespace corla::ThresholdLabelPlacement
