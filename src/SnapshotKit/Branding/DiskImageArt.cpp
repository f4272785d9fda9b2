/*
 * Draws the background picture of a drag-to-install window and writes it, in two densities and
 * with a JSON description of the layout, into a folder. The picture and the JSON written there
 * both come from the one Layout that layout() returns, so the drawn arrow and band match the icon
 * positions the JSON gives. write() calls image() for each density, and image() sets up a canvas
 * on which paint() works in points. The files are gathered in a temporary folder, which takes the
 * target's place only after the last of them has been written.
 */
#include "SnapshotKit/Branding/DiskImageArt.h"

#include "CorlaDesign/Widgets/Theme.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

namespace SnapshotKit::DiskImageArt {

namespace {

// The inverse of readPoint(): x first, then y.
QJsonArray point(QPointF p) { return QJsonArray{p.x(), p.y()}; }

// A value that is missing or not an array turns into an empty array here, so the size test rejects
// it along with arrays of the wrong length.
std::optional<QPointF> readPoint(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble()) {
        return std::nullopt;
    }
    return QPointF(a[0].toDouble(), a[1].toDouble());
}

// The size is set in pixels, which are the painter's logical units. Text of size 15 therefore
// covers 30 device pixels in the 2× picture and keeps its proportion to the layout.
QFont systemFont(double size, corla::FontWeight weight)
{
    QFont f = corla::widgets::Theme::font(corla::TextStyle::body, weight);
    f.setPixelSize(qRound(size));
    return f;
}

// Centres one line of text on a point.
void centredText(QPainter& p, QPointF centre, const QString& text)
{
    p.drawText(QRectF(centre.x() - 400, centre.y() - 20, 800, 40), Qt::AlignCenter, text);
}

} // namespace

QByteArray Layout::toJson() const
{
    // QJsonObject keeps its keys sorted.
    const QJsonObject o{{"appCenter", point(appCenter)},   {"applicationsCenter", point(applicationsCenter)},
                        {"iconSize", iconSize},            {"textSize", textSize},
                        {"windowHeight", windowHeight},    {"windowWidth", windowWidth}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Malformed JSON yields an empty object and so ends in nullopt like a missing key. Extra keys are
// ignored, and numbers are checked for type but not for range.
std::optional<Layout> Layout::fromJson(const QByteArray& json)
{
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const auto app = readPoint(o.value("appCenter"));
    const auto folder = readPoint(o.value("applicationsCenter"));
    for (const char* key : {"iconSize", "textSize", "windowHeight", "windowWidth"}) {
        if (!o.value(QLatin1String(key)).isDouble()) {
            return std::nullopt;
        }
    }
    if (!app || !folder) {
        return std::nullopt;
    }
    // The values are positional and must follow the order in which Layout declares its fields,
    // which is not the sorted order of the JSON keys.
    return Layout{o.value("windowWidth").toDouble(), o.value("windowHeight").toDouble(), o.value("iconSize").toDouble(),
                  o.value("textSize").toDouble(),    *app,                                 *folder};
}

const Layout& layout()
{
    // Built on the first call from the default values in the struct, and valid until the program
    // ends, so callers may keep the reference.
    static const Layout standard{};
    return standard;
}

QString instruction(const QString& appName)
{
    return QStringLiteral("Drag ") + appName + QStringLiteral(" to Applications to install it.");
}

QPainterPath arrowPath(const Layout& l)
{
    // Half an icon plus a gap of 34 keeps the arrow clear of both icons. In the standard layout
    // the inset is 64 + 34 = 98, so the shaft runs from x = 170 + 98 = 268 to 490 - 98 = 392 at y
    // = 206.
    const double inset = l.iconSize / 2 + 34;
    const double y = l.appCenter.y();
    const QPointF start(l.appCenter.x() + inset, y);
    const QPointF end(l.applicationsCenter.x() - inset, y);
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(end);
    // The head is a second, open stroke through the tip: (379, 193), (392, 206), (379, 219) in the
    // standard layout. Both centres are taken to share the height of appCenter.
    path.moveTo(end.x() - 13, y - 13);
    path.lineTo(end);
    path.lineTo(end.x() - 13, y + 13);
    return path;
}

void paint(QPainter& p, const Layout& l, const QString& appName)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Gradient stops are fractions of the window height. The band starts at the icon's top edge,
    // (206 - 64) / 420 ≈ 0.34, and ends below it with room for two lines of label text at 1.4
    // times the text size plus 24, 330.4 / 420 ≈ 0.79. The cap of 0.9 leaves space for the fade to
    // the dark bottom edge.
    const double bandStart = (l.appCenter.y() - l.iconSize / 2) / l.windowHeight;
    const double bandEnd =
        std::min((l.appCenter.y() + l.iconSize / 2 + 2 * 1.4 * l.textSize + 24) / l.windowHeight, 0.9);
    QLinearGradient backdrop(0, 0, 0, l.windowHeight);
    backdrop.setColorAt(0, QColor(30, 33, 44));
    // Qt ignores a stop outside 0 to 1, so an unusual layout is clamped. Giving both band stops
    // the same colour keeps the area between them flat.
    backdrop.setColorAt(std::clamp(bandStart, 0.0, 1.0), QColor(113, 117, 133));
    backdrop.setColorAt(std::clamp(bandEnd, 0.0, 1.0), QColor(113, 117, 133));
    backdrop.setColorAt(1, QColor(38, 41, 54));
    p.fillRect(QRectF(0, 0, l.windowWidth, l.windowHeight), backdrop);

    p.setPen(Qt::white);
    p.setFont(systemFont(15, corla::FontWeight::semibold));
    centredText(p, QPointF(l.windowWidth / 2, 62), instruction(appName));

    QPen arrow(QColor(255, 255, 255, 204), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    arrow.setMiterLimit(10);
    p.setPen(arrow);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrowPath(l));

    p.setPen(QColor(255, 255, 255, 184));
    p.setFont(systemFont(11, corla::FontWeight::regular));
    centredText(p, QPointF(l.windowWidth / 2, l.windowHeight - 24), QString::fromUtf8(footer));
    p.restore();
}

QImage image(const QString& appName, int scale)
{
    const Layout& l = layout();
    // A null image is the only sign of failure, and write() turns it into an error message.
    if (scale < 1) {
        return {};
    }
    // A format without alpha makes the picture opaque. The standard layout gives 660 × 420 pixels
    // at scale 1 and 1320 × 840 at scale 2.
    QImage picture(int(l.windowWidth) * scale, int(l.windowHeight) * scale, QImage::Format_RGB32);
    if (picture.isNull()) {
        return {};
    }
    // Must be set before the painter is opened, so that paint() can use the same point coordinates
    // at every scale.
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::black);
    QPainter p(&picture);
    paint(p, l, appName);
    p.end();
    return picture;
}

