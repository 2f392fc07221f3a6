#pragma once

#include "Shared/Diagnostics/DiagLog.h"

#include <QCheckBox>

namespace vell {

class LoginItemService;

// The switch "Launch at Login" ("launchAtLogin"): shows whether the application is the person's login item and
// registers or removes it when flipped. A change the system refuses is logged, and the switch then shows the
// registration as it really is. Stores nothing in the settings. Main thread only.
class LaunchAtLoginToggle final : public QCheckBox {
public:
    explicit LaunchAtLoginToggle(LoginItemService& service, QWidget* parent = nullptr);

    // Shows the registration as the system has it now.
    void showStatus();

private:
    void change(bool launchesAtLogin);

    LoginItemService& service_;
    const DiagLog log_{"LaunchAtLogin"};
};

}  // namespace vell
