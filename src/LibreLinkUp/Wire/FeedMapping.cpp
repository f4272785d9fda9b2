/*
 * Turns the service's parsed answers into patients, sensors and glucose readings. For a graph,
 * makeFeed collects the active sensors, checks that the answer describes the requested patient,
 * dates all entries together through readingDates, then leaves out readings that are undated,
 * implausible or too far in the future and puts the history in order. For the connection list,
 * people uses the same patient function without a fallback id. Unusable values mostly become
 * absent or a default; a feed fails only when the connection is missing or carries another id. No
 * state is kept between calls.
 */
#include "LibreLinkUp/Wire/FeedMapping.h"

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TrendArrow.h"
#include "LibreLinkUp/Log.h"
#include "LibreLinkUp/TextTrimming.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace LibreLinkUp {
namespace {

using namespace FeedLimits;

// NaN fails both comparisons and so counts as implausible.
bool isPlausible(double mgdL) { return mgdL >= lowestPlausibleMgdL && mgdL <= highestPlausibleMgdL; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Identical bytes skip the two conversions to UTF-16 that the case-insensitive comparison
    // needs.
    if (a == b)
        return true;
    return QString::compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
               QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive)
        == 0;
}

} // namespace

std::optional<corla::Date> parseServiceDate(
    std::optional<std::string_view> text, const TimestampReader& formatters)
{
    if (!text)
        return std::nullopt;
    // A stamp as the service writes it starts with a digit and ends with a digit or "M":
    // nothing to trim, and the Unicode-aware trimming is skipped.
    const auto plainEnd = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    const std::string_view trimmed = !text->empty() && plainEnd(text->front()) && plainEnd(text->back())
        ? *text
        : Text::trimWhitespaceAndNewlines(*text);
    if (trimmed.empty())
        return std::nullopt;
    // The first formatter that accepts the text decides. If its date lies before
    // earliestServiceDate the result is empty, and later formatters are not asked.
    for (const GraphDateFormatter& formatter : formatters) {
        if (const std::optional<corla::Date> date = formatter.date(trimmed)) {
            if (*date < earliestServiceDate)
                return std::nullopt;
            return date;
        }
    }
    return std::nullopt;
}

// Finds, entry by entry, how far the local clock was ahead of UTC. Both inputs must have been read
// as UTC, so their difference is the zone offset itself. The result keeps the positions of the
// input; an entry lacking either date, or with an offset beyond the limit, stays empty.
std::vector<std::optional<double>> zoneOffsets(
    std::span<const std::optional<corla::Date>> factory,
    std::span<const std::optional<corla::Date>> local)
{
    const std::size_t count = std::min(factory.size(), local.size());
    std::vector<std::optional<double>> offsets(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!factory[i] || !local[i])
            continue;
        // Rounding to the step removes small differences between the two stamps. If the step were
        // 900 seconds, a difference of 7203 would give 8 steps, that is 7200.
        const double offset = std::round((*local[i] - *factory[i]) / zoneOffsetStep) * zoneOffsetStep;
        if (std::fabs(offset) <= zoneOffsetLimit)
            offsets[i] = offset;
    }
    return offsets;
}

