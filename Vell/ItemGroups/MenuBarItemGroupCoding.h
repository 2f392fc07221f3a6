#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"

namespace vell {

// The groups' stored form: one compact JSON object with "version", "groups" and "suppressedAutomaticNamespaces",
// in that order; per group "id" (the UUID's canonical text in upper case), "name" only when there is one,
// "memberIdentifiers" and "isCollapsed".
PlistData encodeMenuBarItemGroupSet(const MenuBarItemGroupSet& set);

// Reads the stored form into its normal set: "version" is 1 when missing, "groups" and the suppressed namespaces
// none; a group needs its "id" (a UUID), "memberIdentifiers" and "isCollapsed"; other keys are ignored. Throws
// SettingsDecodingError saying why the data does not read.
MenuBarItemGroupSet decodeMenuBarItemGroupSet(const PlistData& data);

}  // namespace vell
