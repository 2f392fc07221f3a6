/*
 * Routes menu actions to the object that performs them. A key press is matched against the main
 * menu, and the item found goes through the same sendAction as any other chosen item.
 */
#include "Platform/AppKit/Application.h"

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Responder.h"

namespace vell {

Application& Application::shared() {
    static Application application;
    return application;
}

bool Application::sendAction(std::string_view action, Responder* target, const MenuItem& sender,
                             Responder* firstResponder) {
    if (action.empty()) return false;
    // An explicit target has the last word: if it declines, neither the first responder nor the
    // delegate is asked.
    if (target) return target->tryToPerform(action, sender);
    if (firstResponder && firstResponder->tryToPerform(action, sender)) return true;
    return delegate_ && delegate_->tryToPerform(action, sender);
}

bool Application::performKeyEquivalent(const Event& keyDown, Responder* firstResponder) {
    if (!mainMenu_ || keyDown.type() != EventType::keyDown) return false;
    const MenuItem* chosen = mainMenu_->itemWithKeyEquivalent(keyDown.unicodeString(), keyDown.flags());
    if (!chosen) return false;
    // The result is dropped, so the press counts as used even when nobody performs the action.
    sendAction(chosen->action, chosen->target, *chosen, firstResponder);
    return true;
}

}  // namespace vell
