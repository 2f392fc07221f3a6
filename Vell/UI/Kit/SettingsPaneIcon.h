#pragma once

#include "Vell/Foundation/SettingsNavigationIdentifier.h"
#include "Vell/UI/Kit/IconResource.h"

namespace vell {

// The pane's sidebar icon, a system symbol, as the sidebar and the settings' search results draw it.
IconResource icon(SettingsNavigationIdentifier pane);

}  // namespace vell
