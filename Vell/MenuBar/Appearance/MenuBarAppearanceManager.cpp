/*
 * Loads and saves the appearance settings, works out which configuration is in force on the active
 * Space, and listens for the system changes that affect it. Stored data is decoded into the
 * observables, and updateEffectiveConfiguration then picks the override or the shared
 * configuration and has the panels reconciled. Notifications about the active Space lead to that
 * same recomputation, whereas screen and accessibility changes have handlers of their own. Loading
 * and subscribing are separate calls, since the constructors do neither.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlay.h"
#include "Vell/MenuBar/Appearance/MissionControlDetector.h"

#include <algorithm>

namespace vell {

MenuBarAppearanceManager::MenuBarAppearanceManager(UserDefaults& defaults)
    : MenuBarAppearanceManager(defaults, Environment{}) {
    requireMainActor();
}

MenuBarAppearanceManager::MenuBarAppearanceManager(UserDefaults& defaults, Environment environment)
    : defaults_(defaults), environment_(environment) {
    requireMainActor();
    // Read at once, so that activeSpaceKey has a Space to look up before any notification arrives.
    activeSpaceID.set(currentActiveSpace());
    isReduceTransparencyEnabled.set(currentReduceTransparency());
    if (environment_.windowServer) bridging_ = std::make_unique<Bridging>(*environment_.windowServer);
    // The detector is given a reference to the object bridging_ owns. bridging_ is declared before
    // it in the class, so it is built first and destroyed last.
    if (bridging_ && environment_.workspace && environment_.screens) {
        missionControlDetector_ = std::make_unique<MissionControlDetector>(
            MissionControlDetector::Dependencies{*bridging_, *environment_.workspace, *environment_.screens});
    }
}

MenuBarAppearanceManager::~MenuBarAppearanceManager() { removeOverlayPanels(); }

void MenuBarAppearanceManager::loadConfiguration() {
    requireMainActor();
    const auto stored = [this](Defaults::Key key) { return defaults_.dataValue(Defaults::rawValue(key)); };
    if (const auto data = stored(Defaults::Key::menuBarAppearanceConfigurationV2)) {
        try {
            // This already recomputes while the stored overrides are still unread; the call at the
            // end of the method brings the active Space's override into force. After a decoding
            // error the value held in memory stays as it was.
            setConfiguration(decodeMenuBarAppearanceConfigurationData(*data));
        } catch (const SettingsDecodingError& error) {
            log_.error(std::string("Error decoding menu bar appearance configuration: ") + error.what());
        }
    }
    if (const auto data = stored(Defaults::Key::menuBarAppearanceSpaceOverrides)) {
        try {
            spaceOverrides.set(decodeMenuBarAppearanceSpaceOverridesData(*data));
        } catch (const SettingsDecodingError& error) {
            log_.error(std::string("Error decoding per-Space appearance overrides: ") + error.what());
        }
    }
    // Setting spaceOverrides recomputes nothing by itself, so this call is needed even when both
    // values were read without error.
    updateEffectiveConfiguration();
}

void MenuBarAppearanceManager::saveConfiguration() {
    requireMainActor();
    storeEncoded(Defaults::rawValue(Defaults::Key::menuBarAppearanceConfigurationV2),
                 "Error encoding menu bar appearance configuration: ",
                 [this] { return encodeMenuBarAppearanceConfigurationData(configuration.get()); });
    updateEffectiveConfiguration();
}

void MenuBarAppearanceManager::storeEncoded(std::string_view key, std::string_view failure,
                                            const std::function<PlistData()>& encode) {
    try {
        // The encoder runs before the defaults are touched, so when it throws, the value stored
        // earlier remains.
        defaults_.set(key, encode());
    } catch (const SettingsEncodingError& error) {
        log_.error(std::string(failure) + error.what());
    }
}

void MenuBarAppearanceManager::updateEffectiveConfiguration() {
    requireMainActor();
    // A local copy, because the iterator found below must stay valid until its value has been
    // handed on. The result is set before the panels are reconciled, as they are judged by it.
    const auto overrides = spaceOverrides.get();
    const auto found = overrides.find(activeSpaceKey());
    effectiveConfiguration.set(found != overrides.end() ? found->second : configuration.get());
    reconcileOverlayPanels();
}

std::string MenuBarAppearanceManager::activeSpaceKey() const {
    requireMainActor();
    const SpaceID active = activeSpaceID.get();
    const auto spaces = managedSpaces();
    const auto found =
        std::find_if(spaces.begin(), spaces.end(), [active](const ManagedSpace& space) { return space.spaceID == active; });
    // With Space 7 active and absent from the list, the key is "7"; without a window server it is
    // "0".
    return found != spaces.end() ? found->persistentKey : std::to_string(active);
}

// The subscriptions are collected in a local set and then moved into the member, so a second call
// replaces the earlier ones instead of adding to them.
void MenuBarAppearanceManager::configureCancellables() {
    requireMainActor();
    SubscriptionSet cancellables;
    if (environment_.screens) {
        // Screen changes come in bursts: notifications at 0, 60 and 120 ms are handled once, at
        // about 220 ms.
        cancellables.add(environment_.screens->parameterChanges() |
                         debounce(kNotificationQuietPeriod, RunLoop::main()) |
                         sink([this](const ScreenParametersChange&) { screenParametersDidChange(); }));
    }
    if (environment_.workspace) {
        const auto notified = [this](WorkspaceNotificationKind kind) {
            return environment_.workspace->notifications() |
                   filter([kind](const WorkspaceNotification& notification) { return notification.kind == kind; });
        };
        cancellables.add(notified(WorkspaceNotificationKind::accessibilityDisplayOptionsDidChange) |
                         debounce(kNotificationQuietPeriod, RunLoop::main()) |
                         sink([this](const WorkspaceNotification&) { accessibilityDisplayOptionsDidChange(); }));
        // Not debounced, unlike the others: the configuration in force depends on the active
        // Space, so each notification is handled as it comes.
        cancellables.add(notified(WorkspaceNotificationKind::activeSpaceDidChange) |
                         sink([this](const WorkspaceNotification&) { activeSpaceDidChange(); }));
    }
    cancellables_ = std::move(cancellables);
    // Judged by the configuration in force, as every recomputation judges it: an override that needs panels keeps
    // them through any change of the shared configuration.
    configurationPanelObservation_ =
        configuration.publisher() | debounce(kConfigurationQuietPeriod, RunLoop::main()) |
        sink([this](const MenuBarAppearanceConfigurationV2&) { reconcileOverlayPanels(); });
}

void MenuBarAppearanceManager::activeSpaceDidChange() {
    requireMainActor();
    // Must precede the recomputation, which looks up the override through activeSpaceID.
    activeSpaceID.set(currentActiveSpace());
    updateEffectiveConfiguration();
}

void MenuBarAppearanceManager::accessibilityDisplayOptionsDidChange() {
    requireMainActor();
    isReduceTransparencyEnabled.set(currentReduceTransparency());
}

SpaceID MenuBarAppearanceManager::currentActiveSpace() const {
    return environment_.windowServer ? environment_.windowServer->getActiveSpace() : 0;
}

bool MenuBarAppearanceManager::currentReduceTransparency() const {
    return environment_.workspace && environment_.workspace->accessibilityDisplayShouldReduceTransparency();
}

// The list is requested anew on each call and not kept here. It is empty without a window server,
// which pruning treats like a query that failed.
std::vector<ManagedSpace> MenuBarAppearanceManager::managedSpaces() const {
    return environment_.windowServer ? Bridging(*environment_.windowServer).cgsCopyManagedDisplaySpaces()
                                     : std::vector<ManagedSpace>{};
}

}  // namespace vell
