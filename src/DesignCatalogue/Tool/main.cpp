// Developer command: renders the design catalogue's pages to PNG files, light and dark.
//   quarnel-brenlowe-catalogue [folder] [name-filter]
// The folder defaults to "snapshots"; the filter (letter case ignored) picks scenes whose name
// contains it.

#include "DesignCatalogue/Scenes/CatalogueRenderer.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const QString folder = arguments.value(0, QStringLiteral("snapshots"));
    const QString filter = arguments.value(1);
    const auto scenes = corla::DesignSnapshots::matching(corla::DesignSnapshots::scenes(), filter);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (scenes.empty()) {
        err << "No catalogue scene matches \"" << filter << "\".\n";
        return 1;
    }
    const QStringList failed = corla::CatalogueRenderer::writeAll(scenes, folder);
    for (const QString& path : failed) {
        err << "Could not write " << path << "\n";
    }
    out << "Rendered " << scenes.size() << " catalogue scenes to " << folder << "\n";
    return failed.isEmpty() ? 0 : 1;
}
