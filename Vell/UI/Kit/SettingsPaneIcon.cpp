/*
 * Wraps the pane's symbol name in a system symbol resource.
 */
#include "Vell/UI/Kit/SettingsPaneIcon.h"

#include <string>

namespace vell {

IconResource icon(SettingsNavigationIdentifier pane) { return IconResource::systemSymbol(std::string(symbolName(pane))); }

}  // namespace vell
