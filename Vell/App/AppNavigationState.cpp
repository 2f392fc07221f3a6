/*
 * Joins the settings pane and the settings window's presence into one stream of selections, each
 * pairing the latest of both.
 */
#include "Vell/App/AppNavigationState.h"

#include "Platform/Concurrency/CombineLatest.h"
#include "Platform/Concurrency/Map.h"

namespace vell {

AsyncValues<AppNavigationState::Selection> AppNavigationState::selections() const {
    auto both = combineLatest(settingsNavigationIdentifier.publisher(), isSettingsPresented.publisher()) |
                map([](const std::pair<SettingsNavigationIdentifier, bool>& pair) {
                    return Selection{pair.first, pair.second};
                });
    // The destructor sends on ended_, which finishes the stream for a consumer still waiting.
    return AsyncValues<Selection>(both, ended_.publisher());
}

}  // namespace vell
