// The probe as the generic plug-in "vellprobe", which Qt loads for "-plugin vellprobe" from a plug-in folder's
// "generic" subfolder. It makes nothing: loading it has done its work.
#include <QGenericPlugin>

class CodeProbeGenericPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "GenericPlugin.json")

public:
    QObject* create(const QString&, const QString&) override { return nullptr; }
};

#include "GenericPlugin.moc"
