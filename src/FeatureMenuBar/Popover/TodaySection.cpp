/*
 * Measures, paints and describes a block stacked from the top: a title, then the time in range bar
 * or a line saying there are no readings, then the sensor's life if there is a sensor. The
 * struct's fields are the whole input of these three methods, and `statistics` and `sensor` decide
 * which parts appear. sizeThatFits() and paint() walk the same stack with the same spacings, so a
 * change to one has to be made in the other.
 */
#include "FeatureMenuBar/Popover/TodaySection.h"

#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/SensorLifeView.h"
#include "CorlaEngine/GlucoseStore.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include <QDateTime>


namespace FeatureMenuBar {

namespace {

constexpr double titleSpacing = 8;
constexpr double sensorSpacing = 12;

const QString title = QStringLiteral("Time in range today");
const QString noReadings = QStringLiteral("No readings yet today");

corla::CorlaFont emptyFont()
{
    return corla::font(corla::TextStyle::subheadline);
}

double lineHeight(const corla::CorlaFont& font)
{
    return corla::TextLine::ascent(font) + corla::TextLine::descent(font);
}

// Call only when `statistics` holds a value, as it is dereferenced here unchecked; each caller
// tests it first.
corla::TimeInRangeBar bar(const TodaySection& s)
{
    // The compact bar without a coverage: the day is young, its goals are not judged on it.
    return corla::TimeInRangeBar(s.statistics->timeInRange, s.targetRange, s.unit, corla::TimeInRangeBar::Style::compact,
                                 std::nullopt);
}

// Built anew for each use from the section's own `now` and `width`, so measuring, painting and
// describing work from the same values.
corla::SensorLifeView sensorLife(const TodaySection& s)
{
    return corla::SensorLifeView{s.sensor, corla::SensorLifeView::Style::compact, s.now, s.width};
}

} // namespace

corla::CorlaFont sectionTitleFont()
{
    return corla::font(corla::TextStyle::caption, corla::FontWeight::semibold);
}

corla::Date TodaySection::startOfDay(corla::Date now, const QTimeZone& timeZone)
{
    const QDateTime local = PopoverTexts::localDateTime(now, timeZone);
    // The zone decides the day's first moment, which need not be 00:00 where a clock change skips
    // midnight. Milliseconds become the seconds of a `Date`: 1 500 ms would be 1.5.
    return static_cast<double>(local.date().startOfDay(timeZone).toMSecsSinceEpoch()) / 1000.0;
}

TodaySection TodaySection::make(const CorlaEngine::GlucoseStore& store, corla::Date now, const QTimeZone& timeZone)
{
    TodaySection s;
    s.now = now;
    s.targetRange = store.targetRange();
    s.unit = store.unit();
    s.statistics = store.statistics(now - startOfDay(now, timeZone), now);
    if (store.patient()) {
        s.sensor = store.patient()->sensor;
    }
    return s;
}

QSizeF TodaySection::sizeThatFits(const corla::RenderContext& context) const
{
    // With a title line of 14, a bar of 30 and a sensor view of 20 the height is 14 + 8 + 30 + 12
    // + 20 = 84; without a sensor the 12 goes too, leaving 52.
    double h = lineHeight(sectionTitleFont()) + titleSpacing;
    h += statistics ? bar(*this).sizeFor(width, context).height() : lineHeight(emptyFont());
    if (sensor) {
        h += sensorSpacing + sensorLife(*this).sizeThatFits(context).height();
    }
    return {width, h};
}

void TodaySection::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const QColor secondary = corla::foregroundColor(corla::ForegroundStyle::secondary, context);
    // `y` is the top edge of the next part and moves down by each part's height and spacing. Only
    // the rectangle's top left corner is used: the widths come from `width`, as in sizeThatFits().
    double y = rect.top();
    const double t = lineHeight(sectionTitleFont());
    corla::drawTextLine(painter, QRectF(rect.left(), y, width, t), title, sectionTitleFont(), secondary);
    y += t + titleSpacing;
    if (statistics) {
        const corla::TimeInRangeBar b = bar(*this);
        const QSizeF size = b.sizeFor(width, context);
        b.paint(painter, QRectF(rect.left(), y, width, size.height()), context);
        y += size.height();
    } else {
        const double h = lineHeight(emptyFont());
        corla::drawTextLine(painter, QRectF(rect.left(), y, width, h), noReadings, emptyFont(), secondary);
        y += h;
    }
    if (sensor) {
        y += sensorSpacing;
        const corla::SensorLifeView life = sensorLife(*this);
        life.paint(painter, QRectF(rect.left(), y, width, life.sizeThatFits(context).height()), context);
    }
}

corla::AccessibleText TodaySection::accessibility(const corla::RenderContext& context) const
{
    // The same words stand in for missing statistics as on screen. The sensor's text follows after
    // a full stop, so the two are read as separate sentences.
    QString value = statistics ? bar(*this).accessibility(context).value : noReadings;
    if (sensor) {
        value += QStringLiteral(". ") + sensorLife(*this).accessibility(context).value;
    }
    return {title, value, corla::AccessibleRole::group};
}

} // namespace FeatureMenuBar
