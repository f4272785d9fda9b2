#pragma once

#include <QLoggingCategory>

namespace FeatureWidget {
/// `app.quarnel.brenlowe.Widget`: the desktop widget's panel and its redraws (debug level).
Q_DECLARE_LOGGING_CATEGORY(widgetLog)
} // namespace FeatureWidget
