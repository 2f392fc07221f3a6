#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Intents/FocusFilters.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/ItemManager/Layout/ActiveProfileLayout.h"
#include "Vell/ItemManager/Layout/LayoutBatchLease.h"
#include "Vell/Profiles/FocusFilter/ProfileFileSizes.h"
#include "Vell/Profiles/Profile.h"
#include "Vell/Profiles/ProfileApplyContext.h"
#include "Vell/Profiles/ProfileApplyTargets.h"
#include "Vell/Profiles/ProfileCaptureSources.h"
#include "Vell/Profiles/ProfileDecoder.h"
#include "Vell/Profiles/ProfileEncoder.h"
#include "Vell/Profiles/ProfileImport.h"
#include "Vell/Profiles/ProfileReadError.h"
#include "Vell/Settings/HookPhase.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vell {

class Hotkey;
class Platform;
struct ProfileApplyRun;

// The profiles: named sets of settings and layouts, one of them active, each stored in its own file in the
// profiles folder, named by its UUID in upper case followed by ".json", and listed in the manifest "profiles.json"
// beside them. Every file is written through the one encoder, atomically, and read through the one decoder.
// Operations the person starts throw, naming what failed; a manifest that cannot be written is only logged, the
// list in memory keeping the change. Lives on the main thread.
class ProfileManager : public ActiveProfileLayout {
public:
    // What applying a profile changes, made before the manager's set-up; while the manager lives, they do.
    using ApplyTargets = ProfileApplyTargets;

    // The folder defaults to "Vell/Profiles" in the application-support folder. Creates the folder when it is
    // missing (logged when that fails; the manager goes on and each later write reports its own error), removes
    // what interrupted writes left in it, then loads the manifest. Applying a profile writes the application's
    // standard settings.
    explicit ProfileManager(std::optional<std::filesystem::path> profilesDirectory = std::nullopt,
                            UserDefaults* defaults = nullptr);
    // Its task handles cancel the observers of the system and the applies in flight, none of which may outlive
    // the manager they report to; the profile hotkeys, which the settings pane may keep, lose its handlers.
    virtual ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // The manifest in memory, in the manager's order; new entries go at the end. The manager's own changes go
    // through setProfiles.
    Observable<std::vector<ProfileMetadata>> profiles{{}};
    Observable<std::optional<UUID>> activeProfileID{std::nullopt};
    // The observers that automatic switching installs.
    TaskHandle<> screenParametersTask;
    TaskHandle<> focusFilterActivatedTask;
    TaskHandle<> focusFilterDeactivatedTask;
    TaskHandle<> spaceChangeTask;
    // What automatic switching last acted on.
    Observable<std::optional<std::string>> lastActiveDisplayUUID{std::nullopt};
    Observable<std::optional<std::string>> lastActiveSpaceKey{std::nullopt};
    Observable<bool> focusFilterActive{false};
    // The layout apply of a profile; running while it is set and not finished.
    TaskHandle<> layoutTask;
    bool isApplyingLayout() const { return layoutTask && !layoutTask.isFinished(); }
    bool hasActiveProfile() const override { return activeProfileID.get().has_value(); }
    Task<void> layoutApplied() override;
    // An apply clears layoutTask only while this still holds the value it started with.
    Observable<std::uint64_t> layoutGeneration{0};
    // The registered hotkey of each profile.
    Observable<std::map<UUID, std::shared_ptr<Hotkey>>> profileHotkeys{{}};
    // The profile each profile hotkey applies, by the hotkey's identity.
    std::map<const Hotkey*, UUID> hotkeyProfileMap;

    // The start-up, once, from the application's set-up task (ProfileManager+Setup.cpp), in order: keeps what
    // applying a profile changes (until then an apply changes nothing) and the system that switching follows,
    // which both outlive the manager; takes the active menu bar's display as
    // the last one acted on, registers the profile hotkeys, repairs the stored layouts once per build, observes
    // the system, and starts the check of the Focus filter the system holds at start-up. The system's requests
    // to perform the Focus filter are carried out from then on.
    void performSetup(const ApplyTargets& targets, Platform& platform);

