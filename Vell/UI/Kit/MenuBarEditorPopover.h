#pragma once

#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Vell/UI/Kit/PopoverAnchorWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vell {

class EventSystem;
class Host;
class Popover;

// What an editor panel shows its editor in: a popover hung from the panel's invisible anchor below the menu bar at
// the top centre of a screen, in the application's appearance as it changes. Each showing closes the popover held
// before and makes a new one with a new editor; the application is then made active and the popover's window key.
// A close, by the panel or by the person's click outside the application's windows, is told on a later turn of the
// main loop; it orders the anchor out when it concerns the popover held (or none is held), so that a popover that
// replaced another keeps its anchor. Until its set-up a showing places the anchor and keeps the screen and close
// action, and shows no popover. Main thread only.
class MenuBarEditorPopover {
public:
    // How the popovers are presented, given once by the application's set-up. Each part must outlive this.
    struct Presentation {
        EventSystem& events;
        Host& host;
        std::function<void()> activateApplication;
    };
    // What a popover shows: the editor, whose Done runs the action it is given, at the size it takes now.
    struct Editor {
        std::function<QWidget*(std::function<void()> onDone)> make;
        std::function<Size()> contentSize;
    };

    MenuBarEditorPopover();
    ~MenuBarEditorPopover();
    MenuBarEditorPopover(const MenuBarEditorPopover&) = delete;
    MenuBarEditorPopover& operator=(const MenuBarEditorPopover&) = delete;

    // Told after each close, held popover or not.
    std::function<void()> didClose;

    void performSetup(Presentation presentation, Editor editor);
    // `closeAction` is what the editor's own Done runs.
    void show(const Screen& screen, std::function<void()> closeAction);
    // Sizes the held popover as its editor now asks.
    void resize();
    // Closes the held popover, letting it go once the action running now has ended (its own Done may be that
    // action), and forgets the showing.
    void close();

    bool isShown() const { return screen_.has_value(); }
    std::optional<Screen> screen() const { return screen_; }
    const PopoverAnchorWindow& anchorWindow() const { return anchorWindow_; }
    // The anchor's content view the current showing hangs from.
    std::optional<PopoverAnchorWindow::ContentView> anchorView() const { return anchorView_; }
    // The popover of the last showing; none before the first or after `close`.
    Popover* popover() const { return popover_.get(); }

private:
    void takeTheApplicationsAppearance(Popover& popover) const;
    struct SetUp {
        Presentation presentation;
        Editor editor;
    };

    void showPopover(const PopoverAnchorWindow::ContentView& anchor);
    // A replaced popover may be gone by the time its close is told: each showing is known by its number.
    void closed(std::uint64_t showing);

    std::optional<SetUp> setUp_;
    std::optional<Screen> screen_;
    std::function<void()> closeAction_;
    PopoverAnchorWindow anchorWindow_;
    std::optional<PopoverAnchorWindow::ContentView> anchorView_;
    std::unique_ptr<Popover> popover_;
    std::uint64_t showings_ = 0;
    std::optional<std::uint64_t> heldShowing_;
    SubscriptionSet observations_;
    // The platform tells each close on a later turn, even once this has gone, and cannot take a notice back.
    const Lifetime lifetime_;
};

}  // namespace vell
