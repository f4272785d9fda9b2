#include "LibreLinkUp/Wire/WireTypes.h"

#include "LibreLinkUp/Wire/WireReaders.h"

#include <nlohmann/json.hpp>

namespace LibreLinkUp::Wire {
namespace {

using nlohmann::json;

json parse(std::string_view body)
{
    // Standard JSON only; a parse failure gives a discarded value, never an exception.
    return json::parse(body.begin(), body.end(), nullptr, false);
}

template <typename T>
std::optional<T> nested(const json& object, std::string_view key)
{
    const json* value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return T::read(*value);
}

template <typename T>
std::vector<T> lossyList(const json& object, std::string_view key)
{
    const json* value = member(object, key);
    if (!value)
        return {};
    std::optional<LossyArray<T>> list = LossyArray<T>::read(*value);
    return list ? std::move(list->elements) : std::vector<T>{};
}

} // namespace

std::optional<TicketDTO> TicketDTO::read(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    return TicketDTO{
        .token = lenientString(value, Keys::token),
        .expires = lenientDouble(value, Keys::expires),
        .duration = lenientDouble(value, Keys::duration),
    };
}

std::optional<LoginPayload> LoginPayload::read(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    LoginPayload payload;
    payload.redirect = lenientBool(value, Keys::redirect).value_or(false);
    payload.region = lenientString(value, Keys::region);
    if (const json* user = member(value, Keys::user); user && user->is_object())
        payload.userID = lenientString(*user, UserKeys::id);
    payload.ticket = nested<TicketDTO>(value, Keys::authTicket);
    return payload;
}

std::optional<SensorDTO> SensorDTO::read(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    return SensorDTO{
        .serialNumber = lenientString(value, Keys::sn),
        .activation = lenientDouble(value, Keys::a),
        .warmupMinutes = lenientDouble(value, Keys::w),
    };
}

std::optional<ActiveSensorDTO> ActiveSensorDTO::read(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    return ActiveSensorDTO{.sensor = nested<SensorDTO>(value, Keys::sensor)};
}

std::optional<MeasurementDTO> MeasurementDTO::read(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    return MeasurementDTO{
        .factoryTimestamp = lenientString(value, Keys::factoryTimestamp),
        .timestamp = lenientString(value, Keys::timestamp),
        .valueInMgPerDl = lenientDouble(value, Keys::valueInMgPerDl),
        .trendArrow = lenientInt(value, Keys::trendArrow),
        .glucoseUnits = lenientInt(value, Keys::glucoseUnits),
    };
}

std::optional<ConnectionDTO> ConnectionDTO::read(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    return ConnectionDTO{
        .patientID = lenientString(value, Keys::patientId),
        .firstName = lenientString(value, Keys::firstName),
        .lastName = lenientString(value, Keys::lastName),
        .targetLow = lenientDouble(value, Keys::targetLow),
        .targetHigh = lenientDouble(value, Keys::targetHigh),
        .uom = lenientInt(value, Keys::uom),
        .sensor = nested<SensorDTO>(value, Keys::sensor),
        .glucoseMeasurement = nested<MeasurementDTO>(value, Keys::glucoseMeasurement),
    };
}

template <typename T>
std::optional<LossyArray<T>> LossyArray<T>::read(const json& value)
{
    if (!value.is_array())
        return std::nullopt;
    LossyArray<T> list;
    list.elements.reserve(value.size());
    for (const json& element : value) {
        if (std::optional<T> read = T::read(element))
            list.elements.push_back(std::move(*read));
    }
    return list;
}

template struct LossyArray<ConnectionDTO>;
template struct LossyArray<ActiveSensorDTO>;
template struct LossyArray<MeasurementDTO>;

std::optional<GraphPayload> GraphPayload::read(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    return GraphPayload{
        .connection = nested<ConnectionDTO>(value, Keys::connection),
        .activeSensors = lossyList<ActiveSensorDTO>(value, Keys::activeSensors),
        .graphData = lossyList<MeasurementDTO>(value, Keys::graphData),
    };
}

template <typename T>
std::expected<Envelope<T>, EnvelopeReadError> readEnvelope(std::string_view body)
{
    const json root = parse(body);
    if (root.is_discarded() || !root.is_object())
        return std::unexpected(EnvelopeReadError{});
    const json* data = member(root, Envelope<T>::CodingKeys::data);
    if (!data || data->is_null())
        return std::unexpected(EnvelopeReadError{});
    std::optional<T> payload = T::read(*data);
    if (!payload)
        return std::unexpected(EnvelopeReadError{});
    return Envelope<T>{std::move(*payload)};
}

template std::expected<Envelope<LoginPayload>, EnvelopeReadError> readEnvelope(std::string_view);
template std::expected<Envelope<LossyArray<ConnectionDTO>>, EnvelopeReadError> readEnvelope(
    std::string_view);
template std::expected<Envelope<GraphPayload>, EnvelopeReadError> readEnvelope(std::string_view);

std::optional<ResponseHead> ResponseHead::read(std::string_view body)
{
    const json root = parse(body);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    ResponseHead head;
    head.status = lenientInt(root, Keys::status);

    const json* error = member(root, Keys::error);
    if (error && error->is_object())
        head.errorMessage = lenientString(*error, ErrorKeys::message);
    if (!head.errorMessage)
        head.errorMessage = lenientString(root, Keys::message);

    if (const json* data = member(root, Keys::data); data && data->is_object()) {
        head.minimumVersion = lenientString(*data, DataKeys::minimumVersion);
        if (const json* inner = member(*data, DataKeys::data); inner && inner->is_object()) {
            const std::optional<double> lockout = lenientDouble(*inner, LockoutKeys::lockout);
            if (lockout && *lockout > 0)
                head.lockout = lockout;
        }
        if (const json* step = member(*data, DataKeys::step); step && !step->is_null()) {
            const std::optional<std::string> stepType = step->is_object()
                ? lenientString(*step, StepKeys::type)
                : lenientString(*data, DataKeys::step);
            head.accountAction = LibreLinkUpAccountAction::fromStepType(stepType);
        }
    }
    head.ticket = nested<TicketDTO>(root, Keys::ticket);
    return head;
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
