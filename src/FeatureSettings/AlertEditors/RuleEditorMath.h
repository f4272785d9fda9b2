#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaEngine/Alerts/AlertConfiguration.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The arithmetic and wording behind the alert rule editors. Values are stored in mg/dL,
// mg/dL per minute and seconds; mmol/L exists only on screen and in typed input.
namespace FeatureSettings::RuleEditorMath {

using CorlaEngine::ClosedRange;

/// A step within this share of a grid point counts as on it.
inline constexpr double stepTolerance = 0.000001;

/// The value a limit field shows: in the unit, rounded to its decimals, halves away from
/// zero.
double displayValue(double mgdL, corla::GlucoseUnit unit);
/// A value in the unit, in mg/dL.
double toMgdL(double display, corla::GlucoseUnit unit);
/// Raised to the lower bound when at or below it, then lowered to the upper bound when
/// above it.
double clampToBounds(double mgdL, const ClosedRange& bounds);

/// The limit one step up (+1) or down (−1) from `mgdL`: a value on the grid of multiples
/// of `step` (in the unit) moves by one step, a value between grid points moves to the
/// next one in that direction; the result is clamped to the bounds.
double stepped(double mgdL, corla::GlucoseUnit unit, double step, int direction, const ClosedRange& bounds);
/// Whether the stepper can go up: the upper bound, shown in the unit, is above the value
/// shown.
bool canIncrement(double mgdL, corla::GlucoseUnit unit, const ClosedRange& bounds);
/// Whether the stepper can go down.
bool canDecrement(double mgdL, corla::GlucoseUnit unit, const ClosedRange& bounds);

/// What typing a limit does.
struct TypedLimit {
    /// Nothing to write: the text names the value already shown (Return or leaving the
    /// field without an edit must not rewrite a stored mmol/L-rounded limit).
    struct Unchanged {};
    /// The text is not a finite number: nothing is written and the field says why.
    struct Rejected {
        QString reason;
    };
    /// Write this many mg/dL; `reason` is set when the typed value lay outside the bounds
    /// and the nearer bound was taken instead.
    struct Write {
        double mgdL = 0;
        std::optional<QString> reason;
    };
    std::variant<Unchanged, Rejected, Write> outcome;
};
/// The outcome of typing `text` into a limit field that shows `currentMgdL`.
TypedLimit typedLimit(const QString& text, double currentMgdL, corla::GlucoseUnit unit, const ClosedRange& bounds,
                      const QLocale& locale);
/// The field's text for a limit: the display value with the unit's decimals, no grouping.
QString limitText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale);
/// "55 mg/dL", "3.1 mmol/L".
QString formattedLimit(double mgdL, corla::GlucoseUnit unit, const QLocale& locale);

/// How a duration is worded.
enum class IntervalFormat { repeating, duration, before };

/// The entries of a duration picker: the options, plus the selection in its sorted place
/// when it is not among them (an absent value counts as −1, so it comes first).
std::vector<std::optional<double>> intervalChoices(const std::vector<std::optional<double>>& options,
                                                   std::optional<double> selection);
/// "Don’t repeat", "Every hour", "Every 15 minutes", "45 minutes", "6 hours before".
QString intervalLabel(std::optional<double> seconds, IntervalFormat format, const QLocale& locale);

/// The rates offered, in mg/dL per minute.
inline const std::vector<double> rates{1, 1.5, 2, 2.5, 3, 4, 5};
/// `rates`, plus the current value in its sorted place when it is not among them.
std::vector<double> rateChoices(double current);
/// "2.5 mg/dL per minute", "0.14 mmol/L per minute".
QString rateLabel(double mgdLPerMinute, corla::GlucoseUnit unit, const QLocale& locale);

} // namespace FeatureSettings::RuleEditorMath
