#pragma once

#include "LibreLinkUp/TextTrimming.h"
#include "LibreLinkUp/Wire/WireText.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The readers of the service's JSON, written once over two JSON trees: simdjson's, which
// reads every body, and nlohmann's, which reads the few bodies simdjson refuses (to keep
// exactly the results nlohmann gave, see WireTypes.cpp) and the values tests build. Each
// tree is wrapped in a small value type with the same operations; nothing here is seen
// outside the wire layer.
namespace LibreLinkUp::Wire::Json {

/// A value of simdjson's tree.
class SimdValue {
public:
    explicit SimdValue(simdjson::dom::element element) : element_(element) {}

    bool isNull() const { return element_.is_null(); }
    bool isObject() const { return element_.is_object(); }
    bool isArray() const { return element_.is_array(); }
    bool isString() const { return element_.is_string(); }
    bool isBool() const { return element_.is_bool(); }
    bool isNumber() const { return element_.is_number(); }

    std::string_view string() const
    {
        std::string_view text;
        return element_.get_string().get(text) == simdjson::SUCCESS ? text : std::string_view();
    }
    bool boolean() const
    {
        bool value = false;
        return element_.get_bool().get(value) == simdjson::SUCCESS && value;
    }
    double number() const
    {
        double value = 0;
        return element_.get_double().get(value) == simdjson::SUCCESS ? value : 0;
    }
    /// The number when it is an integer that fits a signed 64-bit integer.
    std::optional<std::int64_t> exactInt64() const
    {
        switch (element_.type()) {
        case simdjson::dom::element_type::INT64: {
            std::int64_t value = 0;
            if (element_.get_int64().get(value) != simdjson::SUCCESS)
                return std::nullopt;
            return value;
        }
        case simdjson::dom::element_type::UINT64: {
            std::uint64_t u = 0;
            if (element_.get_uint64().get(u) != simdjson::SUCCESS)
                return std::nullopt;
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return static_cast<std::int64_t>(u);
        }
        default:
            return std::nullopt;
        }
    }

    /// Calls `f(key, value)` for every member, in the order written (duplicates included).
    template <typename F>
    void forEachMember(F&& f) const
    {
        // Named locals: the object must outlive the loop (g++ warns on the temporary).
        simdjson::dom::object object;
        if (element_.get_object().get(object) != simdjson::SUCCESS)
            return;
        for (const simdjson::dom::key_value_pair field : object)
            f(std::string_view(field.key), SimdValue(field.value));
    }
    template <typename F>
    void forEachElement(F&& f) const
    {
        simdjson::dom::array array;
        if (element_.get_array().get(array) != simdjson::SUCCESS)
            return;
        for (const simdjson::dom::element item : array)
            f(SimdValue(item));
    }
    std::size_t elementCount() const
    {
        simdjson::dom::array array;
        return element_.get_array().get(array) == simdjson::SUCCESS ? array.size() : 0;
    }

private:
    simdjson::dom::element element_;
};

/// A value of nlohmann's tree (whose objects keep one value per key, the last written).
class NlohmannValue {
public:
    explicit NlohmannValue(const nlohmann::json& value) : value_(&value) {}

    bool isNull() const { return value_->is_null(); }
    bool isObject() const { return value_->is_object(); }
    bool isArray() const { return value_->is_array(); }
    bool isString() const { return value_->is_string(); }
    bool isBool() const { return value_->is_boolean(); }
    bool isNumber() const { return value_->is_number(); }

    std::string_view string() const { return value_->get_ref<const std::string&>(); }
    bool boolean() const { return value_->get<bool>(); }
    double number() const { return value_->get<double>(); }
    std::optional<std::int64_t> exactInt64() const
    {
        if (value_->is_number_unsigned()) {
            const auto u = value_->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return static_cast<std::int64_t>(u);
        }
        if (value_->is_number_integer())
            return value_->get<std::int64_t>();
        return std::nullopt;
    }

    template <typename F>
    void forEachMember(F&& f) const
    {
        for (const auto& [key, value] : value_->items())
            f(std::string_view(key), NlohmannValue(value));
    }
    template <typename F>
    void forEachElement(F&& f) const
    {
        for (const nlohmann::json& item : *value_)
            f(NlohmannValue(item));
    }
    std::size_t elementCount() const { return value_->size(); }

private:
    const nlohmann::json* value_;
};

/// The members named by `keys` of an object, each the last one of its name, in one pass
/// over the object. Absent for a name the object lacks (and for every name of a value that
/// is no object).
template <typename V, std::size_t N>
std::array<std::optional<V>, N> members(const V& object, const std::array<std::string_view, N>& keys)
{
    std::array<std::optional<V>, N> found;
    if (!object.isObject())
        return found;
    object.forEachMember([&](std::string_view key, const V& value) {
        for (std::size_t i = 0; i < N; ++i) {
            if (key == keys[i]) {
                found[i] = value;
                return;
            }
        }
    });
    return found;
}

/// A member that is present and not null.
template <typename V>
bool isPresent(const std::optional<V>& member)
{
    return member && !member->isNull();
}

// --- the four lenient member readers, over a member as `members` found it ---

/// Strings converted by strtod in the C locale, after stripping spaces and tabs.
std::optional<double> doubleFromText(std::string_view raw);

template <typename V>
std::optional<std::string> lenientString(const std::optional<V>& member)
{
    if (!member)
        return std::nullopt;
    if (member->isString())
        return std::string(member->string());
    if (const auto integer = member->exactInt64())
        return std::to_string(*integer);
    return std::nullopt;
}

/// lenientString into a WireText, which keeps a short text without allocating.
template <typename V>
std::optional<WireText> lenientText(const std::optional<V>& member)
{
    if (!member)
        return std::nullopt;
    if (member->isString())
        return WireText(member->string());
    if (const auto integer = member->exactInt64())
        return WireText(std::to_string(*integer));
    return std::nullopt;
}

template <typename V>
std::optional<double> lenientDouble(const std::optional<V>& member)
{
    if (!member)
        return std::nullopt;
    if (member->isNumber()) {
        const double number = member->number();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (member->isString())
        return doubleFromText(member->string());
    return std::nullopt;
}

template <typename V>
std::optional<std::int64_t> lenientInt(const std::optional<V>& member)
{
    if (!member)
        return std::nullopt;
    if (const auto integer = member->exactInt64())
        return integer;
    const std::optional<double> number = lenientDouble(member);
    if (!number)
        return std::nullopt;
    constexpr double limit = 2'147'483'647.0;
    // std::round rounds halves away from zero; the magnitude check keeps the cast defined.
    if (std::round(*number) != *number || std::fabs(*number) > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

template <typename V>
std::optional<bool> lenientBool(const std::optional<V>& member)
{
    if (!member)
        return std::nullopt;
    if (member->isBool())
        return member->boolean();
    const std::optional<std::string> text = lenientString(member);
    if (!text)
        return std::nullopt;
    const std::string lowered = Text::asciiLowercased(*text);
    if (lowered == "true" || lowered == "1")
        return true;
    if (lowered == "false" || lowered == "0")
        return false;
    return std::nullopt;
}

} // namespace LibreLinkUp::Wire::Json
