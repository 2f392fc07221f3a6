#include "Platform/AppKit/Application.h"

#include "Platform/AppKit/Responder.h"

namespace vell {

Application& Application::shared() {
    static Application application;
    return application;
}

bool Application::sendAction(std::string_view action, Responder* target, const MenuItem& sender) {
    if (action.empty()) return false;
    Responder* receiver = target ? target : delegate_;
    return receiver && receiver->tryToPerform(action, sender);
}

}  // namespace vell
