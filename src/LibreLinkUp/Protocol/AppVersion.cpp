/*
 * Checks, orders and picks dotted version numbers. One splitter serves both a strict check and a
 * lenient comparison: the check keeps empty pieces so that it can refuse them, the comparison
 * drops them. Picking the newest runs the check first, so malformed text never reaches the
 * comparison there.
 */
#include "LibreLinkUp/Protocol/AppVersion.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace LibreLinkUp {
namespace {

// The views point into `text`, which must outlive them. "4..16" gives "4", "", "16" with keepEmpty
// and "4", "16" without.
std::vector<std::string_view> split(std::string_view text, bool keepEmpty)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view piece = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (keepEmpty || !piece.empty())
            pieces.push_back(piece);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return pieces;
}

// from_chars takes no leading plus sign, hence its removal here; a minus sign is read. Trailing
// characters or overflow make the whole piece 0, so "16b" counts as 0, not 16.
std::int64_t pieceValue(std::string_view piece)
{
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size() || piece.empty())
        return 0;
    return value;
}

} // namespace

bool isWellFormedVersion(std::string_view version)
{
    const std::vector<std::string_view> pieces = split(version, true);
    if (pieces.empty() || pieces.size() > 4)
        return false;
    for (std::string_view piece : pieces) {
        if (piece.empty() || piece.size() > 5)
            return false;
        for (char c : piece) {
            if (c < '0' || c > '9')
                return false;
        }
    }
    return true;
}

std::strong_ordering compareVersions(std::string_view lhs, std::string_view rhs)
{
    const std::vector<std::string_view> a = split(lhs, false);
    const std::vector<std::string_view> b = split(rhs, false);
    const std::size_t length = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        // Padding with 0 makes "4.16" equal to "4.16.0", and comparing numbers puts "4.9" before
        // "4.16".
        const std::int64_t x = i < a.size() ? pieceValue(a[i]) : 0;
        const std::int64_t y = i < b.size() ? pieceValue(b[i]) : 0;
        if (x != y)
            return x <=> y;
    }
    return std::strong_ordering::equal;
}

std::optional<std::string> newestVersion(
    const std::optional<std::string>& first, const std::optional<std::string>& second)
{
    std::optional<std::string> best;
    for (const std::optional<std::string>* candidate : {&first, &second}) {
        if (!*candidate || !isWellFormedVersion(**candidate))
            continue;
        // Only a strictly greater candidate replaces the best one, which is how the first argument
        // keeps a tie.
        if (!best || compareVersions(**candidate, *best) == std::strong_ordering::greater)
            best = **candidate;
    }
    return best;
}

} // namespace LibreLinkUp
