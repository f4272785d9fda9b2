// Decoding and mapping of the two answers a poll reads: a graph of one day of one-minute
// readings (1,440 entries) and a people list of 20 connections.

#include "LibreLinkUp/Wire/FeedMapping.h"
#include "LibreLinkUp/Wire/WireTypes.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <string>

using namespace LibreLinkUp;
using namespace LibreLinkUp::Wire;
using nlohmann::json;

namespace {

// It falls on a whole minute, so every reading stepped back from it by multiples of 60 s does too.
constexpr qint64 lastReading = 1'702'803'900; // 2023-12-17 09:05:00 UTC

// Formats in UTC after adding `offset` seconds, so a zone's local time is imitated by shifting the
// instant: lastReading gives "12/17/2023 9:05:00 AM", and with 3600 "12/17/2023 10:05:00 AM".
std::string stamp(qint64 seconds, const char* format, int offset = 0)
{
    return QDateTime::fromSecsSinceEpoch(seconds + offset, Qt::UTC).toString(QString::fromLatin1(format)).toStdString();
}

// Appends in place: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
std::string joined(std::string head, const std::string& tail)
{
    head.append(tail);
    return head;
}

json measurement(qint64 at, double value)
{
    // The fixed 3600 s is Berlin's winter offset, matching the "Europe/Berlin" reader the mapping
    // benchmarks use. Moving lastReading into summer time would put the two stamps out of step
    // with that zone.
    return json{{"FactoryTimestamp", stamp(at, "M/d/yyyy h:mm:ss AP")},
        {"Timestamp", stamp(at, "M/d/yyyy h:mm:ss AP", 3600)}, {"type", 0}, {"ValueInMgPerDl", value},
        {"MeasurementColor", 1}, {"GlucoseUnits", 1}, {"Value", value}, {"isHigh", false}, {"isLow", false}};
}

// Adding 1000 keeps the id's tail at four digits for small indexes. Index 0 ends in 121000, the id
// the graph benchmarks pass to makeFeed, so the two must change together.
json connection(int index)
{
    json latest = measurement(lastReading, 115);
    // Set only here: the graph's history entries carry no trend arrow.
    latest["TrendArrow"] = 3;
    return json{{"id", joined("c", std::to_string(index))},
        {"patientId", joined("7a9f0b52-9d2e-11ee-8c90-0242ac12", std::to_string(1000 + index))},
        {"country", "DE"}, {"status", 2}, {"firstName", "Person"}, {"lastName", std::to_string(index)},
        {"targetLow", 70}, {"targetHigh", 180}, {"uom", 1},
        {"sensor", {{"deviceId", ""}, {"sn", joined("0M0008B8C", std::to_string(index))}, {"a", 1'702'000'000}, {"w", 60}, {"pt", 4}}},
        {"alarmRules", {{"c", true}, {"h", {{"on", true}, {"th", 240}}}}},
        {"glucoseMeasurement", latest}, {"glucoseItem", latest}, {"glucoseAlarm", nullptr},
        {"patientDevice", {{"did", "d1"}, {"dtid", 40068}, {"v", "3.3.1"}}}, {"created", 1'690'000'000}};
}

// Built on the first call and kept until the program ends. Callers take the reference before their
// timed loop, so building the text is never measured.
const std::string& graphBody()
{
    static const std::string body = [] {
        json data;
        data["connection"] = connection(0);
        // Reads the sensor back out of the connection, which therefore has to be filled in first.
        data["activeSensors"] = json::array({{{"sensor", data["connection"]["sensor"]}, {"device", {{"did", "d1"}}}}});
        json entries = json::array();
        // Counts down so that the entries run oldest first, from lastReading - 86,400 s to
        // lastReading - 60 s. The newest reading itself appears only in the connection. Values
        // cycle through 80 to 199: i = 1440 gives 80, i = 1439 gives 199, i = 1 gives 81.
        for (int i = 1440; i >= 1; --i)
            entries.push_back(measurement(lastReading - i * 60, 80 + (i % 120)));
        data["graphData"] = entries;
        // The ticket's numbers are doubles, so they are written with a decimal point, unlike the
        // integers elsewhere in the body.
        return json{{"status", 0}, {"data", data}, {"ticket", {{"token", "t"}, {"expires", 1.7e9}, {"duration", 1.5e10}}}}.dump();
    }();
    return body;
}

const std::string& peopleBody()
{
    // Here `data` is the array itself, not an object holding one as in the graph's answer.
    static const std::string body = [] {
        json list = json::array();
        for (int i = 0; i < 20; ++i)
            list.push_back(connection(i));
        return json{{"status", 0}, {"data", list}, {"ticket", {{"token", "t"}}}}.dump();
    }();
    return body;
}

// Filter rules are process-wide, so they stay in force for benchmarks that run later.
void quiet() { QLoggingCategory::setFilterRules(QStringLiteral("app.quarnel.brenlowe.*=false")); }

void BM_GraphDecode(benchmark::State& state)
{
    const std::string& body = graphBody();
    for (auto _ : state) {
        // As the client reads an answer: one parse for the head and the envelope.
        const WireBody parsed = WireBody::parse(body);
        benchmark::DoNotOptimize(parsed.head());
        benchmark::DoNotOptimize(parsed.envelope<GraphPayload>());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_GraphMap(benchmark::State& state)
{
    quiet();
    // Decoded once outside the loop and reused by each iteration, which leaves only the readers
    // and the mapping in the measured time.
    const auto envelope = readEnvelope<GraphPayload>(graphBody());
    for (auto _ : state) {
        // The readers are built once per request, so they belong to the measured work.
        const TimestampReader utc = graphDateFormatters(QTimeZone::utc());
        const TimestampReader local = graphDateFormatters(QTimeZone("Europe/Berlin"));
        benchmark::DoNotOptimize(makeFeed(envelope->data, "7a9f0b52-9d2e-11ee-8c90-0242ac121000",
            lastReading + 60, std::nullopt, utc, local));
    }
}

void BM_GraphDecodeAndMap(benchmark::State& state)
{
    quiet();
    const std::string& body = graphBody();
    for (auto _ : state) {
        const WireBody parsed = WireBody::parse(body);
        const auto& head = parsed.head();
        const auto envelope = parsed.envelope<GraphPayload>();
        const TimestampReader utc = graphDateFormatters(QTimeZone::utc());
        const TimestampReader local = graphDateFormatters(QTimeZone("Europe/Berlin"));
        auto feed = makeFeed(envelope->data, "7a9f0b52-9d2e-11ee-8c90-0242ac121000", lastReading + 60,
            std::nullopt, utc, local);
        // The history must hold exactly the graph's 1,440 entries; the connection's latest reading
        // is not counted among them. A decoder or mapper that dropped entries would otherwise just
        // look faster.
        if (!feed || feed->history.size() != 1440)
            state.SkipWithError("unexpected feed");
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(feed);
    }
    state.SetLabel(joined(std::to_string(body.size()), " bytes"));
}

void BM_PeopleDecodeAndMap(benchmark::State& state)
{
    const std::string& body = peopleBody();
    for (auto _ : state) {
        const WireBody parsed = WireBody::parse(body);
        const auto& head = parsed.head();
        const auto envelope = parsed.envelope<LossyArray<ConnectionDTO>>();
        auto persons = people(envelope->data.elements);
        // Guards the timing in the same way: all 20 connections must come out as persons.
        if (persons.size() != 20)
            state.SkipWithError("unexpected people");
        benchmark::DoNotOptimize(head);
        benchmark::DoNotOptimize(persons);
    }
    state.SetLabel(joined(std::to_string(body.size()), " bytes"));
}

} // namespace

/// The parse alone, without reading anything from it.
void BM_GraphParseOnly(benchmark::State& state)
{
    // A baseline: BM_GraphDecode does this same parse and then reads the head and envelope, so the
    // difference between the two is the cost of that reading.
    const std::string& body = graphBody();
    for (auto _ : state)
        benchmark::DoNotOptimize(WireBody::parse(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

BENCHMARK(BM_GraphParseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphDecodeAndMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeopleDecodeAndMap)->Unit(benchmark::kMicrosecond);
