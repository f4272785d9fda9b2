/*
 * Supplies the widget's shared animations and fonts as constants. Each accessor keeps its value in
 * a function-local static and returns a reference to it, so callers share one object and may hold
 * the reference while the program runs. `EaseOut` also computes its own curve.
 */
#include "FeatureWidget/Style/WidgetStyle.h"

#include <cmath>

namespace FeatureWidget::WidgetStyle {

using corla::CorlaFont;
using corla::FontWeight;
using corla::Corla::Animation;

namespace {

Animation spring(double response, double dampingFraction)
{
    Animation a;
    a.kind = Animation::Kind::spring;
    a.response = response;
    a.dampingFraction = dampingFraction;
    a.blendDuration = 0;
    return a;
}

CorlaFont systemFont(double size, FontWeight weight)
{
    CorlaFont f;
    f.pointSize = size;
    f.weight = weight;
    return f;
}

} // namespace

double EaseOut::progress(double seconds) const
{
    // Written as negated comparisons so that a NaN also ends the animation. A duration of zero
    // counts as finished, which keeps it out of the division below.
    if (!(duration > 0) || !(seconds < duration)) {
        return 1;
    }
    if (!(seconds > 0)) {
        return 0;
    }
    // Halfway through 0.1 s, `remaining` is 0.5 and the progress is 1 − 0.125 = 0.875.
    const double remaining = 1 - seconds / duration;
    return 1 - remaining * remaining * remaining;
}

const Animation& frameSpring()
{
    // A duration of 0.45 s with a bounce of 0.2 is a response of 0.45 s at 1 − 0.2 damping.
    static const Animation a = spring(0.45, 0.8);
    return a;
}

const Animation& frameAnimation()
{
    // A copy of the frame spring, so a change to that spring carries over here.
    static const Animation a = frameSpring();
    return a;
}

const Animation& layoutSpring()
{
    static const Animation a = spring(0.3, 1.0);
    return a;
}

const EaseOut& shrink()
{
    static const EaseOut a{0.1};
    return a;
}

const Animation& glassSpring()
{
    static const Animation a = spring(0.3, 1.0);
    return a;
}

const EaseOut& lcdEase()
{
    static const EaseOut a{0.14};
    return a;
}

const CorlaFont& semibold12()
{
    static const CorlaFont f = systemFont(12, FontWeight::semibold);
    return f;
}

const CorlaFont& semibold13()
{
    static const CorlaFont f = systemFont(13, FontWeight::semibold);
    return f;
}

const CorlaFont& medium11()
{
    static const CorlaFont f = systemFont(11, FontWeight::medium);
    return f;
}

} // namespace FeatureWidget::WidgetStyle
