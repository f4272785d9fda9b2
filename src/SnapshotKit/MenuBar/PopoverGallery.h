#pragma once

#include "CorlaEngine/Settings/ChartSpan.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"
#include "Platform/Appearance.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace FeatureMenuBar {
class MenuBarPopover;
}

namespace SnapshotKit {

/// The real popover alone, staged with a chart span, a keyboard-highlighted row and a
/// scrubbed chart position, at the top centre below 16 points of space. Its commands do
/// nothing.
class PopoverSample final : public QWidget {
public:
    PopoverSample(std::shared_ptr<CorlaEngine::GlucoseStore> store, CorlaEngine::ChartSpan span,
                  std::optional<FeatureMenuBar::PopoverModel::Action> highlighted, std::optional<double> scrubbedBack,
                  Platform::AppearanceSource* appearance);
    ~PopoverSample() override;

    /// The reading the chart selects: walking back from the newest reading of the span, the
    /// first one at least `scrubbedBack` before the latest; none when none qualifies.
    static std::optional<corla::Date> selection(const CorlaEngine::GlucoseStore& store, CorlaEngine::ChartSpan span,
                                                std::optional<double> scrubbedBack);
    FeatureMenuBar::MenuBarPopover& popover() const { return *popover_; }
    const FeatureMenuBar::PopoverModel& model() const { return model_; }

private:
    std::shared_ptr<CorlaEngine::GlucoseStore> store_;
    FeatureMenuBar::PopoverModel model_;
    FeatureMenuBar::MenuBarPopover* popover_;
};

/// The popover hanging under a mock top panel, as it shows after a click on the tray item.
class MenuBarInContext final : public QWidget {
public:
    MenuBarInContext(std::shared_ptr<CorlaEngine::GlucoseStore> store, CorlaEngine::MenuBarStyle style,
                     CorlaEngine::MenuBarTint tint, Platform::AppearanceSource* appearance);
    ~MenuBarInContext() override;

private:
    std::shared_ptr<CorlaEngine::GlucoseStore> store_;
    FeatureMenuBar::PopoverModel model_;
    QWidget* strip_;
    FeatureMenuBar::MenuBarPopover* popover_;
};

} // namespace SnapshotKit
