// Feeds arbitrary bytes through everything that reads the LibreLinkUp service's answers:
// the response head, the three envelopes, the people and graph mappings, the stored hints
// and the header and path helpers. Besides the sanitizers, it checks the promises the rest
// of the program relies on and aborts when one is broken.

#include "CorlaCore/CorlaError.h"
#include "LibreLinkUp/Protocol/AccountIDDigest.h"
#include "LibreLinkUp/Protocol/AppVersion.h"
#include "LibreLinkUp/Protocol/CorlaErrorLogSummary.h"
#include "LibreLinkUp/Wire/FeedMapping.h"
#include "LibreLinkUp/Protocol/HTTPDate.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHints.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"
#include "LibreLinkUp/Wire/WireTypes.h"

#include <QLoggingCategory>
#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace LibreLinkUp;
using namespace LibreLinkUp::Wire;

namespace {

// Aborts explicitly instead of using assert, so the checks also hold in builds that define NDEBUG.
// libFuzzer treats the abort as a crash and reports the input that caused it.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// Built on first use and then shared by all inputs, because the fuzz entry point runs many times
// in one process.
const TimestampReader& utcReader()
{
    static const TimestampReader reader = graphDateFormatters(QTimeZone::utc());
    return reader;
}

const TimestampReader& localReader()
{
    static const TimestampReader reader = graphDateFormatters(QTimeZone("Europe/Berlin"));
    return reader;
}

// Accepts 1 to 40 characters from ASCII letters, digits, underscore, dot and hyphen. Spaces, line
// breaks and bytes beyond ASCII fail, so an accepted name cannot split or forge a log line. The
// explicit ranges do not depend on the locale, as isalnum would.
bool isLogSafe(std::string_view text)
{
    for (char c : text) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '_' || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return !text.empty() && text.size() <= 40;
}

// Checks a mapped feed against the time it was dated by. The caller passes the server time when
// there is one and the receive time otherwise, and no reading may lie further ahead of it than the
// tolerance.
void checkFeed(const corla::GlucoseFeed& feed, corla::Date reference)
{
    const corla::Date limit = reference + FeedLimits::futureTolerance;
    for (std::size_t i = 0; i < feed.history.size(); ++i) {
        const corla::GlucoseReading& reading = feed.history[i];
        // Written as two bounds that must both hold, so a NaN fails as well: every comparison with
        // it is false.
        require(reading.mgdL >= 1 && reading.mgdL <= 1000, "history value plausible");
        require(reading.date >= FeedLimits::earliestServiceDate && reading.date <= limit, "history date in range");
        require(!reading.trend, "history without trend");
        // The test for i == 0 comes first and keeps the first entry from reaching before the start
        // of the vector. The strict comparison also rejects two readings with the same date.
        require(i == 0 || feed.history[i - 1].date < reading.date, "history strictly ascending");
    }
    if (feed.current) {
        require(feed.current->mgdL >= 1 && feed.current->mgdL <= 1000, "current value plausible");
        require(feed.current->date <= limit, "current not in the future");
    }
    const corla::TargetRange range = feed.patient.targetRange;
    require(range.low < range.high && range.low >= 40 && range.high <= 400, "target range usable");
    if (feed.patient.sensor) {
        const corla::SensorInfo& sensor = *feed.patient.sensor;
        // A sensor with neither value should be left out of the patient rather than passed on
        // empty.
        require(sensor.serialNumber || sensor.activatedAt, "sensor has serial or activation");
        require(sensor.warmup >= 1800 && sensor.warmup <= 7200, "sensor warm-up in range");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The feed mapping logs dropped readings; keep the fuzzer's output quiet.
    QLoggingCategory::setFilterRules(QStringLiteral("app.quarnel.brenlowe.*=false"));
    return 0;
}

// libFuzzer calls this once per input, and the size may be zero. Every block parses the body on
// its own, so an input rejected by one reader still reaches the others, and the first broken
// promise ends the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    constexpr corla::Date receivedAt = 1'702'804'000.0; // 2023-12-17 09:06:40 UTC

    // The fast parser reads every body as the reference parser does.
    {
        const WireBody fast = WireBody::parse(body);
        const WireBody reference = WireBody::parseWithReferenceParser(body);
        require(fast.head() == reference.head(), "heads agree");
        // Two rejections count as agreement. Once both sides are known to match in has_value(),
        // testing a alone is enough to avoid dereferencing an empty result.
        const auto sameEnvelope = [](const auto& a, const auto& b) {
            return a.has_value() == b.has_value() && (!a || a->data == b->data);
        };
        require(sameEnvelope(fast.envelope<LoginPayload>(), reference.envelope<LoginPayload>()), "sign-in agrees");
        require(sameEnvelope(fast.envelope<LossyArray<ConnectionDTO>>(), reference.envelope<LossyArray<ConnectionDTO>>()),
                "people agree");
        require(sameEnvelope(fast.envelope<GraphPayload>(), reference.envelope<GraphPayload>()), "graph agrees");
    }

    if (const std::optional<ResponseHead> head = ResponseHead::read(body)) {
        if (head->accountAction)
            require(isLogSafe(head->accountAction->logName()), "account step log name safe");
        if (head->lockout)
            require(*head->lockout > 0 && std::isfinite(*head->lockout), "lockout positive");
        // The result is dropped on purpose: the call only has to get through arbitrary version
        // text without upsetting the sanitizers.
        if (head->minimumVersion)
            (void)newestVersion(head->minimumVersion, std::string("4.16.0"));
        if (head->status)
            (void)logSummary(corla::CorlaError::server(*head->status, head->errorMessage));
    }

    if (const auto login = readEnvelope<LoginPayload>(body)) {
        const std::optional<std::string> region = normalizeRegion(login->data.region);
        const std::string host = hostFor(login->data.region);
        // The host comes from the raw region in the body, so this makes sure that no region text
        // can carry a slash into it and spill over into the path.
        require(!host.empty() && host.find('/') == std::string::npos, "host has no slash");
        if (region)
            require(region->size() <= 16, "region short");
        if (login->data.userID)
            require(accountIDDigest(*login->data.userID).size() == 64, "digest length");
    }

    if (const auto list = readEnvelope<LossyArray<ConnectionDTO>>(body)) {
        const std::vector<corla::Patient> persons = people(list->data.elements);
        for (const corla::Patient& person : persons) {
            require(!person.id.empty(), "person has an id");
            const std::string path = graphPath(person.id);
            // The first slash from position 17 on must be the one that begins the last six
            // characters. If an id such as "a/b" were inserted unescaped, its own slash would be
            // found earlier and the check would fail.
            require(path.find('/', 17) == path.size() - 6, "graph path keeps one segment");
            (void)serviceURL(std::nullopt, path);
        }
    }

    if (const auto graph = readEnvelope<GraphPayload>(body)) {
        const std::string requested = graph->data.connection && graph->data.connection->patientID
            ? *graph->data.connection->patientID
            : std::string("p");
        // Runs the mapping without and with a server time. In the second pass the limit in
        // checkFeed() is 30 seconds earlier, because it follows the server's clock.
        for (const std::optional<corla::Date> server : {std::optional<corla::Date>(), std::optional<corla::Date>(receivedAt - 30)}) {
            const auto feed = makeFeed(graph->data, requested, receivedAt, server, utcReader(), localReader());
            if (feed) {
                require(feed->patient.id == requested, "feed keeps the requested id");
                checkFeed(*feed, server.value_or(receivedAt));
            }
        }
    }

    // Compares the decoded values, not the bytes, so the body may be laid out differently from
    // what encodeHints() writes. If the encoded form could not be decoded, the empty result would
    // differ from hints and fail too.
    if (const auto hints = decodeHints(body))
        require(decodeHints(encodeHints(*hints)) == hints, "hints round trip");

    (void)parseHTTPDate(body);
    (void)LoginBody{.email = std::string(body), .password = std::string(body)}.encode();
    // Zero lets libFuzzer keep the input in its corpus; rejected bodies count as well, as they
    // exercise the failure paths.
    return 0;
}
