// What a screen reader gets: no invisible characters that only steer line breaks, and a
// value that goes on its label's sentence without a capital in the middle of it.
#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <gtest/gtest.h>

using namespace corla;

TEST(SpokenText, JoinsPartsIntoOneSentence)
{
    struct Case {
        QStringList parts;
        QString spoken;
    };
    const std::vector<Case> cases{
        {{"Glucose", "No current reading. Last reading 112 mg/\u2060dL"}, "Glucose, no current reading. Last reading 112 mg/dL"},
        {{"Glucose", "112 milligrams per deciliter", "In range"}, "Glucose, 112 milligrams per deciliter, in range"},
        {{"Can\u2019t reach LibreLinkUp", "Check your connection", "Try Again"},
         "Can\u2019t reach LibreLinkUp, check your connection, try again"},
        {{"Ada Lovelace", "No Readings Yet", "Readings appear here soon"},
         "Ada Lovelace, no readings yet, readings appear here soon"},
        // Names keep their capitals: inner capitals, only capitals, months, the maker.
        {{"Sensor", "LibreLinkUp has no sensor"}, "Sensor, LibreLinkUp has no sensor"},
        {{"Glucose", "LO, below 40"}, "Glucose, LO, below 40"},
        {{"Ends", "October 31"}, "Ends, October 31"},
        {{"Made by", "Abbott"}, "Made by, Abbott"},
        {{"Change", "A new sensor"}, "Change, a new sensor"},
        // Empty parts are left out; a single part is as it was, only cleaned.
        {{"", "No readings yet"}, "No readings yet"},
        {{"Glucose", ""}, "Glucose"},
        {{"5.6\u00A0mmol/\u2060L"}, "5.6\u00A0mmol/L"},
        {{"\u00C9tat", "\u00C9lev\u00E9"}, "\u00C9tat, \u00E9lev\u00E9"},
    };
    for (const Case& c : cases) {
        const QString spoken = SpokenText::join(c.parts);
        EXPECT_EQ(spoken, c.spoken) << c.parts.join(u'|').toStdString();
        EXPECT_EQ(SpokenText::problem(spoken), QString()) << spoken.toStdString();
    }
    // A view's label and value are said by the same rule.
    EXPECT_EQ((AccessibleText{"Glucose", "No current reading"}.sentence()), "Glucose, no current reading");
}

// A text that is not the system's own wording (a person's name) is said as written wherever
// it goes on a sentence: neither taken for a title nor for a word capitalised to start one.
TEST(SpokenText, SaysANameAsWritten)
{
    struct Case {
        QStringList parts;
        QStringList asWritten;
        QString spoken;
    };
    const std::vector<Case> cases {
        { { "Demo data", "Aurane Pellevoix", "Glucose" }, { "Aurane Pellevoix" },
            "Demo data, Aurane Pellevoix, glucose" },
        { { "Demo data", "Aurane", "Glucose" }, { "Aurane" }, "Demo data, Aurane, glucose" },
        // A part that starts with the name keeps it, and what follows it, as written.
        { { "Sensor", "Aurane Pellevoix Is Here" }, { "Aurane Pellevoix" }, "Sensor, Aurane Pellevoix Is Here" },
        // The system's own parts around it still go on the sentence.
        { { "Aurane", "No Readings Yet" }, { "Aurane" }, "Aurane, no readings yet" },
        // A name with an invisible character is matched as it is said.
        { { "Demo data", "Zo«⁠» Rey" }, { "Zo«⁠» Rey" }, "Demo data, Zo«» Rey" },
    };
    for (const Case& c : cases) {
        const QString spoken = SpokenText::join(c.parts, c.asWritten);
        EXPECT_EQ(spoken, c.spoken) << c.parts.join(u'|').toStdString();
        EXPECT_EQ(SpokenText::problem(spoken, c.asWritten), QString()) << spoken.toStdString();
    }
    // Without being told, the joiner takes a name for a title.
    EXPECT_EQ(SpokenText::join({ "Demo data", "Aurane Pellevoix" }), "Demo data, aurane pellevoix");
    EXPECT_NE(SpokenText::problem("Demo data, Aurane Pellevoix"), QString());
    // A view's label and value are said by the same rule.
    AccessibleText named { "Following", "Aurane Pellevoix" };
    named.asWritten = { "Aurane Pellevoix" };
    EXPECT_EQ(named.sentence(), "Following, Aurane Pellevoix");
}

TEST(SpokenText, NamesWhatBreaksTheRules)
{
    for (const char* bad : {"Glucose, No current reading", "Trend, Rising", "112 mg/\u2060dL", "Sensor\u200B ends",
                            "soft\u00ADhyphen", "\u200Fmirrored"}) {
        EXPECT_NE(SpokenText::problem(QString::fromUtf8(bad)), QString()) << bad;
    }
    for (const char* good : {"Glucose, no current reading. Last reading 112 mg/dL", "Glucose, LO",
                             "Quarnel Brenlowe, not signed in to LibreLinkUp", "Day 3 of 14, 11 days left"}) {
        EXPECT_EQ(SpokenText::problem(QString::fromUtf8(good)), QString()) << good;
    }
}
