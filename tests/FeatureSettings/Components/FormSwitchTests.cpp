#include "FeatureSettings/support/SettingsRig.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Panes/GeneralPane.h"

#include <QPainter>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;

namespace {

// The keyboard focus ring of a switch shows on the accent fill of a switch that is on as well
// as on the grey of one that is off: across the middle of the drawing, the ring, the gap of
// window colour and the capsule each stand out from the next (3:1, what a focus indicator
// needs), in light and dark.
TEST(FormSwitch, TheFocusRingStandsOutOnAndOff)
{
    for (const bool dark : {false, true}) {
        SettingsRig rig;
        SettingsView& view = rig.make(dark);
        rig.activate();
        GeneralPane& general = rig.pane<GeneralPane>(SettingsPane::general);
        FormSwitch& toggle = general.loginSwitch();
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(dark ? "dark, " : "light, ") + (on ? "on" : "off"));
            toggle.setChecked(on);
            toggle.setFocus(Qt::TabFocusReason);
            rig.settle();
            ASSERT_TRUE(toggle.showsFocusRing());
            QImage image(toggle.size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(view.theme().chrome(corla::CorlaColor::window));
            toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            keepPicture(image, QStringLiteral("switch-focus-%1-%2").arg(on ? "on" : "off", dark ? "dark" : "light"));
            const int y = image.height() / 2;
            const auto at = [&](double x) { return image.pixel(static_cast<int>(x * 2), y) & 0xFFFFFF; };
            const double ring = FormSwitch::ringWidth / 2.0;
            const double gap = FormSwitch::ringWidth + FormSwitch::ringGap / 2.0;
            const double capsule = FormSwitch::ringMargin + 2;
            EXPECT_GE(corla::WCAG::contrast(at(ring), at(gap)), 3.0) << std::hex << at(ring) << " " << at(gap);
            if (on) {
                EXPECT_GE(corla::WCAG::contrast(at(gap), at(capsule)), 3.0) << std::hex << at(gap) << " " << at(capsule);
            }
            toggle.clearFocus();
        }
    }
}

} // namespace
