#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"
#include "Platform/Appearance.h"

#include <QColor>
#include <QLocale>
#include <QWidget>

#include <optional>

namespace SnapshotKit {

/// A slice of a desktop's top panel around the tray item: the label exactly as the tray
/// shows it, a few neighbouring status icons and a clock at the fixture date, right-aligned
/// on a chosen background, 24 points high.
class MenuBarStripMock final : public QWidget {
public:
    enum class Extras { brief, full };
    /// None of these: no fill. `vivid` fills with its colour; `bar` with the panel's own
    /// translucent fill (black 32 % in dark, white 62 % in light).
    struct Background {
        enum class Kind { vivid, transparent, bar } kind = Kind::transparent;
        QColor color;
        static Background vivid(QColor c) { return {Kind::vivid, c}; }
        static Background transparent() { return {Kind::transparent, {}}; }
        static Background bar() { return {Kind::bar, {}}; }
    };

    MenuBarStripMock(FeatureMenuBar::MenuBarLabelContent content, CorlaEngine::MenuBarStyle style,
                     CorlaEngine::MenuBarTint tint, Extras extras, Background background, bool isHighlighted,
                     Platform::AppearanceSettings appearance, QWidget* parent = nullptr);

    static constexpr double height = 24;
    QSize sizeHint() const override;
    /// The strip drawn into `rect` (the row sits at its right end).
    void paintStrip(QPainter& painter, const QRectF& rect) const;

    /// The palette variant and ink of an appearance.
    static corla::PaletteVariant variant(const Platform::AppearanceSettings& appearance);
    static QColor ink(const Platform::AppearanceSettings& appearance);
    /// The clock's text at the fixture date.
    QString clockText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FeatureMenuBar::MenuBarLabelContent content_;
    CorlaEngine::MenuBarStyle style_;
    CorlaEngine::MenuBarTint tint_;
    Extras extras_;
    Background background_;
    bool isHighlighted_;
    Platform::AppearanceSettings appearance_;
    QLocale locale_ = QLocale::system();
};

} // namespace SnapshotKit
