/*
 * Fixes the numbers, signs and texts that belong to each trend step, and the three ways a step is
 * made from outside data. The service code is read leniently and falls back to unknown, while raw
 * values and JSON refuse what they do not know. Round trips tie these paths together, so
 * renumbering a step would break stored data as well as the tables here.
 */
#include "CorlaCore/JSONCoding.h"
#include "CorlaCore/TrendArrow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace corla;

TEST(TrendArrow, CarriesTheFixedAttributesOfEachStep)
{
    struct Row {
        TrendArrow trend;
        std::int64_t raw;
        double angle;
        const char* glyph;
        const char* symbol;
        const char* title;
        bool quick;
    };
    // Rows follow the raw values 0 to 5, since the loop pairs them with allTrendArrows by index.
    // Falling angles are negative. unknown and stable share the angle 0, so only the glyph, symbol
    // and title tell them apart.
    const Row rows[] = {
        {TrendArrow::unknown, 0, 0, "–", "minus", "Trend unavailable", false},
        {TrendArrow::fallingQuickly, 1, -90, "↓", "arrow.down", "Falling quickly", true},
        {TrendArrow::falling, 2, -45, "↘", "arrow.down.right", "Falling", false},
        {TrendArrow::stable, 3, 0, "→", "arrow.right", "Steady", false},
        {TrendArrow::rising, 4, 45, "↗", "arrow.up.right", "Rising", false},
        {TrendArrow::risingQuickly, 5, 90, "↑", "arrow.up", "Rising quickly", true},
    };
    // Fatal, so that a list of another length stops the test before the loop indexes past its end.
    ASSERT_EQ(std::size(rows), allTrendArrows.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(allTrendArrows[i], row.trend);
        EXPECT_EQ(rawValue(row.trend), row.raw);
        EXPECT_EQ(angleDegrees(row.trend), row.angle);
        EXPECT_EQ(glyph(row.trend), row.glyph);
        EXPECT_EQ(sfSymbolName(row.trend), row.symbol);
        EXPECT_EQ(title(row.trend), row.title);
        EXPECT_EQ(isMovingQuickly(row.trend), row.quick);
    }
}

TEST(TrendArrow, ServiceCodesAlwaysGiveACaseWhileRawValuesAndJSONAreStrict)
{
    for (std::int64_t code = 0; code <= 5; ++code) {
        EXPECT_EQ(rawValue(trendArrowFromLibreCode(code)), code);
        EXPECT_EQ(trendArrowFromRawValue(code), trendArrowFromLibreCode(code));
    }
    // No code at all, one below the range, one just above it and one far above it must all give
    // unknown.
    for (std::optional<std::int64_t> code : {std::optional<std::int64_t>(), std::optional<std::int64_t>(-1),
                                             std::optional<std::int64_t>(6), std::optional<std::int64_t>(255)}) {
        EXPECT_EQ(trendArrowFromLibreCode(code), TrendArrow::unknown);
    }
    EXPECT_EQ(trendArrowFromRawValue(6), std::nullopt);
    EXPECT_EQ(trendArrowFromRawValue(-1), std::nullopt);

    for (TrendArrow trend : allTrendArrows) {
        // A trend is written as its number, not as a name.
        EXPECT_EQ(toJSON(trend), nlohmann::json(rawValue(trend)));
        EXPECT_EQ(fromJSON<TrendArrow>(toJSON(trend)), trend);
    }
    // A number written with a fraction part is accepted if it is whole, so 3.0 reads as 3 while
    // 3.5 below is refused.
    EXPECT_EQ(fromJSON<TrendArrow>(nlohmann::json::parse("3.0")), TrendArrow::stable);
    // The two largest numbers need a range check before any conversion: 18446744073709551615 is
    // 2^64 − 1 and would become -1 as a signed 64-bit integer, and 1e300 fits no integer type.
    for (const char* text : {"6", "-1", "3.5", R"("3")", "null", "[3]", "18446744073709551615", "1e300"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJSON<TrendArrow>(nlohmann::json::parse(text)).has_value());
    }
}

TEST(TrendArrow, DescribesTheRateInEachUnitWithFixedTexts)
{
    struct Row {
        TrendArrow trend;
        const char* mgdL;
        const char* mmolL;
    };
    // The mmol/L texts are rounded: 1 mg/dL is about 0.056 mmol/L, shown as 0.06, and 2 mg/dL is
    // about 0.11, shown as 0.1. unknown has no row because it has no rate to describe.
    const Row rows[] = {
        {TrendArrow::fallingQuickly, "More than 2 mg/dL/min down", "More than 0.1 mmol/L/min down"},
        {TrendArrow::falling, "1–2 mg/dL/min down", "0.06–0.1 mmol/L/min down"},
        {TrendArrow::stable, "Less than 1 mg/dL/min", "Less than 0.06 mmol/L/min"},
        {TrendArrow::rising, "1–2 mg/dL/min up", "0.06–0.1 mmol/L/min up"},
        {TrendArrow::risingQuickly, "More than 2 mg/dL/min up", "More than 0.1 mmol/L/min up"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rateDescription(row.trend, GlucoseUnit::mgdL), std::string(row.mgdL));
        EXPECT_EQ(rateDescription(row.trend, GlucoseUnit::mmolL), std::string(row.mmolL));
    }
    EXPECT_EQ(rateDescription(TrendArrow::unknown, GlucoseUnit::mgdL), std::nullopt);
    EXPECT_EQ(rateDescription(TrendArrow::unknown, GlucoseUnit::mmolL), std::nullopt);
}
