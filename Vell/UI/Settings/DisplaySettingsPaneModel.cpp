/*
 * Turns what the user does to display options, spacing and the template into writes on the display
 * settings and, where a profile is active, on profiles. A display's slider movement first lives as
 * a draft; a request method then either records a pending change for the view to confirm or goes
 * straight to the apply path, and both ways end in the same commit helpers. The commit comes
 * before the profile save, because that save may capture the live settings, and a failed save puts
 * the former values back. State changes end in changed(), which lets the view read the model
 * again.
 */
#include "Vell/UI/Settings/DisplaySettingsPaneModel.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/MemberBinding.h"
#include "Vell/Profiles/ProfileManager.h"

#include <algorithm>
#include <exception>

namespace vell {

namespace {

constexpr const char* kMenuBarMovedMessage =
    "The menu bar moved to another display while the confirmation was open. The spacing change was cancelled.";

// Bounds an offset before it is stored: 20 becomes 16 and -20 becomes -16, while 7 passes as it
// is, since the slider's step is not enforced here.
double clampedSpacing(double offset) {
    return std::clamp(offset, DisplaySettingsPaneModel::kMinimumSpacing, DisplaySettingsPaneModel::kMaximumSpacing);
}

// The six option bindings over one whole configuration, the columns kept to their range.
ZelBarOptionBindings optionBindingsOver(const ViewBinding<DisplayZelBarConfiguration>& whole) {
    ViewBinding<std::int64_t> columns = memberBinding(whole, &DisplayZelBarConfiguration::gridColumns);
    // The old setter is copied into the new one before the assignment replaces it; calling
    // columns.set from inside would make the setter call itself. Reading is not clamped, only
    // writing: 12 is stored as 10 and 1 as 2.
    columns.set = [set = columns.set](std::int64_t value) {
        set(std::clamp(value, DisplaySettingsPaneModel::kMinimumColumns, DisplaySettingsPaneModel::kMaximumColumns));
    };
    return {.alwaysShowHiddenItems = memberBinding(whole, &DisplayZelBarConfiguration::alwaysShowHiddenItems),
            .useZelBar = memberBinding(whole, &DisplayZelBarConfiguration::useZelBar),
            .useVellBarForAlwaysHidden = memberBinding(whole, &DisplayZelBarConfiguration::useVellBarForAlwaysHidden),
            .zelBarLocation = memberBinding(whole, &DisplayZelBarConfiguration::zelBarLocation),
            .zelBarLayout = memberBinding(whole, &DisplayZelBarConfiguration::zelBarLayout),
            .gridColumns = std::move(columns)};
}

}  // namespace

DisplaySettingsPaneModel::DisplaySettingsPaneModel(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    requireMainActor();
}

// The pick is kept even while its display is missing from the list, so a display that comes back
// is shown again without a new pick. An empty list gives no display.
std::optional<DisplaySettingsPaneModel::DisplayInfo> DisplaySettingsPaneModel::selectedDisplay() const {
    requireMainActor();
    const std::vector<DisplayInfo> displays = displaySettings().currentDisplays();
    if (displays.empty()) return std::nullopt;
    const auto picked = std::ranges::find_if(
        displays, [&](const DisplayInfo& display) { return selectedDisplayID_ && display.id == *selectedDisplayID_; });
    return picked != displays.end() ? *picked : displays.front();
}

// The ID is not checked against the list; selectedDisplay() falls back to the first entry when it
// finds no match.
void DisplaySettingsPaneModel::selectDisplay(std::string id) {
    requireMainActor();
    selectedDisplayID_ = std::move(id);
    changed();
}

// A set with no badge becomes nullopt, so the view can leave out the badge row altogether. Custom
// means that an entry is stored, even one whose values equal the template's.
std::optional<DisplaySettingsPaneModel::Badges> DisplaySettingsPaneModel::badges(const DisplayInfo& display) const {
    requireMainActor();
    const Badges badges{.isCustom = displaySettings().storedConfiguration(display.id).has_value(),
                        .hasNotch = display.hasNotch,
                        .isDisconnected = !display.isConnected};
    if (badges == Badges{}) return std::nullopt;
    return badges;
}

// Keeps a copy, so the confirmation can still name the display if the list changes while it is
// open.
void DisplaySettingsPaneModel::requestRemoval(const DisplayInfo& display) {
    requireMainActor();
    pendingDisplayRemoval_ = display;
    changed();
}

void DisplaySettingsPaneModel::removePendingDisplay() {
    requireMainActor();
    if (!pendingDisplayRemoval_) return;
    // The record is emptied before the display is forgotten, so a reaction to forgetDisplay()
    // already finds no removal pending. The local copy keeps the ID for the steps below.
    const DisplayInfo removed = *std::exchange(pendingDisplayRemoval_, std::nullopt);
    displaySettings().forgetDisplay(removed.id);
    // An empty pick equals no ID, so removing a display that was shown only by default leaves the
    // pick empty. The list is read after the forgetting, because its first entry may have changed.
    if (selectedDisplayID_ == removed.id) {
        const std::vector<DisplayInfo> displays = displaySettings().currentDisplays();
        selectedDisplayID_ = displays.empty() ? std::nullopt : std::optional(displays.front().id);
    }
    changed();
}

void DisplaySettingsPaneModel::closeRemoval() {
    requireMainActor();
    pendingDisplayRemoval_.reset();
    changed();
}

// Drops only the question. The draft stays; discardSpacingDraft() is what returns the slider to
// the saved value.
void DisplaySettingsPaneModel::closeSpacingApply() {
    requireMainActor();
    pendingSpacingApply_.reset();
    changed();
}

void DisplaySettingsPaneModel::closeGlobalApply() {
    requireMainActor();
    pendingGlobalApply_.reset();
    changed();
}

void DisplaySettingsPaneModel::dismissError() {
    requireMainActor();
    errorMessage_.reset();
    showingError_ = false;
    changed();
}

// The closures capture the settings manager and a copy of the UUID rather than the model, so they
// depend on the manager's lifetime and not on the caller's string.
ZelBarOptionBindings DisplaySettingsPaneModel::optionBindings(const std::string& displayUUID) {
    requireMainActor();
    DisplaySettingsManager& settings = displaySettings();
    return optionBindingsOver({[&settings, displayUUID] { return settings.configuration(displayUUID); },
                               [&settings, displayUUID](DisplayZelBarConfiguration configuration) {
                                   // The full map is read at write time, so the other displays'
                                   // newest entries are written back with this one. A display
                                   // without an entry gains one here, holding its whole effective
                                   // configuration.
                                   DisplayConfigurations all = settings.configurations();
                                   all[displayUUID] = configuration;
                                   settings.setConfigurations(std::move(all));
                               }});
}

ZelBarOptionBindings DisplaySettingsPaneModel::globalOptionBindings() {
    requireMainActor();
    DisplaySettingsManager& settings = displaySettings();
    return optionBindingsOver({[&settings] { return settings.globalConfiguration(); },
                               [&settings](DisplayZelBarConfiguration configuration) {
                                   settings.setGlobalConfiguration(configuration);
                               }});
}

bool DisplaySettingsPaneModel::isActiveMenuBarDisplay(const std::string& displayUUID) const {
    return displaySettings().activeDisplayUUID() == displayUUID;
}

double DisplaySettingsPaneModel::savedSpacing(const std::string& displayID) const {
    return displaySettings().configuration(displayID).itemSpacingOffset;
}

// With 4 saved and a draft of 6, current is 6 and the row counts as changed. Without a draft both
// are 4, and a display that hosts the menu bar can then be reset but has nothing to apply.
DisplaySettingsPaneModel::SpacingRow DisplaySettingsPaneModel::spacingRow(const std::string& displayUUID) const {
    requireMainActor();
    const double saved = savedSpacing(displayUUID);
    const auto draft = draftSpacing_.find(displayUUID);
    return {.saved = saved,
            .current = draft != draftSpacing_.end() ? draft->second : saved,
            .isActive = isActiveMenuBarDisplay(displayUUID)};
}

ViewBinding<double> DisplaySettingsPaneModel::spacingBinding(const std::string& displayUUID) {
    requireMainActor();
    return {[this, displayUUID] { return spacingRow(displayUUID).current; },
            [this, displayUUID](double value) {
                // Kept as the slider gives it; the clamp comes with the write in commitSpacing().
                draftSpacing_[displayUUID] = value;
                changed();
            }};
}

double DisplaySettingsPaneModel::globalSpacing() const {
    requireMainActor();
    const auto draft = draftSpacing_.find(kGlobalDraftKey);
    return draft != draftSpacing_.end() ? draft->second : displaySettings().globalConfiguration().itemSpacingOffset;
}

ViewBinding<double> DisplaySettingsPaneModel::globalSpacingBinding() {
    requireMainActor();
    return {[this] { return globalSpacing(); },
            [this](double value) {
                // The draft is set before the template, so code that reads globalSpacing() during
                // the template write already gets the new value.
                draftSpacing_[kGlobalDraftKey] = value;
                DisplayZelBarConfiguration configuration = displaySettings().globalConfiguration();
                configuration.itemSpacingOffset = clampedSpacing(value);
                displaySettings().setGlobalConfiguration(configuration);
                changed();
            }};
}

void DisplaySettingsPaneModel::followSavedSpacing(const std::string& displayUUID) {
    requireMainActor();
    follow(displayUUID, savedSpacing(displayUUID));
}

void DisplaySettingsPaneModel::followSavedGlobalSpacing() {
    requireMainActor();
    follow(kGlobalDraftKey, displaySettings().globalConfiguration().itemSpacingOffset);
}

// Compares the saved value with the one last drawn. The first call for a key only records it, so a
// draft made earlier survives. If 0 was drawn and 4 is now saved, a draft of 6 becomes 4; if 4 was
// drawn and is still saved, the 6 stays. It does not call changed(), since it runs while a row is
// being drawn and would ask for another update.
void DisplaySettingsPaneModel::follow(const std::string& key, double saved) {
    const auto drawn = drawnSaved_.find(key);
    const bool savedChanged = drawn != drawnSaved_.end() && drawn->second != saved;
    drawnSaved_[key] = saved;
    if (savedChanged) draftSpacing_[key] = saved;
}

// Asks first only when confirmation is on and the apply mode relaunches apps; any other
// combination goes directly to applySpacing().
void DisplaySettingsPaneModel::requestSpacingApply(const DisplayInfo& display, double offset) {
    requireMainActor();
    const std::optional<UUID> activeProfileID = dependencies_.profiles.activeProfileID.get();
    const bool active = isActiveMenuBarDisplay(display.id);
    // A display without the menu bar can still be changed while a profile is active. With neither,
    // the request is dropped and the draft stays.
    if (!active && !activeProfileID) return;
    if (displaySettings().confirmSpacingRelaunch() &&
        displaySettings().spacingApplyMode() == SpacingApplyMode::relaunchApps) {
        // The profile is noted now, so the confirmation saves to the one that was active when the
        // user asked, even if another becomes active while the sheet is open.
        pendingSpacingApply_ = PendingSpacingApply{
            .displayID = display.id,
            .displayName = display.name,
            .offset = offset,
            .isActiveDisplay = active,
            .activeProfileID = activeProfileID,
            .activeProfileName = activeProfileID ? profileName(*activeProfileID).value_or("") : std::string()};
        changed();
        return;
    }
    applySpacing(display.id, offset, activeProfileID);
}

// Sets the draft along with the stored offset, so the row stops counting as changed: after
// applying 6, draft and saved value are both 6. The undo steps call this with the former offset,
// which moves the slider back too.
void DisplaySettingsPaneModel::commitSpacing(double offset, const std::string& displayID) {
    requireMainActor();
    draftSpacing_[displayID] = offset;
    // Starts from the effective configuration, so the other options keep their present values when
    // the display had no entry yet.
    DisplayZelBarConfiguration configuration = displaySettings().configuration(displayID);
    configuration.itemSpacingOffset = clampedSpacing(offset);
    DisplayConfigurations all = displaySettings().configurations();
    all[displayID] = configuration;
    writeCommitting([&] { displaySettings().setConfigurations(std::move(all)); });
    changed();
}

void DisplaySettingsPaneModel::applySpacing(const std::string& displayID, double offset,
                                            std::optional<UUID> activeProfileID) {
    requireMainActor();
    // Has to be read before the commit overwrites it, because the undo needs it.
    const double previous = savedSpacing(displayID);
    commitSpacing(offset, displayID);
    if (!activeProfileID) return;
    saveOrUndo(
        [&] {
            // The all-profiles scope passes on just this display's offset. The other branch
            // rewrites the active profile from the live settings, which hold the new offset by
            // now.
            if (displaySettings().unconfirmedSpacingProfileScope() == SpacingProfileSaveScope::allProfiles) {
                dependencies_.profiles.setSpacingOffsetInAllProfiles(displayID, offset);
            } else {
                saveCurrentSettingsToProfile(*activeProfileID);
            }
        },
        [&] { commitSpacing(previous, displayID); });
}

// Checks again at confirmation what may have changed since the request. On refusal the draft
// returns to the saved value, so the slider does not keep showing the cancelled offset.
bool DisplaySettingsPaneModel::validatePendingSpacingApply(const PendingSpacingApply& pending) {
    requireMainActor();
    if (isActiveMenuBarDisplay(pending.displayID)) return true;
    draftSpacing_[pending.displayID] = savedSpacing(pending.displayID);
    showError(localized(kMenuBarMovedMessage));
    return false;
}

// The record behind `pending` must stay valid for the whole call: commitSpacing() runs the change
// callback, and the save and the undo read the record after that.
void DisplaySettingsPaneModel::confirmSpacingApplyUpdatingActiveProfile(const PendingSpacingApply& pending) {
    requireMainActor();
    if (!validatePendingSpacingApply(pending)) return;
    if (!pending.activeProfileID) {
        commitSpacing(pending.offset, pending.displayID);
        return;
    }
    const double previous = savedSpacing(pending.displayID);
    commitSpacing(pending.offset, pending.displayID);
    saveOrUndo([&] { saveCurrentSettingsToProfile(*pending.activeProfileID); },
               [&] { commitSpacing(previous, pending.displayID); });
}

// Does not look at the noted profile, since the save addresses all profiles by display ID.
void DisplaySettingsPaneModel::confirmSpacingApplyUpdatingAllProfiles(const PendingSpacingApply& pending) {
    requireMainActor();
    if (!validatePendingSpacingApply(pending)) return;
    const double previous = savedSpacing(pending.displayID);
    commitSpacing(pending.offset, pending.displayID);
    saveOrUndo([&] { dependencies_.profiles.setSpacingOffsetInAllProfiles(pending.displayID, pending.offset); },
               [&] { commitSpacing(previous, pending.displayID); });
}

void DisplaySettingsPaneModel::confirmSpacingApplyWithoutProfile(const PendingSpacingApply& pending) {
    requireMainActor();
    if (validatePendingSpacingApply(pending)) commitSpacing(pending.offset, pending.displayID);
}

void DisplaySettingsPaneModel::discardSpacingDraft(const PendingSpacingApply& pending) {
    requireMainActor();
    draftSpacing_[pending.displayID] = savedSpacing(pending.displayID);
    changed();
}

std::optional<std::string> DisplaySettingsPaneModel::profileName(const UUID& id) const {
    return dependencies_.profiles.profileName(id);
}

// Loads the stored profile first, so that what the capture does not fill is carried over. A change
// must be committed before this call, because the capture takes the live settings and knows
// nothing of a pending value.
void DisplaySettingsPaneModel::saveCurrentSettingsToProfile(const UUID& id) {
    requireMainActor();
    Profile profile = dependencies_.profiles.loadProfile(id);
    dependencies_.captureCurrentSettings(profile);
    profile.modifiedAt = WallClock::now();
    dependencies_.profiles.saveProfile(profile);
}

// Compares whole effective configurations, so a display whose own entry equals the template does
// not count as differing. An empty list gives false.
bool DisplaySettingsPaneModel::hasDisplaysDifferingFromTemplate() const {
    requireMainActor();
    const DisplayZelBarConfiguration global = displaySettings().globalConfiguration();
    return std::ranges::any_of(displaySettings().currentDisplays(), [&](const DisplayInfo& display) {
        return !(displaySettings().configuration(display.id) == global);
    });
}

// Unlike requestSpacingApply(), this asks whenever confirmation is on, whatever the apply mode.
// The count covers the listed displays, connected or not.
void DisplaySettingsPaneModel::requestGlobalApply() {
    requireMainActor();
    const auto displayCount = static_cast<std::int64_t>(displaySettings().currentDisplays().size());
    const std::optional<UUID> activeProfileID = dependencies_.profiles.activeProfileID.get();
    if (displaySettings().confirmSpacingRelaunch()) {
        pendingGlobalApply_ = PendingGlobalApply{
            .displayCount = displayCount,
            .activeProfileID = activeProfileID,
            .activeProfileName = activeProfileID ? profileName(*activeProfileID).value_or("") : std::string()};
        changed();
        return;
    }
    applyGlobalTemplate(activeProfileID);
}

// The scope setting matters only with an active profile; without one, even the all-profiles scope
// leaves the profiles alone.
void DisplaySettingsPaneModel::applyGlobalTemplate(std::optional<UUID> activeProfileID) {
    requireMainActor();
    if (!activeProfileID) {
        applyGlobalTemplateWithoutProfile();
    } else if (displaySettings().unconfirmedSpacingProfileScope() == SpacingProfileSaveScope::allProfiles) {
        applyGlobalTemplateUpdatingAllProfiles();
    } else {
        applyGlobalTemplateUpdatingActiveProfile(*activeProfileID);
    }
}

void DisplaySettingsPaneModel::applyGlobalTemplateWithoutProfile() {
    requireMainActor();
    writeCommitting([&] { displaySettings().applyGlobalConfigurationToAllDisplays(); });
    changed();
}

void DisplaySettingsPaneModel::applyGlobalTemplateUpdatingActiveProfile(const UUID& id) {
    requireMainActor();
    // Keeps the whole map, since applying the template can alter several entries, and they are put
    // back in one write.
    const DisplayConfigurations previous = displaySettings().configurations();
    applyGlobalTemplateWithoutProfile();
    // The undo needs no changed() of its own, as saveOrUndo() goes on to showError(), which calls
    // it.
    saveOrUndo([&] { saveCurrentSettingsToProfile(id); },
               [&] { writeCommitting([&] { displaySettings().setConfigurations(previous); }); });
}

void DisplaySettingsPaneModel::applyGlobalTemplateUpdatingAllProfiles() {
    requireMainActor();
    const DisplayConfigurations previous = displaySettings().configurations();
    applyGlobalTemplateWithoutProfile();
    saveOrUndo(
        [&] {
            // Hands over the template itself; no live settings are captured into the profiles on
            // this path.
            dependencies_.profiles.applyGlobalDisplayConfigurationToAllProfiles(displaySettings().globalConfiguration(),
                                                                                true);
        },
        [&] { writeCommitting([&] { displaySettings().setConfigurations(previous); }); });
}

// Calls must not be nested: the inner one would lower the flag while the outer write is still
// running.
void DisplaySettingsPaneModel::writeCommitting(const std::function<void()>& write) {
    displaySettings().isCommittingUserSpacingChange = true;
    write();
    displaySettings().isCommittingUserSpacingChange = false;
}

// The undo runs before the error is set, so the alert appears over settings that are already
// restored.
void DisplaySettingsPaneModel::saveOrUndo(const std::function<void()>& save, const std::function<void()>& undo) {
    try {
        save();
    } catch (const std::exception& error) {
        undo();
        showError(error.what());
    }
}

// Takes its own copy of the text, because what() is valid only as long as the caught exception.
void DisplaySettingsPaneModel::showError(std::string message) {
    errorMessage_ = std::move(message);
    showingError_ = true;
    changed();
}

// The callback may read the model right away, so write the fields that belong together before
// calling this. Without a callback it does nothing.
void DisplaySettingsPaneModel::changed() const {
    if (onChange_) onChange_();
}

}  // namespace vell
