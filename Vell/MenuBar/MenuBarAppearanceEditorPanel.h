#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Vell/MenuBar/PopoverAnchorWindow.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vell {

class ColorPanel;
class EventSystem;
class Host;
class Popover;

// The popover that edits the menu bar's appearance, owned by the menu-bar manager, hung from an invisible anchor
// below the menu bar at the top centre of the screen it is shown on. Each showing closes the one before and makes
// a new popover with new content, sized by the configuration in force and resized as it changes (not at a switch
// of light and dark alone), in the application's appearance as it changes; the application is then made active
// and the popover's window key. While it shows, the shared colour panel stays; it closes with the popover. Until
// its set-up it shows no popover and keeps only the anchor, screen and close action of its showing. Main thread
// only.
class MenuBarAppearanceEditorPanel {
public:
    // What the popover shows, given once by the application's set-up. Each part must outlive the panel.
    struct Content {
        EventSystem& events;
        Host& host;
        ColorPanel& colorPanel;
        // The editor, whose Done runs the action it is given.
        std::function<QWidget*(std::function<void()> onDone)> makeEditor;
        // The size the editor's content takes under the configuration in force.
        std::function<Size()> contentSize;
        // Each change of the configuration in force.
        std::function<Subscription(std::function<void()>)> observeConfiguration;
        std::function<void()> activateApplication;
    };

    MenuBarAppearanceEditorPanel();
    ~MenuBarAppearanceEditorPanel();

    void performSetup(Content content);
    // `closeAction` is what the editor's own Done runs.
    void show(const Screen& screen, std::function<void()> closeAction);
    // Closes the popover, when one shows, and forgets the showing.
    void close();

    bool isShown() const { return screen_.has_value(); }
    std::optional<Screen> screen() const { return screen_; }
    const PopoverAnchorWindow& anchorWindow() const { return anchorWindow_; }
    // The anchor's content view the current showing hangs from.
    std::optional<PopoverAnchorWindow::ContentView> anchorView() const { return anchorView_; }
    // The popover of the last showing; none before the first or after `close`.
    Popover* popover() const { return popover_.get(); }

private:
    void showPopover(const PopoverAnchorWindow::ContentView& anchor);
    void resize();
    void didClose();

    std::optional<Screen> screen_;
    std::function<void()> closeAction_;
    PopoverAnchorWindow anchorWindow_;
    std::optional<PopoverAnchorWindow::ContentView> anchorView_;
    std::optional<Content> content_;
    std::unique_ptr<Popover> popover_;
    SubscriptionSet observations_;
};

}  // namespace vell
