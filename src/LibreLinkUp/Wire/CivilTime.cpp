/*
 * Reads unsigned decimal digits by hand, leaving the output untouched on failure.
 */
#include "LibreLinkUp/Wire/CivilTime.h"

namespace LibreLinkUp::Civil {

bool readDigits(std::string_view text, unsigned& value)
{
    // Nine digits give at most 999999999, which fits 32 bits.
    if (text.empty() || text.size() > 9)
        return false;
    unsigned result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + static_cast<unsigned>(c - '0');
    }
    value = result;
    return true;
}

} // namespace LibreLinkUp::Civil
