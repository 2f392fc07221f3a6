#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Kit/MenuBarEditorPopover.h"

#include <functional>

namespace vell {

class ColorPanel;

// The popover that edits the menu bar's appearance, owned by the menu-bar manager: an editor popover sized by the
// configuration in force and resized as it changes (not at a switch of light and dark alone). The shared colour
// panel, fetched only once an editor needs it, stays while the popover shows and closes with it. Main thread only.
class MenuBarAppearanceEditorPanel : public MenuBarEditorPopover {
public:
    // What the popover shows, given once by the application's set-up. Each part must outlive the panel.
    struct Content {
        Presentation presentation;
        // The shared colour panel, made on first use.
        std::function<ColorPanel&()> colorPanel;
        // The editor, at the size the configuration in force gives it.
        Editor editor;
        // Each change of the configuration in force.
        std::function<Subscription(std::function<void()>)> observeConfiguration;
    };

    void performSetup(Content content);

private:
    SubscriptionSet observations_;
};

}  // namespace vell