    // Automatic switching (ProfileManager+Switching.cpp). A Focus filter that holds a profile wins over display
    // and Space changes; a Space's association wins over its display's; the first manifest entry wins among equal
    // associations; switching to the active profile does nothing. Notices only hint: what they carry is ignored.
    // Each runs only once the manager is set up.
    //
    // Installs the four observers, replacing any: screen parameters (1.5 s quiet), the Focus filter turning on
    // and off (0.5 s each) and the active Space (0.75 s).
    void observeSystemChanges();
    Task<void> handleActiveDisplayChange();
    Task<void> handleActiveSpaceChange();
    Task<void> handleFocusFilterActivated();
    Task<void> handleFocusFilterDeactivated();
    // The Focus filter's profile first, then the active Space's association, then the display's.
    Task<void> checkFocusFilterAtStartup();
    // The first entry tied to the display (or, below, the Space) made active; nothing when none is.
    Task<void> autoSwitchForDisplayUUID(const std::string& displayUUID);
    Task<void> autoSwitchForSpaceKey(const std::string& spaceKey);
    // The first entry, in manifest order, tied to the display.
    std::optional<ProfileMetadata> profileForDisplayUUID(const std::string& displayUUID) const;

    // Profile hotkeys (ProfileManager+Hotkeys.cpp). Replaces every profile hotkey with a new one per profile,
    // bound to the combination stored under "ProfileHotkeys" for it, after dropping the stored entries of
    // profiles that are gone. A combination is installed before the change handler, so a rebuild writes nothing
    // through it. Nothing before the set-up.
    void rebuildProfileHotkeys();
    // Stores or removes the hotkey's combination under the profile's id, and binds or unbinds the hotkey.
    void profileHotkeyDidChange(const Hotkey& hotkey, const UUID& profileID);

    const std::filesystem::path& profilesDirectory() const { return profilesDirectory_; }
    const std::filesystem::path& manifestFile() const { return manifestFile_; }
    // The file of the profile with `id`, in this manager's folder or in `folder`.
    std::filesystem::path profileFile(const UUID& id) const { return profileFile(profilesDirectory_, id); }
    static std::filesystem::path profileFile(const std::filesystem::path& folder, const UUID& id);
    // Writes the profile's file in `folder` through the encoder, atomically. Any thread.
    static void writeProfileFile(const std::filesystem::path& folder, const Profile& profile);
    const ProfileDecoder& decoder() const { return decoder_; }
    const ProfileEncoder& encoder() const { return encoder_; }
    // The profile in its file, decoded with the decoder, with the id the file is named by; ProfileReadError when
    // the file cannot be read, ProfileDecodingError when it does not decode.
    Profile loadProfile(const UUID& id) const;

    // Stores the list (an equal one without notifying) and registers the profile hotkeys again.
    void setProfiles(std::vector<ProfileMetadata> entries);

    // Creates the profiles folder when nothing is at its path; logs when that fails.
    void ensureProfilesDirectory() const;
    // The list from the manifest: empty, silently, when there is none. An entry that does not read is skipped
    // and logged, the others kept; a manifest that is no list, or that lost an entry, is copied aside as
    // "profiles.json.corrupt-" and the UTC time before the next save replaces it.
    void loadManifest();
    // Writes the list, in order; logs when it cannot.
    void saveManifest();

    // Writes the profile's file, then brings its entry's `modifiedAt` to the profile's and saves the manifest.
    void saveProfile(const Profile& profile);
    // Removes the profile's file (one already gone is logged and passed over) and its entry, then saves the
    // manifest. Neither the active profile nor an apply in flight is touched.
    void deleteProfile(const UUID& id);
    // Stores `name` exactly as given in the profile's file and entry, with `modifiedAt` now.
    void renameProfile(const UUID& id, const std::string& name);
    // Stores a copy of the profile under a fresh id and `name`, both dates now, its hooks but no associations,
    // appended to the list.
    void duplicateProfile(const UUID& id, const std::string& name);

