#pragma once

#include <string>

namespace corla {

/// The number symbols of a locale that glucose texts need. The core stays free of any
/// locale library: a caller fills this from its own locale (e.g. QLocale).
struct NumberSymbols {
    /// Text between whole and fractional digits ("." in English, "," in German).
    std::string decimalSeparator = ".";
    /// Grouping separator of the locale. Glucose texts never group digits; kept so that a
    /// caller can hand over the locale's symbols whole.
    std::string groupingSeparator = ",";
    /// The locale's minus sign for negative values.
    std::string minusSign = "-";
    /// The locale's digit zero; the other nine digits follow it in Unicode order.
    char32_t zeroDigit = U'0';

    /// English (POSIX) symbols.
    static NumberSymbols english() { return {}; }

    friend bool operator==(const NumberSymbols&, const NumberSymbols&) = default;
};

} // namespace corla
