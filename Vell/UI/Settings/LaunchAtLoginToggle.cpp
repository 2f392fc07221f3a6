/*
 * Ties a check box to the login item service: a flip reaches change, which registers or
 * unregisters and then lets showStatus read the outcome back.
 */
#include "Vell/UI/Settings/LaunchAtLoginToggle.h"

#include "Platform/LoginItems/LoginItemService.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelControlRow.h"

#include <QSignalBlocker>

namespace vell {

LaunchAtLoginToggle::LaunchAtLoginToggle(LoginItemService& service, QWidget* parent)
    : QCheckBox(localizedText("Launch at Login"), parent), service_(service) {
    setObjectName("launchAtLogin");
    styleAsFormSwitch(*this);
    showStatus();
    connect(this, &QCheckBox::toggled, this, [this](bool on) { change(on); });
}

void LaunchAtLoginToggle::showStatus() {
    // setChecked emits toggled when the state differs; unblocked, showing the status would call
    // change again.
    const QSignalBlocker quiet(this);
    setChecked(service_.status() == LoginItemStatus::enabled);
}

void LaunchAtLoginToggle::change(bool launchesAtLogin) {
    try {
        if (launchesAtLogin) {
            service_.registerItem();
        } else {
            service_.unregisterItem();
        }
    } catch (const LoginItemError& error) {
        log_.error(std::string("change: failed to ") + (launchesAtLogin ? "register" : "unregister") +
                   " the login item: " + error.what());
    }
    // Runs after success and failure alike, so the box follows the service, not the click.
    showStatus();
}

}  // namespace vell