// Dates each entry by the best source it has: its own UTC stamp, else its local stamp corrected by
// the offset of the nearest entry that has both, else its local stamp read by the local
// formatters. The result has one element per entry in the same order, and callers rely on those
// positions.
std::vector<std::optional<corla::Date>> readingDates(
    std::span<const Wire::MeasurementDTO* const> entries, const TimestampReader& utcFormatters,
    const TimestampReader& localFormatters)
{
    const std::size_t n = entries.size();
    std::vector<std::optional<corla::Date>> factory(n);
    // Stays true for an empty batch, which therefore returns early and never reaches the n - 1
    // below.
    bool allFactory = true;
    for (std::size_t i = 0; i < n; ++i) {
        factory[i] = parseServiceDate(entries[i]->factoryTimestamp, utcFormatters);
        allFactory = allFactory && factory[i].has_value();
    }
    // The usual answer dates every entry in UTC: the local times only matter for entries
    // without one, so they are not read at all then.
    if (allFactory)
        return factory;
    std::vector<std::optional<corla::Date>> localAsUTC(n);
    for (std::size_t i = 0; i < n; ++i)
        localAsUTC[i] = parseServiceDate(entries[i]->timestamp, utcFormatters);
    const std::vector<std::optional<double>> offsets = zoneOffsets(factory, localAsUTC);

    // The nearest entry with an offset on either side, found in one pass each way, so a
    // long batch costs linear time.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> previous(n, none), next(n, none);
    for (std::size_t i = 1, last = none; i < n; ++i) {
        if (offsets[i - 1])
            last = i - 1;
        previous[i] = last;
    }
    // The condition lowers `i` before the body runs, so the first pass has i = n - 2 and looks at
    // the last entry. The n >= 2 test keeps a single entry out.
    for (std::size_t i = n - 1, last = none; n >= 2 && i-- > 0;) {
        if (offsets[i + 1])
            last = i + 1;
        next[i] = last;
    }

    std::vector<std::optional<corla::Date>> dates(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (factory[i]) {
            dates[i] = factory[i];
            continue;
        }
        if (localAsUTC[i] && n >= 2) {
            // At equal distance the earlier entry wins.
            std::size_t neighbour = previous[i];
            // Distance is counted in list positions, not in time. For entry 4 with offsets at 2
            // and 5, 5 - 4 is less than 4 - 2, so 5 is taken.
            if (next[i] != none && (neighbour == none || next[i] - i < i - neighbour))
                neighbour = next[i];
            if (neighbour != none) {
                // A local 14:05 read as UTC, with a neighbour two hours ahead (7200 seconds),
                // becomes 12:05 UTC.
                const corla::Date date = *localAsUTC[i] - *offsets[neighbour];
                if (date >= earliestServiceDate)
                    dates[i] = date;
                // Also taken when the date was too early: the entry then stays undated instead of
                // being read again by the local formatters.
                continue;
            }
        }
        // Reached when no other entry offers an offset or the local stamp could not be read as
        // UTC.
        dates[i] = parseServiceDate(entries[i]->timestamp, localFormatters);
    }
    return dates;
}

std::vector<std::optional<corla::Date>> readingDates(std::span<const Wire::MeasurementDTO> entries,
    const TimestampReader& utcFormatters, const TimestampReader& localFormatters)
{
    // The pointers refer to the caller's entries and are used only during this call.
    std::vector<const Wire::MeasurementDTO*> pointers;
    pointers.reserve(entries.size());
    for (const Wire::MeasurementDTO& entry : entries)
        pointers.push_back(&entry);
    return readingDates(pointers, utcFormatters, localFormatters);
}

corla::TargetRange serviceTargetRange(std::optional<double> low, std::optional<double> high)
{
    // Written as !(x > 0) so that NaN is refused along with zero and negative bounds.
    if (!low || !high || !(*low > 0) || !(*high > 0))
        return corla::TargetRange::standard;
    double a = *low, b = *high;
    // The larger bound decides the unit, so both must be below the threshold to be taken as
    // mmol/L. With a factor near 18, 3.9 and 10.0 become 70 and 180 mg/dL.
    if (std::max(a, b) < mmolThreshold) {
        a = std::round(a * mgdLPerMmolL);
        b = std::round(b * mgdLPerMmolL);
    }
    const auto inBounds = [](double v) { return v >= lowestTargetBound && v <= highestTargetBound; };
    // Checked after the conversion, because the limits are in mg/dL. Equal bounds would leave an
    // empty range and give the standard one.
    if (!inBounds(a) || !inBounds(b) || a == b)
        return corla::TargetRange::standard;
    return corla::TargetRange(a, b);
}

std::optional<corla::SensorInfo> sensorInfo(const Wire::SensorDTO& sensor)
{
    std::optional<std::string> serial;
    if (sensor.serialNumber) {
        const std::string_view trimmed = Text::trimWhitespaceAndNewlines(*sensor.serialNumber);
        if (!trimmed.empty())
            serial = std::string(trimmed);
    }
    std::optional<corla::Date> activation;
    if (sensor.activation && *sensor.activation >= earliestServiceDate)
        activation = *sensor.activation;
    // A sensor with neither a serial number nor an acceptable activation date is not reported,
    // whatever its warm-up says.
    if (!serial && !activation)
        return std::nullopt;
    corla::TimeInterval warmup = defaultWarmup;
    // A warm-up outside the limits keeps the default. The service counts minutes, the result
    // seconds: 60 becomes 3600.
    if (sensor.warmupMinutes && *sensor.warmupMinutes >= shortestWarmupMinutes
        && *sensor.warmupMinutes <= longestWarmupMinutes)
        warmup = *sensor.warmupMinutes * 60.0;
    return corla::SensorInfo{
        .serialNumber = std::move(serial),
        .activatedAt = activation,
        .lifetime = sensorLifetime,
        .warmup = warmup,
    };
}

