#pragma once

#include "Platform/Screens/Screen.h"

#include <functional>
#include <memory>
#include <optional>

namespace vell {

class AppState;

// The popover with the layout editor, owned by the menu-bar manager. This form has no content yet: it keeps the
// application state it is given, and the screen and close action of its current showing. Main thread only.
class MenuBarLayoutEditorPanel {
public:
    void setAppState(std::weak_ptr<AppState> appState) { appState_ = std::move(appState); }
    bool hasAppState() const { return !appState_.expired(); }

    // A popover still shown is closed first. `closeAction` is what the editor's own close button runs.
    void show(const Screen& screen, std::function<void()> closeAction);
    void close();

    bool isShown() const { return screen_.has_value(); }
    std::optional<Screen> screen() const { return screen_; }

private:
    std::weak_ptr<AppState> appState_;
    std::optional<Screen> screen_;
    std::function<void()> closeAction_;
};

}  // namespace vell
