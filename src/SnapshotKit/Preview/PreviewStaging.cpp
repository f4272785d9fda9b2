/*
 * Works out when demo data must be generated, and which sensor to show, so that both fit a sensor
 * situation at the preview instant. make() first generates the scenario's feed at that instant to
 * learn its sensor and the age of its current reading, then moves the data instant and the
 * activation date case by case.
 */
#include "SnapshotKit/Preview/PreviewStaging.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace SnapshotKit {

using corla::Date;

namespace {

corla::GlucoseFeed demoFeed(corla::DemoScenario scenario, Date now)
{
    return corla::DemoDataSource::feed(scenario, now, corla::systemLocalCalendar());
}

} // namespace

corla::TimeInterval latestReadingAge(corla::DemoScenario scenario, Date now)
{
    const corla::GlucoseFeed feed = demoFeed(scenario, now);
    return feed.current ? now - feed.current->date : 0;
}

PreviewStaging PreviewStaging::make(const PreviewSensor& sensor, corla::DemoScenario scenario, Date now)
{
    const corla::GlucoseFeed feed = demoFeed(scenario, now);
    PreviewStaging staging;
    if (feed.patient.sensor) {
        staging.sensorInfo = *feed.patient.sensor;
    }
    // Read after the demo sensor is copied in, because the ending and ended cases count back from
    // the sensor's end by this lifetime. Without a demo sensor the default of 1,209,600 s applies.
    const double lifetime = staging.sensorInfo.lifetime;
    const double age = feed.current ? now - feed.current->date : 0;
    staging.dataNow = now;
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, PreviewSensor::Ending>) {
                staging.sensorInfo.activatedAt = now + s.remaining - lifetime;
            } else if constexpr (std::is_same_v<S, PreviewSensor::Ended>) {
                const Date end = now - std::max(s.ago, 0.0);
                // A feed has its current reading `age` before the instant it is generated at, so
                // adding the age puts that reading 30 s before the end, provided the age is the
                // same there. With ago 600 and age 60, the data instant is now - 570 and the
                // reading falls at now - 630.
                staging.dataNow = end + age - 30;
                staging.sensorInfo.activatedAt = end - lifetime;
            } else if constexpr (std::is_same_v<S, PreviewSensor::WarmingUp>) {
                const Date activation = now - std::max(s.activated, 0.0);
                // The same shift, aimed 300 s before activation: with activated 1,200 and age 60,
                // the data instant is now - 1,440 and the reading falls at now - 1,500.
                staging.dataNow = activation + age - 300;
                staging.sensorInfo.activatedAt = activation;
                staging.sensorInfo.serialNumber = replacementSerial;
            }
        },
        sensor.value);
    return staging;
}

const corla::Patient& previewPatientWithLongName()
{
    static const corla::Patient person{
        .id = "demo-patient-long-name",
        // 24 and 22 characters: two joined given names and a third with accents; two surnames.
        .firstName = "Marie-Katharina \u00C9l\u00E9onore",
        .lastName = "Oberhausen-Lichtenfels",
        .targetRange = corla::TargetRange::standard,
        .accountUnit = corla::GlucoseUnit::mgdL,
        .sensor = std::nullopt,
    };
    return person;
}

const std::vector<corla::CorlaError>& previewErrors()
{
    using corla::CorlaError;
    static const std::vector<CorlaError> errors{
        CorlaError::missingCredentials(),
        CorlaError::invalidCredentials(),
        CorlaError::rateLimited(300),
        CorlaError::termsAcceptanceRequired(),
        CorlaError::noConnectedPatients(),
        CorlaError::network(offlineDescription),
        CorlaError::server(503, "Service Unavailable"),
        CorlaError::unsupportedAppVersion("4.17.0"),
        CorlaError::decoding("The data couldn\u2019t be read because it isn\u2019t in the correct format."),
    };
    return errors;
}

} // namespace SnapshotKit