std::expected<void, Failure> write(const QString& folder, const QString& appName,
                                   const std::function<bool(const QString&)>& mayWrite)
{
    const QFileInfo target(folder);
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent)) {
        return std::unexpected(Failure{QStringLiteral("Couldn\u2019t create the folder %1.").arg(parent)});
    }
    // Made beside the target rather than in the system's temporary folder, so the final rename
    // stays within one parent directory. Until auto-removal is switched off, every early return
    // deletes it with whatever it holds.
    QTemporaryDir fresh(QDir(parent).filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!fresh.isValid()) {
        return std::unexpected(Failure{QStringLiteral("Couldn\u2019t create a folder beside %1.").arg(folder)});
    }
    // An empty `mayWrite` permits every file.
    const auto allowed = [&](const QString& name) { return !mayWrite || mayWrite(name); };
    for (const int scale : {1, 2}) {
        const QImage picture = image(appName, scale);
        if (picture.isNull()) {
            return std::unexpected(
                Failure{QStringLiteral("Couldn\u2019t render the disk image background at %1\u00D7.").arg(scale)});
        }
        const QString name = scale == 1 ? QStringLiteral("background.png") : QStringLiteral("background@2x.png");
        if (!allowed(name)) {
            return std::unexpected(Failure{QStringLiteral("Couldn\u2019t write %1.").arg(name)});
        }
        // The copy drops the pixel ratio, so the writer gets a plain pixel grid and learns the
        // density only from the last argument: 72 for scale 1, 144 for scale 2.
        QImage pixels = picture;
        pixels.setDevicePixelRatio(1);
        if (auto written = FeatureBranding::AppIconRenderer::writePNG(pixels, fresh.filePath(name), 72 * scale);
            !written) {
            return std::unexpected(Failure{written.error().description});
        }
    }
    QSaveFile json(fresh.filePath(QStringLiteral("layout.json")));
    // The order matters: a refused name never opens the file, and commit() comes last because
    // QSaveFile puts the file under its final name only then.
    if (!allowed(QStringLiteral("layout.json")) || !json.open(QIODevice::WriteOnly)
        || json.write(layout().toJson()) < 0 || !json.commit()) {
        return std::unexpected(Failure{QStringLiteral("Couldn\u2019t write layout.json.")});
    }
    // Swap the finished folder into place; the old one goes only once the new one is there.
    // It is set aside inside a folder of this run's own making, so that nothing else beside
    // the target (a "<folder>.old" of someone's) is ever touched.
    const bool hadOld = QFileInfo::exists(folder);
    QTemporaryDir aside(QDir(parent).filePath(QStringLiteral(".%1-old-XXXXXX").arg(target.fileName())));
    const QString old = aside.filePath(QStringLiteral("previous"));
    // The old folder has to move away first, since a rename cannot replace a folder that has
    // content. Whether `aside` is valid matters only when there is something to set aside.
    if (hadOld && (!aside.isValid() || !QDir().rename(folder, old))) {
        return std::unexpected(Failure{QStringLiteral("Couldn\u2019t replace %1.").arg(folder)});
    }
    if (!QDir().rename(fresh.path(), folder)) {
        if (hadOld) {
            QDir().rename(old, folder);
        }
        return std::unexpected(Failure{QStringLiteral("Couldn\u2019t replace %1.").arg(folder)});
    }
    // The folder no longer exists under its temporary path, so the destructor has nothing left to
    // clean up there. `aside` keeps its auto-removal, which deletes the previous folder on return.
    fresh.setAutoRemove(false);
    // QTemporaryDir creates its folder for the owner alone, and the rename keeps that mode. This
    // opens it to everyone for reading and listing, while only the owner may write.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    return {};
}

} // namespace SnapshotKit::DiskImageArt
