#pragma once

#include "LibreLinkUp/Protocol/LibreLinkUpAccountAction.h"
#include "LibreLinkUp/Wire/WireText.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The service's JSON bodies read into wire types of their own. Members are read leniently
// (see WireReaders.h); a nested object that cannot be read becomes absent and a list element
// that cannot be read is dropped. Only the outer envelope is strict. Nothing outside the
// LibreLinkUp client sees these types.
namespace LibreLinkUp::Wire {

/// The auth ticket.
struct TicketDTO {
    struct Keys {
        static constexpr std::string_view token = "token", expires = "expires",
                                          duration = "duration";
    };
    std::optional<std::string> token = std::nullopt;
    /// The ticket's end as a Unix time.
    std::optional<double> expires = std::nullopt;
    /// The ticket's lifetime in milliseconds.
    std::optional<double> duration = std::nullopt;

    bool operator==(const TicketDTO&) const = default;
};

/// The "data" of a sign-in answer: a redirect to the account's region, or the user and ticket.
struct LoginPayload {
    struct Keys {
        static constexpr std::string_view redirect = "redirect", region = "region", user = "user",
                                          authTicket = "authTicket";
    };
    struct UserKeys {
        static constexpr std::string_view id = "id";
    };
    bool redirect = false;
    std::optional<std::string> region = std::nullopt;
    std::optional<std::string> userID = std::nullopt;
    std::optional<TicketDTO> ticket = std::nullopt;

    bool operator==(const LoginPayload&) const = default;
};

struct SensorDTO {
    struct Keys {
        static constexpr std::string_view sn = "sn", a = "a", w = "w";
    };
    std::optional<std::string> serialNumber = std::nullopt;
    /// When the sensor was started, seconds since 1970.
    std::optional<double> activation = std::nullopt;
    std::optional<double> warmupMinutes = std::nullopt;

    bool operator==(const SensorDTO&) const = default;
};

struct ActiveSensorDTO {
    struct Keys {
        static constexpr std::string_view sensor = "sensor";
    };
    std::optional<SensorDTO> sensor = std::nullopt;

    bool operator==(const ActiveSensorDTO&) const = default;
};

/// One glucose measurement: the latest one of a connection, or an entry of a graph.
struct MeasurementDTO {
    struct Keys {
        static constexpr std::string_view factoryTimestamp = "FactoryTimestamp",
                                          timestamp = "Timestamp",
                                          valueInMgPerDl = "ValueInMgPerDl",
                                          trendArrow = "TrendArrow",
                                          glucoseUnits = "GlucoseUnits";
    };
    /// The reading's time in UTC, "M/d/yyyy h:mm:ss AM" or "M/d/yyyy H:mm:ss".
    std::optional<WireText> factoryTimestamp = std::nullopt;
    /// The same moment as local wall-clock time without a zone.
    std::optional<WireText> timestamp = std::nullopt;
    std::optional<double> valueInMgPerDl = std::nullopt;
    std::optional<std::int64_t> trendArrow = std::nullopt;
    std::optional<std::int64_t> glucoseUnits = std::nullopt;

    bool operator==(const MeasurementDTO&) const = default;
};

/// One person who shares with the account.
struct ConnectionDTO {
    struct Keys {
        static constexpr std::string_view patientId = "patientId", firstName = "firstName",
                                          lastName = "lastName", targetLow = "targetLow",
                                          targetHigh = "targetHigh", uom = "uom",
                                          sensor = "sensor",
                                          glucoseMeasurement = "glucoseMeasurement";
    };
    std::optional<std::string> patientID = std::nullopt;
    std::optional<std::string> firstName = std::nullopt;
    std::optional<std::string> lastName = std::nullopt;
    std::optional<double> targetLow = std::nullopt;
    std::optional<double> targetHigh = std::nullopt;
    std::optional<std::int64_t> uom = std::nullopt;
    std::optional<SensorDTO> sensor = std::nullopt;
    std::optional<MeasurementDTO> glucoseMeasurement = std::nullopt;

    bool operator==(const ConnectionDTO&) const = default;
};

/// The elements of a JSON array that could be read as T, in array order.
template <typename T>
struct LossyArray {
    std::vector<T> elements = {};

