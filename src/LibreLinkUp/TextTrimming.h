#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Trimming of UTF-8 text at both ends, as the LibreLinkUp code needs it. Text from the
// service and from the sign-in form is UTF-8; a malformed sequence is never trimmed.
namespace LibreLinkUp::Text {

/// Removes Unicode white space and line breaks (tab, LF, VT, FF, CR, NEL, the space
/// separators, LINE SEPARATOR, PARAGRAPH SEPARATOR) from both ends.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

/// Removes the Unicode space separators and the tab (not line breaks) from both ends.
std::string_view trimSpacesAndTabs(std::string_view text);

/// The first `limit` characters of `text` as a person sees them (extended grapheme
/// clusters: a letter with its combining marks, a flag, an emoji sequence); a malformed byte
/// counts as one.
std::string_view prefixGraphemeClusters(std::string_view text, std::size_t limit);

/// `text` with ASCII letters lower-cased; other bytes unchanged.
std::string asciiLowercased(std::string_view text);

} // namespace LibreLinkUp::Text
