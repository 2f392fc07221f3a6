#pragma once

#include <string_view>

namespace vell {

class Responder;
struct MenuItem;

// The application object as menus reach it. It sends a chosen item's action to the item's target, or, when
// the item has none, along the responder chain, whose end is the application's delegate (the one that answers
// "openSettingsWindow" and "terminate:"). One per process, used on the main thread.
class Application {
public:
    static Application& shared();

    // Not owned; null leaves actions without a target unanswered.
    void setDelegate(Responder* delegate) { delegate_ = delegate; }
    Responder* delegate() const { return delegate_; }

    // Answers whether some object performed the action.
    bool sendAction(std::string_view action, Responder* target, const MenuItem& sender);

private:
    Responder* delegate_ = nullptr;
};

}  // namespace vell
