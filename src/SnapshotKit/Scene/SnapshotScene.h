#pragma once

#include "CorlaDesign/Rendering/RenderContext.h"
#include "CorlaDesign/Rendering/SnapshotMark.h"
#include "SnapshotKit/Scene/SnapshotAppearance.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Platform {
class AppearanceSource;
}

namespace SnapshotKit {

/// What a scene's builder is handed for one rendering: the appearance it is drawn in, as a
/// source its views can follow, and the matching drawing context (snapshot flag set).
struct SnapshotEnvironment {
    SnapshotAppearance appearance = SnapshotAppearance::light;
    Platform::AppearanceSource* appearanceSource = nullptr;
    /// Accessibility overrides a scene may ask for on top of the appearance.
    Platform::AppearanceSettings settings() const;
    corla::RenderContext context() const;
};

/// How a scene is framed on screen.
struct WindowChrome {
    enum class ToolbarStyle { automatic, expanded, preference, unified, unifiedCompact };
    QString title;
    ToolbarStyle toolbarStyle = ToolbarStyle::automatic;
};
struct FloatingChrome {
    /// Positive: the panel's corners are rounded with this radius.
    double cornerRadius = 0;
    bool shadow = false;
};
using SnapshotChrome = std::variant<WindowChrome, FloatingChrome>;

/// One named, fixed-size picture of some part of the interface. A scene holds only its
/// builder: nothing is built until the runner renders it, and every call builds afresh
/// (the runner calls it once per appearance for a window, twice for a floating panel).
struct SnapshotScene {
    using Builder = std::function<std::unique_ptr<QWidget>(const SnapshotEnvironment&)>;

    /// Every argument is required. `content` becomes a wrapper that marks the builder's
    /// widget as drawn for a snapshot (`corla::isSnapshotRendering` is true below it).
    SnapshotScene(std::string name, QSizeF size, SnapshotChrome chrome, std::vector<SnapshotAppearance> appearances,
                  double settle, Builder content);

    std::string name;
    QSizeF size;
    SnapshotChrome chrome;
    /// Only membership matters: order and repeats have no effect.
    std::vector<SnapshotAppearance> appearances;
    /// Seconds of event processing between showing and capturing.
    double settle = 0;
    Builder content;

    bool isFloating() const { return std::holds_alternative<FloatingChrome>(chrome); }
    bool rendersIn(SnapshotAppearance appearance) const;
};

/// A scene name is made of letters, digits and hyphens only.
bool isValidSceneName(const std::string& name);

} // namespace SnapshotKit
