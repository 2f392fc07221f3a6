#pragma once

#include "Platform/Concurrency/AsyncValues.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"

namespace vell {

// The panes of the settings window.
enum class SettingsNavigationIdentifier { general, menuBarLayout };

// Where the person is in the application's windows: whether the settings window shows, and which pane it shows,
// and whether the Zel bar and the search panel show.
class AppNavigationState {
public:
    struct Selection {
        SettingsNavigationIdentifier pane;
        bool isSettingsPresented;
        bool operator==(const Selection&) const = default;
    };

    AppNavigationState() = default;
    ~AppNavigationState() { ended_.send({}); }
    AppNavigationState(const AppNavigationState&) = delete;
    AppNavigationState& operator=(const AppNavigationState&) = delete;

    Observable<bool> isSettingsPresented{false};
    Observable<SettingsNavigationIdentifier> settingsNavigationIdentifier{SettingsNavigationIdentifier::general};
    Observable<bool> isZelBarPresented{false};
    Observable<bool> isSearchPresented{false};

    // The pane and the window's presence as they are, then after every change of either, coalesced while the
    // consumer is busy; ends when this state is destroyed.
    AsyncValues<Selection> selections() const;

private:
    PassthroughSubject<std::monostate> ended_;
};

}  // namespace vell
