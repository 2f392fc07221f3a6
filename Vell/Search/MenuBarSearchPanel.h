#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Screens/Screen.h"

#include <optional>

namespace vell {

// The panel that searches the menu-bar items. This form has no window yet: showing it only marks it shown.
// Main thread only.
class MenuBarSearchPanel {
public:
    // Shows the panel on the screen given, else on the screen under the pointer, else on the main screen.
    void show(std::optional<Screen> /*screen*/) { isShown.set(true); }

    Observable<bool> isShown{false};
};

}  // namespace vell
