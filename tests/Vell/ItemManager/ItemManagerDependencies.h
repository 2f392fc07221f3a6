#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/PellisConnection.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"

#include <utility>

namespace vell::test {

// An item manager's making on the test's platform and reader, steered by `advanced`, `general` and `spacing`, with
// its values in `defaults` and its lines in `log`.
inline MenuBarItemManager::Dependencies itemManagerDependencies(Platform& platform, MenuBarItemReader& reader,
                                                                AdvancedSettings& advanced,
                                                                const GeneralSettings& general,
                                                                const MenuBarItemSpacingManager& spacing,
                                                                UserDefaults& defaults,
                                                                DiagLog log = DiagLog("MenuBarItemManager")) {
    return {.platform = platform,
            .reader = reader,
            .advanced = advanced,
            .general = general,
            .spacing = spacing,
            .defaults = defaults,
            .log = std::move(log)};
}

// The settings and the item spacing of an item manager a test makes without an application state, kept in the
// test's `defaults` domain and announced on the test's loop.
class ItemManagerSettings {
public:
    ItemManagerSettings(Executor& loop, Platform& platform, MenuBarItemReader& reader, UserDefaults& defaults)
        : platform_(platform),
          reader_(reader),
          defaults_(defaults),
          notifications_(loop),
          advanced_(notifications_, [&itemService = reader.itemService()] { return itemService.syncLogging(); },
                    defaults),
          general_(notifications_, defaults),
          spacing_(spacingManagerDependencies(defaults, platform.workspace(), reader)) {}

    MenuBarItemManager::Dependencies dependencies(DiagLog log = DiagLog("MenuBarItemManager")) {
        return itemManagerDependencies(platform_, reader_, advanced_, general_, spacing_, defaults_, std::move(log));
    }

private:
    Platform& platform_;
    MenuBarItemReader& reader_;
    UserDefaults& defaults_;
    NotificationCenter notifications_;
    AdvancedSettings advanced_;
    GeneralSettings general_;
    MenuBarItemSpacingManager spacing_;
};

}  // namespace vell::test
