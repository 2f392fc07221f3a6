#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/ManagedSpace.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearancePartialConfiguration.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class Bridging;
class MenuBarOverlay;
struct MenuBarOverlayHost;
class MissionControlDetector;
class Screens;
class UserDefaults;
class WindowServer;
class Workspace;

// The menu bar's appearance at run time: the shared configuration the user edits, each Space's override, the
// active Space, the configuration in force there, a transient preview and the system's reduce-transparency
// option. Both stored values live in the application's defaults. While the configuration in force draws anything
// over the menu bar, it keeps one overlay panel over each screen's menu bar and the Mission Control detector
// running; none before the application hands it the overlays' host. Main thread only.
class MenuBarAppearanceManager {
public:
    // Where the active Space, the managed Spaces and the notifications come from; a part left out reads as
    // Space 0, no managed Space, no reduced transparency and no notification.
    struct Environment {
        WindowServer* windowServer = nullptr;
        Workspace* workspace = nullptr;
        Screens* screens = nullptr;
    };

    // How long screen-parameter and accessibility-option notifications must stay quiet before they are handled.
    static constexpr Duration kNotificationQuietPeriod = std::chrono::milliseconds(100);
    // How long the shared configuration must stay unchanged before the overlay panels are brought into step.
    static constexpr Duration kConfigurationQuietPeriod = std::chrono::milliseconds(100);

    explicit MenuBarAppearanceManager(UserDefaults& defaults);
    MenuBarAppearanceManager(UserDefaults& defaults, Environment environment);
    // Closes the overlay panels and stops the detector.
    ~MenuBarAppearanceManager();
    MenuBarAppearanceManager(const MenuBarAppearanceManager&) = delete;
    MenuBarAppearanceManager& operator=(const MenuBarAppearanceManager&) = delete;

    // The shared configuration, in force on every Space without an override. Replace it with setConfiguration.
    Observable<MenuBarAppearanceConfigurationV2> configuration{Defaults::defaultAppearanceConfiguration()};
    // Each Space's override by its Space key (activeSpaceKey).
    Observable<MenuBarAppearanceSpaceOverrides> spaceOverrides{MenuBarAppearanceSpaceOverrides{}};
    // The window server's identifier of the active Space.
    Observable<SpaceID> activeSpaceID{0};
    // The configuration in force on the active Space: its override whole, else the shared configuration.
    Observable<MenuBarAppearanceConfigurationV2> effectiveConfiguration{Defaults::defaultAppearanceConfiguration()};
    // What the editor previews; none otherwise. Replace it with setPreviewConfiguration.
    Observable<std::optional<MenuBarAppearancePartialConfiguration>> previewConfiguration{std::nullopt};
    Observable<bool> isReduceTransparencyEnabled{false};
    // At most one a screen, each over its menu bar.
    Observable<std::vector<std::shared_ptr<MenuBarOverlay>>> overlayPanels{{}};

    // What the overlay panels need of the application, held weakly; until it is handed over, no panel is made.
    void setOverlayHost(std::weak_ptr<const MenuBarOverlayHost> host);
    // Runs exactly while panels exist; none without a window server, workspace and screens to watch.
    MissionControlDetector* missionControlDetector() const { return missionControlDetector_.get(); }

    // Stores the shared configuration (observers told only of a change), then saves it and recomputes the
    // configuration in force in every case.
    void setConfiguration(MenuBarAppearanceConfigurationV2 configuration);
    void setPreviewConfiguration(std::optional<MenuBarAppearancePartialConfiguration> preview);

    // Reads "MenuBarAppearanceConfigurationV2", which goes through setConfiguration and so is written back in
    // the current form, then "MenuBarAppearanceSpaceOverrides", then recomputes. What does not read is logged
    // and left stored as it is; an absent key is no error.
    void loadConfiguration();
    void saveConfiguration();
    void updateEffectiveConfiguration();
    // The active Space's persistent key among the managed Spaces, else its identifier in decimal.
    std::string activeSpaceKey() const;
    // Follows the screens, the accessibility display options and the active Space.
    void configureCancellables();

    // Per-Space overrides (MenuBarAppearanceManager+SpaceOverrides.cpp).
    bool hasOverrideForActiveSpace() const;
    // An edit goes to the active Space's override while it has one, else to the shared configuration.
    void setEditedConfiguration(MenuBarAppearanceConfigurationV2 configuration);
    void createOverrideForActiveSpace();
    void removeOverrideForActiveSpace();
    void saveSpaceOverrides();
    void pruneStaleSpaceOverrides(const std::string& keeping);

    // The overlay panels follow these (MenuBarAppearanceManager+OverlayPanels.cpp).
    //
    // Starts from no panels; then, with the host handed over and a configuration that needs them (or `force`),
    // one panel a screen, each asked to show, and the detector started with its probe on the first screen.
    void configureOverlayPanels(const MenuBarAppearanceConfigurationV2& configuration, bool force);
    // Closes every panel and stops the detector.
    void removeOverlayPanels();
    void previewConfigurationDidChange();
    void screenParametersDidChange();
    // Stores the active Space when it changed, then recomputes in every case.
    void activeSpaceDidChange();
    void accessibilityDisplayOptionsDidChange();

private:
    // Keeps, removes or makes the panels by the configuration in force.
    void reconcileOverlayPanels();
    bool needsOverlayPanels(const MenuBarAppearanceConfigurationV2& configuration) const;
    void startMissionControlDetection(const Screen& firstScreen);
    std::vector<Screen> overlayScreens() const;
    // Stores what `encode` gives under `key`; a failure to encode is logged after `failure` and stores nothing.
    void storeEncoded(std::string_view key, std::string_view failure, const std::function<PlistData()>& encode);
    SpaceID currentActiveSpace() const;
    bool currentReduceTransparency() const;
    std::vector<ManagedSpace> managedSpaces() const;

    const DiagLog log_{"MenuBarAppearanceManager"};
    UserDefaults& defaults_;
    const Environment environment_;
    SubscriptionSet cancellables_;
    Subscription configurationPanelObservation_;
    std::weak_ptr<const MenuBarOverlayHost> overlayHost_;
    std::unique_ptr<Bridging> bridging_;
    std::unique_ptr<MissionControlDetector> missionControlDetector_;
};

}  // namespace vell
