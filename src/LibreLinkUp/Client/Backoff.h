#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace LibreLinkUp {

/// The wait after the n-th refusal in a row (n counts from 1): base × 2^min(n − 1, 16), at
/// most 1,800 s. With base 30: 30, 60, 120, 240, 480, 960, then 1,800 s.
inline double refusalBackoff(std::int64_t n, double base = 30.0)
{
    const std::int64_t doublings = std::clamp<std::int64_t>(n - 1, 0, 16);
    return std::min(base * std::ldexp(1.0, static_cast<int>(doublings)), 1800.0);
}

} // namespace LibreLinkUp
