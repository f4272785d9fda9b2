/*
 * Checks the arithmetic and wording that turn a glucose limit stored in mg/dL into what an editor
 * shows, steps and accepts as text. The tests call free functions and share no state; they feed
 * tables of values through them in both units and compare the results. The rule behind many rows
 * is that the stored value and the shown value differ: 55 mg/dL shows as 3.1 mmol/L, which
 * converts back to about 55.86. Stepping starts from the shown value, while typed text that
 * matches the shown value leaves the stored one alone. The last two tests cover the lists of
 * intervals and rates, into which a current value outside the list is inserted in order.
 */
#include "FeatureSettings/AlertEditors/RuleEditorMath.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace FeatureSettings::RuleEditorMath;
using corla::GlucoseUnit;

namespace {

using TestSupport::english;
using TestSupport::german;

TEST(RuleEditorMath, DisplayValuesRoundHalvesAwayFromZeroInEitherUnit)
{
    struct Case {
        double mgdL;
        GlucoseUnit unit;
        double shown;
    };
    // 55 / 18.0182 is about 3.053 and shows as 3.1. The value 3.05 * 18.0182 sits on the half
    // between 3.0 and 3.1 and has to go up, as 55.5 does in mg/dL, while 54.4999 stays just under
    // its half and goes down.
    for (const Case c : {Case{55, GlucoseUnit::mgdL, 55}, Case{55.5, GlucoseUnit::mgdL, 56},
                         Case{54.4999, GlucoseUnit::mgdL, 54}, Case{55, GlucoseUnit::mmolL, 3.1},
                         Case{3.05 * 18.0182, GlucoseUnit::mmolL, 3.1}, Case{70, GlucoseUnit::mmolL, 3.9},
                         Case{250, GlucoseUnit::mmolL, 13.9}, Case{400, GlucoseUnit::mmolL, 22.2}}) {
        EXPECT_DOUBLE_EQ(displayValue(c.mgdL, c.unit), c.shown) << c.mgdL;
    }
    EXPECT_EQ(limitText(55, GlucoseUnit::mmolL, english), "3.1");
    EXPECT_EQ(limitText(55, GlucoseUnit::mmolL, german), "3,1");
    EXPECT_EQ(limitText(1234, GlucoseUnit::mgdL, english), "1234") << "no grouping";
    EXPECT_EQ(formattedLimit(55, GlucoseUnit::mgdL, english), "55 mg/dL");
    EXPECT_EQ(formattedLimit(55, GlucoseUnit::mmolL, english), "3.1 mmol/L");
}

TEST(RuleEditorMath, SteppingMovesOnTheGridWithinTheBounds)
{
    const ClosedRange urgent{40, 69};
    const ClosedRange high{120, 400};
    struct Case {
        double mgdL;
        GlucoseUnit unit;
        double step;
        int direction;
        ClosedRange bounds;
        double stored;
    };
    // The mmol/L rows step from the shown 3.1, not from 3.053, so one step gives exactly 3.2 or
    // 3.0 before converting back. With a step of 5, a value off the grid goes to the next multiple
    // in the chosen direction (252 to 255 or 250), one already on it moves a whole step (250 to
    // 255 or 245), and a step beyond a bound stops at the bound.
    const Case cases[] = {
        {55, GlucoseUnit::mgdL, 1, +1, urgent, 56},
        {55, GlucoseUnit::mgdL, 1, -1, urgent, 54},
        {69, GlucoseUnit::mgdL, 1, +1, urgent, 69},
        {40, GlucoseUnit::mgdL, 1, -1, urgent, 40},
        {55, GlucoseUnit::mmolL, 0.1, +1, urgent, 3.2 * 18.0182},
        {55, GlucoseUnit::mmolL, 0.1, -1, urgent, 3.0 * 18.0182},
        {252, GlucoseUnit::mgdL, 5, +1, high, 255},
        {252, GlucoseUnit::mgdL, 5, -1, high, 250},
        {250, GlucoseUnit::mgdL, 5, +1, high, 255},
        {250, GlucoseUnit::mgdL, 5, -1, high, 245},
        {398, GlucoseUnit::mgdL, 5, +1, high, 400},
    };
    for (const Case& c : cases) {
        // The tolerance absorbs floating-point error from dividing and multiplying by 18.0182.
        EXPECT_NEAR(stepped(c.mgdL, c.unit, c.step, c.direction, c.bounds), c.stored, 1e-9)
            << c.mgdL << " by " << c.direction;
    }
    EXPECT_FALSE(canIncrement(69, GlucoseUnit::mgdL, urgent));
    EXPECT_TRUE(canDecrement(69, GlucoseUnit::mgdL, urgent));
    EXPECT_FALSE(canDecrement(40, GlucoseUnit::mgdL, urgent));
    // 68.4 mg/dL shows as 3.8 mmol/L, as does the bound 69: the increment is gone although
    // the stored value lies below the bound.
    EXPECT_FALSE(canIncrement(68.4, GlucoseUnit::mmolL, urgent));
    // The same stored value shows as 68 in mg/dL, below the shown bound of 69, so here a step is
    // still possible.
    EXPECT_TRUE(canIncrement(68.4, GlucoseUnit::mgdL, urgent));
}

TEST(RuleEditorMath, TypedLimitsAreConvertedClampedAndNeverRewrittenWithoutAnEdit)
{
    const ClosedRange urgent{40, 69};
    const ClosedRange high{120, 400};
    // Returns a pointer into the outcome of `t`, or null when the outcome is another alternative.
    // The result must therefore be kept in a named variable for as long as the pointer is used.
    const auto write = [](const TypedLimit& t) { return std::get_if<TypedLimit::Write>(&t.outcome); };

    // Return without an edit in mmol/L keeps 55 mg/dL (the field shows 3.1 = 55.86 mg/dL).
    EXPECT_TRUE(std::holds_alternative<TypedLimit::Unchanged>(
        typedLimit("3.1", 55, GlucoseUnit::mmolL, urgent, english).outcome));
    // The German decimal comma and the surrounding spaces are both accepted, and the number still
    // counts as unedited.
    EXPECT_TRUE(std::holds_alternative<TypedLimit::Unchanged>(
        typedLimit(" 3,1 ", 55, GlucoseUnit::mmolL, urgent, german).outcome));
    // 55.4 shows as 55, so confirming "55" must not drop the stored 0.4.
    EXPECT_TRUE(std::holds_alternative<TypedLimit::Unchanged>(
        typedLimit("55", 55.4, GlucoseUnit::mgdL, urgent, english).outcome));

    // 3.5 mmol/L is about 63.06 mg/dL, inside 40 to 69, so it is written in full precision and
    // without a reason.
    const TypedLimit moved = typedLimit("3.5", 55, GlucoseUnit::mmolL, urgent, english);
    ASSERT_NE(write(moved), nullptr);
    EXPECT_DOUBLE_EQ(write(moved)->mgdL, 3.5 * 18.0182);
    EXPECT_FALSE(write(moved)->reason);

    const TypedLimit typed252 = typedLimit("252", 250, GlucoseUnit::mgdL, high, english);
    ASSERT_NE(write(typed252), nullptr);
    EXPECT_EQ(write(typed252)->mgdL, 252) << "not rounded to the step grid";

    // A number outside the bounds is still a write, not a rejection: the nearest bound is stored
    // and the reason tells the user why the value differs from what was typed.
    const TypedLimit tooHigh = typedLimit("500", 250, GlucoseUnit::mgdL, high, english);
    ASSERT_NE(write(tooHigh), nullptr);
    EXPECT_EQ(write(tooHigh)->mgdL, 400);
    EXPECT_EQ(write(tooHigh)->reason, "The highest this limit can be is 400 mg/dL.");
    const TypedLimit tooLow = typedLimit("10", 55, GlucoseUnit::mgdL, urgent, english);
    ASSERT_NE(write(tooLow), nullptr);
    EXPECT_EQ(write(tooLow)->mgdL, 40);
    EXPECT_EQ(write(tooLow)->reason, "The lowest this limit can be is 40 mg/dL.");

    // "inf", "nan" and "1e999", which is too large for a double, must be refused as non-numbers
    // and not clamped to a bound as 500 was.
    for (const char* text : {"", "abc", "inf", "nan", "1e999", "--3"}) {
        const TypedLimit rejected = typedLimit(text, 55, GlucoseUnit::mgdL, urgent, english);
        ASSERT_TRUE(std::holds_alternative<TypedLimit::Rejected>(rejected.outcome)) << text;
        EXPECT_EQ(std::get<TypedLimit::Rejected>(rejected.outcome).reason, "Enter a number, such as 55.") << text;
    }
}

TEST(RuleEditorMath, IntervalChoicesAndLabels)
{
    // Values are in seconds, and an empty optional stands for no repetition.
    const std::vector<std::optional<double>> repeat{std::nullopt, 300, 600, 900, 1800, 3600, 7200, 14400};
    EXPECT_EQ(intervalChoices(repeat, 900), repeat);
    EXPECT_EQ(intervalChoices(repeat, std::nullopt), repeat);
    // 1200 is missing from the list, so it is inserted between 900 at index 3 and 1800, which
    // moves to index 5.
    const auto with1200 = intervalChoices(repeat, 1200);
    ASSERT_EQ(with1200.size(), 9u);
    EXPECT_EQ(with1200[4], 1200.0) << "between 15 and 30 minutes";
    const std::vector<std::optional<double>> urgent{300, 600, 900, 1200, 1800};
    // An empty optional orders before every number, so the added choice comes first.
    const auto withNone = intervalChoices(urgent, std::nullopt);
    ASSERT_EQ(withNone.size(), 6u);
    EXPECT_EQ(withNone.front(), std::nullopt);

    struct Table {
        std::vector<std::optional<double>> values;
        IntervalFormat format;
        QStringList labels;
    };
    // A single hour loses its number only when repeating ("Every hour", but "1 hour"). Hours are
    // not turned into days: 172800 seconds read "48 hours before". An empty value has the same
    // label in the `before` format as in the repeating one.
    const Table tables[] = {
        {repeat, IntervalFormat::repeating,
         {"Don’t repeat", "Every 5 minutes", "Every 10 minutes", "Every 15 minutes", "Every 30 minutes", "Every hour",
          "Every 2 hours", "Every 4 hours"}},
        {{600, 900, 1200, 1500, 1800}, IntervalFormat::duration,
         {"10 minutes", "15 minutes", "20 minutes", "25 minutes", "30 minutes"}},
        {{600, 900, 1200, 1800, 2700, 3600}, IntervalFormat::duration,
         {"10 minutes", "15 minutes", "20 minutes", "30 minutes", "45 minutes", "1 hour"}},
        {{3600, 10800, 21600, 43200, 86400, 172800}, IntervalFormat::before,
         {"1 hour before", "3 hours before", "6 hours before", "12 hours before", "24 hours before",
          "48 hours before"}},
        {{std::nullopt, 5400}, IntervalFormat::before, {"Don’t repeat", "1 hour, 30 minutes before"}},
    };
    for (const Table& table : tables) {
        QStringList labels;
        for (const auto& value : table.values) {
            labels << intervalLabel(value, table.format, english);
        }
        EXPECT_EQ(labels, table.labels);
    }
}

TEST(RuleEditorMath, RateChoicesAndLabelsInBothUnits)
{
    EXPECT_EQ(rateChoices(2), rates);
    // 2.2 is not among the rates and lands between 2 and 2.5, at index 3.
    const std::vector<double> with22 = rateChoices(2.2);
    ASSERT_EQ(with22.size(), 8u);
    EXPECT_EQ(with22[3], 2.2);
    // Both tables run parallel to `rates` and are indexed up to its size, so a new rate needs an
    // entry in each. Two decimals are needed in mmol/L: with one, 1, 1.5, 2 and 2.5 mg/dL would
    // all read 0.1.
    const char* mgdl[] = {"1", "1.5", "2", "2.5", "3", "4", "5"};
    const char* mmol[] = {"0.06", "0.08", "0.11", "0.14", "0.17", "0.22", "0.28"};
    for (std::size_t i = 0; i < rates.size(); ++i) {
        EXPECT_EQ(rateLabel(rates[i], GlucoseUnit::mgdL, english), QString(mgdl[i]) + " mg/dL per minute");
        EXPECT_EQ(rateLabel(rates[i], GlucoseUnit::mmolL, english), QString(mmol[i]) + " mmol/L per minute");
    }
    // Only the number follows the locale; the words stay English.
    EXPECT_EQ(rateLabel(2.5, GlucoseUnit::mgdL, german), "2,5 mg/dL per minute");
}

} // namespace
