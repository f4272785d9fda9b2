/*
 * Puts the real popover into fixed states for a picture, alone or below a mock panel. Both widgets
 * own a store and a model, and the popover works on references to them, so the model is set up
 * before the popover is made and the popover is deleted before either goes away. makePopover()
 * does the shared part: wiring, first drawing and sizing.
 */
#include "SnapshotKit/MenuBar/PopoverGallery.h"

#include "FeatureMenuBar/Label/MenuBarLabelContent.h"
#include "FeatureMenuBar/Popover/MenuBarPopover.h"
#include "SnapshotKit/MenuBar/MenuBarStripMock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace SnapshotKit {

using FeatureMenuBar::MenuBarPopover;

namespace {

MenuBarPopover* makePopover(const CorlaEngine::GlucoseStore& store, FeatureMenuBar::PopoverModel& model,
                            Platform::AppearanceSource* appearance, QWidget* parent)
{
    // Commands go to an empty handler, so pressing a button in a sample does nothing.
    auto* popover = new MenuBarPopover(store, store.settings(), model, [](FeatureMenuBar::PopoverCommand) {}, parent);
    if (appearance) {
        popover->setAppearanceSource(appearance);
    }
    // The content is drawn before the size is taken, so adjustSize() measures the finished
    // popover.
    popover->redrawNow();
    popover->adjustSize();
    return popover;
}

} // namespace

// Turns a distance in seconds into the date of a real reading. Without a distance or a latest
// reading nothing is selected.
std::optional<corla::Date> PopoverSample::selection(const CorlaEngine::GlucoseStore& store, CorlaEngine::ChartSpan span,
                                                    std::optional<double> scrubbedBack)
{
    if (!scrubbedBack || !store.latest()) {
        return std::nullopt;
    }
    const auto readings = store.readings(CorlaEngine::duration(span), store.now());
    // Walks from the end, so the first match is the nearest one far enough back, given readings in
    // ascending order. For 3000, readings 2900 and 3200 seconds back yield the one at 3200.
    for (auto it = readings.rbegin(); it != readings.rend(); ++it) {
        if (store.latest()->date - it->date >= *scrubbedBack) {
            return it->date;
        }
    }
    return std::nullopt;
}

PopoverSample::PopoverSample(std::shared_ptr<CorlaEngine::GlucoseStore> store, CorlaEngine::ChartSpan span,
                             std::optional<FeatureMenuBar::PopoverModel::Action> highlighted,
                             std::optional<double> scrubbedBack, Platform::AppearanceSource* appearance)
    : store_(std::move(store))
{
    model_.setSpan(span);
    model_.setHighlighted(highlighted);
    model_.setChartSelection(selection(*store_, span, scrubbedBack));
    popover_ = makePopover(*store_, model_, appearance, this);
    // At its ideal size, top centre, below 16 points of space.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(popover_, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
}

// Members are destroyed before QWidget deletes its children, so without this the popover would
// briefly outlive the store and model it refers to.
PopoverSample::~PopoverSample() { delete popover_; }

MenuBarInContext::MenuBarInContext(std::shared_ptr<CorlaEngine::GlucoseStore> store, CorlaEngine::MenuBarStyle style,
                                   CorlaEngine::MenuBarTint tint, Platform::AppearanceSource* appearance)
    : store_(std::move(store))
{
    // The strip takes the settings as they are now; only the popover is given the source itself.
    const Platform::AppearanceSettings look = appearance ? appearance->current() : Platform::AppearanceSettings{};
    strip_ = new MenuBarStripMock(FeatureMenuBar::MenuBarLabelContent::make(*store_, store_->now()), style, tint,
                                  MenuBarStripMock::Extras::full, MenuBarStripMock::Background::transparent(), true,
                                  look, this);
    popover_ = makePopover(*store_, model_, appearance, this);
    // The strip across the top; the popover hangs under its right end.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(strip_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 8, 0);
    row->addStretch(1);
    row->addWidget(popover_, 0, Qt::AlignTop);
    column->addLayout(row);
    column->addStretch(1);
}

MenuBarInContext::~MenuBarInContext()
{
    // The popover must go while store_ and model_ still exist. Deleting a child also removes it
    // from its parent, so it isn't deleted twice.
    delete popover_;
    delete strip_;
}

} // namespace SnapshotKit
