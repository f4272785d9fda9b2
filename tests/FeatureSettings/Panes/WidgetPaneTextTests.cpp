#include "FeatureSettings/Panes/WidgetPaneText.h"

#include <gtest/gtest.h>

using namespace FeatureSettings::WidgetPaneText;
using CorlaEngine::WidgetLevel;

// Under X11 the texts promise a place and a level the application keeps; as a Wayland client
// it keeps neither, and the texts say who decides instead.
TEST(WidgetPaneText, PlaceAndLevelAsTheWindowSystemAllows)
{
    EXPECT_EQ(showSubtitle(Placement::byApplication), "The latest reading in a small window you can place anywhere.");
    EXPECT_EQ(optionsFooter(Placement::byApplication),
        "Click the widget to cycle through the value, the trend and the last 12 hours. Drag it anywhere on the "
        "desktop.");
    EXPECT_EQ(keepOnTopSubtitle(Placement::byApplication, WidgetLevel::desktop),
        "The widget sits on the desktop, behind your windows.");
    EXPECT_EQ(keepOnTopSubtitle(Placement::byApplication, WidgetLevel::floating), std::nullopt);
    EXPECT_EQ(onboardingCardSubtitle(Placement::byApplication), "A small window you can place anywhere.");

    // The level does nothing there, whichever it is: the same explanation for both.
    const auto desktop = keepOnTopSubtitle(Placement::byCompositor, WidgetLevel::desktop);
    ASSERT_TRUE(desktop.has_value());
    EXPECT_EQ(keepOnTopSubtitle(Placement::byCompositor, WidgetLevel::floating), desktop);
    EXPECT_TRUE(desktop->contains("the desktop decides"));
    for (const QString& text : { showSubtitle(Placement::byCompositor), optionsFooter(Placement::byCompositor),
             *desktop, onboardingCardSubtitle(Placement::byCompositor) }) {
        EXPECT_FALSE(text.contains("anywhere")) << text.toStdString();
        EXPECT_FALSE(text.contains("behind your windows")) << text.toStdString();
    }
    EXPECT_TRUE(optionsFooter(Placement::byCompositor).contains("place is not kept"));
}
