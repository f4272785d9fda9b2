/*
 * Holds what the popover's rows and chart share: the chosen span, the chart selection, the
 * highlighted action and a count of presentations. The setters return early when nothing changes,
 * so their signals mean a real change. Keys go through handlePopoverKey, which moves the highlight
 * or runs a command through the callback.
 */
#include "FeatureMenuBar/Popover/PopoverModel.h"

namespace FeatureMenuBar {

PopoverCommand PopoverModel::command(Action action)
{
    switch (action) {
    case Action::dashboard: return PopoverCommand::openDashboard;
    case Action::widget: return PopoverCommand::toggleWidget;
    case Action::settings: return PopoverCommand::openSettings;
    case Action::quit: return PopoverCommand::quit;
    }
    // Reached just by a value outside the enumeration.
    return PopoverCommand::dismiss;
}

void PopoverModel::setSpan(CorlaEngine::ChartSpan span)
{
    if (span_ == span) {
        return;
    }
    span_ = span;
    emit spanChanged();
    // A selected moment belongs to the old span. Listeners to spanChanged still see it, as it is
    // cleared afterwards.
    setChartSelection(std::nullopt);
}

void PopoverModel::setChartSelection(std::optional<corla::Date> date)
{
    if (chartSelection_ == date) {
        return;
    }
    chartSelection_ = date;
    emit chartSelectionChanged();
}

void PopoverModel::setHighlighted(std::optional<Action> action)
{
    if (highlighted_ == action) {
        return;
    }
    highlighted_ = action;
    emit highlightedChanged();
}

void PopoverModel::pointerLeft(Action action)
{
    // If another row took the highlight before this leave arrived, it keeps it.
    if (highlighted_ == action) {
        setHighlighted(std::nullopt);
    }
}

void PopoverModel::prepareForPresentation()
{
    setHighlighted(std::nullopt);
    setChartSelection(std::nullopt);
    // Counted up after the clearing, so listeners to presentationChanged find no old highlight or
    // selection.
    ++presentation_;
    emit presentationChanged();
}

void PopoverModel::moveHighlight(int step)
{
    constexpr int count = static_cast<int>(allActions.size());
    if (!highlighted_) {
        setHighlighted(step > 0 ? allActions.front() : allActions.back());
        return;
    }
    // C++'s % keeps the sign of the dividend: fold any step into 0…3 before indexing, so that
    // moving up from the first row lands on the last one.
    const int index = static_cast<int>(*highlighted_);
    // From row 0 with step -1: -1 % 4 is -1, plus 4 is 3, the last row. From row 3 with step 1: 4
    // % 4 is 0. This needs the enumeration's values to match the order of allActions.
    const int next = ((index + step) % count + count) % count;
    setHighlighted(allActions[static_cast<std::size_t>(next)]);
}

bool handlePopoverKey(PopoverKey key, PopoverModel& model, const std::function<void(PopoverCommand)>& perform)
{
    switch (key) {
    case PopoverKey::down: model.moveHighlight(1); return true;
    case PopoverKey::up: model.moveHighlight(-1); return true;
    case PopoverKey::returnKey:
    case PopoverKey::space:
        if (const auto action = model.highlighted()) {
            perform(PopoverModel::command(*action));
            return true;
        }
        // With no row highlighted the key is reported as not handled.
        return false;
    case PopoverKey::escape: perform(PopoverCommand::dismiss); return true;
    case PopoverKey::other: break;
    }
    return false;
}

} // namespace FeatureMenuBar
