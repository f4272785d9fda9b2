// The hero's drawn parts: the detail line's wording, which rows stand, the warm-up minutes and
// the connection chip's titles.
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"
#include "FeatureDashboard/Views/HeroParts.h"
#include "FeatureDashboard/Views/HeroSection.h"

#include <gtest/gtest.h>

using namespace FeatureDashboard;

namespace {

constexpr double t0 = 1'800'000'000.0; // 2027-01-15 08:00 UTC

corla::RenderContext utc()
{
    corla::RenderContext c;
    c.timeZone = QTimeZone::utc();
    return c;
}

QString time(double date)
{
    return corla::GlucoseText::time(date, utc().locale, QTimeZone::utc());
}

HeroModel reading(HeroModel::Detail detail)
{
    HeroModel m;
    m.kind = HeroModel::Reading{};
    m.mgdL = 120;
    m.status = corla::RangeStatus::inRange;
    m.detail = detail;
    return m;
}

} // namespace

TEST(HeroSection, DetailLineNamesTheDayTheValueWasMeasured)
{
    const double yesterday = t0 - 10 * 3600; // 22:00 the day before
    const double twoDaysAgo = t0 - 50 * 3600;
    struct Case {
        HeroModel::Detail detail;
        QString text;
    };
    const std::vector<Case> cases{
        {HeroModel::Current{t0 - 60}, QStringLiteral("Measured at ") + time(t0 - 60)},
        {HeroModel::Current{yesterday}, QStringLiteral("Measured yesterday at ") + time(yesterday)},
        {HeroModel::OutOfDate{t0 - 420, 420.0},
         QStringLiteral("Measured at ") + time(t0 - 420) + QStringLiteral(" \u00B7 7 min ago")},
        {HeroModel::OutOfDate{t0 - 420, std::nullopt}, QStringLiteral("Measured at ") + time(t0 - 420)},
        {HeroModel::LastReading{128, t0 - 1500, 1500},
         QStringLiteral("Last reading 128\u00a0mg/\u2060dL at ") + time(t0 - 1500) + QStringLiteral(" \u00B7 25 min ago")},
        // Over a day old: the day and time say it all.
        {HeroModel::LastReading{128, twoDaysAgo, t0 - twoDaysAgo},
         QStringLiteral("Last reading 128\u00a0mg/\u2060dL on ")
             + *relativeDayAndTime(twoDaysAgo, t0, QTimeZone::utc(), utc().locale).day + QStringLiteral(" at ")
             + time(twoDaysAgo)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((HeroSection{reading(c.detail), t0}.detailText(utc())), c.text);
    }
}

TEST(HeroSection, RowsStandOnlyWhenTheyHaveSomethingToShow)
{
    HeroModel m = reading(HeroModel::Current{t0 - 60});
    // Readout and detail only: no chip, no change, no header.
    HeroSection::Parts parts = (HeroSection{m, t0}).parts(utc());
    EXPECT_FALSE(parts.header);
    EXPECT_EQ(parts.body.size(), 2u);
    // A chip alone makes the chip row; a demo mark makes the header.
    m.chip = HeroChip::connection(ConnectionChipKind::paused(QStringLiteral("9:30 AM")));
    m.isDemo = true;
    parts = (HeroSection{m, t0}).parts(utc());
    EXPECT_TRUE(parts.header);
    EXPECT_EQ(parts.body.size(), 3u);
    // The warm-up gauge and the placeholder stand alone.
    m.kind = HeroModel::WarmingUp{0.5, 1800, t0 + 1800};
    EXPECT_EQ((HeroSection{m, t0}.parts(utc()).body.size()), 1u);
}

TEST(HeroSection, WarmUpMinutesRoundUpAndConnectionChipsSayWhy)
{
    EXPECT_EQ((WarmUpGauge{0.9, 30, t0 + 30}.minutesLeft()), 1);
    EXPECT_EQ((WarmUpGauge{1, 0, t0}.minutesLeft()), 0);
    EXPECT_EQ((WarmUpGauge{0, 3599, t0}.minutesLeft()), 60);

    EXPECT_EQ(ConnectionChip{ConnectionChipKind::paused()}.title(), QStringLiteral("Updates paused"));
    EXPECT_EQ(ConnectionChip{ConnectionChipKind::paused(QStringLiteral("9:30 AM"))}.title(),
              QStringLiteral("Paused until 9:30 AM"));
    EXPECT_EQ(ConnectionChip{ConnectionChipKind::signedOut()}.title(), QStringLiteral("Signed out"));
    EXPECT_EQ(ConnectionChip{ConnectionChipKind::notUpdating()}.symbol(), "exclamationmark.icloud");
    // The increased-contrast chip has an edge and no fill; both keep their ideal size.
    corla::RenderContext contrast = utc();
    contrast.contrast = corla::ColorSchemeContrast::increased;
    const ConnectionChip chip{ConnectionChipKind::connecting()};
    EXPECT_EQ(chip.sizeThatFits(contrast), chip.sizeThatFits(utc()));
}
