#pragma once

#include "Platform/AppKit/AppWindow.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Events/Event.h"

#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vell {

class Menu;
class Responder;
struct MenuItem;

// The application object as menus reach it. It sends a chosen item's action to the item's target, or, when
// the item has none, along the responder chain: the first responder when there is one (the key window), then the
// application's delegate at its end (the one that answers "openSettingsWindow" and "terminate:"). It keeps the
// application's main menu, whose items' key equivalents a key press chooses, lists the application's own windows and
// keeps its queue of events. One per process, used on the main thread.
class Application {
public:
    static Application& shared();

    // Not owned; null leaves actions without a target unanswered.
    void setDelegate(Responder* delegate) { delegate_ = delegate; }
    Responder* delegate() const { return delegate_; }

    // Answers whether some object performed the action. `firstResponder` (not owned) is asked before the delegate
    // when the action has no target.
    bool sendAction(std::string_view action, Responder* target, const MenuItem& sender,
                    Responder* firstResponder = nullptr);

    // The menu whose items' key equivalents work while the application takes the keys (its main menu, as AppKit's
    // menu bar holds it, whether or not its items are shown); none at first.
    void setMainMenu(std::shared_ptr<Menu> menu) { mainMenu_ = std::move(menu); }
    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
    // The key press (a key-down event) chooses the main menu's item whose key equivalent it types with its
    // modifiers, and the item's action is sent, `firstResponder` first in its chain (the key window, or null when
    // none takes the keys). Answers whether an item was chosen; the press then goes no further.
    bool performKeyEquivalent(const Event& keyDown, Responder* firstResponder);

    // The application's windows, in the order they were made; a window joins when it is made and leaves when it
    // is released.
    Observable<std::vector<std::shared_ptr<AppWindow>>> windows{{}};

    // Takes the first queued event whose type is in the mask, or answers nothing; it never waits. `mode` is the one
    // a wait would run the loop in, so with nothing to wait for every mode answers alike.
    std::optional<Event> nextEvent(EventMask mask, RunLoopMode mode);
    // Queues the event at the front or at the end.
    void postEvent(Event event, bool atStart);

private:
    Responder* delegate_ = nullptr;
    std::shared_ptr<Menu> mainMenu_;
    std::deque<Event> events_;
};

}  // namespace vell
