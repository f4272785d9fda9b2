#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class QPainter;

namespace SnapshotKit {

/// The artwork of a drag-to-install window: a dark backdrop with a lighter band behind the
/// application's icon (left) and the applications folder (right), an arrow between them,
/// one line of instructions and a footer; and the window's layout for the tool that
/// arranges it. Developer tooling for packaging; the application never draws it.
namespace DiskImageArt {

struct Layout {
    double windowWidth = 660;
    double windowHeight = 420;
    double iconSize = 128;
    double textSize = 13;
    QPointF appCenter{170, 206};
    QPointF applicationsCenter{490, 206};

    friend bool operator==(const Layout&, const Layout&) = default;
    /// Pretty-printed JSON with the keys in sorted order; points are [x, y].
    QByteArray toJson() const;
    static std::optional<Layout> fromJson(const QByteArray& json);
};

/// The standard layout.
const Layout& layout();

/// The footer and the instruction line.
QString instruction(const QString& appName);
inline constexpr const char* footer = "Unofficial LibreLinkUp viewer \u00B7 Not affiliated with Abbott \u00B7 Not a medical device";

/// The arrow between the two icons: its shaft, then its head.
QPainterPath arrowPath(const Layout& layout);
void paint(QPainter& painter, const Layout& layout, const QString& appName);
/// The picture for the standard layout, opaque, at `scale` pixels per point; null when it
/// could not be drawn.
QImage image(const QString& appName, int scale);

struct Failure {
    QString description;
};

/// Writes "background.png" (1×, 72 dpi), "background@2x.png" (2×, 144 dpi) and
/// "layout.json" into `folder`, creating it with its parents. Everything is written into a
/// fresh folder beside it first and renamed into place at the end, so a failure leaves the
/// folder as it was: never a mix of old and new files. `mayWrite` (tests) can refuse a file
/// by name.
std::expected<void, Failure> write(const QString& folder, const QString& appName,
                                   const std::function<bool(const QString& fileName)>& mayWrite = nullptr);

} // namespace DiskImageArt
} // namespace SnapshotKit
