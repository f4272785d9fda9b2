/*
 * Turns one fixed local date and time into whole Unix seconds, or returns the constant 1793307200
 * when the zone gives no valid time.
 */
#include "SnapshotKit/Scene/FixtureDate.h"

#include <QDateTime>
#include <QTimeZone>

namespace SnapshotKit {

corla::Date fixtureDate()
{
    const QDateTime local(QDate(2026, 10, 29), QTime(14, 7, 30), QTimeZone::systemTimeZone());
    if (!local.isValid()) {
        constexpr double referenceDate = 978'307'200; // 1 January 2001, in Unix time
        return referenceDate + 815'000'000;
    }
    return static_cast<corla::Date>(local.toSecsSinceEpoch());
}

} // namespace SnapshotKit
