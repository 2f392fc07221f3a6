/*
 * Carries out the menu's actions on the manager. tryToPerform finds the method for an action name
 * and calls it with the chosen item. The editor and profile actions run at once, whereas quitting
 * and restarting are posted to the main run loop.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/MenuItem.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/MenuBar/MenuBarScreens.h"

#include <map>

namespace vell {

// True means that the name was known, not that something happened: a handler may still return
// early, for instance without a screen.
bool MenuBarManager::tryToPerform(std::string_view action, const MenuItem& sender) {
    requireMainActor();
    using Action = void (MenuBarManager::*)(const MenuItem&);
    // The keys are views of string literals, which live as long as the program, so the static map
    // can hold them. The trailing colon is part of its key.
    static const std::map<std::string_view, Action> kActions{
        {"applyProfileFromMenu:", &MenuBarManager::applyProfileFromMenu},
        {"quitFromSecondaryContextMenu", &MenuBarManager::quitFromSecondaryContextMenu},
        {"restartFromSecondaryContextMenu", &MenuBarManager::restartFromSecondaryContextMenu},
        {"showAppearanceEditorPanel", &MenuBarManager::showAppearanceEditorPanel},
        {"showLayoutEditorPanel", &MenuBarManager::showLayoutEditorPanel},
    };
    const auto found = kActions.find(action);
    if (found == kActions.end()) return false;
    (this->*found->second)(sender);
    return true;
}

void MenuBarManager::showAppearanceEditorPanel(const MenuItem& /*sender*/) {
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (screen && editors_) editors_->showAppearanceEditor(*screen);
}

void MenuBarManager::showLayoutEditorPanel(const MenuItem& /*sender*/) {
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (screen && editors_) editors_->showLayoutEditor(*screen);
}

// A file that cannot be applied is logged, while the manager is there to log it.
void MenuBarManager::applyProfileFromMenu(const MenuItem& sender) {
    // The pointer form of any_cast yields null for an empty or differently typed object instead of
    // throwing.
    const UUID* id = std::any_cast<UUID>(&sender.representedObject);
    if (!id) return;
    // The identifier is copied because id points into the sender, which the callback may outlive.
    application_.applyProfileFromMenu(*id, [lifetime = lifetime_.witness(), this, id = *id](const std::string& reason) {
        if (!lifetime.isOver()) diagLog_.error("Failed to apply profile " + id.string() + ": " + reason);
    });
}

// AppKit tracks menus in a run loop mode of its own, so work posted for the default mode waits
// until the menu has closed.
TimerId MenuBarManager::performInDefaultMode(std::function<void()> work) {
    return RunLoop::main().postAfter(Duration::zero(), std::move(work), RunLoopMode::defaultMode);
}

// The normal termination path follows, through the application's delegate.
void MenuBarManager::quitFromSecondaryContextMenu(const MenuItem& /*sender*/) {
    // Captures nothing of the manager, so unlike the restart below it needs no cancelling.
    performInDefaultMode([] { Application::shared().sendAction("terminate:", nullptr, MenuItem{}); });
}

void MenuBarManager::restartFromSecondaryContextMenu(const MenuItem& /*sender*/) {
    // This closure does capture the manager, so the timer is wrapped in a subscription through
    // which pendingRestarts_ can cancel it.
    const TimerId restart = performInDefaultMode([this] { application_.relaunch(); });
    pendingRestarts_.add(Subscription([restart] { RunLoop::main().cancel(restart); }));
}

}  // namespace vell
