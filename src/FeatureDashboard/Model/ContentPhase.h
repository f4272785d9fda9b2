#pragma once

#include "CorlaCore/Date.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureDashboard {

using corla::Date;

/// Which face the dashboard window shows: `live` is the content (hero, notices, chart,
/// statistics), the others the welcome, connecting and failure faces. With a latest reading
/// the content is always shown.
CorlaEngine::ConnectionPhase contentPhase(const CorlaEngine::GlucoseDisplayState& state, bool hasReading, Date now);

/// "Quarnel Brenlowe".
QString dashboardWindowTitle();

/// The window's one-line status under its title; empty shows none. Times are worded in the
/// locale and the calendar of `calendar`.
QString dashboardSubtitle(const CorlaEngine::GlucoseStore& store, const CorlaEngine::GlucoseDisplayState& state,
                          const CorlaEngine::ConnectionPhase& phase, Date now, const QLocale& locale,
                          const QTimeZone& calendar = QTimeZone::systemTimeZone());
/// "Offline since 9:41", "Paused until yesterday at 22:10", "Updates paused", "Connecting…".
QString noticeText(const CorlaEngine::ConnectionNotice& notice, Date now, const QLocale& locale,
                   const QTimeZone& calendar = QTimeZone::systemTimeZone());
/// "Updated just now", "Updated 5 min ago", "Updated yesterday"; empty without a successful
/// fetch.
QString updateText(std::optional<Date> lastSuccessfulFetch, Date now, const QLocale& locale);

/// What the window says aloud when the display state turns to it: "Urgent low", "Glucose
/// updates paused", "Signal lost"; none for every other state.
std::optional<QString> announcement(const CorlaEngine::GlucoseDisplayState& state);

/// Decides which announcements are spoken: a text is spoken once when the announcement
/// changes to it while the window is active; nothing is spoken for the first value seen, a
/// change to none, or while the window is inactive.
class AnnouncementGate {
public:
    /// The text to speak now, if any.
    std::optional<QString> update(const std::optional<QString>& announcement, bool windowIsActive);

private:
    bool seen_ = false;
    std::optional<QString> last_;
};

} // namespace FeatureDashboard
