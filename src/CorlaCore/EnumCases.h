#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace corla {

/// The case of `allCases` whose raw value (by the `rawValue` overload of its type) is `text`.
template <typename E, std::size_t N>
std::optional<E> caseWithRawValue(const std::array<E, N>& allCases, std::string_view text)
{
    for (E candidate : allCases) {
        if (rawValue(candidate) == text) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace corla
