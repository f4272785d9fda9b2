/*
 * Checks the wording the popover shows: the last-reading line, the scrubbed value with its caption
 * and spoken form, the messages for a chart without data, the refresh help, and the strength of a
 * row's highlight. The text functions under test take the moment, locale and time zone as
 * arguments where they need them, so a fixed time with US-style English and UTC gives the same
 * strings on any machine. Several checks compare just the start or end of a text, which leaves the
 * rest of the wording free.
 */
#include "FeatureMenuBar/Popover/PopoverTexts.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace FeatureMenuBar;
using DisplayState = CorlaEngine::GlucoseDisplayState;
using corla::CorlaError;
using corla::GlucoseUnit;

namespace {
using TestSupport::english;
using TestSupport::utc;
// 20,833 whole days plus 28,800 s. A full hour lets the expected times be worked out by eye: 1500
// s earlier is 7:35, 3600 s later is 9:00.
constexpr double textsT0 = 1'800'000'000; // 08:00:00 UTC
} // namespace

TEST(PopoverTexts, LastReadingLineNamesTheDayOnlyWhenItIsNotToday)
{
    const QString today = PopoverTexts::lastReadingLine(98, GlucoseUnit::mgdL, textsT0 - 1500, textsT0, 1500.0, english, utc);
    // The no-break space and the word joiner keep value and unit on one line. The escape takes
    // exactly four hex digits, so the d of dL is not swallowed. What follows 7:35 is left
    // unchecked here.
    EXPECT_TRUE(today.startsWith(QStringLiteral("Last reading 98\u00a0mg/\u2060dL at 7:35"))) << today.toStdString();
    EXPECT_TRUE(today.endsWith(QStringLiteral(", 25 min ago"))) << today.toStdString();
    // From the evening before, across midnight: the day is named, not "at".
    const QString yesterday =
        PopoverTexts::lastReadingLine(5.5 * 18.0182, GlucoseUnit::mmolL, textsT0 - 9 * 3600, textsT0, std::nullopt, english, utc);
    // The value is passed in mg/dL whatever the display unit: 5.5 × 18.0182 is about 99.1, shown
    // as 5.5 again. Nine hours before 8:00 is 23:00 on the previous day.
    EXPECT_TRUE(yesterday.startsWith(QStringLiteral("Last reading 5.5\u00a0mmol/\u2060L "))) << yesterday.toStdString();
    EXPECT_FALSE(yesterday.contains(QStringLiteral("mmol/L at "))) << yesterday.toStdString();
    // No delay was passed, so the age is left out.
    EXPECT_FALSE(yesterday.contains(QStringLiteral(" ago")));
}

TEST(PopoverTexts, ScrubbedReadingLimitsCaptionAndSpokenForm)
{
    struct Case {
        double mgdL;
        const char* text;
    };
    // Both limits belong to the range: 40 and 400 print as numbers, 39.9 and 401 as words.
    for (const Case& c : {Case{39.9, "LO"}, Case{40, "40"}, Case{400, "400"}, Case{401, "HI"}}) {
        EXPECT_EQ(PopoverTexts::scrubbedValue(c.mgdL, GlucoseUnit::mgdL, english), QString::fromUtf8(c.text)) << c.mgdL;
    }
    EXPECT_TRUE(PopoverTexts::scrubbedCaption(corla::RangeStatus::urgentLow, GlucoseUnit::mmolL, textsT0, english, utc)
                    .startsWith(QStringLiteral("mmol/L \u00B7 Urgent low \u00B7 8:00")));
    const QString spoken =
        PopoverTexts::scrubbedSpoken(50, corla::RangeStatus::urgentLow, GlucoseUnit::mmolL, textsT0, english, utc);
    // The spoken form writes the unit out in full and puts the status in lower case, unlike the
    // caption above.
    EXPECT_TRUE(spoken.contains(QStringLiteral("millimoles per liter, urgent low, at 8:00"))) << spoken.toStdString();
    EXPECT_EQ(PopoverTexts::chartTitle(CorlaEngine::ChartSpan::sixHours), QStringLiteral("Last 6 hours"));
}

