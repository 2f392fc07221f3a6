#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/MenuBar/MenuBarAppearanceConfigurationV2.h"

namespace vell {

class UserDefaults;

// The menu bar's appearance. This form reads the stored appearance and reports what does not read; the
// configuration in force stays the built-in one until what reads is applied. Main thread only.
class MenuBarAppearanceManager {
public:
    explicit MenuBarAppearanceManager(UserDefaults& defaults);

    // The stored configuration, before any Space's override: the built-in one for as long as the stored form is
    // not read.
    Observable<MenuBarAppearanceConfigurationV2> configuration{Defaults::defaultAppearanceConfiguration()};
    // The configuration in force on the active Space: the built-in one for as long as neither the stored
    // configuration nor a Space's override is read.
    Observable<MenuBarAppearanceConfigurationV2> effectiveConfiguration{Defaults::defaultAppearanceConfiguration()};

    // Makes `configuration` the stored configuration, telling observers only of a change, and stores it under
    // "MenuBarAppearanceConfigurationV2" either way (MenuBarAppearanceManager+Store.cpp).
    void setConfiguration(MenuBarAppearanceConfigurationV2 configuration);

    // Reads "MenuBarAppearanceConfigurationV2" and "MenuBarAppearanceSpaceOverrides" in their stored form
    // (MenuBarAppearanceCoding.h); one that does not read is logged with why. An absent key is no error.
    void loadConfiguration();

private:
    const DiagLog log_{"MenuBarAppearanceManager"};
    UserDefaults& defaults_;
};

}  // namespace vell
