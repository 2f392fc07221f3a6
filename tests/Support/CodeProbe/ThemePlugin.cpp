// The probe as the platform theme "vellprobe", which Qt looks for first in the folder "-platformpluginpath" names
// when "-platformtheme vellprobe" asks for it. It makes no theme: Qt goes on without once loading it has done its
// work.
#include <QObject>

class CodeProbeThemePlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE "ThemePlugin.json")
};

#include "ThemePlugin.moc"
