#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Settings/SpacingProfileSaveScope.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"
#include "Vell/Vocabulary/KnownDisplay.h"
#include "Vell/Vocabulary/PerDisplayScope.h"
#include "Vell/Vocabulary/SpacingApplyMode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class ActiveProfileReapplication;
class ItemSettling;
class MenuBarItemSpacingManager;
struct PerDisplayChange;

// The Zel-bar settings of each display, keyed by display UUID text, with a template for displays without their
// own; the cache of displays seen before; and the settings of the item-spacing feature. Each display's
// `itemSpacingOffset` becomes the system's item spacing while it shows the active menu bar.
//
// Made once, before the managers its spacing reaction drives, loading every key from the application's settings
// (Defaults.h) as it is made. Started later with those managers (start): from then on it follows screen changes
// and the per-display changes of the settings URL scheme, and hands the active display's offset to the spacing
// manager, asking first where a relaunch of applications is due. Lives on the main thread.
//
// Observed fields follow one rule: a value equal to the current one is stored without telling observers; a change
// tells them and runs the field's after-change step (writing its key; for `configurations` also the spacing
// reaction).
class DisplaySettingsManager {
public:
    // One row of the display list.
    struct DisplayInfo {
        std::string id;  // the display UUID text
        std::optional<DisplayID> displayID;  // connected displays only
        std::string name;
        bool hasNotch = false;
        bool isConnected = false;

        bool operator==(const DisplayInfo&) const = default;
    };

    // What the spacing reaction drives, made after the manager: the system's item spacing, the item manager's
    // settling around a relaunch of applications, and the profiles, applied again after one. While the manager
    // acts on them they outlive it.
    struct SpacingTargets {
        MenuBarItemSpacingManager& spacing;
        ItemSettling& settling;
        ActiveProfileReapplication& profiles;
    };

    DisplaySettingsManager(Screens& screens, Bridging bridging, Workspace& workspace,
                           NotificationCenter& notificationCenter, UserDefaults& defaults = Defaults::store(),
                           UserDefaults& systemDefaults = Defaults::currentHostGlobalDomain(),
                           DiagLog log = DiagLog("DisplaySettingsManager"));
    ~DisplaySettingsManager();
    DisplaySettingsManager(const DisplaySettingsManager&) = delete;
    DisplaySettingsManager& operator=(const DisplaySettingsManager&) = delete;

    // Observed fields.
    DisplayConfigurations configurations() const { return configurations_.get(); }
    void setConfigurations(DisplayConfigurations configurations);
    DisplayZelBarConfiguration globalConfiguration() const { return globalConfiguration_.get(); }
    void setGlobalConfiguration(const DisplayZelBarConfiguration& configuration);
    KnownDisplays knownDisplays() const { return knownDisplays_.get(); }
    void setKnownDisplays(KnownDisplays displays);
    bool confirmSpacingRelaunch() const { return confirmSpacingRelaunch_.get(); }
    void setConfirmSpacingRelaunch(bool confirm);
    SpacingProfileSaveScope unconfirmedSpacingProfileScope() const { return unconfirmedSpacingProfileScope_.get(); }
    void setUnconfirmedSpacingProfileScope(SpacingProfileSaveScope scope);
    SpacingApplyMode spacingApplyMode() const { return spacingApplyMode_.get(); }
    void setSpacingApplyMode(SpacingApplyMode mode);
    std::optional<std::string> lastAppliedActiveDisplayUUID() const { return lastAppliedActiveDisplayUUID_.get(); }

    const Observable<DisplayConfigurations>& observableConfigurations() const { return configurations_; }
    const Observable<DisplayZelBarConfiguration>& observableGlobalConfiguration() const { return globalConfiguration_; }
    const Observable<KnownDisplays>& observableKnownDisplays() const { return knownDisplays_; }
    const Observable<bool>& observableConfirmSpacingRelaunch() const { return confirmSpacingRelaunch_; }
    const Observable<SpacingProfileSaveScope>& observableUnconfirmedSpacingProfileScope() const {
        return unconfirmedSpacingProfileScope_;
    }
    const Observable<SpacingApplyMode>& observableSpacingApplyMode() const { return spacingApplyMode_; }
    // Reads "DisplayZelBarConfigurations" again, as the load does: the settings migration writes it after the
    // manager was made. Nothing when nothing is stored.
    void reloadConfigurations() { loadConfigurations(); }

    // Set by the display settings pane around a spacing change it has confirmed with the person itself.
    bool isCommittingUserSpacingChange = false;
    // While true, a change of `configurations` does not start the spacing reaction: set around an assignment of
    // configurations whose offsets are applied elsewhere, and set back to false by whoever set it.
    bool isSpacingReactionSuspended = false;

    // Lookups.
    // The display's entry; the template when it has none or no UUID.
    DisplayZelBarConfiguration configuration(DisplayID display) const;
    DisplayZelBarConfiguration configuration(const std::string& displayUUID) const;
    std::optional<DisplayZelBarConfiguration> storedConfiguration(const std::string& displayUUID) const;
    // Whether some stored entry has the flag on; the template does not count.
    bool anyDisplayUsesZelBar() const;
    bool anyDisplayAlwaysShowsHiddenItems() const;
    // The connected displays, then the known ones that are not connected, each list sorted by name.
    std::vector<DisplayInfo> currentDisplays() const;

    // The display pane.
    // Gives every listed display the whole template; answers their UUID texts.
    std::vector<std::string> applyGlobalConfigurationToAllDisplays();
    void forgetDisplay(const std::string& uuid);
    // Stores the offset, clamped to -16...16, for the active display without the spacing reaction.
    void setItemSpacingOffsetForActiveDisplay(std::int64_t offset);