std::optional<corla::SensorInfo> bestSensor(
    std::optional<corla::SensorInfo> connectionSensor,
    const std::vector<corla::SensorInfo>& activeSensors)
{
    // Has to run before the ranking: without its activation date, the connection's sensor would
    // lose to the dated entry for the same serial number. The parameter is a copy, so the caller's
    // sensor does not change.
    if (connectionSensor && connectionSensor->serialNumber && !connectionSensor->activatedAt) {
        const auto same = std::find_if(activeSensors.begin(), activeSensors.end(),
            [&](const corla::SensorInfo& s) { return s.serialNumber == connectionSensor->serialNumber; });
        if (same != activeSensors.end())
            connectionSensor->activatedAt = same->activatedAt;
    }
    const auto score = [](const corla::SensorInfo& s) {
        return (s.serialNumber ? 1 : 0) + (s.activatedAt ? 1 : 0);
    };
    const auto activation = [](const corla::SensorInfo& s) {
        // Minus infinity ranks an undated sensor below any dated one and makes two undated ones
        // equal, which leaves the choice to the score.
        return s.activatedAt.value_or(-std::numeric_limits<double>::infinity());
    };
    const corla::SensorInfo* best = connectionSensor ? &*connectionSensor : nullptr;
    for (const corla::SensorInfo& candidate : activeSensors) {
        // The latest activation wins, then the more complete entry. Both comparisons are strict,
        // so on a full tie the earlier one stays, and the connection's own sensor comes first.
        if (!best || activation(candidate) > activation(*best)
            || (activation(candidate) == activation(*best) && score(candidate) > score(*best)))
            best = &candidate;
    }
    return best ? std::optional<corla::SensorInfo>(*best) : std::nullopt;
}

// Builds a patient from a connection, choosing the best of its own sensor and the active ones. The
// connection's id takes precedence when it is not empty, then the fallback; with neither there is
// no patient.
std::optional<corla::Patient> patient(const Wire::ConnectionDTO& connection,
    const std::optional<std::string>& fallbackID,
    const std::vector<corla::SensorInfo>& activeSensors)
{
    std::string id;
    if (connection.patientID && !connection.patientID->empty())
        id = *connection.patientID;
    else if (fallbackID)
        id = *fallbackID;
    else
        return std::nullopt;

    const auto trimmedName = [](const std::optional<std::string>& name) {
        return name ? std::string(Text::trimWhitespaceAndNewlines(*name)) : std::string();
    };
    // The account's unit comes first; the unit of the latest measurement is asked only when the
    // account's code gives none.
    std::optional<corla::GlucoseUnit> unit = corla::glucoseUnitFromLibreCode(connection.uom);
    if (!unit && connection.glucoseMeasurement)
        unit = corla::glucoseUnitFromLibreCode(connection.glucoseMeasurement->glucoseUnits);

    std::optional<corla::SensorInfo> ownSensor;
    if (connection.sensor)
        ownSensor = sensorInfo(*connection.sensor);

    return corla::Patient{
        .id = std::move(id),
        .firstName = trimmedName(connection.firstName),
        .lastName = trimmedName(connection.lastName),
        .targetRange = serviceTargetRange(connection.targetLow, connection.targetHigh),
        .accountUnit = unit,
        .sensor = bestSensor(std::move(ownSensor), activeSensors),
    };
}

std::vector<corla::Patient> people(const std::vector<Wire::ConnectionDTO>& connections)
{
    std::vector<corla::Patient> result;
    std::unordered_set<std::string> seen;
    for (const Wire::ConnectionDTO& connection : connections) {
        std::optional<corla::Patient> person = patient(connection, std::nullopt, {});
        // The first connection with a given id is kept and later ones are skipped, as are
        // connections without an id. List order is preserved.
        if (!person || !seen.insert(person->id).second)
            continue;
        result.push_back(std::move(*person));
    }
    return result;
}

