/*
 * Draws the application icon at a table of sizes and hands the results on as a QIcon or as PNG
 * files in a hicolor folder tree. The table drives both outputs: an entry gives the pixel count to
 * draw and, for files, the folder name and the resolution. Files are written only after the name
 * and the folder have been checked and the whole set of images is drawn. A drawing that fails is a
 * null image, which the tree writer turns into a Failure with a message.
 */
#include "FeatureBranding/AppIcon/AppIconRenderer.h"

#include "CorlaEngine/AtomicFile.h"
#include "FeatureBranding/AppIcon/AppIconView.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <cmath>

namespace FeatureBranding::AppIconRenderer {

QString Entry::folderName() const
{
    const QString base = QStringLiteral("%1x%1").arg(points);
    return scale == 2 ? base + QStringLiteral("@2") : base;
}

const std::vector<Entry>& entries()
{
    // Two entries may share a pixel count: 24x24@2 and 48x48 both hold 48 pixels, but go to
    // different folders with different resolutions.
    static const std::vector<Entry> all{{16, 1},  {24, 1},  {32, 1},  {48, 1},  {64, 1},  {128, 1}, {256, 1},
                                        {512, 1}, {16, 2},  {24, 2},  {32, 2},  {48, 2},  {128, 2}, {256, 2}};
    return all;
}

QImage image(int pixels)
{
    if (pixels <= 0 || pixels > 4096) {
        return {};
    }
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        return {};
    }
    // A new QImage holds uninitialised pixels, so it is cleared before anything is painted on it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // One unit is one pixel here, so the scale passed is 1 and the level of detail follows from
    // `pixels`.
    AppIconView::draw(painter, QRectF(0, 0, pixels, pixels), 1);
    painter.end();
    return result;
}

QIcon icon()
{
    QIcon result;
    for (const Entry& entry : entries()) {
        // Scale-2 entries are skipped: 16x16@2, for one, has the same 32 pixels as 32x32.
        if (entry.scale == 1) {
            const QImage drawn = image(entry.pixels());
            if (!drawn.isNull()) {
                result.addPixmap(QPixmap::fromImage(drawn));
            }
        }
    }
    return result;
}

QIcon standardIcon()
{
    const QString name = QString::fromUtf8(iconName);
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : icon();
}

bool isValidName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,127}$"));
    // The pattern lets dots follow the first character, so "a..b" matches it; the second test
    // turns that down.
    return pattern.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

std::expected<void, Failure> writePNG(const QImage& image, const QString& path, int dotsPerInch)
{
    const auto failed = [&] {
        return std::unexpected(Failure{QStringLiteral("Couldn\u2019t write %1.").arg(QFileInfo(path).fileName())});
    };
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    // PNG counts dots per metre: 72 / 0.0254 is 2834.6, stored as 2835, and 144 dots per inch
    // become 5669.
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    copy.setDotsPerMeterX(dotsPerMeter);
    copy.setDotsPerMeterY(dotsPerMeter);
    // Encoded in memory first, so an image that can't be encoded fails before the file at `path`
    // is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!copy.save(&buffer, "PNG")) {
        return failed();
    }
    if (!CorlaEngine::AtomicFile::write(path, bytes)) {
        return failed();
    }
    return {};
}

namespace {

// A folder that exists and is no symbolic link, created when missing.
std::expected<void, Failure> ensureFolder(const QString& path)
{
    const QFileInfo info(path);
    // Tested first because exists() and isDir() follow a link and report on its target; a dangling
    // link would look like a missing folder.
    if (info.isSymLink()) {
        return std::unexpected(Failure{QStringLiteral("%1 is a symbolic link; nothing was written there.").arg(path)});
    }
    if (info.exists()) {
        if (!info.isDir()) {
            return std::unexpected(Failure{QStringLiteral("%1 is not a folder.").arg(path)});
        }
        return {};
    }
    // mkdir makes one level only, so callers go from the parent down: hicolor, the size folder,
    // then apps.
    if (!QDir().mkdir(path)) {
        return std::unexpected(Failure{QStringLiteral("Couldn\u2019t create the folder %1.").arg(path)});
    }
    return {};
}

} // namespace

std::expected<QString, Failure> writeHicolor(const QString& folder, const QString& name)
{
    if (!isValidName(name)) {
        return std::unexpected(Failure{QStringLiteral("\u201C%1\u201D is not a usable icon name.").arg(name)});
    }
    const QFileInfo root(folder);
    if (folder.isEmpty() || !root.exists() || !root.isDir()) {
        return std::unexpected(Failure{QStringLiteral("%1 is not an existing folder.").arg(folder)});
    }
    // Render everything before touching the disk: a failing size replaces nothing.
    std::vector<QImage> images;
    for (const Entry& entry : entries()) {
        QImage drawn = image(entry.pixels());
        if (drawn.isNull()) {
            return std::unexpected(Failure{QStringLiteral("Couldn\u2019t render the icon at %1 px.").arg(entry.pixels())});
        }
        images.push_back(std::move(drawn));
    }
    const QString hicolor = QDir(root.absoluteFilePath()).filePath(QStringLiteral("hicolor"));
    if (auto made = ensureFolder(hicolor); !made) {
        return std::unexpected(made.error());
    }
    // Images were pushed in the order of entries(), so index i names the same size in both lists.
    for (std::size_t i = 0; i < entries().size(); ++i) {
        const Entry& entry = entries()[i];
        const QString size = QDir(hicolor).filePath(entry.folderName());
        const QString apps = QDir(size).filePath(QStringLiteral("apps"));
        for (const QString& part : {size, apps}) {
            if (auto made = ensureFolder(part); !made) {
                return std::unexpected(made.error());
            }
        }
        const QString file = QDir(apps).filePath(name + QStringLiteral(".png"));
        if (QFileInfo(file).isDir()) {
            return std::unexpected(Failure{QStringLiteral("%1 is a folder.").arg(file)});
        }
        if (auto written = writePNG(images[i], file, entry.dotsPerInch()); !written) {
            return std::unexpected(written.error());
        }
    }
    return hicolor;
}

} // namespace FeatureBranding::AppIconRenderer
