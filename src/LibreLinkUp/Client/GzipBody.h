#pragma once

#include <QByteArray>

#include <optional>

namespace LibreLinkUp {

/// The largest body inflated; anything bigger is treated as unreadable.
inline constexpr qsizetype largestInflatedBody = 64 * 1024 * 1024;

/// Inflates a gzip stream (one or more members). Nothing when the stream is damaged,
/// truncated or would inflate beyond `largestInflatedBody`.
std::optional<QByteArray> inflateGzip(const QByteArray& compressed);

} // namespace LibreLinkUp
