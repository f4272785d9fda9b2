#include "LibreLinkUp/Wire/WireTypes.h"

#include "LibreLinkUp/Wire/JsonValue.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace LibreLinkUp::Wire {
namespace {

using nlohmann::json;
using Json::lenientBool;
using Json::lenientDouble;
using Json::lenientInt;
using Json::lenientString;
using Json::members;

// --- reading each wire type from either JSON tree ---

template <typename V>
std::optional<TicketDTO> readTicket(const V& value);
template <typename V>
std::optional<SensorDTO> readSensor(const V& value);
template <typename V>
std::optional<ActiveSensorDTO> readActiveSensor(const V& value);
template <typename V>
std::optional<MeasurementDTO> readMeasurement(const V& value);
template <typename V>
std::optional<ConnectionDTO> readConnection(const V& value);
template <typename V>
std::optional<LoginPayload> readLoginPayload(const V& value);
template <typename V>
std::optional<GraphPayload> readGraphPayload(const V& value);

/// A nested member: absent when missing, null or not readable as its type.
template <typename V, typename Read>
auto nested(const std::optional<V>& member, Read read) -> decltype(read(*member))
{
    if (!Json::isPresent(member))
        return std::nullopt;
    return read(*member);
}

/// The elements of an array that could be read, in order; absent for a value that is not
/// an array.
template <typename T, typename V, typename Read>
std::optional<std::vector<T>> lossyArray(const V& value, Read read)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<T> elements;
    elements.reserve(value.elementCount());
    value.forEachElement([&](const V& element) {
        if (std::optional<T> item = read(element))
            elements.push_back(std::move(*item));
    });
    return elements;
}

/// A list member of a graph: empty when missing, null or not an array.
template <typename T, typename V, typename Read>
std::vector<T> lossyList(const std::optional<V>& member, Read read)
{
    if (!member)
        return {};
    std::optional<std::vector<T>> list = lossyArray<T>(*member, read);
    return list ? std::move(*list) : std::vector<T>{};
}

template <typename V>
std::optional<TicketDTO> readTicket(const V& value)
{
    if (!value.isObject())
        return std::nullopt;
    using K = TicketDTO::Keys;
    const auto m = members(value, std::array{K::token, K::expires, K::duration});
    return TicketDTO{
        .token = lenientString(m[0]),
        .expires = lenientDouble(m[1]),
        .duration = lenientDouble(m[2]),
    };
}

template <typename V>
std::optional<LoginPayload> readLoginPayload(const V& value)
{
    if (!value.isObject())
        return std::nullopt;
    using K = LoginPayload::Keys;
    const auto m = members(value, std::array{K::redirect, K::region, K::user, K::authTicket});
    LoginPayload payload;
    payload.redirect = lenientBool(m[0]).value_or(false);
    payload.region = lenientString(m[1]);
    if (m[2] && m[2]->isObject())
        payload.userID = lenientString(members(*m[2], std::array{LoginPayload::UserKeys::id})[0]);
    payload.ticket = nested(m[3], [](const V& v) { return readTicket(v); });
    return payload;
}

template <typename V>
std::optional<SensorDTO> readSensor(const V& value)
{
    if (!value.isObject())
        return std::nullopt;
    using K = SensorDTO::Keys;
    const auto m = members(value, std::array{K::sn, K::a, K::w});
    return SensorDTO{
        .serialNumber = lenientString(m[0]),
        .activation = lenientDouble(m[1]),
        .warmupMinutes = lenientDouble(m[2]),
    };
}

template <typename V>
std::optional<ActiveSensorDTO> readActiveSensor(const V& value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto m = members(value, std::array{ActiveSensorDTO::Keys::sensor});
    return ActiveSensorDTO{.sensor = nested(m[0], [](const V& v) { return readSensor(v); })};
}

template <typename V>
std::optional<MeasurementDTO> readMeasurement(const V& value)
{
    if (!value.isObject())
        return std::nullopt;
    using K = MeasurementDTO::Keys;
    const auto m = members(value, std::array{K::factoryTimestamp, K::timestamp, K::valueInMgPerDl, K::trendArrow,
                                             K::glucoseUnits});
    return MeasurementDTO{
        .factoryTimestamp = Json::lenientText(m[0]),
        .timestamp = Json::lenientText(m[1]),
        .valueInMgPerDl = lenientDouble(m[2]),
        .trendArrow = lenientInt(m[3]),
        .glucoseUnits = lenientInt(m[4]),
    };
}

template <typename V>
std::optional<ConnectionDTO> readConnection(const V& value)
{
    if (!value.isObject())
        return std::nullopt;
    using K = ConnectionDTO::Keys;
    const auto m = members(value, std::array{K::patientId, K::firstName, K::lastName, K::targetLow, K::targetHigh,
                                             K::uom, K::sensor, K::glucoseMeasurement});
    return ConnectionDTO{
        .patientID = lenientString(m[0]),
        .firstName = lenientString(m[1]),
        .lastName = lenientString(m[2]),
        .targetLow = lenientDouble(m[3]),
        .targetHigh = lenientDouble(m[4]),
        .uom = lenientInt(m[5]),
        .sensor = nested(m[6], [](const V& v) { return readSensor(v); }),
        .glucoseMeasurement = nested(m[7], [](const V& v) { return readMeasurement(v); }),
    };
}

