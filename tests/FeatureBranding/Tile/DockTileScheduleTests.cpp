// When a tile inside a window is drawn again.
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureBranding/Tile/DockTileSchedule.h"
#include "FeatureBranding/Tile/StoreTile.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureBranding::DockTileSchedule;
using FeatureBranding::StoreTile;

namespace {

std::vector<double> take(DockTileSchedule::Entries entries, std::size_t count)
{
    std::vector<double> dates;
    while (dates.size() < count) {
        const auto next = entries.next();
        if (!next) {
            break;
        }
        dates.push_back(*next - t0);
    }
    return dates;
}

} // namespace

TEST(DockTileSchedule, ChangeDatesAndMinutesOfAgeInOrderEachOnce)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 30));
    const DockTileSchedule schedule = DockTileSchedule::make(*h.store, t0);
    EXPECT_EQ(schedule.changes, (std::vector<double>{t0 + 270, t0 + 1170}));
    EXPECT_EQ(schedule.ageOrigin, t0 - 30);
    // Minutes of age fall at 30, 90, …; the stale date 270 coincides with one and comes once.
    EXPECT_EQ(take(schedule.entries(t0), 7), (std::vector<double>{0, 30, 90, 150, 210, 270, 330}));
    // An entry exactly on a whole minute of age goes to the next minute.
    EXPECT_EQ(take(schedule.entries(t0 + 90), 2), (std::vector<double>{90, 150}));
    // A reading dated after the entry (negative age): the next tick is the reading time.
    DockTileSchedule ahead{{}, t0 + 100};
    EXPECT_EQ(take(ahead.entries(t0), 3), (std::vector<double>{0, 100, 160}));
}

TEST(DockTileSchedule, WithoutAReadingEndsAfterTheChangeDates)
{
    Harness h;
    h.store->recordFailure(CorlaError::rateLimited(600));
    const DockTileSchedule schedule = DockTileSchedule::make(*h.store, t0);
    EXPECT_EQ(schedule.ageOrigin, std::nullopt);
    const auto dates = take(schedule.entries(t0), 40);
    ASSERT_FALSE(dates.empty());
    EXPECT_EQ(dates.size(), schedule.changes.size() + 1);
}

TEST(DockTileSchedule, LooksAheadAtMostSixteenChanges)
{
    // A warm-up of 12 steps a minute long, with the store's own changes on top.
    Harness h;
    corla::Patient p = person();
    p.sensor = corla::SensorInfo{"S1", t0, 14 * 86'400.0, 12 * 60};
    h.store->applyFeed(feed(t0 - 100, 1, p));
    for (int i = 0; i < 20; ++i) {
        // Failures add change dates of the connection notice.
        h.store->recordFailure(CorlaError::network("x"), t0 + i);
    }
    const DockTileSchedule schedule = DockTileSchedule::make(*h.store, t0);
    EXPECT_EQ(schedule.changes.size(), DockTileSchedule::maximumChanges);
    EXPECT_TRUE(std::is_sorted(schedule.changes.begin(), schedule.changes.end()));
    // Once the change dates are spent, only minute ticks remain.
    auto entries = schedule.entries(t0);
    std::optional<double> last;
    for (int i = 0; i < 40; ++i) {
        last = entries.next();
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(std::fmod(*last - (t0 - 100), 60.0), 0.0);
}

TEST(StoreTile, DrawsAndSpeaksAtTheStoresOwnTime)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 30));
    const StoreTile tile{h.store.get()};
    corla::RenderContext context;
    const auto spoken = tile.accessibility(context);
    EXPECT_EQ(spoken.label, QStringLiteral("Dock icon preview"));
    EXPECT_EQ(spoken.value, QStringLiteral("120 milligrams per deciliter, steady, in range, just now"));
    EXPECT_EQ(tile.nextRedraw(context), t0 + 30) << "the first whole minute of age";

    // Signed out: the application icon with an empty spoken value, and still a wake-up.
    Harness out;
    out.store->setDataSource(nullptr);
    const StoreTile signedOut{out.store.get()};
    EXPECT_EQ(signedOut.accessibility(context).value, QString());
    EXPECT_EQ(signedOut.nextRedraw(context), out.store->nextDisplayChange(t0));
    const QImage image = corla::OffscreenRenderer::render(signedOut, context, 1, QSizeF(64, 64));
    EXPECT_FALSE(image.isNull());
}
