#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/UI/Kit/MenuBarEditorPopover.h"

#include <functional>

class QWidget;

namespace vell {

// The popover with the layout editor, owned by the menu-bar manager: an editor popover whose editor keeps one size.
class MenuBarLayoutEditorPanel : public MenuBarEditorPopover {
public:
    // What the popover shows, given once by the application's set-up. Each part must outlive the panel.
    struct Content {
        Presentation presentation;
        // The editor, whose Done runs the action it is given.
        std::function<QWidget*(std::function<void()> onDone)> makeEditor;
        Size contentSize;
    };

    void performSetup(Content content);
};

}  // namespace vell
