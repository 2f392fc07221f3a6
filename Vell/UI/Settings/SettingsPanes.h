#pragma once

#include "Vell/Foundation/SettingsNavigationIdentifier.h"
#include "Vell/UI/Settings/HotkeysSettingsPane.h"

#include <optional>

class QWidget;

namespace vell {

// What the panes are built with, each pane's own; a pane given nothing shows its title.
struct SettingsPaneInputs {
    std::optional<HotkeysPaneDependencies> hotkeys;
};

// A new view of the pane, with fresh view state; none is the Simple mode pane. A pane whose view is not built yet
// shows its title.
QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane, const SettingsPaneInputs& inputs);

}  // namespace vell
