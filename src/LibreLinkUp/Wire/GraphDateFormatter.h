#pragma once

#include "CorlaCore/Date.h"

#include <QTimeZone>

#include <optional>
#include <string_view>
#include <vector>

namespace LibreLinkUp {

/// The two time-stamp forms of the service, always English: "M/d/yyyy h:mm:ss a" (12-hour
/// clock with AM/PM) and "M/d/yyyy H:mm:ss" (24-hour clock).
enum class ServiceDateFormat { twelveHour, twentyFourHour };

/// Reads one time-stamp form strictly (the whole text must match; no lenient repairs) as a
/// wall-clock time in one time zone. Built once per request; reading keeps no state, so a
/// formatter may be used from any thread.
class GraphDateFormatter {
public:
    GraphDateFormatter(ServiceDateFormat format, QTimeZone timeZone);

    /// The instant, or none when the text does not match the form or names no real date.
    /// A local time skipped by a daylight-saving change is read with the offset in force
    /// before the change (so it lands that much later); a local time that occurs twice is
    /// read as the later of the two.
    std::optional<corla::Date> date(std::string_view text) const;

    ServiceDateFormat format() const { return format_; }
    const QTimeZone& timeZone() const { return timeZone_; }

private:
    ServiceDateFormat format_;
    QTimeZone timeZone_;
    bool isUTC_;
};

/// A time-stamp reader: formatters tried in order, the first that gives a date decides.
using TimestampReader = std::vector<GraphDateFormatter>;

GraphDateFormatter graphDateFormatter(ServiceDateFormat format, const QTimeZone& timeZone);
/// The 12-hour form, then the 24-hour form, both in `timeZone`.
TimestampReader graphDateFormatters(const QTimeZone& timeZone);

} // namespace LibreLinkUp
