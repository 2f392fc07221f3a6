/*
 * Keeps the selected settings pane in step with the stored defaults and joins it with the settings
 * window's presence into one stream. Construction reads the stored pane and passes it through
 * SelectedPane::set, the same path later changes take.
 */
#include "Vell/Foundation/AppNavigationState.h"

#include "Platform/Concurrency/CombineLatest.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"

namespace vell {

void AppNavigationState::SelectedPane::set(SettingsNavigationIdentifier pane) {
    pane_.set(pane);
    defaults_.set(Defaults::rawValue(Defaults::Key::lastSettingsPane), PlistValue(std::string(rawValue(pane))));
}

AppNavigationState::AppNavigationState(UserDefaults& defaults) : settingsNavigationIdentifier(defaults) {
    requireMainActor();
    const auto stored = defaults.stringValue(Defaults::rawValue(Defaults::Key::lastSettingsPane));
    // The qualifier is needed because the member of the same name hides the free function. Unknown
    // text gives no pane, which keeps the initial one.
    const auto pane = stored ? vell::settingsNavigationIdentifier(*stored) : std::nullopt;
    // Returns before set, which would write to the defaults.
    if (!pane || Defaults::isOn(Defaults::Key::simpleMode, defaults)) return;
    settingsNavigationIdentifier.set(*pane);
}

AsyncValues<AppNavigationState::Selection> AppNavigationState::selections() const {
    requireMainActor();
    auto both = combineLatest(settingsNavigationIdentifier.publisher(), isSettingsPresented.publisher()) |
                map([](const std::pair<SettingsNavigationIdentifier, bool>& pair) {
                    return Selection{pair.first, pair.second};
                });
    // The destructor sends on ended_, which finishes the sequence.
    return AsyncValues<Selection>(both, ended_.publisher());
}

}  // namespace vell
