#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Screens/Screen.h"

#include <optional>

namespace vell {

class AppNavigationState;

// The panel that searches the menu-bar items. This form has no window yet: showing and closing it mark it shown
// or not, here and in the navigation state. Main thread only.
class MenuBarSearchPanel {
public:
    // The navigation state must outlive the panel.
    explicit MenuBarSearchPanel(AppNavigationState& navigation) : navigation_(navigation) {}

    // Shows the panel on the screen given, else on the screen under the pointer, else on the main screen.
    void show(std::optional<Screen> screen);
    void close();

    Observable<bool> isShown{false};
    // The screen the panel's window is on; none while it has none.
    Observable<std::optional<Screen>> screen{std::nullopt};

private:
    void setShown(bool shown);

    AppNavigationState& navigation_;
};

}  // namespace vell
