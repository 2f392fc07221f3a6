/*
 * Builds shared pieces of settings rows, among them a switch tied both ways to a stored setting.
 */
#include "Vell/UI/Kit/SettingsPaneRows.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelControlRow.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace vell {

QString appNamedText(std::string_view format) {
    // Read once, on the first call, and kept for the life of the process.
    static const std::string appName = displayName();
    return QString::fromStdString(formatLocalized(localizedText(format).toStdString(), appName));
}

QCheckBox* makeSettingSwitch(const char* name, const QString& label, StoredSetting<bool>& setting,
                             SubscriptionSet& subscriptions) {
    QCheckBox* toggle = makeFormSwitch(name, label);
    // The setting is held by reference and must outlive the switch.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [&setting](bool on) { setting.set(on); });
    // The sink holds a bare pointer, so the subscription must end before the switch is deleted.
    subscriptions.add(setting.observable().publisher().sink([toggle](bool on) {
        // Without the blocker, setChecked would emit toggled and write the value back to the
        // setting.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }));
    return toggle;
}

QWidget* described(QWidget* control, const QString& description) {
    return new AnnotationView(control, description);
}

}  // namespace vell
