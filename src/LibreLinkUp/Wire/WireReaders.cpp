/*
 * Adapts the templated lenient readers to a single member of an nlohmann object. Each public
 * reader finds its member by key, wraps it as a NlohmannValue and lets the matching Json template
 * convert it. The text-to-number conversion those templates call is also defined here, so simdjson
 * and nlohmann values share it.
 */
#include "LibreLinkUp/Wire/WireReaders.h"

#include "LibreLinkUp/Wire/JsonValue.h"

#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace LibreLinkUp::Wire {
namespace {

locale_t cLocale()
{
    // Built once and kept for the whole run; a process locale with a decimal comma would otherwise
    // make strtod stop at the point in "5.5".
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isASCIIWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<Json::NlohmannValue> memberValue(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (!value)
        return std::nullopt;
    // Holds a pointer into `object`, which must outlive the result.
    return Json::NlohmannValue(*value);
}

} // namespace

std::optional<double> Json::doubleFromText(std::string_view raw)
{
    const std::string_view text = Text::trimSpacesAndTabs(raw);
    // strtod skips leading white space on its own (line breaks included); such text is refused.
    if (text.empty() || isASCIIWhitespace(text.front()))
        return std::nullopt;
    // strtod needs a terminating NUL, which a string_view does not promise.
    const std::string terminated(text);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, cLocale());
    // An embedded NUL or any unconverted tail refuses the whole text.
    if (end != terminated.c_str() + terminated.size())
        return std::nullopt;
    // strtod accepts "nan" and "inf" and turns "1e999" into infinity, all wholly converted.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> lenientString(const nlohmann::json& object, std::string_view key)
{
    return Json::lenientString(memberValue(object, key));
}

std::optional<double> lenientDouble(const nlohmann::json& object, std::string_view key)
{
    return Json::lenientDouble(memberValue(object, key));
}

std::optional<std::int64_t> lenientInt(const nlohmann::json& object, std::string_view key)
{
    // "12.0" reads as 12, "12.5" as absent.
    return Json::lenientInt(memberValue(object, key));
}

std::optional<bool> lenientBool(const nlohmann::json& object, std::string_view key)
{
    return Json::lenientBool(memberValue(object, key));
}

} // namespace LibreLinkUp::Wire