    // Whether a profile chosen in a menu is applied: not while a profile's layout is being applied, and not the
    // active profile again.
    bool acceptsMenuChoice(const UUID& id) const;
    // Makes the profile with `id` active and applies it, with the profile active until now as the previous one.
    void switchToProfile(const UUID& id, const Profile& profile);

    // Applies the profile, given the profile that was active before (its caller has made the profile active) and
    // whether the apply follows the sort of one section; returns at once, before anything is applied
    // (ProfileManager+Apply.cpp). Logs "applyProfile entered: name=" and the name, cancels the steps of the apply
    // under way, advances layoutGeneration, takes an explicit-profile lease of the item manager and the apply's
    // context, and starts the apply in layoutTask: the global and the profile's pre hook, the settings push, the
    // spacing step, the layout, the profile's and the global post hook, each hook told of the change. Steps
    // cancelled by a newer apply stop at their next checkpoint between these, and the apply then releases its
    // lease while it is current, after ending the settling of a spacing step cut short; only the apply of the
    // current generation clears layoutTask at its end. The apply's own task is cancelled only as the manager
    // goes, and then touches nothing more. Before the set-up nothing is applied.
    virtual void applyProfile(const Profile& profile, std::optional<UUID> previousProfileID, bool afterSectionSort);
    // What runs the apply's hooks; copied into each apply when it starts.
    ProfileHookRun hookRun = &HookRunner::run;
    // Each time a profile has written the per-item hotkeys, at once.
    Publisher<std::monostate> itemHotkeysWrites() const { return itemHotkeysWritten_.publisher(); }

    // Pushes the profile's settings into the live settings, in one pass that never suspends
    // (ProfileManager+SettingsPush.cpp): the general and advanced settings; the profile's hotkeys under
    // "Hotkeys" as it holds them; every global hotkey assigned its combination from them, none for an action they
    // lack, while one that does not decode is logged and keeps its binding; the template and, with the display
    // settings' spacing reaction suspended, the per-display configurations, then the two spacing preferences;
    // the appearance; the item names, and the item hotkeys (an empty dictionary for none), which are then loaded
    // anew; and the new-items placement when the profile has one.
    void applyProfileSettings(const Profile& profile, const ApplyTargets& targets);

    // The spacing step of an apply (ProfileManager+Spacing.cpp): brings the system's item spacing to the active
    // display's configured offset (not a finite number: 0; clamped to -16...16, rounded half away from zero),
    // asking first where a relaunch is due, with the item manager's settling around it. A display without UUID,
    // or a declined relaunch, changes nothing (a decline writes the spacing in force back to the display). False,
    // touching nothing more, once the spacing was cut short by a cancellation: the step's task cancelled (by a
    // newer apply, or as the manager goes with its targets) or a cancellation error of the spacing manager's.
    static Task<bool> applyProfileSpacing(ApplyTargets targets, std::string profileName);
    // The end of an apply whose spacing step was cut short while its targets are still there: the settling ended
    // and `lease` released while current.
    static void endCutShortProfileSpacing(const ApplyTargets& targets, const LayoutBatchLease& lease);

    // Applies the active profile again from its file, with itself as the previous profile; `afterSectionSort`
    // when the person has just sorted a section. Nothing before the set-up or while no profile is active; a file
    // that cannot be read or decoded is logged ("reapplyActiveProfile failed: ") and changes nothing.
    void reapplyActiveProfile(bool afterSectionSort) override;
    // The name of the manifest's first entry with `id`.
    std::optional<std::string> profileName(const UUID& id) const;

