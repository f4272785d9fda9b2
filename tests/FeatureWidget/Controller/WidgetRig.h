/*
 * Builds a floating widget controller for tests and keeps hold of what the controller would
 * otherwise own or call out to. Construction stores the visibility setting and then runs `make`,
 * which can be called again for a controller on other screens or with other window hints. The
 * action and clock lambdas capture the rig, so counters and time outlive a rebuild, and the rig
 * must stay at one address.
 */
#pragma once

#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "FeatureWidget/FloatingWidgetController.h"
#include "Platform/Appearance.h"

#include <memory>

// A controller over a real store and settings, fixed screens and recorded window hints.
namespace WidgetTest {

using namespace StoreTest;
using namespace FeatureWidget;

struct WidgetRig {
    Harness h;
    Platform::ManualAppearanceSource appearance;
    // Borrowed pointers: `make` gives the objects away with the platform and points these at the
    // new pair, so a copy taken before a rebuild must not be used after it.
    FixedPanelScreens* screens = nullptr;
    MemoryPanelWindowHints* hints = nullptr;
    double springClock = 0;
    int dashboards = 0;
    int settingsOpened = 0;
    int hides = 0;
    /// What the next `make` tells the controller the window system does.
    bool placesWindows = true;
    bool setsOpacity = true;
    std::unique_ptr<FloatingWidgetController> controller;

    explicit WidgetRig(bool reduceMotion = true, bool showing = true,
                       std::vector<QRectF> frames = {QRectF(0, 25, 1440, 875)})
        : appearance(Platform::AppearanceSettings{Platform::ColorScheme::light,
                                                  Platform::ColorSchemeContrast::standard, reduceMotion, false})
    {
        // Stored before `make`, so the controller finds this value when it is constructed.
        h.settings->setShowsFloatingWidget(showing);
        make(std::move(frames));
    }

    void make(std::vector<QRectF> frames)
    {
        FloatingWidgetPlatform platform;
        auto s = std::make_unique<FixedPanelScreens>(std::move(frames));
        auto k = std::make_unique<MemoryPanelWindowHints>();
        k->places = placesWindows;
        k->opacity = setsOpacity;
        screens = s.get();
        hints = k.get();
        platform.screens = std::move(s);
        platform.hints = std::move(k);
        platform.clock = [this] { return springClock; };
        WidgetActions actions{[this] { ++dashboards; }, [this] { ++settingsOpened; },
                              [this] {
                                  ++hides;
                                  h.settings->setShowsFloatingWidget(false);
                              }};
        // The old controller goes first. Assigning alone would build the new one while the old one
        // still stood on the same store and settings.
        controller.reset();
        controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, std::move(actions), &appearance,
                                                                standardWidgetSkins(), std::move(platform));
        // Without ticking, the spring moves when a test changes `springClock` and steps it.
        controller->frameSpring().setTicking(false);
    }

    // Lets queued settings changes arrive.
    void settle() { TestSupport::processEvents(); }
};

} // namespace WidgetTest
