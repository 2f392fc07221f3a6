#pragma once

#include "Platform/Concurrency/Observable.h"

#include <optional>
#include <string>

namespace vell {

class Executor;

// Which text field of the triggers pane has the keyboard focus, by the field's identifier: "name-" and the
// trigger's UUID for a name, and so on; none while no field has it. One per pane, shared by every field of it.
using TriggerFieldFocus = Observable<std::optional<std::string>>;

// Ends text editing in the pane: no field has the focus from now on, and on the next turn of `mainLoop` the key
// window's focused widget, if any, lets go of the keyboard. Main thread only.
void clearTriggerFieldFocus(TriggerFieldFocus& focus, Executor& mainLoop);

}  // namespace vell
