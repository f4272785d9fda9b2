#pragma once

#include "CorlaDesign/Foundation/Tokens.h"
#include "CorlaDesign/Foundation/Typography.h"

// The fonts and animations the widget's files share, each made once on first use.
namespace FeatureWidget::WidgetStyle {

/// An ease-out of a fixed duration (cubic): quick at first, settling gently.
struct EaseOut {
    double duration = 0;

    /// Progress from 0 to 1 after `seconds`.
    double progress(double seconds) const;

    friend bool operator==(const EaseOut&, const EaseOut&) = default;
};

/// The spring of the panel's frame: 0.45 s with a bounce of 0.2 (response 0.45 s, damping
/// ratio 0.8).
const corla::Corla::Animation& frameSpring();
/// The view's animation along the frame spring (no blend).
const corla::Corla::Animation& frameAnimation();
/// The skin's relayout after the window has grown: response 0.3 s, critically damped.
const corla::Corla::Animation& layoutSpring();
/// The skin's relayout when the widget shrinks: an ease-out of 0.1 s.
const EaseOut& shrink();
/// The glass skin's own spring (the same values as `layoutSpring`, kept apart on purpose).
const corla::Corla::Animation& glassSpring();
/// The LCD skin's ease-out of 0.14 s.
const EaseOut& lcdEase();

const corla::CorlaFont& semibold12();
const corla::CorlaFont& semibold13();
const corla::CorlaFont& medium11();

} // namespace FeatureWidget::WidgetStyle
