#pragma once

#include "Shared/Diagnostics/DiagLog.h"

namespace vell {

// The logger of the item record and the enumeration, category "MenuBarItem".
const DiagLog& menuBarItemLog();

}  // namespace vell
