#pragma once

#include "Platform/AppKit/AppWindow.h"
#include "Platform/Concurrency/Observable.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vell {

class Responder;
struct MenuItem;

// The application object as menus reach it. It sends a chosen item's action to the item's target, or, when
// the item has none, along the responder chain, whose end is the application's delegate (the one that answers
// "openSettingsWindow" and "terminate:"). It lists the application's own windows. One per process, used on the
// main thread.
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

private:
    Responder* delegate_ = nullptr;
};

}  // namespace vell
