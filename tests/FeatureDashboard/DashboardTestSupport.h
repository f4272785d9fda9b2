#pragma once

#include "FeatureDashboard/Statistics/StatisticsWindow.h"

#include <QString>

#include <ostream>

// Texts and periods print readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace FeatureDashboard {
inline void PrintTo(StatisticsWindow window, std::ostream* os) { *os << shortTitle(window).toStdString(); }
} // namespace FeatureDashboard
