// The live icon is drawn again exactly when its content or variant changes.
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "FeatureBranding/DockTileController.h"
#include "Platform/Appearance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureBranding::DockTileContent;
using FeatureBranding::DockTileController;
using FeatureBranding::InMemoryDockTile;
using Platform::AppearanceSettings;
using Platform::ColorScheme;
using Platform::ColorSchemeContrast;

namespace {

// Drives the dock tile controller through its inputs and counts what reaches the tile. Rig builds
// a store and settings on a hand-driven clock, an appearance source set by hand and an in-memory
// tile that records its image and its display calls. A test changes one input, calls settle() so
// the queued signals are handled, then compares displayCount, presented() and wakeDate(). Counts
// run on from construction, where the first drawing already happens if there is content. The
// window icon tile is tested on its own, against the application's real window icon.
struct Rig {
    Harness h;
    Platform::ManualAppearanceSource appearance;
    // Not owned: it points at the tile handed to the controller and is valid as long as the
    // controller keeps it.
    InMemoryDockTile* tile = nullptr;
    // Declared last so it is destroyed first, while the store, settings and appearance it was
    // given still exist.
    std::unique_ptr<DockTileController> controller;

    explicit Rig(const std::function<void(Harness&)>& arrange = {})
    {
        // Runs before the controller exists, so its first evaluation already sees the arranged
        // state and no settle() is needed for it.
        if (arrange) {
            arrange(h);
        }
        auto owned = std::make_unique<InMemoryDockTile>();
        // The address has to be taken before the move below empties the pointer.
        tile = owned.get();
        controller = std::make_unique<DockTileController>(*h.store, *h.settings, appearance, std::move(owned),
                                                          engineClock(h.clock).sleep);
    }
    // The store reports its changes on the next turn of the event loop, the controller acts
    // on the turn after.
    void settle()
    {
        // Two turns carry a change from the store to the controller; the third is a spare.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
    const DockTileController::Tile* shownTile() const
    {
        // Null while the standard icon is presented. The pointer leads into the controller's own
        // state, so fetch it again after each change.
        return std::get_if<DockTileController::Tile>(&controller->presented());
    }
};

void live(Harness& h)
{
    // The reading is 20 seconds old at t0, so it is current and goes stale 300 seconds after it
    // was taken, at t0 + 280.
    h.store->applyFeed(feed(t0 - 20));
}

} // namespace

TEST(DockTileController, DrawsOnlyWhenContentOrVariantChange)
{
    Rig rig(live);
    ASSERT_NE(rig.shownTile(), nullptr);
    EXPECT_EQ(rig.tile->displayCount, 1);
    ASSERT_TRUE(rig.tile->shown);
    EXPECT_EQ(rig.tile->shown->size(), QSize(512, 512));

    // A failure inside the offline grace changes the store, not what the icon shows.
    const auto generation = rig.controller->generation();
    // The reading is still fresh, so the failure alone does not make the content differ.
    rig.h.store->recordFailure(CorlaError::network("x"));
    rig.settle();
    EXPECT_GT(rig.controller->generation(), generation) << "evaluated again";
    EXPECT_EQ(rig.tile->displayCount, 1) << "but nothing drawn";
    EXPECT_EQ(rig.tile->imageCount, 1);

    // A new value: one drawing, however many signals the change sent.
    rig.h.store->applyFeed(feed(t0 - 5, 1, person(), std::nullopt, 185));
    rig.settle();
    EXPECT_EQ(rig.tile->displayCount, 2);
    EXPECT_EQ(std::get<DockTileContent::Current>(rig.shownTile()->content.value).text, QStringLiteral("185"));

    // The appearance: dark, then dark with increased contrast, each redraws the same content.
    rig.appearance.set(AppearanceSettings{ColorScheme::dark, ColorSchemeContrast::standard});
    rig.settle();
    // Going by the next count of 4, this change and the following one cost one drawing each, after
    // the two for the values.
    EXPECT_EQ(rig.shownTile()->variant, corla::PaletteVariant::dark);
    rig.appearance.set(AppearanceSettings{ColorScheme::dark, ColorSchemeContrast::increased});
    rig.settle();
    EXPECT_EQ(rig.shownTile()->variant, corla::PaletteVariant::darkIncreasedContrast);
    EXPECT_EQ(rig.tile->displayCount, 4);
    // Reduce Motion changes the appearance but not the variant: nothing drawn.
    rig.appearance.set(AppearanceSettings{ColorScheme::dark, ColorSchemeContrast::increased, true});
    rig.settle();
    EXPECT_EQ(rig.tile->displayCount, 4);
}

TEST(DockTileController, SettingsOffRestoreTheStandardIconAndArmNothing)
{
    // Either setting alone must bring the standard icon back, so each gets a fresh rig.
    for (bool dockIcon : {false, true}) {
        Rig rig(live);
        if (dockIcon) {
            rig.h.settings->setShowsDockIcon(false);
        } else {
            rig.h.settings->setShowsValueOnDockIcon(false);
        }
        rig.settle();
        EXPECT_TRUE(std::holds_alternative<DockTileController::StandardIcon>(rig.controller->presented()));
        EXPECT_EQ(rig.tile->shown, std::nullopt);
        // One drawing at construction and one display call to put the standard icon back.
        EXPECT_EQ(rig.tile->displayCount, 2);
        EXPECT_EQ(rig.controller->wakeDate(), std::nullopt);
        EXPECT_EQ(rig.h.clock.sleeperCount(), 0u) << "the pending wake-up was cancelled";
        // Sets both, whichever was off, so the same lines serve both passes.
        rig.h.settings->setShowsDockIcon(true);
        rig.h.settings->setShowsValueOnDockIcon(true);
        rig.settle();
        EXPECT_NE(rig.shownTile(), nullptr);
        EXPECT_EQ(rig.tile->displayCount, 3);
    }
}

TEST(DockTileController, ConnectingShowsTheStandardIconButStillWakes)
{
    // Connecting, with a reading that will go stale: no content, but the change is awaited.
    Rig rig([](Harness& h) {
        // At 400 seconds the reading is already past the stale limit of 300, so the next change is
        // its loss at 1200 seconds: t0 - 400 + 1200 = t0 + 800.
        const std::vector<GlucoseReading> readings{reading(t0 - 400)};
        h.store->stage(person(), readings, t0);
    });
    ASSERT_TRUE(rig.h.store->phase().isConnecting());
    EXPECT_TRUE(std::holds_alternative<DockTileController::StandardIcon>(rig.controller->presented()));
    // No display call is made at construction when there is no tile to show.
    EXPECT_EQ(rig.tile->displayCount, 0) << "the standard icon is already shown";
    EXPECT_EQ(rig.controller->wakeDate(), t0 + 800) << "the reading's loss age";
}

TEST(DockTileController, WakesAQuarterSecondAfterTheChangeDate)
{
    Rig rig(live);
    rig.settle();
    // The wake date is the change itself, without the quarter second: t0 - 20 + 300.
    EXPECT_EQ(rig.controller->wakeDate(), t0 + 280);
    // The wake-up is due at 280.25, so 280.2 falls just short and the further 0.1 passes it.
    rig.h.clock.advance(280.2);
    rig.settle();
    EXPECT_EQ(rig.tile->displayCount, 1) << "not before the margin";
    rig.h.clock.advance(0.1);
    rig.settle();
    EXPECT_EQ(rig.tile->displayCount, 2);
    EXPECT_EQ(std::get<DockTileContent::NotCurrent>(rig.shownTile()->content.badge).reason,
              DockTileContent::Reason::delayed);
    // The same reading is lost at 1200 seconds of age: t0 - 20 + 1200.
    EXPECT_EQ(rig.controller->wakeDate(), t0 + 1180) << "and the next wake-up is armed";

    // A change date already past when armed: still a quarter second later, never at once.
    rig.h.clock.setWall(t0 + 1500);
    // The wall time now makes the reading 1520 seconds old. No settle() follows, so the controller
    // has to evaluate inside this call.
    rig.controller->systemDidChange();
    EXPECT_EQ(std::get<DockTileContent::NotCurrent>(rig.shownTile()->content.badge).reason,
              DockTileContent::Reason::signalLost);
}

TEST(DockTileController, ShownAgainRedrawsAndInvalidateEndsEverything)
{
    Rig rig(live);
    rig.settle();
    rig.controller->iconShownAgain();
    EXPECT_EQ(rig.tile->displayCount, 2) << "drawn again although unchanged";

    // A handler armed before a newer evaluation does nothing.
    const auto before = rig.controller->generation();
    // Queues a handler, then refresh() evaluates first and raises the generation. The queued
    // handler belongs to the older generation and drops out, so the count rises by one, not two.
    emit rig.h.store->latestChanged();
    rig.controller->refresh();
    rig.settle();
    EXPECT_EQ(rig.controller->generation(), before + 1);

    rig.controller->invalidate();
    EXPECT_EQ(rig.tile->shown, std::nullopt) << "the standard icon is back";
    EXPECT_EQ(rig.tile->displayCount, 3);
    // Tries the inputs one after another: store, appearance, showing again, system change, elapsed
    // time and a second invalidate(). The count stays at the 3 reached above.
    rig.h.store->applyFeed(feed(t0, 1, person(), std::nullopt, 250));
    rig.appearance.set(AppearanceSettings{ColorScheme::dark});
    rig.controller->iconShownAgain();
    rig.controller->systemDidChange();
    rig.h.clock.advance(2000);
    rig.settle();
    rig.controller->invalidate();
    EXPECT_EQ(rig.tile->displayCount, 3) << "nothing drawn after invalidation";

    // Invalidating while the standard icon shows leaves the tile untouched.
    Rig standard([](Harness& h) { h.settings->setShowsDockIcon(false); });
    standard.controller->invalidate();
    EXPECT_EQ(standard.tile->displayCount, 0);
}

TEST(DockTileController, TileImageAtTwiceTheTileSize)
{
    const DockTileContent content{DockTileContent::Current{QStringLiteral("120")},
                                  DockTileContent::Status{corla::RangeStatus::inRange, corla::TrendArrow::rising},
                                  corla::GlucoseUnit::mgdL, false};
    // The tile is 256 points wide, so a scale of 2 gives 512 pixels.
    const QImage image = DockTileController::tileImage(content, corla::PaletteVariant::light, 2);
    EXPECT_EQ(image.size(), QSize(512, 512));
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "transparent outside the plate";
    EXPECT_EQ(qAlpha(image.pixel(256, 256)), 255);
}

TEST(WindowIconDockTile, SetsTheApplicationsWindowIconAndRestoresTheStandardOne)
{
    // Plain blue stands for the standard icon and plain red for the live one, so one pixel tells
    // which is set.
    QImage standardImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    standardImage.fill(Qt::blue);
    QIcon standard;
    standard.addPixmap(QPixmap::fromImage(standardImage));
    FeatureBranding::WindowIconDockTile tile(standard);

    QImage live(64, 64, QImage::Format_ARGB32_Premultiplied);
    live.fill(Qt::red);
    // Only hands the image over; the application's icon changes at display(). The same two steps
    // with no image bring the standard icon back.
    tile.setImage(live);
    EXPECT_NE(QGuiApplication::windowIcon().pixmap(32).toImage().pixel(16, 16), qRgb(255, 0, 0)) << "not before display";
    tile.display();
    EXPECT_EQ(QGuiApplication::windowIcon().pixmap(32).toImage().pixel(16, 16), qRgb(255, 0, 0));
    tile.setImage(std::nullopt);
    tile.display();
    EXPECT_EQ(QGuiApplication::windowIcon().pixmap(32).toImage().pixel(16, 16), qRgb(0, 0, 255));
}

// While nothing shows the icon (no window open), the drawn tile is let go for the standard
// icon, changes and change dates draw nothing and no wake-up waits; when it shows again it is
// drawn as things are then, and wakes as before.
TEST(DockTileController, AnUnseenIconIsNeitherDrawnNorWokenNorKept)
{
    Rig rig(live);
    ASSERT_EQ(rig.tile->displayCount, 1);
    ASSERT_TRUE(rig.controller->wakeDate());
    // Setting the flag tells the controller nothing by itself; it looks again when windowClosed()
    // is called.
    rig.tile->seen = false;
    rig.controller->windowClosed();
    EXPECT_EQ(rig.tile->shown, std::nullopt) << "the last window closed: the tile's image is let go";
    EXPECT_EQ(rig.shownTile(), nullptr);
    EXPECT_EQ(rig.tile->displayCount, 2);
    EXPECT_EQ(rig.controller->wakeDate(), std::nullopt) << "and no wake-up";

    rig.h.store->applyFeed(feed(t0 - 5, 1, person(), std::nullopt, 185));
    rig.settle();
    EXPECT_EQ(rig.tile->displayCount, 2) << "a new value, nobody to see it";
    EXPECT_EQ(rig.controller->wakeDate(), std::nullopt);
    // Passes the date at which the new reading goes stale, t0 + 295, where a visible icon would
    // have been drawn again.
    rig.h.clock.advance(400);
    rig.settle();
    EXPECT_EQ(rig.tile->displayCount, 2);

    rig.tile->seen = true;
    rig.controller->iconShownAgain();
    // One drawing on return, whatever was missed meanwhile. The reading is 405 seconds old by now,
    // so it comes up as delayed and not as a current 185.
    EXPECT_EQ(rig.tile->displayCount, 3);
    ASSERT_NE(rig.shownTile(), nullptr);
    EXPECT_NE(std::get_if<DockTileContent::NotCurrent>(&rig.shownTile()->content.badge), nullptr)
        << "drawn as it is now: delayed";
    EXPECT_TRUE(rig.controller->wakeDate()) << "its next change is awaited again";
}
