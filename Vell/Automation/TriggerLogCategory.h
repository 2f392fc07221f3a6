#pragma once

namespace vell {

// The log category of everything the triggers write.
inline constexpr const char* kMenuBarItemTriggersLogCategory = "MenuBarItemTriggers";

}  // namespace vell
