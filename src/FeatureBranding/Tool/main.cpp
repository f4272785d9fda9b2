// Developer command: writes the application icon's hicolor PNG set (16 to 512 pixels, with
// their resolution) into a folder, for the desktop entry and the packages.
//
//   quarnel-brenlowe-icons <folder> [<icon name>]
//
// The files land in <folder>/hicolor/<size>/apps/<icon name>.png; the name defaults to the
// desktop entry's icon name.
#include "FeatureBranding/AppIcon/AppIconRenderer.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Drawing needs no display: run headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() > 2 || arguments.front().startsWith(QLatin1Char('-'))) {
        err << "usage: quarnel-brenlowe-icons <folder> [<icon name>]\n";
        return 2;
    }
    const QString name = arguments.size() == 2 ? arguments[1] : QString::fromUtf8(FeatureBranding::AppIconRenderer::iconName);
    const auto written = FeatureBranding::AppIconRenderer::writeHicolor(arguments[0], name);
    if (!written) {
        err << written.error().description << "\n";
        return 1;
    }
    out << *written << "\n";
    return 0;
}
