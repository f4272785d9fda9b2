// The hero's drawn parts: the detail line's wording, which rows stand, the warm-up minutes and
// the connection chip's titles, and a partial repaint.
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Rendering/AnimatedArea.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"
#include "FeatureDashboard/Views/HeroParts.h"
#include "FeatureDashboard/Views/HeroSection.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace FeatureDashboard;

namespace {

constexpr double heroT0 = 1'800'000'000.0; // 2027-01-15 08:00 UTC

corla::RenderContext utcContext()
{
    corla::RenderContext c;
    c.timeZone = QTimeZone::utc();
    return c;
}

QString heroTime(double date)
{
    return corla::GlucoseText::time(date, utcContext().locale, QTimeZone::utc());
}

HeroModel heroReading(HeroModel::Detail detail)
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
    const double yesterday = heroT0 - 10 * 3600; // 22:00 the day before
    const double twoDaysAgo = heroT0 - 50 * 3600;
    struct Case {
        HeroModel::Detail detail;
        QString text;
    };
    const std::vector<Case> cases{
        {HeroModel::Current{heroT0 - 60}, QStringLiteral("Measured at ") + heroTime(heroT0 - 60)},
        {HeroModel::Current{yesterday}, QStringLiteral("Measured yesterday at ") + heroTime(yesterday)},
        {HeroModel::OutOfDate{heroT0 - 420, 420.0},
         QStringLiteral("Measured at ") + heroTime(heroT0 - 420) + QStringLiteral(" \u00B7 7 min ago")},
        {HeroModel::OutOfDate{heroT0 - 420, std::nullopt}, QStringLiteral("Measured at ") + heroTime(heroT0 - 420)},
        {HeroModel::LastReading{128, heroT0 - 1500, 1500},
         QStringLiteral("Last reading 128\u00a0mg/\u2060dL at ") + heroTime(heroT0 - 1500) + QStringLiteral(" \u00B7 25 min ago")},
        // Over a day old: the day and time say it all.
        {HeroModel::LastReading{128, twoDaysAgo, heroT0 - twoDaysAgo},
         QStringLiteral("Last reading 128\u00a0mg/\u2060dL on ")
             + *relativeDayAndTime(twoDaysAgo, heroT0, QTimeZone::utc(), utcContext().locale).day + QStringLiteral(" at ")
             + heroTime(twoDaysAgo)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((HeroSection{heroReading(c.detail), heroT0}.detailText(utcContext())), c.text);
    }
}

// The hero is read as one sentence: the readout says the value and its age in words, the
// detail line adds only when it was measured. Nothing is said twice, nothing in screen text
// ("mg/dL", "25 min ago", the dot).
TEST(HeroSection, ReadsTheReadingOnceInWords)
{
    struct Case {
        const char* what;
        corla::Freshness freshness;
        HeroModel::Detail detail;
        const char* said;
    };
    const std::vector<Case> cases{
        {"fresh", corla::Freshness::fresh(), HeroModel::Current{heroT0 - 60}, "120 milligrams per deciliter, in range, "},
        {"out of date", corla::Freshness::stale(420), HeroModel::OutOfDate{heroT0 - 420, 420.0},
         "120 milligrams per deciliter, out of date, measured 7 minutes ago, measured at "},
        {"signal lost", corla::Freshness::signalLoss(1500), HeroModel::LastReading{120, heroT0 - 1500, 1500},
         "no current reading, signal lost. Last reading 120 milligrams per deciliter, 25 minutes ago, measured at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroModel m = heroReading(c.detail);
        m.freshness = c.freshness;
        m.age = c.freshness.age().value_or(60);
        if (c.freshness.kind() == corla::Freshness::Kind::signalLoss) {
            m.spokenReason = QStringLiteral("signal lost");
        }
        const QString sentence = HeroSection{m, heroT0}.accessibility(utcContext()).sentence();
        EXPECT_TRUE(sentence.contains(QString::fromUtf8(c.said))) << sentence.toStdString();
        EXPECT_EQ(sentence.count(QStringLiteral("milligrams per deciliter")), 1) << sentence.toStdString();
        EXPECT_LE(sentence.count(QStringLiteral("last reading"), Qt::CaseInsensitive), 1) << sentence.toStdString();
        for (const char* screenText : {"mg/", "\u00B7", " min ago", "Just now"}) {
            EXPECT_FALSE(sentence.contains(QString::fromUtf8(screenText))) << screenText << " in " << sentence.toStdString();
        }
    }
}

// The person's name over the reading is said as written, also after the demo badge: it is no
// title to lower-case ("Demo data, aurane pellevoix, glucose").
TEST(HeroSection, SaysThePersonsNameAsWritten)
{
    for (const bool demo : { false, true }) {
        SCOPED_TRACE(demo ? "demo" : "real");
        HeroModel m = heroReading(HeroModel::Current { heroT0 - 60 });
        m.isDemo = demo;
        m.patientName = QStringLiteral("Aurane Pellevoix");
        const QString sentence = HeroSection { m, heroT0 }.accessibility(utcContext()).sentence();
        EXPECT_TRUE(sentence.startsWith(demo ? QStringLiteral("Demo data, Aurane Pellevoix, glucose, ")
                                             : QStringLiteral("Aurane Pellevoix, glucose, ")))
            << sentence.toStdString();
    }
}

TEST(HeroSection, RowsStandOnlyWhenTheyHaveSomethingToShow)
{
    HeroModel m = heroReading(HeroModel::Current{heroT0 - 60});
    // Readout and detail only: no chip, no change, no header.
    HeroSection::Parts parts = (HeroSection{m, heroT0}).parts(utcContext());
    EXPECT_FALSE(parts.header);
    EXPECT_EQ(parts.body.size(), 2u);
    // A chip alone makes the chip row; a demo mark makes the header.
    m.chip = HeroChip::connection(ConnectionChipKind::paused(QStringLiteral("9:30 AM")));
    m.isDemo = true;
    parts = (HeroSection{m, heroT0}).parts(utcContext());
    EXPECT_TRUE(parts.header);
    EXPECT_EQ(parts.body.size(), 3u);
    // The warm-up gauge and the placeholder stand alone.
    m.kind = HeroModel::WarmingUp{0.5, 1800, heroT0 + 1800};
    EXPECT_EQ((HeroSection{m, heroT0}.parts(utcContext()).body.size()), 1u);
}

// The header's chips (demo, sensor ending) and the status chip below share their channels'
// names: only the status chip animates, so that updating the hero sets off no colour change.
TEST(HeroSection, OnlyTheStatusChipAnimatesItsColours)
{
    HeroModel m = heroReading(HeroModel::Current{heroT0 - 60});
    m.chip = HeroChip::status(corla::StatusChipKind::forReading(corla::RangeStatus::inRange, corla::Freshness(heroT0 - 60, heroT0)));
    m.isDemo = true;
    m.sensorEndingIn = 3600;
    const auto channels = HeroSection{m, heroT0}.animationChannels(utcContext());
    QStringList keys;
    for (const auto& channel : channels) {
        EXPECT_FALSE(keys.contains(channel.key)) << channel.key.toStdString();
        keys << channel.key;
    }
    EXPECT_TRUE(keys.contains(QStringLiteral("statusChip.background.r")));
}

TEST(HeroSection, WarmUpMinutesRoundUpAndConnectionChipsSayWhy)
{
    EXPECT_EQ((WarmUpGauge{0.9, 30, heroT0 + 30}.minutesLeft()), 1);
    EXPECT_EQ((WarmUpGauge{1, 0, heroT0}.minutesLeft()), 0);
    EXPECT_EQ((WarmUpGauge{0, 3599, heroT0}.minutesLeft()), 60);

    EXPECT_EQ(ConnectionChip{ConnectionChipKind::paused()}.title(), QStringLiteral("Updates paused"));
    EXPECT_EQ(ConnectionChip{ConnectionChipKind::paused(QStringLiteral("9:30 AM"))}.title(),
              QStringLiteral("Paused until 9:30 AM"));
    EXPECT_EQ(ConnectionChip{ConnectionChipKind::signedOut()}.title(), QStringLiteral("Signed out"));
    EXPECT_EQ(ConnectionChip{ConnectionChipKind::notUpdating()}.symbol(), "exclamationmark.icloud");
    // The increased-contrast chip has an edge and no fill; both keep their ideal size.
    corla::RenderContext contrast = utcContext();
    contrast.contrast = corla::ColorSchemeContrast::increased;
    const ConnectionChip chip{ConnectionChipKind::connecting()};
    EXPECT_EQ(chip.sizeThatFits(contrast), chip.sizeThatFits(utcContext()));
}

// A partial repaint (a frame of the live dot, a strip the window uncovers) draws what the
// whole paint draws there, although the rows leave out the parts that lie outside the clip.
TEST(HeroSection, AClippedPaintEqualsTheWholePaintThere)
{
    HeroModel m = heroReading(HeroModel::Current{heroT0 - 60});
    m.isDemo = true;
    m.patientName = QStringLiteral("Ada Lovelace");
    m.sensorEndingIn = 2 * 86'400;
    m.trend = corla::TrendArrow::risingQuickly;
    m.delta = 12;
    m.chip = HeroChip::status(corla::StatusChipKind::glucose(corla::RangeStatus::inRange));
    m.isArriving = true;
    const HeroSection hero{m, heroT0};
    const corla::RenderContext context = utcContext();
    const QSizeF size = hero.sizeThatFits(context);
    const QRectF rect(0, 0, std::ceil(size.width()) + 80, std::ceil(size.height()));
    constexpr int scale = 2;

    corla::AnimatedAreas::Areas drawn;
    corla::AnimatedAreas::Redraws redraws;
    const auto paint = [&](std::optional<QRect> clip) {
        QImage image(rect.size().toSize() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (clip) {
            painter.setClipRect(*clip);
        }
        const corla::AnimatedAreas::Recording recording(drawn, &redraws);
        hero.paint(painter, rect, context);
        return image;
    };
    const QImage whole = paint(std::nullopt);
    ASSERT_TRUE(drawn.contains(corla::LiveIndicator::breathChannel)) << "the dot is drawn";
    const QRect dotFrame = drawn.value(corla::LiveIndicator::breathChannel).toAlignedRect().adjusted(-2, -2, 2, 2);

    // A frame of the dot draws the dot alone where it was: nothing else of the hero lies in
    // the area it repaints.
    {
        const std::vector<corla::AnimatedAreas::Redraw> dot = redraws.value(corla::LiveIndicator::breathChannel);
        ASSERT_EQ(dot.size(), 1u);
        ASSERT_TRUE(dot.front());
        QImage frame = whole;
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(dotFrame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(dotFrame, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        dot.front()(painter, 0);
        painter.end();
        EXPECT_EQ(frame, whole);
    }

    // The dot's frame as the host repaints it, and strips across every row and its edges.
    std::vector<QRect> areas{dotFrame};
    for (int y = 0; y < rect.height(); y += 9) {
        areas.emplace_back(0, y, static_cast<int>(rect.width()), 6);
    }
    for (const QRect& area : areas) {
        const QImage part = paint(area);
        int differing = 0;
        for (int y = area.top() * scale; y <= area.bottom() * scale + 1 && y < whole.height(); ++y) {
            for (int x = std::max(0, area.left() * scale); x <= area.right() * scale + 1 && x < whole.width(); ++x) {
                differing += whole.pixel(x, y) != part.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "area " << area.x() << "," << area.y() << " " << area.width() << "x"
                                << area.height();
    }
}