template <typename V>
std::optional<LossyArray<ConnectionDTO>> readConnectionList(const V& value)
{
    auto list = lossyArray<ConnectionDTO>(value, [](const V& v) { return readConnection(v); });
    if (!list)
        return std::nullopt;
    return LossyArray<ConnectionDTO>{std::move(*list)};
}

template <typename V>
std::optional<GraphPayload> readGraphPayload(const V& value)
{
    if (!value.isObject())
        return std::nullopt;
    using K = GraphPayload::Keys;
    const auto m = members(value, std::array{K::connection, K::activeSensors, K::graphData});
    return GraphPayload{
        .connection = nested(m[0], [](const V& v) { return readConnection(v); }),
        .activeSensors = lossyList<ActiveSensorDTO>(m[1], [](const V& v) { return readActiveSensor(v); }),
        .graphData = lossyList<MeasurementDTO>(m[2], [](const V& v) { return readMeasurement(v); }),
    };
}

template <typename T>
struct PayloadReader;
template <>
struct PayloadReader<LoginPayload> {
    template <typename V>
    static std::optional<LoginPayload> read(const V& value) { return readLoginPayload(value); }
};
template <>
struct PayloadReader<LossyArray<ConnectionDTO>> {
    template <typename V>
    static std::optional<LossyArray<ConnectionDTO>> read(const V& value) { return readConnectionList(value); }
};
template <>
struct PayloadReader<GraphPayload> {
    template <typename V>
    static std::optional<GraphPayload> read(const V& value) { return readGraphPayload(value); }
};

/// The envelope from the top-level value (an object).
template <typename T, typename V>
std::expected<Envelope<T>, EnvelopeReadError> readEnvelopeFrom(const V& root)
{
    const auto data = members(root, std::array{Envelope<T>::CodingKeys::data})[0];
    if (!Json::isPresent(data))
        return std::unexpected(EnvelopeReadError{});
    std::optional<T> payload = PayloadReader<T>::read(*data);
    if (!payload)
        return std::unexpected(EnvelopeReadError{});
    return Envelope<T>{std::move(*payload)};
}

/// The head from the top-level value (an object).
template <typename V>
ResponseHead readHeadFrom(const V& root)
{
    using K = ResponseHead::Keys;
    const auto m = members(root, std::array{K::status, K::error, K::data, K::ticket, K::message});
    ResponseHead head;
    head.status = lenientInt(m[0]);
    if (m[1] && m[1]->isObject())
        head.errorMessage = lenientString(members(*m[1], std::array{ResponseHead::ErrorKeys::message})[0]);
    if (!head.errorMessage)
        head.errorMessage = lenientString(m[4]);

    if (m[2] && m[2]->isObject()) {
        using D = ResponseHead::DataKeys;
        const auto data = members(*m[2], std::array{D::minimumVersion, D::data, D::step});
        head.minimumVersion = lenientString(data[0]);
        if (data[1] && data[1]->isObject()) {
            const std::optional<double> lockout =
                lenientDouble(members(*data[1], std::array{ResponseHead::LockoutKeys::lockout})[0]);
            if (lockout && *lockout > 0)
                head.lockout = lockout;
        }
        if (Json::isPresent(data[2])) {
            const std::optional<std::string> stepType = data[2]->isObject()
                ? lenientString(members(*data[2], std::array{ResponseHead::StepKeys::type})[0])
                : lenientString(data[2]);
            head.accountAction = LibreLinkUpAccountAction::fromStepType(stepType);
        }
    }
    head.ticket = nested(m[3], [](const V& v) { return readTicket(v); });
    return head;
}

// --- parsing once ---

/// A simdjson parser and the padded copy of the body it reads. Kept for reuse by the
/// thread that last used it, so that a poll allocates nothing of this once warm.
struct PooledParser {
    simdjson::dom::parser parser;
    std::vector<char> buffer;
};

/// Bodies larger than this do not keep their parser for reuse (its buffers grow with the body).
constexpr std::size_t largestPooledBody = 4 * 1024 * 1024;
constexpr std::size_t pooledParsers = 4;

struct ParserPool {
    std::vector<std::unique_ptr<PooledParser>> free;
    ~ParserPool() { gone = true; }
    static thread_local bool gone;
};
thread_local bool ParserPool::gone = false;

ParserPool& parserPool()
{
    thread_local ParserPool pool;
    return pool;
}

