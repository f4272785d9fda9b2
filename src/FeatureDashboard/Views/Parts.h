#pragma once

#include "CorlaDesign/Widgets/Widgets.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace FeatureDashboard {

/// Runs an action when it is set.
inline void run(const std::function<void()>& action)
{
    if (action) {
        action();
    }
}

/// A named symbol at a glyph size, centred in a frame, optionally on a filled circle (the
/// failure face's glyph). Hidden from assistive technologies: the texts beside it say it.
class SymbolGlyph final : public QWidget {
    Q_OBJECT
public:
    SymbolGlyph(corla::widgets::Theme& theme, std::string name, double glyphSize, QSizeF frame,
                corla::widgets::Ink ink, std::optional<corla::CorlaColor> circle = std::nullopt,
                QWidget* parent = nullptr);
    const std::string& name() const { return name_; }
    void setName(std::string name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    corla::widgets::Theme& theme_;
    std::string name_;
    double glyphSize_;
    QSizeF frame_;
    corla::widgets::Ink ink_;
    std::optional<corla::CorlaColor> circle_;
};

/// A text label that wraps onto as many lines as it needs, never cut (height for width).
corla::widgets::TextLabel* wrappingLabel(corla::widgets::Theme& theme, const QString& text, corla::TextStyle style,
                                          corla::widgets::Ink ink, Qt::Alignment alignment,
                                          std::optional<corla::FontWeight> weight = std::nullopt,
                                          QWidget* parent = nullptr);

/// The caption at the foot of the dashboard and of the welcome face: unofficial, not a
/// medical device. Centred lines, at most 460 points wide, 8 points of space above.
class Disclaimer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumTextWidth = 460;
    static const QString text;

    explicit Disclaimer(corla::widgets::Theme& theme, QWidget* parent = nullptr);
};

} // namespace FeatureDashboard
