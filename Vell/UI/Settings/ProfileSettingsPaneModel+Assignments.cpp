/*
 * Ties profiles to displays and Spaces. The assignments live on the profile entries themselves, so
 * a selection is found by searching the list and changed through ProfileManager. Pickers pass
 * selections as text: a profile's UUID, or text that isn't one for no profile. The Space methods
 * work on activeSpace_, the value last taken, while displays are read afresh at each call.
 */
#include "Vell/UI/Settings/ProfileSettingsPaneModel.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/SystemSettingsAddress.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <algorithm>
#include <set>

namespace vell {

namespace {

// The UUID text of the first entry that `holds`; "" when none does.
template <class Holds>
std::string firstHolder(const std::vector<ProfileMetadata>& entries, Holds holds) {
    // When several entries match, the first in list order wins.
    const auto holder = std::ranges::find_if(entries, holds);
    return holder == entries.end() ? std::string() : holder->id.string();
}

}  // namespace

std::vector<ProfileSettingsPaneModel::DisplayInfo> ProfileSettingsPaneModel::displays() const {
    requireMainActor();
    const KnownDisplays known = dependencies_.sources.settings.displaySettings().knownDisplays();
    std::vector<DisplayInfo> displays;
    // Holds the UUIDs already in the result, so that a display appears once.
    std::set<std::string> listed;
    for (const Screen& screen : dependencies_.screens.screens()) {
        const std::optional<UUID> uuid = dependencies_.bridging.getDisplayUUID(screen.displayID);
        // Assignments are stored by UUID, so a screen without one can't be offered.
        if (!uuid) continue;
        // A screen has this area beside the camera housing just when it has a notch, so its
        // presence answers the question.
        displays.push_back({.id = uuid->string(),
                            .name = screen.localizedName,
                            .hasNotch = screen.auxiliaryTopLeftArea.has_value(),
                            .isConnected = true});
        listed.insert(displays.back().id);
    }
    for (const ProfileMetadata& entry : profiles().profiles.get()) {
        // insert reports false for a UUID already listed, which covers connected displays and
        // several profiles sharing one. With A connected and profiles assigned to A, B and B, the
        // result is A, then B once.
        if (!entry.associatedDisplayUUID || !listed.insert(*entry.associatedDisplayUUID).second) continue;
        // A disconnected display can't be asked about its notch, so the remembered record answers;
        // without a record it counts as having none.
        const auto seen = known.find(*entry.associatedDisplayUUID);
        displays.push_back({.id = *entry.associatedDisplayUUID,
                            .name = entry.associatedDisplayName.value_or(*entry.associatedDisplayUUID),
                            .hasNotch = seen != known.end() && seen->second.hasNotch,
                            .isConnected = false});
    }
    return displays;
}

std::string ProfileSettingsPaneModel::displaySelection(const std::string& displayID) const {
    requireMainActor();
    return firstHolder(profiles().profiles.get(),
                       [&](const ProfileMetadata& entry) { return entry.associatedDisplayUUID == displayID; });
}

void ProfileSettingsPaneModel::selectDisplayProfile(const DisplayInfo& display, const std::string& value) {
    requireMainActor();
    // Clearing comes first for both outcomes. For "none" it is the whole job, and for a new choice
    // it keeps the earlier profile from still holding the display and being found first by
    // displaySelection.
    profiles().clearDisplayAssociation(display.id);
    if (const std::optional<UUID> id = UUID::parse(value)) profiles().setDisplayAssociation(display.id, display.name, *id);
}

std::optional<ManagedSpace> ProfileSettingsPaneModel::activeManagedSpace() const {
    return activeSpace_.managedSpace(dependencies_.bridging);
}

std::string ProfileSettingsPaneModel::activeSpaceLabel() const { return activeSpace_.displayName(dependencies_.bridging); }

std::string ProfileSettingsPaneModel::spaceSelection() const {
    requireMainActor();
    const std::optional<ManagedSpace> space = activeManagedSpace();
    // An active Space that can't be resolved shows as no selection.
    if (!space) return {};
    return firstHolder(profiles().profiles.get(),
                       [&](const ProfileMetadata& entry) { return entry.associatedSpaceKey == space->persistentKey; });
}

void ProfileSettingsPaneModel::selectSpaceProfile(const std::string& value) {
    requireMainActor();
    const std::optional<ManagedSpace> space = activeManagedSpace();
    if (!space) return;
    if (const std::optional<UUID> id = UUID::parse(value)) {
        // The key is what later lookups compare; the label is stored beside it for showing the
        // assignment while another Space is active.
        profiles().setSpaceAssociation(space->persistentKey, activeSpaceLabel(), *id);
        return;
    }
    // The assignment sits on the profile, so the holder has to be looked up before it can be
    // removed. If no profile holds the Space, nothing happens.
    if (const std::optional<UUID> holder = UUID::parse(spaceSelection())) removeSpaceAssignment(*holder);
}

std::vector<ProfileMetadata> ProfileSettingsPaneModel::spaceAssignments() const {
    requireMainActor();
    std::vector<ProfileMetadata> assigned;
    // Takes in assignments to every Space, not just the active one.
    std::ranges::copy_if(profiles().profiles.get(), std::back_inserter(assigned),
                         [](const ProfileMetadata& entry) { return entry.associatedSpaceKey.has_value(); });
    return assigned;
}

std::string ProfileSettingsPaneModel::spaceAssignmentLabel(const ProfileMetadata& entry) {
    // The name is optional apart from the key, so an assigned entry may lack one and gets the
    // general word.
    return entry.associatedSpaceName.value_or(localized("Space"));
}

void ProfileSettingsPaneModel::removeSpaceAssignment(const UUID& id) {
    requireMainActor();
    // Passing neither key nor name clears the profile's assignment.
    profiles().setSpaceAssociation(std::nullopt, std::nullopt, id);
}

void ProfileSettingsPaneModel::openFocusSettings() {
    requireMainActor();
    dependencies_.workspace.openURL(kFocusSettingsAddress);
}

}  // namespace vell
