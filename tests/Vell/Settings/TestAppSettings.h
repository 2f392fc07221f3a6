#pragma once

#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Platform.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Items/PellisConnection.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <memory>

namespace vell::test {

// A settings container on the test's platform, keeping its settings in the test's own defaults domains, with the
// application's resync of the logging of the test's `itemService`.
inline std::unique_ptr<AppSettings> makeAppSettings(Platform& platform, NotificationCenter& notifications,
                                                    UserDefaults& defaults, UserDefaults& systemDefaults,
                                                    Pellis::Connection& itemService) {
    return std::make_unique<AppSettings>(AppSettings::Facilities{
        .notificationCenter = notifications,
        .hotKeys = platform.hotKeys(),
        .screens = platform.screens(),
        .bridging = Bridging(platform.windowServer()),
        .workspace = platform.workspace(),
        .systemState = SystemStateMonitor::Dependencies::of(platform),
        .resyncLogging = [&itemService] { return itemService.syncLogging(); },
        .defaults = defaults,
        .systemDefaults = systemDefaults,
    });
}

}  // namespace vell::test
