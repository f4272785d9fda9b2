/*
 * Pins down the conversions between stored raw values and the setting enums, along with their
 * titles, durations and order. Raw values are what a reader must accept exactly, while titles are
 * display text and must not be accepted in their place. The expected lists spell out the cases, so
 * adding or reordering one means updating them here.
 */
#include "CorlaEngine/Settings/ChartSpan.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "CorlaEngine/Settings/WidgetLevel.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"

#include <gtest/gtest.h>

using namespace CorlaEngine;

TEST(ChartSpan, OnlyTheFourHourCountsAreSpans)
{
    // Near misses include the negatives of valid spans and 48, twice the longest one, so neither
    // sign nor divisibility is enough.
    for (long long raw : {0LL, 1LL, 5LL, 48LL, -3LL, -12LL})
        EXPECT_FALSE(chartSpanFromRawValue(raw).has_value()) << raw;
    EXPECT_EQ(chartSpanFromRawValue(12), ChartSpan::twelveHours);
    EXPECT_EQ(chartSpanFromRawValue(3), ChartSpan::threeHours);
}

TEST(ChartSpan, TitlesAndDurations)
{
    EXPECT_EQ(shortTitle(ChartSpan::twentyFourHours), "24 h");
    // Durations are in seconds: 24 * 3600 = 86400, and 6 * 3600 = 21600 below.
    EXPECT_EQ(duration(ChartSpan::twentyFourHours), 86400.0);
    EXPECT_EQ(title(ChartSpan::threeHours), "3 hours");
    EXPECT_EQ(duration(ChartSpan::sixHours), 21600.0);
    std::vector<long> order;
    for (ChartSpan span : allChartSpans)
        order.push_back(hours(span));
    EXPECT_EQ(order, (std::vector<long>{3, 6, 12, 24}));
}

TEST(SettingChoice, RawValuesMatchExactlyAndOnlyRawValues)
{
    EXPECT_EQ(fromRawValue<MenuBarStyle>("valueOnly"), MenuBarStyle::valueOnly);
    // Case, surrounding spaces and the empty string all count. "Value only" guards against
    // matching display text.
    for (const char* near : {"ValueOnly", "valueonly", " valueOnly", "valueOnly ", "", "Value only"})
        EXPECT_FALSE(fromRawValue<MenuBarStyle>(near).has_value()) << near;
    EXPECT_FALSE(fromRawValue<WidgetSkin>("LCD").has_value());
    EXPECT_EQ(fromRawValue<WidgetSkin>("lcd"), WidgetSkin::lcd);
    EXPECT_EQ(title(WidgetSkin::lcd), "LCD");
    EXPECT_EQ(title(WidgetLevel::floating), "Keep on top");
    EXPECT_EQ(title(MenuBarStyle::valueAndDelta), "Value and change");
    EXPECT_EQ(id(MenuBarTint::monochrome), "monochrome");
    EXPECT_EQ(rawValue(WidgetSize::medium), "medium");
}

TEST(SettingChoice, AllCasesInDeclaredOrder)
{
    const auto styles = allCases<MenuBarStyle>();
    // Copied into a vector so the whole sequence is compared, which catches a missing, extra or
    // moved case.
    EXPECT_EQ(std::vector(styles.begin(), styles.end()),
              (std::vector{MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly, MenuBarStyle::valueAndDelta,
                           MenuBarStyle::arrowOnly}));
    // Every case reads back from its own raw value.
    for (auto c : allCases<WidgetLevel>())
        EXPECT_EQ(fromRawValue<WidgetLevel>(rawValue(c)), c);
    // The loop starts from the enum, so a case whose raw value is misspelt or shared with an
    // earlier one would show up.
    for (auto c : allCases<MenuBarTint>())
        EXPECT_EQ(fromRawValue<MenuBarTint>(rawValue(c)), c);
}
