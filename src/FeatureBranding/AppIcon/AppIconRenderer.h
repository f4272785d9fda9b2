#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <expected>
#include <vector>

namespace FeatureBranding {

// The application icon drawn in code, rendered into images: one size, a QIcon with every
// size for the running application, and the freedesktop hicolor PNG set that the desktop
// entry names. Every size is drawn on its own at exact pixels, with that size's level of
// detail; none is scaled from another. Main thread (fonts and painting).
namespace AppIconRenderer {

// The icon name of the desktop entry and of the installed PNG files.
inline constexpr const char* iconName = "app.quarnel.brenlowe";

struct Entry {
    int points = 16;
    // 1 or 2.
    int scale = 1;
    int pixels() const { return points * scale; }
    // "16x16" or "16x16@2": the hicolor folder of the size.
    QString folderName() const;
    // 72 dots per inch at scale 1, 144 at scale 2.
    int dotsPerInch() const { return 72 * scale; }
    bool operator==(const Entry&) const = default;
};

// The hicolor sizes from 16 to 512 pixels, each at 1×, and the common ones again at 2×.
const std::vector<Entry>& entries();

// The icon at `pixels` × `pixels`, transparent outside the plate and its shadow; a null
// image when it could not be drawn.
QImage image(int pixels);
// Every entry's image, for windows and the About box when no installed theme icon exists.
QIcon icon();
// The installed theme icon, else the drawn one.
QIcon standardIcon();

struct Failure {
    QString description;
};
// A file name the icon may be installed under: letters, digits, '.', '_' and '-', not
// starting with '.' or '-'; no folder parts.
bool isValidName(const QString& name);
// Writes `<folder>/hicolor/<size>/apps/<name>.png` for every entry and returns the hicolor
// folder. `folder` must exist and be a folder; the name is checked first, and nothing is
// replaced before every check passed. Each file is replaced atomically, a symbolic link in
// the way is refused rather than followed.
std::expected<QString, Failure> writeHicolor(const QString& folder, const QString& name);
// A PNG with the resolution recorded in it.
std::expected<void, Failure> writePNG(const QImage& image, const QString& path, int dotsPerInch);

} // namespace AppIconRenderer
} // namespace FeatureBranding
