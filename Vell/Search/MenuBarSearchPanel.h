#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Screens/Screen.h"

#include <memory>
#include <optional>

namespace vell {

class AppState;

// The panel that searches the menu-bar items. This form has no window yet: showing and closing it mark it shown
// or not, here and in the navigation state. Main thread only.
class MenuBarSearchPanel {
public:
    void setAppState(std::weak_ptr<AppState> appState) { appState_ = std::move(appState); }

    // Shows the panel on the screen given, else on the screen under the pointer, else on the main screen.
    void show(std::optional<Screen> screen);
    void close();

    Observable<bool> isShown{false};

private:
    void setShown(bool shown);

    std::weak_ptr<AppState> appState_;
};

}  // namespace vell