    /// Fails only when `value` is not an array.
    bool operator==(const LossyArray&) const = default;
};

/// The "data" of a graph answer.
struct GraphPayload {
    struct Keys {
        static constexpr std::string_view connection = "connection",
                                          activeSensors = "activeSensors",
                                          graphData = "graphData";
    };
    std::optional<ConnectionDTO> connection = std::nullopt;
    std::vector<ActiveSensorDTO> activeSensors = {};
    std::vector<MeasurementDTO> graphData = {};

    bool operator==(const GraphPayload&) const = default;
};

/// A body whose "data" could not be read as the exchange's payload. It carries nothing
/// more: the client reports its own text for each exchange.
struct EnvelopeReadError {
    bool operator==(const EnvelopeReadError&) const = default;
};

template <typename T>
struct Envelope {
    struct CodingKeys {
        static constexpr std::string_view data = "data";
    };
    T data;
};

/// Reads a response body as an envelope around T (LoginPayload, LossyArray<ConnectionDTO>
/// or GraphPayload): the body must be a JSON object whose "data" is present, not null and
/// readable as T.
template <typename T>
std::expected<Envelope<T>, EnvelopeReadError> readEnvelope(std::string_view body);

extern template std::expected<Envelope<LoginPayload>, EnvelopeReadError> readEnvelope(std::string_view);
extern template std::expected<Envelope<LossyArray<ConnectionDTO>>, EnvelopeReadError> readEnvelope(
    std::string_view);
extern template std::expected<Envelope<GraphPayload>, EnvelopeReadError> readEnvelope(std::string_view);

/// What the response rules need from any body. Never fails on members.
struct ResponseHead {
    struct Keys {
        static constexpr std::string_view status = "status", error = "error", data = "data",
                                          ticket = "ticket", message = "message";
    };
    struct ErrorKeys {
        static constexpr std::string_view message = "message";
    };
    struct DataKeys {
        static constexpr std::string_view minimumVersion = "minimumVersion", data = "data",
                                          step = "step";
    };
    struct LockoutKeys {
        static constexpr std::string_view lockout = "lockout";
    };
    struct StepKeys {
        static constexpr std::string_view type = "type";
    };

    /// The service's own status number.
    std::optional<std::int64_t> status = std::nullopt;
    /// "error"."message", else the top-level "message".
    std::optional<std::string> errorMessage = std::nullopt;
    /// "data"."minimumVersion".
    std::optional<std::string> minimumVersion = std::nullopt;
    /// "data"."data"."lockout" in seconds, only when greater than 0.
    std::optional<double> lockout = std::nullopt;
    /// A renewed ticket attached to the answer.
    std::optional<TicketDTO> ticket = std::nullopt;
    /// What the account holder must first do in the phone app ("data"."step").
    std::optional<LibreLinkUpAccountAction> accountAction = std::nullopt;

    /// Absent exactly when `body` is not JSON or its top level is not an object.
    static std::optional<ResponseHead> read(std::string_view body);
    bool operator==(const ResponseHead&) const = default;
};

/// One response body, parsed once: its head and its envelope are read from the same
/// parse. Cheap to copy (the parse is shared); immutable.
class WireBody {
public:
    /// Parses `bytes`; never fails (a body that is no JSON object has no head and no
    /// envelope).
    static WireBody parse(std::string_view bytes);
    /// The same with nlohmann's parser alone: the reference that `parse` must agree with on
    /// every body (the fuzz target checks it).
    static WireBody parseWithReferenceParser(std::string_view bytes);

    /// Absent exactly when the body is not JSON or its top level is not an object.
    const std::optional<ResponseHead>& head() const;
    /// The body as an envelope around T (LoginPayload, LossyArray<ConnectionDTO> or
    /// GraphPayload): the body must be a JSON object whose "data" is present, not null and
    /// readable as T.
    template <typename T>
    std::expected<Envelope<T>, EnvelopeReadError> envelope() const;

    struct Parsed;

private:
    std::shared_ptr<const Parsed> parsed_;
};

extern template std::expected<Envelope<LoginPayload>, EnvelopeReadError> WireBody::envelope() const;
extern template std::expected<Envelope<LossyArray<ConnectionDTO>>, EnvelopeReadError> WireBody::envelope() const;
extern template std::expected<Envelope<GraphPayload>, EnvelopeReadError> WireBody::envelope() const;

/// The body of the sign-in request: {"email":…,"password":…} in that order, nothing else.
struct LoginBody {
    struct CodingKeys {
        static constexpr std::string_view email = "email", password = "password";
    };
    std::string email = {};
    std::string password = {};

    std::string encode() const;
};

} // namespace LibreLinkUp::Wire