    // Capturing the live state (ProfileManager+Capture.cpp). Every operation runs on the main thread and writes
    // synchronously.
    //
    // Overwrites the profile's snapshots, global hotkeys, display settings and appearance with the live ones;
    // leaves its identity, dates, layout and hooks. Writes nothing.
    void captureCurrentSettings(Profile& profile, AppSettings& settings,
                                const MenuBarAppearanceManager& appearance) const;
    // The stored layout values (a missing or ill-formed one read as empty) with the live order of the item
    // cache, its inversion and the new-items placement.
    MenuBarLayoutSnapshot captureLayoutSnapshot(MenuBarItemManager& itemManager) const;
    // Stores a new profile made from the live state, its file before its entry; not made active.
    void createProfile(const std::string& name, const ProfileCaptureSources& sources);
    // Replaces the stored profile's captured state with the live one, keeping its identity, name, creation date,
    // associations and hooks, makes it active and re-arms the item manager with its layout. Nothing for an id
    // without entry. A failure after the stand-in profile was stored leaves it listed.
    void updateProfileFromCurrentState(const UUID& id, const ProfileCaptureSources& sources);
    // Replaces only the stored layout with the live one; re-arms the item manager when the profile is active.
    void refreshProfileLayout(const UUID& id, MenuBarItemManager& itemManager);

    // Targeted edits of stored profiles (ProfileManager+StoredEdits.cpp).
    //
    // Writes one section's identifiers ("visible", "hidden" or "alwaysHidden") into the active profile's saved
    // order and item order (made from the saved order when it has none). False without an active profile, and,
    // logged, when the file cannot be read or written.
    bool updateActiveProfileSectionOrder(const std::string& sectionKey,
                                         const std::vector<std::string>& identifiers) override;
    // Sets the display's item spacing, clamped to -16...16, in every profile; a profile without the display gets
    // it with the built-in configuration. Every file is read before any is written: an unreadable one throws and
    // changes nothing; a write failure throws, the profiles written before it staying changed.
    void setSpacingOffsetInAllProfiles(const std::string& displayUUID, double offset);
    // Sets the global display configuration of every profile, and, with `replaceListedDisplays`, that of every
    // display a profile lists. Reads and writes as the spacing edit does.
    void applyGlobalDisplayConfigurationToAllProfiles(const DisplayZelBarConfiguration& configuration,
                                                      bool replaceListedDisplays);
    // The profile's hooks; none when it has none or its file does not read.
    ProfileAutomation loadAutomation(const UUID& id) const;
    // Sets or, with none, removes the hook of `phase`; a profile left without hooks stores none.
    void saveAutomation(std::optional<HookScript> hook, HookPhase phase, const UUID& id);

    // The stored layouts brought into the current form (ProfileManager+LayoutRepair.cpp).
    //
    // Repairs them when the bundle's build ("CFBundleVersion", else "unknown") differs from the one stored under
    // "ProfileLayoutRepairBuild", then stores the build, whatever the repair met.
    void repairPersistedLayoutsIfNeeded(const MenuBarItemManager& itemManager, const Bundle& bundle = Bundle::main());
    // Canonicalises and cleans each listed profile's orders and keeps only the map's identifiers that the cleaned
    // order lists, rewriting a file only when its layout changed. The number of files rewritten; never throws.
    std::size_t repairPersistedLayouts(const MenuBarItemManager& itemManager);

