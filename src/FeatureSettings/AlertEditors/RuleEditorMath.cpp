/*
 * Turns stored mg/dL limits, rates and durations in seconds into what the rule editors show, and
 * typed or stepped input back into values to store. The functions keep no state; unit, bounds and
 * locale come in as arguments. Rounding happens on the way to the screen, so comparisons that
 * decide whether something changed or can move use the rounded display value, while clamping is
 * done in mg/dL. Steps and typed text both pass through toMgdL and then clampToBounds before a
 * result is returned.
 */
#include "FeatureSettings/AlertEditors/RuleEditorMath.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

#include <algorithm>
#include <cmath>

namespace FeatureSettings::RuleEditorMath {

namespace {

// Ten to the power of the unit's decimals: 1 with none, 10 with one. Multiplying by it makes the
// last shown decimal a whole number.
double scale(corla::GlucoseUnit unit)
{
    return std::pow(10.0, corla::fractionDigits(unit));
}

QString unitSymbol(corla::GlucoseUnit unit)
{
    const std::string_view s = corla::symbol(unit);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The locale is taken by value, so the caller's options stay as they were.
QLocale withoutGrouping(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

double displayValue(double mgdL, corla::GlucoseUnit unit)
{
    const double x = unit == corla::GlucoseUnit::mmolL ? mgdL / corla::mgdLPerMmolL : mgdL;
    const double p = scale(unit);
    // std::round rounds halves away from zero.
    return std::round(x * p) / p;
}

double toMgdL(double display, corla::GlucoseUnit unit)
{
    return unit == corla::GlucoseUnit::mmolL ? display * corla::mgdLPerMmolL : display;
}

// NaN fails both comparisons and comes back unchanged. If the bounds are reversed, the upper one
// wins because it is tested last.
double clampToBounds(double mgdL, const ClosedRange& bounds)
{
    double value = mgdL;
    if (value <= bounds.lower) {
        value = bounds.lower;
    }
    if (value > bounds.upper) {
        value = bounds.upper;
    }
    return value;
}

// Counts in steps from the shown value. With a step of 5 mg/dL, 70 gives k = 14 and goes to 75 or
// 65, while 72 gives 14.4 and goes to 75 or 70. The tolerance covers division error: a quotient
// just under 39 would otherwise floor to 38, and adding 1 would land on the same value. The step
// must not be zero.
double stepped(double mgdL, corla::GlucoseUnit unit, double step, int direction, const ClosedRange& bounds)
{
    const double k = displayValue(mgdL, unit) / step;
    const double n = direction > 0 ? std::floor(k + stepTolerance) + 1 : std::ceil(k - stepTolerance) - 1;
    return clampToBounds(toMgdL(n * step, unit), bounds);
}

// A stored 69.6 under an upper bound of 70 already shows as 70 in whole mg/dL, so it can't go up.
bool canIncrement(double mgdL, corla::GlucoseUnit unit, const ClosedRange& bounds)
{
    return displayValue(bounds.upper, unit) > displayValue(mgdL, unit);
}

bool canDecrement(double mgdL, corla::GlucoseUnit unit, const ClosedRange& bounds)
{
    return displayValue(mgdL, unit) > displayValue(bounds.lower, unit);
}

QString limitText(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    return withoutGrouping(locale).toString(displayValue(mgdL, unit), 'f', corla::fractionDigits(unit));
}

QString formattedLimit(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    return corla::GlucoseText::value(mgdL, unit, locale) + QLatin1Char(' ') + unitSymbol(unit);
}

TypedLimit typedLimit(const QString& text, double currentMgdL, corla::GlucoseUnit unit, const ClosedRange& bounds,
                      const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The locale's own reading wins; the second attempt runs only when this one fails.
    double typed = withoutGrouping(locale).toDouble(trimmed, &ok);
    if (!ok) {
        // A decimal point is understood in every locale, as people type it.
        typed = QLocale::c().toDouble(trimmed, &ok);
    }
    // Text such as "inf" can parse successfully, hence the separate test for finiteness.
    if (!ok || !std::isfinite(typed)) {
        return {TypedLimit::Rejected{QStringLiteral("Enter a number, such as %1.")
                                         .arg(limitText(currentMgdL, unit, locale))}};
    }
    // Compares whole counts of the last decimal. A stored 70 mg/dL shows as 3.9 mmol/L; converting
    // 3.9 back would give about 70.3, so an untouched field would alter the setting.
    const double p = scale(unit);
    if (std::round(typed * p) == std::round(displayValue(currentMgdL, unit) * p)) {
        return {TypedLimit::Unchanged{}};
    }
    const double mgdL = toMgdL(typed, unit);
    const double clamped = clampToBounds(mgdL, bounds);
    TypedLimit::Write write{clamped, std::nullopt};
    // Tests the value before clamping, so one exactly on a bound gets no reason.
    if (mgdL < bounds.lower) {
        write.reason = QStringLiteral("The lowest this limit can be is %1.").arg(formattedLimit(bounds.lower, unit, locale));
    } else if (mgdL > bounds.upper) {
        write.reason = QStringLiteral("The highest this limit can be is %1.").arg(formattedLimit(bounds.upper, unit, locale));
    }
    return {write};
}

std::vector<std::optional<double>> intervalChoices(const std::vector<std::optional<double>>& options,
                                                   std::optional<double> selection)
{
    // An absent selection matches an absent option. On a match the options keep the order they
    // were given in; sorting happens only after an insertion, as when 600 joins 300 and 900.
    if (std::find(options.begin(), options.end(), selection) != options.end()) {
        return options;
    }
    std::vector<std::optional<double>> choices = options;
    choices.push_back(selection);
    std::stable_sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
        return a.value_or(-1) < b.value_or(-1);
    });
    return choices;
}

QString intervalLabel(std::optional<double> seconds, IntervalFormat format, const QLocale& locale)
{
    if (!seconds) {
        return QStringLiteral("Don’t repeat");
    }
    if (format == IntervalFormat::repeating && *seconds == 3600) {
        return QStringLiteral("Every hour");
    }
    const QString words = corla::GlucoseText::hoursAndMinutes(*seconds, locale, true,
                                                              corla::GlucoseText::MinuteRounding::nearest);
    switch (format) {
    case IntervalFormat::repeating: return QStringLiteral("Every ") + words;
    case IntervalFormat::duration: return words;
    case IntervalFormat::before: return words + QStringLiteral(" before");
    }
    // Reached only by a format outside the three enumerators.
    return words;
}

std::vector<double> rateChoices(double current)
{
    // Matches exactly, so a stored 2.2 gets its own entry between 2 and 2.5.
    if (std::find(rates.begin(), rates.end(), current) != rates.end()) {
        return rates;
    }
    std::vector<double> choices = rates;
    choices.push_back(current);
    std::sort(choices.begin(), choices.end());
    return choices;
}

QString rateLabel(double mgdLPerMinute, corla::GlucoseUnit unit, const QLocale& locale)
{
    const QLocale plain = withoutGrouping(locale);
    QString number;
    if (unit == corla::GlucoseUnit::mmolL) {
        // Two decimals keep neighbouring rates apart: 1 and 1.5 mg/dL become 0.06 and 0.08 mmol/L,
        // where one decimal would show both as 0.1.
        number = plain.toString(mgdLPerMinute / corla::mgdLPerMmolL, 'f', 2);
    } else {
        // 0 to 1 fraction digits: whole rates without a decimal, others with one.
        const double tenths = std::round(mgdLPerMinute * 10) / 10;
        number = tenths == std::round(tenths) ? plain.toString(tenths, 'f', 0) : plain.toString(tenths, 'f', 1);
    }
    return number + QLatin1Char(' ') + unitSymbol(unit) + QStringLiteral(" per minute");
}

} // namespace FeatureSettings::RuleEditorMath
