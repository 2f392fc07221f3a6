#pragma once

#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace vell {

// How the panes with a view of their own are made, each by its pane (none for the Simple mode pane): a new view with
// fresh view state every call. The application fills it in with what each pane works with.
using SettingsPaneMakers = std::map<std::optional<SettingsNavigationIdentifier>, std::function<QWidget*()>>;

// A new view of the pane, with fresh view state; none is the Simple mode pane. A pane without a maker shows its
// title.
QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane, const SettingsPaneMakers& makers);

}  // namespace vell
