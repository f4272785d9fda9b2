#pragma once

#include "FeatureSettings/WidgetKit.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <optional>

namespace FeatureSettings {

/// One group of a settings form: an optional header, a card of rows separated by thin
/// lines, and an optional footer. Rows carry their own vertical padding (`rowMargins`);
/// a hidden row takes no space and gets no line. Main thread only.
class FormSection final : public QWidget {
    Q_OBJECT
public:
    /// The padding every row gives its content inside the card.
    static constexpr QMargins rowMargins{0, 7, 0, 7};
    static constexpr int cardInset = 10;
    static constexpr double cornerRadius = 8;

    FormSection(Theme& theme, std::optional<QString> header, QWidget* parent = nullptr);

    /// Appends a row to the card.
    void addRow(QWidget* row);
    /// Replaces the footer (none: no footer).
    void setFooter(QWidget* footer);
    /// A footer of plain secondary text.
    TextLabel* setFooterText(const QString& text);

    TextLabel* header() const { return header_; }
    QWidget* footer() const { return footer_; }
    QWidget* card() const { return card_; }
    /// The rows not hidden, in order.
    std::vector<QWidget*> visibleRows() const;

private:
    Theme& theme_;
    TextLabel* header_ = nullptr;
    QVBoxLayout* layout_;
    QWidget* card_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* footer_ = nullptr;
};

/// A grouped settings form: sections one below the other on the window's background, 560
/// points wide in the settings window. Every settings pane is one.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 560;

    explicit SettingsForm(Theme& theme, QWidget* parent = nullptr);

    Theme& theme() const { return theme_; }
    /// Appends a section.
    FormSection* addSection(std::optional<QString> header = std::nullopt);
    /// The sections in order.
    std::vector<FormSection*> sections() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
    QVBoxLayout* layout_;
};

/// A row with a label on the leading side and its content on the trailing side. A text label
/// labels its content for screen readers (and names a control that has no name yet).
class LabelledRow final : public QWidget {
    Q_OBJECT
public:
    LabelledRow(Theme& theme, QWidget* label, QWidget* content, QWidget* parent = nullptr);
    LabelledRow(Theme& theme, const QString& label, QWidget* content, QWidget* parent = nullptr);
    QWidget* label() const { return label_; }
    QWidget* content() const { return content_; }

private:
    QWidget* label_;
    QWidget* content_;
};

/// An on/off switch drawn as the design draws toggles: a capsule in the accent colour
/// with a white knob when on, grey when off. Checkable; spoken as a check box. The keyboard
/// focus ring goes round the capsule with a gap, so that it shows on the accent fill too:
/// the widget is the capsule with room for the ring on every side.
class FormSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit FormSwitch(Theme& theme, QWidget* parent = nullptr);
    static constexpr int ringWidth = 2;
    static constexpr int ringGap = 1;
    static constexpr int ringMargin = ringWidth + ringGap;
    QSize sizeHint() const override { return QSize(30, 16).grownBy(QMargins(ringMargin, ringMargin, ringMargin, ringMargin)); }
    /// Whether the keyboard focus ring is drawn now (focus reached by Tab, not by a click).
    bool showsFocusRing() const { return keyboardFocus_ && hasFocus(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Theme& theme_;
    bool keyboardFocus_ = false;
};

} // namespace FeatureSettings
