/*
 * Builds one settings record per connected display from two choices that apply to all displays.
 */
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"

namespace vell {

DisplayConfigurations migratedConfigurations(Screens& screens, const Bridging& bridging, bool onlyOnNotchedDisplays,
                                             ZelBarLocation location) {
    DisplayConfigurations configurations;
    for (const Screen& screen : screens.screens()) {
        const auto uuid = bridging.getDisplayUUID(screen.displayID);
        // Without a UUID there is no key to keep the record under.
        if (!uuid) continue;
        DisplayZelBarConfiguration configuration;
        // With `onlyOnNotchedDisplays` true, a display without this area still gets a record,
        // holding `useZelBar` false and the given location.
        configuration.useZelBar = !onlyOnNotchedDisplays || screen.auxiliaryTopLeftArea.has_value();
        configuration.zelBarLocation = location;
        configurations.insert_or_assign(uuid->string(), configuration);
    }
    return configurations;
}

}  // namespace vell
