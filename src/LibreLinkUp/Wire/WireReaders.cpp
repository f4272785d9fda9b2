#include "LibreLinkUp/Wire/WireReaders.h"

#include "LibreLinkUp/TextTrimming.h"

#include <nlohmann/json.hpp>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace LibreLinkUp::Wire {
namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isASCIIWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<double> doubleFromText(std::string_view raw)
{
    const std::string_view text = Text::trimSpacesAndTabs(raw);
    // strtod skips leading white space on its own (line breaks included); such text is refused.
    if (text.empty() || isASCIIWhitespace(text.front()))
        return std::nullopt;
    const std::string terminated(text);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, cLocale());
    // An embedded NUL or any unconverted tail refuses the whole text.
    if (end != terminated.c_str() + terminated.size())
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> exactInt64(const nlohmann::json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

} // namespace

const nlohmann::json* member(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> lenientString(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    if (const auto integer = exactInt64(*value))
        return std::to_string(*integer);
    return std::nullopt;
}

std::optional<double> lenientDouble(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value->is_string())
        return doubleFromText(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::int64_t> lenientInt(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (const auto integer = exactInt64(*value))
        return integer;
    const std::optional<double> number = lenientDouble(object, key);
    if (!number)
        return std::nullopt;
    constexpr double limit = 2'147'483'647.0;
    // std::round rounds halves away from zero; the magnitude check keeps the cast defined.
    if (std::round(*number) != *number || std::fabs(*number) > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

std::optional<bool> lenientBool(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    const std::optional<std::string> text = lenientString(object, key);
    if (!text)
        return std::nullopt;
    const std::string lowered = Text::asciiLowercased(*text);
    if (lowered == "true" || lowered == "1")
        return true;
    if (lowered == "false" || lowered == "0")
        return false;
    return std::nullopt;
}

} // namespace LibreLinkUp::Wire
