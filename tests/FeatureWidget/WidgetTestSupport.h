#pragma once

#include "FeatureWidget/State/WidgetFace.h"

#include <QString>

#include <ostream>

// Texts and faces print readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace FeatureWidget {
inline void PrintTo(WidgetFace face, std::ostream* os) { *os << title(face).toStdString(); }
} // namespace FeatureWidget
