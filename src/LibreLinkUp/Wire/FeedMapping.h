#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/SensorInfo.h"
#include "CorlaCore/TargetRange.h"
#include "LibreLinkUp/Wire/GraphDateFormatter.h"
#include "LibreLinkUp/Wire/WireTypes.h"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// From the service's wire values to the domain model: persons, sensors, readings and feeds.
// Pure functions; the only side effect is one log line when readings dated in the future
// are dropped.
namespace LibreLinkUp {

namespace FeedLimits {
/// 2014-01-01 00:00:00 UTC: any earlier date from the service is treated as absent.
inline constexpr corla::Date earliestServiceDate = 1'388'534'400.0;
/// A reading dated more than this after the reference instant is dropped.
inline constexpr corla::TimeInterval futureTolerance = 300.0;
inline constexpr double lowestPlausibleMgdL = 1.0;
inline constexpr double highestPlausibleMgdL = 1000.0;
inline constexpr double zoneOffsetStep = 900.0;
inline constexpr double zoneOffsetLimit = 50'400.0;
/// A target range whose larger bound is below this is taken as mmol/L.
inline constexpr double mmolThreshold = 30.0;
inline constexpr double mgdLPerMmolL = 18.0182;
inline constexpr double lowestTargetBound = 40.0;
inline constexpr double highestTargetBound = 400.0;
inline constexpr corla::TimeInterval sensorLifetime = 1'209'600.0;
inline constexpr corla::TimeInterval defaultWarmup = 3'600.0;
inline constexpr double shortestWarmupMinutes = 30.0;
inline constexpr double longestWarmupMinutes = 120.0;
} // namespace FeedLimits

/// Trimmed text read with the formatters in order; a date before 2014 is absent.
std::optional<corla::Date> parseServiceDate(
    std::optional<std::string_view> text, const TimestampReader& formatters);

/// For each index: local minus factory, rounded to 900 s (halves away from zero), when
/// both are present and its magnitude is at most 14 hours.
std::vector<std::optional<double>> zoneOffsets(
    std::span<const std::optional<corla::Date>> factory,
    std::span<const std::optional<corla::Date>> local);

/// One date per entry: the factory time; else the local time corrected by the nearest
/// neighbour's zone offset; else the local time read in the local zone.
std::vector<std::optional<corla::Date>> readingDates(
    std::span<const Wire::MeasurementDTO* const> entries, const TimestampReader& utcFormatters,
    const TimestampReader& localFormatters);
std::vector<std::optional<corla::Date>> readingDates(
    std::span<const Wire::MeasurementDTO> entries, const TimestampReader& utcFormatters,
    const TimestampReader& localFormatters);

/// The service's target bounds (mg/dL, or mmol/L below 30) as a range; the standard range
/// when unusable.
corla::TargetRange serviceTargetRange(std::optional<double> low, std::optional<double> high);

/// The sensor, or none without a serial and an activation.
std::optional<corla::SensorInfo> sensorInfo(const Wire::SensorDTO& sensor);

/// The most recently activated of the connection's sensor and the active sensors.
std::optional<corla::SensorInfo> bestSensor(
    std::optional<corla::SensorInfo> connectionSensor,
    const std::vector<corla::SensorInfo>& activeSensors);

/// The person of a connection; none without an id (and no fallback).
std::optional<corla::Patient> patient(const Wire::ConnectionDTO& connection,
    const std::optional<std::string>& fallbackID,
    const std::vector<corla::SensorInfo>& activeSensors);

/// The people list: one person per id (the first wins), in the service's order.
std::vector<corla::Patient> people(const std::vector<Wire::ConnectionDTO>& connections);

/// One reading per exact date (a later one in the list wins), oldest first.
std::vector<corla::GlucoseReading> normalizedHistory(std::vector<corla::GlucoseReading> readings);

/// The feed of the requested person from a graph answer. Fails with a decoding error when
/// the answer describes nobody or someone else. `serverClockOffset` is left absent.
std::expected<corla::GlucoseFeed, corla::CorlaError> makeFeed(const Wire::GraphPayload& graph,
    std::string_view patientID, corla::Date receivedAt, std::optional<corla::Date> serverDate,
    const TimestampReader& utcFormatters, const TimestampReader& localFormatters);

} // namespace LibreLinkUp
