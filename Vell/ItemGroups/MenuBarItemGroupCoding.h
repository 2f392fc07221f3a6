#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"

namespace vell {

// Reads the groups' stored form: one JSON object with "version" (1 when missing), "groups" (none when missing)
// and "suppressedAutomaticNamespaces" (none when missing); a group needs its "id", "memberIdentifiers" and
// "isCollapsed". Throws SettingsDecodingError saying why the data does not read.
MenuBarItemGroupSet decodeMenuBarItemGroupSet(const PlistData& data);

}  // namespace vell
