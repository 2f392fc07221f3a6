#pragma once

#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <optional>

class QWidget;

namespace vell {

// A new view of the pane, with fresh view state; none is the Simple mode pane. A pane whose view is not built yet
// shows its title.
QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane);

}  // namespace vell
