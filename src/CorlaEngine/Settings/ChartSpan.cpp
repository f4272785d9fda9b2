/*
 * Builds both display texts from hours(), so twelveHours gives "12 h" and "12 hours".
 */
#include "CorlaEngine/Settings/ChartSpan.h"

namespace CorlaEngine {

std::string shortTitle(ChartSpan span)
{
    return std::to_string(hours(span)) + " h";
}

std::string title(ChartSpan span)
{
    return std::to_string(hours(span)) + " hours";
}

} // namespace CorlaEngine