    // Export, import and the associations (ProfileManager+Export.cpp, ProfileManager+Associations.cpp).
    //
    // Writes a bundle of the one profile with its display association, atomically; a profile without entry goes
    // without. Throws when the profile does not read or the bundle cannot be written.
    void exportProfile(const UUID& id, const std::filesystem::path& file) const;
    // A bundle of every profile that reads, in manifest order, with both associations; each one left out is
    // logged. None only when the bundle cannot be encoded.
    std::optional<std::string> exportAllProfiles() const;
    // Stores every profile of the bundle in `file` as a new one (a fresh id, its name cleaned, both dates now)
    // with its hooks turned off, then ties it to its display and Space, taking them from other profiles
    // (ProfileManager+Import.cpp). The file is read, checked and its profiles written on a worker thread, within
    // `importBounds`; back on the main thread the list changes once and the manifest is written once. A file
    // beyond the bounds (ProfileImportError), one that cannot be read or a bundle that does not decode is thrown
    // before anything changes; a profile that cannot be written is thrown once the manifest lists those stored
    // before it. Answers the number of hooks turned off, which the person turns on one by one. Started on the
    // main loop; OwnerGoneError once the manager has gone meanwhile.
    Task<std::size_t> importProfiles(std::filesystem::path file);
    // What one import takes.
    ProfileImportBounds importBounds;
    // Ties the display (or, below, the Space) to the profile alone, taking it from any other; with none, unties
    // the profile's. Each change of an entry is observed on its own; the manifest is written also for an id
    // without entry.
    void setDisplayAssociation(const std::optional<std::string>& displayUUID,
                               const std::optional<std::string>& displayName, const UUID& id);
    void setSpaceAssociation(const std::optional<std::string>& spaceKey, const std::optional<std::string>& spaceName,
                             const UUID& id);
    // Unties the display from every profile and writes the manifest.
    void clearDisplayAssociation(const std::string& displayUUID);
    // The first entry, in manifest order, tied to the Space.
    std::optional<ProfileMetadata> profileForSpaceKey(const std::string& spaceKey) const;

private:
    // The whole file; ProfileReadError saying why when it cannot be read, is no regular file or is larger than
    // the bound.
    static std::string fileContents(const std::filesystem::path& file,
                                    std::size_t maximumSize = kMaximumStoredProfileFileSize);
    void writeProfileFile(const Profile& profile) const { writeProfileFile(profilesDirectory_, profile); }
    // Appends the stored profiles of an import to the list with their associations, in one change, and saves the
    // manifest.
    void listImportedProfiles(const std::vector<ProfileExportEntry>& imported);
    // Ties the display and the Space of the imported entry to the profile it was stored as, the last entry of
    // `entries`, taking them from every other.
    static void tieImportedAssociations(std::vector<ProfileMetadata>& entries, const ProfileExportEntry& imported);
    // Copies a damaged manifest aside once, before it is first replaced; false when that failed.
    bool preserveDamagedManifest();
    // The profile from its file; none, logged at ERROR as `failure` followed by the error, when it does not read.
    std::optional<Profile> loadProfileOrLog(const UUID& id, std::string_view failure) const;
    // The common end of both switching actions: the entry made active and applied from its file, unless it is
    // active already; `reason` ends the log line, `failure` begins the one of a file that does not read.
    void switchAutomatically(const ProfileMetadata& entry, const std::string& reason, std::string_view failure);
    // The start-up's choice when no Focus filter holds a profile: the active Space's association, else the
    // display's.
    Task<void> switchAtStartupWithoutFocusFilter();
    // The system performs the Focus filter with this value.
    void performFocusFilter(const FocusFilterValue& value);
    // Reads every listed profile, then changes and writes each in manifest order with one modification time,
    // then brings their entries' dates up to date and saves the manifest.
    void editAllProfiles(const std::function<void(Profile&)>& edit);
    // Takes the manager's change handlers off the profile hotkeys, which may outlive it in the settings pane.
    void dropProfileHotkeyHandlers();

    const DiagLog log_{"ProfileManager"};
    // What the imports under way ask once they are back from their worker thread.
    const Lifetime lifetime_;
    UserDefaults& defaults_;
    PassthroughSubject<std::monostate> itemHotkeysWritten_;
    const ProfileEncoder encoder_{};
    const ProfileDecoder decoder_{};
    const std::filesystem::path profilesDirectory_;
    const std::filesystem::path manifestFile_;
    // The manifest on disk did not read whole and has not been copied aside yet.
    bool manifestNeedsPreserving_ = false;
    // Given by the set-up.
    std::optional<ApplyTargets> targets_;
    Platform* platform_ = nullptr;
    std::optional<Subscription> focusFilterRequests_;
    // The Focus Filter check of the set-up, cancelled if the manager goes first.
    TaskSet startupCheck_;
    // The apply under way, whose steps a newer apply cancels (ProfileManager+Apply.cpp).
    std::shared_ptr<ProfileApplyRun> applyUnderWay_;
    // The applies a newer one superseded, until they have ended what their steps left: cancelled only as the
    // manager goes.
    TaskSet supersededApplies_;
};

}  // namespace vell
