#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaEngine/Store/EngineClock.h"
#include "FeatureBranding/Controller/DockTile.h"
#include "FeatureBranding/Tile/DockTileContent.h"

#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

namespace CorlaEngine {
class AppSettings;
class GlucoseStore;
} // namespace CorlaEngine

namespace Platform {
class AppearanceSource;
class WallClockTimer;
} // namespace Platform

namespace FeatureBranding {

// Owns the live application icon for the life of the process: decides between the live
// tile and the standard icon, draws the tile, and draws again exactly when what it shows
// can change — on a change of the store, the settings or the appearance, on a system event
// handed in by the shell, and at the content's next change date (plus a quarter second).
// Never on a polling tick. Main thread only.
class DockTileController final : public QObject {
    Q_OBJECT

public:
    struct Tile {
        DockTileContent content;
        corla::PaletteVariant variant;
        bool operator==(const Tile&) const = default;
    };
    struct StandardIcon {
        bool operator==(const StandardIcon&) const = default;
    };
    using Presentation = std::variant<StandardIcon, Tile>;

    // A change date is acted on this long after it, so that the content has changed by then.
    static constexpr double wakeMargin = 0.25;
    // The tile is laid out on this many points and drawn at twice that in pixels.
    static constexpr double tilePoints = 256;
    static constexpr double tileScale = 2;
    // The trend arrow is drawn for the size the desktop shows the icon at.
    static constexpr double arrowRenderingScale = 0.25;

    // Without `sleep` (the application) the wake-up is a wall-clock timer that also fires
    // after a suspend and when the clock is set; tests pass the sleep of their virtual clock.
    // Observes and draws at once.
    DockTileController(CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings,
                       Platform::AppearanceSource& appearance, std::unique_ptr<DockTile> dockTile,
                       CorlaEngine::EngineClock::Sleep sleep = {}, QObject* parent = nullptr);
    ~DockTileController() override;
    DockTileController(const DockTileController&) = delete;
    DockTileController& operator=(const DockTileController&) = delete;

    // Stops every observation and the wake-up and restores the standard icon; again: nothing.
    void invalidate();

    // The shell's system monitor calls this on wake, on a clock or time-zone change, on a
    // change of the locale and of the accessibility display options: evaluate again.
    void systemDidChange();
    // The shell calls this when the application's icon is shown again (its windows come
    // back after running in the tray alone): the tile is evaluated and drawn again, also
    // when unchanged, and its wake-up planned.
    void iconShownAgain();
    // The shell calls this when one of its windows has closed: once nothing shows the icon,
    // the drawn tile (a megabyte at 512 × 512) is let go for the standard icon and no
    // wake-up waits.
    void windowClosed();

    // The tile image of a content in a variant at a pixel scale (512 × 512 at scale 2).
    static QImage tileImage(const DockTileContent& content, corla::PaletteVariant variant, double scale);

    const Presentation& presented() const { return presented_; }
    std::int64_t generation() const { return generation_; }
    bool isInvalidated() const { return isInvalidated_; }
    // The date the pending wake-up is for (the change date, without the margin).
    std::optional<corla::Date> wakeDate() const { return wakeDate_; }
    DockTile& dockTile() { return *dockTile_; }

    // The steps, open for tests.
    struct Evaluation {
        Presentation presentation;
        std::optional<corla::Date> next;
    };
    Evaluation evaluate() const;
    void refresh();
    void apply(const Presentation& presentation, bool force);

private:
    void startObserving();
    void releaseTile();
    void changeObserved();
    void scheduleWake(std::optional<corla::Date> date);
    static QCoro::Task<void> wakeAfter(QPointer<DockTileController> self, CorlaEngine::EngineClock::Sleep sleep,
                                       double delay, std::stop_token stop);

    CorlaEngine::GlucoseStore& store_;
    CorlaEngine::AppSettings& settings_;
    Platform::AppearanceSource& appearance_;
    std::unique_ptr<DockTile> dockTile_;
    CorlaEngine::EngineClock::Sleep sleep_;
    Presentation presented_ = StandardIcon{};
    std::int64_t generation_ = 0;
    bool isInvalidated_ = false;
    // The next drawing happens even if unchanged (the icon showed again).
    bool forceNextApply_ = false;
    std::optional<std::stop_source> wakeTask_;
    std::optional<corla::Date> wakeDate_;
    QList<QMetaObject::Connection> connections_;
    // The application's wake-up: a child, so nothing outlives the controller.
    Platform::WallClockTimer* wallTimer_ = nullptr;
};

} // namespace FeatureBranding
