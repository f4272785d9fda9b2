/*
 * Builds unit texts for wrapping lines; withUnit takes its symbol from unbreakableSymbol, so both
 * follow the same line-break rule.
 */
#include "CorlaCore/UnitText.h"

namespace corla {

std::string unbreakableSymbol(GlucoseUnit unit)
{
    return unit == GlucoseUnit::mmolL ? "mmol/\u2060L" : "mg/\u2060dL";
}

std::string withUnit(std::string_view value, GlucoseUnit unit)
{
    std::string text(value);
    text += "\u00A0";
    text += unbreakableSymbol(unit);
    return text;
}

} // namespace corla
