#pragma once

#include "CorlaCore/JSONCoding.h"

#include <nlohmann/json.hpp>

namespace CorlaEngine::AlertJSONCoding {

// The required date member `key` of an object, in the document's date form.
inline corla::Decoded<corla::Date> dateMember(const nlohmann::json& object, const char* key, corla::JSONDateForm form)
{
    auto it = object.find(key);
    if (it == object.end())
        return std::unexpected(corla::JSONDecodingError{key, "missing"});
    auto date = corla::decodeDate(*it, form);
    if (!date)
        return std::unexpected(date.error().inside(key));
    return date;
}

} // namespace CorlaEngine::AlertJSONCoding
