#pragma once

#include "FeatureSettings/WidgetKit.h"

#include <QAbstractButton>

#include <functional>

namespace FeatureSettings {

/// A selectable miniature with a caption beneath it: a 2.5-point ring in the accent colour
/// marks the selected one (an unselected one keeps a clear ring of the same size, so the
/// layout never moves); keyboard focus shows as a soft halo round the caption, never as
/// the ring. Pressing it runs the action; disabled, it is drawn at half opacity.
/// Spoken as a radio button named by its caption, checked while selected.
class ThumbnailOption final : public QAbstractButton {
    Q_OBJECT
public:
    ThumbnailOption(Theme& theme, const QString& title, QWidget* thumbnail, std::function<void()> action,
                    QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QWidget* thumbnail() const { return thumbnail_; }
    TextLabel& caption() const { return *caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    /// The state follows the setting, not the click.
    void nextCheckState() override {}

private:
    void restyle();

    Theme& theme_;
    QWidget* thumbnail_;
    TextLabel* caption_;
    std::function<void()> action_;
    bool keyboardFocus_ = false;
};

} // namespace FeatureSettings