struct ReturnToPool {
    void operator()(PooledParser* parser) const
    {
        std::unique_ptr<PooledParser> owned(parser);
        if (ParserPool::gone || owned->buffer.capacity() > largestPooledBody + simdjson::SIMDJSON_PADDING)
            return;
        ParserPool& pool = parserPool();
        if (pool.free.size() < pooledParsers)
            pool.free.push_back(std::move(owned));
    }
};
using BorrowedParser = std::unique_ptr<PooledParser, ReturnToPool>;

BorrowedParser borrowParser()
{
    if (!ParserPool::gone) {
        ParserPool& pool = parserPool();
        if (!pool.free.empty()) {
            BorrowedParser parser(pool.free.back().release());
            pool.free.pop_back();
            return parser;
        }
    }
    return BorrowedParser(new PooledParser);
}

} // namespace

/// One parse of a body. simdjson reads it; where simdjson refuses a body, nlohmann reads it
/// instead, because the two disagree at the edges (nlohmann ends the text at a NUL byte
/// and skips a byte-order mark, reads integers beyond 64 bits and exponents beyond a double's
/// range as numbers, where simdjson refuses the document) and the results must stay those
/// nlohmann gave. Every body simdjson accepts, nlohmann accepts with the same values, once
/// duplicate keys are taken as nlohmann takes them (the last one wins; see Json::members).
struct WireBody::Parsed {
    BorrowedParser simd;
    simdjson::dom::element root;
    std::optional<json> fallback;
    std::optional<ResponseHead> head;

    bool isObject() const
    {
        return simd ? root.is_object() : (fallback && !fallback->is_discarded() && fallback->is_object());
    }
};

WireBody WireBody::parse(std::string_view bytes)
{
    auto parsed = std::make_shared<Parsed>();
    // A NUL byte ends nlohmann's text: such bodies go to nlohmann alone.
    if (bytes.find('\0') == std::string_view::npos) {
        BorrowedParser parser = borrowParser();
        parser->buffer.resize(bytes.size() + simdjson::SIMDJSON_PADDING);
        std::copy(bytes.begin(), bytes.end(), parser->buffer.begin());
        simdjson::dom::element root;
        if (parser->parser.parse(parser->buffer.data(), bytes.size(), false).get(root) == simdjson::SUCCESS) {
            parsed->simd = std::move(parser);
            parsed->root = root;
        }
    }
    if (!parsed->simd) {
        // Standard JSON only; a parse failure gives a discarded value, never an exception.
        parsed->fallback = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    }
    if (parsed->isObject()) {
        parsed->head = parsed->simd ? readHeadFrom(Json::SimdValue(parsed->root))
                                    : readHeadFrom(Json::NlohmannValue(*parsed->fallback));
    }
    WireBody body;
    body.parsed_ = std::move(parsed);
    return body;
}

WireBody WireBody::parseWithReferenceParser(std::string_view bytes)
{
    auto parsed = std::make_shared<Parsed>();
    parsed->fallback = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed->isObject())
        parsed->head = readHeadFrom(Json::NlohmannValue(*parsed->fallback));
    WireBody body;
    body.parsed_ = std::move(parsed);
    return body;
}

const std::optional<ResponseHead>& WireBody::head() const
{
    return parsed_->head;
}

template <typename T>
std::expected<Envelope<T>, EnvelopeReadError> WireBody::envelope() const
{
    if (!parsed_->isObject())
        return std::unexpected(EnvelopeReadError{});
    return parsed_->simd ? readEnvelopeFrom<T>(Json::SimdValue(parsed_->root))
                         : readEnvelopeFrom<T>(Json::NlohmannValue(*parsed_->fallback));
}

template std::expected<Envelope<LoginPayload>, EnvelopeReadError> WireBody::envelope() const;
template std::expected<Envelope<LossyArray<ConnectionDTO>>, EnvelopeReadError> WireBody::envelope() const;
template std::expected<Envelope<GraphPayload>, EnvelopeReadError> WireBody::envelope() const;

template <typename T>
std::expected<Envelope<T>, EnvelopeReadError> readEnvelope(std::string_view body)
{
    return WireBody::parse(body).envelope<T>();
}

template std::expected<Envelope<LoginPayload>, EnvelopeReadError> readEnvelope(std::string_view);
template std::expected<Envelope<LossyArray<ConnectionDTO>>, EnvelopeReadError> readEnvelope(
    std::string_view);
template std::expected<Envelope<GraphPayload>, EnvelopeReadError> readEnvelope(std::string_view);

std::optional<ResponseHead> ResponseHead::read(std::string_view body)
{
    return WireBody::parse(body).head();
}

std::string LoginBody::encode() const
{
    // nlohmann's object keeps its members sorted by name, and "email" sorts before
    // "password", which is also the order the service expects.
    json body = json::object();
    body[CodingKeys::email] = email;
    body[CodingKeys::password] = password;
    // Text that is not UTF-8 cannot travel in JSON; replacing it keeps encoding from throwing.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace LibreLinkUp::Wire
