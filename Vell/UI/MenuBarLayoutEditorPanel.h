#pragma once

#include "Platform/Screens/Screen.h"
#include "Vell/MenuBar/PopoverAnchorWindow.h"

#include <functional>
#include <optional>

namespace vell {

// The popover with the layout editor, owned by the menu-bar manager. This form has no content yet: it keeps the
// screen, close action and anchor view of its current showing; the anchor window is placed on the screen as it is
// shown and stays where it is when it closes. Main thread only.
class MenuBarLayoutEditorPanel {
public:
    // A popover still shown is closed first. `closeAction` is what the editor's own close button runs.
    void show(const Screen& screen, std::function<void()> closeAction);
    void close();

    bool isShown() const { return screen_.has_value(); }
    std::optional<Screen> screen() const { return screen_; }
    const PopoverAnchorWindow& anchorWindow() const { return anchorWindow_; }
    // The anchor's content view the current showing hangs from.
    std::optional<PopoverAnchorWindow::ContentView> anchorView() const { return anchorView_; }

private:
    std::optional<Screen> screen_;
    std::function<void()> closeAction_;
    PopoverAnchorWindow anchorWindow_;
    std::optional<PopoverAnchorWindow::ContentView> anchorView_;
};

}  // namespace vell
