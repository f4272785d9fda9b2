#pragma once

#include "CorlaCore/GlucoseUnit.h"

#include <string>
#include <string_view>

namespace corla {

/// The unit's symbol for running text: a word joiner (U+2060) after the slash, so a line never
/// breaks inside it ("mg/" on one line, "dL" on the next).
std::string unbreakableSymbol(GlucoseUnit unit);

/// A value's text and its unit as one unbreakable run: a no-break space (U+00A0) between them
/// and the unbreakable symbol ("112 mg/dL"). Used wherever a value and its unit are set as text
/// that may wrap.
std::string withUnit(std::string_view value, GlucoseUnit unit);

} // namespace corla
