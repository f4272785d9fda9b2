#pragma once

#include "CorlaDesign/Rendering/RenderContext.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <functional>

namespace FeatureMenuBar {

/// One action row, drawn like a menu item: symbol, title, shortcut, and a rounded highlight
/// when the model highlights it or while it is pressed. The pointer entering and leaving it
/// moves the model's highlight.
class ActionRowButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;

    ActionRowButton(PopoverModel& model, PopoverModel::Action action, QWidget* parent = nullptr);

    PopoverModel::Action action() const { return action_; }
    void setRow(const PopoverTexts::ActionRow& row, const corla::RenderContext& context);
    const PopoverTexts::ActionRow& row() const { return row_; }
    PopoverTexts::RowHighlight highlightLevel() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PopoverModel& model_;
    PopoverModel::Action action_;
    PopoverTexts::ActionRow row_;
    corla::RenderContext context_;
};

/// The four rows at the foot of the popover, in the order of the model's actions.
class ActionRows final : public QWidget {
    Q_OBJECT

public:
    ActionRows(PopoverModel& model, std::function<void(PopoverCommand)> perform, QWidget* parent = nullptr);

    /// The widget row's title follows the setting.
    void update(bool showsFloatingWidget, const corla::RenderContext& context);
    ActionRowButton* row(PopoverModel::Action action) const;

private:
    std::array<ActionRowButton*, 4> rows_{};
};

} // namespace FeatureMenuBar
