// Prints, for every file named on the command line, everything the LibreLinkUp readers make
// of its bytes: the response head, the three envelopes, the people and graph mappings and the
// stored hints. Run over the fuzz corpus before and after a change to the readers, the two
// outputs must be equal byte for byte (see scripts/wire-dump-compare).

#include "CorlaCore/CorlaError.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHints.h"
#include "LibreLinkUp/Wire/FeedMapping.h"
#include "LibreLinkUp/Wire/WireTypes.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimeZone>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace LibreLinkUp;
using namespace LibreLinkUp::Wire;

namespace {

// Writes bytes outside printable ASCII, and the quote and backslash, as \xNN, so a value cannot
// break its output line. Because the backslash is escaped too, two different strings never print
// alike: a real newline gives "\x0A", while a backslash followed by n gives "\x5Cn".
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    // The unsigned type matters: with a signed char, a byte such as 0xE9 would be negative and
    // print as more than two hex digits.
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string number(double value)
{
    char text[40];
    // Seventeen significant digits tell any two different finite doubles apart, so even a change
    // in the last bit shows up in the dump. For example, 0.1 prints as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// An absent value is a bare dash, while a present string is always quoted. Absent, empty and a
// literal dash therefore stay distinct: -, "" and "-".
std::string text(const std::optional<std::string>& value) { return value ? quoted(*value) : "-"; }
std::string text(const std::optional<WireText>& value) { return value ? quoted(value->str()) : "-"; }
std::string text(const std::optional<double>& value) { return value ? number(*value) : "-"; }
std::string text(const std::optional<std::int64_t>& value) { return value ? std::to_string(*value) : "-"; }

std::string text(const std::optional<TicketDTO>& ticket)
{
    if (!ticket)
        return "-";
    return "{token " + text(ticket->token) + " expires " + text(ticket->expires) + " duration "
        + text(ticket->duration) + "}";
}

std::string text(const std::optional<SensorDTO>& sensor)
{
    if (!sensor)
        return "-";
    return "{sn " + text(sensor->serialNumber) + " a " + text(sensor->activation) + " w "
        + text(sensor->warmupMinutes) + "}";
}

std::string text(const std::optional<MeasurementDTO>& m)
{
    if (!m)
        return "-";
    return "{factory " + text(m->factoryTimestamp) + " local " + text(m->timestamp) + " value "
        + text(m->valueInMgPerDl) + " trend " + text(m->trendArrow) + " units " + text(m->glucoseUnits) + "}";
}

std::string text(const std::optional<ConnectionDTO>& c)
{
    if (!c)
        return "-";
    // The nested sensor and measurement go through their own overloads, so a missing one shows as
    // a dash inside the connection's braces.
    return "{id " + text(c->patientID) + " first " + text(c->firstName) + " last " + text(c->lastName) + " low "
        + text(c->targetLow) + " high " + text(c->targetHigh) + " uom " + text(c->uom) + " sensor "
        + text(c->sensor) + " latest " + text(c->glucoseMeasurement) + "}";
}

// The kind is printed as its enum number, so reordering the enumerators changes the dump even when
// the readers behave the same.
std::string text(const std::optional<LibreLinkUpAccountAction>& action)
{
    if (!action)
        return "-";
    return std::to_string(static_cast<int>(action->kind())) + ":" + text(action->step());
}

std::string text(const corla::SensorInfo& s)
{
    return "{sn " + text(s.serialNumber) + " at " + text(s.activatedAt) + " life " + number(s.lifetime) + " warmup "
        + number(s.warmup) + "}";
}

std::string text(const corla::Patient& p)
{
    return "{id " + quoted(p.id) + " first " + quoted(p.firstName) + " last " + quoted(p.lastName) + " range "
        + number(p.targetRange.low) + "-" + number(p.targetRange.high) + " unit "
        + (p.accountUnit ? std::to_string(static_cast<int>(*p.accountUnit)) : "-") + " sensor "
        + (p.sensor ? text(*p.sensor) : "-") + "}";
}

std::string text(const corla::GlucoseReading& r)
{
    // A reading without a trend has no slash part at all, which keeps it apart from one whose
    // trend has the number 0.
    return number(r.date) + "=" + number(r.mgdL) + (r.trend ? "/" + std::to_string(static_cast<int>(*r.trend)) : "");
}

// Offers the same body to each reader in turn, whatever the earlier ones made of it. A reader that
// rejects the body still writes a "none" line, so a change from accepted to rejected is visible in
// the comparison.
void dump(std::ostream& out, const std::string& body)
{
    if (const auto head = ResponseHead::read(body)) {
        out << "head status " << text(head->status) << " message " << text(head->errorMessage) << " version "
            << text(head->minimumVersion) << " lockout " << text(head->lockout) << " ticket " << text(head->ticket)
            << " action " << text(head->accountAction) << "\n";
    } else {
        out << "head none\n";
    }

    if (const auto login = readEnvelope<LoginPayload>(body)) {
        out << "login redirect " << login->data.redirect << " region " << text(login->data.region) << " user "
            << text(login->data.userID) << " ticket " << text(login->data.ticket) << "\n";
    } else {
        out << "login none\n";
    }

    if (const auto list = readEnvelope<LossyArray<ConnectionDTO>>(body)) {
        out << "connections " << list->data.elements.size() << "\n";
        for (const ConnectionDTO& c : list->data.elements)
            out << "  " << text(std::optional<ConnectionDTO>(c)) << "\n";
        // The mapped people follow the raw connections, so a difference can be traced either to
        // decoding or to the mapping in people().
        for (const corla::Patient& p : people(list->data.elements))
            out << "  person " << text(p) << "\n";
    } else {
        out << "connections none\n";
    }

    if (const auto graph = readEnvelope<GraphPayload>(body)) {
        out << "graph connection " << text(graph->data.connection) << "\n";
        for (const ActiveSensorDTO& a : graph->data.activeSensors)
            out << "  active " << text(a.sensor) << "\n";
        for (const MeasurementDTO& m : graph->data.graphData)
            out << "  entry " << text(std::optional<MeasurementDTO>(m)) << "\n";
        // The two readers use different zones, so a timestamp read with the wrong one comes out
        // one hour off in winter and two in summer. They are static because building them once is
        // enough for all files.
        static const TimestampReader utc = graphDateFormatters(QTimeZone::utc());
        static const TimestampReader local = graphDateFormatters(QTimeZone("Europe/Berlin"));
        // A fixed receive time instead of the current clock keeps the dump the same from run to
        // run.
        constexpr corla::Date receivedAt = 1'702'804'000.0;
        // Asks for the patient the graph itself names, so that the mapping is given a matching id.
        // Without a connection or an id it falls back to "p".
        const std::string requested = graph->data.connection && graph->data.connection->patientID
            ? *graph->data.connection->patientID
            : std::string("p");
        // Maps each graph twice, first without a server time and then with one 30 seconds before
        // the receive time (1702803970), so both ways of dating a feed are covered.
        for (const std::optional<corla::Date> server : {std::optional<corla::Date>(), std::optional<corla::Date>(receivedAt - 30)}) {
            const auto feed = makeFeed(graph->data, requested, receivedAt, server, utc, local);
            // A failed mapping prints its error text and goes on to the next server time, since
            // one pass may fail where the other succeeds.
            if (!feed) {
                out << "  feed error " << quoted(feed.error().errorDescription()) << "\n";
                continue;
            }
            out << "  feed " << text(feed->patient) << " current "
                << (feed->current ? text(*feed->current) : "-") << "\n   ";
            for (const corla::GlucoseReading& r : feed->history)
                out << " " << text(r);
            out << "\n";
        }
    } else {
        out << "graph none\n";
    }

    if (const auto hints = decodeHints(body)) {
        out << "hints " << text(hints->region) << " " << text(hints->minimumVersion) << " " << text(hints->lockedUntil)
            << "\n";
    } else {
        out << "hints none\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("app.quarnel.brenlowe.*=false"));
    for (int i = 1; i < argc; ++i) {
        // Binary mode keeps the bytes exactly as stored, without newline translation on platforms
        // that do it.
        std::ifstream file(argv[i], std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::ostringstream out;
        dump(out, body);
        // Prints only the part after the last slash, so the same corpus in two directories gives
        // equal headings: "old/seed1" becomes "seed1". Without a slash, find_last_of returns npos,
        // adding 1 wraps to 0 and the whole name is kept.
        std::fputs(("== " + std::string(argv[i]).substr(std::string(argv[i]).find_last_of('/') + 1) + "\n").c_str(), stdout);
        std::fputs(out.str().c_str(), stdout);
    }
    return 0;
}
