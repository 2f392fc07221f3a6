/*
 * Passes showing and closing through one setter, so that the panel's own flag and the navigation
 * state's change together.
 */
#include "Vell/Search/MenuBarSearchPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/AppNavigationState.h"

namespace vell {

void MenuBarSearchPanel::show(std::optional<Screen> /*screen*/) { setShown(true); }

void MenuBarSearchPanel::close() { setShown(false); }

void MenuBarSearchPanel::setShown(bool shown) {
    requireMainActor();
    isShown.set(shown);
    navigation_.isSearchPresented.set(shown);
}

}  // namespace vell
