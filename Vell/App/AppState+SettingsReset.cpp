/*
 * Resets four groups of settings and the appearance configuration, then empties the ledger of
 * failed moves. The steps run in turn on the models in use, with nothing to undo them if one
 * fails.
 */
#include "Vell/App/AppState.h"

#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

namespace vell {

void AppState::resetAllSettings() {
    AppSettings& models = settings();
    models.resetGeneral();
    models.resetAdvanced();
    models.resetHotkeys();
    models.resetDisplaySettings();
    appearanceManager().setConfiguration(MenuBarAppearanceConfigurationV2::defaultConfiguration());
    itemManager().moves().failureLedger().removeAll();
}

}  // namespace vell
