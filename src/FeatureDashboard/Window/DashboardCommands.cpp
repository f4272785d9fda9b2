/*
 * Fills a menu with the dashboard's commands and keeps them matched to the current target. items()
 * describes the entries for a target, and its order is the contract: the constructor makes one
 * action per entry, update() copies states over by position, and trigger() turns the position back
 * into a command. The target is fetched anew each time and not kept.
 */
#include "FeatureDashboard/Window/DashboardCommands.h"

#include <QAction>
#include <QMenu>

namespace FeatureDashboard {

namespace {
constexpr std::size_t refreshIndex = 0;
constexpr std::size_t firstSpanIndex = 1;
// With four spans, refresh is 0, the spans are 1 to 4 and the widget entry is 5.
constexpr std::size_t widgetIndex = firstSpanIndex + CorlaEngine::allChartSpans.size();
} // namespace

std::vector<DashboardCommands::Item> DashboardCommands::items(const std::optional<DashboardCommandTarget>& target)
{
    std::vector<Item> items;
    items.push_back({QStringLiteral("Refresh"), QKeySequence(Qt::CTRL | Qt::Key_R), target && target->canRefresh});
    for (std::size_t i = 0; i < CorlaEngine::allChartSpans.size(); ++i) {
        const CorlaEngine::ChartSpan span = CorlaEngine::allChartSpans[i];
        // Key codes of the digits follow each other, so i = 1 gives Ctrl+2; this holds for up to
        // nine spans.
        items.push_back({QStringLiteral("Last %1 Hours").arg(CorlaEngine::hours(span)),
                         QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))),
                         target && target->chartSpan.has_value(), true, target && target->chartSpan == span});
    }
    const bool visible = target && target->isWidgetVisible;
    items.push_back({visible ? QStringLiteral("Hide Desktop Widget") : QStringLiteral("Show Desktop Widget"),
                     QKeySequence(), target.has_value()});
    return items;
}

DashboardCommands::DashboardCommands(QMenu& menu, TargetSource target, QObject* parent)
    : QObject(parent)
    , target_(std::move(target))
{
    // With an empty menu this is null, and inserting before null appends.
    QAction* before = menu.actions().isEmpty() ? nullptr : menu.actions().front();
    // The number and order of items don't depend on the target, so the list for no target serves
    // to build the menu.
    const auto list = items(std::nullopt);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Separators go into the menu but not into actions_, so positions there still match
        // items().
        if (i == firstSpanIndex || i == widgetIndex) {
            menu.insertSeparator(before);
        }
        auto* action = new QAction(list[i].title, &menu);
        action->setShortcut(list[i].shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(list[i].checkable);
        connect(action, &QAction::triggered, this, [this, i] { trigger(i); });
        menu.insertAction(before, action);
        actions_.push_back(action);
    }
    menu.insertSeparator(before);
    // The shortcuts belong to the window even while the menu is closed.
    if (QWidget* window = menu.parentWidget() ? menu.parentWidget()->window() : nullptr) {
        for (QAction* action : actions_) {
            window->addAction(action);
        }
    }
    connect(&menu, &QMenu::aboutToShow, this, &DashboardCommands::update);
    update();
}

void DashboardCommands::update()
{
    const auto list = items(target_ ? target_() : std::nullopt);
    for (std::size_t i = 0; i < list.size() && i < actions_.size(); ++i) {
        actions_[i]->setText(list[i].title);
        actions_[i]->setEnabled(list[i].enabled);
        actions_[i]->setChecked(list[i].checked);
    }
}

void DashboardCommands::trigger(std::size_t index)
{
    // Read again, because the target may have changed since the action was last updated.
    const auto target = target_ ? target_() : std::nullopt;
    if (!target) {
        update();
        return;
    }
    if (index == refreshIndex) {
        if (target->canRefresh && target->refresh) {
            target->refresh();
        }
    } else if (index < widgetIndex) {
        // The chosen span, even the one already checked (it stays checked).
        if (target->chartSpan && target->setChartSpan) {
            target->setChartSpan(CorlaEngine::allChartSpans[index - firstSpanIndex]);
        }
    } else if (target->setWidgetVisible) {
        target->setWidgetVisible(!target->isWidgetVisible);
    }
    // Qt flips a checkable action before it emits triggered, so choosing the checked span again
    // would leave it unchecked. Setting the checks from the target puts that right and doesn't
    // emit triggered again.
    update();
}

} // namespace FeatureDashboard
