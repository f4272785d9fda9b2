// quarnel-brenlowe-snapshots [OUTDIR] [FILTER] [--settle-scale=F]: draws every scene of the
// application's surfaces, light and dark, into PNG files and lists them (scripts/snapshots).
// quarnel-brenlowe-snapshots --installer-art=DIR: writes the install window's artwork and
// layout into DIR instead.
#include "SnapshotKit/Branding/DiskImageArt.h"
#include "SnapshotKit/Runner/SnapshotRunner.h"
#include "SnapshotKit/SnapshotCatalog.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quarnel-brenlowe-snapshots"));
    const QStringList arguments = QApplication::arguments();
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--installer-art="))) {
            const QString folder = argument.mid(16);
            const auto written = SnapshotKit::DiskImageArt::write(folder, QStringLiteral("Quarnel Brenlowe"));
            if (!written) {
                std::cerr << written.error().description.toStdString() << '\n';
                return 2;
            }
            std::cout << folder.toStdString() << '\n';
            return 0;
        }
    }
    SnapshotKit::SnapshotRunner runner(std::cout, std::cerr);
    return runner.run(SnapshotKit::allSnapshotScenes(), arguments);
}
