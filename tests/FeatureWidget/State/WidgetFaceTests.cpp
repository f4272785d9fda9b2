// The faces' cycle and raw values, and actions that do nothing.
#include "../WidgetTestSupport.h"

#include "FeatureWidget/State/WidgetActions.h"
#include "FeatureWidget/State/WidgetFace.h"

#include <gtest/gtest.h>

using namespace FeatureWidget;

// Starting from each face, three steps of next must lead back to it, and its raw value must
// convert back to the same face. Numbers that belong to no face, here 3 and -1, give an empty
// optional.
TEST(WidgetFace, CyclesThroughTheThreeFacesAndBack)
{
    EXPECT_EQ(next(WidgetFace::value), WidgetFace::trend);
    EXPECT_EQ(next(WidgetFace::trend), WidgetFace::graph);
    EXPECT_EQ(next(WidgetFace::graph), WidgetFace::value);
    for (const WidgetFace face : allWidgetFaces) {
        EXPECT_EQ(next(next(next(face))), face);
        EXPECT_EQ(widgetFaceFromRawValue(rawValue(face)), face);
    }
    EXPECT_EQ(widgetFaceFromRawValue(3), std::nullopt);
    EXPECT_EQ(widgetFaceFromRawValue(-1), std::nullopt);
    EXPECT_EQ(title(WidgetFace::value), "Reading");
    EXPECT_EQ(title(WidgetFace::trend), "Trend");
    EXPECT_EQ(title(WidgetFace::graph), "Graph");
}

TEST(WidgetActions, NoneDoesNothingWhenCalled)
{
    const WidgetActions none = WidgetActions::none();
    none.callOpenDashboard();
    none.callOpenSettings();
    none.callHide();
    int opened = 0;
    // Only the dashboard callback is replaced in this copy, so the later callHide still does
    // nothing and the count stays at 1.
    WidgetActions some = none;
    some.openDashboard = [&opened] { ++opened; };
    some.callOpenDashboard();
    some.callHide();
    EXPECT_EQ(opened, 1);
}