TEST(PopoverTexts, NoDataMessageByDisplayState)
{
    struct Case {
        const char* name;
        DisplayState display;
        const char* title;
        // Empty when the message must offer no button.
        std::optional<PopoverCommand> button;
    };
    // Live, signal lost and no readings share one title, since here the chart has nothing to draw
    // whatever the sensor's state. A button appears just where the user can act: retry a lost
    // network or correct the sign-in.
    const std::vector<Case> cases{
        {"offline by the network", DisplayState{DisplayState::Offline{CorlaError::network("x"), textsT0}},
         "Can\u2019t Reach LibreLinkUp", PopoverCommand::refresh},
        {"sign-in refused", DisplayState{DisplayState::NeedsAttention{CorlaError::invalidCredentials()}},
         "Email or Password Not Recognized", PopoverCommand::openSettings},
        {"update required", DisplayState{DisplayState::NeedsAttention{CorlaError::unsupportedAppVersion("4.12")}},
         "LibreLinkUp Update Required", std::nullopt},
        {"paused", DisplayState{DisplayState::RateLimited{textsT0 + 600}}, "LibreLinkUp Paused Sign-Ins", std::nullopt},
        {"connecting", DisplayState{DisplayState::Connecting{}}, "Connecting to LibreLinkUp", std::nullopt},
        {"sensor ended", DisplayState{DisplayState::SensorEnded{}}, "Sensor Ended", std::nullopt},
        {"live", DisplayState{DisplayState::Live{corla::RangeStatus::inRange}}, "No Readings Yet", std::nullopt},
        {"signal lost", DisplayState{DisplayState::SignalLost{2000}}, "No Readings Yet", std::nullopt},
        {"no readings", DisplayState{DisplayState::NoReadings{}}, "No Readings Yet", std::nullopt},
    };
    for (const Case& c : cases) {
        const PopoverTexts::Message m = PopoverTexts::noData(c.display, textsT0, english, utc);
        // The titles hold typographic apostrophes, so the bytes must be read as UTF-8.
        EXPECT_EQ(m.title, QString::fromUtf8(c.title)) << c.name;
        // Reduces the button to its command, so that a missing button and an unexpected one both
        // fail the comparison.
        EXPECT_EQ(m.button ? std::optional(m.button->command) : std::nullopt, c.button) << c.name;
    }
    // The pause's text is the one of a rate-limit error with the wait that is left.
    EXPECT_EQ(PopoverTexts::noData(DisplayState{DisplayState::RateLimited{textsT0 + 600}}, textsT0, english, utc).message,
              QString::fromStdString(CorlaError::rateLimited(600.0).recoverySuggestion()));
    // Unlike the pause, which is given as an end time, the warm-up is given as seconds left: 8:00
    // plus 3600 s is 9:00.
    const PopoverTexts::Message warming = PopoverTexts::noData(DisplayState{DisplayState::SensorWarmingUp{3600}}, textsT0, english, utc);
    EXPECT_TRUE(warming.message.startsWith(QStringLiteral("The first readings arrive around 9:00")))
        << warming.message.toStdString();
    EXPECT_TRUE(PopoverTexts::noData(DisplayState{DisplayState::Connecting{}}, textsT0, english, utc).showsProgress);
}

TEST(PopoverTexts, RefreshHelpAndRowHighlight)
{
    // Without an earlier check the text stops after the shortcut, with no full stop; the next case
    // adds one and a second sentence, with seconds in the time.
    EXPECT_EQ(PopoverTexts::refreshHelp(false, std::nullopt, english, utc), QStringLiteral("Check for a new reading (Ctrl+R)"));
    EXPECT_TRUE(PopoverTexts::refreshHelp(false, textsT0 + 7, english, utc)
                    .startsWith(QStringLiteral("Check for a new reading (Ctrl+R). Last checked at 8:00:07")));
    // The paused wording replaces the usual one even though a time is passed.
    EXPECT_TRUE(PopoverTexts::refreshHelp(true, textsT0, english, utc).startsWith(QStringLiteral("LibreLinkUp paused")));

    using L = PopoverTexts::RowHighlight;
    struct Case {
        L level;
        bool dark;
        bool contrast;
        double opacity;
    };
    // No highlight stays at 0 whatever the appearance. For a highlighted row, higher contrast
    // multiplies the opacity by 1.6: 0.09 becomes 0.144 in light, 0.16 becomes 0.256 in dark.
    for (const Case& c : {Case{L::none, true, true, 0}, Case{L::highlighted, false, false, 0.09},
                          Case{L::highlighted, false, true, 0.144}, Case{L::highlighted, true, false, 0.16},
                          Case{L::highlighted, true, true, 0.256}, Case{L::pressed, false, true, 0.15},
                          Case{L::pressed, true, true, 0.24}}) {
        // Products of decimal fractions are not exact in binary, hence a tolerance instead of
        // equality.
        EXPECT_NEAR(PopoverTexts::rowHighlightOpacity(c.level, c.dark, c.contrast), c.opacity, 1e-9);
    }
}
