#pragma once

#include <QByteArray>

#include <optional>

namespace LibreLinkUp {

/// The largest body taken in, as received or once inflated; anything bigger is treated as
/// unreadable. The service's largest real answers (a day's graph, the people list) are tens
/// of KiB, so this is far above them, and small enough that a broken or hostile answer
/// without a length costs the process a few MiB, not a hundred.
inline constexpr qsizetype largestBody = 4 * 1024 * 1024;

/// Inflates a gzip stream (one or more members). Nothing when the stream is damaged,
/// truncated or would inflate beyond `largestBody`.
std::optional<QByteArray> inflateGzip(const QByteArray& compressed);

} // namespace LibreLinkUp
