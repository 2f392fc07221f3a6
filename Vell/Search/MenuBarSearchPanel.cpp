#include "Vell/Search/MenuBarSearchPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/App/AppState.h"

namespace vell {

void MenuBarSearchPanel::show(std::optional<Screen> /*screen*/) { setShown(true); }

void MenuBarSearchPanel::close() { setShown(false); }

void MenuBarSearchPanel::setShown(bool shown) {
    requireMainActor();
    isShown.set(shown);
    if (const auto appState = appState_.lock()) appState->navigationState().isSearchPresented.set(shown);
}

}  // namespace vell
