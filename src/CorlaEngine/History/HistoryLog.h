#pragma once

#include <QLoggingCategory>
#include <QString>

#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(lcHistory)

namespace CorlaEngine {

// A short keyed hash of a person id, or of a name derived from one (a person folder, a legacy
// file), for log lines: lines about one person can be told apart within a run, while the id
// itself never reaches the log. The key is random per process.
QString historyLogHash(std::string_view text);

} // namespace CorlaEngine
