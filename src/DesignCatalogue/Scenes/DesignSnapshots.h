#pragma once

// The catalogue's scene list: every page as a named, fixed-size picture to render in light
// and dark appearance, and the wrapper that frames a page for its scene.

#include "CorlaDesign/Rendering/ReadingView.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace corla {

enum class SceneAppearance { light, dark };
inline constexpr std::array<SceneAppearance, 2> allSceneAppearances{
    SceneAppearance::light, SceneAppearance::dark};
std::string_view rawValue(SceneAppearance appearance);

/// How a scene is framed on screen: an ordinary titled window, or a borderless panel
/// floating over a wallpaper.
struct SceneChrome {
    enum class Kind { window, floating };
    Kind kind = Kind::window;
    QString title;
    /// The platform's toolbar style of a window scene (3: unified).
    int toolbarStyle = 3;
    double cornerRadius = 0;
    bool shadow = false;

    static SceneChrome window(QString title) { return {Kind::window, std::move(title), 3, 0, false}; }
    static SceneChrome floating(double cornerRadius, bool shadow) { return {Kind::floating, {}, 3, cornerRadius, shadow}; }
    friend bool operator==(const SceneChrome&, const SceneChrome&) = default;
};

/// One named picture: its size in points, chrome, appearances, settle time and the builder of
/// its content, which makes everything anew on every call.
struct DesignScene {
    QString name;
    QSizeF size;
    SceneChrome chrome;
    std::vector<SceneAppearance> appearances;
    double settle = 1;
    std::function<AnyView()> content;
};

/// A page at exactly the scene's size, at its top-leading corner, with the window colour of
/// the appearance behind it when `fillsWindow`.
std::function<AnyView()> framedScene(std::function<AnyView()> gallery, QSizeF size, bool fillsWindow);

namespace DesignSnapshots {
/// The 21 catalogue scenes, in order. Reading the list builds no page.
std::vector<DesignScene> scenes();
/// The scenes whose name contains `filter`, letter case ignored, in list order.
std::vector<DesignScene> matching(const std::vector<DesignScene>& scenes, const QString& filter);
} // namespace DesignSnapshots

} // namespace corla
