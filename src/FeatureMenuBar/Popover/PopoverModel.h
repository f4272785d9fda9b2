#pragma once

#include "CorlaCore/Date.h"
#include "CorlaEngine/Settings/ChartSpan.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace FeatureMenuBar {

/// Everything the popover asks its controller to do.
enum class PopoverCommand { openDashboard, toggleWidget, openSettings, quit, refresh, dismiss };

/// The state the controller and the popover's views share: the chart's span and scrubbed
/// date, the highlighted action row and a count of showings. Main thread only.
class PopoverModel final : public QObject {
    Q_OBJECT

public:
    /// The action rows, in their order on screen; each stands for the command at its position.
    enum class Action { dashboard, widget, settings, quit };
    static constexpr std::array<Action, 4> allActions{Action::dashboard, Action::widget, Action::settings, Action::quit};
    static PopoverCommand command(Action action);

    using QObject::QObject;

    CorlaEngine::ChartSpan span() const { return span_; }
    /// A new span clears the scrubbed date: a reading picked on one span never outlives it.
    void setSpan(CorlaEngine::ChartSpan span);
    std::optional<corla::Date> chartSelection() const { return chartSelection_; }
    void setChartSelection(std::optional<corla::Date> date);
    std::optional<Action> highlighted() const { return highlighted_; }
    void setHighlighted(std::optional<Action> action);
    std::int64_t presentation() const { return presentation_; }

    /// Before each showing: no highlight, no scrubbed date, one more presentation.
    void prepareForPresentation();
    /// Moves the highlight by `step` rows, wrapping at both ends; from none a positive step
    /// takes the first row and any other the last.
    void moveHighlight(int step);

    /// The pointer entering and leaving a row share the keyboard's highlight: leaving clears it
    /// only when the row still holds it.
    void pointerEntered(Action action) { setHighlighted(action); }
    void pointerLeft(Action action);

signals:
    void spanChanged();
    void chartSelectionChanged();
    void highlightedChanged();
    void presentationChanged();

private:
    CorlaEngine::ChartSpan span_ = CorlaEngine::ChartSpan::threeHours;
    std::optional<corla::Date> chartSelection_;
    std::optional<Action> highlighted_;
    std::int64_t presentation_ = 0;
};

/// The popover's keys.
enum class PopoverKey { down, up, returnKey, space, escape, other };

/// Applies a key to the model; `perform` receives a command when the key asks for one. True when
/// the key was handled (Return and Space with no highlight are left to others).
bool handlePopoverKey(PopoverKey key, PopoverModel& model, const std::function<void(PopoverCommand)>& perform);

} // namespace FeatureMenuBar
