#pragma once

#include "Platform/Concurrency/AsyncValues.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <optional>

namespace vell {

class UserDefaults;

// A section the Advanced pane is asked to open: its layout controls.
enum class SettingsDisclosure { advancedLayoutControls };

// Where the person is in the application's windows: whether the application is frontmost, whether the settings
// window, the Zel bar and the search panel show, which settings pane is selected and which section of a pane is
// asked to open. The selected pane survives restarts under "LastSettingsPane". Main thread only.
class AppNavigationState {
public:
    struct Selection {
        SettingsNavigationIdentifier pane;
        bool isSettingsPresented;
        bool operator==(const Selection&) const = default;
    };

    // The selected pane: observers hear only of changes, but every assignment, of an equal pane too, writes its
    // raw value to "LastSettingsPane".
    class SelectedPane {
    public:
        explicit SelectedPane(UserDefaults& defaults) : defaults_(defaults) {}
        SettingsNavigationIdentifier get() const { return pane_.get(); }
        void set(SettingsNavigationIdentifier pane);
        Publisher<SettingsNavigationIdentifier> publisher() const { return pane_.publisher(); }
        Subscription observe(Receiver<SettingsNavigationIdentifier> callback) const {
            return pane_.observe(std::move(callback));
        }

    private:
        UserDefaults& defaults_;
        Observable<SettingsNavigationIdentifier> pane_{SettingsNavigationIdentifier::general};
    };

    // Restores the pane stored under "LastSettingsPane" unless "SimpleMode" is on, which keeps `general` and
    // leaves the stored pane as it is.
    explicit AppNavigationState(UserDefaults& defaults);
    ~AppNavigationState() { ended_.send({}); }
    AppNavigationState(const AppNavigationState&) = delete;
    AppNavigationState& operator=(const AppNavigationState&) = delete;

    Observable<bool> isAppFrontmost{false};
    Observable<bool> isSettingsPresented{false};
    Observable<bool> isZelBarPresented{false};
    Observable<bool> isSearchPresented{false};
    SelectedPane settingsNavigationIdentifier;
    Observable<std::optional<SettingsDisclosure>> requestedSettingsDisclosure{std::nullopt};

    // The pane and the window's presence as they are, then after every change of either, coalesced while the
    // consumer is busy; ends when this state is destroyed.
    AsyncValues<Selection> selections() const;

private:
    PassthroughSubject<std::monostate> ended_;
};

}  // namespace vell
