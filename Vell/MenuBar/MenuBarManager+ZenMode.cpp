#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

void MenuBarManager::toggleZenMode() {
    requireMainActor();
    isZenModeEngagedAutomatically.set(false);
    if (isZenModeActive.get()) {
        disengageZenMode();
    } else {
        engageZenMode();
    }
}

// Hiding the hidden section puts the always-hidden one away too, so that one is recorded only when it was shown
// on its own (in the Zel bar).
void MenuBarManager::engageZenMode() {
    requireMainActor();
    showOnHoverAllowedBeforeZenMode.set(showOnHoverAllowed.get());
    std::set<MenuBarSectionName> revealed;
    for (const MenuBarSectionName name : {MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        MenuBarSection* concealable = section(name);
        if (!concealable || !concealable->isEnabled() || concealable->isHidden()) continue;
        revealed.insert(name);
        concealable->hide();
    }
    sectionsRevealedBeforeZenMode.set(std::move(revealed));
    showOnHoverAllowed.set(false);
    isZenModeActive.set(true);
}

void MenuBarManager::disengageZenMode() {
    requireMainActor();
    isZenModeActive.set(false);
    showOnHoverAllowed.set(showOnHoverAllowedBeforeZenMode.get());
    showOnHoverAllowedBeforeZenMode.set(true);
    for (const MenuBarSectionName name : sectionsRevealedBeforeZenMode.get()) {
        if (MenuBarSection* revealed = section(name)) revealed->show(false);
    }
    sectionsRevealedBeforeZenMode.set({});
}

// A zen mode the person switched on is theirs: a presentation neither takes it over nor ends it.
void MenuBarManager::updateAutomaticZenMode(bool isPresenting) {
    requireMainActor();
    if (isPresenting) {
        if (isZenModeActive.get()) return;
        engageZenMode();
        isZenModeEngagedAutomatically.set(true);
    } else if (isZenModeActive.get() && isZenModeEngagedAutomatically.get()) {
        disengageZenMode();
        isZenModeEngagedAutomatically.set(false);
    }
}

}  // namespace vell
