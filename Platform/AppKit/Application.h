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

class Responder;
struct MenuItem;

// The application object as menus reach it. It sends a chosen item's action to the item's target, or, when
// the item has none, along the responder chain, whose end is the application's delegate (the one that answers
// "openSettingsWindow" and "terminate:"). It lists the application's own windows and keeps its queue of events. One
// per process, used on the main thread.
class Application {
public:
    static Application& shared();

    // Not owned; null leaves actions without a target unanswered.
    void setDelegate(Responder* delegate) { delegate_ = delegate; }
    Responder* delegate() const { return delegate_; }

    // Answers whether some object performed the action.
    bool sendAction(std::string_view action, Responder* target, const MenuItem& sender);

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
    std::deque<Event> events_;
};

}  // namespace vell