std::vector<corla::GlucoseReading> normalizedHistory(std::vector<corla::GlucoseReading> readings)
{
    // A stable sort keeps readings of one date in list order, so the last of each run is the
    // one that came latest in the list. The service lists a graph oldest first, so the sort
    // (and its buffer) is usually not needed at all.
    const auto earlier = [](const corla::GlucoseReading& a, const corla::GlucoseReading& b) {
        return a.date < b.date;
    };
    if (!std::is_sorted(readings.begin(), readings.end(), earlier))
        std::stable_sort(readings.begin(), readings.end(), earlier);
    std::vector<corla::GlucoseReading> result;
    result.reserve(readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        // Skips a reading when the next has the same date, which works only on sorted input.
        // Values 100 and 105 at one date, then 110 at a later one, leave 105 and 110.
        if (i + 1 < readings.size() && readings[i + 1].date == readings[i].date)
            continue;
        result.push_back(readings[i]);
    }
    return result;
}

std::expected<corla::GlucoseFeed, corla::CorlaError> makeFeed(const Wire::GraphPayload& graph,
    std::string_view patientID, corla::Date receivedAt, std::optional<corla::Date> serverDate,
    const TimestampReader& utcFormatters, const TimestampReader& localFormatters)
{
    std::vector<corla::SensorInfo> activeSensors;
    for (const Wire::ActiveSensorDTO& active : graph.activeSensors) {
        if (!active.sensor)
            continue;
        if (std::optional<corla::SensorInfo> info = sensorInfo(*active.sensor))
            activeSensors.push_back(std::move(*info));
    }

    if (!graph.connection)
        return std::unexpected(
            corla::CorlaError::decoding("The graph response doesn’t describe the patient."));
    // The requested id serves as fallback, so an answer without an id is taken to be about that
    // patient, while a different id fails the check below.
    std::optional<corla::Patient> person =
        patient(*graph.connection, std::string(patientID), activeSensors);
    if (!person || !equalsIgnoringCase(person->id, patientID))
        return std::unexpected(
            corla::CorlaError::decoding("The graph response describes someone else."));
    // The two ids may differ in case; the caller's spelling is kept so that the feed matches the
    // id it was requested with.
    person->id = std::string(patientID);

    const std::optional<Wire::MeasurementDTO>& latest = graph.connection->glucoseMeasurement;
    std::vector<const Wire::MeasurementDTO*> entries;
    entries.reserve(graph.graphData.size() + 1);
    for (const Wire::MeasurementDTO& entry : graph.graphData)
        entries.push_back(&entry);
    // Appended last, so graph entry i keeps dates[i] and the latest measurement is dates.back().
    // Dating them together lets them lend each other a zone offset.
    if (latest)
        entries.push_back(&*latest);
    const std::vector<std::optional<corla::Date>> dates =
        readingDates(entries, utcFormatters, localFormatters);

    // The server's clock is preferred when known, since this computer's may be wrong; the
    // tolerance is added to either one.
    const corla::Date limit = serverDate.value_or(receivedAt) + futureTolerance;
    long dropped = 0;

    std::optional<corla::GlucoseReading> current;
    // `latest` is tested first because `dates` can be empty without it, and back() needs an
    // element.
    if (latest && dates.back()) {
        const corla::Date date = *dates.back();
        if (date > limit) {
            ++dropped;
        } else if (latest->valueInMgPerDl && isPlausible(*latest->valueInMgPerDl)) {
            current = corla::GlucoseReading{
                .date = date,
                .mgdL = *latest->valueInMgPerDl,
                .trend = corla::trendArrowFromLibreCode(latest->trendArrow),
            };
        }
    }

    std::vector<corla::GlucoseReading> history;
    history.reserve(graph.graphData.size());
    for (std::size_t i = 0; i < graph.graphData.size(); ++i) {
        if (!dates[i])
            continue;
        // Only future dates are counted for the log line; undated and implausible entries are left
        // out silently.
        if (*dates[i] > limit) {
            ++dropped;
            continue;
        }
        const std::optional<double>& value = graph.graphData[i].valueInMgPerDl;
        if (!value || !isPlausible(*value))
            continue;
        // Graph entries never carry a trend arrow.
        history.push_back(corla::GlucoseReading{.date = *dates[i], .mgdL = *value, .trend = std::nullopt});
    }

    if (dropped > 0) {
        qCInfo(lcLibreLinkUp, "Dropped %ld readings dated in the future (%s)", dropped,
            serverDate ? "by LibreLinkUp’s clock" : "by this computer’s clock");
    }

    // The latest measurement goes only into `current`; it is not added to the history here.
    return corla::GlucoseFeed{
        .patient = std::move(*person),
        .current = current,
        .history = normalizedHistory(std::move(history)),
        .fetchedAt = receivedAt,
        .serverClockOffset = std::nullopt,
    };
}

} // namespace LibreLinkUp
