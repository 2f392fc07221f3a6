#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/Vocabulary/SystemAppearance.h"

namespace vell {

// The application's named colour "DefaultLayoutBarColor": what a layout bar or an item container shows behind
// the items when no colour of the menu bar is known, a light grey in the light appearance and a dark one in the
// dark, near the menu bar's own.
CGColor defaultLayoutBarColor(SystemAppearance appearance);

}  // namespace vell
