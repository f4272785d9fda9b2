#pragma once

#include "FeatureSettings/AlertEditors/RuleEditorMath.h"
#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Components/SettingsIcon.h"

#include <functional>

// The four rows the Alerts pane edits the alert rules with. None holds a value of its own:
// each reads and writes through the binding it is given and shows what the binding reads
// whenever `refresh` is called (the pane calls it after every change of the settings).
namespace FeatureSettings {

using CorlaEngine::ClosedRange;

/// Reads and writes one value held elsewhere.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

/// Switches one rule on or off: its icon, its title and a one-line explanation, then a
/// switch. Read aloud as its title, with the explanation as the hint.
class RuleToggle final : public QWidget {
    Q_OBJECT
public:
    RuleToggle(Theme& theme, const QString& title, const QString& subtitle, std::string symbol, SettingsIcon::Tint tint,
               Binding<bool> isOn, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    QString title() const { return title_->text(); }
    QString subtitle() const { return subtitle_->text(); }
    FormSwitch& toggle() const { return *switch_; }
    void refresh();

private:
    Binding<bool> isOn_;
    TextLabel* title_;
    TextLabel* subtitle_;
    FormSwitch* switch_;
};

/// Two arrows, up and down, that step a value; Up and Down keys do the same while it has the
/// focus. A half whose action is missing is drawn disabled.
class Stepper final : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(Theme& theme, QWidget* parent = nullptr);
    void setActions(bool canIncrement, bool canDecrement);
    bool canIncrement() const { return up_; }
    bool canDecrement() const { return down_; }
    QSize sizeHint() const override { return {15, 22}; }

signals:
    void increment();
    void decrement();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Theme& theme_;
    bool up_ = true;
    bool down_ = true;
};

/// A glucose limit in the unit the person reads values in: a field to type it, the unit
/// and a stepper. Typed values are clamped to the bounds (with a visible note when they
/// were outside); text that is not a number, or the value already shown, writes nothing.
class ThresholdRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int indent = 34;

    ThresholdRow(Theme& theme, const QString& title, Binding<double> mgdL, ClosedRange bounds,
                 corla::GlucoseUnit unit, double step, QWidget* parent = nullptr);

    /// Shows the bound value again, with new bounds, unit and step.
    void configure(const QString& title, ClosedRange bounds, corla::GlucoseUnit unit, double step);
    void refresh();
    /// Takes over what the field holds (what Return and leaving the field do).
    void commitText();
    void stepBy(int direction);

    FieldEdit& field() const { return *field_; }
    Stepper& stepper() const { return *stepper_; }
    TextLabel& titleLabel() const { return *title_; }
    TextLabel& unitLabel() const { return *unit_; }
    /// Why the last typed value was not taken as typed; hidden when there is none.
    TextLabel& note() const { return *note_; }

private:
    QLocale locale() const;
    void setNote(std::optional<QString> note);

    Theme& theme_;
    Binding<double> mgdL_;
    ClosedRange bounds_;
    corla::GlucoseUnit unit_value_;
    double step_;
    TextLabel* title_;
    FieldEdit* field_;
    TextLabel* unit_;
    Stepper* stepper_;
    TextLabel* note_;
};

/// A duration chosen from a list: a repeat interval, a look-ahead, a delay or a lead time.
/// A bound value not in the list is offered too, in its sorted place.
class IntervalPicker final : public QWidget {
    Q_OBJECT
public:
    IntervalPicker(Theme& theme, const QString& title, Binding<std::optional<double>> selection,
                   std::vector<std::optional<double>> options, RuleEditorMath::IntervalFormat format,
                   QWidget* parent = nullptr);
    void refresh();
    PickerBox& picker() const { return *picker_; }
    const std::vector<std::optional<double>>& choices() const { return choices_; }
    QStringList labels() const;
    /// Chooses entry `index` as the user would.
    void choose(int index);

private:
    Theme& theme_;
    Binding<std::optional<double>> selection_;
    std::vector<std::optional<double>> options_;
    RuleEditorMath::IntervalFormat format_;
    std::vector<std::optional<double>> choices_;
    PickerBox* picker_;
};

/// The rate of change above which a rate alert fires, in the person's unit per minute.
class RatePicker final : public QWidget {
    Q_OBJECT
public:
    RatePicker(Theme& theme, Binding<double> mgdLPerMinute, corla::GlucoseUnit unit, QWidget* parent = nullptr);
    void setUnit(corla::GlucoseUnit unit);
    void refresh();
    PickerBox& picker() const { return *picker_; }
    const std::vector<double>& choices() const { return choices_; }
    QStringList labels() const;
    void choose(int index);

private:
    Theme& theme_;
    Binding<double> rate_;
    corla::GlucoseUnit unit_;
    std::vector<double> choices_;
    QStringList labels_;
    PickerBox* picker_;
};

} // namespace FeatureSettings
