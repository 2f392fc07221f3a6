#pragma once

#include "Vell/Automation/MenuBarItemTriggerRuntimeStatus.h"

#include <QColor>

#include <string>

namespace vell {

// How a trigger row shows its live status: a short label, the explanation given as help text, and the colour of
// its dot (the system's named colours; `off` and `idle` in the secondary label colour).
std::string statusLabel(const MenuBarItemTriggerRuntimeStatus& status);
std::string statusExplanation(const MenuBarItemTriggerRuntimeStatus& status);
QColor statusColour(const MenuBarItemTriggerRuntimeStatus& status);

}  // namespace vell