    // Per-display setters (DisplaySettingsManager+Setters.cpp). Each changes one field of one display's
    // configuration and stores the result as its entry; a scope setter does so display by display, for the
    // connected displays whose Zel-bar use matches the scope, and only for the scope it supports.
    void toggleUseZelBar(const std::string& displayUUID);
    void toggleZelBarForActiveDisplay();
    void setUseZelBar(bool value, const std::string& displayUUID);
    void setUseZelBarForActiveDisplay(bool value);
    void toggleUseVellBarForAlwaysHidden(const std::string& displayUUID);
    void toggleUseVellBarForAlwaysHidden(const PerDisplayScope& scope);
    void setUseVellBarForAlwaysHidden(bool value, const std::string& displayUUID);
    void setUseVellBarForAlwaysHidden(bool value, const PerDisplayScope& scope);
    void setZelBarLocation(ZelBarLocation location, const std::string& displayUUID);
    void setZelBarLocation(ZelBarLocation location, const PerDisplayScope& scope);
    void toggleAlwaysShowHiddenItems(const std::string& displayUUID);
    void toggleAlwaysShowHiddenItems(const PerDisplayScope& scope);
    void setAlwaysShowHiddenItems(bool value, const std::string& displayUUID);
    void setAlwaysShowHiddenItems(bool value, const PerDisplayScope& scope);
    void setZelBarLayout(ZelBarLayout layout, const std::string& displayUUID);
    void setZelBarLayout(ZelBarLayout layout, const PerDisplayScope& scope);
    void setGridColumns(std::int64_t columns, const std::string& displayUUID);
    void setGridColumns(std::int64_t columns, const PerDisplayScope& scope);
    // A per-display change announced by the settings URL scheme.
    void handleExternalChange(const Notification& notification);

    // Live wiring (DisplaySettingsManager+LiveWiring.cpp).
    // Keeps the targets, hands the spacing manager the apply mode, and runs the set-up steps: startObservers,
    // registerConnectedDisplays, seedSpacingManagerOffset.
    void start(const SpacingTargets& targets);
    void startObservers();
    void registerConnectedDisplays();
    void seedSpacingManagerOffset();
    Task<void> handleScreenParametersChange();
    // Hands the active display's offset to the spacing manager, asking first when a relaunch is due.
    void applyActiveDisplaySpacing(const std::string& reason);
    // True to go ahead: without asking when no application would be relaunched or asking is not wanted.
    bool confirmSpacingRelaunchIfNeeded(int offset);
    // Brings the application to the front first, whichever application is active, so that the alert shows there.
    bool presentSpacingRelaunchConfirmation();

    // The system's item spacing, when it is an integer.
    std::optional<std::int64_t> readSystemItemSpacing() const;
    // The UUID text of the display with the active menu bar; none when the window server gives it none.
    std::optional<std::string> activeDisplayUUID() const;

private:
    struct ConnectedDisplay {
        Screen screen;
        std::string uuid;
    };

    // DisplaySettingsManager+Load.cpp
    void load();
    // Answers whether any value is stored under the key.
    bool loadConfigurations();
    void loadGlobalConfiguration();
    void loadKnownDisplays();
    void loadSpacingSettings();
    void seedSpacingOffsetsFromSystemSpacing();

    // Writing a JSON value under `key`; an encoding failure is logged with `failureMessage`.
    void writeJSON(Defaults::Key key, const std::function<PlistData()>& encode, std::string_view failureMessage);

    // A display name without leading and trailing spaces and tabs.
    static std::string trimmedName(const std::string& name);
    // Screens with a UUID, in screen order.
    std::vector<ConnectedDisplay> connectedDisplays() const;
    std::optional<std::string> displayUUID(DisplayID display) const;

    // Setters.
    void updateConfiguration(const std::string& displayUUID,
                             const std::function<void(DisplayZelBarConfiguration&)>& change);
    void updateActiveDisplay(std::string_view warning, const std::function<void(DisplayZelBarConfiguration&)>& change);
    void updateScope(std::string_view operation, const PerDisplayScope& scope, PerDisplayScope::Kind supported,
                     const std::function<void(DisplayZelBarConfiguration&)>& change);
    void apply(const PerDisplayChange& change);

    // Live wiring.
    void setLastAppliedActiveDisplayUUID(std::optional<std::string> uuid);
    // Touches the manager only while the task is not cancelled: it is cancelled when the manager goes.
    Task<void> runSpacingRelaunch(SpacingTargets targets, std::string reason, std::optional<std::string> appliedUUID,
                                  std::optional<std::string> previousUUID);

    Screens& screens_;
    const Bridging bridging_;
    Workspace& workspace_;
    NotificationCenter& notificationCenter_;
    UserDefaults& defaults_;
    UserDefaults& systemDefaults_;
    const DiagLog diagLog_;

    Observable<DisplayConfigurations> configurations_{{}};
    Observable<DisplayZelBarConfiguration> globalConfiguration_{{}};
    Observable<KnownDisplays> knownDisplays_{{}};
    Observable<bool> confirmSpacingRelaunch_{true};
    Observable<SpacingProfileSaveScope> unconfirmedSpacingProfileScope_{SpacingProfileSaveScope::activeProfile};
    Observable<SpacingApplyMode> spacingApplyMode_{SpacingApplyMode::relaunchApps};
    Observable<std::optional<std::string>> lastAppliedActiveDisplayUUID_{std::nullopt};
    SubscriptionSet cancellables_;
    TaskHandle<void> screenParametersTask_;
    // None before the start.
    std::optional<SpacingTargets> targets_;
    // The spacing relaunches under way; those left when the manager goes are cancelled.
    TaskSet spacingRelaunches_;
};

}  // namespace vell
