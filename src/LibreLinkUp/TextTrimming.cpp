/*
 * Trims, shortens and lower-cases UTF-8 text without using the locale. Trimming and grapheme
 * cutting both decode through sequenceLength, so they agree on which bytes are malformed. Both
 * return views into the caller's text, which must outlive them; asciiLowercased returns a copy.
 */
#include "LibreLinkUp/TextTrimming.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <vector>

namespace LibreLinkUp::Text {
namespace {

// Length in bytes of the well-formed UTF-8 sequence at `i`, or 0 when malformed.
std::size_t sequenceLength(std::string_view s, std::size_t i, char32_t& out)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    // The top bits of the first byte give the length, the rest the first payload bits. For E2 80
    // A8 the length is 3 and cp starts at 2; the loop below makes it 0x80, then 0x2028, the line
    // separator.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
        return 0;
    }
    // Must precede the loop, which reads up to len - 1 bytes past `i`.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    out = cp;
    return len;
}

bool isSpaceSeparator(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

bool isWhitespaceOrNewline(char32_t c)
{
    return isSpaceSeparator(c) || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028
        || c == 0x2029;
}

bool isSpaceOrTab(char32_t c) { return c == 0x09 || isSpaceSeparator(c); }

template <typename Pred>
std::string_view trim(std::string_view s, Pred pred)
{
    // Leading side: walk forward over whole sequences.
    std::size_t begin = 0;
    while (begin < s.size()) {
        char32_t c = 0;
        const std::size_t len = sequenceLength(s, begin, c);
        if (len == 0 || !pred(c))
            break;
        begin += len;
    }
    // Trailing side: find the start of the last sequence (at most 4 bytes back).
    std::size_t end = s.size();
    while (end > begin) {
        bool trimmed = false;
        for (std::size_t len = 1; len <= 4 && len <= end - begin; ++len) {
            char32_t c = 0;
            // The sequence must end exactly at `end`. For a trailing C2 A0 (no-break space),
            // length 1 sees A0 and gets 0; length 2 sees C2 and matches.
            if (sequenceLength(s, end - len, c) == len) {
                if (pred(c)) {
                    end -= len;
                    trimmed = true;
                }
                // The last sequence is found, so longer candidates are not tried; if it was not
                // trimmed, the outer loop ends too.
                break;
            }
        }
        if (!trimmed)
            break;
    }
    return s.substr(begin, end - begin);
}

} // namespace

std::string_view trimWhitespaceAndNewlines(std::string_view text)
{
    return trim(text, isWhitespaceOrNewline);
}

std::string_view trimSpacesAndTabs(std::string_view text) { return trim(text, isSpaceOrTab); }

std::string_view prefixGraphemeClusters(std::string_view text, std::size_t limit)
{
    // The text as UTF-16 for the boundary finder, remembering where each UTF-16 unit
    // begins in the bytes; a malformed byte stands as one replacement character.
    QString utf16;
    std::vector<std::size_t> byteOffsets;
    utf16.reserve(static_cast<qsizetype>(text.size()));
    byteOffsets.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t len = sequenceLength(text, i, c);
        if (len == 0) {
            c = 0xFFFD;
            len = 1;
        }
        const char32_t units[] = {c};
        const QString piece = QString::fromUcs4(units, 1);
        // A character above U+FFFF takes two UTF-16 units, and both get its first byte. An "a"
        // followed by a four-byte emoji gives the offsets 0, 1, 1 and, with the closing entry, 5.
        for (qsizetype k = 0; k < piece.size(); ++k) {
            byteOffsets.push_back(i);
        }
        utf16 += piece;
        i += len;
    }
    // The closing entry makes utf16.size() a valid index, which is needed when the whole text fits
    // the limit or is empty.
    byteOffsets.push_back(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, utf16);
    qsizetype end = 0;
    for (std::size_t count = 0; count < limit && end < utf16.size(); ++count) {
        end = finder.toNextBoundary();
        if (end < 0) {
            end = utf16.size();
        }
    }
    return text.substr(0, byteOffsets[static_cast<std::size_t>(end)]);
}

std::string asciiLowercased(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace LibreLinkUp::Text
