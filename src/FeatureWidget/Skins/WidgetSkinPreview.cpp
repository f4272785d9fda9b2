/*
 * Turns a glance reading into the state the real widget skins take, then lets the chosen skin
 * paint its value face. state() fills the common fields first and then sets the content to either
 * a message or a reading. paint() builds that state anew on every call, so nothing is kept between
 * paints.
 */
#include "FeatureWidget/Skins/WidgetSkinPreview.h"

#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"

#include <algorithm>

namespace FeatureWidget {

WidgetState WidgetSkinPreview::state(const CorlaEngine::GlanceReading& glance)
{
    WidgetState state;
    state.unit = glance.unit;
    state.isDemo = glance.isDemo;
    state.now = glance.now;
    state.serviceClockOffset = glance.serviceClockOffset;
    if (glance.patientName && !glance.patientName->empty()) {
        state.patientName = QString::fromStdString(*glance.patientName);
    }
    // NoReadings matches none of the cases forState() tests and gets its closing message, which
    // has no clock time in it, so the default locale has no effect on the words.
    if (!glance.mgdL) {
        // No value to show: the skin's message for a person without readings.
        state.content = WidgetMessage::forState(CorlaEngine::GlucoseDisplayState{CorlaEngine::GlucoseDisplayState::NoReadings{}},
                                                glance.now, QLocale());
        return state;
    }
    WidgetReading reading;
    reading.mgdL = *glance.mgdL;
    reading.trend = glance.trend;
    // A reading without a date counts as measured now, with age 0. The floor below does the same
    // for a date ahead of now.
    reading.measuredAt = glance.date.value_or(glance.now);
    reading.age = std::max(0.0, glance.now - reading.measuredAt);
    reading.freshness = glance.freshness;
    reading.status = glance.status.value_or(glance.targetRange.status(*glance.mgdL));
    reading.targetRange = glance.targetRange;
    reading.fiveMinuteDelta = glance.delta;
    reading.history = glance.history;
    state.content = std::move(reading);
    return state;
}

QSizeF WidgetSkinPreview::sizeThatFits(const corla::RenderContext&) const
{
    return {size == CorlaEngine::WidgetSize::medium ? 364.0 : 170.0, 170.0};
}

void WidgetSkinPreview::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& outer) const
{
    corla::RenderContext context = outer;
    // The preview runs on the reading's own clock, so the context agrees with the time in the
    // state.
    context.now = reading.now;
    const WidgetState shown = state(reading);
    if (skin == CorlaEngine::WidgetSkin::lcd) {
        LCDWidget{shown, WidgetFace::value, size}.paint(painter, rect, context);
    } else {
        GlassWidget{shown, WidgetFace::value, size, true}.paint(painter, rect, context);
    }
}

} // namespace FeatureWidget
