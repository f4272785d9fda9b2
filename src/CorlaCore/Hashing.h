#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace corla {

/// Mixes `value` into `seed` (the usual golden-ratio combine, widened to 64 bits).
inline void hashCombine(std::size_t& seed, std::size_t value) noexcept
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

/// Hash of a double that agrees with `==`: +0 and -0 hash alike.
inline std::size_t hashDouble(double value) noexcept
{
    return std::hash<double>{}(value == 0.0 ? 0.0 : value);
}

/// Hash of an optional that keeps "absent" apart from every present value.
template <typename T, typename Hasher>
std::size_t hashOptional(const std::optional<T>& value, Hasher hasher) noexcept
{
    std::size_t seed = value.has_value() ? 1 : 0;
    if (value) {
        hashCombine(seed, hasher(*value));
    }
    return seed;
}

} // namespace corla
