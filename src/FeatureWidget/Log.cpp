/*
 * Defines the widget's logging category; by default, debug messages are off.
 */
#include "FeatureWidget/Log.h"

namespace FeatureWidget {
Q_LOGGING_CATEGORY(widgetLog, "app.quarnel.brenlowe.Widget", QtInfoMsg)
} // namespace FeatureWidget
