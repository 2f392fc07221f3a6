#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Vocabulary/SystemAppearance.h"

namespace vell {

struct MenuBarAppearanceConfigurationV2;

// The size the appearance editor's popover gives its content: 525 points wide, and tall enough for the rows the
// configuration in force shows, with the mode of `appearance` counted for a dynamic one. Without a configuration
// (the application state gone), 525 by 745.
Size menuBarAppearanceEditorContentSize(const MenuBarAppearanceConfigurationV2* inForce, SystemAppearance appearance);

}  // namespace vell
