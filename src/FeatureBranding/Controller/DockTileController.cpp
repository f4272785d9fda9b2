/*
 * Keeps the dock tile in step with the store, the settings, the appearance and the passing of
 * time. The triggers all lead to `refresh`, which evaluates what should be shown, hands it to
 * `apply` and plans a wake-up for the content's next change, so that one evaluation arms the next.
 * `generation_` goes up with each evaluation and tells queued handlers that they came too late.
 * `invalidate` ends the cycle for good: after it `refresh` returns at once.
 */
#include "FeatureBranding/Controller/DockTileController.h"

#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureBranding/Tile/DockTileView.h"
#include "Platform/Appearance.h"
#include "Platform/WallClockTimer.h"

#include <QDateTime>

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace FeatureBranding {

using CorlaEngine::AppSettings;
using CorlaEngine::GlucoseStore;

DockTileController::DockTileController(GlucoseStore& store, AppSettings& settings, Platform::AppearanceSource& appearance,
                                       std::unique_ptr<DockTile> dockTile, CorlaEngine::EngineClock::Sleep sleep,
                                       QObject* parent)
    : QObject(parent)
    , store_(store)
    , settings_(settings)
    , appearance_(appearance)
    , dockTile_(std::move(dockTile))
    , sleep_(std::move(sleep))
{
    // The timer has to exist before the first `refresh`: `scheduleWake` chooses its way of waiting
    // by `wallTimer_` and would otherwise call the empty `sleep_`.
    if (!sleep_) {
        wallTimer_ = new Platform::WallClockTimer(this);
        connect(wallTimer_, &Platform::WallClockTimer::timeout, this, [this] {
            if (wakeDate_) {
                refresh();
            }
        });
    }
    startObserving();
    refresh();
}

DockTileController::~DockTileController()
{
    invalidate();
}

void DockTileController::startObserving()
{
    // Everything an evaluation reads: the display inputs of the store (readings, phase,
    // errors, clock offset, bands), its unit and demo flag, and the two settings.
    const auto handler = &DockTileController::changeObserved;
    connections_ << connect(&store_, &GlucoseStore::displayInputsChanged, this, handler)
                 << connect(&store_, &GlucoseStore::isDemoChanged, this, handler)
                 << connect(&store_, &GlucoseStore::patientChanged, this, handler)
                 << connect(&store_, &GlucoseStore::latestChanged, this, handler)
                 << connect(&store_, &GlucoseStore::phaseChanged, this, handler)
                 << connect(&settings_, &AppSettings::showsDockIconChanged, this, handler)
                 << connect(&settings_, &AppSettings::showsValueOnDockIconChanged, this, handler)
                 << connect(&settings_, &AppSettings::unitPreferenceChanged, this, handler)
                 << connect(&settings_, &AppSettings::alertsChanged, this, handler);
    connections_ << connect(&appearance_, &Platform::AppearanceSource::changed, this, [this] {
        QTimer::singleShot(0, this, [this] { refresh(); });
    });
}

void DockTileController::changeObserved()
{
    // May be called in the middle of the change that causes it: act on the next turn of the
    // event loop, and only if no evaluation came in between.
    const std::int64_t armed = generation_;
    // Three signals in one turn may all arm with generation 7: the first callback evaluates and
    // makes it 8, and the other two see the difference and do nothing.
    QTimer::singleShot(0, this, [this, armed] {
        if (generation_ == armed) {
            refresh();
        }
    });
}

DockTileController::Evaluation DockTileController::evaluate() const
{
    if (!settings_.showsDockIcon() || !settings_.showsValueOnDockIcon()) {
        return {StandardIcon{}, std::nullopt};
    }
    // One `now` serves both calls, so the content and its next change date belong to the same
    // moment.
    const corla::Date now = store_.now();
    const auto next = DockTileContent::nextChange(store_, now);
    const auto content = DockTileContent::make(store_, now, QLocale());
    // The next date is handed on even without content, so that time alone can bring the tile back.
    if (!content) {
        return {StandardIcon{}, next};
    }
    const auto appearance = appearance_.current();
    return {Tile{*content, corla::paletteVariant(appearance.colorScheme, appearance.contrast)}, next};
}

void DockTileController::refresh()
{
    if (isInvalidated_) {
        return;
    }
    ++generation_;
    if (!dockTile_->isSeen()) {
        // Nothing shows the icon (no window is open): drawing it would wake the process, and
        // its painter threads, for nobody, and the last tile drawn would stay in memory for
        // nobody. It is drawn when it shows again.
        releaseTile();
        scheduleWake(std::nullopt);
        return;
    }
    const Evaluation evaluation = evaluate();
    apply(evaluation.presentation, forceNextApply_);
    // Cleared only once an evaluation has been applied: a forced drawing requested while the icon
    // is unseen stays due until it is seen.
    forceNextApply_ = false;
    scheduleWake(evaluation.next);
}

void DockTileController::apply(const Presentation& presentation, bool force)
{
    // `presented_` starts as the standard icon, so a first evaluation with that result leaves the
    // tile untouched.
    if (!force && presentation == presented_) {
        return;
    }
    presented_ = presentation;
    if (const auto* tile = std::get_if<Tile>(&presentation)) {
        dockTile_->setImage(tileImage(tile->content, tile->variant, tileScale));
    } else {
        dockTile_->setImage(std::nullopt);
    }
    dockTile_->display();
}

QImage DockTileController::tileImage(const DockTileContent& content, corla::PaletteVariant variant, double scale)
{
    // 256 points at scale 2 give 512 pixels; the device pixel ratio set below lets the painting
    // stay in points.
    const int pixels = static_cast<int>(std::lround(tilePoints * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    corla::RenderContext context = corla::RenderContext::forVariant(variant);
    context.renderingScale = arrowRenderingScale;
    context.isSnapshotRendering = true;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    LiveTile{content, variant}.paint(painter, QRectF(0, 0, tilePoints, tilePoints), context);
    painter.end();
    return image;
}

void DockTileController::scheduleWake(std::optional<corla::Date> date)
{
    // At most one wake-up is pending. A coroutine whose sleep has already elapsed still sees this
    // stop request when it resumes.
    if (wakeTask_) {
        wakeTask_->request_stop();
        wakeTask_.reset();
    }
    if (wallTimer_) {
        wallTimer_->stop();
    }
    wakeDate_ = date;
    if (!date) {
        return;
    }
    // A date already past still waits the margin: never an immediate wake-up.
    const double delay = std::max(0.0, *date - store_.now()) + wakeMargin;
    // The delay is measured on the store's clock and added to the system's, so an offset between
    // the two does not shift the wake-up. A change 10 seconds ahead is acted on after 10.25
    // seconds, one 3 seconds past after 0.25.
    if (wallTimer_) {
        wallTimer_->startAt(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + delay);
        return;
    }
    wakeTask_.emplace();
    wakeAfter(QPointer<DockTileController>(this), sleep_, delay, wakeTask_->get_token());
}

// Static, with its arguments by value: the coroutine keeps its own copies and touches no member
// while it sleeps. The controller may be destroyed meanwhile, and `self` is then null.
QCoro::Task<void> DockTileController::wakeAfter(QPointer<DockTileController> self,
                                                CorlaEngine::EngineClock::Sleep sleep, double delay,
                                                std::stop_token stop)
{
    auto sleeping = sleep(delay, stop);
    const bool elapsed = co_await sleeping;
    if (!elapsed || stop.stop_requested() || !self) {
        co_return;
    }
    self->refresh();
}

void DockTileController::systemDidChange()
{
    refresh();
}

void DockTileController::iconShownAgain()
{
    if (isInvalidated_) {
        return;
    }
    forceNextApply_ = true;
    refresh();
}

void DockTileController::windowClosed()
{
    refresh();
}

void DockTileController::releaseTile()
{
    // Recording the standard icon makes the next evaluated tile count as different, so it is drawn
    // again even with the same content.
    if (std::holds_alternative<Tile>(presented_)) {
        presented_ = StandardIcon{};
        dockTile_->setImage(std::nullopt);
        dockTile_->display();
    }
}

void DockTileController::invalidate()
{
    if (isInvalidated_) {
        return;
    }
    // Callbacks already queued cannot be taken back: those of the store and the settings fail the
    // generation check, and those of the appearance, which have no such check, are stopped by this
    // flag in `refresh`.
    isInvalidated_ = true;
    ++generation_;
    if (wakeTask_) {
        wakeTask_->request_stop();
        wakeTask_.reset();
    }
    wakeDate_.reset();
    if (wallTimer_) {
        wallTimer_->stop();
    }
    for (const auto& c : connections_) {
        disconnect(c);
    }
    connections_.clear();
    releaseTile();
}

} // namespace FeatureBranding
